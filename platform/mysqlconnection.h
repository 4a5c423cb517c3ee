#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

// Where and as whom to connect. `server` is "host" or "host:port" (default port 3306).
struct MysqlLogin {
    QString server;
    QString database;
    QString user;
    QString password;
};

namespace MysqlConnection {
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
// idle timeout, a restart, a KILL) it is opened again with the same login and session settings and
// true is returned. Never call it inside a transaction: the server rolled that back with the session,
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
