#include "platform/transaction.h"

#include "platform/commitmark.h"
#include "platform/dberror.h"
#include "platform/mysqlconnection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {
struct OpenTransaction {
    int depth = 0;
    bool rollbackOnly = false;
    quint64 serial = 0;
};

// Connections are used from the thread that opened them (Qt's rule for QSqlDatabase), so a map per
// thread does: two workstations of a race test each keep theirs.
QHash<QString, OpenTransaction>& openTransactions()
{
    thread_local QHash<QString, OpenTransaction> map;
    return map;
}

QString serverMessage(const QSqlError& e)
{
    return MysqlConnection::isConnectionLost(e) ? MysqlConnection::connectionLostMessage(true) : MysqlConnection::errorText(e);
}

// The mark and the commit in one round trip. Whatever becomes of the answer, the server is asked what
// stays: the mark reaches its table only with the transaction.
void commitMarked(QSqlDatabase& db, const CommitMark::Ticket& ticket)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QSqlError failed;
    if (!q.exec(ticket.statement)) {
        failed = q.lastError();   // the mark's update, or the whole round trip
    } else {
        if (q.numRowsAffected() == 0)
            CommitMark::rowMissing(ticket.connectionName);
        if (!q.nextResult() && q.lastError().isValid())
            failed = q.lastError();   // the commit's own answer
        else
            while (q.nextResult()) {
            }
    }
    if (!failed.isValid())
        return;
    const int code = MysqlConnection::errorCode(failed);
    if (MysqlConnection::isConnectionLost(failed)) {
        // The look-up below ends what is left of the session; a server the wait could not reach a moment
        // ago is not asked again now, which would keep the cashier waiting one more connect timeout.
        const bool unreachable
            = MysqlConnection::takeAbandonedSession(ticket.connectionName) == MysqlConnection::AbandonedSession::Unreachable;
        switch (unreachable ? CommitMark::Outcome::Unreachable : CommitMark::settle(ticket)) {
        case CommitMark::Outcome::Saved:
            return;   // committed; only its answer was lost on the way
        case CommitMark::Outcome::NotSaved:
            throw DbError(MysqlConnection::connectionLostMessage(true), code);
        case CommitMark::Outcome::Unknowable:
            throw DbError(CommitMark::unknowableMessage(), code);
        case CommitMark::Outcome::Unreachable:
            CommitMark::keepPending(ticket);
            throw DbError(CommitMark::pendingMessage(), code);
        }
    }
    // Refused while the session lives (a lock wait on the mark, an error of the commit): nothing stays.
    const QString message = serverMessage(failed);
    db.rollback();
    throw DbError(message, code);
}
}

Transaction::Transaction(const QString& connectionName) : conn_(connectionName)
{
    begin();
}

Transaction::Transaction(const QSqlDatabase& db) : conn_(db.connectionName())
{
    begin();
}

void Transaction::begin()
{
    auto& open = openTransactions();
    const auto it = open.find(conn_);
    if (it != open.end()) {   // an outer guard is open on this connection: join it
        ++it->depth;
        serial_ = it->serial;
        return;
    }
    // A write whose outcome the server could not be asked about is told before anything else is written.
    CommitMark::settlePendingOf(conn_);
    // Checked before the transaction begins, never inside it: a session lost midway fails the posting.
    // A connection whose reopen failed earlier is opened here again.
    MysqlConnection::ensureOpen(conn_);
    QSqlDatabase db = QSqlDatabase::contains(conn_) ? QSqlDatabase::database(conn_, false) : QSqlDatabase();
    if (!db.isOpen())
        throw DbError(QStringLiteral("'%1' bağlantısı açık değil; işlem başlatılamadı").arg(conn_));
    CommitMark::beforeBegin(conn_);
    if (!db.transaction()) {
        const QSqlError e = db.lastError();
        throw DbError(serverMessage(e), MysqlConnection::errorCode(e));   // its number, so a lock conflict is known as one
    }
    thread_local quint64 serials = 0;   // per thread, as the table of open transactions is
    serial_ = ++serials;
    outermost_ = true;
    open.insert(conn_, OpenTransaction{1, false, serial_});
}

Transaction::~Transaction()
{
    auto& open = openTransactions();
    const auto it = open.find(conn_);
    if (it == open.end() || it->serial != serial_)
        return;   // the outermost guard has already ended this transaction
    if (!outermost_) {
        if (!finished_)
            it->rollbackOnly = true;
        --it->depth;
        return;
    }
    open.erase(it);
    if (!finished_) {
        QSqlDatabase db = QSqlDatabase::database(conn_, false);
        if (db.isOpen() && !db.rollback())
            qWarning().noquote() << "rollback failed:" << serverMessage(db.lastError());
    }
}

void Transaction::commit()
{
    if (finished_)
        throw DbError(QStringLiteral("İşlem zaten tamamlandı"));
    finished_ = true;
    if (!outermost_)
        return;   // the outermost guard commits for everyone
    auto& open = openTransactions();
    const bool poisoned = open.value(conn_).rollbackOnly;
    QSqlDatabase db = QSqlDatabase::database(conn_, false);
    if (poisoned) {
        open.remove(conn_);
        db.rollback();
        throw DbError(QStringLiteral("İşlemin bir bölümü tamamlanamadığı için işlemin tamamı geri alındı"));
    }
    // Still open while the commit runs: a commit given up for want of an answer is settled as part of it.
    MysqlConnection::takeAbandonedSession(conn_);
    if (const std::optional<CommitMark::Ticket> ticket = CommitMark::next(conn_)) {
        struct Ended {
            QString conn;
            ~Ended() { openTransactions().remove(conn); }
        } ended{conn_};
        commitMarked(db, *ticket);
        return;
    }
    // Without marks (a database the start could not give their table): told from what is left of the session.
    const bool committed = db.commit();
    open.remove(conn_);
    if (committed)
        return;
    const QSqlError e = db.lastError();
    if (MysqlConnection::isConnectionLost(e)) {
        using MysqlConnection::AbandonedSession;
        const auto abandoned = MysqlConnection::takeAbandonedSession(conn_);
        if (abandoned == AbandonedSession::EndedIdle)
            return;   // the server had committed; only its answer was lost on the way
        if (abandoned == AbandonedSession::EndedUnsure || abandoned == AbandonedSession::Unreachable)
            throw DbError(MysqlConnection::commitUnknownMessage(), MysqlConnection::errorCode(e));
    }
    const QString message = serverMessage(e);
    db.rollback();
    throw DbError(message, MysqlConnection::errorCode(e));
}

bool Transaction::active(const QString& connectionName)
{
    return openTransactions().contains(connectionName);
}

bool Transaction::anyActive()
{
    return !openTransactions().isEmpty();
}
