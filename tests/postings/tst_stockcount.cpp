#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/session.h"
#include "postings/stockcount.h"
#include "tests/support/postingfixture.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

using namespace PostingFixture;

namespace {
const int User = 7;

using Rows = QList<QStringList>;
}

// The stock count's equalisation posted without a window: the difference movements column by column,
// the zeroing of what nobody counted, the clean-up of every user's count rows, and a fault midway
// leaving the movements and the count as they were.
class StockCountTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;

    Rows rows(const QString& sql) { return rowsOf(QSqlDatabase::database(Conn), sql); }
    int count(const QString& table) { return db_->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // A card with movements that leave it `kalan` (a text, "2.5" allowed), entries and exits both.
    qint64 kart(const QString& kod, const QString& kalan, bool silindi = false)
    {
        db_->exec(QStringLiteral("insert into stokkartlar (stok_kodu, stok_adi, adet, silindi) values (:k, :a, 99, :s)"),
                  {{"k", kod}, {"a", kod + QStringLiteral(" adı")}, {"s", silindi ? 1 : 0}});
        const qint64 id = db_->scalar(QStringLiteral("select max(id) from stokkartlar")).toLongLong();
        if (!kalan.isEmpty()) {
            db_->exec(QStringLiteral("insert into stokhareketleri (stok_id, islemturu, stokadet, depo) values (:s, 'GİRİŞ', 10 + :k, 'MERKEZ'),"
                                     " (:s, 'ÇIKIŞ', 10, 'ŞUBE')"),
                      {{"s", id}, {"k", kalan}});
        }
        return id;
    }
    void sayim(qint64 stok, int adet, int kulid = User)
    {
        db_->exec(QStringLiteral("insert into stoksayim (stokid, barkodno, stokadi, adet, kulid) values (:s, '', '', :a, :k)"),
                  {{"s", stok}, {"a", adet}, {"k", kulid}});
    }
    // The movements the equalisation wrote, past the two each card was given.
    Rows written(const QString& columns = QStringLiteral("stok_id, islemturu, stokadet"))
    {
        return rows(QStringLiteral("select %1 from stokhareketleri where islem='SAYIM' order by id").arg(columns));
    }
    void post(const StockCount& c, const StockCountProgress& progress = {})
    {
        Transaction guard(Conn);
        postStockCount(session_, c, progress);
        guard.commit();
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("stockcount"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(Conn);
        session_ = Session::at(Conn, User, Now);
    }
    void cleanup() { db_.reset(); }

    void edgeCases_data()
    {
        QTest::addColumn<QString>("kalan");       // what the card's movements leave; empty: no movements
        QTest::addColumn<int>("sayilan");         // this user's count; -1: not counted here
        QTest::addColumn<bool>("baskasi");        // counted by another user
        QTest::addColumn<bool>("silindi");
        QTest::addColumn<bool>("sifirla");
        QTest::addColumn<Rows>("expected");      // islemturu, stokadet
        QTest::newRow("counted 5, 8 remaining") << "8" << 5 << false << false << false << Rows{{"ÇIKIŞ", "3.000"}};
        QTest::newRow("counted 5, 2 remaining") << "2" << 5 << false << false << false << Rows{{"GİRİŞ", "3.000"}};
        QTest::newRow("counted as remaining") << "4" << 4 << false << false << true << Rows{};
        QTest::newRow("counted 0, 3 remaining") << "3" << 0 << false << false << false << Rows{{"ÇIKIŞ", "3.000"}};
        QTest::newRow("counted 3, 2,5 remaining") << "2.5" << 3 << false << false << false << Rows{{"GİRİŞ", "0.500"}};
        QTest::newRow("counted, never moved") << "" << 2 << false << false << false << Rows{{"GİRİŞ", "2.000"}};
        QTest::newRow("never counted, -4, zeroing") << "-4" << -1 << false << false << true << Rows{{"GİRİŞ", "4.000"}};
        QTest::newRow("never counted, 6, zeroing") << "6" << -1 << false << false << true << Rows{{"ÇIKIŞ", "6.000"}};
        QTest::newRow("never counted, -4, no zeroing") << "-4" << -1 << false << false << false << Rows{};
        QTest::newRow("deleted card zeroed") << "6" << -1 << false << true << true << Rows{{"ÇIKIŞ", "6.000"}};
        QTest::newRow("counted by another user only") << "6" << -1 << true << false << true << Rows{};
        QTest::newRow("never counted nor moved") << "" << -1 << false << false << true << Rows{};
    }
    // Whatever is written, every user's count rows are gone afterwards, and the card's stored quantity is
    // left to the quantity rule.
    void edgeCases()
    {
        QFETCH(QString, kalan);
        QFETCH(int, sayilan);
        QFETCH(bool, baskasi);
        QFETCH(bool, silindi);
        QFETCH(bool, sifirla);
        QFETCH(Rows, expected);
        const qint64 id = kart(QStringLiteral("A"), kalan, silindi);
        StockCount c;
        c.zeroTheRest = sifirla;
        if (sayilan >= 0) {
            sayim(id, sayilan);
            c.rows << StockCountRow{id, sayilan};
        }
        if (baskasi)
            sayim(id, 1, User + 1);
        post(c);
        QCOMPARE(written(QStringLiteral("islemturu, stokadet")), expected);
        QCOMPARE(count(QStringLiteral("stoksayim")), 0);
        QCOMPARE(db_->scalar(QStringLiteral("select adet from stokkartlar")).toDouble(), 99.0);
    }

    // Every column of the difference rows: the counted stocks in the list's order, then the zeroed cards
    // by id; each zeroed card is reported on its way.
    void rowByRow()
    {
        const qint64 a = kart(QStringLiteral("A"), QStringLiteral("8"));
        const qint64 b = kart(QStringLiteral("B"), QStringLiteral("2"));
        const qint64 c = kart(QStringLiteral("C"), QStringLiteral("-4"));
        const qint64 d = kart(QStringLiteral("D"), QStringLiteral("0"));
        sayim(b, 5);
        sayim(a, 5);
        QStringList checked;
        post(StockCount{{{b, 5}, {a, 5}}, true}, [&](const QString& name) { checked << name; });
        const auto row = [](qint64 stok, const char* tur, const char* d) {
            return QStringList{QString::number(stok), "SAYIM İŞLEMI", Null, tur, d, "ADET", "1.000", d, "0.000", "0.0000",
                               "2024-03-05", Null, "SAYIM", Null, QString::number(User), "05.03.2024"};
        };
        QCOMPARE(written(QStringLiteral("stok_id, aciklama, evrakno, islemturu, miktar, miktarbirim, temelmiktar, stokadet,"
                                        " urunfiyati, islemtutari, tarih, depo, islem, faturano, kaydeden, kayittarihi")),
                 (Rows{row(b, "GİRİŞ", "3.000"), row(a, "ÇIKIŞ", "3.000"), row(c, "GİRİŞ", "4.000")}));
        QCOMPARE(checked, (QStringList{"C adı", "D adı"}));
        Q_UNUSED(d);
    }

    // A refused statement — a difference row, a zeroing row, the clean-up — takes back everything
    // written before it, and the count stays to be equalised again.
    void faultMidwayLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("second difference row")
            << faultTrigger(QStringLiteral("before insert on stokhareketleri"), QStringLiteral("new.islem = 'SAYIM' and new.stok_id = 2"));
        QTest::newRow("zeroing row") << faultTrigger(QStringLiteral("before insert on stokhareketleri"), QStringLiteral("new.islem = 'SAYIM' and new.stok_id = 3"));
        QTest::newRow("clean-up") << faultTrigger(QStringLiteral("before delete on stoksayim"));
    }
    void faultMidwayLeavesNothing()
    {
        QFETCH(QString, trigger);
        const qint64 a = kart(QStringLiteral("A"), QStringLiteral("8"));
        const qint64 b = kart(QStringLiteral("B"), QStringLiteral("2"));
        kart(QStringLiteral("C"), QStringLiteral("-4"));
        sayim(a, 5);
        sayim(b, 5);
        db_->exec(trigger);
        try {
            post(StockCount{{{a, 5}, {b, 5}}, true});
            QFAIL("posted");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("ariza")), qPrintable(e.text()));
        }
        QCOMPARE(written(), Rows{});
        QCOMPARE(count(QStringLiteral("stokhareketleri")), 6);
        QCOMPARE(count(QStringLiteral("stoksayim")), 2);
    }
};

QTEST_GUILESS_MAIN(StockCountTest)
#include "tst_stockcount.moc"
