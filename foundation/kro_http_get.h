#pragma once

#include "foundation/base_const.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace zorvex {

// Progress of GetInetFile: called after each block of 1024 bytes is written, and once more after
// the last; setting Cancel stops the download.
using TGetFileStatus = std::function<void(int BlockCount, bool& Cancel, TSender Sender)>;

// Posts a text to a path of a server and downloads a path of it into a file, blocking until done.
//
// Server is a host name; plain HTTP on Port (80 unless set) is what the maker's servers speak.
// "https://host" asks for TLS with the server's certificate checked, on port 443 while Port keeps
// its default. Proxies come from the environment. Credentials go only to the server that asks for
// them and are never logged. Results are 0 for success or an error number: WinINet's numbers for
// network failures (12002 timed out, 12007 name not resolved, 12029 cannot connect, 12030 reply
// cut short, 12156 too many redirects), or the HTTP status of an error reply (404, 500, ...).
class TKroHTTPGet : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 80;

    explicit TKroHTTPGet(QObject* owner = nullptr);

    const QString& Server() const { return server_; }
    void SetServer(const QString& value) { server_ = value; }
    int Port() const { return port_; }
    void SetPort(int value) { port_ = value; }
    const QByteArray& Action() const { return action_; }
    void SetAction(const QByteArray& value) { action_ = value; }
    const QByteArray& Data() const { return data_; }
    void SetData(const QByteArray& value) { data_ = value; }
    // Extra request lines of the next Post, each ending in CR LF.
    const QByteArray& Header() const { return header_; }
    void SetHeader(const QByteArray& value) { header_ = value; }
    const QByteArray& Agent() const { return agent_; }
    void SetAgent(const QByteArray& value) { agent_ = value; }
    const QString& UserName() const { return userName_; }
    void SetUserName(const QString& value) { userName_ = value; }
    const QString& Password() const { return password_; }
    void SetPassword(const QString& value) { password_ = value; }
    // Longest wait for a connection, and for the next bytes of a reply.
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int milliseconds) { connectTimeout_ = milliseconds; }
    int StallTimeout() const { return stallTimeout_; }
    void SetStallTimeout(int milliseconds) { stallTimeout_ = milliseconds; }
    int MaxRedirects() const { return maxRedirects_; }
    void SetMaxRedirects(int value) { maxRedirects_ = value; }

    // The reply of the last Post, one character per byte.
    const QByteArray& PostResult() const { return postResult_; }
    // The result of the last Post.
    int Error() const { return error_; }

    TGetFileStatus OnGetFileStatus;

    // Posts Data with Header to Action; the reply lands in PostResult.
    int Post();
    // Downloads Path into FileName: 0 done, 3 cancelled (the blocks written so far are kept),
    // otherwise an error number and FileName as it was before. The file is written safely
    // (a temporary file renamed over it); one that cannot be written raises Exception.
    int GetInetFile(const QByteArray& Path, const QString& FileName);

    static QString getErrorString(int Code);

private:
    QString scheme() const;
    QString host() const;
    int effectivePort() const;

    QString server_;
    int port_ = DefaultPort;
    QByteArray action_;
    QByteArray data_;
    QByteArray header_;
    QByteArray agent_;
    QString userName_;
    QString password_;
    int connectTimeout_ = 30000;
    int stallTimeout_ = 60000;
    int maxRedirects_ = 10;
    QByteArray postResult_;
    int error_ = 0;
};

} // namespace zorvex
