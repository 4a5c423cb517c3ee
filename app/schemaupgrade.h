#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <span>

// The documented changes the program makes to a company database's schema when the workstation's
// version differs, in the order they run. Each statement stands alone and the next one runs whatever it
// did (a column that is already there, a type the server refuses), so the list is safe to run again on
// every workstation. What the program's own statements need beyond them is OwnSchema's.
namespace SchemaUpgrade {
struct Step {
    enum Kind { Add, Modify, Create };
    Kind kind;
    const char* table;        // lower case
    const char* column;       // Modify: the column
    const char* definition;   // Add: the column definition; Modify: the type
};
std::span<const Step> steps();

// The upgrade's log in the program folder: what the list could not do, with the server's words.
QString logPath();

// Runs one statement of the list. A failure that only says the change is there already (a column,
// table or key that exists) is what every start but the first meets and is not logged; any other is:
// a strict server refuses a change that old rows do not fit, and a unique key over rows that share a
// value, whose rows are then listed. Returns whether the statement went through; `refusal`, when given,
// gets the server's number and words of a logged failure and stays empty otherwise.
struct UniqueKey {
    const char* table;
    const char* column;   // the column the key covers
};
struct Refusal {
    int code = 0;
    QString text;
};
bool run(const QSqlDatabase& db, const QString& sql, const UniqueKey* key = nullptr, Refusal* refusal = nullptr);
// Adds lines to the log.
void log(const QStringList& lines);
}
