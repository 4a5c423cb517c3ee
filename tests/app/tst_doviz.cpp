/*
 * Checks how the main window's start reads the day's exchange rates from a fake HTTP server, shows
 * them and stores them in the one-row `doviz` table. Each test gets a fresh fixture from `init`,
 * seeded with a known earlier row. It then points the fixture's services at its own server, starts
 * the window as the admin user, and reads back the labels, the window's rate fields and the table
 * through the `group_concat` queries at the end. Dialogs run in test mode so their record can be
 * checked.
 */
#include "app/anaekranform.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/mainwindowfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>

// The day's rates beyond the plain feed: the one `doviz` row is rewritten whole or not at all, and a
// host that accepts but never answers costs its timeout, not the start.
namespace {
// Two currencies. The labels and the stored row expect the Forex buying and selling values
// (36.4512, 36.5169, 39.3050, 39.3758), never the banknote ones.
QByteArray rateFeed()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Tarih_Date Tarih=\"05.03.2025\" Date=\"03/05/2025\">"
           "<Currency CrossOrder=\"0\" Kod=\"USD\" CurrencyCode=\"USD\"><Unit>1</Unit><Isim>ABD DOLARI</Isim>"
           "<CurrencyName>US DOLLAR</CurrencyName><ForexBuying>36.4512</ForexBuying><ForexSelling>36.5169</ForexSelling>"
           "<BanknoteBuying>36.4257</BanknoteBuying><BanknoteSelling>36.5717</BanknoteSelling><CrossRateUSD/><CrossRateOther/>"
           "</Currency><Currency CrossOrder=\"9\" Kod=\"EUR\" CurrencyCode=\"EUR\"><Unit>1</Unit><Isim>EURO</Isim>"
           "<CurrencyName>EURO</CurrencyName><ForexBuying>39.3050</ForexBuying><ForexSelling>39.3758</ForexSelling>"
           "<BanknoteBuying>39.2775</BanknoteBuying><BanknoteSelling>39.4349</BanknoteSelling><CrossRateEuro>1.0783</CrossRateEuro>"
           "</Currency></Tarih_Date>";
}

// The row `init` inserts, in `fullRow`'s format: four rates, then `guncel` and `saat`, joined by
// '|'.
const QString EarlierRow = QStringLiteral("1|2|3|4|01.01.2024|10:00:00");
}

class DovizTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        // Cleared for each test, so `Dialogs::shown()` at the end of a test holds only what that
        // start showed.
        Dialogs::reset();
        ProgramEnd::reset();
        // An empty handler, installed before the fixture starts anything.
        ProgramEnd::setHandler([] {});
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("doviz"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        fx_->quiet();
        // Every test begins with this row, so a rewrite that fails halfway would leave the table
        // empty rather than equal to `EarlierRow`.
        fx_->db().exec(QStringLiteral("insert into doviz (Dolar_Alis, Dolar_Satis, Euro_Alis, Euro_Satis, guncel, saat) "
                                      "values ('1', '2', '3', '4', '01.01.2024', '10:00:00')"));
    }

    void cleanup()
    {
        // Drops the fixture after each test so the next `init` builds a fresh one.
        fx_.reset();
    }

    // All four rates with their unit in the rate panel, under the source note.
    void ratePanelShowsTheFeed()
    {
        FakeHttpServer server;
        // The last field, 0 here and 30000 in the stalling tests, is what makes a host stall.
        server.setReply("/kurlar/today.xml", {200, rateFeed(), "text/xml", 0});
        fx_->pointServicesAt(server.baseUrl());
        auto window = fx_->start(fx_->adminId());
        const QStringList labels{label(*window, "dolarAlisLabel"), label(*window, "dolarSatisLabel"),
                                 label(*window, "euroAlisLabel"), label(*window, "euroSatisLabel")};
        // Each label is the Forex value with " TL" appended.
        QCOMPARE(labels, (QStringList{"36.4512 TL", "36.5169 TL", "39.3050 TL", "39.3758 TL"}));
        // `group_concat` runs over every row, so a single value here also proves the earlier row
        // was replaced rather than joined by a second one.
        QCOMPARE(row(), QStringLiteral("36.4512|36.5169|39.3050|39.3758"));
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("progresswheel"))->isVisible());
    }

    void refusedRewriteKeepsTheEarlierRow_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    // Delete and insert go together: a refused insert leaves the row of the earlier start, not none.
    void refusedRewriteKeepsTheEarlierRow()
    {
        QFETCH(bool, online);
        FakeHttpServer server;
        server.setReply("/kurlar/today.xml", {200, rateFeed(), "text/xml", 0});
        // Offline: the services are never pointed at the server, so the feed cannot be read from
        // it.
        if (online)
            fx_->pointServicesAt(server.baseUrl());
        // Makes every insert into `doviz` fail with sqlstate 45000, so the start's rewrite reaches
        // its insert and is refused there.
        fx_->db().exec(QStringLiteral("create trigger doviz_kilit before insert on doviz for each row "
                                      "signal sqlstate '45000' set message_text = 'doviz kilitli'"));

        auto window = fx_->start(fx_->adminId());

        // The date and time are compared too, so even a rewrite of just those columns would fail
        // here.
        QCOMPARE(fullRow(), EarlierRow);
        // Online, the window keeps the fetched rate although storing it failed; offline, its field
        // reads "0.0".
        QCOMPARE(window->dolarsatis, online ? QStringLiteral("36.5169") : QStringLiteral("0.0"));
        QVERIFY(Dialogs::shown().isEmpty());   // silent, as every failure of the online part
    }

    // A rate host that never answers its feed ends at the feed's timeout; the start goes on.
    void stalledRateHostTimesOut()
    {
        FakeHttpServer server;
        // 30000 is above the 20000 ms bound below, so passing proves the start did not wait for
        // the reply.
        server.setReply("/kurlar/today.xml", {200, rateFeed(), "text/xml", 30000});
        fx_->pointServicesAt(server.baseUrl());
        QElapsedTimer took;
        took.start();

        auto window = fx_->start(fx_->adminId());

        // The failure message prints the elapsed milliseconds.
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(window->dolaralis, QStringLiteral("0"));
        QCOMPARE(fullRow(), EarlierRow);
        QVERIFY(window->findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());   // the sequence went on
    }

    // An update host that never answers costs its timeout and leaves the rates be.
    void stalledUpdateHostLeavesTheRates()
    {
        FakeHttpServer updates;
        FakeHttpServer rates;
        // Only the update host stalls; the rates come from a second server.
        updates.setReply("/vidadiz/pelmora.xml", {200, "<liste/>", "text/xml", 30000});
        rates.setReply("/kurlar/today.xml", {200, rateFeed(), "text/xml", 0});
        fx_->pointServicesAt(updates.baseUrl());
        // Written after `pointServicesAt`, so the rate feed alone goes to the second server while
        // the update check stays on the stalled one.
        fx_->ini().writeString(QStringLiteral("Servisler"), QStringLiteral("kurlar"), rates.baseUrl());

        auto window = fx_->start(fx_->adminId());

        QCOMPARE(window->eurosatis, QStringLiteral("39.3758"));
        QCOMPARE(row(), QStringLiteral("36.4512|36.5169|39.3050|39.3758"));
        // No version was read from the stalled update host.
        QVERIFY(window->yeniversiyon.isEmpty());
    }

private:
    static QString label(QWidget& window, const char* name)
    {
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    QString row()
    {
        // Only the four rate columns, so the start's own date and time do not enter the
        // comparison.
        return fx_->db().scalar(QStringLiteral("select group_concat(concat_ws('|', Dolar_Alis, Dolar_Satis, Euro_Alis, Euro_Satis)) "
                                               "from doviz")).toString();
    }

    QString fullRow()
    {
        return fx_->db().scalar(QStringLiteral("select group_concat(concat_ws('|', Dolar_Alis, Dolar_Satis, Euro_Alis, Euro_Satis, "
                                               "guncel, saat)) from doviz")).toString();
    }

    std::unique_ptr<MainWindowFixture> fx_;
};

QTEST_MAIN(DovizTest)
#include "tst_doviz.moc"
