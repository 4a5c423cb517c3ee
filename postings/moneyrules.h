#pragma once

#include "platform/amount.h"

#include <QVector>

// The money rules of the sales documents on exact decimals: rounding, document totals with withholding,
// the quick sale's total and its change.
namespace MoneyRules {

// The value to `decimals` (0 to 4) the documented way: the digits beyond are cut off, and the last kept
// digit goes up only when what follows is above one half, so an exact half goes down (2.45 gives 2.4,
// 1.996 to two decimals 2.00) and a negative value is cut (-1.239 gives -1.23; -208.1 to one decimal
// stays -208.1). On exact decimals, where the same rule on binary doubles gave 2.5 and -208.0.
Amount yuvarla(int decimals, const Amount& value);

// The amounts of one document line that the totals add up.
struct TotalsLine {
    Amount aratoplam;
    Amount iskontotutari;
    Amount kdvtutari;
};

// The sales screen's displays, each rounded with yuvarla to 2 decimals from the exact sums:
// F = Σ aratoplam, E = Σ iskontotutari, D = Σ kdvtutari, G = F − E. With a withholding percent t (not 0)
// the withheld part W = D × t / 100 is exact before rounding: "Tevkif Edilen" W, "Beyan Edilen" D − W
// and "Genel Toplam" G + D − W; without, both are 0 and "Genel Toplam" is G + D.
struct DocumentTotals {
    Amount araToplam;        // "Ara Toplam"
    Amount iskontoTutari;    // "İ. Tutar"
    Amount kdv;              // "KDV"
    Amount iskontoSonrasi;   // "İskonto Sonrası"
    Amount genelToplam;      // "Genel Toplam"
    Amount tevkifEdilen;     // "Tevkif Edilen"
    Amount beyanEdilen;      // "Beyan Edilen"
};
DocumentTotals documentTotals(const QVector<TotalsLine>& lines, const Amount& tevkifat);

// The quick sale's one rounding rule: an amount to two decimals, half away from zero, as its labels and
// receipt show "#,##0.00". What it books (movements, cash and bank rows, the header) is what it shows.
Amount quickSaleShown(const Amount& value);

// The quick sale's totals as shown: "Ara Toplam" A = Σ aratoplam, "KDV" K = Σ kdvtutari and "TOPLAM",
// the amount due, A + K, each taken to two decimals from its exact sum by quickSaleShown.
struct QuickSaleTotals {
    Amount araToplam;
    Amount kdv;
    Amount toplam;
};
QuickSaleTotals quickSaleTotals(const QVector<TotalsLine>& lines);

// The quick-sale payment of `total` by `cash` and `card`: what is still open (R = total − card − cash
// when above 0), the change due back (C = cash + card − total when above 0) and the cash kept in the
// box, N = cash − C.
struct QuickSalePayment {
    Amount remaining;
    Amount change;
    Amount cashKept;
};
QuickSalePayment quickSalePayment(const Amount& total, const Amount& cash, const Amount& card);

}
