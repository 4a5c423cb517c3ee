#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TStoksayimform;
}

// "Stok Sayım Ekranı": the user scans barcodes with counted quantities into `stoksayim` (one row per
// user and stock, listed through the data module's `stoksayimquery`), then "Stok Eşitle" brings the
// movements in line with the count: after the zeroing question, the difference movements, the zeroing
// and the clean-up of every user's count rows go together or not at all.
class TStoksayimform : public QDialog {
    Q_OBJECT
public:
    explicit TStoksayimform(QWidget* parent = nullptr);
    ~TStoksayimform() override;

    // --- documented methods and handlers ---
    void FormShow();
    void barkodEditExit();                  // the scan, as "Stok Sayıma Ekle" does it
    void stokSayimaEkleButtonClick();
    void stokEsitleButtonClick();           // "Stok Eşitle"
    bool stokekle(const QVariant& stokId);  // false when the typed count was refused

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tara();

    std::unique_ptr<Ui::TStoksayimform> ui;
};
