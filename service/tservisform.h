#pragma once

#include "platform/amount.h"
#include "platform/dataset.h"
#include "service/servicemessages.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace Ui {
class Ttservisform;
}

// "Teknik Servis": devices customers bring in for repair. The customer page picks the customer and lists
// their jobs; the job page receives a new job (with its six-digit service code and the operations priced
// from the price list), edits, deletes and prints it; the closing panel charges it; the messages page
// notifies the customer. Jobs are written by `sqlcalistir`.
class Ttservisform : public QDialog {
    Q_OBJECT
    // Set by an opener that positions the form on a customer (and one of their jobs) before it shows.
    Q_PROPERTY(int ckodu MEMBER ckodu)
    Q_PROPERTY(int servisid MEMBER servisid)
public:
    explicit Ttservisform(QWidget* parent = nullptr);
    ~Ttservisform() override;

    int ckodu = 0;      // the customer (cari.id) to stand on when the form shows; 0: the whole list
    int servisid = 0;   // a job of that customer to show on the job page; 0: none

    // "Yeni Kayıt" (new job), "Düzenle" (editing the current job), "Vazgeç" (cancelling), empty (browsing).
    QString kayitmodu;
    // Totals of the operations picked on the job page and for the closing; a shown job starts them at its
    // price, a new job at 0.
    Amount girisfiyati, kapanisfiyati;

    void sqlcalistir(int mode);
    void islemler(const QString& gecis);   // "Yeni Kayıt", "Düzenle", "Kaydet", "Vazgeç", "Sil"
    int kayitkontrol() const;              // 1: the required fields are filled, 2: not
    void bilgidoldur();
    void serviskodu();
    // The six-digit code of a drawn number: a shorter one is padded with "4"s, a longer one cut; empty
    // for 0, which is drawn again.
    static QString kodMetni(quint32 sayi);
    std::function<quint32()> kodCek;   // draws below 999999999; tests put a sequence of their own here
    int istatistikal(int tur);
    void kilitle();
    void Aktifet();

    // Part of the price list and device types.
    void cihazturugetir();
    void islemturugetir();
    void servisislemgetir(const QString& islemturu);
    void cihazadiara();

    // The closing panel.
    void kasagetir();
    void bankagetir();

    // The messages page: to the current customer, about the job they stand on.
    void emailgonder(const QString& metin);
    void telefonkaydet(const QString& metin);

    // --- handlers, named after their controls ---
    void yeniServisButtonClick();    // "Yeni Servis Girişi - F1"
    void duzenleButtonClick();       // "Servisi Düzenle  - F3"
    void silButtonClick();           // "Servisi Sil  - F4"
    void kaydetButtonClick();        // "Servisi Kaydet - F2"
    void vazgecButtonClick();        // "Kayıttan Vazgeç - F5"
    void servisGirisFormuButtonClick();
    void servisCikisFormuButtonClick();
    void urunTuruEkleButtonClick();  // "Ürün Türü Ekle"
    void islemListesiDblClick(const QString& islem);
    void iskontoChange();
    void cihazadiChange();
    void cariDegisti();
    void isGridDblClick();
    void servisIslemleButtonClick();      // "Servis İşlemle": the closing panel
    void odemeTuruChange();
    void kIslemListesiDblClick(const QString& islem);
    void iskontoTutariChange();
    void servisiKapatButtonClick();       // "Servisi Kapat"
    void servisiAcikBirakButtonClick();   // "Servisi Açık Bırak"
    void islemdenVazgecButtonClick();     // "İşlemden Vazgeç"
    void mesajGonderButtonClick();        // "Mesajı Gönder"
    void mesajTemizleButtonClick();       // "Mesajı Temizle"
    void smsRaporlaClick();               // "Sms Raporla" of the message grid

    static const QString IslemTuruSeciniz;   // "SERVİS İŞLEM TÜRÜ SEÇİNİZ"

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void servisSayfasiGosterildi();
    void toplamBedelHesapla();
    void raporGoster(const QString& sablon);
    void yeniServisYok();   // the message when there is no customer to receive a job for
    bool cariYok() const;
    void esyaDurumu(bool duzenleme);
    QString cihazturuId();
    Amount iskontoTutari() const;   // raises std::invalid_argument with the Turkish refusal
    void ucretiDenetle(const Amount& ucret) const;   // every save of a charge; raises std::invalid_argument
    void girdileriDenetle();        // lengths and amounts against their columns, before anything is written
    QVariantMap isAlanlari();
    void isEkle();
    void isGuncelle();
    void isSil();
    bool odemeHesabi();   // the payment-account check: the chosen cash box or bank exists
    void paneliKapat();
    void kapatmaDuzeni(bool kapatiliyor);   // the job page's idle parts give the closing panel their room
    void toplamServisTutariHesapla();
    Amount kapanisTutari(QLineEdit* kutu, const QString& ad) const;   // raises std::invalid_argument
    void yanSayfalar(bool gorunur);   // the customer and messages tabs, hidden while a job is typed or closed
    ServiceMessages::Recipient mesajAlicisi() const;

    std::unique_ptr<Ui::Ttservisform> ui;
    QMenu* popup_ = nullptr;
    QList<QAction*> popupItems_;
    QList<QPushButton*> toolbarItems_;
    Amount toplamBedel_;
    QVariant kasaId_, bankaId_;   // found by the payment-account check
    bool yukleniyor_ = false;   // the job page is being filled by a program, not typed
    Dataset islem_{QStringLiteral("servisislem")};   // the statements the form runs for itself
};
