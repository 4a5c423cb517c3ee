#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class Amount;
namespace Ui {
class TDepotransferform;
}

// "Depo Transfer İşlemi": moves stock from one depot to another. The stock list (the data module's
// `stokquery`) shows each stock's quantity per active depot, worked out from the movements; the user
// collects stocks with quantities in the transfer list and finishes, which writes an exit and an entry
// movement per row in one transaction. The cards' stored total stays: a transfer does not change it.
class TDepotransferform : public QDialog {
    Q_OBJECT
public:
    explicit TDepotransferform(QWidget* parent = nullptr);
    ~TDepotransferform() override;

    // --- documented methods and handlers ---
    void FormShow();
    void filtrele();                             // "Filtrele": the per-depot stock list
    void anaDepoComboChange();
    void transferDepoComboChange();
    void stokGridDblClick();                     // adds the highlighted stock
    void listelenenleriAktarButtonClick();       // "Listelenenleri Aktar"
    void transferiBitirButtonClick();            // "Transferi Bitir"
    bool stokekle();                             // the highlighted stock into the list; false when cancelled
    void transferbitir();
    void gridtemizle();

    void done(int result) override;   // closes the stock list

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool depolarSecili();   // false after "Lütfen Ana ve Transfer Depo Seçimi Yapınız"
    QStringList aktifDepolar() const;
    QString hucre(int row, int column) const;

    std::unique_ptr<Ui::TDepotransferform> ui;
};
