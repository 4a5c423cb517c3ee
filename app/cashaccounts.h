#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The cash boxes and banks a payment may go to, as the payment lists offer them and the postings
// take them.
namespace CashAccounts {

// The cash box (bank) names in the order they were made.
QStringList cashBoxNames();
QStringList bankNames();

// The id of the cash box (bank) chosen by name for a posting, or nothing after "Lütfen Kasa Kaydı
// Yapınız" ("Lütfen Banka Kaydı Yapınız") when no such record is there.
std::optional<QVariant> cashBoxIdOrRefuse(const QString& name);
std::optional<QVariant> bankIdOrRefuse(const QString& name);

}
