/*
 * Reads the column definitions of the current MySQL schema from information_schema once per
 * connection and database name, and caches them under a mutex. Each column becomes a ColumnLimit:
 * an integer range, a decimal precision and scale, or a text length in characters and bytes. The
 * fits methods test values against a limit, and the text methods render its bounds in Turkish
 * notation. The ColumnLimits checks look a column up and throw std::invalid_argument with a
 * Turkish message when a value does not fit. A connection that is not an open QMYSQL one, or an
 * unknown column, yields no limit, and the checks then let the value pass.
 */
#include "platform/columnlimits.h"

#include "platform/turkishformats.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <stdexcept>

namespace {
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

QString integerText(qint64 n)
{
    const QString digits = QString::number(n);
    return digits.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + groupThousands(digits.mid(1)) : groupThousands(digits);
}

// 10^exponent, or nothing past what a qint64 holds.
std::optional<qint64> powerOfTen(int exponent)
{
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i) {
        // The test comes before the multiplication, so an exponent of 19 or more gives nothing
        // instead of overflowing; zero or negative exponents give 1.
        if (p > Int64Max / 10)
            return std::nullopt;
        p *= 10;
    }
    return p;
}

struct IntegerRange {
    const char* type;
    qint64 min, max, unsignedMax;
};
// Limits are held in qint64, so unsigned bigint is capped at the int64 maximum.
constexpr IntegerRange IntegerRanges[] = {
    {"tinyint", -128, 127, 255},
    {"smallint", -32768, 32767, 65535},
    {"mediumint", -8388608, 8388607, 16777215},
    {"int", -2147483648LL, 2147483647LL, 4294967295LL},
    {"bigint", std::numeric_limits<qint64>::min(), Int64Max, Int64Max},
};

ColumnLimit describe(const QString& dataType, const QString& columnType, bool nullable, const QVariant& maxChars,
                     const QVariant& maxBytes, const QVariant& precision, const QVariant& scale)
{
    ColumnLimit c;
    c.dataType = dataType.toLower();
    c.nullable = nullable;
    c.isUnsigned = columnType.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    for (const IntegerRange& r : IntegerRanges) {
        if (c.dataType == QLatin1String(r.type)) {
            c.kind = ColumnLimit::Kind::Integer;
            c.minInteger = c.isUnsigned ? 0 : r.min;
            c.maxInteger = c.isUnsigned ? r.unsignedMax : r.max;
            return c;
        }
    }
    if (c.dataType == QLatin1String("decimal")) {
        c.kind = ColumnLimit::Kind::Decimal;
        c.precision = precision.toInt();
        c.scale = scale.toInt();
    } else if (c.dataType == QLatin1String("float") || c.dataType == QLatin1String("double")) {
        c.kind = ColumnLimit::Kind::Float;
    } else if (c.dataType.endsWith(QLatin1String("char")) || c.dataType.endsWith(QLatin1String("text"))) {
        c.kind = ColumnLimit::Kind::Text;
        // Null lengths become -1, meaning no known limit; larger unsigned values are clamped to
        // the int64 maximum.
        c.maxLength = maxChars.isNull() ? -1 : qint64(qMin<qulonglong>(maxChars.toULongLong(), Int64Max));
        c.maxBytes = maxBytes.isNull() ? -1 : qint64(qMin<qulonglong>(maxBytes.toULongLong(), Int64Max));
    }
    return c;
}

using Columns = QHash<QString, ColumnLimit>;   // key: "table.column" in lower case

QString columnKey(const QString& table, const QString& column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

QString connectionKey(const QSqlDatabase& db)
{
    // Combining the connection name with the database name gives the same connection name a
    // separate entry for each database it opens.
    return db.connectionName() + QLatin1Char('\n') + db.databaseName();
}

// Connections of several threads (two workstations in a test) may ask at once.
QMutex cacheLock;
QHash<QString, Columns>& cache()
{
    static QHash<QString, Columns> byConnection;
    return byConnection;
}

std::optional<Columns> readColumns(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // One query reads every column of the connection's current database.
    if (!q.exec(QStringLiteral("select table_name, column_name, data_type, column_type, is_nullable, "
                               "character_maximum_length, character_octet_length, numeric_precision, numeric_scale "
                               "from information_schema.columns where table_schema = database()")))
        return std::nullopt;
    Columns columns;
    while (q.next()) {
        columns.insert(columnKey(q.value(0).toString(), q.value(1).toString()),
                       describe(q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0,
                                q.value(5), q.value(6), q.value(7), q.value(8)));
    }
    return columns;
}
}

bool ColumnLimit::fits(qint64 value) const
{
    switch (kind) {
    case Kind::Integer:
        return value >= minInteger && value <= maxInteger;
    case Kind::Decimal: {
        if (isUnsigned && value < 0)
            return false;
        // A column of precision p and scale s holds whole parts below 10^(p-s): DECIMAL(5,2)
        // accepts -999 to 999 and refuses 1000. If the bound does not fit in a qint64, every value
        // is accepted.
        const auto bound = powerOfTen(precision - scale);
        return !bound || (value < *bound && value > -*bound);
    }
    default:
        return true;
    }
}

bool ColumnLimit::fits(const Amount& value) const
{
    try {
        switch (kind) {
        case Kind::Integer:
            // Rounded to a whole number first, so 127,5 counts as 128 and a TINYINT refuses it.
            return fits(value.rounded(0).units() / Amount::Scale);
        case Kind::Decimal: {
            // Rounded as the column would store it, to at most 4 decimals: in DECIMAL(5,2),
            // 999,995 becomes 1000,00 and reaches the bound of 10^3 * 10000 units, so it is
            // refused.
            const Amount stored = value.rounded(qMin(scale, 4));
            if (isUnsigned && stored < Amount())
                return false;
            const auto whole = powerOfTen(precision - scale);
            qint64 bound = 0;
            if (!whole || __builtin_mul_overflow(*whole, Amount::Scale, &bound))
                return true;   // wider than any Amount
            return stored.units() < bound && stored.units() > -bound;
        }
        default:
            return true;
        }
    } catch (const std::exception&) {
        return false;   // rounding past the largest Amount
    }
}

bool ColumnLimit::fitsText(const QString& text) const
{
    if (kind != Kind::Text)
        return true;
    // The UTF-16 size can only overcount characters, so code points are counted only when that
    // size exceeds the limit; a surrogate pair then counts as one character.
    if (maxLength >= 0 && text.size() > maxLength && text.toUcs4().size() > maxLength)
        return false;
    // Each UTF-16 unit takes at most three UTF-8 bytes, so size * 3 within the limit proves the
    // fit without encoding; otherwise the exact UTF-8 length decides.
    return maxBytes < 0 || text.size() * 3 <= maxBytes || text.toUtf8().size() <= maxBytes;
}

QString ColumnLimit::largestText() const
{
    switch (kind) {
    case Kind::Integer:
        return integerText(maxInteger);
    case Kind::Decimal: {
        // Example DECIMAL(7,2): five nines grouped as "99.999" plus ",99" give "99.999,99". When
        // precision equals scale, the whole part is "0".
        QString text = groupThousands(QString(qMax(1, precision - scale), QLatin1Char('9')));
        if (precision - scale <= 0)
            text = QStringLiteral("0");
        if (scale > 0)
            text += QLatin1Char(',') + QString(scale, QLatin1Char('9'));
        return text;
    }
    default:
        return {};
    }
}

QString ColumnLimit::largestMoneyText() const
{
    if (kind != Kind::Decimal || scale <= 2)
        return largestText();
    const QString text = largestText();
    return text.left(text.size() - (scale - 2));
}

QString ColumnLimit::smallestMoneyText() const
{
    if (kind != Kind::Decimal || scale <= 2)
        return smallestText();
    return isUnsigned ? QStringLiteral("0") : QLatin1Char('-') + largestMoneyText();
}

QString ColumnLimit::smallestText() const
{
    switch (kind) {
    case Kind::Integer:
        return integerText(minInteger);
    case Kind::Decimal:
        return isUnsigned ? QStringLiteral("0") : QLatin1Char('-') + largestText();
    default:
        return {};
    }
}

std::optional<ColumnLimit> ColumnLimits::find(const QSqlDatabase& db, const QString& table, const QString& column)
{
    // Any other connection gives no limit, so the checks pass every value.
    if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QMYSQL"))
        return std::nullopt;
    const QString key = connectionKey(db);
    QMutexLocker lock(&cacheLock);
    auto it = cache().find(key);
    if (it == cache().end()) {
        // The query runs under the lock, so concurrent first lookups on one connection run it
        // once. A failed query caches nothing and is retried on the next lookup.
        std::optional<Columns> columns = readColumns(db);
        if (!columns)
            return std::nullopt;
        it = cache().insert(key, std::move(*columns));
    }
    const auto found = it->constFind(columnKey(table, column));
    if (found == it->cend())
        return std::nullopt;
    return *found;
}

void ColumnLimits::forget(const QSqlDatabase& db)
{
    QMutexLocker lock(&cacheLock);
    // With the entry gone, the next lookup reads the columns again.
    cache().remove(connectionKey(db));
}

QString ColumnLimits::outOfRangeMessage(const QString& box, const ColumnLimit& limit)
{
    // Amounts are kept to four decimals but read and typed to the kuruş: their bounds are told as money.
    const bool amount = limit.kind == ColumnLimit::Kind::Decimal && limit.scale == 4;
    return QStringLiteral("\"%1\" alanına %2 ile %3 arasında bir değer giriniz.")
        .arg(box, amount ? limit.smallestMoneyText() : limit.smallestText(), amount ? limit.largestMoneyText() : limit.largestText());
}

QString ColumnLimits::tooLongMessage(const QString& box, const ColumnLimit& limit)
{
    return QStringLiteral("\"%1\" alanı en fazla %2 karakter olabilir.").arg(box).arg(limit.maxLength);
}

QString ColumnLimits::derivedOutOfRangeMessage(const DerivedValue& d, const ColumnLimit& limit)
{
    // The value's sign picks the bound named: a negative value is told the smallest allowed value,
    // any other value the largest.
    const bool tooSmall = d.value < 0;
    const QString value = d.money ? TurkishFormat::money(d.value) : TurkishFormat::quantity(d.value);
    QString bound = d.money ? limit.largestMoneyText() : limit.largestText();
    if (tooSmall)
        bound = d.money ? limit.smallestMoneyText() : limit.isUnsigned ? QStringLiteral("0") : QLatin1Char('-') + bound;
    return QStringLiteral("\"%1\" ile satırın %2 %3 olur; bir satırın %2 en %4 %5 olabilir. Lütfen %6 bir %7 yazınız.")
        .arg(d.box, d.result, value, tooSmall ? QStringLiteral("az") : QStringLiteral("çok"), bound,
             tooSmall ? QStringLiteral("sıfıra daha yakın") : QStringLiteral("daha küçük"), d.typed);
}

std::optional<QString> ColumnLimits::derivedRefusal(const QSqlDatabase& db, const QString& table, const QString& column,
                                                    const DerivedValue& derived)
{
    const auto limit = find(db, table, column);
    if (!limit || !limit->isNumeric())
        return std::nullopt;
    try {
        // The double is converted with four-decimal rounding before the fit test.
        if (limit->fits(Amount::fromDouble(derived.value)))
            return std::nullopt;
    } catch (const std::exception&) {
        // past what an Amount holds: past the column too
    }
    return derivedOutOfRangeMessage(derived, *limit);
}

void ColumnLimits::checkAmount(const QSqlDatabase& db, const QString& table, const QString& column,
                               const Amount& value, const QString& box)
{
    const auto limit = find(db, table, column);
    if (limit && !limit->fits(value))
        throw std::invalid_argument(outOfRangeMessage(box, *limit).toStdString());
}

void ColumnLimits::checkInteger(const QSqlDatabase& db, const QString& table, const QString& column, qint64 value,
                                const QString& box)
{
    const auto limit = find(db, table, column);
    if (limit && !limit->fits(value))
        throw std::invalid_argument(outOfRangeMessage(box, *limit).toStdString());
}

void ColumnLimits::checkText(const QSqlDatabase& db, const QString& table, const QString& column,
                             const QString& value, const QString& box)
{
    const auto limit = find(db, table, column);
    if (limit && !limit->fitsText(value))
        throw std::invalid_argument(tooLongMessage(box, *limit).toStdString());
}
