#pragma once

#include <QSize>

class QWidget;

// A window never opens larger than the screen it opens on: a form designed larger is brought down to
// the screen's free area, less a title bar, and its layout (scrolling inside where the design needs
// more) deals with the rest. A window shown maximised takes the screen as it is; one still to be shown
// maximised is given the screen's room as its own size, as no window manager may be there to maximise it.
namespace ScreenFit {
// The largest client area a window may have on its screen.
QSize room(const QWidget& window);
void fit(QWidget& window);
}
