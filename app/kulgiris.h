#pragma once

#include "app/workstationsettings.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QTimer;
namespace Ui {
class Tkulgiris;
}

// The login form: lists the companies, reconnects with the chosen one, checks the user and shows the
// main window modally. A countdown ends the program when nobody logs in within 50 seconds.
class Tkulgiris : public QDialog {
    Q_OBJECT
public:
    explicit Tkulgiris(QWidget* parent = nullptr);
    ~Tkulgiris() override;

    // Handlers, named after their component and event; the timer's is called directly by tests.
    void FormShow();
    void DBAdvGrid1RowChanged();
    void Timer1Timer();
    void XiButton1Click();
    void XiButton2Click();
    void Image2Click();

    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Tkulgiris> ui;
    std::optional<WorkstationSettings> ayarini;
    // The selected company's database and credentials.
    QString secilivt;
    QString secilikullanici;
    QString secilisifre;
    int hatalideneme = 0;   // failed attempts since the form was created
};
