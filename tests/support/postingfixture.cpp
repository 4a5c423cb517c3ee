/*
 * Helpers for posting tests: reading query results as text, building triggers that make the server
 * fail a statement, and running one step on two connections at once. The race gives each of two
 * threads its own named connection. A barrier makes the threads start every round together. Each
 * round runs under a Transaction and counts as a commit, a refusal or a caught error.
 */
#include "tests/support/postingfixture.h"

#include "platform/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <barrier>
#include <exception>
#include <mutex>
#include <thread>

namespace PostingFixture {

QList<QStringList> rowsOf(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.isNull(i) ? Null : q.value(i).toString());
        out << row;
    }
    return out;
}

QString faultTrigger(const QString& event, const QString& condition)
{
    const QString signal = QStringLiteral("signal sqlstate '45000' set message_text='ariza'");
    // An empty condition signals on every row. Otherwise the condition "new.x < 0" gives "if new.x
    // < 0 then signal ...; end if".
    const QString body = condition.isEmpty() ? signal : QStringLiteral("if %1 then %2; end if").arg(condition, signal);
    return QStringLiteral("create trigger ariza %1 for each row %2").arg(event, body);
}

QStringList lockConflictTrigger(const QString& event, int times, const QString& condition)
{
    // Drops any earlier trigger and counter table first, so the list can be run again. The MyISAM
    // counter is not transactional: its rows stay even when the failing transaction rolls back,
    // which limits the failures to times.
    return lockConflictRemoval()
           + QStringList{QStringLiteral("create table kilitcatismalari (n int) engine=MyISAM"),
                         QStringLiteral("create trigger kilitcatismasi %1 for each row begin"
                                        " if %3 (select count(*) from kilitcatismalari) < %2 then"
                                        "  insert into kilitcatismalari values (1);"
                                        "  signal sqlstate '40001' set mysql_errno=1213,"
                                        "   message_text='Deadlock found when trying to get lock; try restarting transaction';"
                                        " end if; end")
                             .arg(event)
                             .arg(times)
                             .arg(condition.isEmpty() ? QString() : QStringLiteral("(%1) and").arg(condition))};
}

QStringList lockConflictRemoval()
{
    return {QStringLiteral("drop trigger if exists kilitcatismasi"), QStringLiteral("drop table if exists kilitcatismalari")};
}

RaceOutcome raceOnTwoConnections(const MysqlLogin& login, const QString& prefix, int rounds,
                                 const std::function<RaceStep(const QString&, int, int)>& step)
{
    std::barrier sync(2);
    std::atomic<int> posted{0}, refused{0};
    QStringList errors;
    std::mutex errorsLock;
    const auto workstation = [&](int n) {
        const QString name = prefix + QString::number(n);
        {
            QString error;
            if (!MysqlConnection::open(name, login, &error))
                qFatal("%s", qPrintable(error));
            QSqlDatabase db = QSqlDatabase::database(name, false);
            for (int round = 0; round < rounds; ++round) {
                // Each round starts only when both threads arrive, so the two steps run against
                // each other.
                sync.arrive_and_wait();
                try {
                    // The guard the forms post under, so a routine that opens its own joins it.
                    Transaction t(db);
                    if (step(name, n, round) == RaceStep::Posted) {
                        t.commit();
                        ++posted;
                    } else {
                        ++refused;
                    }
                } catch (const std::exception& e) {
                    std::lock_guard g(errorsLock);
                    errors << QString::fromUtf8(e.what());
                }
            }
            db.close();
        }
        // Runs after the scope closes, so no QSqlDatabase handle for the connection is still
        // alive.
        QSqlDatabase::removeDatabase(name);
    };
    std::thread first(workstation, 1), second(workstation, 2);
    first.join();
    second.join();
    return {posted.load(), refused.load(), errors};
}
}
