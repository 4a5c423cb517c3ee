/*
 * Defers an action by posting a custom event to a small helper object parented to the context.
 * When that event arrives, the helper takes the action, schedules its own deletion and runs the
 * action once.
 */
#include "platform/afterpaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
const QEvent::Type RunEvent = QEvent::Type(QEvent::registerEventType());

// A child of the context, so the action and its posted event go with it.
class PendingAction : public QObject {
public:
    PendingAction(QObject* context, std::function<void()> action) : QObject(context), action_(std::move(action)) {}

    bool event(QEvent* e) override
    {
        if (e->type() != RunEvent)
            return QObject::event(e);
        // The action is moved into a local first, so it stays alive even if running it destroys
        // this object.
        const std::function<void()> action = std::move(action_);
        deleteLater();
        action();
        return true;
    }

private:
    std::function<void()> action_;
};
}

void runAfterPaint(QObject* context, std::function<void()> action)
{
    QCoreApplication::postEvent(new PendingAction(context, std::move(action)), new QEvent(RunEvent), Qt::LowEventPriority - 1);
}
