#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the program's own statements need of a company database beyond the documented tables: the
// customers' totals and their triggers, the live-code columns under their unique keys, the indexes of
// the hot paths, the decimals of stock on hand. Checked at every start whatever the workstation's version says (one look at the
// catalogue, a few milliseconds), and after a restore or an SQL-editor statement; what is missing is
// made, and the totals are filled in the same step.
namespace OwnSchema {
struct Outcome {
    QStringList made;        // what was missing and is there now, for the upgrade's log
    QStringList shared;      // Turkish lines naming the cards that share a live code, for the user
    QStringList removedTriggers;   // the shop's triggers on the tables the postings write that could change the totals
    bool totalsRebuilt = false;
    // What the program's statements need and the server refused to make (a login without the rights), as
    // the user reads it ("fatura.sonyazma sütunu"), the server's words for the first refusal, the login
    // it refused and whether it was for want of rights.
    QStringList notMade;
    QString notMadeReason;
    QString notMadeLogin;
    bool notMadeForRights = false;
    // Why the check could not run to its end (the catalogue unread, the totals neither compared nor
    // rebuilt), in Turkish or the server's words; empty when it ran.
    QString unchecked;
};

// Makes what is missing; rebuilds the totals when their table or a trigger was made or replaced.
// Failures are logged as the upgrade's are and the rest goes on; a unique key over cards that share a
// code stays unmade and the cards are named in `shared`.
Outcome ensure(const QSqlDatabase& db);

// After something that may have passed the triggers by (a restored script, an SQL-editor statement):
// ensure, then compare the totals with the movements and rebuild them on a difference. No stored running
// balance is known right after it, so the next pass of each customer compares every movement.
Outcome repair(const QSqlDatabase& db);
// repair() on the named connection, opened again first when its session was lost (a restore or a long
// statement may have outlived it); a check that could not run to its end is tried once more on a
// connection opened again.
Outcome repairOn(const QString& connectionName);

// The Turkish message for the user about cards that share a code; empty when there are none.
QString sharedCodesMessage(const Outcome& outcome);
// The Turkish message naming the shop's triggers that were removed and the file that
// keeps their text; empty when none was.
QString removedTriggersMessage(const Outcome& outcome);
// The Turkish message naming what could not be made and what to do; empty when everything was.
QString notMadeMessage(const Outcome& outcome);
// What the user is told after a check: what could not be made, the removed triggers, then the cards that
// share a code.
QStringList messages(const Outcome& outcome);
}
