#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QTableWidget;
namespace Ui {
class TStokbarkodform;
}

// "Stok Etiket Basımı": collects stocks into a label list, each with its number of copies and its price
// under a chosen price title, writes one `stoketiketler` row per label and prints them through the
// template "raporlar/stoketiket.fr3".
//
// `stoketiketler` stays the one table every workstation shares, as the template and its report dataset
// read it: a print empties and fills it in one transaction and reads its rows back inside it, so two
// workstations printing at once each print their own labels.
class TStokbarkodform : public QDialog {
    Q_OBJECT
public:
    explicit TStokbarkodform(QWidget* parent = nullptr);
    ~TStokbarkodform() override;

    // Columns of the label list; its last row is always the empty row that receives the next label.
    enum Sutun { No, StokKodu, BarkodKodu, StokAdi, Miktar, SatisFiyati, SutunSayisi };

    // --- documented methods and handlers ---
    void FormShow();
    void stokSorgulaButtonClick();     // "Stok Sorgula"
    void stokGridDblClick();           // adds the grid's current stock
    void listeyiEkleButtonClick();     // "Listeyi Ekle": every stock of the grid, from the first
    void yeniListeButtonClick();       // "Yeni Liste Oluştur"
    void barkodYazdirButtonClick();    // "Barkod Yazdır"

    QTableWidget* etiketListesi() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listeyeEkle(int stokSatiri);
    QString etiketFiyati(const QVariant& stokid) const;
    void listeyiBosalt();
    QString hucre(int satir, int sutun) const;

    std::unique_ptr<Ui::TStokbarkodform> ui;
};
