#pragma once

#include "platform/dataset.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

namespace MoneyForms {
struct EntryGroup;
struct EntryFields;
}

class Amount;
class QChartView;
struct MoneyEntry;
namespace Ui {
class Tbankalarform;
}

// "Banka Kartları": the bank account cards (bankalarquery) and the movements of the selected account
// (bankahareketquery): income and expense entries, edits, deletes, searches, totals, the type chart,
// printing and Excel export.
class Tbankalarform : public QDialog {
    Q_OBJECT
public:
    explicit Tbankalarform(QWidget* parent = nullptr);
    ~Tbankalarform() override;

    void istatistik();
    void istatistikt();   // "Listele"
    void ggturgetir();
    void bilgidoldur();
    void islemyap();      // every data-bound edit enabled
    void islembitir();    // and disabled

    void FormShow();
    void bankaSec();                     // the account list's current row changed
    void bankalarGridDblClick();
    void yeniKayitButtonClick();         // "Yeni Kayıt"
    void kartDuzenleButtonClick();       // "Düzenle" of the toolbar
    void kartKaydetButtonClick();        // "Kaydet" of the toolbar
    void iptalButtonClick();             // "İptal Et"
    void excelButtonClick();             // "Excel Aktarım"
    void excelIceriButtonClick();        // "Excelden İçeri Aktar"
    void gelirEkleButtonClick();         // "Gelir Ekle - F3"
    void giderEkleButtonClick();         // "Gider Ekle - F4"
    void duzenleButtonClick();           // "Düzenle - F5"
    void islemSilButtonClick();          // "İşlemi Sil - Delete"
    void yazdirButtonClick();            // "Yazdır - F6" and "Yazdır"
    void kaydetButtonClick();            // "Kaydet" of the entry group
    void grupDuzenleButtonClick();       // "Düzenle" of the entry group
    void vazgecButtonClick();            // "Vazgeç"
    void turEkleButtonClick();           // "Tür Ekle"
    void bankaSayfalarChange(int page);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MoneyForms::EntryGroup girisGrubu() const;
    MoneyForms::EntryFields girisKutulari() const;
    void girisAc(const QString& yon, int tur);
    void kilitle(bool kilitli);   // the page control and the toolbar while the entry group is open
    void kartDugmeleri(bool duzenleniyor);
    QVariant seciliBanka() const;
    void grafik();
    MoneyEntry girilen(const QVariant& banka, const QString& yon, const Amount& tutar) const;
    bool girisSigar(const Amount& tutar) const;

    std::unique_ptr<Ui::Tbankalarform> ui;
    QChartView* grafikView = nullptr;
    QString kartmodu;          // "YENİ KAYIT" or "DÜZENLE"
    Dataset hareket_{QStringLiteral("hareket")};   // the movement bilgidoldur reads, on the company connection
    QVariant duzenlenenId;     // the movement bilgidoldur loaded; the group's "Düzenle" writes that one
};
