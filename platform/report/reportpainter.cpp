/*
 * Draws the items of a rendered page with a QPainter, using one scale from millimetres to device
 * pixels. paint takes that scale from the device's vertical logical DPI. paintItems takes it from
 * the caller and rescales point fonts to match it. image makes a white RGB page at a given DPI and
 * paints into it. The painter's state is saved before the items and restored after them.
 */
#include "platform/report/reportpainter.h"

#include <QPaintDevice>
#include <QPainter>

namespace {
constexpr double kTextPadding = 0.5;   // mm each side, so a frame never touches the letters

int alignment(const RenderedItem& item)
{
    // The item's horizontal and vertical alignment are combined into Qt flags, plus word wrap when
    // asked.
    int a = item.hAlign == HAlign::Left ? Qt::AlignLeft : item.hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
    a |= item.vAlign == VAlign::Top ? Qt::AlignTop : item.vAlign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
    if (item.wordWrap)
        a |= Qt::TextWordWrap;
    return a;
}
}

void ReportPainter::paint(QPainter& painter, const RenderedPage& page)
{
    // Pixels per mm from the device's vertical resolution: 600 dpi gives about 23.6.
    paintItems(painter, page.items, painter.device()->logicalDpiY() / 25.4);
}

void ReportPainter::paintItems(QPainter& painter, const QVector<RenderedItem>& items, double pixelsPerMm)
{
    const double s = pixelsPerMm;
    // QPainter sizes point fonts by the device's resolution; this factor makes them follow our scale.
    const double fontScale = s * 25.4 / painter.device()->logicalDpiY();
    const auto px = [&](const QRectF& r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    const auto pen = [&](double points) {
        // The width turns points into mm (1/72 inch) and then into pixels, so 0.5 pt is about 0.18
        // mm. Flat caps stop lines at their ends, so frame sides do not overshoot.
        QPen p(Qt::black, points / 72.0 * 25.4 * s);
        p.setCapStyle(Qt::FlatCap);
        return p;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const RenderedItem& item : items) {
        switch (item.kind) {
        case RenderedItem::Kind::Text: {
            // Empty text draws nothing, and no font is set up for it.
            if (item.text.isEmpty())
                break;
            QFont font(item.font.family);
            font.setPointSizeF(item.font.size * fontScale);
            font.setBold(item.font.bold);
            font.setItalic(item.font.italic);
            font.setUnderline(item.font.underline);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // Padding applies only to boxes wider than 2 mm (four paddings); narrower boxes keep
            // their full width.
            const double pad = item.rect.width() > 4 * kTextPadding ? kTextPadding * s : 0;
            // Padding trims the left and right only; the vertical alignment uses the whole height.
            painter.drawText(px(item.rect).adjusted(pad, 0, -pad, 0), alignment(item), item.text);
            break;
        }
        case RenderedItem::Kind::Line:
            painter.setPen(pen(item.lineWidth));
            painter.drawLine(px(item.rect).topLeft(), px(item.rect).bottomRight());
            break;
        case RenderedItem::Kind::Frame:
            painter.setPen(pen(item.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(px(item.rect));
            break;
        case RenderedItem::Kind::Fill:
            // Fill items are solid black rectangles with no outline.
            painter.fillRect(px(item.rect), Qt::black);
            break;
        case RenderedItem::Kind::Image:
            // The image is stretched to the rect; for pictures, objectItems has already fitted the
            // rect to the aspect ratio.
            painter.drawImage(px(item.rect), item.image);
            break;
        }
    }
    painter.restore();
}

QImage ReportPainter::image(const RenderedPage& page, double dpi)
{
    const double dpm = dpi / 25.4;
    // Each side is the page's mm times dots per mm, rounded, and at least 1 pixel: A4 at 150 dpi
    // gives 1240x1754.
    QImage img(qMax(1, qRound(page.size.width() * dpm)), qMax(1, qRound(page.size.height() * dpm)),
               QImage::Format_RGB32);
    // The image carries its resolution, so the scale paint reads from the device comes out near
    // the requested DPI.
    img.setDotsPerMeterX(qRound(dpm * 1000));
    img.setDotsPerMeterY(qRound(dpm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, page);
    return img;
}
