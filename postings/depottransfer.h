#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVector>

struct Session;

// One row of the transfer list as it stood when the user finished: the cells read and checked.
struct DepotTransferLine {
    qint64 stockId = 0;     // "STOK ID"
    Amount quantity;        // "MİKTAR", in base units: it is the movements' miktar, temelmiktar and stokadet
    QString unit;           // "BİRİM"
    QString sourceDepot;    // "ANA DEPO"
    QString targetDepot;    // "TRANSFER DEPO"
};

struct DepotTransfer {
    QVector<DepotTransferLine> lines;
};

// For each line, the exit from its source depot and then the entry into its target depot, as "TRANSFER"
// movements of today at no price, inside the caller's transaction. A transfer does not change what a
// stock holds in total, so the cards' stored quantity stays as it is.
void postDepotTransfer(const Session& s, const DepotTransfer& transfer);
