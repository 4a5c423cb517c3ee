/*
 * Opens its own MySQL connection under a name unique to each probe, and answers questions about
 * another session by its thread id from information_schema.processlist and innodb_trx, or ends
 * that session with kill. Every query gives nothing when the probe did not connect or the read
 * failed, so callers can tell "could not ask" from an answer. The destructor closes and drops the
 * named connection.
 */
#include "platform/sessionprobe.h"

#include <QAtomicInteger>
#include <QSqlQuery>
#include <QThread>
#include <chrono>

SessionProbe::SessionProbe(const MysqlLogin& login, int timeoutSeconds)
{
    // Shared by all threads, so probes created at the same time never share a connection name.
    static QAtomicInteger<quint64> probes;
    name_ = QStringLiteral("~yoklama~%1").arg(++probes);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
    const MysqlConnection::HostPort hp = MysqlConnection::parseServer(login.server);
    db.setHostName(hp.host);
    db.setPort(hp.port);
    db.setUserName(login.user);
    db.setPassword(login.password);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1")
                             .arg(std::max(1, timeoutSeconds)));
    open_ = db.open();
}

SessionProbe::~SessionProbe()
{
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool SessionProbe::reachable() const
{
    return open_;
}

QSqlDatabase SessionProbe::database() const
{
    return QSqlDatabase::database(name_, false);
}

std::optional<QString> SessionProbe::command(qulonglong thread)
{
    if (!open_)
        return std::nullopt;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select command from information_schema.processlist where id=%1").arg(thread)))
        return std::nullopt;
    // No row means the server has no such session, given as an empty string, which differs from
    // nothing for a failed read.
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<QString> SessionProbe::user(qulonglong thread)
{
    if (!open_)
        return std::nullopt;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select user from information_schema.processlist where id=%1").arg(thread)))
        return std::nullopt;
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<SessionProbe::State> SessionProbe::state(qulonglong thread)
{
    const std::optional<QString> c = command(thread);
    if (!c)
        return std::nullopt;
    if (c->isEmpty())
        return State::Gone;   // a session being ended ("Killed") is still rolling back and holding its locks
    return *c == QLatin1String("Sleep") ? State::Idle : State::Running;
}

std::optional<bool> SessionProbe::inTransaction(qulonglong thread)
{
    if (!open_)
        return std::nullopt;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select count(*) from information_schema.innodb_trx where trx_mysql_thread_id=%1").arg(thread))
        || !q.next())
        return std::nullopt;
    return q.value(0).toInt() > 0;
}

bool SessionProbe::end(qulonglong thread)
{
    if (!open_)
        return false;
    // The result of kill is not checked; the loop below decides only from what the server then
    // reports.
    QSqlQuery(database()).exec(QStringLiteral("kill connection %1").arg(thread));
    // The server rolls back as the session ends: only gone is it true.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const std::optional<State> s = state(thread);
        if (s == State::Gone)
            return true;
        if (!s || std::chrono::steady_clock::now() >= limit)
            return false;
        // Polls every 20 ms until the session is gone, a read fails, or 5 s pass, whichever comes
        // first.
        QThread::msleep(20);
    }
}

bool SessionProbe::stopStatement(qulonglong thread)
{
    return open_ && QSqlQuery(database()).exec(QStringLiteral("kill query %1").arg(thread));
}
