#include "platform/mysqlconnection.h"

#include "platform/dberror.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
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
// The login of each connection open() opened, to open it again the same way, and when it was last
// checked before use. Connections of other threads (two workstations in a test) may be opened at the
// same time.
struct KeptSession {
    MysqlLogin login;
    std::chrono::steady_clock::time_point lastUse;
};
QMutex loginsLock;
QHash<QString, KeptSession>& logins()
{
    static QHash<QString, KeptSession> byConnection;
    return byConnection;
}

MysqlConnection::Timeouts& currentTimeouts()
{
    static MysqlConnection::Timeouts t;
    return t;
}

void remember(const QString& connectionName, const MysqlLogin* login)
{
    QMutexLocker lock(&loginsLock);
    if (login)
        logins().insert(connectionName, {*login, std::chrono::steady_clock::now()});
    else
        logins().remove(connectionName);
}

std::vector<std::function<void(const QString&)>>& reopenListeners()
{
    static std::vector<std::function<void(const QString&)>> listeners;
    return listeners;
}

// The connection's login and whether it has been idle for longer than the idle timeout; it counts as
// used from now on.
std::optional<std::pair<MysqlLogin, bool>> takeForUse(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().find(connectionName);
    if (it == logins().end())
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    const bool idle = now - it->lastUse > currentTimeouts().idle;
    it->lastUse = now;
    return std::make_pair(it->login, idle);
}
}

MysqlConnection::Timeouts MysqlConnection::timeouts()
{
    QMutexLocker lock(&loginsLock);
    return currentTimeouts();
}

void MysqlConnection::setTimeouts(const Timeouts& timeouts)
{
    QMutexLocker lock(&loginsLock);
    currentTimeouts() = timeouts;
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
    const Timeouts t = timeouts();
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%2")
                             .arg(t.readSeconds)
                             .arg(t.writeSeconds));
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

// One round trip. A server that has not answered within the ping timeout is taken as gone: the socket
// is shut down under the waiting client library, which then reports the session lost.
bool answers(QSqlDatabase& db)
{
    const int fd = sessionSocket(db);
    std::mutex m;
    std::condition_variable answered;
    bool done = false;
    bool cut = false;
    std::thread watchdog;
    if (fd >= 0) {
        const auto limit = MysqlConnection::timeouts().ping;
        watchdog = std::thread([&, fd, limit] {
            std::unique_lock lock(m);
            if (!answered.wait_for(lock, limit, [&] { return done; })) {
                ::shutdown(fd, SHUT_RDWR);
                cut = true;
            }
        });
    }
    QSqlQuery ping(db);
    const bool ok = ping.exec(QStringLiteral("DO 1"));
    {
        std::lock_guard lock(m);
        done = true;
    }
    answered.notify_one();
    if (watchdog.joinable())
        watchdog.join();
    if (cut)
        return false;   // even when the answer came as the socket was cut: the session is of no use now
    return ok || !MysqlConnection::isConnectionLost(ping.lastError());
}
}

bool MysqlConnection::ensureOpen(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return false;
    const auto kept = takeForUse(connectionName);
    if (!kept)
        return false;
    const auto& [login, idle] = *kept;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;   // closed on purpose
    if (!idle && !mayHaveBeenDropped(db))
        return false;
    if (answers(db))
        return false;
    QString error;
    if (!open(connectionName, login, &error))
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
