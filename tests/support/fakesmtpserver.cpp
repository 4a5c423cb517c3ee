/*
 * Runs fakesmtp.py under python3 as a child process and reads back the messages it saves. The
 * constructor builds the command line from the options and waits for a "READY <port>" line on
 * stdout. If the start or that line fails, it records an error instead of a port. mails() reads
 * the JSON files in the temporary out_ folder, and the destructor ends the process by closing its
 * stdin.
 */
#include "tests/support/fakesmtpserver.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString source(const QString& relative)
{
    // PELMORA_SOURCE_DIR is a string literal from the build; it is joined with the slash at
    // compile time.
    return QStringLiteral(PELMORA_SOURCE_DIR "/") + relative;
}
}

QString FakeSmtpServer::certificate()
{
    return source(QStringLiteral("tests/data/smtp/localhost.pem"));
}

FakeSmtpServer::FakeSmtpServer() : FakeSmtpServer(Options())
{
}

FakeSmtpServer::FakeSmtpServer(const Options& options)
{
    QStringList args{source(QStringLiteral("tests/support/fakesmtp.py")), QStringLiteral("--out"), out_.path()};
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    if (options.startTls)
        args << QStringLiteral("--cert") << certificate() << QStringLiteral("--key")
             << source(QStringLiteral("tests/data/smtp/localhost.key"));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("/usr/bin/python3 did not start: ") + process_.errorString();
        return;
    }
    // Waits for one whole line while the process lives. If the process exits first, the read below
    // gives empty text and the check reports it.
    while (process_.state() == QProcess::Running && !process_.canReadLine())
        process_.waitForReadyRead(20000);
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("READY ")) {
        error_ = QStringLiteral("the fake SMTP server did not start (python3-aiosmtpd missing?): ") + QString::fromUtf8(line);
        return;
    }
    // Skips the six characters of "READY ", so "READY 2525" gives port 2525.
    port_ = line.mid(6).toInt();
}

FakeSmtpServer::~FakeSmtpServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();   // the server stops when its stdin closes
        if (!process_.waitForFinished(5000)) {
            // A server that ignores the closed stdin for 5 s is killed.
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
}

QList<FakeSmtpServer::Mail> FakeSmtpServer::mails() const
{
    QStringList files = QDir(out_.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Numeric collation puts "10.json" after "9.json"; plain sorting would put it between "1.json"
    // and "2.json".
    std::sort(files.begin(), files.end(), numeric);
    QList<Mail> out;
    for (const QString& name : files) {
        QFile f(QDir(out_.path()).filePath(name));
        // An unreadable file is skipped rather than failing the whole list.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        Mail m;
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue& r : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTos << r.toString();
        m.tls = o.value(QStringLiteral("tls")).toBool();
        m.login = o.value(QStringLiteral("login")).toString();
        m.from = o.value(QStringLiteral("from")).toString();
        m.to = o.value(QStringLiteral("to")).toString();
        m.subject = o.value(QStringLiteral("subject")).toString();
        m.date = o.value(QStringLiteral("date")).toString();
        m.bodyType = o.value(QStringLiteral("body_type")).toString();
        m.body = o.value(QStringLiteral("body")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject a = v.toObject();
            m.attachments.append({a.value(QStringLiteral("filename")).toString(),
                                  a.value(QStringLiteral("content_type")).toString(),
                                  QByteArray::fromBase64(a.value(QStringLiteral("data")).toString().toLatin1())});
        }
        m.raw = o.value(QStringLiteral("raw")).toString().toLatin1();
        out.append(m);
    }
    return out;
}
