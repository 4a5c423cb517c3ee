/*
 * Turns one report object into drawing items in page millimetres. A text gives a text item plus up
 * to four frame lines; a line gives a line; a rectangle gives an outline. A picture is scaled to
 * fit its box, and a barcode is drawn by ReportBarcode or replaced by an error text. The caller
 * decides where rect lies; ReportPainter draws the result.
 */
#include "platform/report/reportobjectitems.h"

#include "platform/report/reportbarcode.h"

namespace {
RenderedItem line(const QPointF& a, const QPointF& b, double width)
{
    // The two ends are kept as the corners of rect. QRectF(a, b) does not normalise, so topLeft()
    // stays a and bottomRight() stays b, even for a line rising to the right.
    RenderedItem item;
    item.kind = RenderedItem::Kind::Line;
    item.rect = QRectF(a, b);
    item.lineWidth = width;
    return item;
}

QRectF fitted(const QSizeF& image, const QRectF& box)
{
    // The largest size with the image's aspect ratio inside the box, centred both ways. A 200x100
    // image in a 40x40 box becomes 40x20, 10 mm down.
    const QSizeF s = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - s.width()) / 2, box.y() + (box.height() - s.height()) / 2, s.width(),
                  s.height());
}
}

QVector<RenderedItem> objectItems(const ReportObject& o, const QRectF& rect, const QString& text, const QImage& picture,
                                  const QVariant& number)
{
    QVector<RenderedItem> items;
    switch (o.kind) {
    case ObjectKind::Text: {
        RenderedItem t;
        t.kind = RenderedItem::Kind::Text;
        t.rect = rect;
        t.text = text;
        // Alongside the evaluated text, the item keeps the raw value and the object's format.
        t.number = number;
        t.format = o.format;
        t.font = o.font;
        t.hAlign = o.hAlign;
        t.vAlign = o.vAlign;
        t.wordWrap = o.wordWrap;
        items.append(t);
        // Each frame side is a separate line on the text's rect, added after the text item with
        // the object's line width.
        if (o.frame.left)
            items.append(line(rect.topLeft(), rect.bottomLeft(), o.lineWidth));
        if (o.frame.top)
            items.append(line(rect.topLeft(), rect.topRight(), o.lineWidth));
        if (o.frame.right)
            items.append(line(rect.topRight(), rect.bottomRight(), o.lineWidth));
        if (o.frame.bottom)
            items.append(line(rect.bottomLeft(), rect.bottomRight(), o.lineWidth));
        break;
    }
    case ObjectKind::Line:
        items.append(line(rect.topLeft(), rect.bottomRight(), o.lineWidth));
        break;
    case ObjectKind::Rectangle: {
        // A rectangle reuses the line helper for its corners and is then retyped as Frame, which
        // the painter outlines without fill.
        RenderedItem r = line(rect.topLeft(), rect.bottomRight(), o.lineWidth);
        r.kind = RenderedItem::Kind::Frame;
        items.append(r);
        break;
    }
    case ObjectKind::Picture: {
        // Without a picture nothing is drawn, so a missing file leaves the space blank.
        if (picture.isNull())
            break;
        RenderedItem p;
        p.kind = RenderedItem::Kind::Image;
        p.rect = fitted(picture.size(), rect);
        p.image = picture;
        items.append(p);
        break;
    }
    case ObjectKind::Barcode: {
        // The data is trimmed, and blank data draws nothing rather than an error box.
        const QString data = text.trimmed();
        if (data.isEmpty())
            break;
        QString error;
        // render fills the list; an empty list means the data could not be drawn as this barcode
        // type.
        items = ReportBarcode::render(o.barcode, data, rect, o.showText, &error);
        if (!items.isEmpty())
            break;
        // One bad code must not stop a sheet of labels: the box says what is wrong instead.
        RenderedItem t;
        t.kind = RenderedItem::Kind::Text;
        t.rect = rect;
        t.text = QStringLiteral("Geçersiz barkod: %1").arg(data);
        // 6 pt with word wrap, so the message fits inside small label boxes.
        t.font.size = 6;
        t.wordWrap = true;
        items.append(t);
        break;
    }
    }
    return items;
}
