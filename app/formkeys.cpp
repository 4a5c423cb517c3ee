/*
 * Two event filters for form keys. FormKeyHandler watches the whole application but acts only on
 * key presses in widgets whose window is its form: Esc closes the form, and in EnterAndEsc mode
 * Enter moves the focus on. NumericKeyFilter sits on one line edit and beeps away printable keys
 * other than digits, the comma and, optionally, the point.
 */
#include "app/formkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {
// focusNextPrevChild() is protected; a member pointer named through a subclass reaches it legally.
struct FocusAccess : QWidget {
    using QWidget::focusNextPrevChild;
};

void focusNextControl(QWidget* form)
{
    bool (QWidget::*next)(bool) = &FocusAccess::focusNextPrevChild;
    (form->*next)(true);
}
}

FormKeyHandler::FormKeyHandler(QWidget* form, Keys keys)
    : QObject(form), form_(form), keys_(keys)
{
    // The filter is application-wide so that the form sees a key before the focused control does.
    // Qt removes the filter when this child object dies with the form.
    qApp->installEventFilter(this);
}

bool FormKeyHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Keys in a nested dialog or message box belong to another window, so they pass through.
    if (widget->window() != form_)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        form_->close();
        return true;
    }
    if (keys_ == Keys::EnterAndEsc && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (qobject_cast<QPushButton*>(widget))
            return false;   // a focused button takes Enter as a press, not as a step past it
        if (enterMoves_ && !enterMoves_(widget))
            return false;
        focusNextControl(form_);
        return true;
    }
    return false;
}

void NumericKeyFilter::install(QLineEdit* edit, bool withPoint)
{
    edit->installEventFilter(new NumericKeyFilter(edit, withPoint));
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Backspace is let through explicitly, before the printable-text check runs.
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;   // types nothing: navigation, Enter, Esc, Tab, control combinations
    const QChar c = text.at(0);
    // Only single-character texts can pass, so a composed multi-character text is beeped away.
    if (text.size() == 1
        && (c == QLatin1Char(',') || (withPoint_ && c == QLatin1Char('.')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
        return false;
    QApplication::beep();
    return true;
}
