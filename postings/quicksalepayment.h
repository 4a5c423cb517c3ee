#pragma once

#include "platform/amount.h"
#include "postings/moneyrules.h"
#include "postings/refusal.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

struct Session;
class Statements;

// A line of the draft as the till showed it when the payment was asked for: what the payment books of
// it. Null columns stay Null (nullopt).
struct QuickSaleShownLine {
    qint64 id = 0;
    QString stokKodu;
    std::optional<Amount> miktar, sadet, fiyat, aratoplam, kdvtutari;
    bool operator==(const QuickSaleShownLine&) const = default;
    // From a line's columns by name (a grid's row or a row read back), by the one rule both sides use.
    static QuickSaleShownLine of(const std::function<QVariant(const QString&)>& column);
};

// The settlement of the open quick-sale draft, as the payment screen read and checked it: what the user
// chose and the lines the till showed. The posting reads the lines again under the draft's lock and books
// them only when they are still the lines shown, so a line the cashier never saw is never paid for.
struct QuickSaleSettlement {
    qint64 draftId = 0;            // F
    QVariant customerId;
    QString customerName;          // cari_adi + " " + cari_soyadi
    bool onAccount = false;        // "Açık Hesap Borçlandır": all on the customer's account
    // Cash and card are paid when their box's text is neither empty nor "0" (so "0,00" pays 0).
    bool cashGiven = false;
    Amount cash;                   // as typed: the amount received, change included
    QVariant cashBoxId;
    bool cardGiven = false;
    Amount card;
    QVariant bankId;
    bool changeToAccount = false;  // "Para Üstünü Cari Hareketine Aktar"
    QVector<QuickSaleShownLine> shownLines;
};

// What the payment booked: the draft's totals as shown (T is `totals.toplam`) and how it was paid.
struct QuickSalePosted {
    MoneyRules::QuickSaleTotals totals;
    MoneyRules::QuickSalePayment payment;
};

// Posts the draft inside the caller's transaction: the sale movement, the cash and card movements with
// their cash and bank rows, the change, the stock decrease of every line and the closed header (on
// account: the one movement, the header, the stock), in that order. The customer, then the draft, is locked first and its
// lines and total read under the lock: one that is no longer an open quick-sale draft (paid at another
// till, or by a press before), or whose lines are no longer those shown, is refused with nothing written,
// as is a card amount above the total (quickSaleCardRefusal). Every amount booked has the two decimals
// shown; the cash row holds the cash the drawer keeps: the amount received less the change handed back,
// or all of it when the change is credited to the customer's account.
QuickSalePosted postQuickSalePayment(const Session& s, const QuickSaleSettlement& p);

// "Bu hızlı satış daha önce tamamlanmıştır."
QString quickSaleAlreadyPostedMessage();

// The card takes at most the total: change is handed back out of the cash, so a card above the total would
// hand out money the drawer never took in, and the customer would be credited with the card's whole amount
// and that change too. Any split up to that is booked as documented (cash 60 and card 40 for 90 gives 10
// back out of the 60). The refusal's text, naming the box and what to type, or nothing when the card amount
// may be taken; on account it is never refused. The payment screen shows it before posting, and the
// posting refuses by the same rule.
std::optional<QString> quickSaleCardRefusal(const Amount& total, const QuickSaleSettlement& p);
// The refusal when the draft's lines are no longer those the till showed.
QString quickSaleLinesChangedMessage();

// The draft's lines as they stand, in the form a caller passes on once it has shown them.
QVector<QuickSaleShownLine> quickSaleLinesOf(const Statements& st, qint64 draftId);
