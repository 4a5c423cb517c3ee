/*
 * Tests the Transaction guard on a MySQL test database. It covers rollback when a guard dies
 * uncommitted, a commit that ends the transaction, inner guards that join an outer one, and
 * failures raised as DbError. Each test makes a Fixture, writes rows through its Dataset on the
 * fixture's connection, then checks Transaction::active and the number of committed rows. raised()
 * turns a thrown DbError into its text so the wording can be checked.
 */
#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "tests/support/testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Runs action and returns the text of any DbError it throws, or an empty string if it returns
// normally. Other exceptions pass through.
template <typename Action>
QString raised(Action&& action)
{
    try {
        action();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

// A database of its own with one InnoDB table; writes go through a dataset on `conn`, counts through
// TestDb's own connection, which sees only what was committed.
class Fixture {
public:
    // Each fixture gets a new connection name (tr1, tr2, ...), since Qt keys connections by name
    // for the whole process. If the database did not come up, setup stops here, and every test
    // checks db.ok() before going on.
    Fixture() : db(u"tr"_s, TestDb::Content::Empty)
    {
        static int counter = 0;
        conn = u"tr%1"_s.arg(++counter);
        if (!db.ok())
            return;
        db.connect(conn);
        // InnoDB, because a MySQL table without transaction support would keep its rows whatever
        // the guard does.
        db.exec(u"create table hareket (id int auto_increment primary key, aciklama varchar(40)) engine=InnoDB"_s);
        writer.setConnectionName(conn);
        writer.setUpdatingTable(u"hareket"_s);
    }
    void write(const QString& aciklama)
    {
        // The SQL is reset on every call because the rollback test switches the same dataset to a
        // select.
        writer.setSql(u"insert into hareket (aciklama) values (:a)"_s);
        writer.param(u"a"_s) = aciklama;
        writer.exec();
    }
    int committedRows() { return db.scalar(u"select count(*) from hareket"_s).toInt(); }

    TestDb db;
    QString conn;
    Dataset writer{u"islemquery"_s};
};
}

class TransactionTest : public QObject {
    Q_OBJECT
private slots:
    void uncommittedGuardRollsBack()
    {
        Fixture f;
        QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
        try {
            // Two writes in one guard: a direct insert and a row posted through the opened
            // dataset. The exception destroys the guard uncommitted, and both must be undone.
            Transaction t(f.conn);
            QVERIFY(Transaction::active(f.conn));
            f.write(u"kasa"_s);
            f.writer.setSql(u"select * from hareket"_s);
            f.writer.open();
            f.writer.insert();
            f.writer[u"aciklama"_s] = u"banka"_s;
            f.writer.post();
            throw std::runtime_error("işlem yarıda kesildi");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!Transaction::active(f.conn));
        QCOMPARE(f.committedRows(), 0);
    }

    void commitWritesAndEndsTheTransaction()
    {
        Fixture f;
        QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
        // Built from a QSqlDatabase rather than a name; both forms must reach the same connection.
        Transaction t(QSqlDatabase::database(f.conn, false));
        f.write(u"kasa"_s);
        t.commit();
        QVERIFY(!Transaction::active(f.conn));
        QCOMPARE(f.committedRows(), 1);
        {
            // `t` is still alive: this guard must start a transaction of its own, not join a finished one.
            Transaction next(f.conn);
            // next is destroyed without a commit, so this row rolls back and the count stays 1.
            f.write(u"geri alınacak"_s);
        }
        QCOMPARE(f.committedRows(), 1);
    }

    void innerGuardJoinsTheOuter()
    {
        Fixture f;
        QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
        Transaction outer(f.conn);
        {
            Transaction inner(f.conn);
            f.write(u"kasa"_s);
            // An inner commit only marks its part done. Nothing reaches the table until the outer
            // guard commits.
            inner.commit();
        }
        QVERIFY(Transaction::active(f.conn));
        QCOMPARE(f.committedRows(), 0);
        outer.commit();
        QCOMPARE(f.committedRows(), 1);
    }

    void innerFailurePoisonsTheOuterCommit()
    {
        Fixture f;
        QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
        Transaction outer(f.conn);
        f.write(u"kasa"_s);
        try {
            Transaction inner(f.conn);
            f.write(u"banka"_s);
            // The inner guard dies uncommitted during unwinding. The outer one carries on and even
            // writes again, but its commit must then roll back all three rows and raise.
            throw std::runtime_error("iç işlem kesildi");
        } catch (const std::runtime_error&) {
        }
        f.write(u"cari"_s);
        QVERIFY(raised([&] { outer.commit(); }).contains(u"geri alındı"_s));
        QVERIFY(!Transaction::active(f.conn));
        QCOMPARE(f.committedRows(), 0);
    }

    void failedCommitRaises()
    {
        Fixture f;
        QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
        Transaction t(f.conn);
        f.write(u"kasa"_s);
        QSqlQuery id(QSqlDatabase::database(f.conn, false));
        QVERIFY(id.exec(u"select connection_id()"_s) && id.next());
        // The server drops the connection mid-transaction, so the commit cannot succeed.
        QSqlQuery kill(f.db.connect(f.conn + u"_admin"_s));
        QVERIFY(kill.exec(u"kill %1"_s.arg(id.value(0).toLongLong())));
        QVERIFY(!raised([&] { t.commit(); }).isEmpty());
        QVERIFY(!Transaction::active(f.conn));
        QCOMPARE(f.committedRows(), 0);
    }

    void closedConnectionRefusesToBegin()
    {
        // The connection name was never opened, so the constructor itself must throw and nothing
        // may be left marked active.
        QVERIFY(raised([] { Transaction t(u"hiç_açılmadı"_s); }).contains(u"açık değil"_s));
        QVERIFY(!Transaction::active(u"hiç_açılmadı"_s));
    }
};

QTEST_MAIN(TransactionTest)
#include "tst_transaction.moc"
