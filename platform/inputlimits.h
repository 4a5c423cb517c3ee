#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QWidget;

// Boxes of a form that are written to database columns: each takes the length of its text column, and
// what is typed is checked against its column before anything is written.
namespace InputLimits {
// The caption the user reads beside the box: its buddy label, else the label left of it in a grid or
// form layout ("Adı :" reads "Adı"), else its accessible name; empty when there is none.
QString caption(QWidget* box);
// A line edit, or the edit of an editable combo box, takes no more than its text column holds (a lower
// limit the layout gives stays).
void limitLength(QWidget* box, const QSqlDatabase& db, const QString& table, const QString& column);
// Raises std::invalid_argument with a Turkish refusal naming the box when the value does not fit the
// column: text by its length, an Amount, a whole number or a computed double by its range. Null passes.
void check(QWidget* box, const QSqlDatabase& db, const QString& table, const QString& column, const QVariant& value);
}
