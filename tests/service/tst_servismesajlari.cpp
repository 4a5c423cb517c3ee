/*
 * Tests the service form's customer notifications end to end: the SMS sent when a job is closed,
 * the SMS, e-mail and phone entries sent from the messages page, and the delivery report asked of
 * the SMS gateway. Each test starts from init, which makes a new fake HTTP gateway, points every
 * SMS endpoint in the ini at it, empties the touched tables and inserts two customers, a device
 * type and a cash box. A test then drives the form through its named controls and queues answers
 * to its questions. It checks three outcomes: the dialog texts shown, the requests the gateway
 * received, and the log rows read back by kayitlar.
 */
#include "app/anaekranform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "service/servicemessages.h"
#include "service/tservisform.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/fakesmtpserver.h"
#include "tests/support/formdriver.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

using namespace FormDriver;

namespace {
// The user id given to the main screen in initTestCase; every expected log row carries it in the
// gonderen column.
const int Kullanici = 7;
// The first customer's number, which must appear unchanged inside the SMS XML.
const QString Gsm = QStringLiteral("5321112233");
// Sender address and password that postaAyarlari writes into ayarlar; the fake SMTP server expects
// this pair as its login.
const QString Gonderen = QStringLiteral("servis@ogutbilisim.com.tr");
const QString Sifre = QStringLiteral("Şifre-1");
// Compared exactly by shownTexts, so the trailing space is part of the expected question.
const QString KapatmaSorusu = QStringLiteral("Bu Servisi Kapatmak İstediğinizden Emin Misiniz? ");
const QString SmsGitti = QStringLiteral("Sms Gönderildi. SMS-1 Panelinizden Durumu Takip Edebilirsiniz");
// The gateway's reply to a send; its <id> value MSG-1 is what the log rows are expected to hold as
// mesajid.
const QByteArray Kabul = "<result><status>1</status><id>MSG-1</id></result>";

// A disabled button fails the test with the button's name as the message. QVERIFY2 returns only
// from this helper, so the caller keeps running after such a failure.
void tikla(QWidget& form, const char* ad)
{
    QPushButton* b = control<QPushButton>(form, ad);
    QVERIFY2(b->isEnabled(), ad);
    b->click();
}

// Builds the date without zero padding, so 5 March 2024 gives "2024-3-5", the form expected in the
// phone log's mesajid and as the day part of an e-mail's mesajid.
QString bugun()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}
}

// The service form's notifications on the test server against a fake SMS gateway and a fake SMTP server
// on 127.0.0.1: the SMS on closing, the messages page's SMS, e-mail and phone log, the delivery report.
class ServisMesajlariTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> fx_;
    // Made once in initTestCase and kept for all tests, with the user id set on it.
    std::unique_ptr<Tanaekranform> ana_;
    // Replaced in every init, so each test sees only its own requests.
    std::unique_ptr<FakeHttpServer> gateway_;
    // Ids of the customer allowed SMS and of the second customer, set again in each init after the
    // cari table is emptied.
    int cari_ = 0, digerCari_ = 0;

    TestDb& db() { return fx_->db(); }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params); }

    // sms1, sms2 and smsrapor all point at the fake gateway, so both sending and reporting reach
    // it. tservissms switches the closing SMS on, and it defaults to "0".
    void ini(const QString& tservissms = QStringLiteral("0"))
    {
        fx_->writeIni(QStringLiteral("[Program]\nsmsfirmasi=1\ntservissms=%1\ngirisformu=0\n[sms]\nkullanici=rapor\nsifre=gizli\n"
                                     "[Servisler]\nsms1=%2\nsms2=%2\nsmsrapor=%2\n")
                          .arg(tservissms, gateway_->baseUrl()));
    }

    // Inserts an open job for the first customer from these defaults and returns its new id. Any
    // key in sutunlar replaces the default or adds a column.
    int is(const QVariantMap& sutunlar = {})
    {
        QVariantMap s{{"ckodu", cari_}, {"cihazturu", "1"}, {"cihazadi", "iPhone 11"}, {"islemdurumu", "AÇIK"},
                      {"cihazdurumu", "İşleme Alındı"}, {"teslimtarihi", "2024-03-05 10:00:00"}, {"serviskodu", "111111"},
                      {"islemfiyati", "100"}, {"iskonto", "0"}, {"ucret", "100"}};
        for (auto it = sutunlar.cbegin(); it != sutunlar.cend(); ++it)
            s.insert(it.key(), it.value());
        return fx_->insert(QStringLiteral("teknikservis"), s);
    }

    // The caller owns the shown form, so it is destroyed when the test's pointer goes out of
    // scope.
    std::unique_ptr<Ttservisform> ac()
    {
        auto f = std::make_unique<Ttservisform>();
        f->show();
        return f;
    }

    // The log rows, oldest first, as "cari|tservisid|mesaj|durum|mesajid|gonderen|mesajsekli".
    QStringList kayitlar()
    {
        // The ifnull keeps a NULL mesajid visible as "NULL", because concat_ws would otherwise
        // drop it and shift the later fields. An empty table yields NULL, which becomes an empty
        // string, and SkipEmptyParts then returns an empty list.
        return scalar(QStringLiteral("select group_concat(concat_ws('|', cari, tservisid, mesaj, durum, ifnull(mesajid,'NULL'),"
                                     " gonderen, mesajsekli) order by id separator '\\n') from bilgilendirmeler"))
            .toString()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Keeps only send requests, so report calls made to the same gateway are not counted.
    QList<FakeHttpServer::Request> gonderimler()
    {
        QList<FakeHttpServer::Request> out;
        for (const FakeHttpServer::Request& r : gateway_->requests())
            if (r.path.startsWith("/sms/send/single"))
                out << r;
        return out;
    }

    static QString xmlVeri(const FakeHttpServer::Request& r)
    {
        // mid(5) drops the five characters of "data=" before decoding.
        return QUrl::fromPercentEncoding(r.body.mid(5));   // "data=" + the percent-encoded XML
    }

    void mesajSayfasi(Ttservisform& f)
    {
        auto* sayfalar = control<QTabWidget>(f, "cxPageControl1");
        sayfalar->setCurrentWidget(control<QWidget>(f, "mesajSayfasi"));
    }

    // Clears the memo and types the text key by key, then picks the send kind. The QCOMPARE
    // catches a kind the combo lacks, since findText would then return -1 and leave nothing
    // selected.
    void yaz(Ttservisform& f, const QString& metin, const QString& sekil)
    {
        auto* memo = control<QPlainTextEdit>(f, "AdvMemo1");
        memo->clear();
        typeText(memo, metin);
        auto* kutu = control<QComboBox>(f, "mesajSekliCombo");
        kutu->setCurrentIndex(kutu->findText(sekil));
        QCOMPARE(kutu->currentText(), sekil);
    }

    // Points the company's mail settings at the fake SMTP server on its port, with the sender pair
    // the server expects.
    void postaAyarlari(int port)
    {
        fx_->exec(QStringLiteral("update ayarlar set firmaismi='Öğüt Bilişim', mailserver='127.0.0.1', smtpport=:p,"
                                 " mailadresi=:a, sifre=:w"),
                  {{"p", QString::number(port)}, {"a", Gonderen}, {"w", Sifre}});
        dm->ayarlarquery.close();
    }

    // The fixed start of every mail failure error. A reason is expected after it, as email checks.
    static QString hataBasi() { return QStringLiteral("Mailiniz Gönderilemedi. !\r\nHata Mesajı: \r\n"); }

    // Looks up the grid's context action by its caption and returns nullptr when none matches,
    // which lets noCustomer check that it exists.
    QAction* smsRaporla(Ttservisform& f)
    {
        for (QAction* a : control<DataGrid>(f, "mesajGrid")->actions())
            if (a->text() == QStringLiteral("Sms Raporla"))
                return a;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Puts dialogs into test mode before any form exists, so the test records questions and
        // messages and answers them from its queue.
        Dialogs::setTestMode(true);
        fx_ = std::make_unique<CompanyFixture>(QStringLiteral("servismesaj"));
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        ana_ = std::make_unique<Tanaekranform>();
        ana_->kullaniciid = Kullanici;
    }

    // The gateway and main screen are released before the fixture, which is created first and
    // released last.
    void cleanupTestCase()
    {
        gateway_.reset();
        ana_.reset();
        fx_.reset();
    }

    void init()
    {
        // Clears the recorded dialogs and queued answers from the previous test.
        Dialogs::reset();
        gateway_ = std::make_unique<FakeHttpServer>();
        // Every send is accepted with Kabul unless a test sets another reply.
        gateway_->setReply("/sms/send/single", {200, Kabul});
        ini();
        // Empties every table a test writes to or reads from, so log rows and jobs never carry
        // over between tests.
        for (const char* t : {"cari", "teknikservis", "cihazturleri", "bilgilendirmeler", "carihareketler", "kasa", "kasalar"})
            db().exec(QStringLiteral("truncate table ") + QString::fromLatin1(t));
        fx_->exec(QStringLiteral("update ayarlar set smsuser='kullanici', smssifre='sifre', orginator='OGUT'"));
        dm->ayarlarquery.close();
        // The first customer allows SMS (smsbilgi 1) and has an e-mail address. The second has
        // neither, which lets the tests tell the two apart by their labels and rows.
        cari_ = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "C1"}, {"cari_adi", "AHMET"}, {"cari_soyadi", "ŞAHİN"},
                                                     {"gsm", Gsm}, {"email", "ahmet@ornek.com.tr"}, {"smsbilgi", 1}});
        digerCari_ = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "C2"}, {"cari_adi", "İlker"}, {"cari_soyadi", "Işık"},
                                                          {"gsm", "5330000000"}});
        db().exec(QStringLiteral("insert into cihazturleri (cihazturu) values ('TELEFON')"));
        db().exec(QStringLiteral("insert into kasalar (kasaadi) values ('Merkez Kasa')"));
    }

    // The modal handler is cleared so no test inherits another's handler. A test also fails here
    // if Dialogs reports questions left unanswered.
    void cleanup()
    {
        Dialogs::setModalHandler({});
        QVERIFY(Dialogs::unansweredQuestions().isEmpty());
    }

    // --- the SMS on closing ---

    void closingSms_data()
    {
        QTest::addColumn<QString>("tservissms");
        QTest::addColumn<QVariant>("smsbilgi");
        QTest::addColumn<QString>("gsm");
        QTest::addColumn<bool>("gider");
        QTest::addColumn<bool>("gsmYok");   // told that the customer has no number
        // 2 keys × 3 smsbilgi values × 2 numbers = 12 rows. For example, "tservissms 1, smsbilgi
        // 1, gsm empty" sets istenir true, so gider is false and gsmYok is true.
        for (const QString& anahtar : {QStringLiteral("1"), QStringLiteral("0")})
            for (const QVariant& izin : {QVariant(1), QVariant(0), QVariant()})
                for (const QString& numara : {Gsm, QString()}) {
                    // A Null smsbilgi or 0 counts as not allowed, the same as the key being "0".
                    const bool istenir = anahtar == QLatin1String("1") && izin == QVariant(1);
                    QTest::addRow("tservissms %s, smsbilgi %s, gsm %s", qPrintable(anahtar),
                                  izin.isNull() ? "Null" : qPrintable(izin.toString()), numara.isEmpty() ? "empty" : "filled")
                        << anahtar << izin << numara << (istenir && !numara.isEmpty()) << (istenir && numara.isEmpty());
                }
    }
    // Sent exactly when the key is "1" and the customer allows SMS, to their number, naming the job closed.
    void closingSms()
    {
        QFETCH(QString, tservissms);
        QFETCH(QVariant, smsbilgi);
        QFETCH(QString, gsm);
        QFETCH(bool, gider);
        QFETCH(bool, gsmYok);
        ini(tservissms);
        // An empty gsm is stored as NULL, not as an empty string.
        fx_->exec(QStringLiteral("update cari set smsbilgi=:s, gsm=:g where id=:id"),
                  {{"s", smsbilgi}, {"g", gsm.isEmpty() ? QVariant() : QVariant(gsm)}, {"id", cari_}});
        // A second job for the same customer is inserted first, so closing must use the located
        // job and not simply the first one.
        is({{"cihazadi", "Laptop"}, {"serviskodu", "1"}});
        const int id = is();
        auto f = ac();
        // Moves the job query to the job the test then closes.
        QVERIFY(dm->tservisquery.locate(QStringLiteral("id"), id));
        tikla(*f, "servisIslemleButton");
        QVERIFY(choose(control<QComboBox>(*f, "odemeTuruCombo"), QStringLiteral("Açık Hesaptan")));
        QVERIFY(choose(control<QComboBox>(*f, "urunDurumuCombo"), QStringLiteral("Müşteriye Teslim Edildi")));
        // Answers the closing question with Yes. It is queued before the click because the
        // question comes up during it.
        Dialogs::answerNext(QMessageBox::Yes);
        tikla(*f, "servisiKapatButton");
        QCOMPARE(scalar(QStringLiteral("select islemdurumu from teknikservis where id=:id"), {{"id", id}}).toString(),
                 QStringLiteral("KAPALI"));

        // The closing question always comes first, followed by at most one of the sent notice or
        // the no-number notice.
        QStringList beklenen{KapatmaSorusu};
        if (gider)
            beklenen << SmsGitti;
        if (gsmYok)
            beklenen << ServiceMessages::GsmYok;
        QCOMPARE(shownTexts(), beklenen);
        const QList<FakeHttpServer::Request> istekler = gonderimler();
        QCOMPARE(istekler.size(), gider ? 1 : 0);
        if (!gider) {
            QVERIFY(kayitlar().isEmpty());
            return;
        }
        // The SMS text has Turkish letters folded to ASCII (ŞAHİN becomes SAHIN), while the log
        // row below keeps them.
        QCOMPARE(xmlVeri(istekler.first()),
                 QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <message><numbers><number>5321112233</number></numbers>"
                                " <text>SAYIN : AHMET SAHIN, Firmamizda bulunan cihaziniz ile ilgili Musteriye Teslim Edildi"
                                " islemi gerceklestirilmistir.. Bilginize.</text> <originator>OGUT</originator> <time>now</time>"
                                " <turkish_character>1</turkish_character> </message>"));
        // The log row ties the message to the customer and the closed job, with "Sms Gönderimi" as
        // durum and the gateway's id as mesajid.
        QCOMPARE(kayitlar(), QStringList{QStringLiteral("%1|%2|SAYIN : AHMET ŞAHİN, Firmamızda bulunan cihazınız ile ilgili"
                                                        " Müşteriye Teslim Edildi işlemi gerçekleştirilmiştir.. Bilginize."
                                                        "|Sms Gönderimi|MSG-1|%3|SMS")
                                             .arg(cari_)
                                             .arg(id)
                                             .arg(Kullanici)});
    }

    void refusedClosingSendsNothing_data()
    {
        // Four ways a closing fails or is refused: the job closed elsewhere, no cash box, a
        // failing cash insert, or a No answer.
        QTest::addColumn<QString>("neden");
        QTest::newRow("closed meanwhile") << "kapali";
        QTest::newRow("no cash box") << "kasa";
        QTest::newRow("broken midway") << "ariza";
        QTest::newRow("answered no") << "hayir";
    }
    // A closing that did not commit tells the customer nothing, however the SMS is set up.
    void refusedClosingSendsNothing()
    {
        QFETCH(QString, neden);
        // SMS on closing is switched on, and the customer allows it, so only the failed closing
        // can explain why nothing is sent.
        ini(QStringLiteral("1"));
        if (neden == QLatin1String("kasa"))
            db().exec(QStringLiteral("truncate table kasalar"));
        if (neden == QLatin1String("ariza"))
            db().exec(QStringLiteral("create trigger ariza before insert on kasa for each row signal sqlstate '45000'"
                                     " set message_text='ariza'"));
        const int id = is();
        auto f = ac();
        tikla(*f, "servisIslemleButton");
        QVERIFY(choose(control<QComboBox>(*f, "odemeTuruCombo"), QStringLiteral("Nakit")));
        if (neden == QLatin1String("kapali"))
            db().exec(QStringLiteral("update teknikservis set islemdurumu='KAPALI'"));
        Dialogs::answerNext(neden == QLatin1String("hayir") ? QMessageBox::No : QMessageBox::Yes);
        tikla(*f, "servisiKapatButton");
        if (neden == QLatin1String("ariza")) {
            // The trigger is dropped first so later tests are unaffected. The job still being AÇIK
            // shows that the closing left no change behind.
            db().exec(QStringLiteral("drop trigger ariza"));
            QCOMPARE(scalar(QStringLiteral("select islemdurumu from teknikservis where id=:id"), {{"id", id}}).toString(),
                     QStringLiteral("AÇIK"));
        }
        // No request of any kind reached the gateway, not just no send.
        QVERIFY(gateway_->requests().isEmpty());
        QVERIFY(kayitlar().isEmpty());
        QVERIFY(!shownTexts().contains(SmsGitti));
    }

    // --- the messages page ---

    // The page stands on the current customer: the labels, their rows only and newest first, the hint of a
    // clicked cell, the counter; it is hidden while a job is typed.
    void thePageFollowsTheCustomer()
    {
        // Two rows belong to the first customer and one to the second. The newest of the first
        // customer's rows must be listed first.
        fx_->exec(QStringLiteral("insert into bilgilendirmeler (cari, mesaj, durum, mesajsekli, tarih) values"
                                 " (:a,'eski','Gönderildi','EMAIL','2024-03-01 10:00:00'), (:b,'başkası','ARANDI','TELEFON',"
                                 " '2024-03-02'), (:a,'yeni mesaj çok uzun','Sms Gönderimi','SMS','2024-03-03 11:12:13')"),
                  {{"a", cari_}, {"b", digerCari_}});
        auto f = ac();
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        mesajSayfasi(*f);
        QCOMPARE(control<QLabel>(*f, "musteriAdiLabel")->text(), QStringLiteral("AHMET ŞAHİN"));
        QCOMPARE(control<QLabel>(*f, "telefonNumarasiLabel")->text(), Gsm);
        QCOMPARE(control<QComboBox>(*f, "mesajSekliCombo")->currentText(), QStringLiteral("SMS"));
        QCOMPARE(dm->bilgilendirmequery.columnTexts(QStringLiteral("mesaj")), (QStringList{"yeni mesaj çok uzun", "eski"}));

        auto* grid = control<DataGrid>(*f, "mesajGrid");
        // After sorting newest first, row 1 is "eski". Clicking its column 3 cell must put the
        // full message into the grid's tooltip.
        const QModelIndex hucre = grid->model()->index(1, 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(hucre).center());
        QCOMPARE(grid->toolTip(), QStringLiteral("eski"));
        // The date column shows tarih as day.month.year with the time.
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("03.03.2024 11:12:13"));

        // Moving to the other customer must refresh both the labels and the list.
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), digerCari_));
        QCOMPARE(control<QLabel>(*f, "musteriAdiLabel")->text(), QStringLiteral("İlker Işık"));
        QCOMPARE(dm->bilgilendirmequery.columnTexts(QStringLiteral("mesaj")), QStringList{"başkası"});

        // Characters, not bytes; Enter is a line of the message; "Mesajı Temizle" empties it.
        auto* memo = control<QPlainTextEdit>(*f, "AdvMemo1");
        memo->setFocus();
        typeText(memo, QStringLiteral("Çağrı"));
        // "Çağrı" is 5 characters but more bytes in UTF-8, so the counter counts characters.
        QCOMPARE(control<QLabel>(*f, "mesajKarakteriLabel")->text(), QStringLiteral("5"));
        QTest::keyClick(memo, Qt::Key_Return);
        typeText(memo, QStringLiteral("İyi"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Çağrı\nİyi"));
        // 5 + 1 for the line break + 3 for "İyi" = 9, so the newline counts as one character.
        QCOMPARE(control<QLabel>(*f, "mesajKarakteriLabel")->text(), QStringLiteral("9"));
        tikla(*f, "mesajTemizleButton");
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(control<QLabel>(*f, "mesajKarakteriLabel")->text(), QStringLiteral("0"));

        auto* sayfalar = control<QTabWidget>(*f, "cxPageControl1");
        const int mesajlar = sayfalar->indexOf(control<QWidget>(*f, "mesajSayfasi"));
        // Starting a new job hides the messages tab, and cancelling shows it again.
        tikla(*f, "yeniServisButton");
        QVERIFY(!sayfalar->isTabVisible(mesajlar));
        tikla(*f, "vazgecButton");
        QVERIFY(sayfalar->isTabVisible(mesajlar));
    }

    // "Mesajı Gönder" as SMS: the trimmed text to the customer's number, logged with the customer and the
    // job the user stands on, Turkish letters kept in the log; the list shows it at once.
    void smsFromThePage()
    {
        const int id = is({{"cihazadi", "Laptop"}, {"serviskodu", "1"}});
        // This job is listed first, so logging the located job's id proves the form uses the
        // current row.
        is();   // listed first
        auto f = ac();
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        QVERIFY(dm->tservisquery.locate(QStringLiteral("id"), id));
        mesajSayfasi(*f);
        // Leading and trailing spaces must be trimmed. &, < and > must become XML entities in the
        // request, and Turkish letters must be folded.
        yaz(*f, QStringLiteral("  Cihazınız hazır & <teslim> #1 İĞÜ  "), QStringLiteral("SMS"));
        tikla(*f, "mesajGonderButton");
        QCOMPARE(shownTexts(), QStringList{SmsGitti});
        QCOMPARE(gonderimler().size(), 1);
        QVERIFY2(xmlVeri(gonderimler().first())
                     .contains(QStringLiteral("<number>5321112233</number></numbers> <text>Cihaziniz hazir &amp; &lt;teslim&gt;"
                                              " #1 IGU</text>")),
                 qPrintable(xmlVeri(gonderimler().first())));
        // The log keeps the trimmed text unescaped and with its Turkish letters.
        QCOMPARE(kayitlar(), QStringList{QStringLiteral("%1|%2|Cihazınız hazır & <teslim> #1 İĞÜ|Sms Gönderimi|MSG-1|%3|SMS")
                                             .arg(cari_)
                                             .arg(id)
                                             .arg(Kullanici)});
        // The new row is in the list straight after sending, with no manual refresh.
        QCOMPARE(dm->bilgilendirmequery.columnTexts(QStringLiteral("mesaj")), QStringList{"Cihazınız hazır & <teslim> #1 İĞÜ"});
    }

    // "TELEFON" logs the call: the day alone as its time and as its id, with the customer and the job.
    void phoneLog()
    {
        const int id = is();
        auto f = ac();
        mesajSayfasi(*f);
        yaz(*f, QStringLiteral("Şükrü Bey'i aradık; yarın gelecek"), QStringLiteral("TELEFON"));
        tikla(*f, "mesajGonderButton");
        // A phone entry shows no dialog and sends nothing to the gateway.
        QVERIFY(shownTexts().isEmpty());
        QVERIFY(gateway_->requests().isEmpty());
        // durum is ARANDI and mesajid is only the day, as bugun builds it.
        QCOMPARE(kayitlar(), QStringList{QStringLiteral("%1|%2|Şükrü Bey'i aradık; yarın gelecek|ARANDI|%3|%4|TELEFON")
                                             .arg(cari_)
                                             .arg(id)
                                             .arg(bugun())
                                             .arg(Kullanici)});
        // Holds only when tarih is today with no time of day, because the comparison is made
        // against curdate().
        QCOMPARE(scalar(QStringLiteral("select tarih=curdate() from bilgilendirmeler")).toInt(), 1);
        QCOMPARE(dm->bilgilendirmequery.recordCount(), 1);
    }

    void email_data()
    {
        QTest::addColumn<QString>("durum");   // what is set up
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("tur");         // the kind of box shown
        QTest::addColumn<QString>("soylenen");   // its text, or the start of it
        const QString hata = hataBasi();
        // The text carries HTML tags and an ampersand, which must reach the mail body unchanged.
        QTest::newRow("sent") << "ok" << "Sayın Şahin, cihazınız <b>hazır</b> & teslime uygundur." << int(Dialogs::Kind::Message)
                              << "Mail Gönderim İsteğiniz Başarı İle Gönderildi !";
        QTest::newRow("login refused") << "yanlis sifre" << "Merhaba" << int(Dialogs::Kind::Error) << hata;
        QTest::newRow("no e-mail address") << "adres yok" << "Merhaba" << int(Dialogs::Kind::Error)
                                           << hata + QStringLiteral("Alıcı e-posta adresi yok.");
        // Runs with the settings rows deleted just before sending. Despite the failure, this is
        // shown as a message, not an error.
        QTest::newRow("no company") << "sirket yok" << "Merhaba" << int(Dialogs::Kind::Message)
                                    << "Mail gönderilemedi. Kayıtlı Şirket Bulunamadı.";
        // Text of spaces alone counts as empty, and no mail is attempted.
        QTest::newRow("empty text") << "ok" << "   " << int(Dialogs::Kind::Message) << ServiceMessages::MetinYok;
    }
    // "E-MAIL": the mail from the company's address to the customer, the log row only for a mail the
    // server took, and the outcome told in "Mail Bilgilendirme".
    void email()
    {
        QFETCH(QString, durum);
        QFETCH(QString, metin);
        QFETCH(int, tur);
        QFETCH(QString, soylenen);
        // For the wrong-password row the server expects another password, so the login with Sifre
        // is refused.
        FakeSmtpServer smtp({Gonderen, durum == QLatin1String("yanlis sifre") ? QStringLiteral("başka") : Sifre, false});
        QVERIFY2(smtp.ok(), qPrintable(smtp.error()));
        postaAyarlari(smtp.port());
        // Removes the customer's address, leaving the mail with no recipient.
        if (durum == QLatin1String("adres yok"))
            fx_->exec(QStringLiteral("update cari set email=NULL"));
        const int id = is();
        auto f = ac();
        mesajSayfasi(*f);
        yaz(*f, metin, QStringLiteral("E-MAIL"));
        if (durum == QLatin1String("sirket yok")) {
            // The settings rows are removed after the form is open and the text is typed, and a
            // temporary copy is kept.
            fx_->exec(QStringLiteral("create temporary table ayarlar_yedek as select * from ayarlar"));
            fx_->exec(QStringLiteral("delete from ayarlar"));
        }
        tikla(*f, "mesajGonderButton");
        if (durum == QLatin1String("sirket yok")) {
            // Restores the settings at once, so the checks below and later tests run with them.
            fx_->exec(QStringLiteral("insert into ayarlar select * from ayarlar_yedek"));
            fx_->exec(QStringLiteral("drop temporary table ayarlar_yedek"));
            dm->ayarlarquery.close();
        }
        // Each case shows exactly one dialog, whatever the outcome.
        const QList<Dialogs::Shown> gosterilen = Dialogs::shown();
        QCOMPARE(gosterilen.size(), 1);
        QCOMPARE(int(gosterilen.first().kind), tur);
        QVERIFY2(gosterilen.first().text.startsWith(soylenen), qPrintable(gosterilen.first().text));
        // For errors only the prefix is known, so the text must be longer than it. Other outcomes
        // are checked by their caption.
        if (tur == int(Dialogs::Kind::Error))
            QVERIFY2(gosterilen.first().text.size() > hataBasi().size(), "the reason follows");
        else
            QCOMPARE(gosterilen.first().caption, QStringLiteral("Mail Bilgilendirme"));

        // Only a working server and non-blank text give a mail, and therefore a log row.
        const bool gitti = durum == QLatin1String("ok") && !metin.trimmed().isEmpty();
        const QList<FakeSmtpServer::Mail> mailler = smtp.mails();
        QCOMPARE(mailler.size(), gitti ? 1 : 0);
        if (!gitti) {
            QVERIFY(kayitlar().isEmpty());
            return;
        }
        QCOMPARE(mailler[0].login, Gonderen);
        QCOMPARE(mailler[0].rcptTos, QStringList{QStringLiteral("ahmet@ornek.com.tr")});
        QCOMPARE(mailler[0].from, QStringLiteral("Öğüt Bilişim <%1>").arg(Gonderen));
        QCOMPARE(mailler[0].subject, QStringLiteral("Teknik Servis Bilgilendirme"));
        QCOMPARE(mailler[0].bodyType, QStringLiteral("text/html"));
        // Apart from surrounding whitespace, the body is the typed text as is, sent as HTML.
        QCOMPARE(mailler[0].body.trimmed(), metin);
        // The log row's middle fields come from the mail, so only its start and end are compared.
        const QString satir = QStringLiteral("%1|%2|%3|Gönderildi|").arg(cari_).arg(id).arg(metin);
        QCOMPARE(kayitlar().size(), 1);
        QVERIFY2(kayitlar().first().startsWith(satir) && kayitlar().first().endsWith(QStringLiteral("|%1|EMAIL").arg(Kullanici)),
                 qPrintable(kayitlar().first()));
        // mesajid is the day followed straight by tarih's time. For example, "2024-3-5" and
        // "14:02:09" give "2024-3-514:02:09".
        QCOMPARE(scalar(QStringLiteral("select mesajid=concat(:gun, time_format(tarih,'%H:%i:%s')) from bilgilendirmeler"),
                        {{"gun", bugun()}})
                     .toInt(),
                 1);
        QCOMPARE(dm->bilgilendirmequery.recordCount(), 1);
    }

    // "Sms Raporla" asks about the current customer's SMS not yet delivered and carrying an id; it leaves
    // delivered rows, rows without an id, e-mails and other customers' rows alone, then lists again.
    void smsReport()
    {
        // Of the six rows, only 'bir' is an undelivered SMS of this customer with an id. 'iki' is
        // delivered, 'üç' and 'dört' lack an id, 'beş' is an e-mail, and 'altı' belongs to the
        // other customer.
        fx_->exec(QStringLiteral("insert into bilgilendirmeler (cari, mesaj, mesajid, durum, mesajsekli) values"
                                 " (:a,'bir','M1','Sms Gönderimi','SMS'), (:a,'iki','M2','İletildi','SMS'),"
                                 " (:a,'üç','','Sms Gönderimi','SMS'), (:a,'dört',NULL,'Sms Gönderimi','SMS'),"
                                 " (:a,'beş','M5','Gönderildi','EMAIL'), (:b,'altı','M6','Sms Gönderimi','SMS')"),
                  {{"a", cari_}, {"b", digerCari_}});
        // A marker on the delivered row, so the check below shows the report left it alone.
        fx_->exec(QStringLiteral("update bilgilendirmeler set iletimtarih='eski' where mesajid='M2'"));
        // The report reply; its aTime is expected back as 'bir''s iletimtarih in day.month.year
        // form.
        gateway_->setReply("/avrasyasmsapi.php",
                           {200, "<root><ozet>1</ozet><kayit><no>5321</no><drm>2</drm><aTime>2024-03-05 14:02:09</aTime></kayit></root>"});
        auto f = ac();
        QVERIFY(dm->cariquery.locate(QStringLiteral("id"), cari_));
        mesajSayfasi(*f);
        QAction* rapor = smsRaporla(*f);
        QVERIFY(rapor);
        rapor->trigger();
        QVERIFY(shownTexts().isEmpty());
        // One request for the one qualifying row, carrying its id M1.
        QCOMPARE(gateway_->requests().size(), 1);
        QVERIFY(QUrl::fromPercentEncoding(gateway_->requests().first().body).contains(QStringLiteral("<smsId>M1</smsId>")));
        QCOMPARE(scalar(QStringLiteral("select group_concat(concat_ws('|', mesaj, durum, ifnull(iletimtarih,'-')) order by id"
                                       " separator ';') from bilgilendirmeler"))
                     .toString(),
                 QStringLiteral("bir|İletildi|05.03.2024 14:02:09;iki|İletildi|eski;üç|Sms Gönderimi|-;dört|Sms Gönderimi|-;"
                                "beş|Gönderildi|-;altı|Sms Gönderimi|-"));
        // The list is refreshed after the report. It holds only this customer's five rows in
        // reverse insertion order.
        QCOMPARE(dm->bilgilendirmequery.columnTexts(QStringLiteral("mesaj")),
                 (QStringList{"beş", "dört", "üç", "iki", "bir"}));
    }

    void noCustomer_data()
    {
        QTest::addColumn<QString>("sekil");
        QTest::newRow("sms") << "SMS";
        QTest::newRow("e-mail") << "E-MAIL";
        QTest::newRow("phone") << "TELEFON";
        // An empty kind triggers the report action instead of sending.
        QTest::newRow("sms report") << "";
    }
    // Without customers the page refuses politely, logs nothing for customer 0, and the customer page
    // keeps working.
    void noCustomer()
    {
        QFETCH(QString, sekil);
        db().exec(QStringLiteral("truncate table cari"));
        // An orphan row for customer 0, which must stay unlisted and untouched.
        fx_->exec(QStringLiteral("insert into bilgilendirmeler (cari, mesaj, mesajid, durum, mesajsekli) values"
                                 " (0,'sahipsiz','M0','Sms Gönderimi','SMS')"));
        auto f = ac();
        mesajSayfasi(*f);
        // With no customer, the message list is not opened at all.
        QVERIFY(!dm->bilgilendirmequery.isOpen());
        QVERIFY(control<QLabel>(*f, "musteriAdiLabel")->text().isEmpty());
        if (sekil.isEmpty()) {
            QVERIFY(smsRaporla(*f));
            smsRaporla(*f)->trigger();
        } else {
            yaz(*f, QStringLiteral("Merhaba"), sekil);
            tikla(*f, "mesajGonderButton");
        }
        // Every path gives the same no-customer message and nothing else.
        QCOMPARE(shownTexts(), QStringList{ServiceMessages::CariYok});
        QVERIFY(gateway_->requests().isEmpty());
        // Only the orphan row remains, so nothing was logged for customer 0.
        QCOMPARE(scalar(QStringLiteral("select count(*) from bilgilendirmeler")).toInt(), 1);

        const int yeni = fx_->insert(QStringLiteral("cari"), {{"cari_kodu", "C9"}, {"cari_adi", "Yeni"}});
        // Refreshing the list must move the form to the newly added customer.
        tikla(*f, "listeyiYenileButton");
        QCOMPARE(dm->cariquery.value(QStringLiteral("id")).toInt(), yeni);
        // The surname is unset, which leaves the trailing space after the first name.
        QCOMPARE(control<QLabel>(*f, "musteriAdiLabel")->text(), QStringLiteral("Yeni "));
        // The list opens for the new customer and shows no rows, so the orphan row stays hidden.
        QVERIFY(dm->bilgilendirmequery.isOpen());
        QCOMPARE(dm->bilgilendirmequery.recordCount(), 0);
    }
};

// Expands to a main that runs every private slot of the class, with the per-test init and cleanup
// around each one.
QTEST_MAIN(ServisMesajlariTest)
#include "tst_servismesajlari.moc"
