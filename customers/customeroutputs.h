#pragma once

#include "customers/cardtabs.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CustomerMovementsTab;

// The card's outputs: the print menu "Yazdır", the report group "Raporlama Seçenekleri", the movement
// tab's receipt and balance SMS buttons and the popup item "Cariye Sms Gönder". Reports preview through
// the main window's report component; the customer list goes to Excel; SMS go to the customer's mobile.
class CustomerOutputs : public QObject {
public:
    CustomerOutputs(Ui::Tcarikartform& ui, CardCustomer customer, CustomerMovementsTab& movements, HealthTab& health,
                    ApplicationTab& application, QObject* parent);

    // "Raporlanacak Herhangi bir işlem yok. Raporlanamadı"
    static QString bosRapor();
    // The balance SMS: "SAYIN : Ayşe Yılmaz, Firmamıza toplam bakiyeniz 1.250,00 TL dir. Bilginize."
    static QString bakiyeMetni(const QString& adi, const QString& soyadi, const QString& bakiye);

    void showHealthReports(bool saglikmodulu);   // "Sözleşme" and "Uygulama Takip Formu" in the print menu

    void XiButton15Click();      // "Cari Liste Raporu" of the report group
    void XiButton16Click();      // "Müşteri Listesi"
    void XiButton17Click();      // "Personel Listesi"
    void CariHareketRaporuClick();   // "Cari Hareket Raporu", the report group's and the print menu's
    void TelefonDefteriClick();      // "Telefon Defteri" / "Telefon Defteri Listesi"
    void XiButton13Click();      // "Tahsilat - Ödeme Makbuzu"
    void XiButton14Click();      // "Hareket Raporu Gönder"
    void CariListeRaporu1Click();
    void TahsilatTediyeMakbuzu1Click();
    void Sozlesme1Click();
    void UygulamaTakipFormu1Click();
    void ExceleAktar1Click();
    void CariyeSmsGonder1Click();

private:
    void cariListesi(const QString& grup);         // "Müşteri Listesi" / "Personel Listesi"
    void raporla(const QString& sablon, const QStringList& konumlu = {});   // preview of raporlar/<sablon>.fr3
    bool raporlanacak(bool dolu);                  // false, with the message, when there is nothing to report
    // The SMS of the card: the customer's consent, the text (typed, or the balance), the question, then
    // the text to the customer's mobile.
    void cariyeSms(bool bakiyeBilgisi);

    Ui::Tcarikartform& ui_;
    CardCustomer customer_;
    CustomerMovementsTab& movements_;
    HealthTab& health_;
    ApplicationTab& application_;
};
