#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

// Drives a form's controls as a user does: typing, leaving a box, choosing from a list.
namespace FormDriver {

// The control of that object name; the test ends at once when the form lacks it.
template <typename T>
T* control(const QWidget& form, const QString& name)
{
    T* w = form.findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Key events that carry the text, so Turkish letters go through (QTest::keyClicks refuses them).
inline void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

inline void replaceText(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeInto(e, text);
}

inline void replaceText(QPlainTextEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeInto(e, text);
}

// The control loses the focus to the next one, as Tab does.
inline void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Steps a closed list to an entry with the keyboard, so the list reports the choice as the user's.
inline bool choose(QComboBox* c, const QString& entry)
{
    const int index = c->findText(entry);
    if (index < 0)
        return false;
    if (index == 0 && c->count() > 1) {
        c->setCurrentIndex(1);
        QTest::keyClick(c, Qt::Key_Up);
    } else if (index == 0) {
        c->setCurrentIndex(0);
        emit c->activated(0);
    } else {
        c->setCurrentIndex(index - 1);
        QTest::keyClick(c, Qt::Key_Down);
    }
    return c->currentIndex() == index;
}

}
