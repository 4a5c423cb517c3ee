#pragma once

#include "platform/amount.h"
#include "postings/quicksalepayment.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QTimer;
namespace Ui {
class Thizlisatisodemeform;
}

// "HIZLI SATIŞ - ÖDEME EKRANI": settles the quick sale's open draft in cash, by card or on the customer's
// account. The opener sets the fields; modes 1 to 3 confirm at once and close. The posting is one
// transaction; only after its commit is the quick sale asked for a fresh draft (`sonra`).
class Thizlisatisodemeform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString cariid MEMBER cariid)
    Q_PROPERTY(QString faturaid MEMBER faturaid)
    Q_PROPERTY(int odemetipi MEMBER odemetipi)
public:
    explicit Thizlisatisodemeform(QWidget* parent = nullptr);
    ~Thizlisatisodemeform() override;

    QString cariid;
    QString faturaid;
    Amount toplamtutar;          // T as the quick sale shows it; the posting reads the draft's own
    QVector<QuickSaleShownLine> satirlar;   // the lines the quick sale showed: the payment books only these
    int odemetipi = 0;           // 0 the user works the screen, 1 all cash, 2 all by card, 3 all on account
    QString dolarKuru, euroKuru; // the day's selling rates as texts; "0,0" when they cannot be read
    std::function<void()> sonra;          // the quick sale's `kontrol`, after a posting
    std::function<void()> fisYazdir;      // the quick sale's order receipt

    void FormShow();
    void kasagetir();
    void bankagetir();
    void paraustu(QLineEdit* degisen);
    void kaydetButtonClick();          // "Kaydet - F2"
    void acikHesapButtonClick();       // "Açık Hesap Borçlandır"
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool islemYap(bool acikHesap);
    void tusaBas(const QString& tus);
    void kapat();
    QString karsilik(const Amount& tutar, const QString& kur, bool* ok) const;

    std::unique_ptr<Ui::Thizlisatisodemeform> ui;
    QTimer* Timer1 = nullptr;
    QLineEdit* hedef = nullptr;   // the keypad's box
    bool islendi = false;         // posted: a second press writes nothing
    bool gosterildi = false;
};
