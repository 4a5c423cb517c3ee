#include "postings/salesdocument.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>
#include <stdexcept>

using namespace PostingFixture;
using namespace SalesDocument;

// Two workstations adding lines at the same moment, round after round, each started with the other: two
// tills scanning into drafts of their own whose ids lie side by side (the lines' index runs from one
// draft's lines straight into the next one's), and two sessions adding one code to one draft. The race
// runs each step under a plain transaction guard, without the screens' retry, so a deadlock or a lock
// wait shows as a failed step.
class TwoTillsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    qint64 cari_ = 0;

    QVariant scalar(const QString& sql) { return db_->scalar(sql); }

    void card(const QString& kod, const QString& barkod)
    {
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, birim, kdvorani, kdvdurum, barkodno, adet)"
                                 " values (:k, :k, 'ADET', '18', 'HARİÇ', :b, 100)"),
                  {{"k", kod}, {"b", barkod}});
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, fiyat, tur) values (:s, 'Perakende', 10, 2)"),
                  {{"s", scalar(QStringLiteral("select max(id) from stokkartlar"))}});
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("twotills"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("insert into cari (cari_adi) values ('Perakende')"));
        cari_ = scalar(QStringLiteral("select max(id) from cari")).toLongLong();
        card(QStringLiteral("S1"), QStringLiteral("8690001"));
        card(QStringLiteral("S2"), QStringLiteral("8690002"));
    }
    void cleanup() { db_.reset(); }

    void addAtTheSameMoment_data()
    {
        QTest::addColumn<QString>("kind");      // the drafts' kind: the till's or the sales screen's
        // Each draft holds a line already: the first workstation's one of S0, before the code it adds, the
        // second's one of S9, after it, so both adds fall into the one index gap between those lines.
        QTest::addColumn<bool>("laterLine");
        QTest::addColumn<bool>("oneDraft");     // both add S1 to one draft; else each adds its own card to its own draft
        for (const char* kind : {"Hızlı Satış", "Satış Faturası"}) {
            const QString k = QString::fromUtf8(kind);
            const char* who = k == QStringLiteral("Hızlı Satış") ? "two tills" : "two sales screens";
            QTest::addRow("%s, first lines", who) << k << false << false;
            QTest::addRow("%s, later lines", who) << k << true << false;
            QTest::addRow("%s, the same code into one draft", who) << k << false << true;
            QTest::addRow("%s, the same code into one draft with lines", who) << k << true << true;
        }
    }
    void addAtTheSameMoment()
    {
        QFETCH(QString, kind);
        QFETCH(bool, laterLine);
        QFETCH(bool, oneDraft);
        const bool till = kind == QStringLiteral("Hızlı Satış");
        const int rounds = 100;
        // Made in a few statements, in the order the workstations take them: each round's drafts side by
        // side, the first workstation's first.
        const int made = oneDraft ? rounds : 2 * rounds;
        const QVariantMap values{{"c", cari_}, {"t", kind}, {"till", till}, {"n", made}};
        db_->exec(QStringLiteral("insert into fatura (cari_id, fatura_turu, faturatarihi, istasyon) select :c, :t, '05.03.2024',"
                                 " if(:till, concat('KASA', 2 - seq % 2), null) from seq_1_to_%1 order by seq").arg(made),
                  values);
        const qint64 first = scalar(QStringLiteral("select min(id) from fatura where fatura_turu='%1'").arg(kind)).toLongLong();
        if (laterLine)
            db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, miktar, sadet, fiyat, kdv) select id,"
                                     " if(:one or (id - :first) % 2 = 0, 'S0', 'S9'), 1, 1, 10, '18' from fatura where id >= :first order by id"),
                      {{"one", oneDraft}, {"first", first}});
        // The sales grid's typed rows, not yet of any document.
        const qint64 firstTyped = scalar(QStringLiteral("select coalesce(max(id), 0) + 1 from faturadetay")).toLongLong();
        if (!till)
            db_->exec(QStringLiteral("insert into faturadetay (id, stok_kodu, miktar) select :f + seq - 1, 'S1', 1 from seq_1_to_%1").arg(2 * rounds),
                      {{"f", firstTyped}});
        const auto draft = [&](int round, int n) { return first + (oneDraft ? round : 2 * round + n - 1); };
        const auto typed = [&](int round, int n) { return till ? QVariant() : QVariant(firstTyped + 2 * round + n - 1); };

        const RaceOutcome race = raceOnTwoConnections(db_->rootLogin(), QStringLiteral("ws"), rounds,
                                                      [&](const QString& name, int n, int round) {
            const Session s = Session::at(name, n, Now);
            const QString code = oneDraft ? QStringLiteral("S1") : QStringLiteral("S%1").arg(n);
            const AddedLine added = till ? addQuickSaleLineByBarcode(s, draft(round, n), QStringLiteral("869000") + code.right(1), 1)
                                         : addSalesScreenLine(s, draft(round, n), code, QStringLiteral("1"), typed(round, n));
            if (!added.cardFound || added.draftClosed)
                throw std::runtime_error("the line was not added");
            return RaceStep::Posted;
        });
        QVERIFY2(race.errors.isEmpty(), qPrintable(QStringLiteral("%1 of %2 adds failed, first: %3")
                                                       .arg(race.errors.size()).arg(2 * rounds).arg(race.errors.value(0))));
        QCOMPARE(race.posted, 2 * rounds);

        // One line per draft and code, and every unit added is on it.
        QCOMPARE(scalar(QStringLiteral("select count(*) from (select 1 from faturadetay where fatura_id is not null"
                                       " group by fatura_id, stok_kodu having count(*) > 1) d")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where stok_kodu not in ('S0', 'S9')")).toInt(), oneDraft ? rounds : 2 * rounds);
        QCOMPARE(scalar(QStringLiteral("select sum(miktar) from faturadetay where stok_kodu not in ('S0', 'S9')")).toDouble(), 2.0 * rounds);
        if (oneDraft)
            QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where stok_kodu='S1' and miktar=2 and sadet=2 and aratoplam=20")).toInt(),
                     rounds);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where fatura_id is null")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from faturadetay where stok_kodu in ('S0', 'S9')")).toInt(),
                 laterLine ? (oneDraft ? rounds : 2 * rounds) : 0);
    }
};

QTEST_GUILESS_MAIN(TwoTillsTest)
#include "tst_twotills.moc"
