#pragma once

#include "platform/amount.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>

struct Session;

// One row read by a posting: fields by name without regard to case (of two same names the first wins).
class Record {
public:
    Record() = default;
    explicit Record(QSqlRecord r) : rec_(std::move(r)) {}

    bool has(const QString& field) const { return rec_.indexOf(field) >= 0; }
    QVariant value(const QString& field) const;   // raises DbError for an unknown field
    QString text(const QString& field) const;     // Null reads as ""
    qint64 integer(const QString& field) const;   // Null reads as 0
    Amount amount(const QString& field) const;    // exact for DECIMAL columns; Null reads as 0
    bool isNull(const QString& field) const { return value(field).isNull(); }
    QVariant at(int column) const { return rec_.value(column); }   // Null past the last column

private:
    QSqlRecord rec_;
};

using Records = QVector<Record>;

// The statements of one posting, each with the values it is given: nothing stays bound from an earlier
// statement and no call closes rows another caller still reads, so reads inside reads are safe. Lines are
// joined with a line break, as the documented texts are written. A failed statement raises DbError with
// the server's words; nothing is ever repeated behind the caller's back.
class Statements {
public:
    explicit Statements(const Session& session);
    explicit Statements(QSqlDatabase db) : db_(std::move(db)) {}

    int exec(const QStringList& lines, const QVariantMap& values = {}) const;   // rows affected
    // An INSERT; the id it generated as the server reports it with the statement's reply: what
    // lastInsertId() would read next, without its round trip.
    qint64 insert(const QStringList& lines, const QVariantMap& values = {}) const;
    Records select(const QStringList& lines, const QVariantMap& values = {}) const;
    std::optional<Record> first(const QStringList& lines, const QVariantMap& values = {}) const;
    QVariant scalar(const QStringList& lines, const QVariantMap& values = {}) const;   // Null when no row

    qint64 lastInsertId() const;   // "SELECT @@IDENTITY" of this connection

    const QSqlDatabase& database() const { return db_; }

private:
    QSqlDatabase db_;
};

// An Amount as a bound value (sent as its exact text).
inline QVariant bound(const Amount& a)
{
    return QVariant::fromValue(a);
}

// A text as a bound value: an empty text is written as '' and never as Null, as the documented
// statements quote every text they write.
inline QVariant boundText(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}
