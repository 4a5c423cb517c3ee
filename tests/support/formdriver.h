#pragma once

#include "tests/support/companyfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// What a user does to a form beyond typing (see companyfixture.h): leaving a box, choosing from a list.
namespace FormDriver {

// Replaces the text of a box that takes digits and the comma only (where Ctrl+A as the test sends it
// would be filtered out), then types the new text.
inline void overwrite(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text);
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
