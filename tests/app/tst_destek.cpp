/*
 * Drives the request/suggestion/complaint form end to end. Each test gets a fresh program folder
 * whose pelmora.ini points the support service at a FakeHttpServer, then types into the form's
 * named controls and clicks its send button. The server answers with SOAP envelopes built by
 * soapReply and soapFault, and parameters() reads the operation's fields back out of the recorded
 * request. Dialogs run in test mode, so message boxes are recorded with their text and kind and
 * checked after each send. The tests cover the request's content, how each reply is shown, refusal
 * of empty fields, failing calls and closing without sending.
 */
#include "app/istekoneriform.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "tests/support/fakehttpserver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

namespace {
const QString FillIn = QStringLiteral("Lütfen Tüm Alanları Doldurunuz. Müşteri Memnuniyeti için bu işlem gereklidir.");
const QString Thanks = QStringLiteral("Mesajınız Tarafımıza Ulaşmıştır. Tervandel Sizin İçin İnceleyecek ve en kısa sürede size geri dönüş yapacaktır.");
const QString TooSoon = QStringLiteral("Sistemimiz çok kısa süreler içinde mesaj atmanıza izin vermiyor, Lütfen kısa bir süre sonra tekrar deneyiniz");
const QString ServiceFailed = QStringLiteral("Bu işlem sırasında hata ile karşılaşıldı. Lütfen Daha sonra tekrar deneyiniz");
const QByteArray Path = "/tervandel.asmx";
const QString Namespace = QStringLiteral("http://www.tervandel.com.tr/");

template <typename T>
T* control(QWidget& form, const char* name)
{
    // Controls are found by object name, so these tests depend on the form's object names.
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    // A missing control ends the whole run, not just the current test.
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Key events that carry their text (QTest::keyClicks refuses Turkish letters); "\n" is Return.
void typeInto(QWidget* w, const QString& text)
{
    // Each character becomes one key press carrying its own text, which the widget inserts as
    // typed.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        // Key code 0 with a text makes the widget take the character from the event's text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The result text is inserted as is, without XML escaping, so callers pass plain words.
QByteArray soapReply(const QString& result)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><istekonerisikayetResponse "
           "xmlns=\"http://www.tervandel.com.tr/\"><istekonerisikayetResult>"
        + result.toUtf8() + "</istekonerisikayetResult></istekonerisikayetResponse></soap:Body></soap:Envelope>";
}

// The fault text becomes the faultstring that the failingService row expects to see in the error
// box.
QByteArray soapFault(const QString& text)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>"
        + text.toUtf8() + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

// The operation's parameters as sent, in order: (namespace, name, text).
QList<std::tuple<QString, QString, QString>> parameters(const QByteArray& body)
{
    QList<std::tuple<QString, QString, QString>> list;
    // The reader is namespace-aware, so the operation element is recognised only in the service's
    // namespace.
    QXmlStreamReader r(body);
    bool inOperation = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("istekonerisikayet")
            && r.namespaceUri() == Namespace) {
            inOperation = true;
        } else if (inOperation && r.isStartElement()) {
            const QString ns = r.namespaceUri().toString();
            const QString name = r.name().toString();
            // readElementText consumes the element up to its end tag, so the next read continues
            // with the following sibling.
            list.append({ns, name, r.readElementText()});
        } else if (r.isEndElement() && r.name() == QLatin1String("istekonerisikayet")) {
            inOperation = false;
        }
    }
    // A malformed body only logs a warning; the fields read up to that point are still returned,
    // so the comparison fails with a visible list.
    if (r.hasError())
        qWarning("request is not XML: %s", qPrintable(r.errorString()));
    return list;
}
}

class DestekTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
    }

    void init()
    {
        // Recorded boxes from the previous test are dropped, so each test sees only its own.
        Dialogs::reset();
        folder_ = std::make_unique<QTemporaryDir>();
        // The folder is set before pointServiceAt, which writes pelmora.ini into it.
        ProgramFolder::setForTests(folder_->path());
        server_ = std::make_unique<FakeHttpServer>();
        pointServiceAt(server_->baseUrl());
        form_ = std::make_unique<Tistekoneriform>();
        // The form is shown so isVisible can tell whether a send or a close hid it.
        form_->show();
    }

    void cleanup()
    {
        // Teardown runs in reverse: the form goes first, then the server, and the folder setting
        // is cleared before the directory is removed.
        form_.reset();
        server_.reset();
        ProgramFolder::setForTests(QString());
        folder_.reset();
    }

    void startsAsARequest()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Tervandel İstek - Öneri - Şikayet"));
        auto* kind = control<QComboBox>(*form_, "mesajTuruCombo");
        QCOMPARE(kind->currentText(), QStringLiteral("İSTEK"));
        QStringList kinds;
        for (int i = 0; i < kind->count(); ++i)
            kinds << kind->itemText(i);
        QCOMPARE(kinds, (QStringList{"İSTEK", "ÖNERİ", "ŞİKAYET", "ARGE DESTEĞİ"}));
    }

    // The fields reach the service as the operation's parameters, in its order, with the letters and
    // the XML characters intact; no address of the workstation goes out.
    void requestCarriesTheFields()
    {
        // The reply is registered for the service path before the send.
        server_->setReply(Path, {200, soapReply(QStringLiteral("Tesekkurler")), "text/xml; charset=utf-8", 0});
        fill(QStringLiteral("Gülşen Işıkoğlu"), QStringLiteral("gulsen@ornek.com.tr"), QStringLiteral("0532 111 22 33"),
             QStringLiteral("Fatura <ekranı> & KDV"), QStringLiteral("Birinci satır\nİkinci satır"));
        auto* kind = control<QComboBox>(*form_, "mesajTuruCombo");
        // The kind is chosen after typing, and the mtur parameter must carry that combo text.
        kind->setCurrentIndex(kind->findText(QStringLiteral("ŞİKAYET")));

        send();

        QCOMPARE(server_->requests().size(), 1);
        const FakeHttpServer::Request sent = server_->requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, Path);
        QCOMPARE(sent.contentType, QByteArray("text/xml; charset=utf-8"));
        // The test looks the header up in lower case and expects the action URI inside double
        // quotes.
        QCOMPARE(sent.headers.value("soapaction"), QByteArray("\"http://www.tervandel.com.tr/istekonerisikayet\""));
        const QList<std::tuple<QString, QString, QString>> expected{
            {Namespace, "adsoyad", "Gülşen Işıkoğlu"},
            {Namespace, "email", "gulsen@ornek.com.tr"},
            {Namespace, "telefon", "0532 111 22 33"},
            {Namespace, "mtur", "ŞİKAYET"},
            {Namespace, "konu", "Fatura <ekranı> & KDV"},
            {Namespace, "mesaj", "Birinci satır\nİkinci satır"},
            {Namespace, "ipadresi", ""},
        };
        // Comparing namespace, name and text together also checks the parameters' order and that
        // <, > and & survive the XML round trip.
        QCOMPARE(parameters(sent.body), expected);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");   // "" for none
        QTest::addColumn<bool>("closes");
        // Only the "received" reply closes the form as accepted. The other replies keep the form
        // open with its typed texts, and an unknown reply shows no message at all.
        QTest::newRow("received") << "Tesekkurler" << Thanks << true;
        QTest::newRow("too soon") << "Tekrarlı mesaj" << TooSoon << false;
        QTest::newRow("service failed") << "Hatalı İşlem" << ServiceFailed << false;
        QTest::newRow("anything else") << "Bilinmeyen" << "" << false;
    }

    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        server_->setReply(Path, {200, soapReply(reply), "text/xml; charset=utf-8", 0});
        fillAll();
        send();
        QStringList shown;
        for (const Dialogs::Shown& s : Dialogs::shown())
            shown << s.text;
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(form_->isVisible(), !closes);
        if (closes)
            QCOMPARE(form_->result(), int(QDialog::Accepted));
        else
            QCOMPARE(control<QLineEdit>(*form_, "konuEdit")->text(), QStringLiteral("Konu"));
    }

    void emptyFieldIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("Adınız Soyadınız") << "adSoyadEdit" << "";
        QTest::newRow("E-Mail Adresiniz") << "emailEdit" << "";
        QTest::newRow("Telefon Numaranız") << "telefonEdit" << "";
        QTest::newRow("Konu") << "konuEdit" << "";
        // A subject of blanks only counts as empty, so the check ignores whitespace.
        QTest::newRow("Konu of blanks") << "konuEdit" << "   ";
        QTest::newRow("Mesajınız") << "mesajMemo" << "";
    }

    void emptyFieldIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        server_->setReply(Path, {200, soapReply(QStringLiteral("Tesekkurler")), "text/xml", 0});
        fillAll();
        QWidget* w = control<QWidget>(*form_, field.toLatin1().constData());
        // Each listed field is a QLineEdit or a QPlainTextEdit; it is cleared before typing so the
        // row's text is all it holds.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->clear();
        else
            qobject_cast<QPlainTextEdit*>(w)->clear();
        typeInto(w, text);
        send();
        // Exactly one box appears, and no request is made.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, FillIn);
        QVERIFY(server_->requests().isEmpty());
        QVERIFY(form_->isVisible());
    }

    void failingService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cause");   // part of the error box's text
        QTest::newRow("SOAP fault") << 500 << soapFault(QStringLiteral("Sunucu meşgul")) << "Sunucu meşgul";
        QTest::newRow("HTTP error") << 503 << QByteArray("bakımda") << "HTTP 503";
        QTest::newRow("not a SOAP reply") << 200 << QByteArray("<html>merhaba</html>") << "okunamadı";
        QTest::newRow("no service there") << 0 << QByteArray() << "ulaşılamadı";
    }

    // A failing call is the default error box with its cause; the form stays open with its texts.
    void failingService()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, cause);
        // With no service, the ini is pointed at closedLocalPort() on the local address, so the
        // call cannot reach any server.
        if (status == 0)
            pointServiceAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        else
            server_->setReply(Path, {status, body, "text/xml; charset=utf-8", 0});
        fillAll();
        send();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().kind, Dialogs::Kind::Error);
        // The box's text only has to contain the cause.
        QVERIFY2(Dialogs::shown().first().text.contains(cause), qPrintable(Dialogs::shown().first().text));
        QVERIFY(form_->isVisible());
        // The message typed by fillAll is still there after the failure.
        QCOMPARE(control<QPlainTextEdit>(*form_, "mesajMemo")->toPlainText(), QStringLiteral("Mesaj"));
    }

    void closeButtonAndEsc_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Ekranı Kapat") << false;
        QTest::newRow("Esc") << true;
    }

    void closeButtonAndEsc()
    {
        QFETCH(bool, esc);
        // Both paths must hide the form without sending anything.
        if (esc)
            QTest::keyClick(control<QLineEdit>(*form_, "konuEdit"), Qt::Key_Escape);
        else
            QTest::mouseClick(control<QPushButton>(*form_, "kapatButton"), Qt::LeftButton);
        QVERIFY(!form_->isVisible());
        QVERIFY(server_->requests().isEmpty());
    }

private:
    void pointServiceAt(const QString& url)
    {
        // The service address is kept under the destek key of the Servisler section.
        IniFile(folder_->filePath(QStringLiteral("pelmora.ini"))).writeString(QStringLiteral("Servisler"), QStringLiteral("destek"), url);
    }

    void fill(const QString& ad, const QString& email, const QString& telefon, const QString& konu, const QString& mesaj)
    {
        typeInto(control<QLineEdit>(*form_, "adSoyadEdit"), ad);
        typeInto(control<QLineEdit>(*form_, "emailEdit"), email);
        typeInto(control<QLineEdit>(*form_, "telefonEdit"), telefon);
        typeInto(control<QLineEdit>(*form_, "konuEdit"), konu);
        typeInto(control<QPlainTextEdit>(*form_, "mesajMemo"), mesaj);
    }

    void fillAll()
    {
        // These texts are what replies checks in konuEdit and failingService checks in mesajMemo.
        fill(QStringLiteral("Ad Soyad"), QStringLiteral("a@b.c"), QStringLiteral("555"), QStringLiteral("Konu"),
             QStringLiteral("Mesaj"));
    }

    void send()
    {
        // Clicking the button runs the whole send path, including its checks and message boxes.
        QTest::mouseClick(control<QPushButton>(*form_, "gonderButton"), Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<Tistekoneriform> form_;
};

QTEST_MAIN(DestekTest)
#include "tst_destek.moc"
