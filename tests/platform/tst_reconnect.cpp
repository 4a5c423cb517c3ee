#include "platform/dataset.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/transaction.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// A session the server drops (an idle timeout overnight, a restart, a KILL) is opened again before the
// next action, with the program's session settings; a posting that loses it midway is rolled back and
// reported, never carried on in a new session.
class ReconnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db_;
    const QString conn_ = QStringLiteral("program");

    qlonglong sessionId()
    {
        QSqlQuery q(QSqlDatabase::database(conn_, false));
        return q.exec(QStringLiteral("select connection_id()")) && q.next() ? q.value(0).toLongLong() : -1;
    }
    // From another connection, as a second client (or the server's own timeout) would.
    void kill(qlonglong id) { db_->exec(QStringLiteral("kill %1").arg(id)); }

    void design(Dataset& ds, const QString& sql)
    {
        ds.setConnectionName(conn_);
        ds.setUpdatingTable(QStringLiteral("t"));
        ds.setSql(sql);
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDb>(QStringLiteral("reconn"), TestDb::Content::Empty);
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        db_->exec(QStringLiteral("create table t (id int auto_increment primary key, ad varchar(5)) "
                                 "default charset=utf8mb4 collate=utf8mb4_turkish_ci"));
        db_->exec(QStringLiteral("insert into t (ad) values ('bir')"));
        QString error;
        QVERIFY2(MysqlConnection::open(conn_, db_->rootLogin(), &error), qPrintable(error));
    }
    void cleanup()
    {
        MysqlConnection::close(conn_);
        db_.reset();
    }

    // The next statement after the kill runs in a new session with the same settings.
    void theNextActionWorks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("a list opened") << "open";
        QTest::newRow("a statement run") << "exec";
        QTest::newRow("a row posted") << "post";
        QTest::newRow("a transaction begun") << "transaction";
    }
    void theNextActionWorks()
    {
        QFETCH(QString, action);
        Dataset ds(QStringLiteral("tquery"));
        design(ds, QStringLiteral("select * from t order by id"));
        ds.open();
        const qlonglong before = sessionId();
        kill(before);

        if (action == QLatin1String("open")) {
            ds.open();
        } else if (action == QLatin1String("exec")) {
            Dataset q(QStringLiteral("islem"));
            design(q, QStringLiteral("insert into t (ad) values ('iki')"));
            QCOMPARE(q.exec(), 1);
        } else if (action == QLatin1String("post")) {
            ds.insert();
            ds.setValue(QStringLiteral("ad"), QStringLiteral("iki"));
            ds.post();
        } else {
            Transaction t(conn_);
            Dataset q(QStringLiteral("islem"));
            design(q, QStringLiteral("insert into t (ad) values ('iki')"));
            q.exec();
            t.commit();
        }
        QVERIFY(sessionId() != before);
        QSqlQuery q(QSqlDatabase::database(conn_, false));
        QVERIFY(q.exec(QStringLiteral("select @@sql_mode, @@collation_connection")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("utf8mb4_turkish_ci"));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), action == QLatin1String("open") ? 1 : 2);
    }

    // The lists open on the connection are read again once the action is done; a row being typed stays.
    void openListsAreReadAgain_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("a list opened") << false;
        QTest::newRow("a transaction begun") << true;
    }
    void openListsAreReadAgain()
    {
        QFETCH(bool, transaction);
        Dataset list(QStringLiteral("liste"));
        design(list, QStringLiteral("select * from t order by id"));
        list.open();
        Dataset typing(QStringLiteral("giris"));
        design(typing, QStringLiteral("select * from t order by id"));
        typing.open();
        typing.edit();
        typing.setValue(QStringLiteral("ad"), QStringLiteral("yazı"));
        db_->exec(QStringLiteral("insert into t (ad) values ('iki')"));
        kill(sessionId());

        if (transaction) {
            Transaction t(conn_);
            t.commit();
        } else {
            Dataset other(QStringLiteral("islem"));
            design(other, QStringLiteral("select count(*) as n from t"));
            other.open();
        }
        QCOMPARE(list.recordCount(), 1);   // not in the middle of the action
        QCoreApplication::processEvents();
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(typing.state(), Dataset::State::Edit);
        QCOMPARE(typing.value(QStringLiteral("ad")).toString(), QStringLiteral("yazı"));
        typing.post();
        QCOMPARE(db_->scalar(QStringLiteral("select ad from t where id=1")).toString(), QStringLiteral("yazı"));
    }

    // Lost inside a transaction: what was written is rolled back by the server, the next statement of the
    // posting fails with a Turkish message instead of going on alone, and the next action works.
    void aPostingThatLostItsSessionIsRolledBackAndReported()
    {
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("insert into t (ad) values ('iki')"));
        QString raised;
        try {
            Transaction t(conn_);
            q.exec();
            kill(sessionId());
            q.exec();
            t.commit();
        } catch (const DbError& e) {
            raised = e.text();
        }
        QCOMPARE(raised, MysqlConnection::connectionLostMessage(true));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);

        // The user presses again.
        Transaction t(conn_);
        q.exec();
        q.exec();
        t.commit();
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
    }

    void aCommitThatLostItsSessionIsReported()
    {
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("insert into t (ad) values ('iki')"));
        QString raised;
        try {
            Transaction t(conn_);
            q.exec();
            kill(sessionId());
            t.commit();
        } catch (const DbError& e) {
            raised = e.text();
        }
        QCOMPARE(raised, MysqlConnection::connectionLostMessage(true));
        QCOMPARE(db_->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    void aServerThatStaysAwayIsReported()
    {
        QSqlDatabase db = QSqlDatabase::database(conn_, false);
        const qlonglong id = sessionId();
        db_->exec(QStringLiteral("drop database `%1`").arg(db_->name()));   // the session cannot come back to it
        kill(id);
        Dataset q(QStringLiteral("islem"));
        design(q, QStringLiteral("select 1"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı")),
                     qPrintable(e.text()));
        }
        db_->exec(QStringLiteral("create database `%1`").arg(db_->name()));   // for the fixture's own clean-up
    }
};

QTEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
