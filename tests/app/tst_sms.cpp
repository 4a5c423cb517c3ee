/*
 * Sends SMS through Sms::gonder and asks for reports through Sms::raporla against a
 * FakeHttpServer, then checks the request bytes, the bilgilendirmeler log table and the dialogs
 * recorded in test mode. ayarla writes the ini that picks the gateway through smsfirmasi and
 * points every service URL at the fake. The sending credentials come from the ayarlar row that
 * init resets. init also empties the log, closes ayarlarquery and starts a new fake for every
 * test. The last tests drive Tanaekranform: they click its list button and fire grid actions, with
 * dialog answers queued in Dialogs beforehand.
 */
#include "app/anaekranform.h"
#include "app/services.h"
#include "app/sms.h"
#include "app/tdm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakehttpserver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

// SMS through both gateways against a fake on 127.0.0.1: the exact requests with texts that need escaping,
// accepted, refused and unanswered sends, the log row, and the delivery report.
class SmsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;
    // Replaced in init, so each test starts with no stored replies or recorded requests.
    std::unique_ptr<FakeHttpServer> server_;

    CompanyFixture& c() { return *company_; }

    // Writes the whole ini: the gateway number, the report login with &, < and > in it, and one
    // host for sms1, sms2 and smsrapor. The host defaults to the fake's base URL. deliveryReport
    // shows that this login is what the report sends, while sending uses the ayarlar credentials.
    void ayarla(const QString& firma, const QString& host = QString())
    {
        const QString h = host.isEmpty() ? server_->baseUrl() : host;
        c().writeIni(QStringLiteral("[Program]\nsmsfirmasi=%1\n[sms]\nkullanici=rap&or\nsifre=<p>\n[Servisler]\nsms1=%2\nsms2=%2\n"
                                    "smsrapor=%2\n")
                         .arg(firma, h));
    }
    // The columns are joined with '|', so an empty mesajid shows as "||" (gateway 2 gives
    // "5|0|...|Sms Gönderimi||3|SMS"). concat_ws skips nulls, so a null column would drop out
    // instead.
    QString logRow()
    {
        return c().scalar(QStringLiteral("select concat_ws('|', cari, tservisid, mesaj, durum, mesajid, gonderen, mesajsekli)"
                                         " from bilgilendirmeler"))
            .toString();
    }
    int logCount() { return c().scalar(QStringLiteral("select count(*) from bilgilendirmeler")).toInt(); }

    // The text holds an apostrophe, CR LF, &, < >, # and Turkish letters, each of which the
    // gateways must escape or fold.
    static QString metin() { return QStringLiteral("Sayın Şahin'e\r\nçay & <kek> #1 İĞÜÖı"); }

private slots:
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("sms"));
        // A failure here stops the run before any test, since every test needs the fixture.
        QVERIFY2(c().ok(), qPrintable(c().error()));
        server_ = std::make_unique<FakeHttpServer>();
    }

    void init()
    {
        Dialogs::reset();
        c().clear({"bilgilendirmeler"});
        // The send credentials contain &, #, a space and ?, so the query string must
        // percent-encode all of them.
        c().exec(QStringLiteral("update ayarlar set smsuser='us&er', smssifre='s#1 ?', orginator='Ali & Veli'"));
        dm->ayarlarquery.close();
        // Dropping the old fake discards replies set and requests recorded by the previous test.
        server_ = std::make_unique<FakeHttpServer>();
    }

    void cleanupTestCase()
    {
        server_.reset();
        company_.reset();
    }

    // The first gateway: the login in the query, the XML message escaped inside the one form field.
    void gateway1SendsTheExactRequestAndLogs()
    {
        ayarla(QStringLiteral("1"));
        // The reply accepts the send and carries MSG-77, which the log row must take as its
        // message id.
        server_->setReply("/sms/send/single", {200, "<result><status><element><0>1</0></element></status><id>MSG-77</id></result>"});
        // The arguments are the numbers, the text, whether to show the result dialog, the sender 7
        // that lands in gonderen, and the Recipient whose 42 and 9 land in cari and tservisid.
        QVERIFY(Sms::gonder(QStringLiteral("5321234567"), metin(), true, 7, Sms::Recipient{42, 9}));
        QCOMPARE(server_->requests().size(), 1);
        const FakeHttpServer::Request r = server_->requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        // The login is percent-encoded in the query: us&er becomes us%26er and "s#1 ?" becomes
        // s%231%20%3F, with a space as %20, not +.
        QCOMPARE(r.path, QByteArray("/sms/send/single?key=us%26er&secret=s%231%20%3F&type=xml"));
        QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r.headers.value("user-agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)"));
        QVERIFY(r.body.startsWith("data="));
        // No raw & or space may remain after "data=", so the whole XML travels as the one form
        // field.
        QVERIFY2(!r.body.mid(5).contains('&') && !r.body.mid(5).contains(' '), r.body.constData());
        // Decoded, the text is folded: Turkish letters become ASCII (Ş to S, ı to i, İ to I), CR
        // LF becomes two spaces, and ', & and < > become XML entities. The originator is escaped
        // the same way.
        QCOMPARE(QUrl::fromPercentEncoding(r.body.mid(5)),
                 QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <message><numbers><number>5321234567</number></numbers>"
                                " <text>Sayin Sahin&apos;e  cay &amp; &lt;kek&gt; #1 IGUOi</text> <originator>Ali &amp; Veli"
                                "</originator> <time>now</time> <turkish_character>1</turkish_character> </message>"));
        // One line, with its Turkish letters, naming the customer and the job messaged.
        QCOMPARE(logRow(), QStringLiteral("42|9|Sayın Şahin'e  çay & <kek> #1 İĞÜÖı|Sms Gönderimi|MSG-77|7|SMS"));
        // With show true, the success dialog names the first gateway.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Sms Gönderildi. SMS-1 Panelinizden Durumu Takip Edebilirsiniz")});
    }

    // Every case must return false and log nothing, and the failure dialog appears only when show
    // is true. An id with status 0 still fails, and a 500 fails even with a body that would
    // otherwise accept.
    void gateway1Failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("show");
        QTest::newRow("refused") << 200 << QByteArray("<result><status>0</status><id></id></result>") << true;
        QTest::newRow("refused, silent") << 200 << QByteArray("<result><status>0</status><id>x</id></result>") << false;
        QTest::newRow("not xml") << 200 << QByteArray("Hata: yetkisiz") << true;
        QTest::newRow("empty reply") << 200 << QByteArray() << true;
        QTest::newRow("server error with an accepting body") << 500
                                                             << QByteArray("<result><status>1</status><id>M</id></result>") << true;
    }
    void gateway1Failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, show);
        ayarla(QStringLiteral("1"));
        server_->setReply("/sms/send/single", {status, body});
        QVERIFY(!Sms::gonder(QStringLiteral("5321234567"), QStringLiteral("x"), show, 7, Sms::Recipient{1, 0}));
        QCOMPARE(logCount(), 0);
        QCOMPARE(shownTexts(), show ? QStringList{QStringLiteral("Sms Gönderilemedi. Lütfen sistem yöneticiniz ile görüşünüz")}
                                    : QStringList{});
    }

    // When closed is set, the URLs point at a local port with nothing listening. Otherwise the
    // fake holds its reply 3000 ms past the total timeout.
    void deadGatewayTimesOut_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<bool>("closed");
        QTest::newRow("gateway 1, nobody listens") << "1" << true;
        QTest::newRow("gateway 2, nobody listens") << "2" << true;
        QTest::newRow("gateway 1, never answers") << "1" << false;
    }
    void deadGatewayTimesOut()
    {
        QFETCH(QString, firma);
        QFETCH(bool, closed);
        if (closed) {
            ayarla(firma, QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        } else {
            ayarla(firma);
            // The fourth field delays the answer to Services::smsOptions().totalTimeoutMs plus
            // 3000 ms.
            server_->setReply("/sms/send/single",
                              {200, "<r><s>1</s><i>M</i></r>", "text/xml", Services::smsOptions().totalTimeoutMs + 3000});
        }
        QElapsedTimer t;
        t.start();
        QVERIFY(!Sms::gonder(QStringLiteral("5321234567"), QStringLiteral("x"), true, 7, Sms::Recipient{1, 0}));
        // Returning within the timeout plus 2000 ms shows that the send gives up at its total
        // timeout rather than waiting for the reply at timeout plus 3000.
        QVERIFY(t.elapsed() < Services::smsOptions().totalTimeoutMs + 2000);
        QCOMPARE(logCount(), 0);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Sms Gönderilemedi. Lütfen sistem yöneticiniz ile görüşünüz")});
    }

    // The second gateway: five form fields in order, the message after a blank; the log row has no id.
    void gateway2SendsTheExactForm()
    {
        ayarla(QStringLiteral("2"));
        server_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        // Two numbers joined by a comma go as one field, encoded as %2C. show is false, so no
        // dialog may appear.
        QVERIFY(Sms::gonder(QStringLiteral("5321234567,5331234567"), metin(), false, 3, Sms::Recipient{5, 0}));
        const FakeHttpServer::Request r = server_->requests().first();
        QCOMPARE(r.path, QByteArray("/toplusms.asp"));
        QCOMPARE(r.headers.value("accept"), QByteArray("text/html, */*"));
        QCOMPARE(r.headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        // The body is compared as exact bytes: kullanici, parola, telefonlar, mesaj and gonderen
        // in that order. The text is folded to ASCII as with gateway 1, but percent-encoded rather
        // than XML-escaped (' as %27, & as %26, < > as %3C and %3E).
        QCOMPARE(r.body, QByteArray("kullanici=us%26er&parola=s%231%20%3F&telefonlar=5321234567%2C5331234567"
                                    "&mesaj=%20Sayin%20Sahin%27e%20%20cay%20%26%20%3Ckek%3E%20%231%20IGUOi"
                                    "&gonderen=Ali%20%26%20Veli"));
        // The log keeps the Turkish text with CR LF as two spaces, and an empty mesajid.
        QCOMPARE(logRow(), QStringLiteral("5|0|Sayın Şahin'e  çay & <kek> #1 İĞÜÖı|Sms Gönderimi||3|SMS"));
        QVERIFY(shownTexts().isEmpty());
    }

    // "3" is a number with no gateway, so the send fails silently. "x" is not a number and shows
    // the failure dialog. Neither case reaches the server.
    void gatewayChoice_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("another number sends nothing") << "3" << QStringList{};
        QTest::newRow("not a number fails") << "x" << QStringList{QStringLiteral("Sms Gönderilemedi. Lütfen sistem yöneticiniz ile görüşünüz")};
    }
    void gatewayChoice()
    {
        QFETCH(QString, firma);
        QFETCH(QStringList, shown);
        ayarla(firma);
        QVERIFY(!Sms::gonder(QStringLiteral("5321234567"), QStringLiteral("x"), true, 7, Sms::Recipient{1, 0}));
        QVERIFY(server_->requests().isEmpty());
        QCOMPARE(logCount(), 0);
        QCOMPARE(shownTexts(), shown);
    }

    // Without a named recipient the log takes the data module's current customer and job.
    void recipientFromTheCurrentRows()
    {
        ayarla(QStringLiteral("2"));
        server_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        // With the customer table emptied, the inserted customer is the only row, and so the
        // current one once cariquery is reopened.
        c().clear({"cari"});
        const int cari = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}});
        dm->cariquery.close();
        dm->cariquery.setSql(QStringLiteral("select * from cari"));
        dm->cariquery.open();
        // tservisquery is left closed, so the job in the log is 0.
        dm->tservisquery.close();
        // This call passes no Recipient.
        QVERIFY(Sms::gonder(QStringLiteral("5321234567"), QStringLiteral("x"), false, 7));
        dm->cariquery.close();
        // The expected start is "<cari>|0|x|": the new customer's id, job 0, then the text.
        QVERIFY(logRow().startsWith(QStringLiteral("%1|0|x|").arg(cari)));
    }

    // The report writes the last record's status into the rows of that id only.
    void deliveryReport()
    {
        ayarla(QStringLiteral("1"));
        // There are five log rows: two share M1, one has an empty id, one a null id and one M2.
        // Only the two M1 rows may change.
        c().exec(QStringLiteral("insert into bilgilendirmeler (cari, mesajid, durum) values (1,'M1','Sms Gönderimi'),"
                                "(2,'M1','Sms Gönderimi'),(3,'','Sms Gönderimi'),(4,NULL,'Sms Gönderimi'),(5,'M2','Sms Gönderimi')"));
        // The reply has two records for the message. The later one, status 2 with a time, is what
        // both M1 rows must take.
        server_->setReply("/avrasyasmsapi.php",
                          {200, "<root><ozet>2</ozet><kayit><no>5321</no><drm>1</drm><aTime></aTime></kayit>"
                                "<kayit><no>5321</no><drm>2</drm><aTime>2024-03-05 14:02:09</aTime></kayit></root>"});
        Sms::raporla(QStringLiteral("M1"));
        const FakeHttpServer::Request r = server_->requests().first();
        // The report body is XML built from the ini login, with rap&or and <p> escaped as
        // entities, not the ayarlar credentials used for sending.
        QCOMPARE(QUrl::fromPercentEncoding(r.body),
                 QStringLiteral("<root><username>rap&amp;or</username><pass>&lt;p&gt;</pass><islem>rapor</islem><smsId>M1</smsId>"
                                "<tip>detay</tip></root>"));
        // The reply's year-first time is stored and read back as day.month.year. Rows without M1
        // keep their status and a null time, shown as "-".
        QCOMPARE(c().scalar(QStringLiteral("select group_concat(concat_ws('|', cari, durum, ifnull(iletimtarih,'-')) order by cari"
                                           " separator ';') from bilgilendirmeler"))
                     .toString(),
                 QStringLiteral("1|İletildi|05.03.2024 14:02:09;2|İletildi|05.03.2024 14:02:09;3|Sms Gönderimi|-;"
                                "4|Sms Gönderimi|-;5|Sms Gönderimi|-"));
        // An empty id asks nothing and rewrites nothing.
        Sms::raporla(QString());
        // Still one request, so the empty id made no call.
        QCOMPARE(server_->requests().size(), 1);
        // Three rows keep the sending status: the empty-id, null-id and M2 rows.
        QCOMPARE(c().scalar(QStringLiteral("select count(*) from bilgilendirmeler where durum='Sms Gönderimi'")).toInt(), 3);
    }

    void deliveryReportRefusesAnUnreadableReply()
    {
        ayarla(QStringLiteral("1"));
        c().exec(QStringLiteral("insert into bilgilendirmeler (cari, mesajid, durum) values (1,'M1','Sms Gönderimi')"));
        // drm "iki" is not a number. raporla throws runtime_error and the row keeps its status.
        server_->setReply("/avrasyasmsapi.php", {200, "<root><a/><kayit><drm>iki</drm></kayit></root>"});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Sms::raporla(QStringLiteral("M1")));
        QCOMPARE(c().scalar(QStringLiteral("select durum from bilgilendirmeler")).toString(), QStringLiteral("Sms Gönderimi"));
    }

    // The balance list's debt notice: each customer who allows SMS gets their own balance over all their
    // movements without a minus sign, also when the list shows a date range's sums only; each log row
    // names that customer, job 0.
    void debtNoticeNamesEachCustomer_data()
    {
        QTest::addColumn<bool>("aralik");
        QTest::newRow("all movements") << false;
        QTest::newRow("a date range in the list") << true;
    }
    void debtNoticeNamesEachCustomer()
    {
        QFETCH(bool, aralik);
        ayarla(QStringLiteral("2"));
        server_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        c().clear({"cari", "carihareketler"});
        // Inserts a customer with one January movement and returns the id; the surname Öz tests
        // letter folding in the message.
        const auto musteri = [&](const char* ad, int sms, const char* gsm, const char* borc, const char* alacak) {
            const int id = c().insert(QStringLiteral("cari"), {{"cari_adi", ad}, {"cari_soyadi", "Öz"}, {"firma_adi", ad},
                                                               {"smsbilgi", sms}, {"gsm", gsm}});
            c().insert(QStringLiteral("carihareketler"), {{"cari", id}, {"borc", borc}, {"alacak", alacak}, {"tarih", "2024-01-10"}});
            return id;
        };
        // Ali has 1500 - 100 in January plus 600.5 in February: 1400 within the January range and
        // 2000.5 over all movements.
        const int ali = musteri("Ali", 1, "5321112233", "1500", "100");
        c().insert(QStringLiteral("carihareketler"), {{"cari", ali}, {"borc", "600.5"}, {"alacak", "0"}, {"tarih", "2024-02-10"}});
        // Can has 100 - 300 = -200, which the message gives as 200,00 without the sign.
        const int can = musteri("Can", 1, "5331112233", "100", "300");
        // Ece has smsbilgi 0 and Nur an empty gsm; both are listed, but neither receives a
        // message.
        musteri("Ece", 0, "5341112233", "50", "0");
        musteri("Nur", 1, "", "50", "0");
        Tanaekranform main;
        // kullaniciid 4 ends up in gonderen on each log row.
        main.kullaniciid = 4;
        main.findChild<QComboBox*>(QStringLiteral("durumCombo"))->setCurrentText(QStringLiteral("TÜMÜ"));
        if (aralik) {
            main.findChild<QCheckBox*>(QStringLiteral("islemTarihiCheck"))->setChecked(true);
            main.findChild<QDateEdit*>(QStringLiteral("islemTarihi1"))->setDate(QDate(2024, 1, 1));
            main.findChild<QDateEdit*>(QStringLiteral("islemTarihi2"))->setDate(QDate(2024, 1, 31));
        }
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("AdvGlassButton1")), Qt::LeftButton);
        QCOMPARE(dm->anacariquery.recordCount(), 4);
        QVERIFY(dm->anacariquery.locate(QStringLiteral("id"), ali));
        // The list's toplam follows the range: 1400.0000 with it and 2000.5000 without.
        QCOMPARE(dm->anacariquery.field(QStringLiteral("toplam")).asAmount().toSql(), aralik ? "1400.0000" : "2000.5000");
        QAction* giris = nullptr;
        for (QAction* a : main.findChild<DataGrid*>(QStringLiteral("cariListeGrid"))->actions())
            if (a->text() == QStringLiteral("Borç Bilgilendirmesi Yap"))
                giris = a;
        QVERIFY(giris);
        Dialogs::clearShown();
        // One Yes is queued for the confirmation question the action asks.
        Dialogs::answerNext(QMessageBox::Yes);
        giris->trigger();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?")});
        QStringList gonderilen;
        // Each body is parsed back into form fields; sorting removes any dependence on the order
        // of sends.
        for (const FakeHttpServer::Request& r : server_->requests()) {
            const QUrlQuery alanlar(QString::fromLatin1(r.body));
            gonderilen << alanlar.queryItemValue(QStringLiteral("telefonlar"), QUrl::FullyDecoded) + QLatin1Char(':')
                    + alanlar.queryItemValue(QStringLiteral("mesaj"), QUrl::FullyDecoded);
        }
        gonderilen.sort();
        // Both messages carry the balance over all movements, 2.000,50 for Ali even when the list
        // shows 1400. Amounts use a dot for thousands and a comma for decimals. The sent text is
        // folded to ASCII (Oz, Firmamiza) and follows the blank.
        QCOMPARE(gonderilen, (QStringList{QStringLiteral("5321112233: SAYIN : Ali Oz, Firmamiza toplam bakiyeniz 2.000,50 dir. Bilginize."),
                                          QStringLiteral("5331112233: SAYIN : Can Oz, Firmamiza toplam bakiyeniz 200,00 dir. Bilginize.")}));
        // The log stores the unfolded text (Öz, Firmamıza) with job 0 and gonderen 4.
        QCOMPARE(c().scalar(QStringLiteral("select group_concat(concat_ws('|', cari, tservisid, gonderen, mesaj) order by cari"
                                           " separator ';') from bilgilendirmeler"))
                     .toString(),
                 QStringLiteral("%1|0|4|SAYIN : Ali Öz, Firmamıza toplam bakiyeniz 2.000,50 dir. Bilginize.;"
                                "%2|0|4|SAYIN : Can Öz, Firmamıza toplam bakiyeniz 200,00 dir. Bilginize.")
                     .arg(ali)
                     .arg(can));
    }

    // "Seçili Cariye Sms Gönder": the permission, an empty text and the question each stop the send.
    void smsToTheSelectedCustomer_data()
    {
        QTest::addColumn<int>("smsbilgi");
        QTest::addColumn<QString>("metin");   // "-": the input is cancelled
        QTest::addColumn<bool>("evet");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("logs");
        const QString soru = QStringLiteral("Cariye Bakiye Bilgilendirmesi Yapmak İstediğinize Emin Misiniz?");
        // With smsbilgi 0 the action refuses at once, so the test queues no input or answer.
        QTest::newRow("not allowed") << 0 << "x" << true << QStringList{QStringLiteral("Bu cariye sms gönderim izni aktif değil")} << 0;
        // An empty text records the input prompt and then the refusal; no question follows.
        QTest::newRow("empty text")
            << 1 << "" << true
            << QStringList{QStringLiteral("Lütfen Sms Metni Yazınız"), QStringLiteral("Mesajınız Gönderilemedi. Lütfen Mesaj Metni Yazınız")}
            << 0;
        QTest::newRow("answered no") << 1 << "Merhaba" << false << QStringList{QStringLiteral("Lütfen Sms Metni Yazınız"), soru} << 0;
        // A sent message records the prompt, the question and the second gateway's success dialog,
        // and logs one row.
        QTest::newRow("sent") << 1 << "Merhaba & hoş geldiniz" << true
                              << QStringList{QStringLiteral("Lütfen Sms Metni Yazınız"), soru,
                                             QStringLiteral("Sms Gönderildi. SMS-2 Panelinizden Durumu Takip Edebilirsiniz")}
                              << 1;
    }
    void smsToTheSelectedCustomer()
    {
        QFETCH(int, smsbilgi);
        QFETCH(QString, metin);
        QFETCH(bool, evet);
        QFETCH(QStringList, shown);
        QFETCH(int, logs);
        ayarla(QStringLiteral("2"));
        server_->setReply("/toplusms.asp", {200, "OK", "text/html"});
        c().clear({"cari", "carihareketler"});
        const int id = c().insert(QStringLiteral("cari"), {{"cari_adi", "Ali"}, {"firma_adi", "Ali"}, {"smsbilgi", smsbilgi},
                                                           {"gsm", "5321112233"}});
        c().insert(QStringLiteral("carihareketler"), {{"cari", id}, {"borc", "10"}, {"alacak", "0"}, {"tarih", "2024-01-10"}});
        Tanaekranform main;
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("AdvGlassButton1")), Qt::LeftButton);
        QCOMPARE(dm->anacariquery.recordCount(), 1);
        QAction* giris = nullptr;
        for (QAction* a : main.findChild<DataGrid*>(QStringLiteral("cariListeGrid"))->actions())
            if (a->text() == QStringLiteral("Seçili Cariye Sms Gönder"))
                giris = a;
        QVERIFY(giris);
        Dialogs::clearShown();
        // Answers are queued only for the dialogs each case reaches: none when refused, and only
        // the text when the text is empty.
        if (smsbilgi == 1) {
            Dialogs::answerNextInput(metin);
            if (!metin.isEmpty())
                Dialogs::answerNext(evet ? QMessageBox::Yes : QMessageBox::No);
        }
        giris->trigger();
        QCOMPARE(shownTexts(), shown);
        QCOMPARE(logCount(), logs);
        if (logs)
            QCOMPARE(logRow(), QStringLiteral("%1|0|Merhaba & hoş geldiniz|Sms Gönderimi||0|SMS").arg(id));
    }

    // Codes 0 to 5 have their own texts; any other code, negatives included, reads as the error
    // text.
    void statusTexts_data()
    {
        QTest::addColumn<int>("drm");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Gönderilmedi";
        QTest::newRow("1") << 1 << "Bekliyor";
        QTest::newRow("2") << 2 << "İletildi";
        QTest::newRow("3") << 3 << "Süresi geçti";
        QTest::newRow("4") << 4 << "Silindi";
        QTest::newRow("5") << 5 << "Teslim edilemedi";
        QTest::newRow("other") << 9 << "Hatalı işlem";
        QTest::newRow("negative") << -1 << "Hatalı işlem";
    }
    void statusTexts()
    {
        QFETCH(int, drm);
        QFETCH(QString, text);
        QCOMPARE(Sms::smsdurumu(drm), text);
    }

    void deliveryTimeWithoutATimeIsToday()
    {
        // A record with an empty time, like the first one in deliveryReport, counts as delivered
        // today.
        QCOMPARE(Sms::deliveryTime(QString()), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }
};

QTEST_MAIN(SmsTest)
#include "tst_sms.moc"
