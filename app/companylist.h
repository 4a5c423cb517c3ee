#pragma once

#include <QString>

// The company list: one row per company and period with its database and credentials, kept in an
// SQLite file "tervandel.mdb" in the program folder. The program opens it without ever creating
// it, so a missing list is reported instead of silently starting empty.
namespace CompanyList {
QString path();   // program folder + "tervandel.mdb"
// Makes a new, empty list at `path` (the build ships one); refuses to replace an existing file.
bool create(const QString& path, QString* error = nullptr);
// Opens the list of the program folder on the data module's company-list connection.
bool open(const QString& connectionName, QString* error = nullptr);
}
