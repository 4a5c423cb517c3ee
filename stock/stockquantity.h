#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVariant>

// The quantity rule of a stock: what its movements say it holds. The stock card and the stock search
// both show these sums and set the stored `adet` from them.
struct StockQuantity {
    Amount giren;   // Σ stokadet of the "GİRİŞ" movements, 0 when none
    Amount cikan;   // Σ stokadet of the "ÇIKIŞ" movements, 0 when none

    Amount kalan() const { return giren - cikan; }
    bool tamSayilar() const;      // both sums are whole numbers
    qint64 kalanAdet() const;     // the remaining quantity as `adet` (an int column) stores it
};

// Sums the stock's movements; the id is bound as text, as the card passes it.
StockQuantity stokmiktari(const QVariant& stokid);
// Sets the stored quantity to the remaining quantity of the movements.
void stokadetyaz(const QVariant& stokid, qint64 adet);

// A sum or price as the workstation shows a number: "15", "2,5", "-3".
QString sayiMetni(const Amount& a);
