#pragma once

#include <QString>

// What a screen says when a typed value cannot be taken: the box by its caption and what to type there,
// so a cashier can put it right without asking anyone.
namespace InputRefusal {

QString amount(const QString& caption);       // "Fiyat" → "... geçerli bir tutar yazınız (örnek: 1.500,50)."
QString quantity(const QString& caption);     // a count or a percent, decimals allowed: "2 veya 2,5"
QString wholeNumber(const QString& caption);  // a multiplier: "1 veya 12"
QString vatRate(const QString& caption);      // a whole rate, or nothing for a line without VAT
QString date(const QString& caption);         // "05.03.2024"

}
