#pragma once

#include <QString>
#include <QStringList>

class Statements;

// Each customer's sums over carihareketler (caribakiye), which the balance lists read instead of
// summing every movement on each press. Triggers on carihareketler keep them in the movement write's
// own transaction, whoever writes; what passes the triggers by (a TRUNCATE, a restored script, a
// database made before the totals) is put right by a rebuild.
namespace CustomerTotals {
// CREATE TABLE IF NOT EXISTS caribakiye, as the template makes it. Beside the sums, dogrubakiyeid: the
// customer's movements up to that id have their right running balance stored (0: none is known right).
// The triggers lower it to below any movement they see written; the running balance raises it.
QString tableStatement();
// The mark added to a totals table made before it.
QString markColumnStatement();

struct Trigger {
    QString name;
    QString statement;   // CREATE TRIGGER IF NOT EXISTS ..., one statement with its compound body
};
// The triggers as the template makes them, the only ones carihareketler keeps: any other there may
// count a movement a second time. The update trigger touches the totals only when `cari`, `borc` or
// `alacak` change, so the running balance's writes of `bakiye` and `ba` cost no totals write.
// A trigger of an earlier text under the same name is told by `currentTriggerCondition` and made
// again; the names stay, so a workstation still on the earlier version finds its triggers there and
// leaves them be.
QList<Trigger> triggers();
// The names the previous version's upgrade gives its two halves of the update trigger. It makes them
// with CREATE TRIGGER IF NOT EXISTS, beside ours, so each edit of an amount would count twice; held by
// triggers that do nothing (`heldNameStatement`), on the totals' rows that only a rebuild deletes, the
// names are taken and that upgrade makes nothing. Trigger names are one per database, whatever the table.
QStringList heldNames();
QString heldNameStatement(const QString& name);
// A condition on information_schema.triggers.action_statement that holds for the current texts only:
// they keep the mark, the earlier ones did not.
QString currentTriggerCondition();

// Every customer's row again from the movements, inside the caller's transaction; no balance is known
// right after it.
void rebuild(const Statements& st);
// No stored running balance is known right any more: for what passes the triggers by, a balance written
// by hand in the SQL editor or a restored script.
void distrustBalances(const Statements& st);
// Whether the totals agree with the movements: a few sums of each side, weighted by the customer id
// so that an amount kept under the wrong customer shows too. One pass over the movements, no write.
bool inStep(const Statements& st);
}
