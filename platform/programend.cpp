/*
 * Holds a process-wide ended flag and an optional replacement handler in one function-local State.
 * request() sets the flag, then calls the handler if one is set, or else rejects every visible
 * dialog and exits the event loop.
 */
#include "platform/programend.h"

#include <QApplication>
#include <QDialog>
#include <utility>

namespace {
struct State {
    bool ended = false;
    std::function<void()> handler;
};

State& state()
{
    static State s;
    return s;
}

void closeModalForms()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* form = qobject_cast<QDialog*>(w);
        if (form && form->isVisible())
            form->done(QDialog::Rejected);
    }
}

void endForReal()
{
    closeModalForms();
    // Leaves every loop of this thread, nested modal loops included.
    QCoreApplication::exit(0);
}
}

void ProgramEnd::request()
{
    state().ended = true;
    // The handler is copied first, so a handler that calls reset() does not destroy itself while
    // it runs.
    if (const auto handler = state().handler)
        handler();
    else
        endForReal();
}

bool ProgramEnd::ended()
{
    return state().ended;
}

void ProgramEnd::setHandler(std::function<void()> handler)
{
    state().handler = std::move(handler);
}

void ProgramEnd::reset()
{
    state() = State();
}
