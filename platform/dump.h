#pragma once

#include "platform/mysqlconnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Backup, restore and script replay through the MariaDB command-line clients. Credentials reach the
// clients through a private options file, never the command line, where other users could read them.
// Each call returns false with the client's own error text (the server's message) in `error`.
namespace Dump {
// Writes the database `login.database` (routines, triggers, tables, data and views) as an SQL script
// to `file`. The client streams the script into a temporary file beside `file`, renamed over it only on
// success, so a failed backup leaves no file behind and an older one untouched, and the program's own
// memory stays flat however large the database.
bool backup(const MysqlLogin& login, const QString& file, QString* error = nullptr);

// Replays an SQL script file, or script text, into the database `login.database` (none when empty),
// stopping at the first failing statement. Used for restores and for the company-database template. A
// file is handed to the client as its input, never read into memory.
bool replay(const MysqlLogin& login, const QString& scriptFile, QString* error = nullptr);
bool replayText(const MysqlLogin& login, const QByteArray& script, QString* error = nullptr);
}
