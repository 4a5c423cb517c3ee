/*
 * Row colouring for stock lists. Each time a cell's style is set up, RowColours asks its rule for
 * a colour pair. The two stoklisterenklendir helpers install it with a rule built on
 * stoklisterengi, reading either fixed columns or columns found by their headers.
 */
#include "stock/stocklistcolours.h"

#include "stock/stockquantity.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

RowColours::RowColours(Kural kural, QObject* parent) : GridCellDelegate(parent), kural_(std::move(kural)) {}

void RowColours::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A rule left empty colours nothing.
    const std::optional<RowColour> renk = kural_ ? kural_(index) : std::nullopt;
    if (!renk)
        return;
    option->backgroundBrush = renk->zemin;
    option->palette.setColor(QPalette::Text, renk->yazi);
}

std::optional<RowColour> stoklisterengi(const QString& adet, const QString& kritik)
{
    const auto a = sayiOku(adet);
    const auto k = sayiOku(kritik);
    if (!a || !k)
        return std::nullopt;
    // Example: quantity "1.234,5" with minimum "10" gives green, while minimum "2.000" gives
    // black; an empty text in either cell keeps the default colours.
    return RowColour{Qt::white, *k >= *a ? QColor(Qt::black) : QColor(Qt::darkGreen)};
}

void stoklisterenklendir(QAbstractItemView* liste, int adetSutunu, int kritikSutunu)
{
    liste->setItemDelegate(new RowColours(
        [adetSutunu, kritikSutunu](const QModelIndex& i) {
            const auto text = [&i](int column) { return i.sibling(i.row(), column).data(Qt::DisplayRole).toString(); };
            return stoklisterengi(text(adetSutunu), text(kritikSutunu));
        },
        liste));
}

void stoklisterenklendir(QTableView* liste)
{
    // The columns are looked up when a row is painted, so the grid may get its model later.
    liste->setItemDelegate(new RowColours(
        [](const QModelIndex& i) -> std::optional<RowColour> {
            const QAbstractItemModel* m = i.model();
            int adet = -1, kritik = -1;
            // The headers are scanned for every painted cell; if either column is missing, the
            // grid keeps its default colours.
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString baslik = m->headerData(c, Qt::Horizontal).toString();
                // The match is exact, including the trailing space of "Kritik ".
                if (baslik == QLatin1String("Adet"))
                    adet = c;
                else if (baslik == QLatin1String("Kritik "))
                    kritik = c;
            }
            if (adet < 0 || kritik < 0)
                return std::nullopt;
            return stoklisterengi(i.sibling(i.row(), adet).data().toString(), i.sibling(i.row(), kritik).data().toString());
        },
        liste));
}
