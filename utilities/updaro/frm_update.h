#pragma once

#include "utilities/updaro/host_closer.h"
#include "utilities/updaro/update_args.h"

#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zorvex {

class TAdvFormStyler;

enum TUpdateMessageState { tumsShow, tumsClose, tumsDownload };

// Where the updater's settings live: the server, the download account (used only for update
// files whose name holds "L_", only when the settings file is readable by its owner alone, and
// sent only to that server, over HTTPS or on this machine) and the maker's public key file.
struct TUpdateSettings {
    QString Server;
    QString UserName;
    QString Password;
    QString PublicKeyFile;

    // <local application data>/Kelvane/Common/Updaro.ini, section "Updaro".
    static QString FileName();
    static TUpdateSettings Load(const QString& fileName = FileName());
};

// Updaro's window: asks the host to close, downloads the update with a progress bar and Cancel,
// checks its signature and hands the verified private copy to the launcher.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Runs a verified update file and answers once it is known whether it ran: empty when it did,
    // else why not, in words. The default runs it through pkexec.
    using TLauncher = std::function<QString(const QString& file)>;

    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* lblClose = nullptr;
    QLabel* lblAV = nullptr;
    QWidget* pnlLabels = nullptr;
    QWidget* pnlProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* timClose = nullptr;
    TAdvFormStyler* afsUpdate = nullptr;

    const TUpdateArguments& Arguments() const { return args_; }
    TUpdateMessageState MessageState() const { return state_; }
    bool CloseIt() const { return !args_.Valid; }
    int CloseCount() const { return closeCount_; }
    int Theme() const { return theme_; }
    // The verified update was handed to the launcher: the updater did its work.
    bool UpdateStarted() const { return updateStarted_; }

    std::unique_ptr<THostCloser> HostCloser = std::make_unique<THostCloser>();
    TLauncher Launcher;
    TUpdateSettings Settings;
    // Answers message boxes without showing them (tests): caption, text, answer.
    std::function<void(const QString& caption, const QString& text)> OnMessage;

    void ApplyNewTheme(int theme);
    void ShowStateText();
    // The work once the window is showing (the posted message).
    void WMCloseProgram();
    void OKClick();
    void CancelClick();
    // Downloads, verifies and runs; false when nothing was run.
    bool DownloadUpdate();
    // Where the update comes from: the server of a whole http(s) address given as the update, else
    // the server of the settings (none when that is not a web address); and the path asked of it.
    QUrl DownloadServer() const;
    QByteArray DownloadPath() const;

    static QString DefaultLauncher(const QString& file);

Q_SIGNALS:
    // The update was run or given up: the updater has nothing more to do, even when its window was
    // hidden for the installer's run (closing a hidden window ends no application).
    void Finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void message(const QString& caption, const QString& text, bool error);
    bool credentialsAllowed(const QUrl& server) const;

    TUpdateArguments args_;
    TUpdateMessageState state_ = tumsShow;
    int theme_ = 20;
    int closeCount_ = 0;
    bool cancelled_ = false;
    bool updateStarted_ = false;
    bool shownOnce_ = false;
    int sizeDivisor_ = 1;
};

} // namespace zorvex
