#pragma once

#include "platform/report/renderedreport.h"

// The texts (and, when asked, the pictures) of a page in visual rows: items whose tops lie within half a
// line of the row's first item share a row. The text-like exports build their lines from these rows.
struct TextRow {
    double top = 0;
    double bottom = 0;
    QVector<const RenderedItem*> items;   // left to right
};

QVector<TextRow> textRows(const RenderedPage& page, bool withImages = false);
