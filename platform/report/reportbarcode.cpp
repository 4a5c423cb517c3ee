/*
 * Turns barcode data into display-list items. zint encodes the data into a vector symbol in its
 * own units, and each bar rectangle then becomes a Fill item and each human-readable string a Text
 * item. Both are scaled separately in x and y to fill the target rectangle, so the aspect ratio is
 * not kept. On failure the result is an empty list with zint's message in `error`.
 */
#include "platform/report/reportbarcode.h"

#include <memory>
#include <zint.h>

QVector<RenderedItem> ReportBarcode::render(BarcodeType type, const QString& data, const QRectF& rect, bool showText,
                                            QString* error)
{
    // The deleter frees the symbol on every return path, including the early failures.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        *error = QStringLiteral("zint başlatılamadı");
        return {};
    }
    // Any type other than Ean13 is encoded as Code 128.
    symbol->symbology = type == BarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText ? 1 : 0;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
    // Results below ZINT_ERROR (warnings) still render. A missing or zero-size vector also fails,
    // which keeps the divisions below from dividing by zero.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    const zint_vector* v = symbol->vector;
    // These are millimetres per zint unit: a symbol 100 units wide in a 40 mm rectangle gives sx =
    // 0.4.
    const double sx = rect.width() / v->width;
    const double sy = rect.height() / v->height;
    QVector<RenderedItem> items;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        RenderedItem bar;
        bar.kind = RenderedItem::Kind::Fill;
        bar.rect = QRectF(rect.x() + r->x * sx, rect.y() + r->y * sy, r->width * sx, r->height * sy);
        items.append(bar);
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        // zint gives the baseline and the horizontal anchor; the box reaches one em above the baseline.
        RenderedItem t;
        t.kind = RenderedItem::Kind::Text;
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double em = s->fsize * sy;
        // When zint gives no width, the string is taken as fsize per character.
        const double width = (s->width > 0 ? s->width : s->fsize * s->length) * sx;
        const double anchorX = rect.x() + s->x * sx;
        // halign 1 anchors the left edge and 2 the right; anything else centres. For example, a
        // centre anchor at 20 mm with a 10 mm width gives left = 15.
        const double left = s->halign == 1 ? anchorX : s->halign == 2 ? anchorX - width : anchorX - width / 2;
        t.rect = QRectF(left, rect.y() + s->y * sy - em, width, em * 1.25);
        t.hAlign = s->halign == 1 ? HAlign::Left : s->halign == 2 ? HAlign::Right : HAlign::Center;
        t.vAlign = VAlign::Bottom;
        // Converts the em from mm to points: a 3 mm em becomes about 8.5 pt.
        t.font.size = em * 72.0 / 25.4;
        items.append(t);
    }
    return items;
}
