#pragma once

#include "postings/statements.h"

#include <QString>
#include <QVariant>
#include <optional>

// Which card a stock code names, and when a code is free for a card. Document lines, stock movements of
// a deleted invoice and typed codes keep only the code, and a live card may share its code with deleted
// ones (imports, older databases): the live card is the one meant, a deleted one only when no live card
// has the code.
namespace StockCards {

// A subquery giving the id of the card that the SQL expression `code` (a column or a placeholder) names:
// the live card, else the deleted card of the lowest id; Null for an empty code or one no card has.
QString idOfCode(const QString& code);

// A subquery giving the id of the live card of the code `code`; Null when only deleted cards carry it (or
// none does, or it is empty), for a caller that then keeps the card it holds rather than any deleted one.
QString liveIdOfCode(const QString& code);

// The whole card a code names, by the rule above.
std::optional<Record> byCode(const Statements& st, const QString& code);

// The card of a code that a document's stock movements name, for giving its stock back: a sale booked
// before live cards came first may have moved a deleted card. Without such a movement, the card the code
// names.
std::optional<Record> movedBy(const Statements& st, const QString& code, const QString& evrakno);

// Whether the code is not free for the card `ownId` (0 for a new card): another card holds it, live or
// deleted, so old lines of a deleted card never start naming a new one. A card keeps a code it already
// carries, even one a deleted card shares.
bool codeTaken(const Statements& st, const QString& code, qint64 ownId = 0);

// The price rows a card lacks: one for each of the shop's price titles (`stokfiyatturleri` in the order
// read; "ALIŞ FİYATI 1" and "SATIŞ FİYATI 1" when it has none) that the card has under no kind. Run in the
// caller's transaction, with the card's own insert when the card is new, so a failure leaves neither.
void addMissingPrices(const Statements& st, qint64 cardId);

}
