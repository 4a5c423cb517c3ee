#include "postings/moneyrules.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {
using Wide = __int128;

Wide powerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// yuvarla of the exact quotient num / den (den > 0), to at most 4 decimals.
Amount yuvarlaRatio(Wide num, Wide den, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    const Wide whole = num / den;          // towards zero
    const Wide fraction = num - whole * den;   // the sign of the value
    const Wide p = powerOfTen(decimals);
    const Wide t = fraction * p;           // t / den is the fraction times 10^decimals
    Wide e = t / den;                      // its whole part, towards zero
    // Up only when t − e > (e + 1) − t: strictly above one half, so never for a negative value.
    if (2 * (t - e * den) > den)
        ++e;
    const Wide units = whole * Amount::Scale + e * (Amount::Scale / p);
    if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("amount out of range");
    return Amount::fromUnits(static_cast<std::int64_t>(units));
}

Amount yuvarla2(Wide num, Wide den)
{
    return yuvarlaRatio(num, den, 2);
}
}

Amount MoneyRules::yuvarla(int decimals, const Amount& value)
{
    return yuvarlaRatio(value.units(), Amount::Scale, decimals);
}

MoneyRules::DocumentTotals MoneyRules::documentTotals(const QVector<TotalsLine>& lines, const Amount& tevkifat)
{
    Amount f, e, d;
    for (const TotalsLine& l : lines) {
        f += l.aratoplam;
        e += l.iskontotutari;
        d += l.kdvtutari;
    }
    const Amount g = f - e;
    DocumentTotals t;
    t.araToplam = yuvarla(2, f);
    t.iskontoTutari = yuvarla(2, e);
    t.kdv = yuvarla(2, d);
    t.iskontoSonrasi = yuvarla(2, g);
    if (tevkifat.isZero()) {
        t.genelToplam = yuvarla(2, g + d);
        return t;
    }
    // In units of 10^-10: D and t carry 4 decimals each, and the percent two more.
    const Wide scale = Wide(Amount::Scale) * Amount::Scale * 100;
    const Wide withheld = Wide(d.units()) * tevkifat.units();
    const Wide declared = Wide(d.units()) * (scale / Amount::Scale) - withheld;
    t.tevkifEdilen = yuvarla2(withheld, scale);
    t.beyanEdilen = yuvarla2(declared, scale);
    t.genelToplam = yuvarla2(Wide(g.units()) * (scale / Amount::Scale) + declared, scale);
    return t;
}

Amount MoneyRules::quickSaleShown(const Amount& value)
{
    return value.rounded(2);
}

MoneyRules::QuickSaleTotals MoneyRules::quickSaleTotals(const QVector<TotalsLine>& lines)
{
    Amount a, k;
    for (const TotalsLine& l : lines) {
        a += l.aratoplam;
        k += l.kdvtutari;
    }
    return {quickSaleShown(a), quickSaleShown(k), quickSaleShown(a + k)};
}

MoneyRules::QuickSalePayment MoneyRules::quickSalePayment(const Amount& total, const Amount& cash, const Amount& card)
{
    QuickSalePayment p;
    const Amount open = total - card - cash;
    if (open > Amount())
        p.remaining = open;
    else
        p.change = -open;
    p.cashKept = cash - p.change;
    return p;
}
