/*
 * Turns a cell value and an optional format string into the text a report prints. display asks
 * kindOf whether the format is for numbers or dates. Numbers and numeric text go through
 * formattedNumber, which reads the first run of # and 0 in the format and leaves the rounding to
 * TurkishFormat::number. Dates go through dateTimeOf, which accepts typed dates and a few text
 * layouts. A value whose kind does not match the format prints plain: numbers with a decimal
 * comma, dates as a short date, anything else as its own text.
 */
#include "platform/report/reportformat.h"

#include "platform/turkishformats.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace {
const QRegularExpression& numberCore()
{
    // The number part of a format starts with # or 0 and runs over #, 0, comma and point, so
    // "#,##0.00 TL" gives "#,##0.00" and leaves " TL" around it.
    static const QRegularExpression re(QStringLiteral("[#0][#0,.]*"));
    return re;
}

bool isNumeric(const QVariant& v)
{
    // Only built-in integer and floating types and Amount count; a bool or a numeric string does
    // not.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Amount>();
    }
}

bool isInteger(const QVariant& v)
{
    const int id = v.metaType().id();
    return isNumeric(v) && id != QMetaType::Double && id != QMetaType::Float
        && v.metaType() != QMetaType::fromType<Amount>();
}

QString plainNumber(const QVariant& v)
{
    // Integers print exactly through QVariant::toString, since they have no decimals to change.
    if (isInteger(v))
        return v.toString();
    // Converting to Amount may throw beyond its range; the exception is swallowed and the double
    // path below is used.
    try {
        if (const auto a = ReportFormat::numberOf(v))
            return TurkishFormat::number(*a, 4, 0, false);
    } catch (const std::exception&) {
    }
    // Up to 15 significant digits with the point turned into a comma, e.g. 1234.5 prints "1234,5".
    return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formattedNumber(const QVariant& v, const QString& format)
{
    // "#,##0.00 TL" gives whole "#,##0" and fraction "00": 2 decimals, 2 required, grouping on.
    // "0.0#" gives 2 decimals with 1 required. Decimals stop at four.
    const QRegularExpressionMatch m = numberCore().match(format);
    const QString core = m.captured(0);
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? core : core.left(point);
    const QString fraction = point < 0 ? QString() : core.mid(point + 1);
    const int decimals = qMin(4, int(fraction.size()));
    const int minDecimals = qMin(decimals, int(fraction.count(QLatin1Char('0'))));
    const bool grouping = whole.contains(QLatin1Char(','));
    std::optional<Amount> a;
    try {
        a = ReportFormat::numberOf(v);
    } catch (const std::exception&) {
    }
    if (!a)   // beyond the range of amounts: no rounding rules to keep, plain digits will do
        return plainNumber(v);
    // The text before and after the number part stays, so "#,##0 TL" prints the unit after the
    // number.
    return format.left(m.capturedStart()) + TurkishFormat::number(*a, decimals, minDecimals, grouping)
        + format.mid(m.capturedEnd());
}

// hasTime is set only for QDateTime values and for strings matching a layout with a time. Other
// strings try ISO, then the Turkish short date. Any other type gives an invalid QDateTime.
QDateTime dateTimeOf(const QVariant& v, bool* hasTime)
{
    *hasTime = false;
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime) {
        *hasTime = true;
        return v.toDateTime();
    }
    if (v.metaType().id() != QMetaType::QString)
        return {};
    const QString s = v.toString().trimmed();
    static const char* const withTime[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd.MM.yyyy HH:mm:ss"};
    for (const char* f : withTime) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            *hasTime = true;
            return dt;
        }
    }
    QDate d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid())
        d = TurkishFormat::parseShortDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}
}

ReportFormat::Kind ReportFormat::kindOf(const QString& format)
{
    // Date parts are checked before the number part, so "dd MMMM yyyy HH:mm" counts as a date even
    // though it could hold digits.
    static const QRegularExpression dateParts(QStringLiteral("dd|MM|yy|HH|hh|mm|ss"));
    if (format.isEmpty())
        return Kind::None;
    if (format.contains(dateParts))
        return Kind::Date;
    if (format.contains(numberCore()))
        return Kind::Number;
    return Kind::None;
}

std::optional<Amount> ReportFormat::numberOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (isNumeric(v))
        return Amount::fromVariant(v);
    // Text is read as machine text after trimming, so "1500.5000" counts. Dates and other types
    // give nothing.
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray)
        return Amount::tryParseSql(v.toString().trimmed());
    return std::nullopt;
}

QString ReportFormat::display(const QVariant& value, const QString& format)
{
    // Null, invalid and byte-array values print as nothing.
    if (value.isNull() || !value.isValid() || value.metaType().id() == QMetaType::QByteArray)
        return {};
    const Kind kind = kindOf(format);
    if (isNumeric(value))
        return kind == Kind::Number ? formattedNumber(value, format) : plainNumber(value);
    // Numeric text under a number format is formatted as a number. Text that does not parse prints
    // unchanged.
    if (kind == Kind::Number && value.metaType().id() == QMetaType::QString) {
        if (const auto a = Amount::tryParseSql(value.toString().trimmed()))
            return formattedNumber(QVariant::fromValue(*a), format);
        return value.toString();
    }
    const bool typedDate = value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime;
    // Typed dates always take this path, even with no format. Strings take it only under a date
    // format.
    if (typedDate || kind == Kind::Date) {
        bool hasTime = false;
        const QDateTime dt = dateTimeOf(value, &hasTime);
        if (!dt.isValid())
            return typedDate ? QString() : value.toString();
        static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        // The Turkish locale supplies the month and day names for MMMM and dddd.
        if (kind == Kind::Date)
            return turkish.toString(dt, format);
        // Without a date format, the short date is printed, followed by the long time only when
        // the value carried one.
        return hasTime ? TurkishFormat::shortDate(dt.date()) + QLatin1Char(' ') + TurkishFormat::longTime(dt.time())
                       : TurkishFormat::shortDate(dt.date());
    }
    if (value.metaType().id() == QMetaType::QTime)
        return TurkishFormat::longTime(value.toTime());
    return value.toString();
}
