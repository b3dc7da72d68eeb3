/*
 * Drives TKroHTTPGet against the scripted server and checks downloads to a file, posts, redirects,
 * credentials and the error numbers for each kind of failure. The files() handler picks a reply by
 * path, some of them cut short or stalled on purpose, and the tests compare result codes, the
 * bytes that arrived and the requests the server logged. In each test the server is declared
 * before the client, so it is still there when the client is destroyed.
 */
#include "foundation/kro_http_get.h"

#include "platform/core/exception.h"
#include "tests/foundation/http_test_server.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace zorvex;
using zorvex::test::httpReply;
using zorvex::test::ScriptedHttpServer;
using zorvex::test::ScriptedReply;

namespace {

// Test data in which a lost or swapped block shows: the period 251 does not divide 1024, so byte 0
// is 0 but byte 1024 is 1024 % 251 = 20.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy set in the environment must not see requests to the test server.
        qputenv("no_proxy", "127.0.0.1,localhost");
        // Both spellings are set, since programs differ in which one they read.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        ASSERT_TRUE(dir_.isValid());
    }

    // Aims the client at the test server, with time limits that end a failing test instead of
    // letting it hang.
    static void point(TKroHTTPGet& http, quint16 port)
    {
        http.SetServer(QStringLiteral("127.0.0.1"));
        http.SetPort(port);
        http.SetConnectTimeout(5000);
        http.SetStallTimeout(5000);
    }

    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
};

// Replies of the download tests, by path.
ScriptedReply files(const test::HttpExchange& request)
{
    const QByteArray& path = request.path;
    // 2500 bytes are two blocks of 1024 and a rest of 452; the 2048 of "/exact" are two full
    // blocks with no rest.
    if (path == "/file")
        return httpReply(200, pattern(2500));
    if (path == "/exact")
        return httpReply(200, pattern(2048));
    // Redirect replies carry a short body of their own, which must not end up in the downloaded
    // file.
    if (path == "/moved")
        return httpReply(301, "gone", { "Location: /found" });
    if (path == "/found")
        return httpReply(302, "here", { "Location: /file" });
    if (path == "/loop")
        return httpReply(302, "again", { "Location: /loop" });
    if (path == "/error")
        return httpReply(500, "<html>server error page</html>");
    if (path == "/cut") {
        ScriptedReply reply = httpReply(200, pattern(10000));
        // The Content-Length still says 10000, so the client can tell that half of the body is
        // missing when the connection closes.
        reply.bytes.chop(5000);
        return reply;
    }
    if (path == "/stall") {
        ScriptedReply reply = httpReply(200, pattern(4000));
        reply.bytes.chop(2000);
        // Half of the body is sent, then the connection stays open and silent for 4 seconds.
        reply.stallMs = 4000;
        return reply;
    }
    return httpReply(404, "<html>not found</html>");
}

} // namespace

TEST_F(HttpGetTest, DownloadReportsEachBlockAndOnceMoreAfterTheLast)
{
    ScriptedHttpServer server(files);
    struct Case {
        const char* path;
        int size;
        std::vector<int> blocks;
    };
    // The expected counts are one per block plus a closing call: 2500 bytes make three blocks and
    // so 1 to 4, 2048 bytes make two and so 1 to 3.
    for (const Case& c : { Case { "/file", 2500, { 1, 2, 3, 4 } }, Case { "/exact", 2048, { 1, 2, 3 } } }) {
        TKroHTTPGet http;
        point(http, server.port());
        std::vector<int> seen;
        http.OnGetFileStatus = [&](int count, bool& cancel, TSender sender) {
            EXPECT_FALSE(cancel);
            EXPECT_EQ(sender, &http);
            seen.push_back(count);
        };
        const QString target = file("download.bin");
        EXPECT_EQ(http.GetInetFile(c.path, target), 0) << c.path;
        EXPECT_EQ(seen, c.blocks) << c.path;
        EXPECT_EQ(test::readFile(target), pattern(c.size)) << c.path;
    }
    const test::HttpExchange request = server.requests().value(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Cache-Control"), "no-cache");
}

TEST_F(HttpGetTest, CancelInTheFirstCallKeepsTheFirstBlock)
{
    ScriptedHttpServer server(files);
    TKroHTTPGet http;
    point(http, server.port());
    int calls = 0;
    http.OnGetFileStatus = [&](int, bool& cancel, TSender) {
        ++calls;
        cancel = true;
    };
    const QString target = file("cancelled.bin");
    // A cancelled download returns 3, and unlike a failed one it leaves its file, holding the 1024
    // bytes that had come in.
    EXPECT_EQ(http.GetInetFile("/file", target), 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(test::readFile(target), pattern(1024));
}

TEST_F(HttpGetTest, RedirectsAreFollowedAndALoopStops)
{
    ScriptedHttpServer server(files);
    TKroHTTPGet http;
    point(http, server.port());
    const QString target = file("moved.bin");
    // Two hops, a 301 to "/found" and a 302 to "/file"; only the last body is stored.
    EXPECT_EQ(http.GetInetFile("/moved", target), 0);
    EXPECT_EQ(test::readFile(target), pattern(2500));

    http.SetMaxRedirects(5);
    const QString looped = file("looped.bin");
    // "/loop" points to itself, so only the redirect limit ends the chain, and no file is made
    // from the "again" bodies.
    EXPECT_EQ(http.GetInetFile("/loop", looped), 12156);
    EXPECT_FALSE(QFile::exists(looped));
}

// An error reply, a reply cut short or a stalled server never becomes the file, nor replaces one
// that was there.
TEST_F(HttpGetTest, FailedDownloadsLeaveNoFileAndKeepAnOldOne)
{
    ScriptedHttpServer server(files);
    struct Case {
        const char* path;
        int error;
    };
    // A bad HTTP status is returned as the error number itself; a body shorter than announced
    // gives 12030.
    for (const Case& c : { Case { "/missing", 404 }, Case { "/error", 500 }, Case { "/cut", 12030 } }) {
        TKroHTTPGet http;
        point(http, server.port());
        int calls = 0;
        http.OnGetFileStatus = [&](int, bool&, TSender) { ++calls; };
        const QString fresh = file("fresh.bin");
        EXPECT_EQ(http.GetInetFile(c.path, fresh), c.error) << c.path;
        EXPECT_FALSE(QFile::exists(fresh)) << c.path;

        const QString old = file("old.bin");
        // With a file already in place, the same failure must leave its content untouched.
        test::writeFile(old, "previous update");
        EXPECT_EQ(http.GetInetFile(c.path, old), c.error) << c.path;
        EXPECT_EQ(test::readFile(old), "previous update") << c.path;
        // The cut reply is left out because it starts as a good 200 download, so blocks may be
        // reported before the loss is noticed.
        if (c.error != 12030) {
            EXPECT_EQ(calls, 0) << "an error page is no download: " << c.path;
        }
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList { QStringLiteral("old.bin") })
        << "no temporary file is left behind";
}

TEST_F(HttpGetTest, StalledServerTimesOutWithinTheSetTime)
{
    ScriptedHttpServer server(files);
    TKroHTTPGet http;
    point(http, server.port());
    http.SetStallTimeout(500);
    QElapsedTimer clock;
    clock.start();
    const QString target = file("stalled.bin");
    EXPECT_EQ(http.GetInetFile("/stall", target), 12002);
    // The limit lies well below the server's 4 second stall, so passing means the client gave up
    // by its own 500 ms and did not wait for the connection to close.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(HttpGetTest, UnwritableTargetRaises)
{
    ScriptedHttpServer server(files);
    TKroHTTPGet http;
    point(http, server.port());
    // A target that cannot be written is raised as an exception, unlike network failures, which
    // come back as a number.
    EXPECT_THROW(http.GetInetFile("/file", file("no/such/folder/x.bin")), Exception);
}

TEST_F(HttpGetTest, PostSendsBodyAndHeadersAsGivenAndGetsTheWholeReply)
{
    const QByteArray reply = pattern(10000);
    // The handler refers to reply from the server's thread, so reply has to be declared before the
    // server and outlive it.
    ScriptedHttpServer server([&](const test::HttpExchange&) { return httpReply(200, reply); });
    TKroHTTPGet http;
    point(http, server.port());
    QByteArray body = "report=";
    // The body runs through all byte values, beginning with a zero right after "report=", so
    // treating it as a C string would cut it off.
    for (int i = 0; i < 3000; ++i)
        body += char(i % 256);
    http.SetAction("/registrations/system_info.php");
    http.SetData(body);
    http.SetHeader("Content-Type: application/x-www-form-urlencoded\r\nX-Product: Zorvex\r\n");
    http.SetAgent("Osmaro");

    EXPECT_EQ(http.Post(), 0);
    EXPECT_EQ(http.Error(), 0);
    EXPECT_EQ(http.PostResult(), reply);
    // Exactly one request: the post must not be repeated or preceded by another.
    ASSERT_EQ(server.requests().size(), 1);
    const test::HttpExchange request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/registrations/system_info.php");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("X-Product"), "Zorvex");
    EXPECT_EQ(request.header("User-Agent"), "Osmaro");
    // The caller's Content-Type has to replace the HTTP library's default, not be sent beside it.
    EXPECT_EQ(request.headerCount("Content-Type"), 1);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // With an Expect header a client holds back the body for an interim answer, which the scripted
    // server does not give.
    EXPECT_EQ(request.headerCount("Expect"), 0);

    // Without a Content-Type of the caller's none is invented.
    http.SetHeader(QByteArray());
    EXPECT_EQ(http.Post(), 0);
    // The second entry of the log belongs to the post just made without extra headers.
    EXPECT_EQ(server.requests().value(1).headerCount("Content-Type"), 0);
}

TEST_F(HttpGetTest, PostReportsEveryFailure)
{
    ScriptedHttpServer server([](const test::HttpExchange& request) {
        if (request.path == "/cut") {
            ScriptedReply reply = httpReply(200, pattern(8000));
            reply.bytes.chop(3000);
            return reply;
        }
        return httpReply(500, "broken");
    });
    TKroHTTPGet http;
    point(http, server.port());
    http.SetData("x=1");
    http.SetAction("/post");
    EXPECT_EQ(http.Post(), 500);
    EXPECT_EQ(http.Error(), 500);
    // The error page's text "broken" is not handed out as a result.
    EXPECT_TRUE(http.PostResult().isEmpty());
    http.SetAction("/cut");
    EXPECT_EQ(http.Post(), 12030);

    TKroHTTPGet refused;
    point(refused, test::closedPort());
    refused.SetData("x=1");
    // Nothing listens on that port, so the connection itself fails and no HTTP status exists to
    // report.
    EXPECT_EQ(refused.Post(), 12029);
    EXPECT_EQ(refused.Error(), 12029);
    EXPECT_TRUE(refused.PostResult().isEmpty());
    EXPECT_EQ(TKroHTTPGet::getErrorString(12029), QStringLiteral("HTTP Error 12029."));
}

TEST_F(HttpGetTest, CredentialsAnswerTheServersChallenge)
{
    ScriptedHttpServer server([](const test::HttpExchange& request) {
        // Basic credentials are the name and password joined by a colon, in Base64. The password
        // here has a colon of its own, which must go through unchanged.
        if (request.header("Authorization") == "Basic " + QByteArray("estimator:s3cr:et").toBase64())
            return httpReply(200, "welcome");
        return httpReply(401, "who?", { "WWW-Authenticate: Basic realm=\"updates\"" });
    });
    TKroHTTPGet http;
    point(http, server.port());
    http.SetData("x");
    // Without a user name the challenge cannot be answered, and its 401 is the result.
    EXPECT_EQ(http.Post(), 401);
    http.SetUserName(QStringLiteral("estimator"));
    http.SetPassword(QStringLiteral("s3cr:et"));
    EXPECT_EQ(http.Post(), 0);
    EXPECT_EQ(http.PostResult(), "welcome");
}

TEST_F(HttpGetTest, ServerNamesAreHostsOnly)
{
    ScriptedHttpServer server(files);
    TKroHTTPGet http;
    point(http, server.port());
    const QString target = file("x.bin");
    // Each name carries more than a host (a user part, a path, a port, another scheme) or is
    // empty. All are refused with 12005 before anything is sent, so a setting cannot steer the
    // request elsewhere.
    for (const char* name : { "evil.example@127.0.0.1", "127.0.0.1/other", "127.0.0.1:80", "", "ftp://127.0.0.1" }) {
        http.SetServer(QString::fromLatin1(name));
        EXPECT_EQ(http.GetInetFile("/file", target), 12005) << name;
    }
    // An https address speaks TLS, which a plain server cannot answer; it never falls back.
    http.SetServer(QStringLiteral("https://127.0.0.1"));
    // The server hangs up at the first byte of the TLS handshake, which the client reports as
    // 12157.
    EXPECT_EQ(http.GetInetFile("/file", target), 12157);
    EXPECT_FALSE(QFile::exists(target));
    // Covers the refused names as well as the https attempt: no readable HTTP request ever reached
    // the server.
    EXPECT_TRUE(server.requests().isEmpty());
}
