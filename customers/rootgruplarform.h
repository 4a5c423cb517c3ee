#pragma once

#include <QDialog>
#include <memory>

class DataNavigator;
namespace Ui {
class Trootgruplarform;
}

// Customer roots (`rootgruplar`), the list behind the customer's `root` text, kept row by row through the
// grid, two bound edits and the navigator.
class Trootgruplarform : public QDialog {
    Q_OBJECT
public:
    explicit Trootgruplarform(QWidget* parent = nullptr);
    ~Trootgruplarform() override;

    void FormShow();
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Trootgruplarform> ui;
    DataNavigator* navigator = nullptr;
};
