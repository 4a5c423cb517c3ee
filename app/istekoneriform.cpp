/*
 * Sends a request, suggestion or complaint from a dialog to the support web service. The send
 * button checks that every field is filled. It then calls a function that wraps the parameters in
 * a SOAP 1.1 envelope, posts it with the service's options and reads back either a fault or the
 * operation's result element. Failures in that call raise std::runtime_error out of the click
 * handler, which is wrapped by guarded. Known result texts choose the message shown, and only the
 * thank-you reply closes the dialog.
 */
#include "app/istekoneriform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/services.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/http.h"

#include "ui_istekoneriform.h"

#include <QList>
#include <QPair>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <stdexcept>

PELMORA_REGISTER_FORM(Tistekoneriform);

namespace {
const QString SoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Operation = QStringLiteral("istekonerisikayet");

// Builds the exception, so callers write throw hata(...).
std::runtime_error hata(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

// The support service's one operation, SOAP 1.1 document style: the parameters in the service's
// order, the result text back. A dead host, an HTTP error or a SOAP fault raises with its cause.
QString istekonerisikayet(const QList<QPair<QString, QString>>& parametreler)
{
    const QString ns = Services::supportNamespace();
    QByteArray govde;
    QXmlStreamWriter w(&govde);
    w.writeStartDocument();
    w.writeNamespace(SoapEnvelope, QStringLiteral("soap"));
    w.writeStartElement(SoapEnvelope, QStringLiteral("Envelope"));
    w.writeStartElement(SoapEnvelope, QStringLiteral("Body"));
    // The service namespace becomes the default, so the operation and parameter elements carry no
    // prefix.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, Operation);
    // Parameters are written in the caller's order, each as a text element whose value the writer
    // escapes.
    for (const auto& [ad, deger] : parametreler)
        w.writeTextElement(ns, ad, deger);
    // writeEndDocument closes every open element, so no explicit end tags are needed.
    w.writeEndDocument();

    Http::Options options = Services::supportOptions();
    // SOAPAction is the namespace followed by the operation name, in double quotes.
    options.headers.append({QByteArrayLiteral("SOAPAction"), '"' + (ns + Operation).toUtf8() + '"'});
    const Http::Response cevap =
        Http::post(Services::supportServiceUrl(), govde, QByteArrayLiteral("text/xml; charset=utf-8"), options);
    // Only a missing answer raises here. An HTTP error status is checked after the body is read,
    // so a fault's own text is preferred over the bare status.
    if (!cevap.answered())
        throw hata(cevap.error);

    QString sonuc, hataMetni;
    bool sonucVar = false, hataVar = false;
    QXmlStreamReader r(cevap.body);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Fault is matched by the envelope namespace; faultstring and the result element are
        // matched by local name only.
        if (r.name() == QLatin1String("Fault") && r.namespaceUri() == SoapEnvelope) {
            hataVar = true;
        } else if (hataVar && r.name() == QLatin1String("faultstring")) {
            hataMetni = r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (!hataVar && r.name() == QString(Operation + QStringLiteral("Result"))) {
            sonuc = r.readElementText(QXmlStreamReader::IncludeChildElements);
            sonucVar = true;
            break;
        }
    }
    // A fault is checked first, then a non-OK status, then a missing result.
    if (hataVar)
        throw hata(QStringLiteral("Destek servisi hata bildirdi: ") + hataMetni);
    if (!cevap.ok())
        throw hata(QStringLiteral("Destek servisi hata bildirdi (HTTP %1).").arg(cevap.status));
    if (!sonucVar)
        throw hata(QStringLiteral("Destek servisinin cevabı okunamadı."));
    return sonuc;
}
}

Tistekoneriform::Tistekoneriform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tistekoneriform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);
    ui->mesajTuruCombo->setCurrentIndex(0);   // "İSTEK"
    connect(ui->gonderButton, &QPushButton::clicked, this, guarded([this] { gonderButtonClick(); }));
    connect(ui->kapatButton, &QPushButton::clicked, this, &QDialog::close);
}

Tistekoneriform::~Tistekoneriform() = default;

void Tistekoneriform::gonderButtonClick()
{
    const QString adsoyad = ui->adSoyadEdit->text().trimmed();
    const QString email = ui->emailEdit->text().trimmed();
    const QString telefon = ui->telefonEdit->text().trimmed();
    const QString konu = ui->konuEdit->text().trimmed();
    const QString mesaj = ui->mesajMemo->toPlainText();
    // The message is checked trimmed but sent as typed, with its line breaks and blanks.
    if (adsoyad.isEmpty() || email.isEmpty() || telefon.isEmpty() || konu.isEmpty() || mesaj.trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("Lütfen Tüm Alanları Doldurunuz. Müşteri Memnuniyeti için bu işlem gereklidir."));
        return;
    }

    // No address of the workstation goes out: the service gets an empty text, as it always has.
    const QString cevap = istekonerisikayet({{QStringLiteral("adsoyad"), adsoyad},
                                             {QStringLiteral("email"), email},
                                             {QStringLiteral("telefon"), telefon},
                                             {QStringLiteral("mtur"), ui->mesajTuruCombo->currentText()},
                                             {QStringLiteral("konu"), konu},
                                             {QStringLiteral("mesaj"), mesaj},
                                             {QStringLiteral("ipadresi"), QString()}})
                              .trimmed();
    // The reply is trimmed before the comparison. Any reply other than these three shows nothing
    // and leaves the dialog open.
    if (cevap == QLatin1String("Tesekkurler")) {
        Dialogs::message(QStringLiteral("Mesajınız Tarafımıza Ulaşmıştır. Tervandel Sizin İçin İnceleyecek ve en kısa sürede size geri dönüş yapacaktır."));
        // Only the thank-you reply closes the dialog.
        accept();
    } else if (cevap == QStringLiteral("Tekrarlı mesaj")) {
        Dialogs::message(QStringLiteral("Sistemimiz çok kısa süreler içinde mesaj atmanıza izin vermiyor, Lütfen kısa bir süre sonra tekrar deneyiniz"));
    } else if (cevap == QStringLiteral("Hatalı İşlem")) {
        Dialogs::message(QStringLiteral("Bu işlem sırasında hata ile karşılaşıldı. Lütfen Daha sonra tekrar deneyiniz"));
    }
}
