#pragma once

#include <QString>

// SQLite files opened through QSQLITE by URI, so that opening never creates a file by accident.
namespace SqliteOpener {
// Opens an existing file read-write. A missing (or unreadable) file is refused with `error` filled,
// and nothing is created in its place.
bool openExisting(const QString& connectionName, const QString& path, QString* error = nullptr);
// Creates a new, empty file and opens it; refuses a file that already exists.
bool createNew(const QString& connectionName, const QString& path, QString* error = nullptr);
void close(const QString& connectionName);
}
