/*
 * Copies files chosen for a customer into a shared folder and ties them to the customer's file
 * rows. CustomerFiles reads or sets up the folder from the workstation settings, cleans the chosen
 * file's name, finds a path no file holds yet and copies the file there. CustomerFilesTab binds
 * the card's files navigator and grid to the shared dm->Dosyalarquery, loads the current
 * customer's rows, writes a copied file's name onto the selected row and mails that row's file to
 * the customer's stored email. The static dosyaklasoru holds the folder once either button first
 * needs it.
 */
#include "customers/customerfiles.h"

#include "app/conversions.h"
#include "app/currentuser.h"
#include "app/customermail.h"
#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "app/postingsession.h"
#include "platform/datagrid.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "postings/statements.h"

#include "ui_carikartform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

QString CustomerFiles::klasor()
{
    WorkstationSettings ayar;
    const QString program = QStringLiteral("Program");
    const QString klasor = ayar.read(program, QStringLiteral("dosyalar"));
    if (!klasor.isEmpty())
        return klasor;
    // The default is written back, so every later call, and every other workstation reading this
    // setting, gets the same folder.
    const QString yeni = uygulamayolu() + QStringLiteral("dosyalar/");
    ayar.write(program, QStringLiteral("dosyalar"), yeni);
    return yeni;
}

QString CustomerFiles::guvenliAd(const QString& fileName)
{
    QString ad = fileName;
    for (QChar& c : ad)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('/')
            || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // Trimming runs after the replacement, so a name that is only blanks or dots with blanks ends
    // as "", "." or "..", and is refused; "o'nun.pdf" becomes "o_nun.pdf".
    ad = ad.trimmed();
    if (ad.isEmpty() || ad == QLatin1String(".") || ad == QLatin1String(".."))
        return {};
    return ad;
}

QString CustomerFiles::bosYol(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString yol = dir.filePath(name);
    if (!QFileInfo::exists(yol))
        return yol;
    // "rapor.tar.gz" gives stem "rapor.tar" and "gz", so "rapor.tar (2).gz"; ".bashrc" has no
    // complete base name, so the whole name is the stem with no extension: ".bashrc (2)"; "notes"
    // gives "notes (2)".
    const QFileInfo bilgi(name);
    const QString kok = bilgi.completeBaseName().isEmpty() ? name : bilgi.completeBaseName();
    const QString uzanti = bilgi.completeBaseName().isEmpty() || bilgi.suffix().isEmpty()
        ? QString()
        : QLatin1Char('.') + bilgi.suffix();
    // The loop ends only at the first number whose path does not exist yet.
    for (int n = 2;; ++n) {
        yol = dir.filePath(QStringLiteral("%1 (%2)%3").arg(kok).arg(n).arg(uzanti));
        if (!QFileInfo::exists(yol))
            return yol;
    }
}

QString CustomerFiles::kopyala(const QString& source, const QString& folder)
{
    const QString ad = guvenliAd(QFileInfo(source).fileName());
    // The source is checked before the folder is made, so a bad choice creates no folder.
    if (ad.isEmpty() || folder.isEmpty() || !QFileInfo(source).isFile())
        return {};
    if (!QDir().mkpath(folder))
        return {};
    const QString hedef = bosYol(folder, ad);
    // QFile::copy does not overwrite, so a file that appears at this path after bosYol checked it
    // makes the copy fail instead of replacing it.
    if (!QFile::copy(source, hedef))
        return {};
    // Only the name is returned; the row stores it relative to the folder, which the mail button
    // joins back on.
    return QFileInfo(hedef).fileName();
}

// --- the files tab of the card ---

CustomerFilesTab::CustomerFilesTab(Ui::Tcarikartform& ui, CardCustomer customer, QObject* parent)
    : QObject(parent), customer_(std::move(customer))
{
    // Navigator and grid work on the shared dm->Dosyalarquery, which dosyagetir reopens for each
    // customer.
    navigatorOver(ui.DBNavigator2, &dm->Dosyalarquery);
    keyColumnReadOnly(ui.DBAdvGrid4);
    connect(ui.XiButton20, &QAbstractButton::clicked, this, guarded([this] { XiButton20Click(); }));
    connect(ui.XiButton22, &QAbstractButton::clicked, this, guarded([this] { XiButton22Click(); }));
}

void CustomerFilesTab::dosyagetir()
{
    Dataset& q = dm->Dosyalarquery;
    q.close();
    q.clearParams();
    q.setSql({QStringLiteral(" Select * from caridosyalar where id is not null "), QStringLiteral(" and cari=:cari")});
    // With no current customer the query is bound to 0 instead of a null parameter.
    q.param(QStringLiteral("cari")) = customer_.currentOrZero();
    q.open();
}

void CustomerFilesTab::reloadIfOpen()
{
    // A tab that was never shown stays closed rather than being loaded here.
    if (dm->Dosyalarquery.isOpen())
        dosyagetir();
}

void CustomerFilesTab::close()
{
    dm->Dosyalarquery.close();
}

void CustomerFilesTab::AdvOfficePage3Show()
{
    dosyagetir();
}

void CustomerFilesTab::XiButton20Click()
{
    Dataset& q = dm->Dosyalarquery;
    // A file goes onto a row the user added with the navigator first.
    if (!q.isOpen() || q.isEmpty())
        return;
    const QString secilen = Dialogs::openFile(QStringLiteral("Personel Resim Seçimi"));
    if (secilen.isEmpty())
        return;
    if (dosyaklasoru.isEmpty())
        dosyaklasoru = CustomerFiles::klasor();
    const QString ad = CustomerFiles::kopyala(secilen, dosyaklasoru);
    // Without its copy the row would name a file that is not there.
    if (ad.isEmpty()) {
        Dialogs::message(QStringLiteral("Kopyalama islemi basarisiz"));
        return;
    }
    // The row may already be in insert or edit mode from the navigator; edit() is only called when
    // it is not.
    if (!q.isEditing())
        q.edit();
    q.setValue(QStringLiteral("dosya"), ad);
    try {
        q.post();
    } catch (...) {
        // The copy is removed before rethrowing, so the guarded handler still reports the failure.
        QFile::remove(QDir(dosyaklasoru).filePath(ad));   // no copy that no row names
        throw;
    }
}

void CustomerFilesTab::XiButton22Click()
{
    Dataset& q = dm->Dosyalarquery;
    const QVariant cari = customer_.current();
    if (!q.isOpen() || q.isEmpty() || cari.isNull())
        return;
    const std::optional<QString> metin = Dialogs::input(QStringLiteral("Açıklama"), QStringLiteral("E-Mail İçeriğiniz"));
    if (!metin || metin->isEmpty())
        return;

    CustomerMail::Mail mail;
    mail.subject = *metin;
    mail.body = q.value(QStringLiteral("aciklama")).toString();
    mail.html = false;
    const QString dosya = q.value(QStringLiteral("dosya")).toString();
    if (!dosya.isEmpty()) {
        if (dosyaklasoru.isEmpty())
            dosyaklasoru = CustomerFiles::klasor();
        const QString yol = QDir(dosyaklasoru).filePath(dosya);
        QFile f(yol);
        if (!f.open(QIODevice::ReadOnly)) {
            Dialogs::message(QStringLiteral("Gönderilecek dosya okunamadı: ") + yol);
            return;
        }
        // The whole file is read into memory; its MIME type comes from the path through
        // QMimeDatabase.
        mail.attachments.append({dosya, QMimeDatabase().mimeTypeForFile(yol).name().toLatin1(), f.readAll()});
    }
    const auto satir = Statements(currentSession())
                           .first({QStringLiteral("select email from cari where id= :id")}, {{QStringLiteral("id"), cari}});
    // A missing customer row leaves the address empty; CustomerMail::send then decides the
    // outcome.
    mail.address = satir ? satir->text(QStringLiteral("email")) : QString();

    const Smtp::Result sonuc = CustomerMail::send(mail);
    if (!sonuc.ok()) {
        Dialogs::message(sonuc.error);
        return;
    }
    // The mail is logged only after a successful send.
    CustomerMail::logSent(cari.toLongLong(), 0, *metin, currentUserId());
    Dialogs::message(QStringLiteral("E-posta gönderildi: ") + mail.address.trimmed());
}
