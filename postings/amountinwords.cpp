/*
 * Turns an amount given as decimal text into Turkish words. decimalOf splits the text into sign,
 * whole and fraction digits. wholeWords reads the whole part in groups of three through
 * ucbasamakyazi, and tutariyaziyacevir rounds the cents and adds the currency words. The currency
 * pair lives in two file-level strings that setPair overwrites only for kinds 1 to 3, so a call
 * with another kind depends on the calls before it; resetCurrency empties them.
 */
#include "postings/amountinwords.h"

#include <QRegularExpression>

namespace {

// Indexed by digit value; each word carries its trailing blank, and index 0 is empty, so a zero
// digit adds nothing.
const char16_t* const onesWords[10] = {u"",      u"bir ",  u"iki ",   u"üç ",    u"dört ",
                                       u"beş ",  u"altı ", u"yedi ",  u"sekiz ", u"dokuz "};
const char16_t* const tensWords[10] = {u"",       u"on ",     u"yirmi ",  u"otuz ",   u"kırk ",
                                       u"elli ",  u"altmış ", u"yetmiş ", u"seksen ", u"doksan "};

const QString lowerLetters = QStringLiteral("ğüşiıöç");
const QString upperLetters = QStringLiteral("ĞÜŞİIÖÇ");

// Set by every call with kind 1-3 and kept for the calls with any other kind.
QString currencyUnit;
QString currencySubunit;

QString word(const char16_t* const table[10], QChar digit)
{
    // A character that is not a digit, including the null QChar that ucbasamakyazi uses for a
    // missing place, reads as an empty word.
    return digit >= u'0' && digit <= u'9' ? QString::fromUtf16(table[digit.unicode() - u'0']) : QString();
}

// A decimal as its digits: the whole part without leading zeros ("0" at least) and the fraction.
struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

std::optional<Decimal> decimalOf(const QString& text)
{
    // At least one digit must appear before or after the point, so ".", "+" and "" are refused,
    // while "-.5" is accepted with whole part "0".
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    Decimal d{m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3)};
    // Keeps one zero: "007" becomes "7" and "000" becomes "0"; the fraction keeps its trailing
    // zeros.
    while (d.whole.size() > 1 && d.whole.front() == u'0')
        d.whole.remove(0, 1);
    if (d.whole.isEmpty())
        d.whole = QStringLiteral("0");
    return d;
}

// An empty string counts as zero, so a missing fraction passes the zero checks.
bool isZero(const QString& digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// Carries through nines: "199" gives "200", and "99" gives "100" once the loop runs out.
QString plusOne(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

QString wholeWords(const QString& digits)
{
    // Only the last 15 digits are read. Example: "2500" has thousands group "002", giving "iki bin
    // " before "beş yüz ".
    const QString padded = (QStringLiteral("000000000000000") + digits).right(15);
    const QString trillions = AmountInWords::ucbasamakyazi(padded.mid(0, 3));
    const QString billions = AmountInWords::ucbasamakyazi(padded.mid(3, 3));
    const QString millions = AmountInWords::ucbasamakyazi(padded.mid(6, 3));
    const QString thousands = AmountInWords::ucbasamakyazi(padded.mid(9, 3));
    QString result = AmountInWords::ucbasamakyazi(padded.mid(12, 3));
    if (!thousands.isEmpty())
        result = (padded.mid(9, 3) == u"001" ? QStringLiteral("bin") : thousands + QStringLiteral("bin ")) + result;
    if (!millions.isEmpty())
        result = millions + QStringLiteral("milyon ") + result;
    if (!billions.isEmpty())
        result = billions + QStringLiteral("milyar ") + result;
    if (!trillions.isEmpty())
        result = trillions + QStringLiteral("trilyon ") + result;
    return result;
}

void setPair(int kind)
{
    // Any other kind leaves both strings as the last call set them.
    switch (kind) {
    case 1:
        currencyUnit = QStringLiteral(" TL ");
        currencySubunit = QStringLiteral(" KR ");
        break;
    case 2:
        currencyUnit = QStringLiteral(" DOLAR ");
        currencySubunit = QStringLiteral(" Dolar CENT ");
        break;
    case 3:
        currencyUnit = QStringLiteral(" EURO ");
        currencySubunit = QStringLiteral(" Euro CENT ");
        break;
    default:
        break;
    }
}

}

QString AmountInWords::ucbasamakyazi(const QString& digits)
{
    const QChar h = digits.size() > 0 ? digits[0] : QChar();
    const QChar t = digits.size() > 1 ? digits[1] : QChar();
    const QChar o = digits.size() > 2 ? digits[2] : QChar();
    QString hundreds;
    // A hundreds digit of 1 is "yüz" alone; a digit of 0 gives no hundreds word.
    if (h == u'1')
        hundreds = QStringLiteral("yüz ");
    else if (!word(onesWords, h).isEmpty())
        hundreds = word(onesWords, h) + QStringLiteral("yüz ");
    return hundreds + word(tensWords, t) + word(onesWords, o);
}

QString AmountInWords::sayiyiyaziyacevir(const QString& decimal)
{
    const auto d = decimalOf(decimal);
    // "0.4" passes this check but does not round up, and wholeWords("0") gives "" as well.
    if (!d || d->negative || (isZero(d->whole) && isZero(d->fraction)))
        return {};
    // Rounded to a whole number half away from zero, as the number format does.
    const bool up = !d->fraction.isEmpty() && d->fraction[0] >= u'5';
    return wholeWords(up ? plusOne(d->whole) : d->whole);
}

QString AmountInWords::tutariyaziyacevir(int kind, int mode, const Amount& amount)
{
    return tutariyaziyacevir(kind, mode, amount.toSql());
}

QString AmountInWords::tutariyaziyacevir(int kind, int mode, const QString& decimal)
{
    // The pair is set before parsing, so even refused text changes the pair that later calls of
    // other kinds use.
    setPair(kind);
    const auto d = decimalOf(decimal);
    if (!d || d->negative)
        return {};

    QString whole = d->whole;
    // Example: "12.345" gives 34 cents with next digit 5; 34 is even and nothing follows it, so it
    // stays 34, while "12.3451" rounds to 35.
    const QString f = (d->fraction + QStringLiteral("000")).left(3);
    int cents = f.left(2).toInt();
    const QChar next = f[2];
    const bool beyondHalf = d->fraction.size() > 3 && !isZero(d->fraction.mid(3));
    if (next > u'5' || (next == u'5' && (beyondHalf || cents % 2 == 1)))
        ++cents;
    // 100 kuruş are one more lira, never "yüz KR".
    if (cents == 100) {
        // Example: "0.995" gives 99 cents with next digit 5; 99 is odd, so the cents round to 100,
        // the whole part becomes "1" and the text is "bir  TL ".
        cents = 0;
        whole = plusOne(whole);
    }

    const bool hasWhole = !isZero(whole);
    QString result;
    // No whole part and no cents leaves the result empty.
    if (!hasWhole && cents > 0)
        result = wholeWords(QString::number(cents)) + currencySubunit;
    else if (hasWhole && cents == 0)
        result = wholeWords(whole) + currencyUnit;
    else if (hasWhole && cents > 0)
        result = wholeWords(whole) + currencyUnit + u' ' + wholeWords(QString::number(cents)) + currencySubunit;

    // The currency words change case too.
    if (mode != 0 && !result.isEmpty())
        result = turkceharfcevir(result, mode == 2 ? Direction::Lower : Direction::Upper);
    return result;
}

QString AmountInWords::turkceharfcevir(const QString& text, Direction direction)
{
    const bool upper = direction == Direction::Upper;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Turkish letters are looked up in either list first; only other characters use QChar's
        // own mapping.
        qsizetype n = lowerLetters.indexOf(c);
        if (n < 0)
            n = upperLetters.indexOf(c);
        if (n >= 0) {
            result += upper ? upperLetters[n] : lowerLetters[n];
            continue;
        }
        // A letter outside the basic plane is one character made of two code units.
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        result += QChar::fromUcs4(upper ? QChar::toUpper(code) : QChar::toLower(code));
    }
    return result;
}

void AmountInWords::resetCurrency()
{
    currencyUnit.clear();
    currencySubunit.clear();
}
