/*
 * Groups a page's non-blank texts, plus its images when withImages is set, into visual rows for
 * the text-like exports. Items are first ordered by top. A new row starts when an item's top lies
 * more than half its own height (at least 1 mm) below the top of the row's first item. Each row is
 * then ordered left to right, and all sorts are stable.
 */
#include "platform/report/reporttextrows.h"

#include <algorithm>

QVector<TextRow> textRows(const RenderedPage& page, bool withImages)
{
    QVector<const RenderedItem*> items;
    for (const RenderedItem& item : page.items) {
        const bool text = item.kind == RenderedItem::Kind::Text && !item.text.trimmed().isEmpty();
        const bool image = withImages && item.kind == RenderedItem::Kind::Image;
        if (text || image)
            items.append(&item);
    }
    std::stable_sort(items.begin(), items.end(), [](const RenderedItem* a, const RenderedItem* b) {
        return a->rect.top() < b->rect.top();
    });
    QVector<TextRow> rows;
    for (const RenderedItem* item : items) {
        // A row's top never changes after it is created, so the tolerance is measured from its
        // first item. For example, with a row at 20 mm and an item 4 mm high, the tolerance is 2:
        // a top of 21.5 joins the row and 22.5 opens a new one. The row's bottom grows to its
        // lowest item.
        const double tolerance = qMax(1.0, item->rect.height() / 2);
        if (rows.isEmpty() || item->rect.top() > rows.last().top + tolerance)
            rows.append(TextRow{item->rect.top(), item->rect.bottom(), {}});
        TextRow& row = rows.last();
        row.items.append(item);
        row.bottom = qMax(row.bottom, item->rect.bottom());
    }
    for (TextRow& row : rows)
        std::stable_sort(row.items.begin(), row.items.end(), [](const RenderedItem* a, const RenderedItem* b) {
            return a->rect.left() < b->rect.left();
        });
    return rows;
}
