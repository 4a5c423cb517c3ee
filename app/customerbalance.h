#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVariant>

class Statements;

// How a customer's balance (debit minus credit) is shown on the customer card and on the main window's
// balance panel, and the figures every text that tells a customer their balance is made of.
namespace CustomerBalance {

// A customer's own figures: the sums over every movement of theirs, whatever a screen's filters show.
struct Figures {
    Amount borc;     // Σ borc, Null as 0
    Amount alacak;   // Σ alacak, Null as 0
    Amount bakiye() const { return borc - alacak; }   // positive: the customer owes
};

// Read from the customer's movements themselves, so no filter of the screen and no kept total that has
// fallen out of step can reach a message.
Figures of(const Statements& st, const QVariant& customerId);

// "1.234,50" with the sign taken out, as the debt notice writes it.
QString unsignedText(const Amount& balance);
// "1.234,50 TL" with the sign taken out: the status says which way the balance goes.
QString amountText(const Amount& balance);
// "Cari Borçlu" above zero, "Cari Alacaklı" below, "Cari işlemi yok" at zero.
QString status(const Amount& balance);

}
