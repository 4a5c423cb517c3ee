#pragma once

#include <QString>

class Amount;

// How a customer's balance (debit minus credit) is shown on the customer card and on the main window's
// balance panel.
namespace CustomerBalance {

// "1.234,50" with the sign taken out, as the debt notice writes it.
QString unsignedText(const Amount& balance);
// "1.234,50 TL" with the sign taken out: the status says which way the balance goes.
QString amountText(const Amount& balance);
// "Cari Borçlu" above zero, "Cari Alacaklı" below, "Cari işlemi yok" at zero.
QString status(const Amount& balance);

}
