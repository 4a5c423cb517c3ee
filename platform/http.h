#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Synchronous HTTP on libcurl's easy interface. Every call has a connect and a total timeout, since
// the callers run on the user-interface thread and a dead host must not freeze the program.
namespace Http {

struct Options {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 15000;
    QList<QPair<QByteArray, QByteArray>> headers;   // extra request headers (name, value)
};

struct Response {
    long status = 0;      // HTTP status; 0 when no answer arrived
    QByteArray body;
    QString error;        // empty when an answer arrived (whatever its status)
    bool answered() const { return error.isEmpty(); }
    bool ok() const { return answered() && status >= 200 && status < 300; }
};

Response get(const QString& url, const Options& options = {});
Response post(const QString& url, const QByteArray& body, const QByteArray& contentType,
              const Options& options = {});

}
