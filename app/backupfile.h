#pragma once

#include <QDateTime>
#include <QString>

// The company database's backup files, written through the dump of the data module's login.
namespace BackupFile {
enum class Kind { Manual, Automatic };

// The folder, then day-month-year_hour-minute-second cut by position from the Turkish short date and
// long time texts, then "pelmora.sql" (manual) or "_pelmora.sql" (automatic):
// "/yedek/05-03-2024_14-07-09pelmora.sql".
QString name(const QString& folder, const QDateTime& at, Kind kind);

// Writes the script of the current company database into a new file of that kind in the folder and
// returns its path. Raises std::runtime_error when there is no folder or the dump fails; a failed
// dump leaves no file.
QString write(const QString& folder, Kind kind);

// Replays a script file once against the current company database; std::runtime_error on failure,
// after which the statements already run stay run.
void restore(const QString& file);
}
