#pragma once

#include "platform/amount.h"
#include "postings/refusal.h"

#include <QDate>
#include <QString>
#include <QVariant>

struct Session;

// One money operation on one customer's account without an invoice, as the account operations form
// read and checked it before anything is written.
struct AccountOperation {
    int kind = 1;                  // islemtipi: 1 sale without stock, 2 collection, 3 payment to the customer,
                                   // 4 installment sale, 5 credit to the customer, 6 installment collection
    qint64 customerId = 0;
    QString customerName;          // cari_adi + " " + cari_soyadi, read when the form opened
    QString paymentKind;           // "Nakit", "Açık Hesaptan", "Kredi Kartı", "Havale", "Çek", "Senet"
    QVariant cashBoxId, bankId;    // looked up by name before the transaction opens
    Amount amount;                 // "Tutar" (A)
    Amount collected;              // "Tahsil Edilen" (B), kinds 1 and 4
    // A cash row is written unless the box the cash amount was typed in held the text "0" (so "0,00"
    // writes a row of 0), as documented; kind 5 moves no cash whatever was typed.
    bool cashTextIsZero = false;
    QDate date, dueDate;           // "Tarih", "Vade Tarihi"
    QString description;           // "Açıklama"
    int installmentCount = 0;      // kind 4: "Taksit Sayısı", at least 1
    int periodDays = 0;            // kind 4: days between installments
    qint64 installmentId = 0;      // kind 6: taksithareketid
};

// Kind 6 asked for more than the plan's open installments hold, as read under their row locks.
class InstallmentLimitExceeded : public PostingRefused {
public:
    explicit InstallmentLimitExceeded(const Amount& open);
    Amount open;
};

// The movement, the installment rows the kind needs, the cash or bank row, the stamp, the link and the
// running balance, in that order, inside the caller's transaction; returns the movement's id. Kind 6
// reads its installment under a row lock and refuses (PostingRefused, nothing written) one that is
// already collected or an amount above what the plan still has open.
qint64 postAccountOperation(const Session& s, const AccountOperation& op);

// "Bu taksit daha önce tahsil edilmiştir."
QString installmentAlreadyCollectedMessage();
// "Kalan Taksit Tutarından Fazla Ödeme Alamazsınız. Alabileceğiniz Max. Tutar : <open> dir."
QString installmentLimitMessage(const Amount& open);
