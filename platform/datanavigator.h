#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <utility>

#include "platform/dataset.h"   // QPointer needs the complete type
class QAbstractButton;
class QToolButton;

// The row of buttons that moves through a dataset and edits it: first, prior, next, last, insert,
// delete, edit, post, cancel and refresh. Moving, inserting and refreshing post a pending edit first;
// delete asks "Kayıt silinsin mi?" unless told not to. Buttons enable themselves by the dataset's
// state. Errors end the press and show the default error box. A form may lay out its own push buttons
// and have the navigator drive them instead of its row.
class DataNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList hints READ hints WRITE setHints)
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int ButtonCount = Refresh + 1;

    explicit DataNavigator(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }
    void setVisibleButtons(const QList<Button>& buttons);
    // Tooltips in button order, all ten.
    void setHints(const QStringList& hints);
    QStringList hints() const;
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    // The small editors' rules: while a row is edited only post and cancel are enabled, and prior and
    // next follow the dataset's bof and eof flags rather than the row's position.
    void setStrictEditing(bool on);
    // Drives the given buttons instead of the own row, which is dropped and the navigator hidden;
    // buttons not listed are absent.
    void useButtons(const QList<std::pair<Button, QAbstractButton*>>& buttons);

    // One of the own row's buttons; null once useButtons replaced them.
    QToolButton* button(Button b) const;
    void press(Button b);   // what a click does, without the error box

signals:
    void pressed(DataNavigator::Button button);   // after the button's work was done

private:
    void connectButton(QAbstractButton* b, Button which);
    void updateButtons();
    void postPending();

    QPointer<Dataset> dataset_;
    std::array<QAbstractButton*, ButtonCount> buttons_{};   // null where a button is absent
    bool confirmDelete_ = true;
    bool strictEditing_ = false;
};
