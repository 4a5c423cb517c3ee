/*
 * Turns a checked manual stock entry or exit into one "MANUEL" stock movement row and posts it
 * through the ledger: the movement first, then the card's quantity changed by the base quantity.
 */
#include "postings/manualstockmovement.h"

#include "platform/turkishformats.h"

#include <stdexcept>

namespace {
Amount whole(qint64 n)
{
    std::int64_t units;
    // A quantity too large for the scaled units throws out_of_range rather than wrapping.
    if (__builtin_mul_overflow(n, Amount::Scale, &units))
        throw std::out_of_range("quantity out of range");
    return Amount::fromUnits(units);
}
}

void postManualStockMovement(const Session& s, const ManualStockMovement& m)
{
    StockMovement row;
    row.stokId = m.stockId;
    row.aciklama = m.description;
    row.side = m.side;
    row.miktar = whole(m.quantity);
    row.miktarbirim = m.unit;
    row.temelmiktar = whole(m.multiplier);
    row.stokadet = whole(m.baseQuantity);
    row.urunfiyati = m.price;
    row.islemtutari = m.total;
    row.tarih = TurkishFormat::yearMonthDay(m.date);
    row.depo = m.depot;
    row.islem = QStringLiteral("MANUEL");
    Ledgers::postStockLine(s, row, row.stokadet, StockOrder::MovementThenQuantity);
}
