#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

void bind(QSqlQuery& q, const QVariantMap& params)
{
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}
}

QString TestServer::host() { return env("PELMORA_TEST_DB_HOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("PELMORA_TEST_DB_HOST"); }
int TestServer::port() { return env("PELMORA_TEST_DB_PORT").toInt(); }
QString TestServer::socket() { return env("PELMORA_TEST_DB_SOCKET"); }
QString TestServer::serverText() { return host() + QLatin1Char(':') + QString::number(port()); }

bool TestServer::runClient(const QString& database, const QByteArray& script, QString* error)
{
    if (port() == 0) {
        if (error)
            *error = QStringLiteral("PELMORA_TEST_DB_PORT is not set: run the tests through scripts/test");
        return false;
    }
    QProcess p;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
                     QStringLiteral("--host=") + host(), QStringLiteral("--port=") + QString::number(port()),
                     QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4")};
    if (!database.isEmpty())
        args << database;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("mariadb client did not start");
        return false;
    }
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

QString TestDb::templatePath()
{
    return QStringLiteral(PELMORA_BUILT_PROGRAM_DIR) + QStringLiteral("/yedekler/tervandelyazilimvt.sql");
}

TestDb::TestDb(const QString& tag, Content content)
{
    static int counter = 0;
    name_ = QStringLiteral("t_%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++counter);
    conn_ = QStringLiteral("testdb_") + name_;
    QString err;
    const QByteArray create = "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`; CREATE DATABASE `" + name_.toUtf8()
        + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci;";
    if (!TestServer::runClient(QString(), create, &err)) {
        error_ = QStringLiteral("cannot create test database: ") + err;
        return;
    }
    if (content == Content::Template) {
        QFile f(templatePath());
        if (!f.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read the template ") + templatePath();
            return;
        }
        if (!TestServer::runClient(name_, f.readAll(), &err))
            error_ = QStringLiteral("template replay failed: ") + err;
    }
}

TestDb::~TestDb()
{
    for (const QString& c : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(c, false);
        if (db.driverName() == QLatin1String("QMYSQL") && db.databaseName() == name_)
            db.close();
    }
    TestServer::runClient(QString(), "DROP DATABASE IF EXISTS `" + name_.toUtf8() + "`;");
}

MysqlLogin TestDb::rootLogin() const
{
    return {TestServer::serverText(), name_, QStringLiteral("root"), QString()};
}

QSqlDatabase TestDb::connect(const QString& connectionName)
{
    QString err;
    if (!MysqlConnection::open(connectionName, rootLogin(), &err))
        throw std::runtime_error(("cannot connect to the test server: " + err).toStdString());
    return QSqlDatabase::database(connectionName, false);
}

QSqlQuery TestDb::run(const QString& sql, const QVariantMap& params)
{
    QSqlDatabase db = QSqlDatabase::contains(conn_) ? QSqlDatabase::database(conn_) : connect(conn_);
    QSqlQuery q(db);
    q.prepare(sql);
    bind(q, params);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

QVariant TestDb::scalar(const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = run(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void TestDb::exec(const QString& sql, const QVariantMap& params)
{
    run(sql, params);
}
