#pragma once

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

// The grids' delegate. It draws a cell's one line of text from a layout kept per text, as the style would
// draw it: laying the text out again on every paint made most of a grid's repaint (a till repaints its
// lines per scan). Anything else (a text wider than its cell, wrapping, an icon, a check box) is left to
// the style. Delegates that colour rows or refuse editors derive from it, so their grids draw the same way.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QCache<QString, QStaticText> cache_{4000};
};
