#pragma once

#include "platform/report/renderedreport.h"

// Barcodes through zint, as filled bars and text items fitted into the object's rectangle, so they stay
// vector graphics in PDF and print.
namespace ReportBarcode {
// An empty list and a zint message in `error` when the data cannot be encoded (a bad EAN-13 check digit).
QVector<RenderedItem> render(BarcodeType type, const QString& data, const QRectF& rect, bool showText,
                             QString* error);
}
