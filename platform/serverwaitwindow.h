#pragma once

#include "platform/mysqlconnection.h"

#include <QDialog>
#include <chrono>

class QLabel;
class QPushButton;

// What a workstation shows while the server runs one of its statements past the bound: the time so far,
// and "Durdur", which stops the statement on the server. It closes by itself when the wait is over.
class ServerWaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit ServerWaitWindow(QWidget* parent = nullptr);

    void showElapsed(std::chrono::milliseconds elapsed);
    // Whether "Durdur" was pressed since the last call.
    bool takeStop();

    // "0:25", "12:03", "1:02:03".
    static QString elapsedText(std::chrono::milliseconds elapsed);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* text_;
    QPushButton* stop_;
    bool stopAsked_ = false;
    bool stopping_ = false;
};

namespace ServerWait {
// Makes the wait window the observer of the calling thread's statements (the program's GUI thread).
// While it is up it is application-modal and runs the event loop for itself only: timers and input meant
// for other windows are held back, so nothing else starts a statement on the waiting connection.
void install();
}
