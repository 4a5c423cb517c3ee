#pragma once

#include <QString>

// A customer's telephone and mobile numbers. The customer card's boxes hold a Turkish number as its ten
// digits (area or operator code and subscriber, without the leading 0); a number written with its
// groups apart, a leading 0 or the country code is the same number in that form.
namespace PhoneNumber {

// The text without its blanks, "(" and ")".
QString withoutBlanks(const QString& text);

// The phone clean-up's rule: blanks and brackets removed, then, when more than ten characters remain,
// the first one dropped (only one: "+90 532 ..." keeps "90").
QString cleanedUp(const QString& text);

// The ten digits of a number written with blanks, brackets, dashes or dots between its groups and a
// leading 0, 90, +90 or 0090 (or 90 and 0 both); empty when the text is not ten digits so written.
QString tenDigits(const QString& text);

// What the card shows and saves, and the import stores: the ten digits when the text has them, else
// the text as it is, so that no number is cut to fit.
QString cardForm(const QString& text);

// Whether the card's box of ten digits shows the text whole: digits only, at most ten.
bool fitsCardBox(const QString& text);
}
