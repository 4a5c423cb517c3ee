#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Synchronous SMTP on libcurl's easy interface: one message per call, with connect and total timeouts,
// since the callers run on the user-interface thread. The connection switches to TLS with STARTTLS
// whenever the server offers it and stays plain otherwise; port 465 speaks TLS from the first byte.
namespace Smtp {

struct Server {
    QString host;
    int port = 587;
    QString user;       // empty: no login
    QString password;
    QString caFile;     // extra trusted certificates (PEM), for a server with a private CA; empty: the system's
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 60000;
};

struct Attachment {
    QString fileName;   // as the recipient sees it; any letters
    QByteArray contentType = "application/octet-stream";
    QByteArray data;
};

struct Message {
    QString fromAddress;
    QString fromName;   // may be empty
    QStringList to;
    QString subject;
    QString body;
    bool html = false;  // the body is HTML rather than plain text
    QList<Attachment> attachments;
};

struct Result {
    QString error;      // empty when the server took the message; otherwise Turkish, with the reason
    bool ok() const { return error.isEmpty(); }
};

// Why the message cannot be sent as it stands (no server, no recipient, a malformed address); empty when
// it can. An address never reaches a header or the envelope unchecked, so no text can add a header line.
QString check(const Server& server, const Message& message);

// The message as it goes over the wire: MIME with CRLF line ends, non-ASCII header text as UTF-8 encoded
// words, body and attachments in base64.
QByteArray compose(const Message& message, const QDateTime& date = QDateTime::currentDateTime());

Result send(const Server& server, const Message& message);

}
