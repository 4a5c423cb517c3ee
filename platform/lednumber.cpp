#include "platform/lednumber.h"

#include "platform/amount.h"
#include "platform/turkishformats.h"

#include <QFontMetrics>
#include <QPainter>

LedNumber::LedNumber(QWidget* parent) : QLCDNumber(parent) {}

void LedNumber::showQuantity(const Amount& quantity)
{
    text_ = TurkishFormat::quantity(quantity);
    display(quantity.toDouble());   // value() and intValue() as QLCDNumber gives them
    update();
}

void LedNumber::paintEvent(QPaintEvent* event)
{
    if (text_.isEmpty()) {
        QLCDNumber::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(4, 2, -4, -2);
    QFont f = font();
    f.setBold(true);
    f.setStyleHint(QFont::Monospace);
    // As large as the display's height allows, smaller when the text would not fit its width.
    int size = qMax(8, r.height() * 4 / 5);
    f.setPixelSize(size);
    while (size > 8 && QFontMetrics(f).horizontalAdvance(text_) > r.width()) {
        size -= 1;
        f.setPixelSize(size);
    }
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text_);
}
