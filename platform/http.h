#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Synchronous HTTP on libcurl's easy interface. Every call has a connect and a total timeout, since
// the callers run on the user-interface thread and a dead host must not freeze the program.
namespace Http {

struct Options {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 15000;
    int stallTimeoutMs = 0;   // also give up when nothing arrives for this long; 0: no such limit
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

// Bytes received so far and the whole size (0 while the server has not told it).
using Progress = std::function<void(qint64 received, qint64 total)>;
// GET into a file. The body is written beside `file` and renamed over it only when it arrived whole
// with a 2xx status, so a failed download leaves no partial file behind. The response carries no body;
// a file that cannot be written is an error like a dead host.
Response download(const QString& url, const QString& file, const Progress& progress = {},
                  const Options& options = {});

}
