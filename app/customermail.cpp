/*
 * Sends a customer mail through the company's SMTP server and logs it. send first checks that the
 * settings row exists and that a server and user are set. It then builds the message, lets
 * Smtp::check refuse it before sending, and only then sends. mailgonder chains send and logSent,
 * so only mail the server took is logged.
 */
#include "app/customermail.h"

#include "app/companystatements.h"
#include "app/reportmail.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/turkishformats.h"

#include <QDate>
#include <QTime>

Smtp::Result CustomerMail::send(const Mail& mail)
{
    Dataset& ayarlar = dm->ayarlarquery;
    // The settings dataset may still be closed if no screen has opened it yet. An empty dataset
    // means there is no company row.
    if (!ayarlar.isOpen())
        ayarlar.open();
    if (ayarlar.isEmpty())
        return {QStringLiteral("Mail gönderilemedi. Kayıtlı Şirket Bulunamadı.")};
    const Smtp::Server server = ReportMail::companyServer();
    if (server.host.isEmpty() || server.user.isEmpty())
        return {QStringLiteral("E-posta gönderebilmek için Tanımlamalar ekranında Mail Server ve Mail Adresi "
                               "bilgilerini giriniz.")};
    Smtp::Message message;
    message.fromAddress = server.user;
    message.fromName = CompanySettings::text(QStringLiteral("firmaismi")).trimmed();
    // A blank address leaves message.to unset, for Smtp::check to judge.
    if (!mail.address.trimmed().isEmpty())
        message.to = QStringList{mail.address.trimmed()};
    message.subject = mail.subject;
    message.body = mail.body;
    message.html = mail.html;
    message.attachments = mail.attachments;
    const QString refusal = Smtp::check(server, message);
    if (!refusal.isEmpty())
        return {refusal};
    return Smtp::send(server, message);
}

void CustomerMail::logSent(qint64 cari, qint64 tservisid, const QString& text, int userId)
{
    const QDate bugun = QDate::currentDate();
    // The date is written without leading zeros, in the form TarihSet writes, for example
    // "2018-3-5".
    const QString gun = QStringLiteral("%1-%2-%3").arg(bugun.year()).arg(bugun.month()).arg(bugun.day());
    const QString saat = TurkishFormat::longTime(QTime::currentTime());
    companyStatements().exec({QStringLiteral("insert into bilgilendirmeler (cari, tservisid, mesaj, tarih,"),
                              QStringLiteral(" durum, mesajid, gonderen, mesajsekli ) Values(:cari,:is,:mesaj,:tarih,'Gönderildi',"
                                             ":mesajid,:gonderen,'EMAIL')")},
                             {{QStringLiteral("cari"), cari},
                              {QStringLiteral("is"), tservisid},
                              {QStringLiteral("mesaj"), text},
                              {QStringLiteral("tarih"), gun + QLatin1Char(' ') + saat},
                              {QStringLiteral("mesajid"), gun + saat},
                              {QStringLiteral("gonderen"), userId}});
}

QString mailgonder(const QString& konu, const QString& adres, const QString& metin, qint64 cari, int userId)
{
    // Sent as plain text (html false) with no attachments.
    const Smtp::Result sonuc = CustomerMail::send({adres, konu, metin, false, {}});
    if (!sonuc.ok())
        return sonuc.error;
    CustomerMail::logSent(cari, 0, metin, userId);
    return {};
}
