#pragma once

#include "platform/amount.h"

#include <QDialog>
#include <QVariantList>
#include <memory>

namespace Ui {
class Tfaturaform;
}

// "Fatura İşlemleri": the confirmed documents (sales and purchase invoices, delivery notes, paid quick
// sales) with their lines, the side-bar filters, the totals of the selected and of the listed documents,
// printing, the soft delete, the delivery-note conversion and the way to the sales screen.
class Tfaturaform : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int cariid MEMBER cariid)
    Q_PROPERTY(int faturaid MEMBER faturaid)
    Q_PROPERTY(int faturatur MEMBER faturatur)
public:
    explicit Tfaturaform(QWidget* parent = nullptr);
    ~Tfaturaform() override;

    int cariid = 0;      // only this customer's documents; 0 = all
    int faturaid = 0;    // only this document; 0 = no such filter
    int faturatur = 0;   // 0 all, 1 sales, 2 purchase, 3 delivery note, 4 quick sale

    // Builds and opens the list; with `filtreli` the side-bar filters apply ("Faturaları Listele").
    // False when a filter was refused with a message (nothing was listed).
    bool faturagetir(bool filtreli);
    void tumfaturalar();   // totals of the listed documents
    void secilifatura();   // totals of the selected document

    void FormShow();
    void listeleButtonClick();            // "Faturaları Listele"
    void faturaSec();                     // the list's current row changed
    void silButtonClick();                // "Faturayı Sil"
    void faturalandirButtonClick();       // "İrsaliyeyi Faturalandır"
    void yeniFaturaClick(int tur);        // "Yeni Satış Faturası" 1, "Yeni Alış Faturası" 2, "Yeni İrsaliye" 3
    void duzeltClick();                   // "Faturayı Düzelt"
    void yazdirClick();                   // "Yazdır"
    void listeyiYazdirClick();            // "Listeyi Yazdır"
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void satisEkrani(const QVariantMap& alanlar);
    void matrahlariYaz(const QVariant& faturaId);

    std::unique_ptr<Ui::Tfaturaform> ui;
    bool baglantiAcik = true;   // off while the sales screen works on the shared datasets
};
