#pragma once

#include "platform/report/renderedreport.h"

class QPainter;

// Draws laid-out items on any paint device. By default millimetres become device pixels through the
// device's own resolution, so fonts given in points come out at their size on screen, paper, PDF and
// images alike; the designer passes its own scale and fonts follow it.
namespace ReportPainter {
void paint(QPainter& painter, const RenderedPage& page);
void paintItems(QPainter& painter, const QVector<RenderedItem>& items, double pixelsPerMm);
// The page as an image at `dpi`, on white.
QImage image(const RenderedPage& page, double dpi);
}
