#pragma once

#include "platform/amount.h"

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class Tkasaraporform;
}

// "Gün Sonu Raporu": the per-box report for a date range (`raportur` 1) and the per-month report with
// profit or loss over all boxes (`raportur` 2).
class Tkasaraporform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int raportur MEMBER raportur)
public:
    explicit Tkasaraporform(QWidget* parent = nullptr);
    ~Tkasaraporform() override;

    int raportur = 1;   // 1 daily report, 2 periodic report

    void FormShow();
    void raporlaButtonClick();   // "Raporla"
    // The sum of one direction ("GELİR" or "GİDER") of one box over the date range; 0 when none.
    Amount hesapla(const QString& islem, const QVariant& kasa);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void gunluk();
    void donemsel();

    std::unique_ptr<Ui::Tkasaraporform> ui;
};
