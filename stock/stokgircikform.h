#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tstokgircikform;
}

// "Stok Giriş - Çıkış İşlemleri": one manual stock entry or exit of one card, in any of its units; the
// movement and the card's new quantity are written together or not at all.
class Tstokgircikform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int secilistok MEMBER secilistok)
    Q_PROPERTY(int islemtipi MEMBER islemtipi)
public:
    explicit Tstokgircikform(QWidget* parent = nullptr);
    ~Tstokgircikform() override;

    int secilistok = 0;   // stokkartlar.Id
    int islemtipi = 1;    // 1 entry, 2 exit

    void FormShow();
    void depogetir();
    void birimgetir();
    void miktarEditExit();     // also on a change of the unit
    void urunFiyatiEditExit();
    void hesapla();
    void depoEkleButtonClick();
    void kaydetButtonClick();  // "KAYDET - F4"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool miktarKontrol();   // false after "Lütfen Stok Hareket Adeti Giriniz"
    void temelMiktarGetir();

    std::unique_ptr<Ui::Tstokgircikform> ui;
};
