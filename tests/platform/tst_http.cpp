/*
 * Exercises the Http wrapper's get, post and download calls against a FakeHttpServer held by the
 * test object. Each case registers a reply for a path with setReply, makes one call, then reads
 * the Response and the last entry of requests() to see what reached the server. A Response keeps
 * two states apart. answered() means some HTTP status came back, including 404 or 500, and ok()
 * means that answer counts as success. With no answer the test expects status 0, an empty body and
 * an error text. The download cases also check that the target file ends up complete, or that an
 * older file stays as it was.
 */
#include "platform/http.h"
#include "tests/support/fakehttpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class HttpTest : public QObject {
    Q_OBJECT
private slots:
    void getReturnsStatusAndBody_data();
    void getReturnsStatusAndBody();
    void postSendsBodyAndContentType();
    void extraHeadersReachTheServer();
    void refusedConnectionIsAnErrorWithoutStatus();
    void slowServerEndsAtTheTotalTimeout();
    void malformedAddressIsAnError();
    void downloadWritesTheWholeBodyAndReportsProgress();
    void failedDownloadLeavesNoFile_data();
    void failedDownloadLeavesNoFile();

private:
    // The test object owns one server for every test function, so each case uses its own path and
    // takes requests().last() as the request it has just made.
    FakeHttpServer server_;
};

void HttpTest::getReturnsStatusAndBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // The non-ASCII bytes check that the body comes back byte for byte, not re-encoded.
    QTest::newRow("200 with Turkish text") << 200 << QByteArray("<Isim>ABD DOLARI</Isim> ğüşİı") << true;
    QTest::newRow("empty 204") << 204 << QByteArray() << true;
    // The 404 and 500 rows expect answered() to be true while ok() is false, which is why the test
    // checks the two separately.
    QTest::newRow("404 still answered") << 404 << QByteArray("not here") << false;
    QTest::newRow("500 still answered") << 500 << QByteArray("boom") << false;
}

void HttpTest::getReturnsStatusAndBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    // Data tags hold spaces, so they are percent-encoded into a path of their own; for example
    // "empty 204" becomes "/case/empty%20204".
    const QByteArray path = "/case/" + QByteArray(QTest::currentDataTag()).toPercentEncoding();
    server_.setReply(path, {status, body, "text/plain", 0});

    const Http::Response r = Http::get(server_.baseUrl() + QString::fromLatin1(path));
    QVERIFY2(r.answered(), qPrintable(r.error));
    // Response::status is a long, so the int from the table is widened before comparing.
    QCOMPARE(r.status, long(status));
    QCOMPARE(r.body, body);
    QCOMPARE(r.ok(), ok);
    QCOMPARE(server_.requests().last().method, QByteArray("GET"));
}

void HttpTest::postSendsBodyAndContentType()
{
    server_.setReply("/soap", {200, "<r>Tesekkurler</r>", "text/xml", 0});
    // The non-ASCII letters in the request body check that the server receives exactly these
    // bytes.
    const QByteArray body = "<Envelope>İSTEK ŞİKAYET</Envelope>";
    const Http::Response r = Http::post(server_.baseUrl() + "/soap", body, "text/xml; charset=utf-8");
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.body, QByteArray("<r>Tesekkurler</r>"));
    const FakeHttpServer::Request sent = server_.requests().last();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QByteArray("/soap"));
    QCOMPARE(sent.contentType, QByteArray("text/xml; charset=utf-8"));
    QCOMPARE(sent.body, body);
}

void HttpTest::extraHeadersReachTheServer()
{
    server_.setReply("/echo", {200, "x", "text/plain", 0});
    Http::Options options;
    // Options::headers is a list of name/value pairs sent in addition to the content type; the
    // value keeps its double quotes.
    options.headers.append(qMakePair(QByteArray("SOAPAction"), QByteArray("\"urn:istekonerisikayet\"")));
    const Http::Response r = Http::post(server_.baseUrl() + "/echo", "b", "text/xml", options);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The header was added as "SOAPAction" but is looked up as "soapaction", so the match must not
    // depend on the case of the header name.
    QCOMPARE(server_.requests().last().headers.value("soapaction"), QByteArray("\"urn:istekonerisikayet\""));
}

void HttpTest::refusedConnectionIsAnErrorWithoutStatus()
{
    // The test relies on nothing listening on the port from closedLocalPort(), so no status can
    // arrive and the error text must carry the expected unreachable wording.
    const Http::Response r = Http::get(QStringLiteral("http://127.0.0.1:%1/kurlar/today.xml").arg(closedLocalPort()));
    QVERIFY(!r.answered());
    QVERIFY(!r.ok());
    QCOMPARE(r.status, 0L);
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.error.contains(QStringLiteral("ulaşılamadı")));
}

void HttpTest::slowServerEndsAtTheTotalTimeout()
{
    // The reply's last field is 3000 against a total timeout of 300 ms. An elapsed time under 2000
    // ms shows the call gave up on its own timeout and did not wait out the slow reply.
    server_.setReply("/slow", {200, "late", "text/plain", 3000});
    Http::Options options;
    options.totalTimeoutMs = 300;
    QElapsedTimer elapsed;
    elapsed.start();
    const Http::Response r = Http::get(server_.baseUrl() + "/slow", options);
    QVERIFY(elapsed.elapsed() < 2000);
    QVERIFY(!r.answered());
    QCOMPARE(r.status, 0L);
    QVERIFY(r.body.isEmpty());
}

void HttpTest::malformedAddressIsAnError()
{
    // The scheme is misspelled and has only one slash, yet the call must still return normally,
    // with no answer and a non-empty error.
    const Http::Response r = Http::get(QStringLiteral("htp:/nowhere"));
    QVERIFY(!r.answered());
    QVERIFY(!r.error.isEmpty());
}

void HttpTest::downloadWritesTheWholeBodyAndReportsProgress()
{
    QByteArray archive;
    // The pattern repeats only every 251 bytes (i=36 gives 252 % 251 = 1), so a dropped or
    // repeated chunk would change the file contents.
    for (int i = 0; i < 300000; ++i)
        archive += char(i * 7 % 251);
    server_.setReply("/pelmora127.rar", {200, archive, "application/octet-stream", 0});
    QTemporaryDir dir;
    // The local file name differs from the URL's, so the target can come only from the second
    // argument.
    const QString file = dir.filePath(QStringLiteral("pelmora42.rar"));
    QList<QPair<qint64, qint64>> steps;
    const Http::Response r = Http::download(server_.baseUrl() + "/pelmora127.rar", file,
                                            [&](qint64 received, qint64 total) { steps.append({received, total}); });
    QVERIFY2(r.ok(), qPrintable(r.error));
    // A download writes the body to the file and leaves Response::body empty.
    QVERIFY(r.body.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), archive);
    QVERIFY(!steps.isEmpty());
    // The last progress step must report the full size as both received and total; the loop below
    // requires received never to go down.
    QCOMPARE(steps.last(), qMakePair(qint64(archive.size()), qint64(archive.size())));
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i).first >= steps.at(i - 1).first);
}

void HttpTest::failedDownloadLeavesNoFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("not found") << "404";
    QTest::newRow("refused") << "refused";
    QTest::newRow("target taken by a folder") << "folder";
}

// Whatever goes wrong, an earlier file of that name stays as it was and nothing half-written is left.
void HttpTest::failedDownloadLeavesNoFile()
{
    QFETCH(QString, how);
    // Both replies are registered in every row, and "how" picks which URL is used.
    server_.setReply("/missing.rar", {404, "yok", "text/plain", 0});
    server_.setReply("/ok.rar", {200, "RAR", "application/octet-stream", 0});
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("pelmora7.rar"));
    QString url = server_.baseUrl() + "/missing.rar";
    if (how == QLatin1String("refused"))
        url = QStringLiteral("http://127.0.0.1:%1/ok.rar").arg(closedLocalPort());
    if (how == QLatin1String("folder")) {
        url = server_.baseUrl() + "/ok.rar";
        // In the folder row a directory is created under the target name, so the download cannot
        // write its file; the other rows put an existing file there with "older" in it.
        QVERIFY(QDir().mkpath(file));
    } else {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }

    const Http::Response r = Http::download(url, file);

    QVERIFY(!r.ok());
    // Only the 404 row counts as answered; a refused connection or a failed local write does not.
    QCOMPARE(r.answered(), how == QLatin1String("404"));
    if (how == QLatin1String("folder")) {
        QVERIFY(r.error.contains(QStringLiteral("yazılamadı")));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older"));
    }
    // Exactly one entry must remain, the old file or the folder, so no partial or temporary file
    // is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
