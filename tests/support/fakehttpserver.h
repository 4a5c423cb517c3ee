#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <atomic>

// A small HTTP server on 127.0.0.1 in a thread of its own, since the program calls outside services
// synchronously from the user-interface thread. Answers each path with a canned reply and records
// what it was asked.
class FakeHttpServer : public QThread {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        int delayMs = 0;   // wait before answering, to exceed a caller's timeout
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers;   // names in lower case
    };

    FakeHttpServer();
    ~FakeHttpServer() override;

    int port() const { return port_; }
    QString baseUrl() const;   // "http://127.0.0.1:<port>"
    void setReply(const QByteArray& path, const Reply& reply);   // unknown paths answer 404; a path without
                                                                // a query answers it with any query too
    QList<Request> requests() const;

protected:
    void run() override;

private:
    void serve(class QTcpSocket& socket);

    mutable QMutex mutex_;
    QHash<QByteArray, Reply> replies_;
    QList<Request> requests_;
    QSemaphore ready_;
    std::atomic<int> port_{0};
    std::atomic<bool> stop_{false};
};

// A port on 127.0.0.1 where nothing listens: a connection is refused at once.
int closedLocalPort();
