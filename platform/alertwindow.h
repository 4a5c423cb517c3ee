#pragma once

#include <QFrame>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;

// The small frameless window at the bottom right of the screen that collects alert messages. Messages
// are added one by one and kept for the whole run; the window shows one at a time with its position
// ("2 / 5") and buttons to step through them, and hides itself after a while unless the mouse rests
// on it. It never takes the focus from the window the user works in, and its buttons answer while a modal
// form is open.
class AlertWindow : public QFrame {
    Q_OBJECT
public:
    explicit AlertWindow(QWidget* parent = nullptr);

    void addMessage(const QString& text);
    // Shows the newest message at the bottom right and starts the hide countdown again; without
    // messages it stays hidden.
    void showAlert();

    const QStringList& messages() const { return messages_; }
    int current() const { return current_; }   // index of the message shown; -1 without messages
    QString currentText() const;
    QString positionText() const;               // "2 / 5"
    void next();
    void prior();
    void setHideDelay(int ms) { hideTimer_.setInterval(ms); }
    int hideDelay() const { return hideTimer_.interval(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showCurrent();
    void placeAtBottomRight();

    QLabel* text_ = nullptr;
    QLabel* position_ = nullptr;
    QPushButton* prior_ = nullptr;
    QPushButton* next_ = nullptr;
    QStringList messages_;
    int current_ = -1;
    QTimer hideTimer_;
};
