#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The e-Arşiv invoice file of a sales document: UBL-TR 2.1 XML in UTF-8, "EFatura" + the document's id +
// ".xml" in the program folder. It is only written, never sent. Values go through the XML writer, so a
// name with "&" or "<" still gives a well-formed file.
namespace EArsivFile {

// What the confirmation page shows when the box is ticked, before the file is made.
inline const QString PleaseWait = QStringLiteral(
    "E-fatura bilgileri güncellenecektir. Bu işlem biraz zaman alabilir.Lütfen bekleyiniz");
inline const QString CompanyFault = QStringLiteral("E-fatura Firma Bilgilerinde Hata Mevcut Lütfen Kontrol Ediniz");
inline const QString CustomerFault = QStringLiteral("E-fatura Müşteri Bilgilerinde Hata Mevcut Lütfen Kontrol Ediniz");

struct Result {
    QString path;           // the file written; empty on failure
    QString error;          // the Turkish reason nothing was written; empty on success
    QStringList warnings;   // CompanyFault / CustomerFault: the file was written with those parts unfilled
    bool ok() const { return error.isEmpty(); }
};

// Reads document `faturaId` (header, lines newest first, customer, company settings, the day's dollar
// rate) on `db` and writes its file into `folder` (an existing file of that name is replaced whole).
// Never raises: a missing document, an unreadable date or a file that cannot be written comes back in
// `error`, and nothing is left half written. `now` gives the UUID-free parts that depend on the clock
// (the issue time).
Result write(const QSqlDatabase& db, qint64 faturaId, const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// The file's content without writing it; raises std::runtime_error (DbError for the server) with the
// Turkish reason. `warnings` gets CompanyFault when the settings lack the seller's title, tax office,
// tax number or address, CustomerFault when the customer is missing.
QByteArray build(const QSqlDatabase& db, qint64 faturaId, const QDateTime& now, QStringList* warnings = nullptr);

// The content made now, with a fresh UUID and issue time; never raises.
struct Made {
    QByteArray xml;         // empty on failure
    QStringList warnings;   // as build's
    QString error;          // the Turkish reason nothing was made
    bool ok() const { return error.isEmpty(); }
};
Made make(const QSqlDatabase& db, qint64 faturaId, const QDateTime& now);
Made make(qint64 faturaId);   // on the data module's connection, at the current time

// Writes content made before as the document's file in `folder` (the program folder without one),
// replacing an existing file whole; never raises.
Result save(const QByteArray& xml, qint64 faturaId, const QString& folder);
Result save(const QByteArray& xml, qint64 faturaId);

QString fileName(qint64 faturaId);   // "EFatura12.xml"

}
