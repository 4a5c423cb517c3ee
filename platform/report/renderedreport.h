#pragma once

#include "platform/report/reportmodel.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// The laid-out pages of a report: a display list in millimetres that the preview, the printer, PDF,
// JPEG and the text, RTF and spreadsheet exports all read, so every output shows the same pages.
struct RenderedItem {
    enum class Kind { Text, Line, Frame, Fill, Image };
    Kind kind = Kind::Text;
    QRectF rect;              // mm on the page; a line runs from the top-left to the bottom-right corner
    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    double lineWidth = 0.5;   // pt
    QImage image;
    // A text that is one number (a field or a sum) keeps it, so a spreadsheet gets a number cell.
    QVariant number;
    QString format;
};

struct RenderedPage {
    QSizeF size;   // mm
    QVector<RenderedItem> items;
};

using RenderedReport = QVector<RenderedPage>;

// Sends the pages by e-mail; the program supplies it, since the mail settings and the recipient are its
// business. The preview offers e-mail only when the component has one.
using ReportMailer = std::function<void(const RenderedReport& report, const QString& title)>;
