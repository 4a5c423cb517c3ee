#pragma once

#include "app/formkeys.h"

#include <QDialog>
#include <QString>

class Dataset;
class DataNavigator;

// What the definition lists of the stock and service screens share: a grid, one data-aware edit per column
// and a navigator over one data-module dataset, with no SQL of their own beyond the plain select of
// the whole table that every showing runs.
class DefinitionListForm : public QDialog {
    Q_OBJECT
public:
    Dataset& liste() const { return *liste_; }
    virtual void FormShow();

protected:
    explicit DefinitionListForm(QWidget* parent);
    // Called by the subclass once its layout is set up.
    void kur(Dataset& liste, const QString& select, DataNavigator* navigator, FormKeyHandler::Keys keys);
    void showEvent(QShowEvent* event) override;

private:
    Dataset* liste_ = nullptr;
    QString select_;
};
