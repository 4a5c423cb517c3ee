#pragma once

#include "platform/amount.h"
#include "postings/moneyrules.h"
#include "postings/refusal.h"

#include <QDate>
#include <QString>
#include <QVariant>

struct Session;

// The confirmation page of the sales screen as the form read and checked it: what the user chose, never
// the totals on display. The lines and the withholding are read by the posting itself under the
// document's row lock, so what is written always matches what the document holds.
struct SaleConfirmation {
    int kind = 1;                  // faturatur: 1 "Satış Faturası", 2 "Alış Faturası", 3 "İrsaliye"
    qint64 documentId = 0;         // the open draft
    qint64 customerId = 0;
    QString customerName;          // cari_adi + " " + cari_soyadi
    QString paymentKind;           // "Nakit", "Açık Hesaptan", "Kredi Kartı", "Havale", "Çek", "Senet"
    QVariant cashBoxId, bankId;    // looked up by name before the transaction opens
    Amount downPayment;            // "Peşinat"
    // A cash or bank row is written unless the "Peşinat" box held the text "0", as documented (so
    // "0,00" writes a row of 0).
    bool downPaymentTextIsZero = true;
    QDate date, dueDate;           // "Tarih", "Vade Tarihi"
    QString aciklama;              // "Açıklama"
    QString parabirimi;            // "Para Birimi"
    QString faturano;              // "Fatura No"
};

// What the confirmation wrote, for the screen that follows.
struct SaleConfirmationResult {
    qint64 movementId = 0;   // 0 for a delivery note
    MoneyRules::DocumentTotals totals;
};

// "Satış Faturası", "Alış Faturası", "İrsaliye"; any other kind "Hızlı Satış".
QString saleKindCaption(int kind);

// The document's totals from its lines and the header's withholding percent, as the screen shows them.
MoneyRules::DocumentTotals saleDocumentTotals(const Session& s, qint64 documentId);

// Confirms the draft inside the caller's transaction, in the documented order: the customer movement
// with its stamp, the cash or bank row with its link, the stock change and movement of each line, the
// follow-up rows, the header closed (kapat 0) with the totals and the amount in words. A document that is
// no longer an open draft (confirmed meanwhile, or deleted) is refused with PostingRefused, nothing written.
SaleConfirmationResult postSaleConfirmation(const Session& s, const SaleConfirmation& c);

// "Bu belge daha önce onaylanmıştır."
QString saleAlreadyConfirmedMessage();
