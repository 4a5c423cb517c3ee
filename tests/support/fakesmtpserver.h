#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A local SMTP server for tests: tests/support/fakesmtp.py run by Debian's /usr/bin/python3 in a process
// of its own on 127.0.0.1, since the program sends synchronously. Each message it takes is read back
// as its own e-mail parser decoded it.
class FakeSmtpServer {
public:
    struct Options {
        QString user;        // with a user the server offers AUTH and accepts only this login
        QString password;
        bool startTls = false;   // offer STARTTLS (tests/data/smtp certificate) and refuse mail without it
    };
    struct Attachment {
        QString fileName;
        QString contentType;
        QByteArray data;
    };
    struct Mail {
        QString mailFrom;
        QStringList rcptTos;
        bool tls = false;
        QString login;
        QString from, to, subject, date;
        QString bodyType;
        QString body;
        QList<Attachment> attachments;
        QByteArray raw;
    };

    FakeSmtpServer();   // no login, no STARTTLS
    explicit FakeSmtpServer(const Options& options);
    ~FakeSmtpServer();

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    int port() const { return port_; }
    QList<Mail> mails() const;
    static QString certificate();   // the PEM the STARTTLS server presents, for the client to trust

private:
    QTemporaryDir out_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};
