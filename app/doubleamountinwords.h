#pragma once

#include "postings/amountinwords.h"

#include <QString>

// The amount in words under its documented names, for callers holding a double; the words themselves
// are the postings' AmountInWords, which works on the exact decimal.
namespace DoubleAmountInWords {

using Direction = AmountInWords::Direction;

// As AmountInWords::tutariyaziyacevir of the shortest decimal that reads back as `amount`, so 1.995 is
// seen as the 1.995 that was typed or stored, not as the binary 1.99499999999999988...
QString tutariyaziyacevir(int kind, int mode, double amount);

// The whole number in words, up to 15 digits (more keep only their last 15); "" when not above 0.
QString sayiyiyaziyacevir(double amount);

inline QString ucbasamakyazi(const QString& digits) { return AmountInWords::ucbasamakyazi(digits); }
inline QString turkceharfcevir(const QString& text, Direction d) { return AmountInWords::turkceharfcevir(text, d); }
inline void resetCurrency() { AmountInWords::resetCurrency(); }

}
