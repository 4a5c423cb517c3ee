#include "platform/mysqlconnection.h"

#include "platform/dberror.h"
#include "platform/sessionprobe.h"
#include "platform/transaction.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtDebug>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <memory>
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
    int socket = -1;               // of the session open now, to know it in the client library's wait
    qulonglong serverThread = 0;   // the server's id of that session, to end it from elsewhere
    bool givenUp = false;          // a statement gave it up: checked before the next use, however soon
    std::optional<MysqlConnection::AbandonedSession> abandoned;
    bool waiting = false;          // a statement waits past its bound for the server, which runs it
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

void remember(const QString& connectionName, const MysqlLogin* login, int socket = -1, qulonglong serverThread = 0)
{
    QMutexLocker lock(&loginsLock);
    if (login)
        logins().insert(connectionName, {*login, std::chrono::steady_clock::now(), socket, serverThread, false, std::nullopt, false});
    else
        logins().remove(connectionName);
}

// The session is no more (closed to be opened again): its socket's number may soon be another's.
void forgetSession(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().find(connectionName);
    if (it != logins().end()) {
        it->socket = -1;
        it->serverThread = 0;
    }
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
    const bool idle = now - it->lastUse > currentTimeouts().idle || std::exchange(it->givenUp, false);
    it->lastUse = now;
    return std::make_pair(it->login, idle);
}

// The client library the driver has loaded, reached for what the driver does not offer.
void* clientFunction(const char* name)
{
    static void* lib = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
    return lib ? dlsym(lib, name) : nullptr;
}

void* clientHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

// The session's socket; -1 when it cannot be told.
int sessionSocket(const QSqlDatabase& db)
{
    using GetSocket = int (*)(void*);
    static const auto getSocket = reinterpret_cast<GetSocket>(clientFunction("mysql_get_socket"));
    void* mysql = clientHandle(db);
    return getSocket && mysql ? getSocket(mysql) : -1;
}

qulonglong serverThreadOf(const QSqlDatabase& db)
{
    using ThreadId = unsigned long (*)(void*);
    static const auto threadId = reinterpret_cast<ThreadId>(clientFunction("mysql_thread_id"));
    void* mysql = clientHandle(db);
    return threadId && mysql ? threadId(mysql) : 0;
}

// A dead link under a long statement (the server's host gone, a cable pulled) is found by the kernel's
// probes, which the server's host answers however long the statement runs.
void keepAlive(int fd)
{
    const int on = 1, idle = 10, interval = 5, count = 3;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);   // refused on a local socket: no matter
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

thread_local MysqlConnection::WaitObserver* observer = nullptr;

// The kept session whose socket that is, under loginsLock; logins().end() when none.
QHash<QString, KeptSession>::iterator keptOn(int fd)
{
    auto& all = logins();
    return std::find_if(all.begin(), all.end(), [fd](const KeptSession& k) { return k.socket == fd; });
}


// A statement inside a transaction got no answer: the server may still hold the session with the
// transaction and its locks. It is ended through a fresh connection or, when the server cannot be
// reached, waited for until the server's idle-transaction bound has ended it, so that "rolled back" is
// true when told. Outside a transaction the session holds nothing, and the server's wait_timeout ends it.
void endAbandonedSession(int fd, std::chrono::steady_clock::time_point lastAnswer, SessionProbe* asked = nullptr)
{
    using MysqlConnection::AbandonedSession;
    QString name;
    MysqlLogin login;
    qulonglong thread = 0;
    {
        QMutexLocker lock(&loginsLock);
        const auto it = keptOn(fd);
        if (it != logins().end()) {
            name = it.key();
            login = it->login;
            thread = std::exchange(it->serverThread, 0);
            it->socket = -1;
            it->givenUp = true;
        }
    }
    if (name.isEmpty() || thread == 0 || !Transaction::active(name))
        return;
    const MysqlConnection::Timeouts t = MysqlConnection::timeouts();
    AbandonedSession outcome = AbandonedSession::Unreachable;
    {
        // The wait's own probe when it has one: a server it could not reach is not tried a second time,
        // which would keep the cashier waiting one more connect timeout.
        std::optional<SessionProbe> own;
        if (!asked)
            own.emplace(login, std::clamp(t.connectSeconds, 1, 3));
        SessionProbe& probe = asked ? *asked : *own;
        const std::optional<SessionProbe::State> before = probe.state(thread);
        if (before == SessionProbe::State::Gone) {
            outcome = AbandonedSession::Gone;
        } else if (before) {
            // Read before the end: an idle session with no transaction had finished what it was given.
            const std::optional<bool> inTransaction = probe.inTransaction(thread);
            probe.end(thread);
            if (!inTransaction || *before != SessionProbe::State::Idle)
                outcome = AbandonedSession::EndedUnsure;
            else
                outcome = *inTransaction ? AbandonedSession::EndedInTransaction : AbandonedSession::EndedIdle;
        }
    }
    if (outcome == AbandonedSession::Unreachable)
        std::this_thread::sleep_until(lastAnswer + std::chrono::seconds(t.idleTransactionSeconds + 2));
    QMutexLocker lock(&loginsLock);
    const auto it = logins().find(name);
    if (it != logins().end())
        it->abandoned = outcome;
}

// The session behind a socket, as open() kept it.
struct WaitedSession {
    QString name;
    MysqlLogin login;
    qulonglong thread = 0;
};
std::optional<WaitedSession> sessionOn(int fd)
{
    QMutexLocker lock(&loginsLock);
    const auto it = keptOn(fd);
    if (it == logins().end() || it->serverThread == 0)
        return std::nullopt;
    return WaitedSession{it.key(), it->login, it->serverThread};
}

void markWaiting(const QString& connectionName, bool waiting)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().find(connectionName);
    if (it != logins().end())
        it->waiting = waiting;
}

// A statement waited for past its bound because the server said it runs it: the second connection that
// keeps asking, the observer that shows the wait, and whether the user stopped it.
class ExtendedWait {
public:
    ExtendedWait(WaitedSession session, std::chrono::steady_clock::time_point started)
        : session_(std::move(session)), started_(started), observer_(observer)
    {
        markWaiting(session_.name, true);
    }
    ~ExtendedWait()
    {
        markWaiting(session_.name, false);
        if (observer_ && told_)
            notify([this] { observer_->finished(); });
    }
    ExtendedWait(const ExtendedWait&) = delete;
    ExtendedWait& operator=(const ExtendedWait&) = delete;

    bool observed() const { return observer_ != nullptr; }

    // Tells the observer how long it has waited; stops the statement on the server once asked to.
    void tell(SessionProbe& probe)
    {
        told_ = true;
        bool stop = false;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
        notify([&] { stop = observer_->waiting(elapsed); });
        if (stop && !stopped_) {
            stopped_ = true;
            // The statement ends with the server's "interrupted"; a transaction around it stays for its
            // guard to roll back. When the probe cannot reach the server, the next check tells the loss.
            if (!probe.stopStatement(session_.thread))
                qWarning().noquote() << session_.name << "could not be stopped on the server";
        }
    }

private:
    // The observer runs the wait window's events: nothing of it may unwind through the client library.
    static void notify(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            qWarning("the wait observer failed: %s", e.what());
        } catch (...) {
            qWarning("the wait observer failed");
        }
    }

    WaitedSession session_;
    std::chrono::steady_clock::time_point started_;
    MysqlConnection::WaitObserver* observer_;
    bool told_ = false;
    bool stopped_ = false;
};

// The client library's wait for the server, in place of its own (whose timeout is only a last resort).
// A statement that has not answered within its bound is asked about on the server: one the server still
// runs is waited for; otherwise the statement is given up (the library then reports the session lost),
// once the server's side is dealt with.
int waitForServer(int fd, char isRead, int)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const auto started = Clock::now();
    const MysqlConnection::Timeouts t = MysqlConnection::timeouts();
    auto askAt = started + std::chrono::seconds(isRead ? t.readSeconds : t.writeSeconds);
    auto lastRunning = started;
    std::optional<WaitedSession> session;
    std::unique_ptr<SessionProbe> probe;
    std::unique_ptr<ExtendedWait> extended;
    constexpr milliseconds TellEvery{200};
    pollfd p{fd, short(isRead ? POLLIN : POLLOUT), 0};
    for (;;) {
        auto until = askAt;
        if (extended && extended->observed())
            until = std::min(until, Clock::now() + TellEvery);
        const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
        const int r = ::poll(&p, 1, int(std::max<milliseconds::rep>(0, left.count())));
        if (r < 0 && errno == EINTR)
            continue;
        if (r != 0)
            return r;
        if (Clock::now() < askAt) {
            if (extended && extended->observed())
                extended->tell(*probe);
            continue;
        }
        if (!session)
            session = sessionOn(fd);
        std::optional<SessionProbe::State> state;
        if (session) {
            if (probe)
                state = probe->state(session->thread);
            if (!state) {   // the probe's own link may be what failed: the server is asked afresh once
                probe = std::make_unique<SessionProbe>(session->login, std::clamp(t.connectSeconds, 1, 3));
                state = probe->state(session->thread);
            }
        }
        if (state == SessionProbe::State::Running) {
            lastRunning = Clock::now();
            askAt = lastRunning + t.recheck;
            if (!extended)
                extended = std::make_unique<ExtendedWait>(*session, started);
            if (extended->observed())
                extended->tell(*probe);
            continue;
        }
        if (state == SessionProbe::State::Idle) {
            // The server has sent its answer: on a working link it is here in a moment.
            constexpr int AnswerOnTheWayMs = 250;
            if (const int late = ::poll(&p, 1, AnswerOnTheWayMs); late != 0)
                return late;
        }
        extended.reset();
        endAbandonedSession(fd, lastRunning, probe.get());
        return 0;
    }
}

using IoWait = int (*)(int, char, int);
constexpr int OptIoWait = 7024;   // MARIADB_OPT_IO_WAIT in the client library's mysql.h

bool takeOverWaits(const QSqlDatabase& db)
{
    using OptionsV = int (*)(void*, int, ...);
    static const auto optionsv = reinterpret_cast<OptionsV>(clientFunction("mysql_optionsv"));
    void* mysql = clientHandle(db);
    return optionsv && mysql && optionsv(mysql, OptIoWait, static_cast<IoWait>(&waitForServer)) == 0;
}

bool connectSession(const QString& connectionName, const MysqlLogin& login, QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    forgetSession(connectionName);
    if (db.isOpen())
        db.close();
    const MysqlConnection::HostPort hp = MysqlConnection::parseServer(login.server);
    db.setHostName(hp.host);
    db.setPort(hp.port);
    db.setDatabaseName(login.database);
    db.setUserName(login.user);
    db.setPassword(login.password);
    const MysqlConnection::Timeouts t = MysqlConnection::timeouts();
    // The library's own read and write timeouts are only a last resort: waitForServer() takes over the
    // waits once the session is open, and waits as long as the server runs the statement.
    constexpr int LastResortSeconds = 3600;
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
                             .arg(t.connectSeconds)
                             .arg(std::max({LastResortSeconds, t.readSeconds, t.writeSeconds})));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!takeOverWaits(db))
        qWarning("the client library's waits cannot be taken over: a stalled link waits the library's own timeout");
    const int fd = sessionSocket(db);
    keepAlive(fd);
    QSqlQuery q(db);
    // Only this collation compares i/İ/ı as Turkish. Strict, so a value that does not fit its column is
    // refused instead of being stored cut; never ANSI_QUOTES or ONLY_FULL_GROUP_BY, which the statements'
    // double-quoted strings and GROUP BY forms rely on not having. The server's two bounds: see Timeouts.
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_turkish_ci"))
        || !q.exec(QStringLiteral("SET SESSION sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION', innodb_lock_wait_timeout=%1, "
                                  "idle_transaction_timeout=%2")
                       .arg(t.lockWaitSeconds)
                       .arg(t.idleTransactionSeconds))) {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    }
    remember(connectionName, &login, fd, serverThreadOf(db));
    return true;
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
    if (connectSession(connectionName, login, error))
        return true;
    remember(connectionName, nullptr);   // refused as asked: not to be opened again behind the caller's back
    return false;
}

void MysqlConnection::close(const QString& connectionName)
{
    remember(connectionName, nullptr);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

void MysqlConnection::setWaitObserver(WaitObserver* waitObserver)
{
    observer = waitObserver;
}

MysqlConnection::WaitObserver* MysqlConnection::waitObserver()
{
    return observer;
}

bool MysqlConnection::waiting(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().constFind(connectionName);
    return it != logins().cend() && it->waiting;
}

void MysqlConnection::refuseIfWaiting(const QString& connectionName)
{
    if (waiting(connectionName))
        throw DbError(QStringLiteral("Sunucu bu bağlantıdaki önceki işlemi sürdürüyor; o bitmeden yeni bir işlem başlatılamaz."));
}

QString MysqlConnection::stoppedMessage()
{
    return QStringLiteral("İşlem sunucuda durduruldu.");
}

std::optional<MysqlConnection::AbandonedSession> MysqlConnection::takeAbandonedSession(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().find(connectionName);
    if (it == logins().end())
        return std::nullopt;
    return std::exchange(it->abandoned, std::nullopt);
}

std::optional<MysqlConnection::SessionIdentity> MysqlConnection::sessionIdentity(const QString& connectionName)
{
    QMutexLocker lock(&loginsLock);
    const auto it = logins().constFind(connectionName);
    if (it == logins().cend())
        return std::nullopt;
    return SessionIdentity{it->login, it->serverThread};
}

namespace {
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
    refuseIfWaiting(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return false;
    const auto kept = takeForUse(connectionName);
    if (!kept)
        return false;   // never opened by open(), or closed on purpose
    const auto& [login, idle] = *kept;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // A connection still kept but closed is one whose reopen failed: it is tried again now.
    if (db.isOpen()) {
        if (!idle && !mayHaveBeenDropped(db))
            return false;
        if (answers(db))
            return false;
    }
    QString error;
    if (!connectSession(connectionName, login, &error)) {
        qWarning().noquote() << connectionName << "could not be opened again:" << error;
        throw DbError(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu ve yeniden kurulamadı. Sunucuya ulaşılabildiğinde "
                                     "işlemi yeniden yapınız."));
    }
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
    return isConnectionLostCode(errorCode(error));
}

bool MysqlConnection::isConnectionLostCode(int errorCode)
{
    switch (errorCode) {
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

QString MysqlConnection::commitUnknownMessage()
{
    return QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; işlemin kaydedilip kaydedilmediği anlaşılamadı. Lütfen "
                          "kayıtları kontrol ettikten sonra gerekirse işlemi yeniden yapınız.");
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
    constexpr int QueryInterrupted = 1317;
    if (errorCode(error) == QueryInterrupted)
        return stoppedMessage();
    const QString server = repairUtf8ReadAsLatin1(error.databaseText().trimmed());
    return server.isEmpty() ? error.text().trimmed() : server;
}

int MysqlConnection::errorCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt();
}

bool MysqlConnection::isLockConflictCode(int serverCode)
{
    constexpr int Deadlock = 1213;
    constexpr int LockWaitTimeout = 1205;
    return serverCode == Deadlock || serverCode == LockWaitTimeout;
}
