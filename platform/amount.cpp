/*
 * Implements Amount's parsing, formatting and checked arithmetic on a signed count of 1/10000
 * units. Both text parsers match a regular expression and pass the sign, the whole digits and the
 * fraction digits to fromParts. fromParts rounds at the fifth decimal and builds the units with an
 * overflow check. fromDouble and the string path of fromVariant both go through the SQL parser.
 * Formatting and rounding share divRound and powerOfTen, and each arithmetic operator throws
 * instead of wrapping on int64 overflow.
 */
#include "platform/amount.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {
constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();

// Unsigned, so the most negative units still have a magnitude.
std::uint64_t magnitude(std::int64_t units)
{
    // The unsigned subtraction wraps modulo 2^64 to the magnitude, so INT64_MIN gives
    // 9223372036854775808 with no signed overflow.
    return units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
}

std::int64_t powerOfTen(int exponent)
{
    std::int64_t p = 1;
    // Only exponents 0 to 4 reach this, since callers clamp their decimals first, so the result is
    // at most 10000.
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// Divides rounding half away from zero.
std::int64_t divRound(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;
    // Example: divRound(15, 10) gives q 1, r 5, and 2*5 >= 10 makes it 2; divRound(-15, 10) gives
    // q -1, r -5, and becomes -2. Since |r| < divisor <= 10000, doubling it cannot overflow.
    if (2 * (r < 0 ? -r : r) >= divisor)
        return q + (value < 0 ? -1 : 1);
    return q;
}

// Digits of the whole part and of the fraction, with the sign, into units; empty on overflow.
std::optional<Amount> fromParts(bool negative, const QString& whole, QString fraction)
{
    // Keep one extra digit to round the fifth decimal half away from zero.
    bool roundUp = false;
    if (fraction.size() > 4) {
        // "0,00015" has fraction "00015"; its digit at index 4 is '5', so it is cut to "0001" and
        // rounded up to 2 units, that is 0,0002.
        roundUp = fraction.at(4) >= QLatin1Char('5');
        fraction.truncate(4);
    }
    fraction = fraction.leftJustified(4, QLatin1Char('0'));
    std::int64_t units = 0;
    for (const QChar c : whole + fraction) {
        const int d = c.digitValue();
        // The test comes before the multiplication: units * 10 + d stays within Max exactly when
        // units <= (Max - d) / 10 in integer division.
        if (units > (Max - d) / 10)
            return std::nullopt;
        units = units * 10 + d;
    }
    if (roundUp) {
        if (units == Max)
            return std::nullopt;
        // The magnitude is incremented before the sign is applied, so negative amounts also round
        // away from zero.
        ++units;
    }
    return Amount::fromUnits(negative ? -units : units);
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // Example "1234567", n = 7: points go before index 1 and index 4, giving "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}
}

Amount Amount::fromDouble(double v)
{
    // Round the shortest text that reads back as v, not v * 10000: 0.00015 is stored just below the
    // half and must still round to 0.0002, as the typed "0,00015" does.
    if (const auto a = tryParseSql(QString::number(v, 'f', QLocale::FloatingPointShortest)))
        return *a;
    throw std::out_of_range("amount out of range");
}

std::optional<Amount> Amount::tryParseTurkish(const QString& text)
{
    // Thousands points are optional, but when present they group by three.
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)?(?:,(\\d*))?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    // At least one digit must appear in the whole or the fraction part, so "", "-" and "," are
    // refused while ",5" and "5," are accepted.
    if (t.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char('.'));
    return fromParts(m.captured(1) == QLatin1String("-"), whole, m.captured(3));
}

Amount Amount::parseTurkish(const QString& text)
{
    if (const auto a = tryParseTurkish(text))
        return *a;
    throw std::invalid_argument(QStringLiteral("Geçersiz tutar: \"%1\"").arg(text).toStdString());
}

std::optional<Amount> Amount::tryParseSql(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (t.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    return fromParts(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3));
}

namespace {
Amount fromWhole(qint64 whole)
{
    std::int64_t units;
    if (__builtin_mul_overflow(whole, Amount::Scale, &units))
        throw std::out_of_range("amount out of range");
    return Amount::fromUnits(units);
}
}

Amount Amount::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.canConvert<Amount>() && v.metaType() == QMetaType::fromType<Amount>())
        return v.value<Amount>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromWhole(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned values above the int64 maximum are refused first, because toLongLong would turn
        // them negative.
        if (v.toULongLong() > static_cast<qulonglong>(Max))
            throw std::out_of_range("amount out of range");
        return fromWhole(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        break;
    }
    const QString text = v.toString();
    // Blank text reads as zero, like Null; any other string, including exact DECIMAL text, must
    // pass the SQL parser.
    if (text.trimmed().isEmpty())
        return {};
    if (const auto a = tryParseSql(text))
        return *a;
    throw std::invalid_argument(QStringLiteral("Geçersiz tutar: \"%1\"").arg(text).toStdString());
}

QString Amount::toSql() const
{
    const std::uint64_t abs = magnitude(units_);
    // Example: -15000 units gives magnitude 15000 and the text "-1.5000".
    return QStringLiteral("%1%2.%3")
        .arg(units_ < 0 ? QStringLiteral("-") : QString())
        .arg(abs / Scale)
        .arg(abs % Scale, 4, 10, QLatin1Char('0'));
}

QString Amount::toTurkish() const
{
    return toTurkish(2);
}

QString Amount::toTurkish(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Example: 12345 units with 2 decimals divides by 100 to 123, shown as "1,23"; 12355 units
    // rounds to 124, shown as "1,24".
    const std::int64_t r = divRound(units_, powerOfTen(4 - decimals));   // in 10^-decimals
    const std::uint64_t abs = magnitude(r);
    const std::uint64_t unit = powerOfTen(decimals);
    QString text = groupThousands(QString::number(abs / unit));
    if (decimals > 0)
        text += QLatin1Char(',') + QStringLiteral("%1").arg(abs % unit, decimals, 10, QLatin1Char('0'));
    // The sign comes from the rounded value, so -10 units (-0,001) at 2 decimals rounds to 0 and
    // shows "0,00", not "-0,00".
    return (r < 0 ? QStringLiteral("-") : QString()) + text;
}

Amount Amount::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t div = powerOfTen(4 - decimals);
    std::int64_t r;
    // Rounding up close to the int64 limit can exceed it when multiplied back, and that throws.
    if (__builtin_mul_overflow(divRound(units_, div), div, &r))
        throw std::overflow_error("amount overflow");
    return fromUnits(r);
}

Amount Amount::operator+(Amount o) const
{
    std::int64_t r;
    if (__builtin_add_overflow(units_, o.units_, &r))
        throw std::overflow_error("amount overflow");
    return fromUnits(r);
}

Amount Amount::operator-(Amount o) const
{
    std::int64_t r;
    if (__builtin_sub_overflow(units_, o.units_, &r))
        throw std::overflow_error("amount overflow");
    return fromUnits(r);
}

Amount Amount::operator-() const
{
    if (units_ == std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("amount overflow");
    return fromUnits(-units_);
}

Amount Amount::mul(qint64 n) const
{
    std::int64_t r;
    if (__builtin_mul_overflow(units_, static_cast<std::int64_t>(n), &r))
        throw std::overflow_error("amount overflow");
    return fromUnits(r);
}
