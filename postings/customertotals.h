#pragma once

#include <QString>
#include <QStringList>

class Statements;

// Each customer's sums over carihareketler (caribakiye), which the balance lists read instead of
// summing every movement on each press. Triggers on carihareketler keep them in the movement write's
// own transaction, whoever writes; what passes the triggers by (a TRUNCATE, a restored script, a
// database made before the totals) is put right by a rebuild.
namespace CustomerTotals {
// CREATE TABLE IF NOT EXISTS caribakiye, as the template makes it.
QString tableStatement();

struct Trigger {
    QString name;
    QString statement;   // CREATE TRIGGER IF NOT EXISTS ..., one statement with its compound body
};
// The triggers as the template makes them. The update trigger touches the totals only when `cari`,
// `borc` or `alacak` change, so the running balance's writes of `bakiye` and `ba` cost no totals write.
QList<Trigger> triggers();
// Triggers of earlier versions that the current ones replace: left in place they would count an
// update twice.
QStringList staleTriggers();

// Every customer's row again from the movements, inside the caller's transaction.
void rebuild(const Statements& st);
// Whether the totals agree with the movements: a few sums of each side, weighted by the customer id
// so that an amount kept under the wrong customer shows too. One pass over the movements, no write.
bool inStep(const Statements& st);
}
