#pragma once

#include "platform/amount.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Ürün Stok Raporu": the stock list with its movement sums per active depot over `stokquery`, the
// highlighted stock's movements over `stokhareketquery`, and the profit list over `Stokkarzararquery`
// with its sales, cost and profit totals (the cost kept per stock in `stokalislar`). Both pages share
// one filter panel; every value reaches the statements bound.
class Turunstokraporform : public QDialog {
    Q_OBJECT
public:
    explicit Turunstokraporform(QWidget* parent = nullptr);
    ~Turunstokraporform() override;

    // --- documented methods and handlers ---
    void FormShow();
    void filtrele();            // "Filtrele": the query of the active page
    void stokListesi();         // page "Stok Listesi ve Fiyatlar"
    void hareketListesi();      // movements of the highlighted stock
    void karZararListesi();     // page "Stok Kar/ Zarar Raporu", then its totals
    void stoklariGuncelle();    // "Stokları Güncelle"
    void stokListesiRaporu();   // "Stok Listesi"
    void stokHareketRaporu();   // "Stok Hareket Raporu"
    void exceleAktar();         // "Excele Aktar": the active page's list as it is shown
    void faturayiGoster();      // "Faturayı Göster"

    // The totals as last shown (for the screen's three displays).
    Amount toplamSatis() const { return toplamSatis_; }
    Amount toplamMaliyet() const { return toplamMaliyet_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Query {
        QStringList satirlar;
        QVariantMap degerler;
    };
    // The filter lines of either page; prices are read as Turkish decimals and refused otherwise.
    void kosullar(Query& s, bool tumBarkodlar) const;
    Query karZararSorgusu(bool fiyatVeGrup) const;
    void sqlGoster(const Query& s);
    void toplamlar();
    void toplamGoster(QLabel* kutu, const Amount& tutar);
    void faturaMenusuGuncelle();
    void stokKolonlari();

    QTabWidget* sayfalar_;
    QLineEdit* barkodEdit_;
    QLineEdit* stokKoduEdit_;
    QLineEdit* stokAdiEdit_;
    QComboBox* grupCombo_;
    QComboBox* birimCombo_;
    QLineEdit* fiyatAltEdit_;
    QLineEdit* fiyatUstEdit_;
    QComboBox* depoCombo_;
    QDateEdit* baslangicDate_;
    QDateEdit* bitisDate_;
    QCheckBox* tarihCheck_;
    QPlainTextEdit* sqlMemo_;
    DataGrid* stokGrid_;
    DataGrid* hareketGrid_;
    DataGrid* karGrid_;
    QLabel* toplamSatisLabel_;
    QLabel* toplamMaliyetLabel_;
    QLabel* toplamKazancLabel_;
    QMenu* hareketMenu_;
    QAction* faturaAction_;

    QStringList depolar_;   // the active depots, as the combo and the stock list's columns show them
    Amount toplamSatis_;
    Amount toplamMaliyet_;
    bool acildi_ = false;
    bool kapaniyor_ = false;
};
