#pragma once

#include "platform/amount.h"
#include "platform/dataset.h"
#include "postings/quicksalepayment.h"
#include "postings/salesdocument.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QPushButton;
class QTimer;
namespace Ui {
class Thizlisatisform;
}

// "HIZLI SATIŞ EKRANI": the till. It works on the current customer's one open "Hızlı Satış" draft
// (the walk-in customer at first), adds lines by barcode, product buttons or the stock search, shows the
// running totals, turns the draft into another document kind, prints the order receipt and hands the
// draft to the payment screen, which posts it and asks for a fresh draft through `kontrol`.
class Thizlisatisform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
public:
    explicit Thizlisatisform(QWidget* parent = nullptr);
    ~Thizlisatisform() override;

    int cariid = 0;
    qint64 acikfaturaid = 0;
    Amount hizlitoplam;          // Σ aratoplam + Σ kdvtutari of the draft's lines
    Amount araToplam, kdvToplam; // what "Ara Toplam" and "KDV" show

    // Called by the customer picker and the stock search while the screen is open.
    Q_INVOKABLE void hizlicari(const QString& id);
    Q_INVOKABLE void urunekle(int stokId);
    void kontrol();
    QString fiyatcek(const QVariant& stokId);
    void hizlibutonlar();
    void TusClick(QPushButton* grup);
    void Stokclik(QPushButton* urun);
    bool satirEkle(const std::function<SalesDocument::AddedLine(const Session&, qint64, qint64)>& ekle);
    void barkodOku();                 // the barcode box's lookup (focus leaves it, "Onayla")
    void donustur(int tur);
    void cariharekethesapla();
    void siparisFisi();
    void odemeyeGec(int odemetipi);   // the four payment buttons
    void toplamlariHesapla();
    void urunCikar();                 // "Listeden Ürünü Çıkar"
    void listeyiTemizle();            // "Tüm Listeyi Temizle"
    void stoktanBul();                // "Stoktan Bul - Getir"
    void saatTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void satirlariYukle();
    void satirGoster(qint64 satirId);   // one added or merged line onto the grid
    void matrahlariYaz(qint64 faturaId);
    bool matrahYazili() const;          // the header holds the breakdown of the lines on screen
    QVector<SalesDocument::RateSum> matrah_;
    bool matrahBekliyor_ = false;
    // The breakdown last written into draft matrahTaslak_'s header, by this screen or by a scan's posting.
    qint64 matrahTaslak_ = 0;
    QString matrahYazilan_;
    void tusaBas(const QString& tus);
    void odemeButonlari(bool acik);
    QVector<QuickSaleShownLine> gosterilenSatirlar() const;   // the grid's lines as the payment checks them
    void satirDuzeltmesiniYaz(const Dataset::PostWrite& yaz);  // a grid edit's post, under the draft's lock
    bool taslakKapandi_ = false;    // a grid edit found the draft paid or converted: moving on is queued

    std::unique_ptr<Ui::Thizlisatisform> ui;
    QTimer* saat = nullptr;
    bool tusHedefiMiktar = false;   // the keypad writes into the quantity box, else the barcode box
    int urunButonSayisi = 0;
    QList<QPointer<QPushButton>> urunButonlari;
    bool aramada = false;           // a barcode lookup is running: its own focus moves start none
    bool acildi = false;
};
