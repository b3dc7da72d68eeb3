/*
 * Plays a scripted web server on the loopback address for tests of an HTTP client. The constructor
 * starts the thread and returns once run() has published the port; run() then serves one
 * connection at a time, where readRequest fills an HttpExchange, the exchange is logged under the
 * mutex, and the handler's bytes are written out. The thread has no event loop, so sockets make
 * progress only inside the waitFor calls, and these are kept short so that stop_ is noticed soon.
 */
#include "tests/foundation/http_test_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace zorvex::test {

namespace {

// Every wait of the server is bounded, so a test that goes wrong ends instead of hanging.
constexpr int kReadWaitMs = 5000;

} // namespace

QByteArray HttpExchange::header(const QByteArray& name) const
{
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, has no name and is skipped.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

int HttpExchange::headerCount(const QByteArray& name) const
{
    int n = 0;
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            ++n;
    }
    return n;
}

ScriptedReply httpReply(int status, const QByteArray& body, const QList<QByteArray>& headers)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const QByteArray& h : headers)
        bytes += h + "\r\n";
    // The length is taken from the whole body here, so a caller that chops bytes afterwards gets a
    // reply that promises more than it sends.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return ScriptedReply { bytes, 0 };
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler)
    : handler_(std::move(handler))
{
    start();
    // Blocks until run() has set port_, which is why port() can read it without a lock.
    ready_.acquire();
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // The flag must be set before the wait, since run() leaves its loops only through it; the
    // members must outlive the thread that uses them.
    stop_ = true;
    wait();
}

QList<HttpExchange> ScriptedHttpServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

bool ScriptedHttpServer::readRequest(QTcpSocket& socket, HttpExchange& exchange)
{
    QByteArray data;
    qsizetype headerEnd = -1;
    QElapsedTimer clock;
    clock.start();
    while ((headerEnd = data.indexOf("\r\n\r\n")) < 0) {
        // A wait that fails after 100 ms may just mean no data yet, so the inner test gives up
        // only on stop, on the total time or on a lost connection.
        if (stop_ || clock.elapsed() > kReadWaitMs || !socket.waitForReadyRead(100)) {
            if (stop_ || clock.elapsed() > kReadWaitMs || socket.state() != QAbstractSocket::ConnectedState)
                return false;
            continue;
        }
        data += socket.readAll();
        // A TLS handshake: this plain server hangs up, as a real one would fail it.
        if (data.startsWith('\x16'))
            return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    exchange.method = request.value(0);
    exchange.path = request.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i)
        exchange.headerLines << lines[i].trimmed();
    // Without the header the empty value converts to 0, and the request counts as having no body.
    const qsizetype length = exchange.header("Content-Length").toLongLong();
    // The first bytes of the body may have arrived together with the headers; the 4 skips the
    // blank line's CR LF CR LF.
    QByteArray body = data.mid(headerEnd + 4);
    while (body.size() < length) {
        if (stop_ || clock.elapsed() > kReadWaitMs)
            return false;
        if (socket.waitForReadyRead(100))
            body += socket.readAll();
    }
    exchange.body = body.left(length);
    return true;
}

void ScriptedHttpServer::run()
{
    // Created here and not as a member, so that the server and its sockets belong to the thread
    // that waits on them.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    port_ = server.serverPort();
    ready_.release();
    while (!stop_) {
        if (!server.waitForNewConnection(20))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            continue;
        HttpExchange exchange;
        if (!readRequest(*socket, exchange))
            continue;
        {
            // Logged before the reply is sent, so a client that has its answer finds its request
            // in requests().
            QMutexLocker lock(&mutex_);
            requests_ << exchange;
        }
        const ScriptedReply reply = handler_(exchange);
        socket->write(reply.bytes);
        QElapsedTimer clock;
        clock.start();
        while (socket->bytesToWrite() > 0 && !stop_ && clock.elapsed() < kReadWaitMs)
            socket->waitForBytesWritten(100);
        clock.restart();
        // The stall is slept in small steps so that the destructor need not sit through it.
        while (!stop_ && clock.elapsed() < reply.stallMs)
            QThread::msleep(10);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
    }
}

quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the probe afterwards leaves it without a
    // listener.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace zorvex::test
