#pragma once

#include <QString>

// The program folder: where the executable, its INI files, the company list, report templates and
// the database template live. Tests point it at a folder of their own.
namespace ProgramFolder {
// With a trailing "/".
QString path();
QString file(const QString& relative);
void setForTests(const QString& folder);
}
