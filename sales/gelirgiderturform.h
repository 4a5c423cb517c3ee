#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tgelirgiderturform;
}

// "Gelir Gider Türleri": the income and expense types of `ggturleri`, edited directly through the
// grid, two data-bound edits and a navigator.
class Tgelirgiderturform : public QDialog {
    Q_OBJECT
public:
    explicit Tgelirgiderturform(QWidget* parent = nullptr);
    ~Tgelirgiderturform() override;

    void FormShow();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tgelirgiderturform> ui;
};
