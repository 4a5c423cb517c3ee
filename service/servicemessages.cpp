/*
 * Runs the customer notification actions of the service form: each one first checks the customer
 * and the message text and, on a gap, shows one of the shared notices and stops. Texts go out
 * through Sms or CustomerMail, and phone calls are written as rows of `bilgilendirmeler`. The
 * customer's notification list lives in the data module's `bilgilendirmequery`: listele fills it,
 * and smsRaporla reuses the same dataset to find undelivered SMS, then calls listele to show the
 * list again. kapanisSmsi builds its text with servisSmsMetni.
 */
#include "service/servicemessages.h"

#include "app/companystatements.h"
#include "app/customermail.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

#include <QDate>
#include <exception>

const QString ServiceMessages::CariYok = QStringLiteral("Lütfen önce bir cari seçiniz.");
const QString ServiceMessages::MetinYok = QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız");
const QString ServiceMessages::GsmYok =
    QStringLiteral("Carinin cep telefonu numarası kayıtlı olmadığı için SMS gönderilemedi.");

namespace {
const QString MailBasligi = QStringLiteral("Mail Bilgilendirme");
const QString SirketYok = QStringLiteral("Mail gönderilemedi. Kayıtlı Şirket Bulunamadı.");

// Closes the dataset and drops its parameters before the new SQL goes in, so no bound value from
// an earlier query of the shared dataset reaches the next one.
Dataset& hazirla(Dataset& q, const QStringList& satirlar)
{
    q.close();
    q.clearParams();
    q.setSql(satirlar);
    return q;
}

// Writes year, month and day joined by dashes with no zero padding, so a single-digit month or day
// keeps one digit.
QString gun(const QDate& d)
{
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}
}

void ServiceMessages::listele(qint64 cari)
{
    Dataset& q = dm->bilgilendirmequery;
    // A missing customer closes the list rather than leaving the previous customer's rows on
    // screen.
    if (cari <= 0) {
        q.close();
        return;
    }
    hazirla(q, {QStringLiteral("Select * from bilgilendirmeler where id is not null"), QStringLiteral(" and cari=:cari"),
                QStringLiteral(" order by id desc")});
    q.param(QStringLiteral("cari")) = cari;
    q.open();
}

void ServiceMessages::smsGonder(const Recipient& alici, const QString& metin, int userId)
{
    // The checks run in order (customer, then text, then number), and only the first one that
    // fails is shown. The number and text are sent trimmed.
    if (alici.cari <= 0) {
        Dialogs::message(CariYok);
        return;
    }
    if (metin.trimmed().isEmpty()) {
        Dialogs::message(MetinYok);
        return;
    }
    if (alici.gsm.trimmed().isEmpty()) {
        Dialogs::message(GsmYok);
        return;
    }
    Sms::gonder(alici.gsm.trimmed(), metin.trimmed(), true, userId, Sms::Recipient{alici.cari, alici.tservisid});
}

bool ServiceMessages::emailgonder(const Recipient& alici, const QString& metin, int userId)
{
    if (alici.cari <= 0) {
        Dialogs::message(CariYok);
        return false;
    }
    if (metin.trimmed().isEmpty()) {
        Dialogs::message(MetinYok, MailBasligi);
        return false;
    }
    // The company row is read afresh for every mail: the settings may have changed since it was opened.
    dm->ayarlarquery.close();
    const Smtp::Result sonuc =
        CustomerMail::send({alici.email, QStringLiteral("Teknik Servis Bilgilendirme"), metin, true, {}});
    // The company-missing case is told by comparing the returned error with the exact SirketYok
    // text; it gets a plain notice, and every other error gets an error dialog with the message
    // attached.
    if (!sonuc.ok()) {
        if (sonuc.error == SirketYok)
            Dialogs::message(SirketYok, MailBasligi);
        else
            Dialogs::error(QStringLiteral("Mailiniz Gönderilemedi. !\r\nHata Mesajı: \r\n") + sonuc.error);
        return false;
    }
    // The log row is written only after the server accepted the mail, so a failed mail leaves no
    // record.
    Dialogs::message(QStringLiteral("Mail Gönderim İsteğiniz Başarı İle Gönderildi !"), MailBasligi);
    CustomerMail::logSent(alici.cari, alici.tservisid, metin, userId);
    return true;
}

void ServiceMessages::telefonkaydet(const Recipient& alici, const QString& metin, int userId)
{
    if (alici.cari <= 0) {
        Dialogs::message(CariYok);
        return;
    }
    // The same day string fills both `tarih` and `mesajid`.
    const QString bugun = gun(QDate::currentDate());
    // The status 'ARANDI' and the channel 'TELEFON' are fixed in the SQL, and the other columns
    // are bound.
    companyStatements().exec({QStringLiteral("insert into bilgilendirmeler (cari, tservisid, mesaj, tarih,"),
                              QStringLiteral(" durum, mesajid, gonderen, mesajsekli ) Values(:cari,:is,:mesaj,:tarih,'ARANDI',"
                                             ":mesajid,:gonderen,'TELEFON')")},
                             {{QStringLiteral("cari"), alici.cari},
                              {QStringLiteral("is"), alici.tservisid},
                              {QStringLiteral("mesaj"), metin},
                              {QStringLiteral("tarih"), bugun},
                              {QStringLiteral("mesajid"), bugun},
                              {QStringLiteral("gonderen"), userId}});
}

void ServiceMessages::smsRaporla(qint64 cari)
{
    if (cari <= 0) {
        Dialogs::message(CariYok);
        return;
    }
    Dataset& q = hazirla(dm->bilgilendirmequery,
                         {QStringLiteral("Select * from bilgilendirmeler where id is not null"),
                          QStringLiteral(" and mesajsekli='SMS'"), QStringLiteral(" and durum <>'İletildi'"),
                          QStringLiteral(" and cari =:cari")});
    q.param(QStringLiteral("cari")) = cari;
    q.open();
    // The ids first: each report rewrites every row of its id, and the list is reopened afterwards.
    QStringList idler;
    // Blank ids are skipped and repeats are collected only once, so rows carrying the ids x, x and
    // blank lead to a single report call for x.
    for (const QString& id : q.columnTexts(QStringLiteral("mesajid")))
        if (!id.trimmed().isEmpty() && !idler.contains(id))
            idler << id;
    // The list is refreshed even when the report service fails midway; the failure is then shown.
    std::exception_ptr hata;
    try {
        for (const QString& id : idler)
            Sms::raporla(id);
    } catch (...) {
        // Only the first failure is kept; the remaining ids are not asked once one call throws.
        hata = std::current_exception();
    }
    listele(cari);
    if (hata)
        std::rethrow_exception(hata);
}

QString ServiceMessages::servisSmsMetni(const QString& adi, const QString& soyadi, const QString& durum)
{
    return QStringLiteral("SAYIN : ") + adi + QLatin1Char(' ') + soyadi + QLatin1Char(',')
        + QStringLiteral(" Firmamızda bulunan cihazınız ile ilgili ") + durum
        + QStringLiteral(" işlemi gerçekleştirilmiştir.. Bilginize.");
}

void ServiceMessages::kapanisSmsi(qint64 cari, qint64 tservisid, const QString& durum, int userId)
{
    // The workstation key must read exactly "1" after trimming. Any other value, or a missing key,
    // ends here before the customer is read.
    if (WorkstationSettings().read(QStringLiteral("Program"), QStringLiteral("tservissms")).trimmed() != QLatin1String("1"))
        return;
    const auto q = companyStatements().first(
        {QStringLiteral("Select cari_adi, cari_soyadi, gsm, smsbilgi from cari"), QStringLiteral(" where id=:id")},
        {{QStringLiteral("id"), cari}});
    // A customer that is not found also ends here without a message.
    if (!q || q->value(QStringLiteral("smsbilgi")).toInt() != 1)   // Null counts as 0
        return;
    const QString metin = servisSmsMetni(q->text(QStringLiteral("cari_adi")), q->text(QStringLiteral("cari_soyadi")), durum);
    const QString gsm = q->text(QStringLiteral("gsm")).trimmed();
    if (gsm.isEmpty()) {
        Dialogs::message(GsmYok);
        return;
    }
    Sms::gonder(gsm, metin, true, userId, Sms::Recipient{cari, tservisid});
}
