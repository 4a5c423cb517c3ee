/*
 * Paints a grid cell's single line of plain left-to-right text from a prepared QStaticText, cached
 * by font and text, so repeated repaints of the same contents skip text layout. paint() hands
 * every case it does not handle to QStyledItemDelegate: empty text, wrapping, a check box, an
 * icon, right-to-left, several lines, or text wider than the cell. Otherwise the style draws the
 * background, selection and focus with the text removed, and paint() then places and draws the
 * cached text itself. laidOut() is the only code that fills the cache.
 */
#include "platform/gridcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QtMath>

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // opt is a copy filled from the model, and the fallbacks pass the untouched option so the base
    // class runs its own initStyleOption.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyleOptionViewItem::ViewItemFeatures other =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (opt.text.isEmpty() || (opt.features & other) || opt.direction != Qt::LeftToRight
        || opt.text.contains(QLatin1Char('\n'))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The focus-frame margin plus one is the inset on each side; a metric of 1 gives 2 pixels left
    // and right.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Without a check box or an icon the style gives the text the whole cell.
    const QRectF textRect = QRectF(opt.rect).adjusted(margin, 0, -margin, 0);
    const QStaticText& text = laidOut(opt.text, opt.font);
    const QSizeF size = text.size();
    if (size.width() > textRect.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // With the text cleared, CE_ItemViewItem draws everything except the text, which is drawn
    // below from the cache.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);   // background, selection, focus

    // Disabled items use the Disabled group, and enabled items in a window that is not active use
    // Inactive.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    qreal x = textRect.left();
    if (align & Qt::AlignRight)
        x = textRect.right() - size.width();
    else if (align & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - size.width()) / 2;
    // Whole pixels from the top, as the style places its line.
    const int height = qCeil(size.height());
    // Centring uses integer division: a 20-pixel cell and a 15-pixel line give y = top + 2.
    int y = int(textRect.top());
    if (align & Qt::AlignBottom)
        y = int(textRect.bottom()) - height + 1;
    else if (align & Qt::AlignVCenter)
        y += (int(textRect.height()) - height) / 2;
    painter->save();
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->drawStaticText(QPointF(x, y), text);
    painter->restore();
}

const QStaticText& GridCellDelegate::laidOut(const QString& text, const QFont& font) const
{
    // The separator character keeps font key and text apart in the key, so the same text in
    // another font is a separate entry.
    const QString key = font.key() + QChar(1) + text;
    if (QStaticText* kept = cache_.object(key))
        return *kept;
    auto* laid = new QStaticText(text);
    laid->setTextFormat(Qt::PlainText);
    laid->setPerformanceHint(QStaticText::AggressiveCaching);
    laid->prepare(QTransform(), font);
    // The cache owns the QStaticText. Each entry costs 1 against a limit of 4000, and beyond that
    // the least recently used entries are dropped.
    cache_.insert(key, laid);
    return *laid;
}
