/*
 * Returns the invoice number of the current customer movement, and tells the user when its evrakno
 * is not one.
 */
#include "app/movementinvoice.h"

#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "postings/movementdelete.h"

std::optional<int> invoiceOfMovement(const Dataset& movements)
{
    if (!movements.isOpen() || movements.isEmpty())
        return std::nullopt;
    const QString evrakno = movements.value(QStringLiteral("evrakno")).toString().trimmed();
    if (!isInvoiceNumber(evrakno)) {
        Dialogs::message(QStringLiteral("Bu hareketin evrak numarası bir fatura numarası değildir."));
        return std::nullopt;
    }
    // After isInvoiceNumber accepts the trimmed text, the same text is converted to the returned
    // number.
    return evrakno.toInt();
}
