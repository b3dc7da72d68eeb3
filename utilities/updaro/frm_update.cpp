/*
 * Asks the host program to close, fetches its update, checks the signature and hands the checked
 * copy to a launcher, pkexec by default. The first show starts the sequence: WMCloseProgram waits
 * for the host and sets state_, and OKClick acts on that state. DownloadUpdate then runs in a
 * fixed order of download, signature, check, fresh copy and launch, and a failure up to the check
 * ends it before anything is run. Waiting is done in nested event loops on the GUI thread, so
 * clicks arrive in between and a cancel is passed on through cancelled_.
 */
#include "utilities/updaro/frm_update.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/form_styler.h"
#include "foundation/kro_http_get.h"
#include "foundation/theme_manager.h"
#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/core/safe_file.h"
#include "utilities/framework/util_base.h"
#include "utilities/framework/util_themes.h"
#include "utilities/updaro/update_verifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zorvex {

namespace {
// Counted in ticks of timClose, which fires every 10 ms: 1500 ticks are about 15 seconds of
// waiting for the host to close.
constexpr int CloseTicks = 1500;

bool isLocalHost(const QString& host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// A server setting that names a folder ("/srv/updates", "C:\Updates", "\\server\share") is no
// server, even where it would parse as a host.
bool namesFolder(const QString& text)
{
    const QString server = text.trimmed();
    // The colon must be followed by a slash, a backslash or the end, so "C:" and "C:\Updates" are
    // folders while a one-letter host with a port, "c:8080", is not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return server.startsWith(QLatin1Char('/')) || server.startsWith(QLatin1Char('~'))
        || server.startsWith(QLatin1Char('.')) || server.contains(QLatin1Char('\\')) || drive.match(server).hasMatch();
}

// A bare "updates:8080" would be parsed with "updates" as its scheme, so http is put in front
// unless a scheme is given. A folder gives an empty URL, which isWebAddress refuses.
QUrl serverUrl(const QString& server)
{
    if (namesFolder(server))
        return QUrl();
    return QUrl(server.contains(QLatin1String("://")) ? server : QStringLiteral("http://") + server);
}

bool isWebAddress(const QUrl& url)
{
    // QUrl holds schemes in lower case, so "HTTPS" passes too. The host is tested because a URL
    // can be valid without one.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The host as a request names it: IPv6 addresses in brackets.
QString requestHost(const QUrl& url)
{
    // "::1" becomes "[::1]"; without the brackets its colons could not be told from the one before
    // a port.
    const QString host = url.host();
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

// What pkexec's end says: empty when the file ran, else why it did not.
QString pkexecFailure(bool started, const QString& startError, int exitCode, bool crashed)
{
    const QString head = QStringLiteral("Unable to start the update file: ");
    if (!started)
        return head + QStringLiteral("pkexec could not be started (") + startError
            + QStringLiteral("). The update was not installed.");
    // pkexec becomes the installer once it may run it, so any other end is the installer's own.
    if (crashed)
        return QString();
    if (exitCode == 126)
        return head + QStringLiteral("the authorization to run it was refused (pkexec exit code 126). ")
            + QStringLiteral("The update was not installed.");
    if (exitCode == 127)
        return head + QStringLiteral("pkexec was not authorized to run it or could not run it (exit code 127). ")
            + QStringLiteral("The update was not installed.");
    // Every other code, failure codes included, is the installer's own result: it did run, so
    // there is nothing to report about starting it.
    return QString();
}

} // namespace

QString TUpdateSettings::FileName()
{
    return QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Common/Updaro.ini"));
}

// Values missing from the file get defaults: the server stays empty and the key file is looked for
// beside the program.
TUpdateSettings TUpdateSettings::Load(const QString& fileName)
{
    TUpdateSettings s;
    const IniFile ini(fileName);
    const QString section = QStringLiteral("Updaro");
    s.Server = ini.readString(section, QStringLiteral("Server"), QString());
    s.PublicKeyFile = ini.readString(section, QStringLiteral("Public Key File"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("update-key.pem")));
    // The account is taken only from a file no one else can read.
    const QFileDevice::Permissions others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Mode 0600 passes; 0640 has the group read bit, so name and password stay empty while the
    // server and key file are still used.
    if (QFileInfo::exists(fileName) && !(QFile::permissions(fileName) & others)) {
        s.UserName = ini.readString(section, QStringLiteral("User Name"), QString());
        s.Password = ini.readString(section, QStringLiteral("Password"), QString());
    }
    return s;
}

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent)
    , args_(TUpdateArguments::Parse(arguments))
{
    setWindowTitle(QStringLiteral("Zorvex Update"));
    setMinimumSize(380, 208);
    // Settings and Launcher get their defaults here and are read only when the update runs, so a
    // caller can replace them after construction.
    Settings = TUpdateSettings::Load();
    Launcher = &TForm1::DefaultLauncher;

    auto* main = new QVBoxLayout(this);
    pnlLabels = new QWidget(this);
    auto* labels = new QVBoxLayout(pnlLabels);
    lblClose = new QLabel(pnlLabels);
    lblClose->setWordWrap(true);
    QFont bold = lblClose->font();
    bold.setBold(true);
    lblClose->setFont(bold);
    lblAV = new QLabel(pnlLabels);
    lblAV->setWordWrap(true);
    lblAV->setFont(bold);
    labels->addWidget(lblClose);
    labels->addWidget(lblAV);
    labels->addStretch(1);
    main->addWidget(pnlLabels, 1);

    pnlProgress = new QWidget(this);
    auto* progress = new QVBoxLayout(pnlProgress);
    lblProgress = new QLabel(pnlProgress);
    ProgressBar = new QProgressBar(pnlProgress);
    progress->addWidget(lblProgress);
    progress->addWidget(ProgressBar);
    progress->addStretch(1);
    pnlProgress->hide();
    main->addWidget(pnlProgress, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setDefault(true);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    main->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    timClose = new QTimer(this);
    timClose->setInterval(10);
    // Each tick counts and looks for the host window; the timer stops itself as soon as that is
    // gone, which ends the wait in WMCloseProgram.
    connect(timClose, &QTimer::timeout, this, [this] {
        ++closeCount_;
        if (!HostCloser->Exists(args_.ClassName))
            timClose->stop();
    });

    afsUpdate = new TAdvFormStyler(this);
    afsUpdate->SetStyle(ThemeManager::Windows10);
    lblClose->setStyleSheet(QStringLiteral("color: red;"));

    if (args_.Valid)
        setWindowTitle(args_.AppName + QStringLiteral(" Update"));
}

TForm1::~TForm1() = default;

void TForm1::ApplyNewTheme(int theme)
{
    if (theme == theme_)
        return;
    // Remembered even when the theme has no style, so the same number is not looked up again. The
    // style set before then stays in use.
    theme_ = theme;
    const int style = utility_themes::productStyle(theme);
    if (style < 0)
        return;
    afsUpdate->SetStyle(style);
    lblClose->setStyleSheet(
        utility_themes::isBlackStyle(style) ? QStringLiteral("color: yellow;") : QStringLiteral("color: red;"));
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again; the update sequence must start
    // only once.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    ApplyNewTheme(args_.NewTheme);
    ShowStateText();
    // Both calls are put off until the event loop is back, since closing the window, or waiting
    // for the host, inside its own show event would come before the window is up.
    if (!args_.Valid)
        QTimer::singleShot(0, this, [this] { close(); });
    else
        QTimer::singleShot(0, this, [this] { WMCloseProgram(); });
}

void TForm1::ShowStateText()
{
    // The text of lblAV moves up before it is replaced, so this branch is meant to run once: a
    // second call would move the "Press OK" line up as well.
    if (state_ == tumsDownload) {
        lblClose->setText(lblAV->text());
        lblAV->setText(QStringLiteral("Press OK to start the update process."));
        return;
    }
    // Avoids naming the program twice: when both names are the same, the sentence ends in "if it
    // is running".
    const QString running = args_.ProgName == args_.AppName ? QStringLiteral("it") : args_.ProgName;
    QString text = QStringLiteral("Please save your work and close ") + args_.ProgName + QStringLiteral(".  ")
        + args_.AppName + QStringLiteral(" cannot be updated if ") + running + QStringLiteral(" is running.");
    if (state_ == tumsClose)
        text = QStringLiteral("Unable to close ") + args_.ProgName + QStringLiteral(". ") + text;
    lblClose->setText(text);
}

void TForm1::WMCloseProgram()
{
    lblClose->setText(
        QStringLiteral("Closing ") + args_.ProgName + QStringLiteral(".  If prompted, please save your work."));
    // When the request is not made there is no wait, and the test below decides at once.
    if (HostCloser->RequestClose(args_.ClassName)) {
        closeCount_ = 0;
        timClose->start();
        // WaitForMoreEvents sleeps until something arrives, and the 10 ms timer makes sure
        // something does, so the loop neither spins nor misses its limit.
        while (timClose->isActive() && closeCount_ < CloseTicks)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timClose->stop();
        // The host may have come to the front with a question about unsaved work, so this window
        // is brought back.
        activateWindow();
        raise();
    }
    // The host is looked for afresh, so the state is right whether the wait ended early, ran out
    // or never took place.
    state_ = HostCloser->Exists(args_.ClassName) ? tumsClose : tumsDownload;
    ShowStateText();
}

void TForm1::OKClick()
{
    // After a failed close the user closes the host by hand. OK then only moves on to the download
    // state, and a second OK starts the download.
    if (state_ == tumsClose) {
        if (HostCloser->Exists(args_.ClassName)) {
            QApplication::beep();
            return;
        }
        state_ = tumsDownload;
        ShowStateText();
        return;
    }
    // In any other state, as while the host is still being closed, a click does nothing.
    if (state_ == tumsDownload) {
        // The result is not needed here: DownloadUpdate has shown its own message, and the window
        // closes either way before Finished is sent.
        DownloadUpdate();
        close();
        Q_EMIT Finished();
    }
}

void TForm1::CancelClick()
{
    // The progress panel is shown only from the start of a download, so it tells which meaning
    // Cancel has. During one the window stays open and the flag is picked up by the status
    // callback.
    if (!pnlProgress->isHidden()) {
        cancelled_ = true;
        return;
    }
    close();
}

void TForm1::message(const QString& caption, const QString& text, bool error)
{
    // A handler takes the place of the dialog and gets no sign of whether the text is an error.
    if (OnMessage) {
        OnMessage(caption, text);
        return;
    }
    TKroAdvMessageDlg box(this);
    box.SetFormStyler(afsUpdate);
    box.KroMessageDlg(caption, text, error ? mtError : mtInformation, mbOKOnly, 0);
}

// A whole web address on the command line wins over the server setting. Only scheme, host and port
// matter here; the path comes from DownloadPath.
QUrl TForm1::DownloadServer() const
{
    const QUrl given(args_.DownLoadURL);
    return isWebAddress(given) ? given.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                               : serverUrl(Settings.Server).adjusted(QUrl::RemovePath);
}

QByteArray TForm1::DownloadPath() const
{
    // For a whole address with the path "/a/b.run" and the query "x=1" this gives "/a/b.run?x=1";
    // anything else is taken as the path itself, on the server of the settings.
    const QUrl given(args_.DownLoadURL);
    if (!isWebAddress(given))
        return args_.DownLoadURL.toUtf8();
    QByteArray path = given.path(QUrl::FullyEncoded).toLatin1();
    if (given.hasQuery())
        path += '?' + given.query(QUrl::FullyEncoded).toLatin1();
    return path;
}

bool TForm1::credentialsAllowed(const QUrl& server) const
{
    // The account belongs to the server of the settings: it goes nowhere else, and in the clear
    // only to this machine.
    const QUrl own = serverUrl(Settings.Server);
    // Filling in the default port makes an https address without a port equal to one that names
    // 443.
    const int defaultPort = server.scheme() == QLatin1String("https") ? 443 : 80;
    const bool ownServer = server.scheme() == own.scheme()
        && server.host().compare(own.host(), Qt::CaseInsensitive) == 0
        && server.port(defaultPort) == own.port(defaultPort);
    return ownServer && (server.scheme() == QLatin1String("https") || isLocalHost(server.host()));
}

QString TForm1::DefaultLauncher(const QString& file)
{
    // pkexec's word comes only with its end: it is waited for, and the terminal, when there is
    // one, stays its own for a password asked there.
    QProcess pkexec;
    pkexec.setProcessChannelMode(QProcess::ForwardedChannels);
    pkexec.setInputChannelMode(QProcess::ForwardedInputChannel);
    QEventLoop loop;
    // Connected before the start, so that the end of the process cannot slip by unheard.
    QObject::connect(&pkexec, &QProcess::finished, &loop, &QEventLoop::quit);
    pkexec.start(QStringLiteral("pkexec"), { file });
    if (!pkexec.waitForStarted(-1))
        return pkexecFailure(false, pkexec.errorString(), 0, false);
    // The process may have ended during waitForStarted. Its finished signal would then have come
    // before exec(), and the loop would wait for one that never comes.
    if (pkexec.state() != QProcess::NotRunning)
        loop.exec();
    // A quit of the application ends this loop too: pkexec is still waited for, never killed with
    // the object that started it.
    if (pkexec.state() != QProcess::NotRunning)
        pkexec.waitForFinished(-1);
    return pkexecFailure(true, QString(), pkexec.exitCode(), pkexec.exitStatus() == QProcess::CrashExit);
}

bool TForm1::DownloadUpdate()
{
    lblProgress->setText(QFontMetrics(lblProgress->font())
                             .elidedText(args_.UpdateFile, Qt::ElideMiddle, std::max(40, lblProgress->width())));
    ProgressBar->setRange(0, args_.UpdateFileSize);
    ProgressBar->setValue(0);
    pnlLabels->hide();
    btnOK->hide();
    // Showing this panel also changes what Cancel does: from here on CancelClick sets cancelled_
    // and leaves the window open.
    pnlProgress->show();
    cancelled_ = false;

    const QUrl url = DownloadServer();
    if (!isWebAddress(url)) {
        const QString server = Settings.Server.trimmed();
        if (server.isEmpty())
            message(QStringLiteral("Download Error"),
                QStringLiteral("No update server is set: give the update's whole address, or set \"Server\" in ")
                    + TUpdateSettings::FileName() + QLatin1Char('.'),
                true);
        else
            message(QStringLiteral("Download Error"),
                QStringLiteral("The update server must be a web address (http or https): \"Server\" in ")
                    + TUpdateSettings::FileName() + QStringLiteral(" is ") + server + QLatin1Char('.'),
                true);
        return false;
    }

    // The download goes to a folder only this user can enter; what is run is the copy checked.
    QTemporaryDir privateDir(QDir(QDir::tempPath()).filePath(QStringLiteral("updaro-XXXXXX")));
    if (!privateDir.isValid()) {
        message(QStringLiteral("Download Error"), QStringLiteral("Error 2 downloading update file."), true);
        return false;
    }
    // Only the last part of the path is kept, so the download stays inside the private folder.
    // "/data/setup.run" gives "setup.run", and a path ending in a slash gives "update".
    QString name = QFileInfo(args_.UpdateFile).fileName();
    if (name.isEmpty())
        name = QStringLiteral("update");
    const QString downloaded = privateDir.filePath(name);

    TKroHTTPGet http;
    http.SetServer(
        url.scheme() == QLatin1String("https") ? QStringLiteral("https://") + requestHost(url) : requestHost(url));
    // QUrl answers -1 when the address names no port; the default of the HTTP class is then left
    // alone.
    if (url.port() > 0)
        http.SetPort(url.port());
    // Both tests must pass: the name has to contain "L_" and the address has to be the server of
    // the settings. In the other cases the request goes out without the account.
    if (name.contains(QLatin1String("L_")) && credentialsAllowed(url)) {
        http.SetUserName(Settings.UserName);
        http.SetPassword(Settings.Password);
    }
    http.SetHeader("Content-Type: application/x-www-form-urlencoded\r\n");
    http.SetAgent("Update Download");
    // Events are let in before cancelled_ is read, so a click on Cancel takes effect within the
    // same call. The value is capped because the size on the command line may be smaller than the
    // real one.
    http.OnGetFileStatus = [this](int count, bool& cancel, TSender) {
        ProgressBar->setValue(std::min(count / sizeDivisor_, ProgressBar->maximum()));
        QCoreApplication::processEvents();
        cancel = cancelled_;
    };
    int result = 0;
    try {
        result = http.GetInetFile(DownloadPath(), downloaded);
    } catch (const std::exception&) {
        result = 2;
    }
    // A cancel after the last status call finds a complete download; it still counts as cancelled,
    // the same code 3 as below.
    if (result == 0 && cancelled_)
        result = 3;
    if (result != 0) {
        QFile::remove(downloaded);
        if (result == 3)
            message(QStringLiteral("Download Cancelled"),
                QStringLiteral("Download cancelled by user. Aborting update."), false);
        else
            message(QStringLiteral("Download Error"),
                QStringLiteral("Error ") + QString::number(result) + QStringLiteral(" downloading update file."), true);
        return false;
    }

    // The bar belongs to the update file and is not moved by the signature. A click on Cancel from
    // here on is no longer read.
    http.OnGetFileStatus = nullptr;
    const QString signatureFile = privateDir.filePath(name + QStringLiteral(".sig"));
    int sigResult = 0;
    try {
        sigResult = http.GetInetFile(DownloadPath() + ".sig", signatureFile);
    } catch (const std::exception&) {
        sigResult = 2;
    }
    QByteArray bytes;
    QByteArray signature;
    {
        // The whole file is read once and checked, and the copies are written from these same
        // bytes, so the downloaded file is not needed again and is removed.
        QFile f(downloaded);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        QFile s(signatureFile);
        // At most 65536 bytes are read, however large an answer the server gives for the
        // signature.
        if (sigResult == 0 && s.open(QIODevice::ReadOnly))
            signature = s.read(1 << 16);
    }
    QFile::remove(downloaded);
    // A signature that could not be fetched fails before the verifier is asked, with the same
    // message as a wrong one.
    if (sigResult != 0 || !TUpdateVerifier::VerifyWithKeyFile(bytes, signature, Settings.PublicKeyFile)) {
        message(QStringLiteral("Update Verification"),
            QStringLiteral("The update file could not be verified. The update was not installed."), true);
        return false;
    }

    // The bytes checked are written afresh and that file is what runs.
    const QString verified = privateDir.filePath(QStringLiteral("verified-") + name);
    try {
        writeFileAtomically(verified, bytes);
        // The owner needs the execute bit for the file to be run; group and others get no rights
        // at all.
        QFile::setPermissions(verified, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } catch (const std::exception&) {
        message(QStringLiteral("Download Error"), QStringLiteral("Error 2 downloading update file."), true);
        return false;
    }
    try {
        // The caller's copy of the update, as the command line names it; the run does not need it.
        // A device or a pipe given there is never replaced by a file.
        if (TfrmUtil_Base::NotRegularFileText(args_.UpdateFile).isEmpty())
            writeFileAtomically(args_.UpdateFile, bytes);
    } catch (const std::exception&) {
    }
    // The window is done with: what is left is the word of the launcher.
    hide();
    const QString failure = Launcher ? Launcher(verified) : QStringLiteral("Unable to start the update file.");
    // An empty text from the launcher means the file ran. On a failure the private folder is still
    // set to remove itself, and the checked copy goes with it.
    if (!failure.isEmpty()) {
        message(QStringLiteral("Update Error"), failure, true);
        return false;
    }
    // What the installer left running may still need its file.
    privateDir.setAutoRemove(false);
    // Set on this path alone, so each return above leaves the update marked as not started by this
    // call.
    updateStarted_ = true;
    return true;
}

} // namespace zorvex
