/*
 * Shows a modal wait dialog while a server statement runs long. The observer creates the window on
 * the first waiting call, filters out timers and input aimed at anything else, and pumps events so
 * the clock and the stop button stay live. A press on "Durdur" sets a flag that waiting hands back
 * once through takeStop. finished removes the filter and deletes the window, and install registers
 * one observer for the program's lifetime.
 */
#include "platform/serverwaitwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

ServerWaitWindow::ServerWaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ServerWaitWindow"));
    setWindowTitle(QStringLiteral("Lütfen bekleyiniz"));
    setWindowModality(Qt::ApplicationModal);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("beklemeyazisi"));
    auto* note = new QLabel(QStringLiteral("İşlem bitince bu pencere kendiliğinden kapanır. Durdurursanız işlem "
                                           "tamamlanmaz."),
                            this);
    note->setWordWrap(true);
    stop_ = new QPushButton(QStringLiteral("Durdur"), this);
    stop_->setObjectName(QStringLiteral("durdurButton"));
    // Not auto-default, so the button cannot become the dialog's default and Enter does not press
    // Durdur.
    stop_->setAutoDefault(false);
    // stopAsked_ is consumed by takeStop, while stopping_ stays set so that later showElapsed
    // calls leave the "stopping" text in place.
    connect(stop_, &QPushButton::clicked, this, [this] {
        stopAsked_ = true;
        stopping_ = true;
        stop_->setEnabled(false);
        text_->setText(QStringLiteral("Sunucudaki işlem durduruluyor…"));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // Sized for the hour-long form of the text plus 40 pixels, so the dialog does not widen when
    // the clock passes one hour.
    text_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Sunucu işlemi sürdürüyor… 00:00:00")) + 40);
    showElapsed(std::chrono::milliseconds(0));
}

QString ServerWaitWindow::elapsedText(std::chrono::milliseconds elapsed)
{
    const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    // For example, 3723 s gives "1:02:03" and 125 s gives "2:05"; minutes are padded to two digits
    // only when hours are shown.
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void ServerWaitWindow::showElapsed(std::chrono::milliseconds elapsed)
{
    if (!stopping_)
        text_->setText(QStringLiteral("Sunucu işlemi sürdürüyor… ") + elapsedText(elapsed));
}

bool ServerWaitWindow::takeStop()
{
    return std::exchange(stopAsked_, false);
}

// It goes when the wait is over, not before: the statement would go on behind it.
void ServerWaitWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

// Escape would call reject; doing nothing keeps the dialog up until finished deletes it.
void ServerWaitWindow::reject() {}

namespace {
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    // Close counts as input, so no other window can be closed while the wait is up.
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The wait window of the GUI thread. Timer events dropped here are not lost: a timer goes on firing, so
// its next one comes after the wait; input meant for other windows is what their modality refuses anyway.
class WindowObserver : public QObject, public MysqlConnection::WaitObserver {
public:
    bool waiting(std::chrono::milliseconds elapsed) override
    {
        if (!window_) {
            // Parented to the active window; if that parent is destroyed, Qt deletes the dialog
            // with it and the QPointer turns null.
            window_ = new ServerWaitWindow(QApplication::activeWindow());
            qApp->installEventFilter(this);
            window_->show();
        }
        window_->showElapsed(elapsed);
        // Runs the dialog's repaints and the Durdur click. window_ is tested again after this call
        // because an event handled here may have destroyed the dialog.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return window_ && window_->takeStop();
    }

    void finished() override
    {
        qApp->removeEventFilter(this);
        delete window_.data();   // not deleteLater: the wait may have been inside another event's handler
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events other than timers and input always pass, as does everything once no wait window
        // exists.
        if (!window_ || (event->type() != QEvent::Timer && !isInput(event->type())))
            return false;
        // The dialog and its child label and button keep their events through this parent walk.
        for (QObject* o = watched; o; o = o->parent())
            if (o == window_)
                return false;
        // The native QWindow behind the dialog is not its QObject child, so it is matched on its
        // own.
        if (QWindow* w = qobject_cast<QWindow*>(watched); w && window_->windowHandle() == w)
            return false;
        return true;
    }

private:
    QPointer<ServerWaitWindow> window_;
};
}

void ServerWait::install()
{
    // A function-local static, so repeated install calls register the same observer.
    static WindowObserver* observer = new WindowObserver;   // lives as long as the program
    MysqlConnection::setWaitObserver(observer);
}
