#include "platform/mysqlconnection.h"

#include "platform/dberror.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <dlfcn.h>
#include <optional>
#include <poll.h>
#include <vector>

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

namespace {
// The login of each connection open() opened, to open it again the same way. Connections of other
// threads (two workstations in a test) may be opened at the same time.
QMutex loginsLock;
QHash<QString, MysqlLogin>& logins()
{
    static QHash<QString, MysqlLogin> byConnection;
    return byConnection;
}

void remember(const QString& connectionName, const MysqlLogin* login)
{
    QMutexLocker lock(&loginsLock);
    if (login)
        logins().insert(connectionName, *login);
    else
        logins().remove(connectionName);
}

std::vector<std::function<void(const QString&)>>& reopenListeners()
{
    static std::vector<std::function<void(const QString&)>> listeners;
    return listeners;
}

std::optional<MysqlLogin> rememberedLogin(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().constFind(connectionName);
    return it == logins().cend() ? std::nullopt : std::optional<MysqlLogin>(*it);
}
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
    remember(connectionName, &login);
    return true;
}

void MysqlConnection::close(const QString& connectionName)
{
    remember(connectionName, nullptr);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

namespace {
// The session's socket, from the client library the driver has loaded; -1 when it cannot be told.
int sessionSocket(const QSqlDatabase& db)
{
    using GetSocket = int (*)(void*);
    static const GetSocket getSocket = []() -> GetSocket {
        void* lib = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        return lib ? reinterpret_cast<GetSocket>(dlsym(lib, "mysql_get_socket")) : nullptr;
    }();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!getSocket || !handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return -1;
    void* mysql = *static_cast<void* const*>(handle.constData());
    return mysql ? getSocket(mysql) : -1;
}

// Between statements the server sends nothing, so a socket with something to read (the end of a
// dropped session, or the server's goodbye before it) is the only one worth a round trip to check.
bool mayHaveBeenDropped(const QSqlDatabase& db)
{
    const int fd = sessionSocket(db);
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN | POLLPRI, 0};
    return poll(&p, 1, 0) != 0;
}
}

bool MysqlConnection::ensureOpen(const QString& connectionName)
{
    const std::optional<MysqlLogin> login = rememberedLogin(connectionName);
    if (!login || !QSqlDatabase::contains(connectionName))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;   // closed on purpose
    if (!mayHaveBeenDropped(db))
        return false;
    {
        QSqlQuery ping(db);
        if (ping.exec(QStringLiteral("DO 1")) || !isConnectionLost(ping.lastError()))
            return false;
    }
    QString error;
    if (!open(connectionName, *login, &error))
        throw DbError(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı: %1").arg(error));
    std::vector<std::function<void(const QString&)>> listeners;
    {
        QMutexLocker lock(&loginsLock);
        listeners = reopenListeners();
    }
    for (const auto& listener : listeners)
        listener(connectionName);
    return true;
}

void MysqlConnection::addReopenListener(std::function<void(const QString& connectionName)> listener)
{
    QMutexLocker lock(&loginsLock);
    reopenListeners().push_back(std::move(listener));
}

bool MysqlConnection::isConnectionLost(const QSqlError& error)
{
    switch (errorCode(error)) {
    case 2006:   // server has gone away
    case 2013:   // lost connection during query
    case 2055:   // lost connection at reading
    case 1927:   // connection was killed
    case 4031:   // disconnected for inactivity
        return true;
    default:
        return false;
    }
}

QString MysqlConnection::connectionLostMessage(bool inTransaction)
{
    return inTransaction ? QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; işlemin tamamı geri alındı. Lütfen "
                                          "işlemi yeniden yapınız.")
                         : QStringLiteral("Veritabanı sunucusuyla bağlantı koptu. Lütfen işlemi yeniden yapınız.");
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
