#pragma once

#include <QSqlDatabase>
#include <QString>
#include <span>

// The changes the program makes to a company database's schema at start, in the order they run.
// Each statement stands alone and the next one runs whatever it did (a column that is already there, a
// type the server refuses), so the list is safe to run again on every workstation.
namespace SchemaUpgrade {
struct Step {
    enum Kind { Add, Modify, Create, Key, Index, Statement };
    Kind kind;
    const char* table;        // lower case
    const char* column;       // Modify: the column; Key: the column the key covers; Index: the index's name;
                              // Statement: what it makes, for the log
    const char* definition;   // Add: the column definition; Modify: the type; Key: the key definition;
                              // Index: its columns; Statement: the whole statement, which
                              // must itself be safe to run again (IF NOT EXISTS and the like)
};
std::span<const Step> steps();

// The upgrade's log in the program folder: what the list could not do, with the server's words.
QString logPath();

// Runs one statement of the list. A failure that only says the change is there already (a column,
// table or key that exists) is what every start but the first meets and is not logged; any other is:
// a strict server refuses a change that old rows do not fit, and a unique key over rows that share a
// value, whose rows are then listed. Returns whether the statement went through.
bool run(const QSqlDatabase& db, const QString& sql, const Step* step = nullptr);
// An Index step as the statement that makes the index unless it is there.
QString indexStatement(const Step& step);
}
