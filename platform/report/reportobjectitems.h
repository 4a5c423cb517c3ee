#pragma once

#include "platform/report/renderedreport.h"

// What one object draws at `rect` (mm on the page), given its text as evaluated (the content of a text,
// the data of a barcode) and its picture. The engine and the designer both draw through this, so the
// designer shows what prints.
QVector<RenderedItem> objectItems(const ReportObject& object, const QRectF& rect, const QString& text,
                                  const QImage& picture = QImage(), const QVariant& number = QVariant());
