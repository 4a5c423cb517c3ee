#include "platform/preparedstatements.h"

#include "platform/mysqlconnection.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <optional>

namespace {
// Enough for every statement of a screen and its postings; beyond it a session's kept ones start over.
constexpr int KeptPerSession = 200;

struct Kept {
    QPointer<QSqlDriver> driver;   // null once the connection is gone: the entry is then dropped
    QSqlQuery query;
};

// Keyed by the connection's driver, so each entry is only used in the thread that owns its connection.
// Never destroyed: at exit a connection may still be open under them, or already gone.
QMutex keptLock;
QHash<const QSqlDriver*, QHash<QString, Kept>>& kept()
{
    static auto* bySession = new QHash<const QSqlDriver*, QHash<QString, Kept>>;
    return *bySession;
}
QSet<const QSqlResult*>& keptResults()
{
    static auto* results = new QSet<const QSqlResult*>;
    return *results;
}

void forgetAll(QHash<QString, Kept>& session)
{
    for (const Kept& k : std::as_const(session))
        keptResults().remove(k.query.result());
    session.clear();
}

bool keepable(const QSqlDatabase& db, const QString& sql, bool columnsNamed)
{
    return db.driverName() == QLatin1String("QMYSQL") && (columnsNamed || !sql.contains(QLatin1Char('*')));
}

bool prepareAndRun(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const std::function<void(QSqlQuery&)>& bind)
{
    q = QSqlQuery(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    bind(q);
    return q.exec();
}

// A kept statement whose rows a caller is still reading is not run under it.
bool isFree(const QSqlQuery& q)
{
    return !q.isActive() || !q.isSelect();
}
}

bool PreparedStatements::exec(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const std::function<void(QSqlQuery&)>& bind,
                              bool columnsNamed)
{
    MysqlConnection::refuseIfWaiting(db.connectionName());   // its answer would be taken for the waiting one's
    if (!keepable(db, sql, columnsNamed))
        return prepareAndRun(q, db, sql, bind);
    const QSqlDriver* driver = db.driver();
    std::optional<QSqlQuery> reused;
    {
        QMutexLocker lock(&keptLock);
        auto& session = kept()[driver];
        if (!session.isEmpty() && session.cbegin()->driver.isNull())
            forgetAll(session);   // a connection of this name was removed; its driver's place is reused
        const auto it = session.constFind(sql);
        if (it != session.cend() && it->driver == driver && isFree(it->query))
            reused = it->query;
    }
    if (reused) {
        q = *reused;
        bind(q);
        if (q.exec())
            return true;
        // Closed and opened again under the kept statement (a reconnect): the driver refuses it before
        // anything reaches the server, so it is prepared anew. A session truly lost fails again.
        if (MysqlConnection::errorCode(q.lastError()) != 0 && !MysqlConnection::isConnectionLost(q.lastError()))
            return false;
    }
    if (!prepareAndRun(q, db, sql, bind))
        return false;
    QMutexLocker lock(&keptLock);
    auto& session = kept()[driver];
    if (session.size() >= KeptPerSession)
        forgetAll(session);
    if (const auto old = session.constFind(sql); old != session.cend())
        keptResults().remove(old->query.result());
    session.insert(sql, Kept{QPointer<QSqlDriver>(const_cast<QSqlDriver*>(driver)), q});
    keptResults().insert(q.result());
    return true;
}

bool PreparedStatements::isKept(const QSqlQuery& q)
{
    QMutexLocker lock(&keptLock);
    return keptResults().contains(q.result());
}

bool PreparedStatements::forget(const QSqlQuery& q)
{
    QMutexLocker lock(&keptLock);
    if (!keptResults().remove(q.result()))
        return false;
    auto& session = kept()[q.driver()];
    for (auto it = session.begin(); it != session.end(); ++it)
        if (it->query.result() == q.result()) {
            session.erase(it);
            break;
        }
    return true;
}
