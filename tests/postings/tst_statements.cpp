/*
 * Exercises Statements (select, exec, insert, first, scalar) and the RecordRoutines helpers on a
 * fresh database per test, through the "posting" connection and a session for user 7 fixed two
 * seconds before midnight. The tests cover nested reads, insert ids in the presence of triggers,
 * exact amount round trips, refused placeholders, server error text, empty results, record
 * stamping, rollback with the caller's transaction, and price lookup by title.
 */
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "postings/recordroutines.h"
#include "postings/session.h"
#include "postings/statements.h"
#include "tests/support/testdb.h"

#include <QTest>
#include <memory>

// The runner and the record routines every posting stands on, on the real server and without a window.
class StatementsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    Session session_;

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("statements"));
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->connect(QStringLiteral("posting"));
        // The fixed reading 23:59:58 sits just before midnight, so any stamp taken from a second
        // clock reading could land on the next day.
        session_ = Session::at(QStringLiteral("posting"), 7, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
    }
    void cleanup() { db_.reset(); }

    // A read inside a read: the outer rows stay whole while the inner statements run.
    void readsInsideReadsAreSafe()
    {
        db_->exec(QStringLiteral("insert into cari (id, cari_kodu) values (1,'A'),(2,'B'),(3,'C')"));
        const Statements st(session_);
        int seen = 0;
        // The outer select stays iterable while the loop body inserts and queries on the same
        // runner. The three rows must all be visited.
        for (const Record& c : st.select({QStringLiteral("select * from cari order by id")})) {
            st.exec({QStringLiteral("insert into carihareketler (cari, borc) values (:c, :b)")},
                    {{QStringLiteral("c"), c.integer(QStringLiteral("id"))}, {QStringLiteral("b"), bound(Amount::fromUnits(15000))}});
            QCOMPARE(RecordRoutines::sonkayitid(st), qint64(++seen));
        }
        QCOMPARE(seen, 3);
        QCOMPARE(db_->scalar(QStringLiteral("select sum(borc) from carihareketler")).toString(), QStringLiteral("4.5000"));
    }

    // The id an insert reports is the one "SELECT @@IDENTITY" reads after it, also where a trigger of
    // the table writes rows of its own (the customer totals).
    void anInsertGivesItsOwnId()
    {
        const Statements st(session_);
        db_->exec(QStringLiteral("insert into cari (id, cari_kodu) values (5,'A')"));
        // The kasa insert between the two movements checks that each reported id belongs to the
        // table just written.
        for (const char* sql : {"insert into carihareketler (cari, borc) values (5, 1)", "insert into kasa (tutar) values (1)",
                                "insert into carihareketler (cari, borc) values (5, 2)"}) {
            const qint64 id = st.insert({QString::fromLatin1(sql)});
            QVERIFY(id > 0);
            QCOMPARE(id, RecordRoutines::sonkayitid(st));
        }
    }

    void anAmountReachesItsColumnExactly()
    {
        const Statements st(session_);
        // The value is 12345678901.2345, with four decimals, and must read back exactly equal.
        const Amount a = *Amount::tryParseTurkish(QStringLiteral("12.345.678.901,2345"));
        st.exec({QStringLiteral("insert into kasa (tutar) values (:t)")}, {{QStringLiteral("t"), bound(a)}});
        QCOMPARE(st.first({QStringLiteral("select tutar from kasa")})->amount(QStringLiteral("tutar")), a);
    }

    void aPlaceholderWithoutAValueIsRefusedNotSentAsNull()
    {
        const Statements st(session_);
        // Because :t has no value, the statement must throw and the kasa table must stay empty.
        QVERIFY_THROWS_EXCEPTION(DbError, st.exec({QStringLiteral("insert into kasa (aciklama, tutar) values (:a, :t)")},
                                                  {{QStringLiteral("a"), QStringLiteral("x")}}));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from kasa")).toInt(), 0);
    }

    void aFailedStatementRaisesTheServersWords()
    {
        const Statements st(session_);
        try {
            st.exec({QStringLiteral("insert into yoktablo (a) values (:a)")}, {{QStringLiteral("a"), 1}});
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("yoktablo")), qPrintable(e.text()));
        }
    }

    void firstAndScalarOnNoRows()
    {
        const Statements st(session_);
        // No matching row gives an empty first() and a null scalar, not an error.
        QVERIFY(!st.first({QStringLiteral("select * from cari where id=:id")}, {{QStringLiteral("id"), 99}}));
        QVERIFY(st.scalar({QStringLiteral("select id from cari where id=:id")}, {{QStringLiteral("id"), 99}}).isNull());
    }

    // The stamp is the session's one clock reading, so a posting just before midnight stamps one day.
    void kayitimzalaStampsTheSessionsReading()
    {
        db_->exec(QStringLiteral("insert into cari (id, cari_kodu) values (2,'B')"));
        RecordRoutines::kayitimzala(session_, QStringLiteral("cari"), QStringLiteral("Kayit"), 2);
        QCOMPARE(db_->scalar(QStringLiteral("select kaydeden from cari where id=2")).toInt(), 7);
        // kayitimzala writes the session's user and its time in dd.MM.yyyy HH:mm:ss form.
        QCOMPARE(db_->scalar(QStringLiteral("select kayittarihi from cari where id=2")).toString(),
                 QStringLiteral("05.03.2024 23:59:58"));
    }

    // Rolled back with its transaction: the routines join the caller's transaction.
    void routinesJoinTheCallersTransaction()
    {
        db_->exec(QStringLiteral("insert into cari (id, cari_kodu) values (1,'A')"));
        db_->exec(QStringLiteral("insert into carihareketler (id, cari, tarih, borc) values (5, 1, '2024-01-02', 10)"));
        {
            // No commit: when the block ends, the running balance and the cash link written
            // through st must vanish with the transaction.
            Transaction t(QStringLiteral("posting"));
            const Statements st(session_);
            RecordRoutines::yuruyenbakiye(st, 1);
            RecordRoutines::kasabankabagla(st, 40000, QStringLiteral("carihareketler"), QStringLiteral("Kasa"), 5);
        }
        QVERIFY(db_->scalar(QStringLiteral("select bakiye from carihareketler where id=5")).isNull());
        QVERIFY(db_->scalar(QStringLiteral("select kasaid from carihareketler where id=5")).isNull());
    }

    void stokfiyatgetir_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("price");
        // An empty title takes the first sales-type price, 12.5 from SATIŞ 1 rather than 13. A
        // purchase title takes its own row, and an unknown title gives 0.
        QTest::newRow("first sales price") << QString() << 12.5;
        QTest::newRow("a purchase title") << QStringLiteral("ALIŞ") << 8.25;
        QTest::newRow("unknown title") << QStringLiteral("YOK") << 0.0;
    }
    void stokfiyatgetir()
    {
        QFETCH(QString, title);
        QFETCH(double, price);
        db_->exec(QStringLiteral("insert into stokfiyatlar (stokid, fiyatbaslik, tur, fiyat) values"
                                 " (4,'ALIŞ',1,8.25),(4,'SATIŞ 1',2,12.5),(4,'SATIŞ 2',2,13)"));
        QCOMPARE(RecordRoutines::stokfiyatgetir(Statements(session_), 4, title), price);
    }
};

// GUILESS, because nothing here needs a window or widgets.
QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
