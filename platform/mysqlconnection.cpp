#include "platform/mysqlconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

MysqlConnection::HostPort MysqlConnection::parseServer(const QString& server)
{
    HostPort hp;
    const QString s = server.trimmed();
    const int colon = s.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? s.mid(colon + 1).toInt(&ok) : 0;
    if (colon > 0 && ok && port > 0 && port < 65536) {
        hp.host = s.left(colon);
        hp.port = port;
    } else {
        hp.host = s;
    }
    if (hp.host.isEmpty())
        hp.host = QStringLiteral("localhost");
    return hp;
}

bool MysqlConnection::open(const QString& connectionName, const MysqlLogin& login, QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (db.isOpen())
        db.close();
    const HostPort hp = parseServer(login.server);
    db.setHostName(hp.host);
    db.setPort(hp.port);
    db.setDatabaseName(login.database);
    db.setUserName(login.user);
    db.setPassword(login.password);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Only this collation compares i/İ/ı as Turkish. Strict, so a value that does not fit its column is
    // refused instead of being stored cut; never ANSI_QUOTES or ONLY_FULL_GROUP_BY, which the statements'
    // double-quoted strings and GROUP BY forms rely on not having.
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_turkish_ci"))
        || !q.exec(QStringLiteral("SET SESSION sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"))) {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    }
    return true;
}

void MysqlConnection::close(const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

namespace {
// UTF-8 bytes that were taken one by one as Latin-1 characters; plain Latin-1 text is left as it is.
QString repairUtf8ReadAsLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return text;
    const QByteArray bytes = text.toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    return utf8.hasError() ? text : decoded;
}
}

QString MysqlConnection::errorText(const QSqlError& error)
{
    const QString server = repairUtf8ReadAsLatin1(error.databaseText().trimmed());
    return server.isEmpty() ? error.text().trimmed() : server;
}

int MysqlConnection::errorCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt();
}
