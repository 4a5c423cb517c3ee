/*
 * Mails a rendered report as a PDF attachment through the company's SMTP settings. send reads the
 * server from the settings row and builds a message: its subject and body come from the company
 * name, and it carries one attachment whose bytes are still empty. It then runs a modal form over
 * that message. The form writes the typed recipients, subject and body into the message and checks
 * them; only once a check passes does it call back into pdfOf, so a cancelled form never renders a
 * file. The message is a local of send and the form holds it by reference, so send can read the
 * recipients after the form closes.
 */
#include "app/reportmail.h"

#include "app/tdm.h"
#include "app/workstationsettings.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportoutput.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>

namespace {
const QString kCaption = QStringLiteral("E-posta ile Gönder");

QStringList addresses(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Recipients, subject and message of one report mail. "Gönder" checks the addresses, attaches the PDF and
// sends; on a bad address or a refusal by the server the form stays open with everything typed.
class ReportMailForm : public QDialog {
public:
    // server and message are held by reference and must outlive the form, as they do in send where
    // the form is a local. The message must carry at least one attachment, because gonderClick
    // indexes the first one.
    ReportMailForm(const Smtp::Server& server, Smtp::Message& message, std::function<QByteArray()> attachment,
                   QWidget* parent)
        : QDialog(parent), server_(server), message_(message), attachment_(std::move(attachment))
    {
        setObjectName(QStringLiteral("ReportMailForm"));
        setWindowTitle(kCaption);
        resize(520, 380);
        kime_ = new QLineEdit(this);
        kime_->setObjectName(QStringLiteral("kimeEdit"));
        kime_->setPlaceholderText(QStringLiteral("ornek@firma.com.tr; ikinci@firma.com.tr"));
        konu_ = new QLineEdit(message.subject, this);
        konu_->setObjectName(QStringLiteral("konuEdit"));
        mesaj_ = new QPlainTextEdit(message.body, this);
        mesaj_->setObjectName(QStringLiteral("mesajEdit"));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Kime"), kime_);
        form->addRow(QStringLiteral("Konu"), konu_);
        form->addRow(QStringLiteral("Mesaj"), mesaj_);
        // value(0) shows an empty name when the message has no attachment, but gonderClick still
        // needs one.
        auto* ek = new QLineEdit(message.attachments.value(0).fileName, this);
        ek->setObjectName(QStringLiteral("ekEdit"));
        ek->setReadOnly(true);
        form->addRow(QStringLiteral("Ek"), ek);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* gonder = buttons->addButton(QStringLiteral("Gönder"), QDialogButtonBox::AcceptRole);
        gonder->setObjectName(QStringLiteral("gonderButton"));
        QPushButton* vazgec = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
        vazgec->setObjectName(QStringLiteral("vazgecButton"));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        connect(gonder, &QPushButton::clicked, this, guarded([this] { gonderClick(); }));
        connect(vazgec, &QPushButton::clicked, this, &QDialog::reject);
    }

private:
    void gonderClick()
    {
        // Everything typed goes into the shared message before the check, so send reads the final
        // recipients from it after accept.
        message_.to = addresses(kime_->text());
        message_.subject = konu_->text();
        message_.body = mesaj_->toPlainText();
        // An empty string means the addresses and fields passed. Otherwise the warning is shown,
        // focus returns to the recipients and the form stays open.
        const QString error = Smtp::check(server_, message_);
        if (!error.isEmpty()) {
            Dialogs::message(error, kCaption, QMessageBox::Warning);
            kime_->setFocus();
            return;
        }
        // The PDF is rendered only while the bytes are empty. After a refused send, a second click
        // reuses the bytes already made instead of rendering again.
        if (message_.attachments[0].data.isEmpty())
            message_.attachments[0].data = attachment_();
        const Smtp::Result sent = Smtp::send(server_, message_);
        // On refusal the error is shown and accept is skipped, so the form stays open with what
        // was typed.
        if (!sent.ok()) {
            Dialogs::error(sent.error);
            return;
        }
        accept();
    }

    const Smtp::Server& server_;
    Smtp::Message& message_;
    std::function<QByteArray()> attachment_;
    QLineEdit* kime_;
    QLineEdit* konu_;
    QPlainTextEdit* mesaj_;
};

// Bytes of the report as a PDF, through a file of our own that goes away afterwards.
QByteArray pdfOf(const RenderedReport& report, const QString& title)
{
    // The temporary folder and the PDF inside it are removed when dir leaves scope at return.
    // readAll has copied the bytes by then.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ReportError(QStringLiteral("E-postanın eki için geçici klasör açılamadı."));
    const QString path = dir.filePath(QStringLiteral("rapor.pdf"));
    ReportOutput::exportPdf(report, path, title);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("E-postanın eki okunamadı: %1").arg(path));
    return f.readAll();
}
}

Smtp::Server ReportMail::companyServer()
{
    Smtp::Server server;
    server.host = CompanySettings::text(QStringLiteral("mailserver")).trimmed();
    bool number = false;
    const int port = CompanySettings::text(QStringLiteral("smtpport")).trimmed().toInt(&number);
    // Examples: "" or "abc" fail toInt and give 587, as do "0" and "-5". " 465 " is trimmed first
    // and gives 465.
    server.port = number && port > 0 ? port : 587;
    server.user = CompanySettings::text(QStringLiteral("mailadresi")).trimmed();
    // Unlike the other settings, the password is not trimmed, so leading or trailing spaces stay
    // part of it.
    server.password = CompanySettings::text(QStringLiteral("sifre"));
    return server;
}

void ReportMail::send(const RenderedReport& report, const QString& title)
{
    // The settings dataset is opened when closed, before any company setting is read.
    if (!dm->ayarlarquery.isOpen())
        dm->ayarlarquery.open();
    const Smtp::Server server = companyServer();
    // Without a host or sender address no form is shown at all.
    if (server.host.isEmpty() || server.user.isEmpty()) {
        Dialogs::message(QStringLiteral("E-posta gönderebilmek için Tanımlamalar ekranında Mail Server ve Mail Adresi "
                                        "bilgilerini giriniz."),
                         kCaption, QMessageBox::Warning);
        return;
    }
    const QString firma = CompanySettings::text(QStringLiteral("firmaismi")).trimmed();
    // An empty title names the attachment "rapor.pdf" and uses "rapor" in the subject.
    const QString belge = title.isEmpty() ? QStringLiteral("rapor") : title;

    Smtp::Message message;
    message.fromAddress = server.user;
    message.fromName = firma;
    // With firma "X" and title "Fatura" the subject is "X - Fatura"; with no company name it is
    // just "Fatura".
    message.subject = firma.isEmpty() ? belge : firma + QStringLiteral(" - ") + belge;
    message.body = QStringLiteral("Ekteki belgeyi bilgilerinize sunarız.\n\nSaygılarımızla,\n") + firma;
    // The empty byte array marks the PDF as not rendered yet; gonderClick fills it on the first
    // valid send.
    message.attachments.append({belge + QStringLiteral(".pdf"), "application/pdf", {}});
    // The lambda captures report and belge by reference. This holds because the form runs modally
    // and ends before send returns.
    ReportMailForm form(server, message, [&] { return pdfOf(report, belge); }, QApplication::activeWindow());
    if (Dialogs::execModal(form) == QDialog::Accepted)
        Dialogs::message(QStringLiteral("E-posta gönderildi: %1").arg(message.to.join(QStringLiteral(", "))), kCaption);
}
