#pragma once

#include "platform/amount.h"
#include "platform/mysqlconnection.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// What the tests of the postings share: the connection they post on, the clock most of them post at,
// rows read back as texts, a fault planted on a table, and two workstations posting at once. Widget-free
// and free of the postings themselves, so it sits beside the throwaway databases.
namespace PostingFixture {
inline const QString Conn = QStringLiteral("posting");
inline const QDateTime Now{QDate(2024, 3, 5), QTime(23, 59, 58)};
inline const QString Stamp = QStringLiteral("05.03.2024 23:59:58");   // Now as the postings stamp it
inline const QString Null = QStringLiteral("NULL");

inline Amount a(const QString& turkish)
{
    return Amount::parseTurkish(turkish);
}

// Rows of a statement as texts, Null as "NULL"; a statement the server refuses ends the test program.
QList<QStringList> rowsOf(QSqlDatabase db, const QString& sql);

// A trigger `ariza` that fails the statement on `event` ("before insert on kasa"), for every row or only
// for those meeting `condition` (an expression over new./old.).
QString faultTrigger(const QString& event, const QString& condition = {});

// The statements that plant a trigger `kilitcatismasi` on `event` ("before insert on kasa") failing the first
// `times` statements that reach it (with rows meeting `condition`, an expression over new./old., when
// given) as the server fails a deadlock's victim (error 1213, in its English words); later ones pass. The failures are counted in `kilitcatismalari`, a table outside every
// transaction, so a try that was rolled back still counts. Undone by lockConflictRemoval().
QStringList lockConflictTrigger(const QString& event, int times, const QString& condition = {});
QStringList lockConflictRemoval();

// What two workstations posting at once came to: posts that committed, posts refused, other errors.
struct RaceOutcome {
    int posted = 0;
    int refused = 0;
    QStringList errors;
};
enum class RaceStep { Posted, Refused };

// Two workstations (connections `<prefix>1` and `<prefix>2` of `login`) run `rounds` rounds in step:
// both wait for each other, then `step(connection, workstation, round)` runs under a Transaction guard of its own,
// committed when Posted, rolled back when Refused or when it throws.
RaceOutcome raceOnTwoConnections(const MysqlLogin& login, const QString& prefix, int rounds,
                                 const std::function<RaceStep(const QString&, int, int)>& step);

// The same, with `post(connection, workstation, round)` posting and `Refused` telling a refusal apart.
template <class Refused, class Post>
RaceOutcome raceOnTwoConnections(const MysqlLogin& login, const QString& prefix, int rounds, Post post)
{
    return raceOnTwoConnections(login, prefix, rounds, [&](const QString& name, int n, int round) {
        try {
            post(name, n, round);
            return RaceStep::Posted;
        } catch (const Refused&) {
            return RaceStep::Refused;
        }
    });
}
}
