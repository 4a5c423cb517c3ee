/*
 * Wires the customer card's output menu and buttons to their handlers and runs each output. The
 * outputs are list, phone book, receipt, contract, tracking and movement reports through the main
 * window's report component, an Excel export of the customer list, and an SMS to the current
 * customer. Each handler is wrapped by `guarded` when connected. Reports first test their source
 * dataset with `dolu`. Several menu entries report an empty source through `raporlanacak`, while
 * the buttons' own handlers stay silent. The group lists and the single-customer movement report
 * reopen the shared `cariquery`, so the card's customer list afterwards holds what was printed.
 */
#include "customers/cariciktilari.h"

#include "app/anaekranform.h"
#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/customerbalance.h"
#include "app/postingsession.h"
#include "app/reports.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "customers/carikartform.h"
#include "platform/datasetexport.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/report/reportcomponent.h"
#include "postings/statements.h"

#include "ui_carikartform.h"

#include <QMenu>

QString CariCiktilari::bosRapor()
{
    return QStringLiteral("Raporlanacak Herhangi bir işlem yok. Raporlanamadı");
}

QString CariCiktilari::bakiyeMetni(const QString& adi, const QString& soyadi, const QString& bakiye)
{
    return QStringLiteral("SAYIN : ") + adi + QLatin1Char(' ') + soyadi + QLatin1Char(',')
        + QStringLiteral(" Firmamıza toplam bakiyeniz ") + bakiye + QStringLiteral(" dir. Bilginize.");
}

namespace {
// A closed dataset counts as empty, so no report runs over a query that was never opened.
bool dolu(const Dataset& q)
{
    return q.isOpen() && !q.isEmpty();
}
}

void Tcarikartform::ciktilarikur()
{
    // The menu is parented to the button, so it is destroyed with it; the SMS action is connected
    // below but is not one of these seven entries.
    auto* menu = new QMenu(ui->AdvGlowMenuButton1);
    menu->addActions({ui->CariHareketRaporu1, ui->CariListeRaporu1, ui->TahsilatTediyeMakbuzu1, ui->TelefonDefteri1,
                      ui->Sozlesme1, ui->UygulamaTakipFormu1, ui->ExceleAktar1});
    ui->AdvGlowMenuButton1->setMenu(menu);

    // Binds an action to a member handler through a pointer-to-member, so one lambda serves every
    // entry and each call runs inside `guarded`.
    const auto eylem = [this](QAction* a, void (Tcarikartform::*is)()) {
        connect(a, &QAction::triggered, this, guarded([this, is] { (this->*is)(); }));
    };
    eylem(ui->CariHareketRaporu1, &Tcarikartform::CariHareketRaporuClick);
    eylem(ui->CariListeRaporu1, &Tcarikartform::CariListeRaporu1Click);
    eylem(ui->TahsilatTediyeMakbuzu1, &Tcarikartform::TahsilatTediyeMakbuzu1Click);
    eylem(ui->TelefonDefteri1, &Tcarikartform::TelefonDefteriClick);
    eylem(ui->Sozlesme1, &Tcarikartform::Sozlesme1Click);
    eylem(ui->UygulamaTakipFormu1, &Tcarikartform::UygulamaTakipFormu1Click);
    eylem(ui->ExceleAktar1, &Tcarikartform::ExceleAktar1Click);
    eylem(ui->CariyeSmsGonder1, &Tcarikartform::CariyeSmsGonder1Click);

    const auto dugme = [this](QAbstractButton* b, void (Tcarikartform::*is)()) {
        connect(b, &QAbstractButton::clicked, this, guarded([this, is] { (this->*is)(); }));
    };
    dugme(ui->XiButton13, &Tcarikartform::XiButton13Click);
    dugme(ui->XiButton14, &Tcarikartform::XiButton14Click);
    dugme(ui->XiButton15, &Tcarikartform::XiButton15Click);
    dugme(ui->XiButton16, &Tcarikartform::XiButton16Click);
    dugme(ui->XiButton17, &Tcarikartform::XiButton17Click);
    // These two buttons reuse the menu's handlers, so they behave exactly as the movement report
    // and phone book entries.
    dugme(ui->XiButton18, &Tcarikartform::CariHareketRaporuClick);
    dugme(ui->XiButton19, &Tcarikartform::TelefonDefteriClick);
}

void Tcarikartform::raporla(const QString& sablon, const QStringList& konumlu)
{
    // Without the main window or its report component nothing is printed and no message is shown;
    // the template path becomes e.g. `raporlar/carilistesi.fr3`, and `konumlu` names the datasets
    // passed on with it.
    if (anaekranform && anaekranform->frxReport1)
        Reports::raporla(*anaekranform->frxReport1, QStringLiteral("raporlar/") + sablon + QStringLiteral(".fr3"), konumlu);
}

bool Tcarikartform::raporlanacak(bool var)
{
    // Returns its input unchanged, so callers can test and warn in one expression.
    if (!var)
        Dialogs::message(CariCiktilari::bosRapor());
    return var;
}

void Tcarikartform::XiButton15Click()
{
    // The button stays silent on an empty list, whereas the menu entry below shows the
    // empty-report message.
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("carilistesi"));
}

void Tcarikartform::CariListeRaporu1Click()
{
    if (raporlanacak(dolu(dm->cariquery)))
        raporla(QStringLiteral("carilistesi"));
}

void Tcarikartform::cariListesi(const QString& grup)
{
    Dataset& liste = dm->cariquery;
    // The group text is wrapped in wildcards, so "MÜŞTERİ" becomes `%MÜŞTERİ%` and matches any
    // group text containing it; deleted customers are left out.
    liste.reopen({QStringLiteral("select * from cari where Id is not null "), QStringLiteral(" and  Grup like :grup"),
                  QStringLiteral(" and silindi=0")},
                 {{QStringLiteral("grup"), QStringLiteral("%") + grup + QStringLiteral("%")}});
    if (dolu(liste))
        raporla(QStringLiteral("carilistesi"));
}

void Tcarikartform::XiButton16Click()
{
    cariListesi(QStringLiteral("MÜŞTERİ"));
}

void Tcarikartform::XiButton17Click()
{
    cariListesi(QStringLiteral("PERSONEL"));
}

void Tcarikartform::TelefonDefteriClick()
{
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("caritelefondefteri"));
}

// The receipt has no data band: it prints the customer and the movement the card stands on.
void Tcarikartform::XiButton13Click()
{
    // The two names are the customer and movement datasets whose current rows fill the receipt.
    if (dolu(dm->cariquery))
        raporla(QStringLiteral("carihareketmakbuzu"), {QStringLiteral("cariler"), QStringLiteral("carihareketler")});
}

void Tcarikartform::TahsilatTediyeMakbuzu1Click()
{
    if (raporlanacak(dolu(dm->carihareketquery)))
        raporla(QStringLiteral("carihareketmakbuzu"), {QStringLiteral("cariler"), QStringLiteral("carihareketler")});
}

void Tcarikartform::Sozlesme1Click()
{
    // The patient data is loaded first, so the emptiness test sees this customer's rows.
    hastagetir();
    if (raporlanacak(dolu(dm->hastaquery)))
        raporla(QStringLiteral("sozlesme"), {QStringLiteral("cariler")});
}

void Tcarikartform::UygulamaTakipFormu1Click()
{
    // The test runs on what the tracking query already holds, before `uygulamagetir` loads it
    // again.
    if (!raporlanacak(dolu(dm->Uygulamatakipquery)))
        return;
    uygulamagetir();
    raporla(QStringLiteral("uygulamatakip"), {QStringLiteral("cariler")});
}

void Tcarikartform::CariHareketRaporuClick()
{
    // Movements are printed oldest first whichever way the question is answered.
    hareketsirasi = QStringLiteral("asc");
    if (Dialogs::question(QStringLiteral("Tüm Cari Ekstralarını Listelemek ister misiniz?"), QStringLiteral("Tüm Cari Raporu"))
        == QMessageBox::Yes) {
        // With Yes the report runs over whatever the datasets hold at that moment, with no query
        // of its own.
        raporla(QStringLiteral("carihareketraporu"));
        return;
    }
    const QVariant cari = hareketcarisi();
    Dataset& liste = dm->cariquery;
    liste.reopen({QStringLiteral("Select *  from cari where id is not null"), QStringLiteral(" and id= :cari"),
                  QStringLiteral(" order by id desc")}, {{QStringLiteral("cari"), cari.isNull() ? QVariant(0) : cari}});
    if (!dolu(liste))
        return;

    Dataset& hareket = dm->carihareketquery;
    // The movement query is closed and its parameters cleared before the new statement, so filters
    // from an earlier run do not linger.
    hareket.close();
    hareket.clearParams();
    QStringList sql{QStringLiteral("Select *  from carihareketler where id is not null"), QStringLiteral(" and cari= :cari")};
    QVariantMap degerler{{QStringLiteral("cari"), cari}};
    if (ui->CheckBox1->isChecked()) {
        sql << QStringLiteral(" and tarih between :tarih1") << QStringLiteral(" and  :tarih2");
        degerler.insert(QStringLiteral("tarih1"), TarihSet(ui->RzDateTimeEdit1->date()));
        degerler.insert(QStringLiteral("tarih2"), TarihSet(ui->RzDateTimeEdit2->date()));
    }
    // The card's movement-tab filters are appended after the date range and before the ordering.
    hareketfiltresiekle(sql, degerler);
    sql << QStringLiteral(" order by id asc");
    hareket.setSql(sql);
    // Parameters are bound only after `setSql`, once every name in `degerler` appears in the
    // statement.
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        hareket.param(it.key()) = it.value();
    hareket.open();
    // The card's movement-change handler runs on the fresh rows before the report prints them.
    carihareketDataChange();
    raporla(QStringLiteral("carihareketraporu"));
}

// Row 1 the display label of every field of the customer list, then a row per customer, in field order.
void Tcarikartform::ExceleAktar1Click()
{
    const Dataset& q = dm->cariquery;
    // A closed customer list exports nothing and shows no message.
    if (!q.isOpen())
        return;
    DatasetExport::toWorkbook(q, {.pickerTitle = QStringLiteral("Excele Aktar"), .defaultName = QStringLiteral("cariler.xlsx"),
                                  .header = DatasetExport::Header::Captions});
}

void Tcarikartform::CariyeSmsGonder1Click()
{
    cariyeSms(false);
}

void Tcarikartform::XiButton14Click()
{
    cariyeSms(true);
}

void Tcarikartform::cariyeSms(bool bakiyeBilgisi)
{
    // No current customer means nothing is sent, silently.
    const QVariant cari = hareketcarisi();
    if (cari.isNull())
        return;
    const auto satir = Statements(currentSession())
                           .first({QStringLiteral("select smsbilgi, gsm, cari_adi, cari_soyadi from cari where id= :id")},
                                  {{QStringLiteral("id"), cari}});
    if (!satir)
        return;
    // Only a `smsbilgi` of exactly 1 allows sending; 0 or null both refuse.
    if (satir->integer(QStringLiteral("smsbilgi")) != 1) {
        Dialogs::message(QStringLiteral("Bu cariye sms gönderim izni aktif değil"));
        return;
    }
    QString metin;
    if (bakiyeBilgisi) {
        // The customer's own balance, not the label's, which follows the movement tab's filters.
        const CustomerBalance::Figures f = CustomerBalance::of(Statements(currentSession()), cari);
        metin = CariCiktilari::bakiyeMetni(satir->text(QStringLiteral("cari_adi")), satir->text(QStringLiteral("cari_soyadi")),
                                           CustomerBalance::amountText(f.bakiye()));
    } else {
        const std::optional<QString> yazilan =
            Dialogs::input(QStringLiteral("Lütfen Sms Metni Yazınız"), QStringLiteral("SMS BİLGİLENDİRME"));
        // Cancelling the input box returns quietly, while confirming an empty text shows a
        // message.
        if (!yazilan)
            return;
        if (yazilan->isEmpty()) {
            Dialogs::message(QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız"));
            return;
        }
        metin = *yazilan;
    }
    // The same confirmation is asked for both the balance and the typed message.
    if (Dialogs::question(QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?"),
                          QStringLiteral("Bilgilendirme Mesajı"))
        != QMessageBox::Yes)
        return;
    const QString gsm = satir->text(QStringLiteral("gsm")).trimmed();
    // A blank number ends here silently, after the user has already confirmed.
    if (gsm.isEmpty())
        return;
    // The customer id goes into the recipient record, and the current user is passed as the
    // sender.
    Sms::gonder(gsm, metin, true, currentUserId(), Sms::Recipient{cari.toLongLong(), 0});
}
