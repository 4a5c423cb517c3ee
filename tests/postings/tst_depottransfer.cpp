/*
 * Posts depot transfers through postDepotTransfer on the test's own connection and compares every
 * column of the stock movement rows written. Each transfer line is expected to give an exit row
 * for the source depot, followed by an entry row for the target depot. The stock cards' stored
 * adet must not change. init builds a fresh database for every test function and data row, so card
 * ids start at 1. post commits only after postDepotTransfer returns, so when it throws, the checks
 * see what the server kept of the uncommitted work.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/depottransfer.h"
#include "postings/session.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {

using Rows = QList<QStringList>;

// The quantity is parsed in Turkish notation, so "2,5" becomes two and a half.
DepotTransferLine line(qint64 stok, const QString& quantity, const QString& unit, const QString& from, const QString& to)
{
    return {stok, Amount::parseTurkish(quantity), unit, from, to};
}
}

// Lets QTest data columns hold transfer lines.
Q_DECLARE_METATYPE(DepotTransferLine)

// The depot transfer posted without a window: every column of the movements it writes, the card's stored
// quantity left alone, and a fault midway taking back what was written before it.
class DepotTransferTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    // Workstation 7 on Conn at the fixed Now.
    Session session_;
    // Ids the cards A and B get in the fresh database, taken from their insertion order.
    qint64 a_ = 0, b_ = 0;

    Rows rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    // Ordered by id, so rows come back in the order they were written; the "exit first" case
    // depends on this.
    Rows movements()
    {
        return rows(QStringLiteral("select stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet,"
                                   " urunfiyati, islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi"
                                   " from stokhareketleri order by id"));
    }
    // Each card's stored adet as text, card A first, then card B.
    QStringList adetler()
    {
        QStringList a;
        for (const QStringList& r : rows(QStringLiteral("select adet from stokkartlar order by id")))
            a << r.first();
        return a;
    }
    // A throw from postDepotTransfer skips commit, which is what faultMidwayLeavesNothing relies
    // on.
    void post(const DepotTransfer& t)
    {
        Transaction guard(Conn);
        postDepotTransfer(session_, t);
        guard.commit();
    }

private slots:
    // Runs before every data row as well, and cleanup drops the database after each, so no row's
    // movements reach the next.
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("depottransfer"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        session_ = Session::at(Conn, 7, Now);
        // A holds 10 and B holds 4; rowByRow expects both unchanged after any transfer.
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, adet) values ('A', 10), ('B', 4)"));
        a_ = 1;
        b_ = 2;
    }
    void cleanup() { db_.reset(); }

    void rowByRow_data()
    {
        QTest::addColumn<QVector<DepotTransferLine>>("lines");
        QTest::addColumn<Rows>("expected");
        // Expected exit row: the quantity q fills miktar, temelmiktar and stokadet alike, both
        // prices are zero, and evrakno, faturano and the stamps are Null.
        const auto out = [](qint64 stok, const char* q, const char* unit, const char* depo) {
            return QStringList{QString::number(stok), "Transfer İşleminden Çıkış", Null, "ÇIKIŞ", q, unit, q, q, "0.000", "0.0000",
                               "2024-03-05", depo, "TRANSFER", Null, Null, Null};
        };
        const auto in = [](qint64 stok, const char* q, const char* unit, const char* depo) {
            return QStringList{QString::number(stok), "Transfer İşleminden Giriş", Null, "GİRİŞ", q, unit, q, q, "0.000", "0.0000",
                               "2024-03-05", depo, "TRANSFER", Null, Null, Null};
        };
        QTest::newRow("one line") << QVector<DepotTransferLine>{line(1, "3", "ADET", "MERKEZ", "ŞUBE")}
                                  << Rows{out(1, "3.000", "ADET", "MERKEZ"), in(1, "3.000", "ADET", "ŞUBE")};
        QTest::newRow("2,5 is two and a half")
            << QVector<DepotTransferLine>{line(1, "2,5", "KG", "MERKEZ", "ŞUBE")}
            << Rows{out(1, "2.500", "KG", "MERKEZ"), in(1, "2.500", "KG", "ŞUBE")};
        QTest::newRow("an empty unit is written empty")
            << QVector<DepotTransferLine>{line(1, "1", "", "MERKEZ", "ŞUBE")}
            << Rows{out(1, "1.000", "", "MERKEZ"), in(1, "1.000", "", "ŞUBE")};
        QTest::newRow("line by line, the exit first")
            << QVector<DepotTransferLine>{line(1, "3", "ADET", "MERKEZ", "ŞUBE"), line(2, "7", "KOLİ", "ŞUBE", "DEPO 2")}
            << Rows{out(1, "3.000", "ADET", "MERKEZ"), in(1, "3.000", "ADET", "ŞUBE"), out(2, "7.000", "KOLİ", "ŞUBE"),
                    in(2, "7.000", "KOLİ", "DEPO 2")};
        // B holds only 4 but 9 are moved, and both rows are still expected.
        QTest::newRow("more than the stock holds") << QVector<DepotTransferLine>{line(2, "9", "ADET", "MERKEZ", "ŞUBE")}
                                                   << Rows{out(2, "9.000", "ADET", "MERKEZ"), in(2, "9.000", "ADET", "ŞUBE")};
        // An empty transfer still goes through post and must leave no rows.
        QTest::newRow("an empty list writes nothing") << QVector<DepotTransferLine>{} << Rows{};
    }
    // The transfer changes no card's stored total: its two rows cancel out.
    void rowByRow()
    {
        QFETCH(QVector<DepotTransferLine>, lines);
        QFETCH(Rows, expected);
        post(DepotTransfer{lines});
        QCOMPARE(movements(), expected);
        // Stored totals stay 10 and 4 in every case.
        QCOMPARE(adetler(), (QStringList{"10.000", "4.000"}));
    }

    // The entry of the second line refused: the first line's rows and the second's exit go too.
    void faultMidwayLeavesNothing()
    {
        // The trigger refuses only stock 2's entry row, the fourth insert, so three rows were
        // written before the fault.
        db_->exec(faultTrigger(QStringLiteral("before insert on stokhareketleri"),
                               QStringLiteral("new.stok_id = 2 and new.islemturu = 'GİRİŞ'")));
        try {
            post(DepotTransfer{{line(1, "3", "ADET", "MERKEZ", "ŞUBE"), line(2, "1", "ADET", "MERKEZ", "ŞUBE")}});
            QFAIL("posted");
        } catch (const DbError& e) {
            // The server's refusal reaches the caller as DbError, with the trigger's text in it.
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        // All three rows written before the refused insert are gone.
        QCOMPARE(movements(), Rows{});
        QCOMPARE(adetler(), (QStringList{"10.000", "4.000"}));
    }
};

QTEST_GUILESS_MAIN(DepotTransferTest)
#include "tst_depottransfer.moc"
