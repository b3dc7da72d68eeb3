/*
 * Runs blocking HTTP requests through performHttpRequest, one kind posting a body and collecting
 * the reply in memory, the other streaming a reply into a file. Both build their request from the
 * properties set beforehand, with scheme, host and port derived from the server text. A download
 * regroups the arriving bytes into fixed blocks, reports them to the status handler, and puts the
 * finished file in place with a commit at the end.
 */
#include "foundation/kro_http_get.h"

#include "platform/core/exception.h"
#include "platform/http/http_client.h"

#include <QSaveFile>

#include <exception>

namespace zorvex {

namespace {

constexpr int kPostBlock = 4096;
constexpr int kFileBlock = 1024;
constexpr int kCancelled = 3;

// Splits on LF and drops one trailing CR, so "A: 1" CR LF "B: 2" CR LF gives "A: 1" and "B: 2".
// Blank lines are skipped, because an empty line would end the header section of a request.
QList<QByteArray> headerLines(const QByteArray& header)
{
    QList<QByteArray> lines;
    for (QByteArray line : header.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

TKroHTTPGet::TKroHTTPGet(QObject* owner)
    : QObject(owner)
{
}

QString TKroHTTPGet::scheme() const
{
    return server_.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ? QStringLiteral("https")
                                                                               : QStringLiteral("http");
}

QString TKroHTTPGet::host() const
{
    QString h = server_.trimmed();
    const qsizetype sep = h.indexOf(QStringLiteral("://"));
    // Only http and https prefixes are cut; text before any other "://" stays part of the host.
    if (sep >= 0
        && (h.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            || h.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)))
        h = h.mid(sep + 3);
    while (h.endsWith(u'/'))
        h.chop(1);
    return h;
}

// TLS on plain HTTP's port makes no sense: an https server keeps port 443 while Port is the default.
int TKroHTTPGet::effectivePort() const
{
    if (scheme() == u"https" && port_ == DefaultPort)
        return 0;
    return port_;
}

int TKroHTTPGet::Post()
{
    // The reply of an earlier call must go first, since the receiver below appends.
    postResult_.clear();
    error_ = 0;
    HttpRequest request;
    request.method = "POST";
    request.scheme = scheme();
    request.host = host();
    request.port = effectivePort();
    request.path = action_;
    request.headers = headerLines(header_);
    request.body = data_;
    request.hasBody = true;
    request.userAgent = agent_;
    request.userName = userName_;
    request.password = password_;
    request.connectTimeoutMs = connectTimeout_;
    request.stallTimeoutMs = stallTimeout_;
    request.maxRedirects = maxRedirects_;
    request.receiveBlockSize = kPostBlock;
    const HttpResult result = performHttpRequest(request, [this](QByteArrayView bytes) {
        postResult_.append(bytes);
        return true;
    });
    error_ = result.error;
    return error_;
}

int TKroHTTPGet::GetInetFile(const QByteArray& Path, const QString& FileName)
{
    // QSaveFile writes to a temporary file, so leaving this method by an error or exception before
    // the commit leaves the target untouched.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, file.errorString()));

    int blocks = 0;
    bool cancel = false;
    bool writeFailed = false;
    std::exception_ptr raised;
    QByteArray pending;
    // One block: written, counted and reported; false stops the download.
    auto block = [&](QByteArrayView bytes) {
        if (!bytes.isEmpty() && file.write(bytes.data(), bytes.size()) != bytes.size()) {
            writeFailed = true;
            return false;
        }
        ++blocks;
        if (OnGetFileStatus)
            OnGetFileStatus(blocks, cancel, this);
        return !cancel;
    };

    HttpRequest request;
    request.method = "GET";
    request.scheme = scheme();
    request.host = host();
    request.port = effectivePort();
    request.path = Path;
    request.userAgent = agent_;
    request.accept = "*/*";
    request.userName = userName_;
    request.password = password_;
    request.reload = true;
    request.connectTimeoutMs = connectTimeout_;
    request.stallTimeoutMs = stallTimeout_;
    request.maxRedirects = maxRedirects_;
    const HttpResult result = performHttpRequest(request, [&](QByteArrayView bytes) {
        try {
            pending.append(bytes);
            qsizetype used = 0;
            // Arriving pieces have any size, so full blocks are cut off and the rest waits in
            // pending. A reply of 2500 bytes gives blocks of 1024, 1024 and 452 bytes and an empty
            // one, so the handler sees the counts 1 to 4.
            for (; pending.size() - used >= kFileBlock; used += kFileBlock) {
                if (!block(QByteArrayView(pending).sliced(used, kFileBlock)))
                    return false;
            }
            pending.remove(0, used);
            return true;
        } catch (...) {
            // Nothing may unwind through libcurl; the handler's exception is raised once it returns.
            raised = std::current_exception();
            return false;
        }
    });
    // A handler's exception goes first, then a write failure; both also stop the transfer, so its
    // own error number would only hide the cause.
    if (raised)
        std::rethrow_exception(raised);
    auto writeError
        = [&] { return Exception(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, file.errorString())); };
    if (writeFailed)
        throw writeError();
    // After a cancel the transfer's error is ignored, and the blocks already written are still
    // committed.
    if (!cancel && result.error != 0)
        return result.error;

    // The rest of the reply, then the final empty read that ends the loop.
    if (!cancel && !pending.isEmpty())
        block(pending);
    if (!cancel)
        block(QByteArrayView());
    if (writeFailed)
        throw writeError();
    if (!file.commit())
        throw writeError();
    return cancel ? kCancelled : 0;
}

QString TKroHTTPGet::getErrorString(int Code)
{
    return QStringLiteral("HTTP Error %1.").arg(Code);
}

} // namespace zorvex
