#include "platform/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
constexpr int TitleBarRoom = 32;

QScreen* screenOf(const QWidget& window)
{
    if (const QWidget* parent = window.parentWidget())
        if (QScreen* s = parent->screen())
            return s;
    QScreen* s = window.screen();
    return s ? s : QGuiApplication::primaryScreen();
}
}

QSize ScreenFit::room(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QSize available = screen->availableGeometry().size();
    // The frame is known once a window manager has framed the window; at least a title bar's room is kept.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return available - QSize(std::max(frame.width(), 0), std::max(frame.height(), TitleBarRoom));
}

// A form to be shown maximised takes the screen's room as its own size: without a window manager that
// maximises it, it opens at that size, neither larger than the screen nor narrower than the screen allows.
void ScreenFit::fit(QWidget& window)
{
    const Qt::WindowStates state = window.windowState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (window.isVisible() && (state & large))
        return;
    const QSize limit = room(window);
    const QSize size = (state & large) ? limit : window.size().boundedTo(limit);
    if (size == window.size())
        return;
    // A maximised window keeps the size it had when it was maximised as the one it returns to.
    if (state & large)
        window.setWindowState(state & ~large);
    window.resize(size);
    if (state & large)
        window.setWindowState(state);
}
