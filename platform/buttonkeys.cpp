/*
 * Maps keys to buttons of one form through an application-wide event filter. An unmodified key
 * press in any widget of that form's window clicks the mapped button and is consumed.
 */
#include "platform/buttonkeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

ButtonKeys::ButtonKeys(QWidget* form) : QObject(form), form_(form)
{
    // Installed on the application rather than the form, so key presses are seen before the
    // focused child widget handles them.
    qApp->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != form_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    QAbstractButton* button = buttons_.value(key->key());
    if (!button)
        return false;
    if (key->key() == Qt::Key_Delete
        && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
            || qobject_cast<QAbstractSpinBox*>(widget)))
        return false;
    if (!button->isEnabled() || button->isHidden())
        return false;
    button->click();
    return true;
}
