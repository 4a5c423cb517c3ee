#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <chrono>
#include <functional>

// Where and as whom to connect. `server` is "host" or "host:port" (default port 3306).
struct MysqlLogin {
    QString server;
    QString database;
    QString user;
    QString password;
};

namespace MysqlConnection {
// How long a session waits on the server. A session idle for longer than `idle` may have been lost on
// the way without a word (a server restart, a NAT or VPN that forgot it), so it is checked with a round
// trip before use, given up after `ping`; back-to-back statements (a scan after a scan) go without it.
// Any read or write of a statement gives up after `readSeconds` / `writeSeconds` without progress, so a
// session black-holed midway fails in Turkish instead of freezing the screen. The read timeout stays
// above the server's own lock wait (innodb_lock_wait_timeout, 50 s by default), after which the server
// answers itself, and above the longest statement we run (the totals' rebuild of a large shop takes
// seconds); a restore runs in the `mariadb` client, not here. The program keeps these; a test shortens
// them.
struct Timeouts {
    std::chrono::milliseconds idle{5000};
    std::chrono::milliseconds ping{5000};
    int readSeconds = 120;
    int writeSeconds = 30;
};
Timeouts timeouts();
// Takes effect for the idle check at once, for reads and writes at the next open().
void setTimeouts(const Timeouts& timeouts);

struct HostPort {
    QString host;
    int port = 3306;
};
HostPort parseServer(const QString& server);

// Opens (or reopens) the QMYSQL connection of that name with the session our statements rely on:
// utf8mb4 with the Turkish collation, strict sql_mode, DECIMAL read as exact text.
// Returns false with `error` filled when the server refuses.
bool open(const QString& connectionName, const MysqlLogin& login, QString* error = nullptr);
void close(const QString& connectionName);

// Checks a connection opened by open() before it is used: when the server has dropped the session (an
// idle timeout, a restart, a KILL) or it was lost on the way, it is opened again with the same login and
// session settings and true is returned. Never call it inside a transaction: the server rolled that back with the session,
// and its statements must fail rather than go on in a new one. A connection that cannot be opened
// again raises DbError with a Turkish message.
bool ensureOpen(const QString& connectionName);
// Told, in the thread that opened it again, of each connection ensureOpen() opened again.
void addReopenListener(std::function<void(const QString& connectionName)> listener);

// The error says the session is gone (the statement did not reach the server, or its end did not
// come back).
bool isConnectionLost(const QSqlError& error);
// What the user reads then: inside a transaction the server rolled back everything of it.
QString connectionLostMessage(bool inTransaction);

// The server's own words of an error (the driver's text only when the server gave none). The driver reads
// the messages of prepared statements as Latin-1 although the server sends UTF-8; those are read again.
QString errorText(const QSqlError& error);
// The server's (or client library's) error number; 0 when there is none.
int errorCode(const QSqlError& error);
}
