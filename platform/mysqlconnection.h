#pragma once

#include <QSqlDatabase>
#include <QString>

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
// utf8mb4 with the Turkish collation, lenient sql_mode, DECIMAL read as exact text.
// Returns false with `error` filled when the server refuses.
bool open(const QString& connectionName, const MysqlLogin& login, QString* error = nullptr);
void close(const QString& connectionName);
}
