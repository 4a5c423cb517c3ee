/*
 * Converts doubles to their shortest round-tripping decimal text and passes that text to
 * AmountInWords.
 */
#include "app/doubleamountinwords.h"

#include <QLocale>
#include <cmath>

namespace {
QString shortest(double amount)
{
    // NaN and infinities become an empty text.
    return std::isfinite(amount) ? QString::number(amount, 'f', QLocale::FloatingPointShortest) : QString();
}
}

QString DoubleAmountInWords::tutariyaziyacevir(int kind, int mode, double amount)
{
    return AmountInWords::tutariyaziyacevir(kind, mode, shortest(amount));
}

QString DoubleAmountInWords::sayiyiyaziyacevir(double amount)
{
    return AmountInWords::sayiyiyaziyacevir(shortest(amount));
}
