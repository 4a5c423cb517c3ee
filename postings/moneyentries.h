#pragma once

#include "platform/amount.h"

#include <QDate>
#include <QString>
#include <QVariant>

struct Session;

// A cash or bank movement typed on the cash or bank form, with its audit stamp.
struct MoneyEntry {
    QVariant accountId;      // the box (kasa) or the bank (bankaid) selected in the form's list
    QString description;     // "Açıklama"
    QString documentNo;      // "Evrak No"
    Amount amount;           // "Tutar"
    QDate date;              // "İşlem Tarihi"
    QString type;            // "Gelir Gider Türü" (ggtur); empty when none is chosen
    QString direction;       // "GELİR" or "GİDER"
};

// The kasa row of the cash form, then its creation stamp; returns its id.
qint64 postCashEntry(const Session& s, const MoneyEntry& e);
// The edit of kasa row `id` ("Düzelt"), then its edit stamp; `e.accountId` is not changed.
void postCashEdit(const Session& s, const QVariant& id, const MoneyEntry& e);

// The bankahareketleri row of the bank form (borc for "GELİR", alacak for "GİDER", toplam the amount,
// no time of day), then its creation stamp; returns its id.
qint64 postBankEntry(const Session& s, const MoneyEntry& e);
// The edit of bank row `id`: the side the direction names takes the amount, the other side keeps what it
// held; then the edit stamp.
void postBankEdit(const Session& s, const QVariant& id, const MoneyEntry& e);
