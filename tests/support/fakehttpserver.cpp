/*
 * Serves canned HTTP replies from a background thread. The constructor starts the thread and
 * blocks on a semaphore until run() has bound a free port, so port() and baseUrl() are valid once
 * construction returns. The thread takes connections one at a time. For each, serve() reads the
 * request, records it and answers with the reply matched by path, under the mutex shared with
 * setReply() and requests(). The destructor raises stop_ and joins; the 20 ms accept poll and the
 * delay loop both check that flag.
 */
#include "tests/support/fakehttpserver.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

FakeHttpServer::FakeHttpServer()
{
    start();
    ready_.acquire();
}

FakeHttpServer::~FakeHttpServer()
{
    stop_ = true;
    wait();
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_.load());
}

void FakeHttpServer::setReply(const QByteArray& path, const Reply& reply)
{
    QMutexLocker lock(&mutex_);
    replies_.insert(path, reply);
}

QList<FakeHttpServer::Request> FakeHttpServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

void FakeHttpServer::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    port_ = server.serverPort();
    ready_.release();
    while (!stop_) {
        if (!server.waitForNewConnection(20))
            continue;
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            serve(*socket);
            delete socket;
        }
    }
}

void FakeHttpServer::serve(QTcpSocket& socket)
{
    QByteArray data;
    qsizetype headerEnd = -1;
    // Reads until the blank line that ends the headers. A client silent for 2 s is dropped without
    // an answer.
    while ((headerEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (!socket.waitForReadyRead(2000))
            return;
        data += socket.readAll();
    }
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request{requestLine.value(0), requestLine.value(1), {}, {}, {}};
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.insert(name, value);
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            request.contentType = value;
    }
    // Body bytes that arrived with the headers start four bytes past the separator. The rest is
    // awaited up to Content-Length: with length 10 and 4 bytes already read, it waits for 6 more.
    request.body = data.mid(headerEnd + 4);
    while (request.body.size() < length && socket.waitForReadyRead(2000))
        request.body += socket.readAll();

    Reply reply{404, "yok", "text/plain", 0};
    {
        QMutexLocker lock(&mutex_);
        requests_.append(request);
        // A reply set for the path alone also answers that path with any query.
        reply = replies_.value(request.path, replies_.value(request.path.left(request.path.indexOf('?')), reply));
    }
    QElapsedTimer waited;
    waited.start();
    // Polls stop_ every 10 ms, so the destructor does not wait out a long delay.
    while (waited.elapsed() < reply.delayMs && !stop_)
        QThread::msleep(10);

    const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: "
        + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
        + "\r\nConnection: close\r\n\r\n";
    socket.write(head + reply.body);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(500);
}

int closedLocalPort()
{
    // Bind and release: the port was free a moment ago and nothing of ours listens on it now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
