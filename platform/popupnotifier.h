#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// A small frameless note that slides in at the bottom right of the screen with a title, a text and a
// link; clicking the link reports the link text. It stays until it is closed or its link is used, and
// never takes the focus; its close button and link answer while a modal form is open. The title wraps
// and is never cut; a long text scrolls. Several notes stack upwards above the alert window.
class PopupNotifier : public QFrame {
    Q_OBJECT
public:
    explicit PopupNotifier(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setText(const QString& text);
    void setLink(const QString& link);   // the text the link reports and shows
    void setGradient(const QColor& from, const QColor& to);
    void popup(int stackIndex = 0);      // shown above `stackIndex` notes already shown

    QString title() const;
    QString text() const;
    QString link() const { return link_; }
    void clickLink();                    // what a click on the link does

signals:
    void linkClicked(const QString& link);

private:
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QString link_;
};
