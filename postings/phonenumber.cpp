/*
 * Normalises phone text toward the ten-digit form a card box holds, from simple blank-stripping up
 * to a strict match that gives empty when no ten-digit national number is found.
 */
#include "postings/phonenumber.h"

#include <QRegularExpression>

QString PhoneNumber::withoutBlanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' ')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return out;
}

QString PhoneNumber::cleanedUp(const QString& text)
{
    QString out = withoutBlanks(text);
    // Example: "0532 123 45 67" becomes "05321234567" (11 characters), then "5321234567". Only one
    // leading character is dropped, whatever it is.
    if (out.length() > 10)
        out.remove(0, 1);
    return out;
}

QString PhoneNumber::tenDigits(const QString& text)
{
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text) {
        // Any blank (a no-break one from a workbook too), brackets, dashes of any width, dots.
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.')
            || c.category() == QChar::Punctuation_Dash)
            continue;
        joined += c;
    }
    // Accepts an optional +90, 0090 or 90 prefix and a trunk 0 before exactly ten digits, e.g.
    // "+90 (532) 123-45-67" gives "5321234567".
    static const QRegularExpression number(QStringLiteral("^(?:\\+90|0090|90)?0?([0-9]{10})$"));
    const QRegularExpressionMatch m = number.match(joined);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PhoneNumber::cardForm(const QString& text)
{
    const QString ten = tenDigits(text);
    return ten.isEmpty() ? text : ten;
}

bool PhoneNumber::fitsCardBox(const QString& text)
{
    // An empty text passes.
    if (text.size() > 10)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
