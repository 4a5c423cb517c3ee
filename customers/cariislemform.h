#pragma once

#include "platform/amount.h"

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
struct AccountOperation;
namespace Ui {
class Tcariislemform;
}

// "Cari İşlem Ekranı": one money operation on one customer's account without an invoice. The opener
// sets `cariid`, `islemtipi` (1 sale without stock, 2 collection, 3 payment to the customer,
// 4 installment sale, 5 credit to the customer, 6 installment collection) and, for kind 6,
// `taksithareketid`. One press of "Satışı Onayla" posts the movement, the installment rows, the cash or
// bank row, the audit stamp, the link and the running balance as one transaction, then closes.
class Tcariislemform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
    Q_PROPERTY(int islemtipi MEMBER islemtipi)
    Q_PROPERTY(int taksithareketid MEMBER taksithareketid)
public:
    explicit Tcariislemform(QWidget* parent = nullptr);
    ~Tcariislemform() override;

    int cariid = 0;
    int islemtipi = 1;
    int taksithareketid = 0;
    Amount kalantaksit;   // kind 6: the open installments of the plan, the most a collection may take

    void FormShow();
    void odemeSekliComboChange();    // "Ödeme Şekli"
    void tutarEditExit();            // leaving "Tutar"
    void onaylaButtonClick();        // "Satışı Onayla"
    void kasaEkleButtonClick();      // "KASA EKLE"
    void bankaEkleButtonClick();     // "BANKA EKLE"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool girdileriOku(AccountOperation& g);
    QString limitMesaji() const;
    void listeDoldur(QComboBox* liste, const QStringList& adlar);

    std::unique_ptr<Ui::Tcariislemform> ui;
    bool islendi = false;   // posted: a second press writes nothing
    bool taksitBulundu = false;   // kind 6: the installment to collect exists
    QString adSoyad;              // the customer's first name and surname, read when the form opened
};
