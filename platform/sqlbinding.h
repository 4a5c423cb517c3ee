#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// How values reach a statement, shared by the datasets and the postings' statement runner.
namespace SqlBinding {
// The ":name" placeholders exactly as Qt's SQL layer finds them (outside '...', "...", `...` and [...],
// not after another ':'), so the values we bind line up with the ones Qt sends.
QStringList placeholderNames(const QString& sql);

bool isAmount(const QVariant& v);

// What goes to the driver: an Amount as its exact SQL text, so DECIMAL columns get every digit.
QVariant bindable(const QVariant& v);

// Binds every placeholder of the prepared `sql` from `values` (names without regard to case); a placeholder
// without a value raises DbError naming `owner`, since Qt would send NULL without a word.
void bindAll(QSqlQuery& q, const QString& sql, const QVariantMap& values, const QString& owner);

// Qt reads the first result only and drops the rest unseen; a later statement that failed must raise.
// Returns the rows affected by the results after the first.
int drainResults(QSqlQuery& q);
}
