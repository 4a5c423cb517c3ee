#pragma once

#include <QString>

// The service form's customer notifications: the messages page "Cari Bilgilendirme Mesajları" (SMS,
// e-mail and the phone log to the current customer, the list of their notifications, the delivery
// report) and the SMS that tells a customer their job was closed. Every log row names the customer and
// the job actually messaged; every text is bound.
namespace ServiceMessages {

// The customer a message goes to and the job it is about (0: none).
struct Recipient {
    qint64 cari = 0;
    qint64 tservisid = 0;
    QString gsm;
    QString email;
};

extern const QString CariYok;    // "Lütfen önce bir cari seçiniz."
extern const QString MetinYok;   // an empty message is not sent
extern const QString GsmYok;     // the customer has no mobile number

// The customer's notifications, newest first, into the data module's `bilgilendirmequery`; customer 0
// closes the list.
void listele(qint64 cari);

// Sends the text by SMS with the customer and the job named in its log row. An empty text or a customer
// without a mobile number is refused with a message; nothing is sent.
void smsGonder(const Recipient& alici, const QString& metin, int userId);

// E-mail from the company's address with its log row; the outcome is told in "Mail Bilgilendirme".
// Returns whether the server took the mail.
bool emailgonder(const Recipient& alici, const QString& metin, int userId);

// The log row of a phone call: 'ARANDI', the day alone as its time and its id.
void telefonkaydet(const Recipient& alici, const QString& metin, int userId);

// Asks the delivery report for each of the customer's SMS not yet delivered; rows without a message id
// (the second gateway's) are left alone.
void smsRaporla(qint64 cari);

// "SAYIN : <ad> <soyad>, Firmamızda bulunan cihazınız ile ilgili <durum> işlemi gerçekleştirilmiştir.. Bilginize."
QString servisSmsMetni(const QString& adi, const QString& soyadi, const QString& durum);

// After a job really closed: the service SMS to its customer when the workstation key `tservissms` is
// "1" and the customer allows SMS (`smsbilgi` 1). A customer without a mobile number is told about,
// not messaged.
void kapanisSmsi(qint64 cari, qint64 tservisid, const QString& durum, int userId);

}
