/*
 * Tests Smtp::send end to end against a local FakeSmtpServer, which records each mail it accepts
 * and parses it back into envelope, headers, body and attachments. serverAt and invoiceMail build
 * the server settings and a message full of non-ASCII text, a lone-dot body line and binary data.
 * Each test sends once, then checks either the recorded mail or the error text in the returned
 * Result. The failure tests also check that the fake server recorded nothing, so a refusal never
 * leaves a partial mail behind.
 */
#include "platform/smtp.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/fakesmtpserver.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

namespace {
const QString kUser = QStringLiteral("servis@pelmora-test.com.tr");
const QString kPassword = QStringLiteral("Gizli-Şifre1");

// Settings aimed at the fake server on the loopback address. caFile is the fake server's own
// certificate, so a STARTTLS upgrade can be verified. The password can be swapped to test a
// refused login. The silent-server test lowers the 15 s total limit.
Smtp::Server serverAt(int port, const QString& password = kPassword)
{
    Smtp::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = kUser;
    s.password = password;
    s.caFile = FakeSmtpServer::certificate();
    s.connectTimeoutMs = 3000;
    s.totalTimeoutMs = 15000;
    return s;
}

// A message built to stress encoding: two recipients, a display name with dots, a subject too long
// for one encoded word, and a body with a line holding only '.'. SMTP reads such a line as end of
// data unless it is dot-stuffed. The message also carries a binary attachment with a non-ASCII
// file name.
Smtp::Message invoiceMail()
{
    Smtp::Message m;
    m.fromAddress = kUser;
    m.fromName = QStringLiteral("Çağrı Bilişim Ltd. Şti.");
    m.to = {QStringLiteral("musteri@ornek.com.tr"), QStringLiteral("muhasebe@ornek.com.tr")};
    // Long enough to need several encoded words, with letters of two and three UTF-8 bytes at the seams.
    m.subject = QStringLiteral("Fatura: Şükrü Öğüt İçin Düzenlenen Çağrı Işıklı Ürün Ödeme Belgesi — ğĞüÜşŞıİöÖçÇ € 2024/İKİNCİ");
    m.body = QStringLiteral("Sayın Şükrü Öğüt,\nFaturanız ektedir.\n\nİyi çalışmalar dileriz.\n.\nsatır başı noktalı");
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 3000; ++i)   // binary bytes, several base64 lines, a "." line start in the raw data
        pdf += char(i % 256);
    // The trailer puts a '.' alone between line breaks in the raw data. With the 9 leading bytes
    // and the 3000 looped ones the attachment is 3019 bytes, which is 4028 characters once
    // base64-encoded.
    pdf += "\n.\r\n%%EOF\n";
    m.attachments.append({QStringLiteral("Şükrü Öğüt - Fatura_İşçi Ödeme Belgesi 12.pdf"), "application/pdf", pdf});
    return m;
}
}

class SmtpTest : public QObject {
    Q_OBJECT
private slots:
    void aMessageArrivesWhole_data()
    {
        // One row per server kind; the client must log in on both.
        QTest::addColumn<bool>("startTls");
        QTest::newRow("server without STARTTLS: plain, with login") << false;
        QTest::newRow("server offering STARTTLS: upgraded, with login") << true;
    }

    // What the recipient's mail program reads: Python's own parser decodes our MIME.
    void aMessageArrivesWhole()
    {
        QFETCH(bool, startTls);
        FakeSmtpServer server({kUser, kPassword, startTls});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const Smtp::Message sent = invoiceMail();

        const Smtp::Result r = Smtp::send(serverAt(server.port()), sent);
        QVERIFY2(r.ok(), qPrintable(r.error));

        const QList<FakeSmtpServer::Mail> mails = server.mails();
        QCOMPARE(mails.size(), 1);
        const FakeSmtpServer::Mail& m = mails.first();
        // The client must upgrade exactly when the server offers STARTTLS, and stay plain
        // otherwise.
        QCOMPARE(m.tls, startTls);
        QCOMPARE(m.login, kUser);
        QCOMPARE(m.mailFrom, kUser);
        // The envelope recipients are compared as an ordered list against what was sent.
        QCOMPARE(m.rcptTos, sent.to);
        QCOMPARE(m.subject, sent.subject);
        QCOMPARE(m.from, QStringLiteral("\"Çağrı Bilişim Ltd. Şti.\" <%1>").arg(kUser));   // dots want quotes
        QCOMPARE(m.to, sent.to.join(QStringLiteral(", ")));
        QVERIFY2(!m.date.isEmpty(), "no Date header");
        QCOMPARE(m.bodyType, QStringLiteral("text/plain"));
        // Line ends come back as CRLF and trailing whitespace may be added, so both are normalised
        // before comparing. The lone '.' line coming through intact shows it was stuffed on the
        // wire, since otherwise the data would have ended there.
        QCOMPARE(QString(m.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(), sent.body);
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments[0].fileName, sent.attachments[0].fileName);
        QCOMPARE(m.attachments[0].contentType, QStringLiteral("application/pdf"));
        // Byte-for-byte equality proves the base64 round trip kept all 3019 bytes, including NUL,
        // CR, LF and bytes above 127.
        QCOMPARE(m.attachments[0].data, sent.attachments[0].data);

        // On the wire: seven-bit lines within the 78 characters mail servers may insist on.
        for (const QByteArray& line : m.raw.split('\n')) {
            // Splitting on '\n' leaves each line's '\r' in place, hence 79: 78 characters plus the
            // CR.
            QVERIFY2(line.size() <= 79, line.constData());
            for (const char c : line)
                QVERIFY2(uchar(c) < 128, line.constData());
        }
    }

    // The service notice: an HTML body and no attachment.
    void anHtmlMessageWithoutAttachment()
    {
        FakeSmtpServer server({kUser, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        Smtp::Message sent;
        sent.fromAddress = kUser;
        sent.to = {QStringLiteral("musteri@ornek.com.tr")};
        sent.subject = QStringLiteral("Teknik Servis Bilgilendirme");
        sent.body = QStringLiteral("<p>Cihazınız <b>teslime hazırdır</b>.</p>");
        // html must switch the body type to text/html. With no attachment the recorded list must
        // stay empty.
        sent.html = true;

        const Smtp::Result r = Smtp::send(serverAt(server.port()), sent);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const FakeSmtpServer::Mail m = server.mails().value(0);
        QCOMPARE(m.subject, sent.subject);
        QCOMPARE(m.bodyType, QStringLiteral("text/html"));
        QCOMPARE(m.body.trimmed(), sent.body);
        QVERIFY(m.attachments.isEmpty());
        // With no fromName, the From header is the bare address, with no quotes or angle brackets.
        QCOMPARE(m.from, kUser);
    }

    void aWrongPasswordIsRefused()
    {
        FakeSmtpServer server({kUser, kPassword, false});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        // Only the password differs from the successful tests, so the failure must come from
        // authentication and use the login-rejection wording.
        const Smtp::Result r = Smtp::send(serverAt(server.port(), QStringLiteral("yanlis")), invoiceMail());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("kullanıcı adını veya şifreyi kabul etmedi")), qPrintable(r.error));
        QVERIFY(server.mails().isEmpty());
    }

    // A server that offers STARTTLS with a certificate nobody vouches for gets nothing, not a plain retry.
    void anUntrustedCertificateStopsTheMail()
    {
        FakeSmtpServer server({kUser, kPassword, true});
        QVERIFY2(server.ok(), qPrintable(server.error()));
        Smtp::Server s = serverAt(server.port());
        // Without the fake server's certificate as CA, its certificate cannot be verified. The
        // upgrade must then fail, and the mail must not go out in plain text instead.
        s.caFile.clear();
        const Smtp::Result r = Smtp::send(s, invoiceMail());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("E-posta gönderilemedi (127.0.0.1:%1)").arg(server.port())), qPrintable(r.error));
        QVERIFY(server.mails().isEmpty());
    }

    void aRefusedConnectionIsAnError()
    {
        // The send must fail with the generic sending-failed prefix rather than succeed or hang.
        const Smtp::Result r = Smtp::send(serverAt(closedLocalPort()), invoiceMail());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("E-posta gönderilemedi")), qPrintable(r.error));
    }

    // A server that takes the connection and never greets: the call ends at the total timeout.
    void aSilentServerEndsAtTheTotalTimeout()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));   // the kernel accepts; nobody ever answers
        Smtp::Server s = serverAt(silent.serverPort());
        // Only the total limit can end this call: the TCP connect succeeds, so the 3000 ms connect
        // limit never fires.
        s.totalTimeoutMs = 800;
        QElapsedTimer clock;
        clock.start();
        const Smtp::Result r = Smtp::send(s, invoiceMail());
        QVERIFY(!r.ok());
        // 700 ms allows timer slack below the 800 ms limit. The 5000 ms ceiling shows the call did
        // not wait on some longer limit.
        QVERIFY2(clock.elapsed() >= 700 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void badInputIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("error");
        const QString from = kUser;
        const QStringList to{QStringLiteral("musteri@ornek.com.tr")};
        // A host of a single blank must count as no host at all.
        QTest::newRow("no server") << " " << from << to << "E-posta sunucusu tanımlı değil.";
        QTest::newRow("no recipient") << "127.0.0.1" << from << QStringList() << "Alıcı e-posta adresi yok.";
        // An address carrying CR LF would add a Bcc header if written raw. It must be refused, and
        // the error quotes it as given.
        QTest::newRow("a header smuggled into the recipient")
            << "127.0.0.1" << from << QStringList{QStringLiteral("a@b.com\r\nBcc: herkes@ornek.com")}
            << "Alıcı e-posta adresi geçersiz: \"a@b.com\r\nBcc: herkes@ornek.com\"";
        QTest::newRow("recipient without domain") << "127.0.0.1" << from << QStringList{QStringLiteral("musteri@")}
                                                  << "Alıcı e-posta adresi geçersiz: \"musteri@\"";
        QTest::newRow("sender not an address") << "127.0.0.1" << "Servis" << to << "Gönderen e-posta adresi geçersiz: \"Servis\"";
    }

    void badInputIsRefusedBeforeConnecting()
    {
        QFETCH(QString, host);
        QFETCH(QString, from);
        QFETCH(QStringList, to);
        QFETCH(QString, error);
        // A default fake server, there only to prove that nothing reached it.
        FakeSmtpServer server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        Smtp::Server s = serverAt(server.port());
        s.host = host;
        Smtp::Message m = invoiceMail();
        m.fromAddress = from;
        m.to = to;
        // The error must match the row's text exactly, word for word.
        QCOMPARE(Smtp::send(s, m).error, error);
        QVERIFY(server.mails().isEmpty());
    }
};

QTEST_MAIN(SmtpTest)
#include "tst_smtp.moc"
