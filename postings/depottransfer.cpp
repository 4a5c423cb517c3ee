/*
 * Writes two stock movements per transfer line through Ledgers::insertStockMovement: an exit from
 * the source depot, then an entry into the target depot.
 */
#include "postings/depottransfer.h"

#include "postings/ledgers.h"
#include "postings/session.h"

void postDepotTransfer(const Session& s, const DepotTransfer& transfer)
{
    for (const DepotTransferLine& line : transfer.lines) {
        StockMovement m;
        m.stokId = line.stockId;
        m.miktar = line.quantity;
        m.miktarbirim = line.unit;
        m.temelmiktar = line.quantity;
        m.stokadet = line.quantity;
        m.tarih = s.sqlToday();
        m.islem = QStringLiteral("TRANSFER");

        m.aciklama = QStringLiteral("Transfer İşleminden Çıkış");
        m.side = StockSide::Out;
        m.depo = line.sourceDepot;
        Ledgers::insertStockMovement(s, m);

        // The exit's movement is reused, so the entry keeps its quantity, unit and date.
        m.aciklama = QStringLiteral("Transfer İşleminden Giriş");
        m.side = StockSide::In;
        m.depo = line.targetDepot;
        Ledgers::insertStockMovement(s, m);
    }
}
