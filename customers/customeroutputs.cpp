/*
 * Builds the customer card's print menu and report buttons, and runs each output. Outputs are
 * report previews over dm's shared datasets, the customer list to a workbook, and SMS messages to
 * the customer's mobile. Every action and button runs one member through guarded(...). Most
 * outputs first check, through dolu, that the dataset the template reads is open and has rows.
 * Several of them reopen dm->cariquery, or have the movement, health or application tab load its
 * list, before the preview, so the preview shows what those datasets hold at that moment.
 */
#include "customers/customeroutputs.h"

#include "app/anaekranform.h"
#include "app/balancetotals.h"
#include "app/currentuser.h"
#include "app/customerbalance.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "customers/customermovements.h"
#include "platform/datasetexport.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/report/reportcomponent.h"
#include "postings/statements.h"

#include "ui_carikartform.h"

#include <QMenu>

QString CustomerOutputs::bosRapor()
{
    return QStringLiteral("Raporlanacak Herhangi bir işlem yok. Raporlanamadı");
}

QString CustomerOutputs::bakiyeMetni(const QString& adi, const QString& soyadi, const QString& bakiye)
{
    return QStringLiteral("SAYIN : ") + adi + QLatin1Char(' ') + soyadi + QLatin1Char(',')
        + QStringLiteral(" Firmamıza toplam bakiyeniz ") + bakiye + QStringLiteral(" dir. Bilginize.");
}

namespace {
// A closed dataset and an empty one both count as nothing to print.
bool dolu(const Dataset& q)
{
    return q.isOpen() && !q.isEmpty();
}
}

CustomerOutputs::CustomerOutputs(Ui::Tcarikartform& ui, CardCustomer customer, CustomerMovementsTab& movements,
                                 HealthTab& health, ApplicationTab& application, QObject* parent)
    : QObject(parent), ui_(ui), customer_(std::move(customer)), movements_(movements), health_(health), application_(application)
{
    // The menu is parented to the menu button, which owns and deletes it.
    auto* menu = new QMenu(ui_.AdvGlowMenuButton1);
    menu->addActions({ui_.CariHareketRaporu1, ui_.CariListeRaporu1, ui_.TahsilatTediyeMakbuzu1, ui_.TelefonDefteri1,
                      ui_.Sozlesme1, ui_.UygulamaTakipFormu1, ui_.ExceleAktar1});
    ui_.AdvGlowMenuButton1->setMenu(menu);

    // Each action runs its member inside guarded(...); the pointer-to-member lets one lambda serve
    // every action.
    const auto eylem = [this](QAction* a, void (CustomerOutputs::*is)()) {
        connect(a, &QAction::triggered, this, guarded([this, is] { (this->*is)(); }));
    };
    eylem(ui_.CariHareketRaporu1, &CustomerOutputs::CariHareketRaporuClick);
    eylem(ui_.CariListeRaporu1, &CustomerOutputs::CariListeRaporu1Click);
    eylem(ui_.TahsilatTediyeMakbuzu1, &CustomerOutputs::TahsilatTediyeMakbuzu1Click);
    eylem(ui_.TelefonDefteri1, &CustomerOutputs::TelefonDefteriClick);
    eylem(ui_.Sozlesme1, &CustomerOutputs::Sozlesme1Click);
    eylem(ui_.UygulamaTakipFormu1, &CustomerOutputs::UygulamaTakipFormu1Click);
    eylem(ui_.ExceleAktar1, &CustomerOutputs::ExceleAktar1Click);
    // The SMS item is wired here although it is not in the print menu above.
    eylem(ui_.CariyeSmsGonder1, &CustomerOutputs::CariyeSmsGonder1Click);

    const auto dugme = [this](QAbstractButton* b, void (CustomerOutputs::*is)()) {
        connect(b, &QAbstractButton::clicked, this, guarded([this, is] { (this->*is)(); }));
    };
    dugme(ui_.XiButton13, &CustomerOutputs::XiButton13Click);
    dugme(ui_.XiButton14, &CustomerOutputs::XiButton14Click);
    dugme(ui_.XiButton15, &CustomerOutputs::XiButton15Click);
    dugme(ui_.XiButton16, &CustomerOutputs::XiButton16Click);
    dugme(ui_.XiButton17, &CustomerOutputs::XiButton17Click);
    // The report group's movement report and phone book buttons run the same code as the print
    // menu's items.
    dugme(ui_.XiButton18, &CustomerOutputs::CariHareketRaporuClick);
    dugme(ui_.XiButton19, &CustomerOutputs::TelefonDefteriClick);
}

void CustomerOutputs::showHealthReports(bool saglikmodulu)
{
    // The items are hidden, not just disabled, when the health module is off.
    for (QAction* a : {ui_.Sozlesme1, ui_.UygulamaTakipFormu1})
        a->setVisible(saglikmodulu);
}

void CustomerOutputs::raporla(const QString& sablon, const QStringList& konumlu)
{
    // Without the main window or its report component, nothing is shown and no message is given.
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/") + sablon + QStringLiteral(".fr3"), konumlu);
}

bool CustomerOutputs::raporlanacak(bool var)
{
    // Only the menu items use this; the report group's buttons stay silent on an empty list.
    if (!var)
        Dialogs::message(CustomerOutputs::bosRapor());
    return var;
}

void CustomerOutputs::XiButton15Click()
{
    // Silent when the customer list is closed or empty, unlike CariListeRaporu1Click.
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("carilistesi"));
}

void CustomerOutputs::CariListeRaporu1Click()
{
    if (raporlanacak(dolu(dm->cariquery)))
        raporla(QStringLiteral("carilistesi"));
}

void CustomerOutputs::cariListesi(const QString& grup)
{
    // Reopens the card's shared customer list itself, so after the report that list holds only the
    // matched group's non-deleted customers.
    Dataset& liste = dm->cariquery;
    // The group is matched as a substring: "PERSONEL" also finds any group whose name contains
    // that word.
    liste.reopen({QStringLiteral("select * from cari where Id is not null "), QStringLiteral(" and  Grup like :grup"),
                  QStringLiteral(" and silindi=0")},
                 {{QStringLiteral("grup"), QStringLiteral("%") + grup + QStringLiteral("%")}});
    if (dolu(liste))
        raporla(QStringLiteral("carilistesi"));
}

void CustomerOutputs::XiButton16Click()
{
    cariListesi(QStringLiteral("MÜŞTERİ"));
}

void CustomerOutputs::XiButton17Click()
{
    cariListesi(QStringLiteral("PERSONEL"));
}

void CustomerOutputs::TelefonDefteriClick()
{
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("caritelefondefteri"));
}

// The receipt has no data band: it prints the customer and the movement the card stands on.
void CustomerOutputs::XiButton13Click()
{
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("carihareketmakbuzu"), {QStringLiteral("cariler"), QStringLiteral("carihareketler")});
}

void CustomerOutputs::TahsilatTediyeMakbuzu1Click()
{
    if (raporlanacak(dolu(dm->carihareketquery)))
        raporla(QStringLiteral("carihareketmakbuzu"), {QStringLiteral("cariler"), QStringLiteral("carihareketler")});
}

void CustomerOutputs::Sozlesme1Click()
{
    // The patient list is loaded first and then checked, so the contract follows the current
    // customer.
    health_.hastagetir();
    if (raporlanacak(dolu(dm->hastaquery)))
        raporla(QStringLiteral("sozlesme"), {QStringLiteral("cariler")});
}

void CustomerOutputs::UygulamaTakipFormu1Click()
{
    // Unlike the contract, the tracking list is checked as it stands, before uygulamagetir reads
    // it again.
    if (!raporlanacak(dolu(dm->Uygulamatakipquery)))
        return;
    application_.uygulamagetir();
    raporla(QStringLiteral("uygulamatakip"), {QStringLiteral("cariler")});
}

void CustomerOutputs::CariHareketRaporuClick()
{
    // Set before the question, so the movement order is ascending whichever answer is given.
    CustomerMovementsTab::hareketsirasi = QStringLiteral("asc");
    if (Dialogs::question(QStringLiteral("Tüm Cari Ekstralarını Listelemek ister misiniz?"), QStringLiteral("Tüm Cari Raporu"))
        == QMessageBox::Yes) {
        // On "Yes" the report prints over the customer list as it already stands, without
        // reopening it.
        raporla(QStringLiteral("carihareketraporu"));
        return;
    }
    const QVariant cari = customer_.current();
    Dataset& liste = dm->cariquery;
    // Narrows the shared customer list to the current customer; a null current customer binds 0 in
    // place of the id.
    liste.reopen({QStringLiteral("Select *  from cari where id is not null"), QStringLiteral(" and id= :cari"),
                  QStringLiteral(" order by id desc")}, {{QStringLiteral("cari"), cari.isNull() ? QVariant(0) : cari}});
    // An empty result ends the report without a message.
    if (!dolu(liste))
        return;

    // Loads the movements in the date range and filters, oldest first, as the report's data.
    movements_.loadForReport();
    raporla(QStringLiteral("carihareketraporu"));
}

// Row 1 the display label of every field of the customer list, then a row per customer, in field order.
void CustomerOutputs::ExceleAktar1Click()
{
    const Dataset& q = dm->cariquery;
    if (!q.isOpen())
        return;
    // A balance list holds only the columns it shows; the workbook has every column of the customers.
    const std::unique_ptr<Dataset> hepsi = BalanceTotals::withEveryColumn(q);
    // Falls back to the shown list when no full-column copy is returned; the header row uses the
    // field captions.
    DatasetExport::toWorkbook(hepsi ? *hepsi : q, {.pickerTitle = QStringLiteral("Excele Aktar"), .defaultName = QStringLiteral("cariler.xlsx"),
                                  .header = DatasetExport::Header::Captions});
}

void CustomerOutputs::CariyeSmsGonder1Click()
{
    cariyeSms(false);
}

void CustomerOutputs::XiButton14Click()
{
    cariyeSms(true);
}

void CustomerOutputs::cariyeSms(bool bakiyeBilgisi)
{
    const QVariant cari = customer_.current();
    // With no customer on the card, nothing is sent and nothing is said.
    if (cari.isNull())
        return;
    const auto satir = Statements(currentSession())
                           .first({QStringLiteral("select smsbilgi, gsm, cari_adi, cari_soyadi from cari where id= :id")},
                                  {{QStringLiteral("id"), cari}});
    // A customer row that is no longer found ends the send silently.
    if (!satir)
        return;
    // Only a consent value of exactly 1 allows sending; 0 and null both refuse.
    if (satir->integer(QStringLiteral("smsbilgi")) != 1) {
        Dialogs::message(QStringLiteral("Bu cariye sms gönderim izni aktif değil"));
        return;
    }
    QString metin;
    if (bakiyeBilgisi) {
        // The customer's own balance, not the label's, which follows the movement tab's filters.
        const CustomerBalance::Figures f = CustomerBalance::of(Statements(currentSession()), cari);
        metin = CustomerOutputs::bakiyeMetni(satir->text(QStringLiteral("cari_adi")), satir->text(QStringLiteral("cari_soyadi")),
                                           CustomerBalance::amountText(f.bakiye()));
    } else {
        const std::optional<QString> yazilan =
            Dialogs::input(QStringLiteral("Lütfen Sms Metni Yazınız"), QStringLiteral("SMS BİLGİLENDİRME"));
        // Cancelling the input box ends without a message; only an empty confirmed text is
        // reported.
        if (!yazilan)
            return;
        if (yazilan->isEmpty()) {
            Dialogs::message(QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız"));
            return;
        }
        metin = *yazilan;
    }
    if (Dialogs::question(QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?"),
                          QStringLiteral("Bilgilendirme Mesajı"))
        != QMessageBox::Yes)
        return;
    const QString gsm = satir->text(QStringLiteral("gsm")).trimmed();
    // A customer without a mobile number is dropped after the confirmation, without a message.
    if (gsm.isEmpty())
        return;
    Sms::gonder(gsm, metin, true, currentUserId(), Sms::Recipient{cari.toLongLong(), 0});
}
