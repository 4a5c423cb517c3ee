#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
namespace Ui {
class Tceksenetform;
}

// "Çek & Senet İşlemleri Ekranı": the register of cheques and promissory notes in `ceksenetler`,
// entered and edited through bound controls, each tied to the customer chosen on the picker page.
// It keeps records only: nothing here posts to the accounts, cash boxes or banks.
class Tceksenetform : public QDialog {
    Q_OBJECT
public:
    explicit Tceksenetform(QWidget* parent = nullptr);
    ~Tceksenetform() override;

    enum Islem { Gezinme = 0, Yeni = 1, Duzenle = 2 };
    int islemmodu = Gezinme;   // 1 new, 2 edit; 0 while browsing

    void FormShow();
    void AdvGlowButton1Click();   // "YENİ ALINAN ÇEK - SENET"
    void AdvGlowButton2Click();   // "ÇEK - SENET DÜZENLE"
    void AdvGlowButton3Click();   // "KAYDET"
    void AdvGlowButton8Click();   // "KAPAT"
    void XiButton1Click();        // "CARİ SEÇ"
    void XiButton2Click();        // "SORGULA", and typing in the picker's boxes
    void XiButton3Click();        // "ONAYLA", and a double click on the picker's list
    void XiButton4Click();        // "VAZGEÇ"

    void duzenlememodu(bool acik);   // edit mode (true) or browse mode

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sayfagoster(bool cariSecme);
    void bekleyendegisiklik();
    void tutaral();
    QList<QLineEdit*> kayitkutulari() const;

    std::unique_ptr<Ui::Tceksenetform> ui;
};
