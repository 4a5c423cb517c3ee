#pragma once

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <memory>
#include <optional>

namespace Ui {
class Ttaksitform;
}
class QModelIndex;

// "Taksit Takip Sistemi": a read-only view of the open installment plans with the installments of the
// selected plan, and of all installments of open plans by due date; filtered by customer names, plan
// date range, amount and paid state, printed through "raporlar/taksitformu.fr3" and exported to Excel.
class Ttaksitform : public QDialog {
    Q_OBJECT
public:
    explicit Ttaksitform(QWidget* parent = nullptr);
    ~Ttaksitform() override;

    void FormShow();
    void XiButton1Click();        // "SORGULA"
    void AdvGlowButton1Click();   // "Yazdır"
    void AdvGlowButton2Click();   // "Excele Aktar"
    void taksitOdeButtonClick();  // "Taksit Öde"

    // "Kalan Gün" of a due date given as the grid shows it ("05.03.2024"): the days left counting both
    // ends, 0 once past; nothing for text that is not a date.
    static std::optional<int> kalanGun(const QString& tarih, const QDate& bugun = QDate::currentDate());
    // A row counts as paid when its `odendi` ("." removed, Null as "0") reads as a number other than 0.
    static bool odendiMi(const QVariant& odendi);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sayfaDegisti(int index);
    void planlariAc();            // the open plans, unfiltered
    void tumTaksitleriAc();       // every installment of an open plan, unfiltered
    void planTaksitleri();        // the installments of the selected plan
    bool tumTaksitlerSayfasi() const;

    std::unique_ptr<Ui::Ttaksitform> ui;
};
