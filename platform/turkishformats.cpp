/*
 * Turkish-style text for dates, times, numbers and letters: "dd.MM.yyyy" dates, comma decimals
 * with dot grouping, day and month names, and case mapping that keeps dotted and dotless i apart.
 * money(double) rounds on its text through incremented and groupThousands, so no floating-point
 * arithmetic moves a digit; the Amount overloads lean on Amount's own toTurkish and toSql text.
 * Parsers return an invalid QDate or nullopt instead of raising.
 */
#include "platform/turkishformats.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A dot goes before each digit whose remaining count is a multiple of three: "1234567" gives
// "1.234.567", while "123" stays as it is.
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

// Adds one to a string of decimal digits, growing it on a carry out of the first digit.
QString incremented(QString digits)
{
    // Carries leftwards through nines: "199" gives "200", and "99" runs off the front and becomes
    // "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != QLatin1Char('9')) {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

bool allZeros(const QString& digits)
{
    for (const QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// `from` and `to` are zero-terminated and of equal length; each letter of `from` is replaced
// everywhere by the letter at the same position in `to`.
QString replaceLetters(QString text, const char16_t* from, const char16_t* to)
{
    for (int i = 0; from[i]; ++i)
        text.replace(QChar(from[i]), QChar(to[i]));
    return text;
}
}

namespace TurkishFormat {

QString shortDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    // The year is padded to four digits, so year 5 shows as "0005".
    return QStringLiteral("%1.%2.%3").arg(twoDigits(date.day()), twoDigits(date.month())).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString longTime(const QTime& time)
{
    if (!time.isValid())
        return {};
    return QStringLiteral("%1:%2:%3").arg(twoDigits(time.hour()), twoDigits(time.minute()), twoDigits(time.second()));
}

QDate parseShortDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // One- or two-digit day and month are accepted, so "1.2.2024" gives 1 February 2024.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());   // invalid for 31.02
}

QString yearMonthDay(const QDate& date)
{
    if (!date.isValid())
        return {};
    // No zero padding: 5 March 2024 gives "2024-3-5".
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString money(double value)
{
    if (!std::isfinite(value))
        return {};
    // Round the shortest text that reads back as the value, so 2.675 shows "2,68" although the
    // double is stored a hair below it; no range limit, unlike Amount.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The whole digits and the first two fraction digits, as one run of kuruş. Tracing 2.675: the
    // text is "2.675", so kurus is "267", the third digit '5' rounds it to "268", and the result
    // is "2,68".
    QString kurus = whole + fraction.left(2).leftJustified(2, QLatin1Char('0'));
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        kurus = incremented(kurus);
    // A value that rounds to zero drops its sign: -0.001 gives "0,00".
    const QString sign = negative && !allZeros(kurus) ? QStringLiteral("-") : QString();
    return sign + groupThousands(kurus.chopped(2)) + QLatin1Char(',') + kurus.right(2);
}

QString plainDecimal(const Amount& amount)
{
    QString text = amount.toSql();   // "1500.5000"
    // Zeros are trimmed only after a point, so "1500" keeps its own zeros, while "1500.5000"
    // becomes "1500,5" and "1500.0000" becomes "1500".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString number(const Amount& amount, int maxDecimals, int minDecimals, bool grouping)
{
    QString s = amount.toTurkish(maxDecimals);
    if (!grouping)
        s.remove(QLatin1Char('.'));
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    // Trailing zeros go down to minDecimals, and the comma goes too when no decimals remain: with
    // 0 as the minimum, "2,500" gives "2,5" and "2,000" gives "2".
    if (comma >= 0) {
        qsizetype end = s.size();
        while (end > comma + 1 + minDecimals && s.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end == comma + 1)
            --end;
        s.truncate(end);
    }
    return s;
}

QString money(const Amount& amount)
{
    return amount.toTurkish();
}

QString quantity(const Amount& amount)
{
    return number(amount, 3, 0, true);
}

QString quantity(double value)
{
    if (!std::isfinite(value))
        return {};
    // Any value an Amount can hold is shown with up to three decimals; otherwise money's text,
    // with two, is used.
    if (const auto a = Amount::tryParseSql(QString::number(value, 'f', QLocale::FloatingPointShortest)))
        return quantity(*a);
    return money(value);   // beyond what an Amount holds: whole digits still grouped
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString machine = text.trimmed();
    // Every dot is taken for grouping and the comma for the point: "1.234,5" reads as 1234.5, and
    // "1.5" reads as 15.
    machine.remove(QLatin1Char('.'));
    machine.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!re.match(machine).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = machine.toDouble(&ok);   // QString::toDouble reads the C locale only
    if (!ok)
        return std::nullopt;
    return value;
}

QString dayName(int dayOfWeek)
{
    static const QStringList names{
        QStringLiteral("Pazartesi"), QStringLiteral("Salı"), QStringLiteral("Çarşamba"), QStringLiteral("Perşembe"),
        QStringLiteral("Cuma"), QStringLiteral("Cumartesi"), QStringLiteral("Pazar")};
    // Day 1 is Monday, as QDate::dayOfWeek counts; any other number gives an empty string.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names.at(dayOfWeek - 1) : QString();
}

QString dayName(const QDate& date)
{
    return date.isValid() ? dayName(date.dayOfWeek()) : QString();
}

QString monthName(int month)
{
    static const QStringList names{
        QStringLiteral("Ocak"), QStringLiteral("Şubat"), QStringLiteral("Mart"), QStringLiteral("Nisan"),
        QStringLiteral("Mayıs"), QStringLiteral("Haziran"), QStringLiteral("Temmuz"), QStringLiteral("Ağustos"),
        QStringLiteral("Eylül"), QStringLiteral("Ekim"), QStringLiteral("Kasım"), QStringLiteral("Aralık")};
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

// The dotted and dotless i pairs first; Unicode's own mapping gets them wrong for Turkish.
QString toUpper(const QString& text)
{
    return replaceLetters(text, u"iı", u"İI").toUpper();
}

QString toLower(const QString& text)
{
    return replaceLetters(text, u"Iİ", u"ıi").toLower();
}

QString foldToAscii(const QString& text)
{
    // Only these twelve Turkish letters are folded; every other character, ASCII or not, is kept
    // unchanged.
    return replaceLetters(text, u"çğıöşüÇĞİÖŞÜ", u"cgiosuCGIOSU");
}

}
