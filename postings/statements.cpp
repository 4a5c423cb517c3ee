/*
 * Runs the SQL of one posting on one connection and reads its rows as Records. Each call joins the
 * given lines, binds the named values through SqlBinding and executes through PreparedStatements.
 * A failure becomes a DbError built by statementError. select and first make a second attempt only
 * when a kept statement's rows cannot be read and PreparedStatements::forget drops it. Record
 * reads a field by name and raises DbError for a name the row lacks.
 */
#include "postings/statements.h"

#include "platform/dberror.h"
#include "platform/mysqlconnection.h"
#include "platform/preparedstatements.h"
#include "platform/sqlbinding.h"
#include "platform/transaction.h"
#include "postings/session.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The server's words, or the Turkish notice of a lost session: the posting is rolled back with it and the
// user presses again.
DbError statementError(const QSqlDatabase& db, const QSqlError& e)
{
    // On a lost connection, the message depends on whether a transaction is active on this
    // connection name; the server's error code is kept either way.
    if (MysqlConnection::isConnectionLost(e))
        return DbError(MysqlConnection::connectionLostMessage(Transaction::active(db.connectionName())),
                       MysqlConnection::errorCode(e));
    return DbError(MysqlConnection::errorText(e), MysqlConnection::errorCode(e));
}

// Every public call goes through here, so every failure to prepare, bind or execute leaves as a
// DbError and no half-run query reaches the caller.
QSqlQuery run(const QSqlDatabase& db, const QStringList& lines, const QVariantMap& values)
{
    const QString sql = lines.join(QLatin1Char('\n'));
    QSqlQuery q;
    if (!PreparedStatements::exec(q, db, sql, [&](QSqlQuery& p) { SqlBinding::bindAll(p, sql, values, QStringLiteral("İşlem")); }))
        throw statementError(db, q.lastError());
    return q;
}
}

QVariant Record::value(const QString& field) const
{
    // indexOf gives -1 for a name the row lacks, which raises rather than reading Null, so a
    // misspelt field is never taken as an empty value.
    const int i = rec_.indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("'%1' alanı bulunamadı").arg(field));
    return rec_.value(i);
}

QString Record::text(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

qint64 Record::integer(const QString& field) const
{
    const QVariant v = value(field);
    // A Null column reads as 0 before any conversion is tried; text that does not convert, such as
    // "abc", raises a DbError naming the field and the text.
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' alanındaki \"%2\" tam sayı değil").arg(field, v.toString()));
    return n;
}

Amount Record::amount(const QString& field) const
{
    return Amount::fromVariant(value(field));
}

// Session::database raises when the connection is not open, so a Statements object is never built
// on a closed connection.
Statements::Statements(const Session& session) : db_(session.database()) {}

int Statements::exec(const QStringList& lines, const QVariantMap& values) const
{
    QSqlQuery q = run(db_, lines, values);
    // numRowsAffected gives -1 when the driver cannot tell, which is clamped to 0. Any later
    // results of the text add their counts: -1 followed by a result of 2 gives 2.
    return qMax(0, q.numRowsAffected()) + SqlBinding::drainResults(q);
}

qint64 Statements::insert(const QStringList& lines, const QVariantMap& values) const
{
    QSqlQuery q = run(db_, lines, values);
    // The id is read before the later results are drained. When the reply carries no id, the extra
    // "SELECT @@IDENTITY" round trip is made instead.
    const QVariant id = q.lastInsertId();
    SqlBinding::drainResults(q);
    return id.isValid() ? id.toLongLong() : lastInsertId();
}

// A kept statement whose rows cannot be read (a column changed under it) is read once more, prepared anew.
Records Statements::select(const QStringList& lines, const QVariantMap& values) const
{
    // again is true only on the first pass, so the statement runs at most twice.
    for (bool again = true;; again = false) {
        QSqlQuery q = run(db_, lines, values);
        Records rows;
        // size() is -1 when the driver cannot count the rows, so space is reserved only for a
        // known positive count.
        if (q.size() > 0)
            rows.reserve(q.size());
        while (q.next())
            rows.append(Record(q.record()));
        // An error seen after the row loop means the rows stopped early. A kept statement that
        // forget drops is run once more, freshly prepared; a second failure raises.
        if (q.lastError().isValid()) {
            if (again && PreparedStatements::forget(q))
                continue;
            throw statementError(db_, q.lastError());
        }
        // Draining the remaining results frees the connection for the next statement.
        SqlBinding::drainResults(q);
        return rows;
    }
}

std::optional<Record> Statements::first(const QStringList& lines, const QVariantMap& values) const
{
    for (bool again = true;; again = false) {
        QSqlQuery q = run(db_, lines, values);
        std::optional<Record> row;
        // Only one row is fetched; an error is looked for only when no row came.
        if (q.next()) {
            row = Record(q.record());
        } else if (q.lastError().isValid()) {
            if (again && PreparedStatements::forget(q))
                continue;
            throw statementError(db_, q.lastError());
        }
        // finish drops the unread rows of this query alone, and the row already copied stays
        // valid.
        q.finish();
        return row;
    }
}

QVariant Statements::scalar(const QStringList& lines, const QVariantMap& values) const
{
    const auto row = first(lines, values);
    // Column 0 of the first row; with no row, an invalid QVariant, which reads as Null.
    return row ? row->at(0) : QVariant();
}

qint64 Statements::lastInsertId() const
{
    // @@IDENTITY is kept per connection; a Null reply converts to 0.
    return scalar({QStringLiteral("SELECT @@IDENTITY")}).toLongLong();
}
