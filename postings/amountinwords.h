#pragma once

#include "platform/amount.h"

#include <QString>

// An amount in Turkish words, as printed next to its figures on invoices, receipts, the e-Arşiv file
// and the balance notice. The texts keep their blanks exactly: every word ends in one blank except a
// lone "bin", and the currency texts carry a blank on each side.
namespace AmountInWords {

enum class Direction { Lower, Upper };

// kind 1 " TL "/" KR ", 2 " DOLAR "/" Dolar CENT ", 3 " EURO "/" Euro CENT "; any other kind uses the
// pair of the previous call (empty before the first): the pair is one per program, as documented.
// mode 0 keeps the case, 2 lowers it, any other mode raises it. The whole part is truncated, the cents
// rounded half to even and 100 cents carried into the whole part. Zero, negative amounts and amounts
// below half a cent give "".
QString tutariyaziyacevir(int kind, int mode, const Amount& amount);
// The same for an exact decimal in machine text ("1234.005", "-3"), for callers whose amount has more
// digits than an Amount holds; text that is not such a decimal gives "" (and still sets the pair).
QString tutariyaziyacevir(int kind, int mode, const QString& decimal);

// The whole number in words, rounded half away from zero, up to 15 digits (more keep only their last
// 15); "" when not above 0 or not a decimal text.
QString sayiyiyaziyacevir(const QString& decimal);

// One group of three digits in words: "101" gives "yüz bir ", "000" gives "".
QString ucbasamakyazi(const QString& digits);

// Turkish-aware case, one character at a time: I/ı and İ/i are two letter pairs.
QString turkceharfcevir(const QString& text, Direction direction);

// Forgets the currency pair, as before the first call.
void resetCurrency();

}
