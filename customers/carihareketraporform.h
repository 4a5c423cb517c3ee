#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCarihareketraporform;
}

// "Toplu Cari Hareket Raporu": the movements of many customers over `cariquery`, filtered by code,
// name, company, group and a date range, with an Excel export.
class TCarihareketraporform : public QDialog {
    Q_OBJECT
public:
    explicit TCarihareketraporform(QWidget* parent = nullptr);
    ~TCarihareketraporform() override;

    void XiButton1Click();   // "Carileri Sorgula"
    void XiButton2Click();   // "Excele Aktar"

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TCarihareketraporform> ui;
    bool acildi = false;
};
