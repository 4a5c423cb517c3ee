#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

// The form key handler, as an application-wide event filter so that the form sees a key before the
// focused control does, whatever control that is. Only keys aimed at the form's own window count, so
// a nested modal form or a message box is left alone.
class FormKeyHandler : public QObject {
    Q_OBJECT
public:
    enum class Keys {
        EnterAndEsc,   // Enter moves the focus to the next control and is swallowed (a focused push
                       // button is pressed instead); Esc closes the form
        EscOnly,       // the smaller forms: Esc closes the form, Enter goes to the control
    };
    // Lives as long as the form (it becomes the filter's parent).
    explicit FormKeyHandler(QWidget* form, Keys keys = Keys::EnterAndEsc);
    // With EnterAndEsc: whether Enter steps on from this focused control; where it does not, the control
    // takes the key itself (a memo's new line). Unset: everywhere.
    void setEnterMoves(std::function<bool(QWidget* focused)> rule) { enterMoves_ = std::move(rule); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    Keys keys_;
    std::function<bool(QWidget*)> enterMoves_;
};

// The numeric key filter of amount and count edits: Backspace, "," and the digits 0 to 9 pass; any
// other key that types a character is swallowed with the system beep. Keys that type nothing
// (arrows, Delete, Enter, Esc, Tab) pass, so editing and the form keys keep working.
class NumericKeyFilter : public QObject {
    Q_OBJECT
public:
    // Installs a filter owned by the edit; `withPoint` lets "." through as well, for boxes whose
    // amounts are typed with thousands points ("1.500").
    static void install(QLineEdit* edit, bool withPoint = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NumericKeyFilter(QObject* parent, bool withPoint) : QObject(parent), withPoint_(withPoint) {}
    bool withPoint_ = false;
};
