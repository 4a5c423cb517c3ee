#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVariant>
#include <optional>

// The quantity rule of a stock: what its movements say it holds. The stock card and the stock search
// both show these sums and set the stored `adet` from them.
struct StockQuantity {
    Amount giren;   // Σ stokadet of the "GİRİŞ" movements, 0 when none
    Amount cikan;   // Σ stokadet of the "ÇIKIŞ" movements, 0 when none

    // Movements carry three decimals and `adet` keeps them, so the remainder is stored as it is.
    Amount kalan() const { return giren - cikan; }
};

// Sums the stock's movements; the id is bound as text, as the card passes it.
StockQuantity stokmiktari(const QVariant& stokid);
// Sets the stored quantity to the remaining quantity of the movements.
void stokadetyaz(const QVariant& stokid, const Amount& adet);

// A sum, quantity or price as the workstation shows a number: "15", "97,5", "-3", no padding.
QString sayiMetni(const Amount& a);
// A quantity as a list shows it ("1.234,5", "97,5"): thousands points are dropped, the comma is the
// decimal mark. Nothing for a text that is no number (an empty cell among them).
std::optional<Amount> sayiOku(const QString& metin);
