#pragma once

#include "platform/amount.h"

#include <QString>
#include <QVariant>
#include <optional>

// How a value is printed. Without a format: numbers with a decimal comma ("1234,5"), dates
// "dd.MM.yyyy", text as it is. A number format ("#,##0.00", "0.00", "#,##0 TL") groups thousands with
// points and rounds half away from zero; a date format ("dd.MM.yyyy", "dd MMMM yyyy HH:mm") uses Turkish
// names. A format only changes values of its own kind, so one text can hold a sum and the page number.
namespace ReportFormat {
enum class Kind { None, Number, Date };
Kind kindOf(const QString& format);
QString display(const QVariant& value, const QString& format);
// The number a value holds, from a number or from machine text ("1500.5000"); nothing otherwise.
std::optional<Amount> numberOf(const QVariant& value);
}
