#pragma once

#include "platform/mysqlconnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Whether a commit whose answer was lost was saved is read from the server, never guessed. Each
// connection opened by MysqlConnection::open has a random key of its own (kept across reopens) with a
// row in the company database's `islemisaret`, and a counter. The outermost commit sends the row's new
// count together with COMMIT in one round trip, so the count reaches the table only with the
// transaction: after a lost, closed or late answer, a second connection ends what is left of the old
// session and reads the count. When the server cannot be reached at all, the mark is kept pending and
// the first action once the server answers again tells its outcome before anything else is done.
namespace CommitMark {

// The table's statement, as the template and the start's check make it.
QString tableStatement();
inline constexpr const char* Table = "islemisaret";

// What one outermost commit writes: the statement sent in place of a bare COMMIT, and what a later
// look-up needs.
struct Ticket {
    QString connectionName;
    MysqlLogin login;
    QString key;
    qint64 count = 0;
    qulonglong serverThread = 0;   // the session that sent it
    QString statement;             // "update …; commit"
};

enum class Outcome {
    Saved,         // the count is the ticket's: the transaction was committed
    NotSaved,      // the old session is gone and the count is not the ticket's: nothing was written
    Unknowable,    // the server answers, but the mark cannot be read (its row or table gone)
    Unreachable,   // the server cannot be asked now, or the old session would not end
};

// First of all at the outermost begin of a transaction: a pending mark of that connection is settled,
// and its outcome, or that it is still not known, is raised as DbError; the transaction does not begin.
void settlePendingOf(const QString& connectionName);
// Then, on the open session, outside the transaction: the connection's row is made once (marks stay
// off for a database without the table).
void beforeBegin(const QString& connectionName);

// The ticket for the commit now due on that connection; nothing when marks are off for it (not a
// connection of MysqlConnection::open, no table, or its session already given up).
std::optional<Ticket> next(const QString& connectionName);
// The mark's update found no row (another workstation's start removed an old one): made again before
// the next transaction.
void rowMissing(const QString& connectionName);

// After a lost, closed or late answer of the ticket's commit: ends the old session if the server still
// has it, then reads the mark.
Outcome settle(const Ticket& ticket);
// Kept until the server can be asked: see beforeBegin() and settlePending().
void keepPending(const Ticket& ticket);
// Whether single writes outside a transaction on that connection are worth a marked transaction of their own.
bool wanted(const QString& connectionName);

bool anyPending();
// Settles every pending mark the server can be asked about now and returns what the user is to read of
// each (the action asked for is not done); those it cannot stay pending.
QStringList settlePending();

// What the user reads.
QString pendingMessage();          // at a commit whose outcome the server could not be asked about
QString stillPendingMessage();     // at a write while that is still so
QString unknowableMessage();       // the server answered, the mark could not be read
QString settledMessage(Outcome outcome);   // told before anything else once the server answers again
}
