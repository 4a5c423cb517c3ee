#pragma once

#include "platform/amount.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// What one MariaDB column can hold, so input is refused before a strict session would refuse the
// statement (or a lax one would cut it).
struct ColumnLimit {
    enum class Kind { Integer, Decimal, Float, Text, Other };
    Kind kind = Kind::Other;
    QString dataType;            // "varchar", "decimal", "int", ... in lower case
    bool nullable = true;
    bool isUnsigned = false;
    int precision = 0;           // DECIMAL
    int scale = 0;               // DECIMAL
    qint64 maxLength = -1;       // CHAR/VARCHAR/TEXT: characters; -1 otherwise
    qint64 maxBytes = -1;        // CHAR/VARCHAR/TEXT: bytes of UTF-8
    qint64 minInteger = 0;       // integer kinds; BIGINT UNSIGNED is capped at the largest qint64
    qint64 maxInteger = 0;

    bool isNumeric() const { return kind == Kind::Integer || kind == Kind::Decimal || kind == Kind::Float; }
    // DECIMAL: after the server's rounding to the column's scale; INTEGER: after rounding to whole.
    // Other kinds accept every amount.
    bool fits(const Amount& value) const;
    bool fits(qint64 value) const;           // an integer for an integer or DECIMAL column
    bool fitsText(const QString& text) const;   // characters and bytes; true for columns without a length
    // The range shown in a refusal ("0", "99.999.999.999,9999"); Amount limits are capped at what an
    // Amount holds.
    QString smallestText() const;
    QString largestText() const;
    // The bounds in the two-decimal form money is read in ("999.999,99"); a narrower scale stays.
    QString largestMoneyText() const;
    QString smallestMoneyText() const;
};

// Column types read from information_schema, once per connection and database.
namespace ColumnLimits {
// Nothing for a table or column the database lacks, or a connection that is not MariaDB.
std::optional<ColumnLimit> find(const QSqlDatabase& db, const QString& table, const QString& column);
// Forgets what was read for this connection, so a changed schema is read again.
void forget(const QSqlDatabase& db);

// The Turkish refusals, naming the box as the user sees it.
QString outOfRangeMessage(const QString& box, const ColumnLimit& limit);
QString tooLongMessage(const QString& box, const ColumnLimit& limit);

// A line amount that what was typed in `box` led to and its column cannot hold: what it came to, the
// limit and what to type instead. `result` names the amount as the line has it ("ara toplamı"), `typed`
// what the box takes ("miktar"); `money` shows both numbers with two decimals, else as a quantity.
struct DerivedValue {
    QString box;
    QString result;
    QString typed;
    double value = 0;
    bool money = true;
};
QString derivedOutOfRangeMessage(const DerivedValue& derived, const ColumnLimit& limit);
// That refusal when the column is known, numeric, and cannot hold the value (also past what an Amount
// holds); nothing otherwise.
std::optional<QString> derivedRefusal(const QSqlDatabase& db, const QString& table, const QString& column,
                                      const DerivedValue& derived);

// Raise std::invalid_argument with the refusal when the value does not fit; a column that cannot be
// found is not checked (the server has the last word).
void checkAmount(const QSqlDatabase& db, const QString& table, const QString& column, const Amount& value,
                 const QString& box);
void checkInteger(const QSqlDatabase& db, const QString& table, const QString& column, qint64 value,
                  const QString& box);
void checkText(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value,
               const QString& box);
}
