#pragma once

#include "platform/amount.h"
#include "platform/dataset.h"
#include "postings/moneyrules.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QLineEdit;
struct SaleConfirmation;
namespace Ui {
class Tsatisform;
}

// "Satış Ekranı": the open draft of one customer's sales invoice, purchase invoice or delivery note,
// its lines, live totals and the confirmation page. The confirmation posts as one transaction; a
// failure leaves the draft open and the user on the page.
class Tsatisform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
    Q_PROPERTY(int faturaid MEMBER faturaid)
public:
    explicit Tsatisform(QWidget* parent = nullptr);
    ~Tsatisform() override;

    int cariid = 0;      // the customer; 0 or less opens on the customer page
    int faturatur = 1;   // 1 "Satış Faturası", 2 "Alış Faturası", 3 "İrsaliye"
    int faturaid = 0;    // when above 0, the draft search looks for this document only
    int yenifatura = 0;  // 1 lets the draft search insert a new draft header

    // The last computed totals, as the screen shows them.
    const MoneyRules::DocumentTotals& toplamlar() const { return toplamlar_; }
    qint64 taslakId() const { return taslakId_; }

    void FormShow();
    void kontrol();                           // the draft search
    void bilgidoldur();                       // the customer's and the draft header's data into the controls
    void ara();                               // the customer page's search
    void tevkifatyukle();
    void tevkifatSecildi();                   // leaving the withholding list or "Para Birimi"
    void hesapla();                           // the totals, the words and the VAT breakdown
    void stokekle(const QString& stokKodu, const QVariant& miktar, const QVariant& yazilanSatir);
    void kasagetir();
    void bankagetir();

    void kaydetButtonClick();      // "Satışı Kaydet (F2)"
    void cariSecButtonClick();     // "Cari Seç  (F3)", "Cariden Seç"
    void ekleButtonClick();        // "Ürün - Hizmet Ekle (F4)"
    void silButtonClick();         // "Ürün - Hizmet Sil (F5)"
    void tumunuSilClick();         // "Tüm Ürünleri Sil" (Ctrl+Del)
    void hizliCariButtonClick();   // "Hızlı Cari (F6)"
    void cariOnaylaClick();        // "ONAYLA" and a double click on the customer page
    // Leaving "Peşinat" (and opening the page) warns about e-Arşiv; resetting it for the open account does not.
    void pesinatCikis(bool uyar = false);
    void odemeSekliDegisti();      // "Ödeme Şekli"
    void onaylaButtonClick();      // "Satışı Onayla - Fatura Oluştur"
    void eArsivCheckClick();       // "E-Arşiv Fatura Olarak İşle"

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void satirlariYukle();
    void yeniSatir();
    void cariYukle(qint64 id);
    void cariAlaniYaz(QLineEdit* edit, const QString& column, const QString& caption);
    void baslikAlaniYaz(const QString& column, const QString& value, const QString& caption);
    void tarihYaz(bool faturaTarihi);
    void sayfaGoster(QWidget* page);
    bool onayGirdileriniOku(SaleConfirmation& c);
    void sifirla();

    std::unique_ptr<Ui::Tsatisform> ui;
    qint64 cariId_ = 0;        // the loaded customer
    qint64 taslakId_ = 0;      // the open draft, 0 when none
    QByteArray eArsivMetni_;   // the e-Arşiv file text made when the box was last ticked
    qint64 eArsivBelgesi_ = 0; // the document it was made for
    QString adSoyad_;          // cari_adi + " " + cari_soyadi
    Amount iskonto_;           // the customer's default discount
    MoneyRules::DocumentTotals toplamlar_;
    bool yukleniyor_ = false;  // controls are being filled: their change handlers write nothing
    bool islendi_ = false;     // confirmed: a second press writes nothing
    Dataset::Hook satirKurali_;   // the data module's before-post rule of satisquery, restored on close
    struct TypedCode {
        QString kod;
        QVariant miktar;
        QVariant id;
    };
    std::optional<TypedCode> yazilanKod_;   // a typed stock code waiting to become its line
};
