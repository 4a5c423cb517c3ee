#pragma once

#include <QDialog>
#include <memory>

class DataNavigator;
namespace Ui {
class Tcarigrupform;
}

// Customer groups (`carigruplar`), the list behind the customer's `grup` text, kept row by row through the
// grid, two bound edits and the navigator. Closing also closes the shared customer list, which the
// customer card queries again.
class Tcarigrupform : public QDialog {
    Q_OBJECT
public:
    explicit Tcarigrupform(QWidget* parent = nullptr);
    ~Tcarigrupform() override;

    void FormShow();
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tcarigrupform> ui;
    DataNavigator* navigator = nullptr;
};
