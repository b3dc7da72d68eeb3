#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// One blocking HTTP request over libcurl, reporting failures with the error numbers the WinINet
// layer used (12002 timed out, 12007 name not resolved, 12029 cannot connect, ...), so callers and
// their messages keep them.
namespace zorvex {

inline constexpr int kHttpErrorInternal = 12004;
inline constexpr int kHttpErrorTimeout = 12002;
inline constexpr int kHttpErrorInvalidUrl = 12005;
inline constexpr int kHttpErrorUnknownScheme = 12006;
inline constexpr int kHttpErrorNameNotResolved = 12007;
inline constexpr int kHttpErrorLoginFailure = 12015;
inline constexpr int kHttpErrorCancelled = 12017;
inline constexpr int kHttpErrorCannotConnect = 12029;
inline constexpr int kHttpErrorConnectionAborted = 12030;
inline constexpr int kHttpErrorConnectionReset = 12031;
inline constexpr int kHttpErrorCertificate = 12055;
inline constexpr int kHttpErrorInvalidServerResponse = 12152;
inline constexpr int kHttpErrorRedirectFailed = 12156;
inline constexpr int kHttpErrorSecureChannel = 12157;
inline constexpr int kHttpErrorDecodingFailed = 12175;

struct HttpRequest {
    QByteArray method = "GET";
    // "http" or "https"; https checks the server's certificate and name.
    QString scheme = QStringLiteral("http");
    QString host;
    // 0 takes the scheme's own port.
    int port = 0;
    QByteArray path = "/";
    // Extra header lines, each "Name: value" without its line break.
    QList<QByteArray> headers;
    // Sent as the body, byte for byte, when hasBody is set.
    QByteArray body;
    bool hasBody = false;
    QByteArray userAgent;
    // Empty sends no Accept header.
    QByteArray accept;
    // Given to servers that ask for them; never logged.
    QString userName;
    QString password;
    // Asks caches along the way for a fresh copy, over a new connection.
    bool reload = false;
    int connectTimeoutMs = 30000;
    // Longest wait for the next bytes of the reply.
    int stallTimeoutMs = 60000;
    int maxRedirects = 10;
    // Largest piece of the reply handed over at once; 0 leaves it to libcurl.
    int receiveBlockSize = 0;
};

// Receives the body of a successful (2xx) reply as it arrives; false stops the transfer.
using HttpBodySink = std::function<bool(QByteArrayView bytes)>;

struct HttpResult {
    // 0 when a 2xx reply arrived whole. Otherwise one of the numbers above, or the reply's HTTP
    // status (404, 500, ...) when the server answered with an error.
    int error = 0;
    // The status of the last reply, 0 when none came.
    int status = 0;
    // The sink stopped the transfer.
    bool cancelled = false;
};

// Sends the request (following redirects up to the bound, to http and https addresses only) and
// blocks until the reply has arrived or failed. Proxies come from the environment (http_proxy,
// https_proxy, no_proxy).
HttpResult performHttpRequest(const HttpRequest& request, const HttpBodySink& sink);

// The WinINet-style number of a libcurl result code.
int httpErrorOfCurlCode(int curlCode);

} // namespace zorvex
