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

void ScreenFit::fit(QWidget& window)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QSize limit = room(window);
    const QSize size = window.size().boundedTo(limit);
    if (size != window.size())
        window.resize(size);
}
