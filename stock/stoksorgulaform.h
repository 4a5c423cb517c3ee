#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tstoksorgulaform;
}

// "Stok Arama": finds a stock by code, name, group or barcode in the data module's `stokquery`, shows its
// movement totals (bringing the stored quantity back in line with them) and its sales prices, and hands
// the chosen stock on when it closes, however it is closed.
class Tstoksorgulaform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cagiran MEMBER cagiran)
public:
    explicit Tstoksorgulaform(QWidget* parent = nullptr);
    ~Tstoksorgulaform() override;

    // 1: the opener takes the chosen stock through its `urunekle(int)` (the quick sale);
    // 2: the stock card opens on the chosen stock's prices.
    int cagiran = 0;

    // --- documented methods and handlers ---
    void FormShow();
    void sorgula();                // "Sorgula"
    void stokqueryAfterScroll();   // statistics, resync and sales prices of the current stock

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void kapanirken();
    void istatistikGoster(const QString& giren, const QString& cikan, const QString& kalan);

    std::unique_ptr<Ui::Tstoksorgulaform> ui;
    bool kapaniyor_ = false;   // the hand-over runs once, and the list no longer follows stokquery
};
