#pragma once

#include <QDialog>
#include <QString>

class Dataset;

// The customer group and root editors: one name list kept row by row through a grid, two bound edits
// and a navigator over the form's push buttons "DBNavigator1Prior" ... "DBNavigator1Refresh".
class GroupListEditor : public QDialog {
    Q_OBJECT
public:
    void FormShow();
    // Drops an edit not posted through the navigator.
    virtual void FormClose();

    void done(int result) override;

protected:
    explicit GroupListEditor(QWidget* parent) : QDialog(parent) {}
    // Called once the form's widgets are set up.
    void setUp(Dataset& list, const QString& table);
    Dataset& list() const { return *list_; }

    void showEvent(QShowEvent* event) override;

private:
    Dataset* list_ = nullptr;
    QString table_;
};
