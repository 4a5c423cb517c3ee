/*
 * Tests MysqlConnection. parseServer splits the server text into host and port without any
 * database. The other cases use a TestDb created empty under the name "conn" and a named
 * connection to it, and they check several things: the session settings and timeouts the
 * connection sets, exact decimal values, how errorText turns server errors into a message, and the
 * error from a refused login.
 */
#include "platform/mysqlconnection.h"
#include "tests/support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class MysqlConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void parseServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // When no port is given it is 3306, and empty text gives localhost.
        QTest::newRow("host only") << "db.example" << "db.example" << 3306;
        QTest::newRow("host and port") << "127.0.0.1:3310" << "127.0.0.1" << 3310;
        QTest::newRow("blanks") << " localhost:3307 " << "localhost" << 3307;
        QTest::newRow("empty") << "" << "localhost" << 3306;
        // A port that is not a number leaves the whole text, colon included, as the host.
        QTest::newRow("port not a number") << "host:abc" << "host:abc" << 3306;
    }
    void parseServer()
    {
        QFETCH(QString, server);
        const auto hp = MysqlConnection::parseServer(server);
        QTEST(hp.host, "host");
        QTEST(hp.port, "port");
    }

    void sessionIsTurkishAndStrict()
    {
        TestDb db(QStringLiteral("conn"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlDatabase c = db.connect(QStringLiteral("c1"));
        QSqlQuery q(c);
        // The session collation must make "Hızlı Satış" equal "HIZLI SATIŞ" (1) while "ı" stays
        // unequal to "i".
        QVERIFY(q.exec(QStringLiteral("select @@collation_connection, @@sql_mode, \"Hızlı Satış\" = \"HIZLI SATIŞ\", \"ı\" = \"i\", "
                                      "@@innodb_lock_wait_timeout, @@idle_transaction_timeout")));
        QVERIFY(q.next());
        // The server's bounds for our sessions: a lock waited for while the wait is shown, an abandoned transaction ended.
        QCOMPARE(q.value(4).toInt(), MysqlConnection::timeouts().lockWaitSeconds);
        QCOMPARE(q.value(5).toInt(), MysqlConnection::timeouts().idleTransactionSeconds);
        // utf8mb4_turkish_ci gives Turkish case folding for every comparison made on this session.
        QCOMPARE(q.value(0).toString(), QStringLiteral("utf8mb4_turkish_ci"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 0);   // dotless ı is its own letter in Turkish
    }

    void decimalsArriveExact()
    {
        TestDb db(QStringLiteral("conn"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlQuery q(db.connect(QStringLiteral("c2")));
        // A decimal(15,4) value must come back as the exact text "152.5424", with no
        // floating-point rounding.
        QVERIFY(q.exec(QStringLiteral("select cast(152.5424 as decimal(15,4))")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("152.5424"));
    }

    // A message the server raises (a trigger's SIGNAL, say) reaches the error box with its Turkish letters intact.
    void serverMessagesKeepTurkishLetters()
    {
        TestDb db(QStringLiteral("conn"), TestDb::Content::Empty);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QSqlQuery q(db.connect(QStringLiteral("c4")));
        QVERIFY(!q.exec(QStringLiteral("signal sqlstate '45000' set message_text = 'Kayıt şu an değiştirilemez'")));
        // errorText must return just the SIGNAL's message text, both for a direct statement and,
        // below, for a trigger fired by a prepared insert with a bound value.
        QCOMPARE(MysqlConnection::errorText(q.lastError()), QStringLiteral("Kayıt şu an değiştirilemez"));

        QVERIFY(q.exec(QStringLiteral("create table t (a int)")));
        QVERIFY(q.exec(QStringLiteral("create trigger t_bi before insert on t for each row "
                                      "signal sqlstate '45000' set message_text = 'Kayıt şu an değiştirilemez'")));
        QVERIFY(q.prepare(QStringLiteral("insert into t (a) values (:a)")));
        q.bindValue(QStringLiteral(":a"), 1);
        QVERIFY(!q.exec());
        QCOMPARE(MysqlConnection::errorText(q.lastError()), QStringLiteral("Kayıt şu an değiştirilemez"));
    }

    void refusedLoginReportsTheServer()
    {
        QString error;
        MysqlLogin login{TestServer::serverText(), QString(), QStringLiteral("nobody_here"), QStringLiteral("x")};
        // The login names the user "nobody_here", and the server's refusal must come back in the
        // error text with that user name.
        QVERIFY(!MysqlConnection::open(QStringLiteral("c3"), login, &error));
        QVERIFY2(error.contains(QStringLiteral("nobody_here")), qPrintable(error));
    }
};

QTEST_MAIN(MysqlConnectionTest)
#include "tst_mysqlconnection.moc"
