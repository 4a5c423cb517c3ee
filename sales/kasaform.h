#pragma once

#include "platform/dataset.h"

#include <QDialog>
#include <QVariant>
#include <memory>

namespace MoneyForms {
struct EntryGroup;
struct EntryFields;
}

class QChartView;
class Amount;
struct MoneyEntry;
namespace Ui {
class Tkasaform;
}

// "Kasa Ekranı": the cash boxes (kasalarquery) and the movements of the selected box (kasaquery):
// entries in and out, edits, deletes, searches, totals, the type chart, printing and Excel export.
class Tkasaform : public QDialog {
    Q_OBJECT
public:
    explicit Tkasaform(QWidget* parent = nullptr);
    ~Tkasaform() override;

    void istatistik();    // box and all-box totals
    void istatistikt();   // the filtered movement list of the box and its totals ("Sorgula")
    void kasayenile();    // today's movements of every box
    void ggturgetir();    // both type lists
    void bilgidoldur();   // the current movement into the entry group

    void FormShow();
    void kasaSec();                    // the box list's current row changed
    void kasalarGridDblClick();
    void yeniKasaButtonClick();        // "Yeni Kasa Tanımla" (F2)
    void kasaGirisButtonClick();       // "Kasaya Giriş Yap - F3"
    void kasaCikisButtonClick();       // "Kasadan Çıkış Yap - F4"
    void duzenleButtonClick();         // "Düzenle - F5"
    void silButtonClick();             // "Sil - Delete"
    void yazdirButtonClick();          // "Yazdır - F6"
    void excelButtonClick();           // "Excel Aktarım"
    void kaydetButtonClick();          // "Kaydet"
    void duzeltButtonClick();          // "Düzelt"
    void vazgecButtonClick();          // "Vazgeç"
    void turEkleButtonClick();         // "Tür Ekle"
    void kasaSayfalarChange(int page);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void hareketSorgusu(bool turKosulu, const char* siralama);
    MoneyForms::EntryGroup girisGrubu() const;
    MoneyForms::EntryFields girisKutulari() const;
    void girisAc(const QString& yon);
    void sekmeKurali();
    void grafik();
    MoneyEntry girilen(const QVariant& kasa, const QString& yon, const Amount& tutar) const;
    bool girisSigar(const Amount& tutar) const;

    std::unique_ptr<Ui::Tkasaform> ui;
    QChartView* grafikView = nullptr;
    Dataset hareket_{QStringLiteral("hareket")};   // the movement bilgidoldur reads, on the company connection
    QVariant duzenlenenId;   // the movement bilgidoldur loaded; "Düzelt" writes that one
};
