/*
 * Finds the caption a user sees beside an input widget and applies the limits ColumnLimits::find
 * reports for that widget's database column. caption tries a label whose buddy is the box, then a
 * label placed before the box in a grid or form layout of its window, then the accessible name.
 * limitLength narrows a line edit's maximum length for text columns. check compares a value with
 * the column's limit and throws std::invalid_argument with a message naming the caption, which
 * runGuarded shows as the action's error.
 */
#include "platform/inputlimits.h"

#include "platform/amount.h"
#include "platform/columnlimits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

namespace {
QString labelText(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label)
        return {};
    QString text = label->text();
    // Mnemonic markers are removed and trailing colons stripped repeatedly, so "&Adı :" reads
    // "Adı".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

bool holds(QLayoutItem* item, const QWidget* box)
{
    // Recursing into nested layouts finds a box that sits in its own row layout inside a grid
    // cell.
    if (item->widget())
        return item->widget() == box;
    if (QLayout* inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (holds(inner->itemAt(i), box))
                return true;
    return false;
}

// The label in the cell left of the box's cell (the box may sit in a row layout of its own).
QString gridLabel(QWidget* box)
{
    for (QGridLayout* grid : box->window()->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            if (!holds(grid->itemAt(i), box))
                continue;
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // A box in the first column has no cell to its left, so it has no grid label.
            if (column == 0)
                return {};
            // The left neighbour is taken relative to the item that holds the box, which may be a
            // whole inner layout.
            QLayoutItem* left = grid->itemAtPosition(row, column - 1);
            return left && left->widget() ? labelText(left->widget()) : QString();
        }
    }
    for (QFormLayout* form : box->window()->findChildren<QFormLayout*>()) {
        for (int i = 0; i < form->count(); ++i) {
            if (!holds(form->itemAt(i), box))
                continue;
            int row;
            QFormLayout::ItemRole role;
            form->getItemPosition(i, &row, &role);
            // The label is taken from the same form row the box occupies.
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            return label && label->widget() ? labelText(label->widget()) : QString();
        }
    }
    return {};
}
}

QString InputLimits::caption(QWidget* box)
{
    for (const QLabel* label : box->window()->findChildren<QLabel*>())
        if (label->buddy() == box && !labelText(label).isEmpty())
            return labelText(label);
    const QString fromLayout = gridLabel(box);
    return fromLayout.isEmpty() ? box->accessibleName().trimmed() : fromLayout;
}

void InputLimits::limitLength(QWidget* box, const QSqlDatabase& db, const QString& table, const QString& column)
{
    const auto limit = ColumnLimits::find(db, table, column);
    if (!limit || limit->kind != ColumnLimit::Kind::Text || limit->maxLength <= 0)
        return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        edit = combo->lineEdit();
    if (edit)
        edit->setMaxLength(int(qMin<qint64>(limit->maxLength, edit->maxLength())));
}

void InputLimits::check(QWidget* box, const QSqlDatabase& db, const QString& table, const QString& column,
                        const QVariant& value)
{
    // Null values pass before the column is even looked up.
    if (value.isNull())
        return;
    const auto limit = ColumnLimits::find(db, table, column);
    if (!limit)
        return;
    const auto refuse = [&](const QString& message) { throw std::invalid_argument(message.toStdString()); };
    QString name = caption(box);
    if (name.isEmpty())
        name = column;
    if (value.metaType() == QMetaType::fromType<Amount>()) {
        if (!limit->fits(value.value<Amount>()))
            refuse(ColumnLimits::outOfRangeMessage(name, *limit));
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        if (!limit->fits(value.toLongLong()))
            refuse(ColumnLimits::outOfRangeMessage(name, *limit));
        return;
    case QMetaType::Double: {
        std::optional<Amount> amount;
        try {
            // A double that Amount cannot hold leaves amount empty, and that counts as not fitting
            // any numeric, non-float column.
            amount = Amount::fromDouble(value.toDouble());
        } catch (const std::exception&) {
        }
        // Float columns and non-numeric columns accept any double.
        if (limit->isNumeric() && limit->kind != ColumnLimit::Kind::Float && (!amount || !limit->fits(*amount)))
            refuse(ColumnLimits::outOfRangeMessage(name, *limit));
        return;
    }
    case QMetaType::QString:
        if (!limit->fitsText(value.toString()))
            refuse(ColumnLimits::tooLongMessage(name, *limit));
        return;
    // Values of other types are not checked.
    default:
        return;
    }
}
