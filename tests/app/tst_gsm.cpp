/*
 * Drives the Tgsmtemizleform cleaning form against a fresh MainWindowFixture database for each
 * test. Each test inserts cari rows with SQL, shows the form, clicks temizleButton and reads the
 * columns back with scalar queries. The data-driven test checks how telefon and gsm values are
 * rewritten, on active and deleted rows alike. The other test adds an update trigger that rejects
 * one row, then checks that no number changed, one error box was recorded and the dataset is not
 * left editing. init builds the fixture and cleanup drops it, so no rows carry over between tests.
 */
#include "app/gsmtemizleform.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "tests/support/mainwindowfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {
// Finds a child by object name anywhere below the form. A missing name aborts the whole run
// through qFatal instead of returning null, so callers can dereference the result directly.
template <typename T>
T* control(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// A null QVariant that still carries the QString type: isNull is true while toString gives an
// empty string, which is why the comparison below checks null-ness separately.
const QVariant Null = QVariant(QMetaType::fromType<QString>());
}

class GsmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        Dialogs::reset();
        // Each test gets its own fixture under the "gsm" name; if ok() is false, the test stops
        // with the fixture's own error text.
        fx_ = std::make_unique<MainWindowFixture>(QStringLiteral("gsm"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }

    void cleanup()
    {
        fx_.reset();
    }

    void numbersAreCleaned_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("cleaned");
        // Spaces and brackets are dropped and the single leading 0 goes, so "0 (446) 223 45 67"
        // ends as the ten digits 4462234567.
        QTest::newRow("leading 0, area code in brackets, groups") << QVariant("0 (446) 223 45 67") << QVariant("4462234567");
        QTest::newRow("country code keeps 12 characters") << QVariant("+90 532 123 45 67") << QVariant("905321234567");
        QTest::newRow("ten digits in brackets and groups") << QVariant("(532) 123 45 67") << QVariant("5321234567");
        QTest::newRow("already clean") << QVariant("5321234567") << QVariant("5321234567");
        // Only the first character is removed here and the dashes are kept, so the result is not a
        // pure digit string.
        QTest::newRow("dashes stay, one character goes") << QVariant("0532-123-45-67") << QVariant("532-123-45-67");
        QTest::newRow("empty stays empty") << QVariant("") << QVariant("");
        QTest::newRow("Null stays Null") << Null << Null;
    }

    // Both numbers of every customer, deleted ones too; nothing else of the row changes.
    void numbersAreCleaned()
    {
        QFETCH(QVariant, number);
        QFETCH(QVariant, cleaned);
        TestDb& db = fx_->db();
        const QString insert = QStringLiteral(
            "insert into cari (cari_kodu, firma_adi, telefon, gsm, silindi, degistirmetarihi) values (:kod, 'Ak (Merkez) Ltd', :t, :g, :s, '01.02.2024 10:00:00')");
        // PLM0001 carries the tested number in telefon and is active; PLM0002 carries it in gsm
        // with silindi 1. Together the two rows check both columns and a deleted row in one run.
        db.exec(insert, {{QStringLiteral("kod"), QStringLiteral("PLM0001")}, {QStringLiteral("t"), number},
                         {QStringLiteral("g"), QStringLiteral("0 (532) 111 22 33")}, {QStringLiteral("s"), 0}});
        db.exec(insert, {{QStringLiteral("kod"), QStringLiteral("PLM0002")}, {QStringLiteral("t"), QStringLiteral("(212) 444 55 66")},
                         {QStringLiteral("g"), number}, {QStringLiteral("s"), 1}});

        Tgsmtemizleform form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Gsm Temizleme"));
        QCOMPARE(form.size(), QSize(480, 255));
        // The grid holds both rows, the deleted one included.
        QCOMPARE(control<QTableView>(form, "cariGrid")->model()->rowCount(), 2);
        QTest::mouseClick(control<QPushButton>(form, "temizleButton"), Qt::LeftButton);

        // A successful run records no box at all; success is visible only in the label text.
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(control<QLabel>(form, "RzLEDDisplay1")->text(), QStringLiteral("Temizlik Bitti.."));
        const auto column = [&](const char* name, const char* kod) {
            return db.scalar(QStringLiteral("select %1 from cari where cari_kodu=:kod").arg(QLatin1String(name)),
                             {{QStringLiteral("kod"), QString::fromLatin1(kod)}});
        };
        // Null-ness is compared first, because a null value and an empty string both give "" from
        // toString.
        const auto same = [](const QVariant& a, const QVariant& b) {
            return a.isNull() == b.isNull() && a.toString() == b.toString();
        };
        QVERIFY2(same(column("telefon", "PLM0001"), cleaned), qPrintable(column("telefon", "PLM0001").toString()));
        QVERIFY2(same(column("gsm", "PLM0002"), cleaned), qPrintable(column("gsm", "PLM0002").toString()));
        // The other column of each row is cleaned too: "0 (532) 111 22 33" becomes 5321112233 and
        // "(212) 444 55 66" becomes 2124445566.
        QCOMPARE(column("gsm", "PLM0001").toString(), QStringLiteral("5321112233"));
        QCOMPARE(column("telefon", "PLM0002").toString(), QStringLiteral("2124445566"));
        // firma_adi contains brackets as well, and degistirmetarihi is a fixed timestamp; both
        // staying as inserted shows that only the two number columns are rewritten.
        QCOMPARE(column("firma_adi", "PLM0002").toString(), QStringLiteral("Ak (Merkez) Ltd"));
        QCOMPARE(column("degistirmetarihi", "PLM0002").toString(), QStringLiteral("01.02.2024 10:00:00"));
    }

    // Every customer or none: a row the server refuses leaves all numbers as they were, and the grid
    // shows what the table holds.
    void aRefusedRowLeavesEveryNumber()
    {
        TestDb& db = fx_->db();
        db.exec(QStringLiteral("insert into cari (cari_kodu, telefon, gsm, silindi) values "
                               "('PLM0001', '0 (446) 223 45 67', '', 0), ('PLM0002', '0 (212) 444 55 66', '', 0)"));
        // The trigger raises a user error only for PLM0002. The PLM0001 check below therefore
        // shows that a row written before the failure is not left changed either.
        db.exec(QStringLiteral("create trigger cari_kilit before update on cari for each row "
                               "if new.cari_kodu = 'PLM0002' then signal sqlstate '45000' set message_text = 'Kayit kilitli'; end if"));
        Tgsmtemizleform form;
        form.show();
        QTest::mouseClick(control<QPushButton>(form, "temizleButton"), Qt::LeftButton);

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        QVERIFY2(Dialogs::shown().first().text.contains(QStringLiteral("Kayit kilitli")), qPrintable(Dialogs::shown().first().text));
        // The label still shows the start text, so the failure ended the run before the finish
        // text was set.
        QCOMPARE(control<QLabel>(form, "RzLEDDisplay1")->text(), QStringLiteral("Temizlik Basladi.."));
        QCOMPARE(db.scalar(QStringLiteral("select telefon from cari where cari_kodu='PLM0001'")).toString(),
                 QStringLiteral("0 (446) 223 45 67"));
        Dataset& cari = dm->gsmtemizle;
        // Out of edit mode and located on PLM0001, the dataset still holds the original telefon.
        // The grid therefore shows what the table holds, not values that never reached the server.
        QVERIFY(!cari.isEditing());
        QVERIFY(cari.locate(QStringLiteral("cari_kodu"), QStringLiteral("PLM0001")));
        QCOMPARE(cari.value(QStringLiteral("telefon")).toString(), QStringLiteral("0 (446) 223 45 67"));
    }

private:
    std::unique_ptr<MainWindowFixture> fx_;
};

QTEST_MAIN(GsmTest)
#include "tst_gsm.moc"
