#pragma once

#include <QObject>
#include <functional>

// Runs `action` in the event loop once the repaints pending now are done: Qt posts them below normal
// priority, so a plain queued call would run first and the screen would wait for work it does not show.
// Nothing runs when `context` is gone by then.
void runAfterPaint(QObject* context, std::function<void()> action);
