#include "platform/transaction.h"
#include "postings/customertotals.h"
#include "postings/recordroutines.h"
#include "postings/saleconfirmation.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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

        // Another workstation holds every movement of the other customers, through their index entries
        // and their rows, as their own postings do: the pass never waits for one of them.
        QSqlDatabase other = db_->connect(QStringLiteral("other"));
        QVERIFY(other.transaction());
        for (const int c : {1, 2, 3})
            if (c != customer)
                Statements(other).select({QStringLiteral("select id from carihareketler force index (idx_carihareketler_yuruyen)"
                                                         " where cari=:c for update")},
                                         {{QStringLiteral("c"), c}});
        const Statements posting(QSqlDatabase::database(QStringLiteral("posting")));
        posting.exec({QStringLiteral("set session innodb_lock_wait_timeout=1")});
        QString waited;
        try {
            pass(customer);
        } catch (const std::exception& e) {
            waited = QString::fromUtf8(e.what());
        }
        posting.exec({QStringLiteral("set session innodb_lock_wait_timeout=default")});
        other.rollback();
        QVERIFY2(waited.isEmpty(), qPrintable(QStringLiteral("the pass waited for another customer's movements: ") + waited));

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

    // A sale confirmed at another workstation while the user's "Bakiye Güncelle" runs: the pass is held
    // midway, its rows summed and the row it is about to write locked by a third session; the sale is
    // started, then the pass let go. Nothing at or below the mark the pass leaves is wrong: the sale's
    // movement, which that pass never wrote, stays above it, and the next posting's pass balances it.
    void aSaleDuringThePassStaysAfterTheMark()
    {
        db_->exec(QStringLiteral("update carihareketler set bakiye=999 where id=9"));   // put right by the pass
        db_->exec(QStringLiteral("delete from fatura"));
        db_->exec(QStringLiteral("insert into fatura (id, cari_id, fatura_turu) values (50, 1, 'Satış Faturası')"));
        db_->exec(QStringLiteral("insert into faturadetay (fatura_id, stok_kodu, urun_adi, fiyat, miktar, kdv, kdvtutari, aratoplam)"
                                 " values (50, '', 'Bakım', 90, 1, '0', 0, 90)"));
        const auto sessionId = [](const QString& conn) {
            return Statements(QSqlDatabase::database(conn)).scalar({QStringLiteral("select connection_id()")}).toLongLong();
        };
        // Runs `work` on a connection of its own in a thread; its session id is known once it is open.
        struct Workstation {
            std::thread thread;
            std::atomic<qint64> session{0};
            std::atomic<bool> done{false};
            QString error;
        };
        const auto start = [&](Workstation& w, const QString& conn, std::function<void(const QString&)> work) {
            w.thread = std::thread([&w, this, conn, work, sessionId] {
                try {
                    db_->connect(conn);
                    w.session = sessionId(conn);
                    work(conn);
                } catch (const std::exception& e) {
                    w.error = QString::fromUtf8(e.what());
                }
                w.done = true;
                QSqlDatabase::removeDatabase(conn);
            });
        };
        // Until `enough` holds, polled on the server; a bounded wait, not a measured one.
        const auto waitFor = [&](const std::function<bool()>& enough) {
            for (int i = 0; i < 100; ++i) {
                if (enough())
                    return true;
                QThread::msleep(5);
            }
            return false;
        };
        // A workstation waits when one statement of its session runs on between two looks at the server:
        // each of these takes well under a millisecond unless it waits for a lock.
        const auto waiting = [&](const Workstation& w) {
            if (w.session == 0)
                return false;
            const auto statement = [&] {
                return db_->scalar(QStringLiteral("select query_id from information_schema.processlist where id=:id and info is not null"),
                                   {{"id", w.session.load()}});
            };
            const QVariant first = statement();
            QThread::msleep(100);
            return !first.isNull() && statement() == first;
        };

        QSqlDatabase gate = db_->connect(QStringLiteral("gate"));
        QVERIFY(gate.transaction());
        // A shared lock: the pass still reads the row for its sums, and waits when it comes to write it.
        Statements(gate).select({QStringLiteral("select id from carihareketler where id=9 lock in share mode")});
        Workstation card, sale;
        start(card, QStringLiteral("card"), [](const QString& conn) {
            RecordRoutines::yuruyenbakiye(Statements(QSqlDatabase::database(conn)), 1, RecordRoutines::BalanceFrom::FirstMovement);
        });
        const bool passHeld = waitFor([&] { return waiting(card) || card.done; }) && !card.done;
        if (passHeld)
            start(sale, QStringLiteral("till"), [](const QString& conn) {
                SaleConfirmation c;
                c.documentId = 50;
                c.customerId = 1;
                c.paymentKind = QStringLiteral("Açık Hesaptan");
                c.date = c.dueDate = QDate(2024, 3, 1);
                Transaction t(conn);
                postSaleConfirmation(Session::at(conn, 2, QDateTime(QDate(2024, 3, 1), QTime(12, 0))), c);
                t.commit();
            });
        const bool saleStarted = passHeld && waitFor([&] { return waiting(sale) || sale.done; });
        gate.rollback();
        card.thread.join();
        if (sale.thread.joinable())
            sale.thread.join();
        QVERIFY2(passHeld, "the pass did not wait at the locked row");
        QVERIFY2(saleStarted, "the sale neither waited nor finished");
        QVERIFY2(card.error.isEmpty(), qPrintable(card.error));
        QVERIFY2(sale.error.isEmpty(), qPrintable(sale.error));

        const qint64 saleMovement = db_->scalar(QStringLiteral("select id from carihareketler where evrakno='50'")).toLongLong();
        QVERIFY(saleMovement > 9);
        const auto wrongAtOrBelow = [&](qint64 mark) {
            return db_->scalar(QStringLiteral("select count(*) from carihareketler h where cari=1 and id<=:mark and not (h.bakiye <=> "
                                              " (select sum(coalesce(borc,0) - coalesce(alacak,0)) from carihareketler p"
                                              "  where p.cari=1 and p.id<=h.id) and binary h.ba <=> binary case when h.bakiye<0 then"
                                              " 'Alacaklı' when h.bakiye=0 then 'Sıfır' else 'Borçlu' end)"),
                               {{"mark", mark}})
                .toInt();
        };
        const qint64 mark = db_->scalar(QStringLiteral("select dogrubakiyeid from caribakiye where cari=1")).toLongLong();
        QCOMPARE(mark, 9);
        QCOMPARE(wrongAtOrBelow(mark), 0);
        pass(1);
        QCOMPARE(db_->scalar(QStringLiteral("select dogrubakiyeid from caribakiye where cari=1")).toLongLong(), saleMovement);
        QCOMPARE(wrongAtOrBelow(saleMovement), 0);
    }
};

QTEST_GUILESS_MAIN(RunningBalanceTest)
#include "tst_runningbalance.moc"
