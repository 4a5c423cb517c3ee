#pragma once

#include <QString>

class Amount;

// Whether a value fits the column it is written to, checked before writing because the session is
// strict; when not, the refusal naming the box (its caption) is shown and false returned. A column the
// database lacks is not checked.
namespace ColumnFit {

bool fits(const QString& table, const QString& column, const Amount& value, const QString& box);
bool fits(const QString& table, const QString& column, qint64 value, const QString& box);
bool fitsText(const QString& table, const QString& column, const QString& text, const QString& box);

}
