/*
 * Exercises sending a customer mail from the company's own address. Mail settings are written into
 * the ayarlar table of one CompanyFixture database shared by all tests. After each change, the
 * cached dm->ayarlarquery is closed so the next read sees the new values. A FakeSmtpServer on the
 * local address records each delivered mail with its login and refuses a wrong password. The tests
 * cover the port taken from the settings, a successful send, refusals before any mail goes out, a
 * refusing server, and the bilgilendirmeler row written by logSent.
 */
#include "app/customermail.h"
#include "app/reportmail.h"
#include "app/tdm.h"
#include "platform/dialogs.h"
#include "tests/support/companyfixture.h"
#include "tests/support/fakesmtpserver.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
const QString kSender = QStringLiteral("servis@ogutbilisim.com.tr");
const QString kPassword = QStringLiteral("Şifre-123");
}

// A customer mail from the company's address against a local SMTP server, its refusals, and its log row.
class CustomerMailTest : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> company_;

    // Valid only after initTestCase has built company_.
    CompanyFixture& c() { return *company_; }

    void mailSettings(const QString& server, int port)
    {
        // Settings are written as a table-wide update; the port is stored as text.
        c().exec(QStringLiteral("update ayarlar set firmaismi='Öğüt Bilişim', mailserver=:s, smtpport=:p,"
                                " mailadresi=:a, sifre=:w"),
                 {{"s", server}, {"p", QString::number(port)}, {"a", kSender}, {"w", kPassword}});
        // Closing the cached query drops settings read before, so the next send reads the values
        // just written.
        dm->ayarlarquery.close();
    }

private slots:
    void initTestCase()
    {
        // Test mode is switched on before anything can open a message box.
        Dialogs::setTestMode(true);
        // One database serves every test, so init clears only the log table and drops the cached
        // settings.
        company_ = std::make_unique<CompanyFixture>(QStringLiteral("customermail"));
        QVERIFY2(c().ok(), qPrintable(c().error()));
    }

    void init()
    {
        c().clear({"bilgilendirmeler"});
        dm->ayarlarquery.close();
    }

    // "Smtp Port" is used when it holds a whole number above 0; otherwise the usual submission port.
    void portFromTheSettings_data()
    {
        QTest::addColumn<QVariant>("smtpport");
        QTest::addColumn<int>("port");
        QTest::newRow("a number") << QVariant(QStringLiteral("2525")) << 2525;
        QTest::newRow("blanks around it") << QVariant(QStringLiteral(" 465 ")) << 465;
        QTest::newRow("empty") << QVariant(QString()) << 587;
        QTest::newRow("Null") << QVariant() << 587;
        QTest::newRow("not a number") << QVariant(QStringLiteral("port")) << 587;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 587;
    }
    void portFromTheSettings()
    {
        QFETCH(QVariant, smtpport);
        QFETCH(int, port);
        // The Null row binds an invalid QVariant, which stores SQL NULL in smtpport.
        c().exec(QStringLiteral("update ayarlar set smtpport=:p"), {{"p", smtpport}});
        dm->ayarlarquery.close();
        // The query is reopened here so companyServer reads the value just written.
        dm->ayarlarquery.open();
        QCOMPARE(ReportMail::companyServer().port, port);
    }

    void aMailGoesFromTheCompanyAddress()
    {
        FakeSmtpServer server({kSender, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(QStringLiteral("127.0.0.1"), server.port());
        // The recipient has blanks around it, and the check on rcptTos below shows they are
        // trimmed before delivery. The true flag goes with the HTML body type checked below.
        const Smtp::Result sent = CustomerMail::send({QStringLiteral(" ayse@ornek.com.tr "), QStringLiteral("Teknik Servis Bilgilendirme"),
                                                      QStringLiteral("Cihazınız hazır & <b>teslime</b> uygundur."), true, {}});
        QVERIFY2(sent.ok(), qPrintable(sent.error));
        const QList<FakeSmtpServer::Mail> mails = server.mails();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].login, kSender);
        QCOMPARE(mails[0].rcptTos, QStringList{QStringLiteral("ayse@ornek.com.tr")});
        // The From header carries firmaismi as the display name in front of the sender address.
        QCOMPARE(mails[0].from, QStringLiteral("Öğüt Bilişim <%1>").arg(kSender));
        QCOMPARE(mails[0].subject, QStringLiteral("Teknik Servis Bilgilendirme"));
        QCOMPARE(mails[0].bodyType, QStringLiteral("text/html"));
        // The body must arrive as given, with its & and tags unescaped.
        QCOMPARE(mails[0].body.trimmed(), QStringLiteral("Cihazınız hazır & <b>teslime</b> uygundur."));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("companyRow");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        QTest::newRow("no company") << false << "127.0.0.1" << "a@b.com" << "Mail gönderilemedi. Kayıtlı Şirket Bulunamadı.";
        QTest::newRow("no server") << true << "" << "a@b.com"
                                   << "E-posta gönderebilmek için Tanımlamalar ekranında Mail Server ve Mail Adresi bilgilerini giriniz.";
        QTest::newRow("no address") << true << "127.0.0.1" << "  " << "Alıcı e-posta adresi yok.";
        QTest::newRow("bad address") << true << "127.0.0.1" << "ayse.ornek.com" << "Alıcı e-posta adresi geçersiz: \"ayse.ornek.com\"";
    }
    void refusals()
    {
        QFETCH(bool, companyRow);
        QFETCH(QString, server);
        QFETCH(QString, address);
        QFETCH(QString, said);
        FakeSmtpServer smtp({kSender, kPassword, false});
        QVERIFY2(smtp.ok(), qPrintable(smtp.error()));
        // The settings are saved first so that the "no company" row can delete them and put them
        // back. They are restored before any QCOMPARE, so a failing row still leaves ayarlar
        // filled for later tests.
        c().exec(QStringLiteral("create temporary table ayarlar_yedek as select * from ayarlar"));
        mailSettings(server, smtp.port());
        if (!companyRow)
            c().exec(QStringLiteral("delete from ayarlar"));
        const Smtp::Result sent = CustomerMail::send({address, QStringLiteral("Konu"), QStringLiteral("Metin"), true, {}});
        if (!companyRow)
            c().exec(QStringLiteral("insert into ayarlar select * from ayarlar_yedek"));
        c().exec(QStringLiteral("drop temporary table ayarlar_yedek"));
        // Each refusal is reported word for word through the result's error text.
        QCOMPARE(sent.error, said);
        // Every refusal happens before any mail reaches the server.
        QVERIFY(smtp.mails().isEmpty());
    }

    void aRefusingServerIsSaid()
    {
        // The server expects a different password from the one in the settings, so the login is
        // refused.
        FakeSmtpServer server({kSender, QStringLiteral("başka şifre"), false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        mailSettings(QStringLiteral("127.0.0.1"), server.port());
        const Smtp::Result sent = CustomerMail::send({QStringLiteral("ayse@ornek.com.tr"), QStringLiteral("Konu"), QStringLiteral("Metin"), true, {}});
        QVERIFY(!sent.ok());
        QVERIFY(server.mails().isEmpty());
    }

    void theLogRowCarriesDateAndTimeAsItsId()
    {
        // The numbers land, going by the concat order below, in cari 7, tservisid 0 and gonderen
        // 3.
        CustomerMail::logSent(7, 0, QStringLiteral("Sayın Şahin'e"), 3);
        const QDate d = QDate::currentDate();
        // Year, month and day without zero padding, as mesajid is expected to begin.
        const QString gun = QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
        // The comparisons inside the select come back as 1 when true, so the whole row can be
        // checked as one joined string.
        const QString row = c().scalar(QStringLiteral("select concat_ws('|', cari, tservisid, mesaj, date(tarih)=curdate(), durum,"
                                                      " mesajid=concat(:gun, time_format(tarih,'%H:%i:%s')), gonderen, mesajsekli)"
                                                      " from bilgilendirmeler"),
                                       {{"gun", gun}})
                                .toString();
        QCOMPARE(row, QStringLiteral("7|0|Sayın Şahin'e|1|Gönderildi|1|3|EMAIL"));
    }
};

QTEST_MAIN(CustomerMailTest)
#include "tst_customermail.moc"
