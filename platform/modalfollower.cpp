#include "platform/modalfollower.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

ModalFollower::ModalFollower(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

ModalFollower::~ModalFollower()
{
    qApp->removeEventFilter(this);
}

bool ModalFollower::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
        return false;
    if (widget == window_) {
        if (type == QEvent::Show)
            follow();
    } else if (widget->isModal()) {
        if (type == QEvent::Show) {
            tieTo(widget);   // before the form's own loop starts, so the window answers at once
        } else {
            follow();
            // The form leaves the modal stack while it hides; look again once it has.
            QTimer::singleShot(0, this, [this] { follow(); });
        }
    }
    return false;
}

void ModalFollower::follow()
{
    QWidget* owner = QApplication::activeModalWidget();
    if (owner && !owner->isVisible())
        owner = nullptr;
    if (!owner && window_->parentWidget())
        owner = window_->parentWidget()->window();
    tieTo(owner);
}

void ModalFollower::tieTo(QWidget* owner)
{
    QWindow* own = window_->windowHandle();
    if (!own || owner == window_)
        return;
    QWindow* target = owner ? owner->windowHandle() : nullptr;
    if (owner && !target)
        return;   // not created yet: its show comes through here again
    if (own->transientParent() != target)
        own->setTransientParent(target);
}
