#pragma once

#include "customers/cardtabs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

struct Session;

class QLineEdit;
class QWidget;

// "Cari Hareketleri": the customer's movements of `carihareketquery` with their date range and column
// filters, the installments of a selected installment sale, the balance group "Cari Hesap Bakiyesi", and
// the account operations, invoicing and deletion that start from a movement.
class CustomerMovementsTab : public QObject {
public:
    // `card` is the parent of the forms the tab opens.
    CustomerMovementsTab(Ui::Tcarikartform& ui, CardCustomer customer, QWidget* card);

    static inline QString hareketsirasi = QStringLiteral("desc");   // order of the movement list
    static inline QString acikfaturaid;   // the customer's open sales invoice, found or created by "Faturalandır"

    void carihareketgetir();     // the list with the date range and the order
    void carisorgu();            // the list with the seven column filters
    void cariharekethesapla();   // the balance group
    void taksitgetir();          // installments of the selected movement
    void planinYeri();           // the installment plan under the movements, and the room it takes
    void hareketislemi(int islemtipi);   // an account operation for the current customer
    // The list the movement report prints: the date range and the column filters, oldest first.
    void loadForReport();
    void XiButton6Click();       // "Cariye Satış Yap"
    void XiButton9Click();       // "Hareketi Sil"
    void AdvGlowButton19Click(); // "Bakiye Güncelle (F8)"
    void AdvOfficePager12Show();
    void carihareketDataChange();   // row change of the movement list
    void taksitDataChange();        // row change of the installment list
    void Faturalandir1Click();
    void FaturayiGoster1Click();
    void TaksitOde1Click();

private:
    QList<QLineEdit*> hareketfiltreleri() const;   // the seven boxes above the movement list
    // " and  aciklama like :f1" ... for each filled box, with its bound "%text%".
    void hareketfiltresiekle(QStringList& sql, QVariantMap& degerler) const;
    // " and tarih between :tarih1 and :tarih2" when the card's date range is ticked.
    void tarihraligiekle(QStringList& sql, QVariantMap& degerler) const;
    void hareketlerisonrasi();                     // balance group and list again after a posting
    // The posting in its own transaction, then the list again; a refusal is told and the list read
    // again, a failure told and everything left as it was.
    void postThenRefresh(const std::function<void(const Session&)>& posting);
    QVariant secilihareket() const;                // id of the selected movement; Null when none

    Ui::Tcarikartform& ui_;
    CardCustomer customer_;
    QWidget* card_;
};
