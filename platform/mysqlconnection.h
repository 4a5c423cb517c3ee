#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Where and as whom to connect. `server` is "host" or "host:port" (default port 3306).
struct MysqlLogin {
    QString server;
    QString database;
    QString user;
    QString password;
};

namespace MysqlConnection {
// How long a session waits on the server, and the bounds the server keeps for the program's sessions.
// A session idle for longer than `idle` may have been lost on the way without a word (a server restart,
// a NAT or VPN that forgot it), so it is checked with a round trip before use, given up after `ping`;
// back-to-back statements (a scan after a scan) go without it. A statement that has not answered within
// `readSeconds` (a write that cannot be sent within `writeSeconds`) is asked about on the server through
// a second connection: while the server is still running it (a large report, a lock wait behind another
// workstation's long work) it is waited for, asked about again every `recheck`, with the wait shown and
// stoppable (see WaitObserver); only a server that cannot be reached, or no longer has the session, or
// has it idle (its answer was lost on the way) makes it lost, so a dropped link is told within seconds.
// A lost session is opened again within `connectSeconds`.
// The server keeps two bounds for our sessions: a lock wait gives up after `lockWaitSeconds`, long, since
// the wait is shown and the user may stop it; and a session that leaves a transaction idle for
// `idleTransactionSeconds` (a workstation whose link stalled midway) is ended by the server with that
// transaction and its locks, so a posting behind a stalled one goes on within seconds. A statement given
// up inside a transaction has its session ended through a fresh connection before the user is told it
// was rolled back; when the server cannot be reached, the telling waits until idleTransactionSeconds + 2
// have passed since the server last answered, by when the server has ended it itself. A test shortens them.
struct Timeouts {
    std::chrono::milliseconds idle{5000};
    std::chrono::milliseconds ping{5000};
    int readSeconds = 12;
    int writeSeconds = 12;
    int connectSeconds = 10;
    int lockWaitSeconds = 3600;
    int idleTransactionSeconds = 8;
    std::chrono::milliseconds recheck{3000};
};
Timeouts timeouts();
// Takes effect for the idle check and the statement bounds at once, for the rest at the next open().
void setTimeouts(const Timeouts& timeouts);

// Told, on the thread that waits, of a statement the server is still running past the bound.
class WaitObserver {
public:
    virtual ~WaitObserver() = default;
    // About every 200 ms while the wait lasts, with the time since the statement was sent; true asks to
    // stop the statement on the server (asked once; the wait goes on until the server's answer).
    virtual bool waiting(std::chrono::milliseconds elapsed) = 0;
    // The wait is over: answered, stopped or lost.
    virtual void finished() = 0;
};
// For the calling thread only (the program sets one for its GUI thread); nullptr removes it. Without
// one a thread waits as long as the server runs its statement.
void setWaitObserver(WaitObserver* observer);
WaitObserver* waitObserver();

// Whether a statement of that connection is waiting for the server past its bound. Whatever runs while
// it waits (the wait window's events) must not start another on it: the answers would be mixed.
bool waiting(const QString& connectionName);
// Raises DbError with a Turkish message when the connection is waiting.
void refuseIfWaiting(const QString& connectionName);

// What the user reads when a statement was stopped on the server (the wait's "Durdur").
QString stoppedMessage();

// What became of the server's side of a session whose statement was given up for want of an answer:
// it is ended through a fresh connection before the failure is reported, so that what the user is told
// is already true on the server.
enum class AbandonedSession {
    Gone,                 // the server had already ended it
    EndedIdle,            // ended by us while idle with no transaction open: what it was given had finished
    EndedInTransaction,   // ended by us with its transaction open, which the server rolled back
    EndedUnsure,          // ended by us; whether a transaction was still open could not be read
    Unreachable,          // no fresh connection: the server's idle-transaction bound has ended it by now
};
// The last session of that connection given up so, once; nothing when none was since the last call.
std::optional<AbandonedSession> takeAbandonedSession(const QString& connectionName);

// Who a connection opened by open() logs in as, and the server's id of its session open now (0 when
// none is, or it was given up): what a second connection needs to ask about that session.
struct SessionIdentity {
    MysqlLogin login;
    qulonglong serverThread = 0;
};
std::optional<SessionIdentity> sessionIdentity(const QString& connectionName);

struct HostPort {
    QString host;
    int port = 3306;
};
HostPort parseServer(const QString& server);

// Opens (or reopens) the QMYSQL connection of that name with the session our statements rely on:
// utf8mb4 with the Turkish collation, strict sql_mode, DECIMAL read as exact text, the lock wait and the
// idle-transaction bound above. Returns false with `error` filled when the server refuses; the
// connection then stays closed until open() succeeds.
bool open(const QString& connectionName, const MysqlLogin& login, QString* error = nullptr);
void close(const QString& connectionName);

// Checks a connection opened by open() before it is used: when the server has dropped the session (an
// idle timeout, a restart, a KILL) or it was lost on the way, it is opened again with the same login and
// session settings and true is returned. Never call it inside a transaction: the server rolled that back with the session,
// and its statements must fail rather than go on in a new one. A connection that cannot be opened
// again raises DbError with a Turkish message and stays closed until the next call tries again (only
// close() closes one for good).
bool ensureOpen(const QString& connectionName);
// Told, in the thread that opened it again, of each connection ensureOpen() opened again.
void addReopenListener(std::function<void(const QString& connectionName)> listener);

// The error says the session is gone (the statement did not reach the server, or its end did not
// come back).
bool isConnectionLost(const QSqlError& error);
// The same by the error's number, as a DbError carries it.
bool isConnectionLostCode(int errorCode);
// What the user reads then: inside a transaction the server rolled back everything of it.
QString connectionLostMessage(bool inTransaction);
// A commit whose answer never came, and whose fate the server could not be asked about.
QString commitUnknownMessage();

// The server's own words of an error (the driver's text only when the server gave none), except for a
// statement stopped on the server, told in Turkish (stoppedMessage()). The driver reads the messages of
// prepared statements as Latin-1 although the server sends UTF-8; those are read again.
QString errorText(const QSqlError& error);
// The server's (or client library's) error number; 0 when there is none.
int errorCode(const QSqlError& error);
// The server's numbers for a lock conflict: a deadlock's victim (1213) or a lock wait that ran out (1205).
bool isLockConflictCode(int serverCode);
}
