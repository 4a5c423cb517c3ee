#pragma once

#include "platform/amount.h"
#include "postings/ledgers.h"

#include <QDate>
#include <QString>

struct Session;

// One manual stock entry or exit as the stock in/out form read and checked it.
struct ManualStockMovement {
    qint64 stockId = 0;                // secilistok
    StockSide side = StockSide::In;    // islemtipi 1 entry, otherwise exit
    QString description;               // "Açıklama"
    qint64 quantity = 0;               // "Miktar", in `unit`
    QString unit;
    qint64 multiplier = 1;             // "Temel Miktar": base units per one of `unit`
    qint64 baseQuantity = 0;           // "Toplam Adet" = quantity × multiplier
    Amount price;                      // "Ürün Fiyatı", per base unit
    Amount total;                      // "İşlem Tutarı" = price × base quantity, two decimals
    QDate date;                        // "İşlem Tarihi"
    QString depot;                     // "Depo"
};

// The "MANUEL" movement, then the card's quantity changed by the base quantity in one relative statement,
// inside the caller's transaction.
void postManualStockMovement(const Session& s, const ManualStockMovement& m);
