/*
 * Exercises the updater from command line parsing through signature checks to the launch of the
 * downloaded file, first with its classes inside the test process, then as a child process. The
 * download tests share a fixture that signs a payload with a fresh key, writes a settings file
 * naming that key and a local server, and records what gets launched and reported. A test writes
 * the settings, through serve() or writeSettings(), before it makes a form; form() brings the form
 * to its download state, and OKClick() then runs the whole update before it returns. The child
 * process tests reuse the server and settings, but a scripted robot presses the buttons and a
 * shell script on the PATH takes the place of pkexec.
 */
#include "tests/foundation/http_test_server.h"
#include "tests/test_support.h"
#include "utilities/updaro/frm_update.h"
#include "utilities/updaro/update_verifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <sys/stat.h>

namespace zorvex {
namespace {

// An Ed25519 key pair made for the test: its public key as PEM and a signer.
class TestKey {
public:
    // Each object draws a fresh random pair, so a second TestKey can sign correctly and still be
    // the wrong signer.
    TestKey() { key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~TestKey() { EVP_PKEY_free(key_); }
    QByteArray publicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        // BIO_get_mem_data only points data into the BIO's own buffer, so the bytes must be copied
        // into pem before BIO_free releases them.
        const long n = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, int(n));
        BIO_free(bio);
        return pem;
    }
    QByteArray sign(const QByteArray& bytes) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument stays null because Ed25519 hashes internally; OpenSSL also offers it
        // only through the one-shot EVP_DigestSign, not through update and final calls.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        size_t len = 0;
        // With a null output buffer this call signs nothing and only reports the length needed,
        // which is 64 bytes for Ed25519.
        EVP_DigestSign(
            ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
        QByteArray sig(int(len), '\0');
        // Here len goes in as the room available and comes back as the bytes written; both are 64,
        // so sig needs no trimming.
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
            reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// Builds the seven arguments in the order the program takes them: the update, where the caller's
// copy goes, the size, the theme, the name the host listens under, the product for the caption,
// and the program the user is told to close. Tests change single entries by index, so the order
// matters. The default host name belongs to no listener, which lets a form pass the closing stage
// at once.
QStringList args(const QString& size = QStringLiteral("10"), const QString& file = QStringLiteral("/tmp/x/setup.bin"),
    const QString& className = QStringLiteral("no-such-host-class"))
{
    return { QStringLiteral("/updates/setup.bin"), file, size, QStringLiteral("20"), className,
        QStringLiteral("Zorvex"), QStringLiteral("Excel") };
}

TEST(UpdaroArguments, CountAndNumbers)
{
    // Seven is the only count accepted here: six, eight and none at all are refused.
    EXPECT_FALSE(TUpdateArguments::Parse(args().mid(0, 6)).Valid);
    EXPECT_FALSE(TUpdateArguments::Parse(args() << QStringLiteral("extra")).Valid);
    EXPECT_FALSE(TUpdateArguments::Parse({}).Valid);
    struct Case {
        const char* size;
        int expected;
    };
    // A size that is no number, or is empty, falls back to 1000, while a readable 0 stays 0. A
    // negative one does not make the arguments invalid: "-5" comes out as the large positive
    // 536870911.
    for (const Case c :
        { Case { "abc", 1000 }, Case { "-5", 536870911 }, Case { "250", 250 }, Case { "", 1000 }, Case { "0", 0 } }) {
        const TUpdateArguments a = TUpdateArguments::Parse(args(QString::fromLatin1(c.size)));
        EXPECT_TRUE(a.Valid);
        EXPECT_EQ(a.UpdateFileSize, c.expected) << c.size;
    }
    // The usual theme argument is already 20, so it is replaced by text first; the 20 expected
    // below can then only be the fallback.
    QStringList themed = args();
    themed[3] = QStringLiteral("x");
    EXPECT_EQ(TUpdateArguments::Parse(themed).NewTheme, 20);
}

TEST(UpdaroArguments, OptionsAreTellableFromValues)
{
    struct Case {
        QStringList arguments;
        const char* option;
    };
    // An empty answer means no unknown option. "-5" in the size place and a lone "-" count as
    // values, and the name reported has lost its one or two leading dashes.
    const Case cases[] = {
        { args(), "" },
        { args(QStringLiteral("-5")), "" },
        { { QStringLiteral("-") }, "" },
        { { QStringLiteral("--bogus") }, "bogus" },
        { args() << QStringLiteral("-x"), "x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TUpdateArguments::UnknownOption(c.arguments), QString::fromLatin1(c.option))
            << c.arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(UpdaroArguments, WrongCountExitsAtOnce)
{
    for (int n : { 6, 8 }) {
        QStringList a = args();
        // For 6 the loop adds nothing and mid() cuts the seventh argument off; for 8 it adds one
        // "more" and mid() keeps everything.
        while (a.size() < n)
            a << QStringLiteral("more");
        a = a.mid(0, n);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // No robot answers a window here: one shown would never close.
        p.start(QStringLiteral(UPDARO_PROGRAM), a);
        // The exit code means nothing while the process still runs, hence ASSERT. The limit of 60
        // seconds turns a window waiting for an answer into a failure. A wrong count ends with 0,
        // unlike an update that was given properly but not started, which ends with 1.
        ASSERT_TRUE(p.waitForFinished(60000)) << n;
        EXPECT_EQ(p.exitCode(), 0);
    }
}

TEST(UpdaroVerifier, OnlyTheRightKeyAndSignaturePass)
{
    // Each refusal below spoils one of the three inputs and keeps the other two right, so a
    // failure points at the input that was wrongly accepted.
    const TestKey key, other;
    const QByteArray data = "installer bytes";
    const QByteArray sig = key.sign(data);
    EXPECT_TRUE(TUpdateVerifier::Verify(data, sig, key.publicPem()));
    EXPECT_FALSE(TUpdateVerifier::Verify(data + "x", sig, key.publicPem()));
    EXPECT_FALSE(TUpdateVerifier::Verify(data, other.sign(data), key.publicPem()));
    EXPECT_FALSE(TUpdateVerifier::Verify(data, QByteArray(), key.publicPem()));
    EXPECT_FALSE(TUpdateVerifier::Verify(data, sig, QByteArray()));
    EXPECT_FALSE(
        TUpdateVerifier::Verify(data, sig, "-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"));
    // One flipped bit in the fourth byte leaves the length at 64, so the refusal has to come from
    // the signature check itself and not from a test of the size.
    QByteArray flipped = sig;
    flipped[3] = char(flipped[3] ^ 1);
    EXPECT_FALSE(TUpdateVerifier::Verify(data, flipped, key.publicPem()));
    // A key file that cannot be read must count as a failed check, not as a reason to skip it.
    EXPECT_FALSE(TUpdateVerifier::VerifyWithKeyFile(data, sig, QStringLiteral("/nonexistent/key.pem")));
}

TEST(Updaro, CaptionThemeAndStateTexts)
{
    // Declared before the form, so that it is destroyed after it; the other tests keep the same
    // order.
    test::ScopedDataHome home;
    TForm1 form(args());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zorvex Update"));
    form.ApplyNewTheme(21);
    EXPECT_EQ(form.lblClose->styleSheet(), QStringLiteral("color: yellow;"));
    form.ApplyNewTheme(23);
    EXPECT_EQ(form.lblClose->styleSheet(), QStringLiteral("color: red;"));
    form.ShowStateText();
    EXPECT_EQ(form.lblClose->text(),
        QStringLiteral("Please save your work and close Excel.  Zorvex cannot be updated if Excel is running."));
    EXPECT_TRUE(form.lblAV->text().isEmpty());

    // With the product and the program to close both named Zorvex, the text ends in "if it is
    // running" instead of repeating the name.
    QStringList same = args();
    same[6] = QStringLiteral("Zorvex");
    TForm1 self(same);
    self.ShowStateText();
    EXPECT_EQ(self.lblClose->text(),
        QStringLiteral("Please save your work and close Zorvex.  Zorvex cannot be updated if it is running."));
}

TEST(Updaro, NoHostGoesStraightToDownload)
{
    test::ScopedDataHome home;
    TForm1 form(args());
    // Nobody listens under the host name, so this one call must already end in tumsDownload, with
    // no events processed by the test itself.
    form.WMCloseProgram();
    EXPECT_EQ(form.MessageState(), tumsDownload);
    EXPECT_EQ(form.lblAV->text(), QStringLiteral("Press OK to start the update process."));
    EXPECT_FALSE(form.lblClose->text().contains(QStringLiteral("virus")));
}

TEST(Updaro, RunningHostIsAskedToCloseAndCloses)
{
    test::ScopedDataHome home;
    // The process id keeps the name apart from that of another test run on the same machine at the
    // same time.
    const QString name = QStringLiteral("updaro-test-host-%1").arg(QCoreApplication::applicationPid());
    QLocalServer host;
    ASSERT_TRUE(host.listen(name));
    QByteArray received;
    // This host lives in the thread that also runs the form, so its signals arrive only if
    // WMCloseProgram() processes events while it waits. A wait that blocked the thread would leave
    // received empty.
    QObject::connect(&host, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = host.nextPendingConnection();
        // The socket pointer is captured by value because s is a local of the outer lambda and is
        // gone when data arrives; received and host outlive the form's call and can be captured by
        // reference.
        QObject::connect(s, &QLocalSocket::readyRead, [&, s] {
            received += s->readAll();
            // A local socket is a byte stream and may deliver the word in pieces, so the text
            // gathered so far is searched. The host closes 50 ms later, which makes the form wait
            // for it.
            if (received.contains("close\n"))
                QTimer::singleShot(50, [&] { host.close(); });
        });
    });
    TForm1 form(args(QStringLiteral("10"), QStringLiteral("/tmp/x/setup.bin"), name));
    form.WMCloseProgram();
    // An exact comparison, so a request sent twice would fail here too.
    EXPECT_EQ(received, QByteArray("close\n"));
    EXPECT_EQ(form.MessageState(), tumsDownload);
    EXPECT_LT(form.CloseCount(), 1500);
}

TEST(Updaro, HostNamesThatArePathsAreRefused)
{
    // On Unix, Qt takes a local socket name that starts with a slash as the full path of the
    // socket, so such a name could reach a socket anywhere in the file system. An empty name is
    // refused as well.
    EXPECT_FALSE(THostCloser::UsableName(QStringLiteral("/tmp/some.sock")));
    EXPECT_FALSE(THostCloser::UsableName(QString()));
    EXPECT_TRUE(THostCloser::UsableName(QStringLiteral("zorvex-host")));
}

// A web server with the update, its signature and a log of what was asked; the updater reads
// its server and key from its own settings file, as it does when started.
class UpdaroDownload : public ::testing::Test {
protected:
    // Prepares what every download test needs: the public key on disk where the settings will
    // point, a payload with its matching signature, and a temporary folder of the test's own.
    void SetUp() override
    {
        keyFile_ = QDir(dir_.path()).filePath(QStringLiteral("key.pem"));
        test::writeFile(keyFile_, key_.publicPem());
        payload_ = QByteArray(20000, 'u');
        signature_ = key_.sign(payload_);
        // Qt takes its temporary folder from TMPDIR on Unix, so the updater's working files land
        // where leftovers() can find them. A child process inherits the variable too.
        qputenv("TMPDIR", QDir(dir_.path()).filePath(QStringLiteral("tmp")).toUtf8());
        QDir().mkpath(QDir(dir_.path()).filePath(QStringLiteral("tmp")));
    }
    // The variable belongs to the whole process; left set, it would send later tests to a folder
    // that dir_ has already removed.
    void TearDown() override { qunsetenv("TMPDIR"); }

    // Starts a server and points the settings at its port. The caller must keep the returned
    // object as long as requests are expected. A second call moves the settings to the newer
    // server, so a test that runs two has to write them again.
    std::unique_ptr<test::ScriptedHttpServer> serve(
        std::function<test::ScriptedReply(const test::HttpExchange&)> handler)
    {
        auto server = std::make_unique<test::ScriptedHttpServer>(std::move(handler));
        server_ = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        writeSettings(server_);
        return server;
    }
    // Updaro.ini as a person writes it, readable by its owner alone.
    void writeSettings(const QString& server, const QByteArray& account = {}) const
    {
        const QString ini = TUpdateSettings::FileName();
        // The folder for the settings may not exist yet in a new data home.
        QDir().mkpath(QFileInfo(ini).absolutePath());
        // The account lines are appended last so that they fall into the same [Updaro] section,
        // and each must bring its own line end. An empty server still gives a "Server=" line.
        test::writeFile(ini,
            "[Updaro]\r\nServer=" + server.toUtf8() + "\r\nPublic Key File=" + keyFile_.toUtf8() + "\r\n" + account);
        // Set after writing, since the file must exist first. The owner-only mode matters: Load()
        // drops the password once others may read the file.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    test::ScriptedReply standard(const test::HttpExchange& r) const
    {
        // Only the ending decides the answer, and any other path gets the payload. A wrong path
        // would therefore go unnoticed unless the test looks at requests().
        if (r.path.endsWith(".sig"))
            return test::httpReply(200, signature_);
        return test::httpReply(200, payload_);
    }
    // A form in the download state; the launcher records its file.
    std::unique_ptr<TForm1> form(const QString& fileName = QStringLiteral("setup.bin"),
        const QString& update = QStringLiteral("/updates/setup.bin"))
    {
        QStringList arguments = args(QStringLiteral("10"), QDir(dir_.path()).filePath(fileName));
        arguments[0] = update;
        auto f = std::make_unique<TForm1>(arguments);
        // Stands in for the real start. The bytes are read at the moment of launch, so later
        // checks do not depend on the file outliving OKClick(), and the empty string returned
        // reports success.
        f->Launcher = [this](const QString& file) {
            launched_ = file;
            launchedBytes_ = test::readFile(file);
            return QString();
        };
        // Takes the messages as "caption|text" in place of a window, which nobody here could
        // close.
        f->OnMessage = [this](const QString& caption, const QString& text) {
            messages_ << caption + QStringLiteral("|") + text;
        };
        f->WMCloseProgram();
        return f;
    }
    QString target(const QString& name = QStringLiteral("setup.bin")) const { return QDir(dir_.path()).filePath(name); }
    // Collects the files one level below the temporary folder, in whatever folders the updater
    // made there. A folder left empty does not count.
    QStringList leftovers() const
    {
        QStringList all;
        QDir tmp(QDir(dir_.path()).filePath(QStringLiteral("tmp")));
        for (const QString& d : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            all += QDir(tmp.filePath(d)).entryList(QDir::Files);
        return all;
    }

    test::ScopedDataHome home_;
    QTemporaryDir dir_;
    TestKey key_;
    QString keyFile_;
    QByteArray payload_;
    QByteArray signature_;
    QString server_;
    QString launched_;
    QByteArray launchedBytes_;
    // These records gather over the whole test, so a test that runs several forms clears what it
    // is about to compare.
    QStringList messages_;
};

TEST_F(UpdaroDownload, GoodSignatureRunsTheVerifiedCopy)
{
    auto server = serve([this](const test::HttpExchange& r) { return standard(r); });
    auto f = form();
    f->OKClick();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->UpdateStarted());
    ASSERT_FALSE(launched_.isEmpty());
    EXPECT_EQ(launchedBytes_, payload_);
    // What runs must not lie beside the caller's copy: it is started from a different folder, one
    // that group and others may not read.
    EXPECT_NE(QFileInfo(launched_).absolutePath(), QFileInfo(target()).absolutePath());
    EXPECT_EQ(
        QFile::permissions(QFileInfo(launched_).absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
        QFileDevice::Permissions());
    // The copy asked for on the command line is still delivered, though it is not the file that
    // was launched.
    EXPECT_EQ(test::readFile(target()), payload_);
    const QList<test::HttpExchange> requests = server->requests();
    // Stops the test here, as the lines below index the list. The file is asked for first, then
    // the same path with ".sig" added.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QByteArray("/updates/setup.bin"));
    EXPECT_EQ(requests[1].path, QByteArray("/updates/setup.bin.sig"));
    EXPECT_EQ(requests[0].header("User-Agent"), QByteArray("Update Download"));
    EXPECT_EQ(requests[0].headerCount("Authorization"), 0);
    // The bar ends at the size given on the command line, 10, although the payload has 20000
    // bytes.
    EXPECT_EQ(f->ProgressBar->value(), 10);
}

// The caller's copy goes where the command line says, but a pipe named there is never replaced by a
// file; the update runs all the same.
TEST_F(UpdaroDownload, APipeGivenForTheCopyStaysAPipe)
{
    auto server = serve([this](const test::HttpExchange& r) { return standard(r); });
    const QString pipe = target(QStringLiteral("setup.pipe"));
    // Nothing ever reads this pipe, so an ordinary blocking open for writing would hang the
    // updater instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto f = form(QStringLiteral("setup.pipe"));
    f->OKClick();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->UpdateStarted());
    EXPECT_EQ(launchedBytes_, payload_);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(UpdaroDownload, BadMissingOrForeignSignaturesRunNothing)
{
    const TestKey other;
    // Four ways to go wrong: 64 bytes of rubbish, which have the right length; no signature at
    // all; a proper signature by another key; and the right signature over a payload that has
    // grown.
    const std::vector<std::function<test::ScriptedReply(const test::HttpExchange&)>> servers = {
        [this](const test::HttpExchange& r) {
            return r.path.endsWith(".sig") ? test::httpReply(200, QByteArray(64, 'x')) : test::httpReply(200, payload_);
        },
        [this](const test::HttpExchange& r) {
            return r.path.endsWith(".sig") ? test::httpReply(404, "no") : test::httpReply(200, payload_);
        },
        [this, &other](const test::HttpExchange& r) {
            return r.path.endsWith(".sig") ? test::httpReply(200, other.sign(payload_))
                                           : test::httpReply(200, payload_);
        },
        [this](const test::HttpExchange& r) {
            return r.path.endsWith(".sig") ? test::httpReply(200, signature_) : test::httpReply(200, payload_ + "evil");
        },
    };
    int i = 0;
    for (const auto& handler : servers) {
        messages_.clear();
        auto server = serve(handler);
        auto f = form();
        f->OKClick();
        EXPECT_TRUE(launched_.isEmpty()) << i;
        EXPECT_FALSE(QFileInfo::exists(target())) << i;
        // Every case must give exactly one message, under the verification caption. That includes
        // the 404, since it concerns the signature and not the update file.
        ASSERT_EQ(messages_.size(), 1) << i;
        EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Update Verification|"))) << i;
        EXPECT_TRUE(leftovers().isEmpty()) << i;
        ++i;
    }
}

TEST_F(UpdaroDownload, HttpErrorIsAFailure)
{
    auto server = serve([](const test::HttpExchange&) { return test::httpReply(404, "gone"); });
    auto f = form();
    f->OKClick();
    EXPECT_EQ(messages_, QStringList { QStringLiteral("Download Error|Error 404 downloading update file.") });
    EXPECT_FALSE(f->UpdateStarted());
    EXPECT_TRUE(launched_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UpdaroDownload, CancelStopsTheDownloadAndLeavesNothing)
{
    // Part of the file arrives, then the server stalls.
    auto server = serve([this](const test::HttpExchange& r) {
        if (r.path.endsWith(".sig"))
            return test::httpReply(200, signature_);
        // The reply is built for 400000 bytes and then loses its last 200000, so the download
        // cannot complete before the stall.
        test::ScriptedReply reply = test::httpReply(200, QByteArray(400000, 'u'));
        reply.bytes.chop(200000);
        reply.stallMs = 20000;
        return reply;
    });
    auto f = form();
    // A zero timer fires only once events are processed, and that first happens inside OKClick(),
    // so the click lands while the download is under way.
    QTimer::singleShot(0, [&] { f->btnCancel->click(); });
    QElapsedTimer timer;
    timer.start();
    f->OKClick();
    // The limit lies below the server's stall of 20 seconds, so passing shows that the cancel
    // ended the wait and not the server.
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(
        messages_, QStringList { QStringLiteral("Download Cancelled|Download cancelled by user. Aborting update.") });
    EXPECT_TRUE(launched_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(UpdaroDownload, CredentialsOnlyForLFilesFromAPrivateSettingsFile)
{
    QByteArray seen;
    // The server first challenges with 401 and fills seen only when an account comes back, so an
    // empty seen means none was sent.
    auto server = serve([this, &seen](const test::HttpExchange& r) {
        if (r.header("Authorization").isEmpty())
            return test::httpReply(401, "who?", { "WWW-Authenticate: Basic realm=\"updates\"" });
        seen = r.header("Authorization");
        return standard(r);
    });
    // Must follow serve(), which has just written the settings without an account.
    writeSettings(server_, "User Name=estimator\r\nPassword=s3cret\r\n");
    const QString ini = TUpdateSettings::FileName();
    EXPECT_EQ(TUpdateSettings::Load(ini).Password, QStringLiteral("s3cret"));
    // Adding read permission for others is enough to make the password unavailable. The mode is
    // put back afterwards because the forms below load the same file.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(TUpdateSettings::Load(ini).Password.isEmpty());
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Without "L_" in the name no account is sent, so the server's challenge fails the download.
    {
        auto f = form(QStringLiteral("setup.bin"));
        f->OKClick();
        EXPECT_EQ(messages_, QStringList { QStringLiteral("Download Error|Error 401 downloading update file.") });
        EXPECT_TRUE(seen.isEmpty());
    }
    messages_.clear();
    {
        auto f = form(QStringLiteral("L_setup.bin"));
        f->OKClick();
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
        // Basic authentication sends the user name and password joined by a colon, in Base64.
        EXPECT_EQ(seen, "Basic " + QByteArray("estimator:s3cret").toBase64());
    }
    // A whole address on another server gets no account, even on this machine.
    seen.clear();
    messages_.clear();
    {
        // This server never challenges and notes whatever header arrives, so it also shows an
        // account sent without being asked for.
        auto other = serve([this, &seen](const test::HttpExchange& r) {
            seen = r.header("Authorization");
            return standard(r);
        });
        // Creating the second server pointed the settings at it; they are turned back to the
        // first, so that the address given to the form is on a server the account was not meant
        // for. The two differ only in their port.
        writeSettings(
            QStringLiteral("http://127.0.0.1:%1").arg(server->port()), "User Name=estimator\r\nPassword=s3cret\r\n");
        auto f = form(QStringLiteral("L_setup.bin"),
            QStringLiteral("http://127.0.0.1:%1/updates/L_setup.bin").arg(other->port()));
        f->OKClick();
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_EQ(other->requests().size(), 2);
    }
}

// The update is a path on the server of the settings, or a whole address, which needs no server
// set; either way the download, its signature and the checked copy take the same road.
TEST_F(UpdaroDownload, PathsAndWholeAddressesReachTheServer)
{
    auto server = serve([this](const test::HttpExchange& r) { return standard(r); });
    const QString port = QString::number(server->port());
    struct Case {
        QString server;
        QString update;
    };
    // The server may lack its scheme, or end in a slash while the path lacks its leading one. A
    // whole address works with no server set and wins over a different one, and its scheme may be
    // in capitals.
    const Case cases[] = {
        { QStringLiteral("http://127.0.0.1:") + port, QStringLiteral("/updates/setup.bin") },
        { QStringLiteral("127.0.0.1:") + port, QStringLiteral("/updates/setup.bin") },
        { QStringLiteral("http://localhost:") + port + QStringLiteral("/"), QStringLiteral("updates/setup.bin") },
        { QString(), QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/updates/setup.bin") },
        { QStringLiteral("https://elsewhere.invalid"),
            QStringLiteral("HTTP://127.0.0.1:") + port + QStringLiteral("/updates/setup.bin") },
    };
    qsizetype asked = 0;
    for (const Case& c : cases) {
        const std::string label = (c.server + QStringLiteral(" + ") + c.update).toStdString();
        messages_.clear();
        launched_.clear();
        QFile::remove(target());
        writeSettings(c.server);
        auto f = form(QStringLiteral("setup.bin"), c.update);
        f->OKClick();
        EXPECT_TRUE(messages_.isEmpty()) << label << ": " << messages_.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(launchedBytes_, payload_) << label;
        // One server answers all cases and its log keeps growing, so asked skips what earlier
        // cases requested: mid(0) the first time, mid(2) the second.
        const QList<test::HttpExchange> requests = server->requests().mid(asked);
        asked += requests.size();
        ASSERT_EQ(requests.size(), 2) << label;
        EXPECT_EQ(requests[0].path, QByteArray("/updates/setup.bin")) << label;
        EXPECT_EQ(requests[1].path, QByteArray("/updates/setup.bin.sig")) << label;
    }
}

// A server setting that names a folder is not taken for an empty one, nor for a host: the message
// says what the server must be.
TEST_F(UpdaroDownload, AFolderForTheServerIsNamedAsNoWebAddress)
{
    // A drive letter with its colon looks like the scheme of an address, and file: is a real
    // scheme but not a web one, so these need telling apart from http and https. The message must
    // repeat the setting exactly as written.
    for (const QString& folder :
        { QStringLiteral("/srv/updates"), QStringLiteral("C:\\Updates"), QStringLiteral("C:/Updates"),
            QStringLiteral("\\\\server\\share"), QStringLiteral("file:///srv/updates") }) {
        messages_.clear();
        writeSettings(folder);
        auto f = form();
        f->OKClick();
        EXPECT_EQ(messages_,
            QStringList { QStringLiteral("Download Error|The update server must be a web address (http or https): "
                                         "\"Server\" in ")
                + TUpdateSettings::FileName() + QStringLiteral(" is ") + folder + QLatin1Char('.') })
            << folder.toStdString();
        EXPECT_FALSE(f->UpdateStarted()) << folder.toStdString();
        EXPECT_TRUE(launched_.isEmpty()) << folder.toStdString();
    }
}

TEST_F(UpdaroDownload, NoServerAndAPathIsAClearError)
{
    // The settings file exists but its server is empty. As the update is only a path, there is
    // nothing to complete it with, and the message has to name the file to edit.
    writeSettings(QString());
    auto f = form();
    f->OKClick();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Download Error|No update server is set")))
        << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains(TUpdateSettings::FileName()));
    EXPECT_TRUE(launched_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target()));
}

// Updaro as a person runs it, a robot pressing its buttons; the launcher is pkexec, found on the
// PATH. The exit code says whether the update was started.
class UpdaroProgram : public UpdaroDownload {
protected:
    struct ProgramRun {
        // Stays -1 unless the program ends normally, so a crash cannot pass for an exit code of 0
        // or 1.
        int exitCode = -1;
        QString err;
    };
    // pkexec: the stand-in's script, by default one that installs the file it is given; an empty
    // one stands for a machine without pkexec.
    ProgramRun run(const QStringList& steps, QByteArray pkexec = {})
    {
        // Null and empty differ here: the default {} is null and gets the installing script, while
        // QByteArray("") is empty but not null and leaves the machine without pkexec. Testing
        // isEmpty() instead would lose that case.
        if (pkexec.isNull())
            pkexec = installs();
        const QString bin = QDir(dir_.path()).filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString stand = QDir(bin).filePath(QStringLiteral("pkexec"));
        // run() may be called several times in one test, so the script of the call before is
        // removed first.
        QFile::remove(stand);
        if (!pkexec.isEmpty()) {
            test::writeFile(stand, pkexec);
            QFile::setPermissions(stand, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ROBOT_PLUGIN_PATH));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zorvexrobot"));
        env.insert(QStringLiteral("ZORVEX_ROBOT_STEPS"), steps.join(QLatin1Char('\n')));
        // The script's folder comes first and hides a pkexec of the system. When there must be
        // none, the PATH is that empty folder alone, so a real one cannot be found either.
        env.insert(QStringLiteral("PATH"),
            pkexec.isEmpty() ? bin : bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        p.setProcessEnvironment(env);
        // The copy is named as a product names it, beside where it starts the updater.
        p.setWorkingDirectory(dir_.path());
        // The relative "setup.bin" together with the working directory above makes the copy land
        // at target(). The process id keeps the host name from matching a running host.
        QStringList arguments = args(QStringLiteral("10"), QStringLiteral("setup.bin"),
            QStringLiteral("no-such-host-%1").arg(QCoreApplication::applicationPid()));
        p.start(QStringLiteral(UPDARO_PROGRAM), arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()) };
    }
    QString installed() const { return QDir(dir_.path()).filePath(QStringLiteral("installed.bin")); }
    // A pkexec allowed to run the installer, which installs the file and ends with exitCode.
    QByteArray installs(int exitCode = 0) const
    {
        // The script copies its first argument, the file pkexec is told to run, to installed().
        // That file existing is the proof that the update was run.
        return "#!/bin/sh\ncp \"$1\" '" + installed().toUtf8() + "'\nexit " + QByteArray::number(exitCode) + "\n";
    }

    // A step pairs text expected in a window with the button to press, and each window a run shows
    // gets its own step.
    const QString start_ = QStringLiteral("Press OK to start the update process. => OK");
};

// pkexec becomes the installer: what the installer ends with is its own affair, the update ran.
TEST_F(UpdaroProgram, AStartedUpdateExitsWithZero)
{
    auto server = serve([this](const test::HttpExchange& r) { return standard(r); });
    for (const int installerExit : { 0, 3 }) {
        // Without this the file from the first pass would satisfy the check of the second.
        QFile::remove(installed());
        const ProgramRun r = run({ start_ }, installs(installerExit));
        EXPECT_EQ(r.exitCode, 0) << installerExit << "\n" << r.err.toStdString();
        EXPECT_EQ(test::readFile(installed()), payload_) << installerExit;
        EXPECT_EQ(test::readFile(target()), payload_) << installerExit;
    }
}

// An update pkexec never ran is no update started: the user is told why, and the exit code is 1.
TEST_F(UpdaroProgram, AnUpdatePkexecDidNotRunExitsWithOne)
{
    auto server = serve([this](const test::HttpExchange& r) { return standard(r); });
    struct Case {
        const char* label;
        QByteArray pkexec;
        QString told;
    };
    const Case cases[] = {
        { "not authorized", "#!/bin/sh\necho 'Error executing command as another user: Not authorized' >&2\nexit 126\n",
            QStringLiteral("the authorization to run it was refused (pkexec exit code 126)") },
        { "cannot run the installer", "#!/bin/sh\nexit 127\n",
            QStringLiteral("pkexec was not authorized to run it or could not run it (exit code 127)") },
        { "no pkexec", QByteArray(""), QStringLiteral("pkexec could not be started (") },
    };
    for (const Case& c : cases) {
        const ProgramRun r
            = run({ start_, QStringLiteral("Unable to start the update file: ") + c.told + QStringLiteral(" => OK") },
                c.pkexec);
        EXPECT_EQ(r.exitCode, 1) << c.label << "\n" << r.err.toStdString();
        // One robot line is expected for each of the two steps: the start, then the message with
        // the reason.
        EXPECT_EQ(r.err.count(QStringLiteral("robot: ")), 2) << c.label << "\n" << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(installed())) << c.label;
    }
}

TEST_F(UpdaroProgram, AnUpdateNotStartedExitsWithOne)
{
    const TestKey other;
    const auto stalled = [](const test::HttpExchange&) {
        test::ScriptedReply reply = test::httpReply(200, QByteArray(400000, 'u'));
        reply.bytes.chop(200000);
        reply.stallMs = 20000;
        return reply;
    };
    struct Case {
        const char* label;
        std::function<test::ScriptedReply(const test::HttpExchange&)> server;
        QString setting;
        QStringList steps;
    };
    // An empty setting keeps the address serve() wrote; only the folder case replaces it. The
    // steps run to the last window of each case, so the cancel before the download has just one.
    const Case cases[] = {
        { "download error", [](const test::HttpExchange&) { return test::httpReply(404, "gone"); }, QString(),
            { start_, QStringLiteral("Error 404 downloading update file. => OK") } },
        { "signature refused",
            [this, &other](const test::HttpExchange& r) {
                return r.path.endsWith(".sig") ? test::httpReply(200, other.sign(payload_))
                                               : test::httpReply(200, payload_);
            },
            QString(), { start_, QStringLiteral("The update file could not be verified. => OK") } },
        { "cancel before the download", [this](const test::HttpExchange& r) { return standard(r); }, QString(),
            { QStringLiteral("Press OK to start the update process. => Cancel") } },
        { "cancel during the download", stalled, QString(),
            { start_, QStringLiteral("setup.bin => Cancel"),
                QStringLiteral("Download cancelled by user. Aborting update. => OK") } },
        { "a folder for the server", [this](const test::HttpExchange& r) { return standard(r); },
            QStringLiteral("/srv/updates"),
            { start_, QStringLiteral("The update server must be a web address (http or https) => OK") } },
    };
    for (const Case& c : cases) {
        auto server = serve(c.server);
        // Has to come after serve(), which would otherwise overwrite it.
        if (!c.setting.isEmpty())
            writeSettings(c.setting);
        const ProgramRun r = run(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.label << "\n" << r.err.toStdString();
        // The count must equal the number of steps, so a message that never appeared fails the
        // case even when the exit code is right.
        EXPECT_EQ(r.err.count(QStringLiteral("robot: ")), c.steps.size()) << c.label << "\n" << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(installed())) << c.label;
        // Here the updater gave up before the file was verified, so the caller's copy must be
        // missing as well; the pkexec cases above check only that nothing was installed.
        EXPECT_FALSE(QFileInfo::exists(target())) << c.label;
    }
}

} // namespace
} // namespace zorvex
