#pragma once

#include "platform/smtp.h"

#include <QList>
#include <QString>

// One e-mail to one customer from the company's own address (`ayarlar`: `mailserver`, `smtpport`,
// `mailadresi` with `sifre` as the login, `firmaismi` as the sender's name), and its row in the
// notification log `bilgilendirmeler`. The service form's messages page, the bulk form and the customer
// card send through here, so every mail goes out the same way.
namespace CustomerMail {

struct Mail {
    QString address;
    QString subject;
    QString body;
    bool html = true;
    QList<Smtp::Attachment> attachments;
};

// Empty error: the server took the message. Otherwise the reason in Turkish: no company row, no mail
// server in the settings, a malformed address or the server's refusal.
Smtp::Result send(const Mail& mail);

// The log row of a mail the server took: status 'Gönderildi', kind 'EMAIL', the date and time as its
// message id. `tservisid` 0 when the mail is about no service job.
void logSent(qint64 cari, qint64 tservisid, const QString& text, int userId);

}

// One mail to one customer from the company's address, as plain text, logged under that customer (no
// job) when the server took it. Empty when the mail went; otherwise the reason, in Turkish. Shows nothing:
// the caller says what happened, once.
QString mailgonder(const QString& konu, const QString& adres, const QString& metin, qint64 cari, int userId);
