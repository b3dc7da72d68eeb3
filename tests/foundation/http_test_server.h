#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>

namespace zorvex::test {

// One request as the server read it.
struct HttpExchange {
    QByteArray method;
    QByteArray path;
    QList<QByteArray> headerLines;
    QByteArray body;

    // The value of the first header of that name, without regard to case; empty when none.
    QByteArray header(const QByteArray& name) const;
    int headerCount(const QByteArray& name) const;
};

// What the server does with one request: sends the bytes (status line, headers and body as they
// stand), then waits stallMs before closing the connection.
struct ScriptedReply {
    QByteArray bytes;
    int stallMs = 0;
};

// "HTTP/1.1 <status>" with the headers, a Content-Length for the body and "Connection: close".
ScriptedReply httpReply(int status, const QByteArray& body, const QList<QByteArray>& headers = {});

// An HTTP server on 127.0.0.1 running on its own thread, answering every request through the
// handler (called on the server's thread) and closing each connection after its reply.
class ScriptedHttpServer : public QThread {
public:
    using Handler = std::function<ScriptedReply(const HttpExchange&)>;

    explicit ScriptedHttpServer(Handler handler);
    ~ScriptedHttpServer() override;

    quint16 port() const { return port_; }
    QList<HttpExchange> requests() const;

protected:
    void run() override;

private:
    bool readRequest(QTcpSocket& socket, HttpExchange& exchange);

    Handler handler_;
    std::atomic<bool> stop_ { false };
    quint16 port_ = 0;
    QSemaphore ready_;
    mutable QMutex mutex_;
    QList<HttpExchange> requests_;
};

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

} // namespace zorvex::test
