#pragma once

#include <QHash>
#include <QObject>

class QAbstractButton;
class QWidget;

// Function keys and Delete press the form's buttons of their captions, each only while its button is
// enabled. Delete is left to a text box that has the focus, so typing never deletes a row.
class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QWidget* form);
    void add(int key, QAbstractButton* button) { buttons_.insert(key, button); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    QHash<int, QAbstractButton*> buttons_;
};
