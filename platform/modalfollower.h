#pragma once

#include <QObject>

class QWidget;

// Keeps a small window of its own (a note, the alert window) answering while modal forms are open.
// Under a modal form every window that does not belong to it is blocked, so a note shown before the
// form opened could not be closed until the form was. The follower ties the window to the topmost
// modal form as each one opens, and back to the next one (or its own owner) as it closes.
class ModalFollower : public QObject {
public:
    explicit ModalFollower(QWidget* window);   // owned by the window
    ~ModalFollower() override;

    void follow();   // ties the window to the topmost modal form now

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tieTo(QWidget* owner);

    QWidget* window_;
};
