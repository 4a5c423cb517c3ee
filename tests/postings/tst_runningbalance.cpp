#include "postings/customertotals.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

// The running balance writes only the rows whose values change, and leaves every column exactly as the
// one statement that rewrote all of a customer's movements did. That statement runs beside it on copies
// of the tables (o_carihareketler, o_cari); a trigger records which movements the routine wrote. Each
// change is tried on balances no pass has marked right yet, and after a pass has marked them: then only
// the mark the triggers lowered (or the SQL editor's check, for a balance written by hand) tells the
// pass where to start.
class RunningBalanceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;

    // The full rewrite, as every posting ran it before.
    void fullRewrite(const QString& movements, const QString& customers, int customerId)
    {
        Statements(QSqlDatabase::database(QStringLiteral("posting")))
            .exec({QStringLiteral("update %1 h").arg(movements),
                   QStringLiteral(" join (select id, cari, tarih,"),
                   QStringLiteral("   sum(coalesce(borc,0) - coalesce(alacak,0)) over (order by id rows between unbounded preceding and current row) as yb,"),
                   QStringLiteral("   row_number() over (order by id desc) as sondan"),
                   QStringLiteral("   from %1 where cari=:cid) r on r.id=h.id").arg(movements),
                   QStringLiteral(" left join %1 c on c.id=r.cari and r.sondan=1").arg(customers),
                   QStringLiteral(" set h.bakiye=r.yb,"),
                   QStringLiteral("  h.ba=case when r.yb<0 then :alacakli when r.yb=0 then :sifir else :borclu end,"),
                   QStringLiteral("  c.sonislemtarihi=r.tarih")},
                  {{QStringLiteral("cid"), customerId},
                   {QStringLiteral("alacakli"), QStringLiteral("Alacaklı")},
                   {QStringLiteral("sifir"), QStringLiteral("Sıfır")},
                   {QStringLiteral("borclu"), QStringLiteral("Borçlu")}});
    }

    QVector<QStringList> rows(const QString& table)
    {
        QVector<QStringList> all;
        for (const Record& r : Statements(QSqlDatabase::database(QStringLiteral("posting")))
                                   .select({QStringLiteral("select * from %1 order by id").arg(table)})) {
            QStringList cols;
            for (int i = 0;; ++i) {
                const QVariant v = r.at(i);
                if (!v.isValid())
                    break;
                cols << (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
            }
            all << cols;
        }
        return all;
    }

    void compareTables(const QString& table, const QString& reference)
    {
        const QVector<QStringList> got = rows(table), want = rows(reference);
        QCOMPARE(got.size(), want.size());
        for (int r = 0; r < got.size(); ++r)
            for (int c = 0; c < want[r].size(); ++c)
                QVERIFY2(got[r].value(c) == want[r][c],
                         qPrintable(QStringLiteral("%1 id %2, column %3: %4, expected %5")
                                        .arg(table, want[r][0]).arg(c).arg(got[r].value(c), want[r][c])));
    }

    void pass(int customer, RecordRoutines::BalanceFrom from = RecordRoutines::BalanceFrom::KnownRight)
    {
        RecordRoutines::yuruyenbakiye(Statements(QSqlDatabase::database(QStringLiteral("posting"))), customer, from);
    }

    // The ids of the movements written since the last clearing.
    QString writtenIds() { return db_->scalar(QStringLiteral("select coalesce(group_concat(id order by id), '') from yazilan")).toString(); }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("runningbalance"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(QStringLiteral("posting"));
        db_->exec(QStringLiteral("create table o_carihareketler like carihareketler"));
        db_->exec(QStringLiteral("create table o_cari like cari"));
        db_->exec(QStringLiteral("create table yazilan (id int)"));
        db_->exec(QStringLiteral("create trigger yaz before update on carihareketler for each row"
                                 " insert into yazilan values (old.id)"));
    }
    void cleanupTestCase() { db_.reset(); }

    // Customer 1 with Null amounts and every sign, interleaved with customer 2; customer 3 has no
    // movements. Settled by the full rewrite, as the shop's data stands today.
    void init()
    {
        for (const char* t : {"carihareketler", "cari", "o_carihareketler", "o_cari", "yazilan"})
            db_->exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db_->exec(QStringLiteral("insert into cari (id, cari_kodu, sonislemtarihi) values"
                                 " (1,'A',null),(2,'B','2023-05-05 10:00:00'),(3,'C','2020-02-02 12:34:56')"));
        db_->exec(QStringLiteral("insert into carihareketler (id, cari, tarih, borc, alacak) values"
                                 " (1, 1, '2024-01-01', 100, 0),"          // 100 Borçlu
                                 " (2, 2, '2024-01-01', 40, null),"
                                 " (3, 1, '2024-01-02', 0, 100),"          // 0 Sıfır
                                 " (4, 1, '2024-01-03', null, 50),"        // -50 Alacaklı
                                 " (5, 2, '2024-01-04', null, null),"
                                 " (6, 1, '2024-01-05', 20.1234, null),"   // -29.8766
                                 " (7, 1, '2024-01-06', null, null),"      // -29.8766
                                 " (8, 2, '2024-01-07', 1, 2),"
                                 " (9, 1, '2024-01-08', 80, 0.5)"));       // 49.6234 Borçlu
        fullRewrite(QStringLiteral("carihareketler"), QStringLiteral("cari"), 1);
        fullRewrite(QStringLiteral("carihareketler"), QStringLiteral("cari"), 2);
        QCOMPARE(db_->scalar(QStringLiteral("select concat(bakiye, ' ', ba) from carihareketler where id=9")).toString(),
                 QStringLiteral("49.6234 Borçlu"));
        db_->exec(QStringLiteral("delete from yazilan"));
    }

    void matchesTheFullRewrite_data()
    {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<int>("customer");
        QTest::addColumn<QString>("written");   // ids of the movements the routine writes
        QTest::addColumn<bool>("marked");       // a pass has run before the change
        QTest::addColumn<bool>("byHand");       // the change passes the triggers by
        struct Case {
            const char* name;
            QStringList change;
            int customer;
            const char* written;
            bool byHand = false;
        };
        const QList<Case> cases{
            {"nothing changed", {}, 1, ""},
            {"one appended", {"insert into carihareketler (id, cari, tarih, borc) values (10, 1, '2024-02-01', 10)"}, 1, "10"},
            {"appended with Null amounts",
             {"insert into carihareketler (id, cari, tarih, borc, alacak) values (10, 1, '2024-02-01', null, 5), (11, 1, null, null, null)"},
             1, "10,11"},
            {"appended back to zero", {"insert into carihareketler (id, cari, tarih, alacak) values (10, 1, '2024-02-01', 49.6234)"}, 1, "10"},
            {"first amount edited", {"update carihareketler set borc=110 where id=1"}, 1, "1,3,4,6,7,9"},
            {"middle amount edited", {"update carihareketler set alacak=60 where id=4"}, 1, "4,6,7,9"},
            {"last amount edited", {"update carihareketler set borc=81 where id=9"}, 1, "9"},
            {"edited keeping the difference", {"update carihareketler set borc=10, alacak=60 where id=4"}, 1, ""},
            {"first deleted", {"delete from carihareketler where id=1"}, 1, "3,4,6,7,9"},
            {"middle deleted", {"delete from carihareketler where id=4"}, 1, "6,7,9"},
            {"last deleted", {"delete from carihareketler where id=9"}, 1, ""},
            {"last date edited", {"update carihareketler set tarih='2024-03-01' where id=9"}, 1, ""},
            {"edited and appended",
             {"update carihareketler set borc=null where id=6", "insert into carihareketler (id, cari, tarih, borc) values (10, 1, '2024-02-01', 1)"},
             1, "6,7,9,10"},
            {"moved away to another customer", {"update carihareketler set cari=2 where id=4"}, 1, "6,7,9"},
            {"moved in from another customer", {"update carihareketler set cari=2 where id=4"}, 2, "4,5,8"},
            {"inserted under an earlier id",
             {"delete from carihareketler where id=5", "insert into carihareketler (id, cari, tarih, borc) values (5, 1, '2024-01-04', 7)"},
             1, "5,6,7,9"},
            {"never balanced", {"update carihareketler set bakiye=null, ba=null where cari=1"}, 1, "1,3,4,6,7,9", true},
            {"a balance changed by hand", {"update carihareketler set bakiye=1 where id=6"}, 1, "6", true},
            {"ba in other letters", {"update carihareketler set ba='borçlu' where id=9", "update carihareketler set ba='Sıfır ' where id=3"},
             1, "3,9", true},
            {"every movement deleted", {"delete from carihareketler where cari=1"}, 1, ""},
            {"customer without movements", {}, 3, ""},
        };
        for (const bool marked : {false, true})
            for (const Case& c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(marked ? QStringLiteral("after a pass: ") : QString(), QLatin1String(c.name))))
                    << c.change << c.customer << QString::fromLatin1(c.written) << marked << c.byHand;
    }
    void matchesTheFullRewrite()
    {
        QFETCH(QStringList, change);
        QFETCH(int, customer);
        QFETCH(QString, written);
        QFETCH(bool, marked);
        QFETCH(bool, byHand);
        if (marked) {
            for (const int c : {1, 2, 3})
                pass(c);
            QCOMPARE(writtenIds(), QString());
        }
        for (const QString& sql : change)
            db_->exec(sql);
        // What the SQL editor's check does after a statement that may touch the movements.
        if (byHand)
            CustomerTotals::distrustBalances(Statements(QSqlDatabase::database(QStringLiteral("posting"))));
        db_->exec(QStringLiteral("insert into o_carihareketler select * from carihareketler"));
        // The generated code column fills itself; the fixture sets only these.
        db_->exec(QStringLiteral("insert into o_cari (id, cari_kodu, sonislemtarihi) select id, cari_kodu, sonislemtarihi from cari"));
        db_->exec(QStringLiteral("delete from yazilan"));

        pass(customer);
        fullRewrite(QStringLiteral("o_carihareketler"), QStringLiteral("o_cari"), customer);

        compareTables(QStringLiteral("carihareketler"), QStringLiteral("o_carihareketler"));
        compareTables(QStringLiteral("cari"), QStringLiteral("o_cari"));
        QCOMPARE(writtenIds(), written);
        // The customer's movements are all marked right now.
        QCOMPARE(db_->scalar(QStringLiteral("select coalesce((select dogrubakiyeid from caribakiye where cari=%1), 0)"
                                            " = coalesce((select max(id) from carihareketler where cari=%1), 0)")
                                 .arg(customer))
                     .toInt(),
                 1);
    }

    // A balance written past the triggers after a pass is left as it is by the postings' pass, which
    // trusts the mark, and put right by the one the user asks for.
    void askedForComparesEveryMovement()
    {
        pass(1);
        db_->exec(QStringLiteral("update carihareketler set bakiye=1, ba='x' where id=3"));
        db_->exec(QStringLiteral("delete from yazilan"));
        pass(1);
        QCOMPARE(writtenIds(), QString());
        pass(1, RecordRoutines::BalanceFrom::FirstMovement);
        QCOMPARE(writtenIds(), QStringLiteral("3"));
        QCOMPARE(db_->scalar(QStringLiteral("select concat(bakiye, ' ', ba) from carihareketler where id=3")).toString(),
                 QStringLiteral("0.0000 Sıfır"));
    }

};

QTEST_GUILESS_MAIN(RunningBalanceTest)
#include "tst_runningbalance.moc"
