/*
 * Turns typed Turkish amount text into Amount values and back into text. readMoney is the base: it
 * cuts digits past the third decimal, parses, then rounds to two places. readAmount adds the
 * refusal of negatives, and amountOrRefuse adds the error box. bookedText rewrites only text with
 * more than two decimals, and showBookedWhenLeft applies it when a box's editing ends.
 */
#include "app/amountinput.h"

#include "platform/dialogs.h"
#include "platform/inputrefusal.h"
#include "platform/turkishformats.h"

#include <QLineEdit>
#include <algorithm>

namespace AmountInput {

std::optional<Amount> readMoney(const QString& text)
{
    // The third decimal alone decides the kuruş; a fourth, rounded first, could carry into it ("0,12499").
    QString t = text.trimmed();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // Trace "10,12345": the comma is at 2 and the size is 8, so 6 > 4; the rest "45" is all
    // digits, the text becomes "10,123", and rounding gives 10,12.
    if (comma >= 0 && t.size() - comma > 4) {
        const QStringView rest = QStringView(t).mid(comma + 4);
        // The cut happens only when every trailing character is a digit; otherwise the whole text
        // goes to the parser, which decides on it.
        if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            t.truncate(comma + 4);
    }
    const auto amount = Amount::tryParseTurkish(t);
    if (!amount)
        return std::nullopt;
    return amount->rounded(2);
}

std::optional<Amount> readAmount(const QString& text)
{
    const auto amount = readMoney(text);
    // Empty or unreadable text and anything below a default Amount both give nothing, so callers
    // cannot tell them apart.
    if (!amount || *amount < Amount())
        return std::nullopt;
    return amount;
}

QString badAmountMessage(const QString& caption)
{
    return InputRefusal::amount(caption);
}

std::optional<Amount> amountOrRefuse(const QString& text, const QString& caption)
{
    const auto amount = readAmount(text);
    if (!amount)
        Dialogs::error(badAmountMessage(caption));
    return amount;
}

QString bookedText(const QString& typed)
{
    const QString t = typed.trimmed();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // No comma, or two decimals or fewer ("5,1": 3 − 1 − 1 = 1), returns the text untouched,
    // untrimmed too.
    if (comma < 0 || t.size() - comma - 1 <= 2)
        return typed;
    const auto amount = readMoney(t);
    if (!amount)
        return typed;   // refused when booked, in the box's own words
    return TurkishFormat::number(*amount, 2, 2, false);
}

void showBookedWhenLeft(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        const QString shown = bookedText(box->text());
        // setText only on a real change, so an unchanged box emits no textChanged.
        if (shown != box->text())
            box->setText(shown);
    });
}

QString plainText(const Amount& amount)
{
    return TurkishFormat::plainDecimal(amount);
}

QString panelText(const Amount& amount)
{
    return TurkishFormat::money(amount) + QStringLiteral(" TL");
}

}
