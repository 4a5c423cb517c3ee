#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>

class Dataset;
class QToolButton;

// The row of buttons that moves through a dataset and edits it: first, prior, next, last, insert,
// delete, edit, post, cancel and refresh. Moving, inserting and refreshing post a pending edit first;
// delete asks "Kayıt silinsin mi?" unless told not to. Buttons enable themselves by the dataset's
// state. Errors end the press and show the default error box.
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

    QToolButton* button(Button b) const { return buttons_[b]; }
    void press(Button b);   // what a click does, without the error box

signals:
    void pressed(DataNavigator::Button button);   // after the button's work was done

private:
    void updateButtons();
    void postPending();

    QPointer<Dataset> dataset_;
    std::array<QToolButton*, ButtonCount> buttons_{};
    bool confirmDelete_ = true;
};
