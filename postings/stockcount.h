#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

struct Session;

// One row of the user's count as the count list showed it.
struct StockCountRow {
    qint64 stockId = 0;   // stoksayim.stokid
    qint64 counted = 0;   // stoksayim.adet, in base units
};

// The equalisation as the user asked for it: the count rows in the list's order, and the answer to
// "Kalan Ürünler için Stok Sıfırlaması Yapılsın mı?", given before anything is written.
struct StockCount {
    QVector<StockCountRow> rows;
    bool zeroTheRest = false;
};

// Told the name of each card the zeroing checks, so the screen can show how far it has come.
using StockCountProgress = std::function<void(const QString& stockName)>;

// Inside the caller's transaction: a "SAYIM" difference movement for every counted stock whose
// movements say otherwise; with zeroTheRest, one that brings every card nobody counted (deleted cards
// too) to zero; then the count rows of every user are deleted. The cards' stored quantity is left to
// the quantity rule, as for every movement-only posting.
void postStockCount(const Session& s, const StockCount& count, const StockCountProgress& progress = {});
