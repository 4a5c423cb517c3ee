#pragma once

#include <QDialog>
#include <memory>

struct StockFilter;
namespace Ui {
class Tsfiyatguncelleform;
}

// "Stok Fiyat Güncelleme": changes one price title of every non-deleted stock that the filter finds, by
// a percentage or a fixed amount, up or down, in one statement. The stock list is the data module's
// `stokquery`, the prices of its highlighted stock `stokfiyatlarquery`.
class Tsfiyatguncelleform : public QDialog {
    Q_OBJECT
public:
    explicit Tsfiyatguncelleform(QWidget* parent = nullptr);
    ~Tsfiyatguncelleform() override;

    // --- documented methods and handlers ---
    void FormShow();                          // the group, unit and price-title combos
    void filtrele();                          // "Filtrele": the stock list
    void stokqueryAfterScroll();              // the price list of the highlighted stock
    void fiyatlariDegistirButtonClick();      // "Fiyatları Değiştir"
    void raporlaButtonClick();                // "Stok Fiyatlarını Raporla"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The filter as the inputs stand now; `tablo` is the stock card's alias in the statement.
    StockFilter filtre(const QString& tablo) const;

    std::unique_ptr<Ui::Tsfiyatguncelleform> ui;
};
