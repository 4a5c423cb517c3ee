#pragma once

#include "app/salelinedefaults.h"
#include "platform/amount.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;

namespace Ui {
class Turunform;
}

// "Ürün İŞLEMLERİ": adds one product or service line to the document open in the sales screen, either
// filled from a stock card picked on the search page or typed as a free line, with its own amounts.
class Turunform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString faturaid MEMBER faturaid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
    Q_PROPERTY(QString cagiran MEMBER cagiran)
public:
    explicit Turunform(QWidget* parent = nullptr);
    ~Turunform() override;

    QString faturaid;    // fatura.Id of the open document
    int faturatur = 1;   // 1 sales invoice, 2 purchase invoice, 3 delivery note
    QString cagiran;     // the opener's name
    // The discount percent of the unit: set by the opener, kept as the last discount typed.
    static inline double& varsayilaniskonto = SaleLineDefaults::discountPercent;

    void FormShow();
    void stokara();              // rebuilds stokquery from the four search edits
    void stoksec();              // "ONAYLA (F4)" or a double-click on the grid
    void stokbilgidoldur();      // the line from the current row of stokquery
    void birimdoldur(int stokid, const QString& birim, int anabirim);
    void depodoldur();
    void fiyatbaslikdoldur();
    void miktardegisti();        // the quantity step
    void hesapla();              // recompute; std::invalid_argument when a typed value is no number
    void fiyatBaslikSecildi();
    void kategoridoldur();
    void ekleButtonClick();      // "ÜRÜN - HİZMETİ EKLE - F2"
    void stoktanSecButtonClick();   // "STOKTAN SEÇ - F3"
    void vazgecButtonClick();    // "VAZGEÇ (ESC)"
    void kategoriEkleButtonClick();
    void yeniStokKartiButtonClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LineValues;   // the line's amounts as computed from the typed values
    LineValues satirHesapla() const;   // raises std::invalid_argument with a Turkish message
    bool yenidenHesapla();        // recompute that leaves the shown values alone on bad input
    void fiyatCikis();
    void kdvCikis();
    void iskontoCikis();

    std::unique_ptr<Ui::Turunform> ui;
    int secilistok_ = 0;          // stokkartlar.Id of the picked stock; 0 for a free line
    Amount stokadet_;             // the picked stock's stored quantity
    QString sonIskonto_;          // the last discount text that computed
    QLineEdit* sonYazilan_ = nullptr;   // the input the user last typed in: a line total past its column names it
};
