#pragma once

#include "app/installation.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tvtform;
}

// "Veritabanı Kurulumu": installs a company database on a server, or connects a further workstation
// to one. The work itself is the Installation's; the form holds the inputs and the progress list.
class Tvtform : public QDialog {
    Q_OBJECT
public:
    explicit Tvtform(QWidget* parent = nullptr);
    ~Tvtform() override;

    void FormShow();
    void XiButton1Click();   // "Dosyayı Seç"
    void XiButton2Click();   // "Veritabanı Kurulumuna Başla"
    void XiButton3Click();   // "Bağlantı Kur"
    void RzEdit5Exit();

    // The keys the company-code box accepts: editing keys and the letters of a code.
    static bool companyCodeKeyAllowed(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InstallationInput serverInput() const;

    std::unique_ptr<Ui::Tvtform> ui;
    Installation installation_;
};
