#pragma once

#include "platform/gridcelldelegate.h"

#include <QColor>
#include <functional>
#include <optional>

class QAbstractItemView;
class QTableView;

struct RowColour {
    QColor yazi;
    QColor zemin;
};

// Paints whole rows of a view in the colours a rule gives for the row; rows without colours keep the
// view's own.
class RowColours : public GridCellDelegate {
    Q_OBJECT
public:
    using Kural = std::function<std::optional<RowColour>(const QModelIndex& anyCellOfTheRow)>;
    RowColours(Kural kural, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Kural kural_;
};

// The stock-list rule shared by the stock card, the bulk price update, the depot transfer and the stock
// report: the "Adet" and "Kritik " texts, thousands points removed, read as numbers (a quantity keeps
// its decimals: "97,5"); when both are numbers the font is white and the row black when the minimum
// level reaches the quantity (minseviye >= adet), green (0,128,0) otherwise; anything else keeps the
// default colours.
std::optional<RowColour> stoklisterengi(const QString& adet, const QString& kritik);

// Colours a stock list by that rule, reading the quantity and minimum-level cells of each row.
void stoklisterenklendir(QAbstractItemView* liste, int adetSutunu, int kritikSutunu);
// The same for a grid whose headers read "Adet" and "Kritik ", as the stock card's list does.
void stoklisterenklendir(QTableView* liste);
