#pragma once

#include "platform/amount.h"
#include "postings/refusal.h"

#include <QString>
#include <QVariant>

struct Session;

// What the delete of one customer movement took with it.
struct MovementDeleteResult {
    bool cashRowDeleted = false;
    bool bankRowDeleted = false;
    bool invoiceDeleted = false;
    int stockLinesReversed = 0;
};

// "Hareketi Sil": the movement with everything posted with it, inside the caller's transaction, in this
// order: its cash row, its bank row, and for an invoice or quick-sale movement that owes (borc ≠ 0) each
// stock line of the invoice given back by its base quantity (`sadet`; a purchase invoice takes it away
// again) with the invoice's stock movements of that stock, then the invoice row; last the movement. The
// invoice lines stay. A movement gone meanwhile is refused (PostingRefused) with nothing written.
MovementDeleteResult postMovementDelete(const Session& s, qint64 movementId);

// Whether a movement's `evrakno` names an invoice: a whole positive number.
bool isInvoiceNumber(const QString& evrakno);

// "Bu hareket başka bir kullanıcı tarafından silinmiş."
QString movementGoneMessage();

// "Faturalandır": a movement turned into a line of the customer's open sales invoice, as the user
// answered before anything is written.
struct MovementInvoicing {
    qint64 movementId = 0;
    qint64 customerId = 0;
    QString rateText;        // "Kdv Oranı" as typed ("18", "8", "0,5"); written to the line as typed
    Amount rate;             // its value
    bool vatExcluded = true; // Yes to "HARİÇ": the movement's total is the net amount
    bool deleteMovement = true;   // Yes to the delete question
};

// The line's amounts: the net A and the VAT K of total T at rate r (unrounded, kept to four places as the
// line's columns keep them).
struct InvoicingAmounts {
    Amount net, vat;
};
InvoicingAmounts invoicingAmounts(const Amount& total, const Amount& rate, bool vatExcluded);

// Finds or creates the open sales invoice (`faturakontrol`), writes the line and, when asked, the
// movement delete; returns the invoice's id. Inside the caller's transaction.
qint64 postMovementInvoicing(const Session& s, const MovementInvoicing& v);
