#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// The error boundary of a user action. Qt does not carry exceptions through its event loop, so every
// handler is connected through guarded(...):
//     connect(btn, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
// A DbError, a std::exception or anything else thrown by the handler ends the action and shows the
// default error box (caption "Hata", the server's or exception's message). Handlers that show a
// documented message of their own catch narrowly inside.

// Runs the action inside the boundary; false when it caught something. Before anything, the outcome of a
// write the server could not be asked about is told once it can be (see CommitMark), and then the
// action does not run: false too.
bool runGuarded(const std::function<void()>& action);

// What the error box says for a lock conflict (the server's deadlock or lock wait timeout) that reaches
// the boundary, in place of the server's English words. By then every transaction the action opened has
// been rolled back. Given by the program at start; without it the server's text is shown.
void setLockConflictText(const QString& text);

// How many guarded actions are running now, one inside the other: a handler that finds more than its
// own level knows it was reached from inside another handler (a modal form, a processEvents call).
int guardDepth();

template <typename Handler>
class Guarded {
public:
    explicit Guarded(Handler handler) : handler_(std::move(handler)) {}

    // Constrained, so that Qt connects it with as many of a signal's arguments as the handler takes.
    template <typename... Args>
        requires std::invocable<Handler&, Args...>
    void operator()(Args&&... args)
    {
        runGuarded([&] { std::invoke(handler_, std::forward<Args>(args)...); });
    }

private:
    Handler handler_;
};

template <typename Handler>
Guarded<std::decay_t<Handler>> guarded(Handler&& handler)
{
    return Guarded<std::decay_t<Handler>>(std::forward<Handler>(handler));
}
