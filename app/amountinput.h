#pragma once

#include "platform/amount.h"

#include <QString>
#include <optional>

class QLineEdit;

// Reading a typed amount and showing one back, as every form with an amount box does.
namespace AmountInput {

// A typed Turkish amount ("1.500,50", "1500,5") taken to the kuruş, as it is shown and booked
// ("10,12345" is 10,12), or nothing for empty or unreadable text. A negative amount is read: the caller
// refuses it in its own words.
std::optional<Amount> readMoney(const QString& text);
// As readMoney, and nothing for a negative amount.
std::optional<Amount> readAmount(const QString& text);
// The refusal shown for such text, naming the box it was typed into.
QString badAmountMessage(const QString& caption);

// The amount typed as `text`, or nothing after showing the refusal for the box of that caption.
std::optional<Amount> amountOrRefuse(const QString& text, const QString& caption);

// What a money box shows once it is left: typed text with more than two decimals becomes the amount
// readMoney books ("10,12345" → "10,12"); any other text stays as typed, "0" and "0,00" too, since a
// posting may tell them apart.
QString bookedText(const QString& typed);
// The box shows bookedText of what was typed whenever its editing finishes (left, or Enter).
void showBookedWhenLeft(QLineEdit* box);

// An amount as the edits show it for editing: no thousands points, trailing zeros dropped ("1500,5").
QString plainText(const Amount& amount);
// "1.500,50 TL", as the statistics panels show a total.
QString panelText(const Amount& amount);

}
