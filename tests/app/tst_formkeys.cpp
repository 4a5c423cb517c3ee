/*
 * Checks `FormKeyHandler` and `NumericKeyFilter` by sending key events straight to widgets. `Form`
 * builds a dialog of two edits, a check box and a default button, installs a handler in one of its
 * `Keys` modes, and shows it. Each test waits for the dialog to become active, sets focus, types
 * through `type`, then checks where focus went, what `QSignalSpy` counted and whether the dialog
 * closed. The numeric tests need no dialog: they filter a lone `QLineEdit` and compare its text.
 */
#include "app/formkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// A control that takes every key it gets, as an editing grid does: the form must see keys first.
class GreedyEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepts without calling the base class, so the edit itself does nothing with any key. Focus
    // leaving it on Enter therefore shows that the handler acted before the control did.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
};

// A form as the screens build them: two edits, a check box and a button, in tab order.
struct Form {
    QDialog dialog;
    // The widgets are children of the dialog, created in their layout order, which also gives the
    // default tab order first → second → box → button.
    QLineEdit* first = new QLineEdit(&dialog);
    QLineEdit* second = new GreedyEdit(&dialog);
    QCheckBox* box = new QCheckBox(&dialog);
    QPushButton* button = new QPushButton(QStringLiteral("Kaydet"), &dialog);

    explicit Form(FormKeyHandler::Keys keys)
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(button)})
            layout->addWidget(w);
        // A default button, so the Enter tests can prove the key never reached it.
        button->setDefault(true);
        // Parented to the dialog and deleted with it.
        new FormKeyHandler(&dialog, keys);
        dialog.show();
        dialog.activateWindow();
    }
};

// A key as the keyboard types it, text included (QTest refuses letters such as ş).
void type(QWidget* w, int key, const QString& text = QString())
{
    // `sendEvent` delivers synchronously to `w` itself, whatever holds focus, so both events can
    // live on the stack. Filters installed on `w` see them first.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}
}

class FormKeysTest : public QObject {
    Q_OBJECT

private slots:
    void enterMovesToTheNextControl_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        // Return and keypad Enter must behave alike.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterMovesToTheNextControl()
    {
        QFETCH(int, key);
        Form form(FormKeyHandler::Keys::EnterAndEsc);
        QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
        QSignalSpy returned(form.first, &QLineEdit::returnPressed);
        QSignalSpy saved(form.button, &QPushButton::clicked);
        form.first->setFocus();

        type(form.first, key, QStringLiteral("\r"));
        QCOMPARE(form.dialog.focusWidget(), form.second);
        // Typed at `GreedyEdit`, so the move to the box can only come from the handler.
        type(form.second, key, QStringLiteral("\r"));
        QCOMPARE(form.dialog.focusWidget(), form.box);

        QCOMPARE(returned.size(), 0);   // swallowed: the edit never saw it
        QCOMPARE(saved.size(), 0);      // nor did the dialog's default button
        // Enter neither accepted nor closed the dialog.
        QVERIFY(form.dialog.isVisible());
    }

    void enterOnAFocusedButtonPressesIt()
    {
        Form form(FormKeyHandler::Keys::EnterAndEsc);
        QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
        QSignalSpy saved(form.button, &QPushButton::clicked);
        form.button->setFocus();
        type(form.button, Qt::Key_Return, QStringLiteral("\r"));
        // Pressed exactly once: the handler neither swallowed Enter here nor let it click twice.
        QCOMPARE(saved.size(), 1);
    }

    void escClosesTheForm_data()
    {
        QTest::addColumn<bool>("escOnly");
        QTest::newRow("form key handler") << false;
        QTest::newRow("second variant") << true;
    }
    void escClosesTheForm()
    {
        QFETCH(bool, escOnly);
        Form form(escOnly ? FormKeyHandler::Keys::EscOnly : FormKeyHandler::Keys::EnterAndEsc);
        QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
        // Esc is typed into the edit that would swallow it, so closing proves the handler saw it
        // first.
        form.second->setFocus();
        type(form.second, Qt::Key_Escape, QStringLiteral("\x1b"));
        QVERIFY(!form.dialog.isVisible());
        // Esc rejects rather than accepts the form.
        QCOMPARE(form.dialog.result(), int(QDialog::Rejected));
    }

    void theSecondVariantLeavesEnterToTheControl()
    {
        Form form(FormKeyHandler::Keys::EscOnly);
        QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
        QSignalSpy returned(form.first, &QLineEdit::returnPressed);
        form.first->setFocus();
        type(form.first, Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(returned.size(), 1);
        // In `EscOnly` mode focus stays put and the edit's own Return signal fires.
        QCOMPARE(form.dialog.focusWidget(), form.first);
    }

    void keysOfANestedFormAreLeftToIt()
    {
        Form outer(FormKeyHandler::Keys::EnterAndEsc);
        QVERIFY(QTest::qWaitForWindowActive(&outer.dialog));
        outer.first->setFocus();
        // Declared after `outer`, so it is destroyed first at scope end and removes itself from
        // the outer dialog before that dialog goes.
        auto inner = std::make_unique<QDialog>(&outer.dialog);
        auto* edit = new QLineEdit(inner.get());
        inner->show();
        inner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(inner.get()));
        edit->setFocus();

        type(edit, Qt::Key_Return, QStringLiteral("\r"));
        type(edit, Qt::Key_Escape, QStringLiteral("\x1b"));
        QVERIFY(outer.dialog.isVisible());
        // Outer still open with its focus unchanged: neither key from the inner dialog acted on
        // it.
        QCOMPARE(outer.dialog.focusWidget(), outer.first);
    }

    void numericFilter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // Each row starts from "12,5" with the cursor at its end. Digits and a comma are inserted
        // (a second comma too) and backspace deletes. Letters, '.', '-', blanks and a digit
        // outside 0–9 are dropped.
        QTest::newRow("digit") << int(Qt::Key_7) << "7" << "12,57";
        QTest::newRow("zero") << int(Qt::Key_0) << "0" << "12,50";
        QTest::newRow("comma") << int(Qt::Key_Comma) << "," << "12,5,";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << "12,";
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << "12,5";
        QTest::newRow("Turkish letter") << int(Qt::Key_unknown) << "ş" << "12,5";
        QTest::newRow("full stop") << int(Qt::Key_Period) << "." << "12,5";
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << "12,5";
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << "12,5";
        QTest::newRow("Arabic-Indic digit") << int(Qt::Key_unknown) << QString(QChar(0x0663)) << "12,5";
    }
    void numericFilter()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QLineEdit edit;
        NumericKeyFilter::install(&edit);
        edit.setText(QStringLiteral("12,5"));
        // Position 4 is the end of "12,5".
        edit.setCursorPosition(4);
        type(&edit, key, text);
        QCOMPARE(edit.text(), result);
    }

    void numericFilterKeepsEditingKeys()
    {
        QLineEdit edit;
        NumericKeyFilter::install(&edit);
        edit.setText(QStringLiteral("123"));
        edit.setCursorPosition(3);
        // Left puts the cursor before '3' and Delete removes it, giving "12". Keys without text
        // pass the filter.
        type(&edit, Qt::Key_Left);
        type(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(FormKeysTest)
#include "tst_formkeys.moc"
