#pragma once

#include "platform/amount.h"
#include "postings/refusal.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

struct Session;

// One line of the quick-sale draft as the payment reads it; a Null column stays empty.
struct QuickSaleLine {
    QString stokKodu;
    std::optional<Amount> miktar;
    std::optional<QString> birim;
    std::optional<Amount> temelmiktar;
    std::optional<Amount> sadet;
    std::optional<Amount> fiyat;
};

// The settlement of the open quick-sale draft, as the payment screen read and checked it.
struct QuickSaleSettlement {
    qint64 draftId = 0;            // F
    QVariant customerId;
    QString customerName;          // cari_adi + " " + cari_soyadi
    Amount total;                  // T, the amount due
    Amount araToplam, kdv;         // A and V as the quick sale's labels show them
    bool onAccount = false;        // "Açık Hesap Borçlandır": all on the customer's account
    // Cash and card are paid when their box's text is neither empty nor "0" (so "0,00" pays 0).
    bool cashGiven = false;
    Amount cash;                   // as typed: the amount received, change included
    QVariant cashBoxId;
    bool cardGiven = false;
    Amount card;
    QVariant bankId;
    bool changeToAccount = false;  // "Para Üstünü Cari Hareketine Aktar"
    QVector<QuickSaleLine> lines;
};

// Posts the draft inside the caller's transaction: the sale movement, the cash and card movements with
// their cash and bank rows, the change, the stock decrease line by line and the closed header (on
// account: the one movement, the header, the stock), in that order. The draft is read under its row
// lock first: one that is no longer an open quick-sale draft (paid at another till, or by a press
// before) is refused with nothing written.
void postQuickSalePayment(const Session& s, const QuickSaleSettlement& p);

// "Bu hızlı satış daha önce tamamlanmıştır."
QString quickSaleAlreadyPostedMessage();
