/*
 * Runs one blocking HTTP request through libcurl and reports its outcome as a status and an error
 * code. The request is checked and its URL assembled before libcurl is touched; then a fresh
 * handle is configured and performed. During the transfer libcurl calls back into two functions
 * that share one Transfer record: one passes body bytes to the caller's sink, the other watches
 * for stalls. Their flags are read afterwards, since libcurl's own code cannot tell a stall from a
 * cancellation.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace zorvex {

namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce()
{
    // Global initialisation must happen once before other libcurl use; call_once also makes
    // concurrent first requests wait until it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host name, an IPv4 address or a bracketed IPv6 address; nothing that could carry a user,
// a port or a path into the address.
bool isPlainHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        for (QChar c : host.mid(1, host.size() - 2)) {
            if (!(c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f') || c == u':' || c == u'.'))
                return false;
        }
        // Refuses "[]", whose empty inside passes the loop.
        return host.size() > 2;
    }
    // A colon is refused here, so "host:80" fails; the port has its own field in the request.
    for (QChar c : host) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'_'))
            return false;
    }
    return true;
}

// Blanks, controls and bytes beyond ASCII in a request path are escaped; everything else, the
// query and any escapes already there, goes as given.
QByteArray escapePath(const QByteArray& path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    if (!path.startsWith('/'))
        out.append('/');
    for (char c : path) {
        // Unsigned, because a plain char may be negative and would then index outside hex. Byte
        // 0xC3 gives hex[12] and hex[3], so "%C3". The percent sign is not in the list, which
        // keeps existing escapes from being escaped twice, while "#" is, so that it cannot start a
        // fragment.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{'
            || c == '|' || c == '}' || c == '#') {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        } else {
            out.append(c);
        }
    }
    return out;
}

bool hasHeader(const QList<QByteArray>& headers, QByteArrayView name)
{
    for (const QByteArray& line : headers) {
        const qsizetype colon = line.indexOf(':');
        // Names match whatever their case and surrounding blanks: "content-type : text/plain"
        // counts as Content-Type. Lines without a colon, or starting with one, never match.
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// State shared by the callbacks during one transfer. It lives on the stack of performHttpRequest,
// which is enough because the callbacks run inside curl_easy_perform. The stall clock starts when
// the record is created, so time spent before the first byte counts too.
struct Transfer {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    bool cancelled = false;
    bool stalled = false;
    int stallTimeoutMs = 0;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    Clock::time_point lastActivity = Clock::now();
};

// libcurl takes a return value other than the number of bytes offered as a write error and stops.
// Skipped bodies must therefore still report their full size, or a redirect or login challenge
// would end the request.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // Bodies of redirects, authentication challenges and error replies are never handed on.
    if (status < 200 || status > 299)
        return bytes;
    if (*t->sink && !(*t->sink)(QByteArrayView(data, qsizetype(bytes)))) {
        // Returning 0 surfaces as CURLE_WRITE_ERROR, which would map to an internal error; the
        // flag lets the result say cancelled instead.
        t->cancelled = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* t = static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    // The counts are running totals, so a change in either one means bytes have moved. The limit
    // applies to silence, not to total duration: with 30000 ms, a slow transfer may last for hours
    // as long as no gap exceeds 30 seconds.
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = now;
        return 0;
    }
    if (now - t->lastActivity > std::chrono::milliseconds(t->stallTimeoutMs)) {
        // A nonzero return ends the transfer as CURLE_ABORTED_BY_CALLBACK, which the mapping below
        // treats as cancelled; the flag turns it into a timeout.
        t->stalled = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

int httpErrorOfCurlCode(int curlCode)
{
    switch (curlCode) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kHttpErrorUnknownScheme;
    case CURLE_URL_MALFORMAT:
        return kHttpErrorInvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHttpErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kHttpErrorCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kHttpErrorTimeout;
    case CURLE_PARTIAL_FILE:
        return kHttpErrorConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return kHttpErrorConnectionReset;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return kHttpErrorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return kHttpErrorRedirectFailed;
    case CURLE_LOGIN_DENIED:
        return kHttpErrorLoginFailure;
    case CURLE_ABORTED_BY_CALLBACK:
        return kHttpErrorCancelled;
    case CURLE_SSL_CONNECT_ERROR:
        return kHttpErrorSecureChannel;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return kHttpErrorCertificate;
    case CURLE_BAD_CONTENT_ENCODING:
        return kHttpErrorDecodingFailed;
    default:
        return kHttpErrorInternal;
    }
}

HttpResult performHttpRequest(const HttpRequest& request, const HttpBodySink& sink)
{
    HttpResult result;
    const QString scheme = request.scheme.toLower();
    if (scheme != u"http" && scheme != u"https") {
        result.error = kHttpErrorUnknownScheme;
        return result;
    }
    if (!isPlainHost(request.host) || request.port < 0 || request.port > 65535) {
        result.error = kHttpErrorInvalidUrl;
        return result;
    }
    QByteArray url = scheme.toLatin1() + "://" + request.host.toUtf8();
    // Port 0 leaves the port out, so the scheme's default applies.
    if (request.port != 0)
        url += ':' + QByteArray::number(request.port);
    url += escapePath(request.path);

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = kHttpErrorInternal;
        return result;
    }
    Transfer transfer;
    transfer.curl = curl.get();
    transfer.sink = &sink;
    transfer.stallTimeoutMs = request.stallTimeoutMs;

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are limited separately, so a server cannot send the request on to another
    // kind of URL such as "file:".
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line onProgress would never run and stalls
    // would go unnoticed.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (request.receiveBlockSize > 0)
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, long(request.receiveBlockSize));
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.constData());

    const QByteArray user = request.userName.toUtf8();
    const QByteArray password = request.password.toUtf8();
    if (!user.isEmpty() || !password.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        // With CURLAUTH_ANY libcurl first asks the server which schemes it offers, then picks one.
        // This can cost an extra round trip, whose challenge body onBody drops.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }

    if (request.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    if (request.hasBody) {
        // An explicit size lets the body contain zero bytes. libcurl does not copy the body, so
        // request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    }
    if (request.reload) {
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    }

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    auto addHeader = [&headers](const QByteArray& line) {
        // Append returns the head of the list, normally the pointer already held. The old owner
        // must let go before reset, or reset would free the very list it is taking over. On
        // failure the list built so far is kept.
        curl_slist* next = curl_slist_append(headers.get(), line.constData());
        if (next) {
            (void)headers.release();
            headers.reset(next);
        }
    };
    for (const QByteArray& line : request.headers) {
        if (!line.trimmed().isEmpty())
            addHeader(line);
    }
    // Only what the caller gives: no Content-Type or Expect of libcurl's own.
    if (request.hasBody && !hasHeader(request.headers, "Content-Type"))
        addHeader("Content-Type:");
    // A name with nothing after the colon tells libcurl to leave out the header it would add
    // itself. A caller's own line takes precedence in each of these checks.
    if (!hasHeader(request.headers, "Expect"))
        addHeader("Expect:");
    if (!hasHeader(request.headers, "Accept"))
        addHeader(request.accept.isEmpty() ? QByteArray("Accept:") : "Accept: " + request.accept);
    if (request.reload && !hasHeader(request.headers, "Cache-Control"))
        addHeader("Cache-Control: no-cache");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    result.cancelled = transfer.cancelled;
    // The flags come before libcurl's code because both kinds of abort also produce one. A
    // completed exchange outside 200 to 299 reports its status as the error: a 404 sets both
    // status and error to 404.
    if (transfer.cancelled)
        result.error = kHttpErrorCancelled;
    else if (transfer.stalled)
        result.error = kHttpErrorTimeout;
    else if (code != CURLE_OK)
        result.error = httpErrorOfCurlCode(code);
    else if (status < 200 || status > 299)
        result.error = status > 0 ? int(status) : kHttpErrorInvalidServerResponse;
    return result;
}

} // namespace zorvex
