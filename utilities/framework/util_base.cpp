/*
 * Runs the shared window behind the folder batch programs: it collects a source and a target
 * folder, shows progress while a derived class does the work, and reports the result. The source
 * and target handlers fill the edit boxes and fileName_. The derived DoIt then drives the run
 * through BeginRun, PrepareFile and FinishRun. Those steps share running_, cancel_ and fileList_
 * with the button and close handlers, so a click during a run only sets a flag that the run loop
 * has to poll. Restoring and Saving carry the last file and the drawings folder between sessions.
 */
#include "utilities/framework/util_base.h"

#include "foundation/form_styler.h"
#include "foundation/pos_saver.h"
#include "foundation/theme_manager.h"
#include "platform/core/app_folders.h"
#include "utilities/framework/dlg_shell_open_r.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

namespace zorvex {

namespace {
const QString kLastFile = QStringLiteral("Last File");
const QString kDrawingFilePath = QStringLiteral("Drawing File Path");
} // namespace

TfrmUtil_Base::TfrmUtil_Base(const QString& section, QWidget* parent)
    : TfrmUtil_Adv(section, parent)
{
    // A default caption. The message boxes below use windowTitle() as their heading, so a title
    // set later shows up there too.
    setWindowTitle(QStringLiteral("Utility Base"));
    SetHelpContext(30);
    setMinimumSize(513, 291);
    // Needed before any browse click or Restoring call, since both build their fallback folders
    // from this path.
    publicPath_ = publicDocumentsFolder();
    buildControls();

    // One dialog serves both browse buttons. Each click handler therefore sets the browse mode,
    // style and start path again before exec(), and must not rely on what the other handler left
    // behind.
    browseSource_ = new TdlgShellOpen_R(this);
    browseSource_->SetINIFile(INIFile());
    browseSource_->SetINISection(QStringLiteral("Open Dialog"));
    browseSource_->SetUseINI(true);
    browseSource_->SetCustomButtonCaption(QStringLiteral("Drawings"));
    browseSource_->SetLookForInvalid(true);
    browseSource_->SetAcrobatMultiplier(-1);
    browseSource_->SetShowResizeCancel(true);
}

TfrmUtil_Base::~TfrmUtil_Base() = default;

// Builds two pages on a stacked layout, setup and status, with the button row below them.
// Switching pages replaces the folder boxes with the gauge while the buttons stay in place.
void TfrmUtil_Base::buildControls()
{
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(8, 8, 8, 8);
    // This plain widget holds the stacked layout. showEvent, BeginRun and FinishRun reach that
    // layout through pnlSetup's parent with a static_cast, so pnlSetup must stay a direct child of
    // a widget whose layout is a QStackedLayout.
    auto* stack = new QWidget(pnlMain);
    auto* stackLayout = new QStackedLayout(stack);
    main->addWidget(stack, 1);

    pnlSetup = new QWidget(stack);
    pnlSetup->setObjectName(QStringLiteral("pnlSetup"));
    auto* setup = new QGridLayout(pnlSetup);
    setup->addWidget(new QLabel(QStringLiteral("Source Path:"), pnlSetup), 0, 0, 1, 2);
    edtSource = new QLineEdit(pnlSetup);
    edtSource->setObjectName(QStringLiteral("edtSource"));
    btnSource = new QPushButton(QStringLiteral("..."), pnlSetup);
    btnSource->setObjectName(QStringLiteral("btnSource"));
    btnSource->setFixedWidth(32);
    setup->addWidget(edtSource, 1, 0);
    setup->addWidget(btnSource, 1, 1);
    setup->addWidget(new QLabel(QStringLiteral("Target Path:"), pnlSetup), 2, 0, 1, 2);
    edtTarget = new QLineEdit(pnlSetup);
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    btnTarget = new QPushButton(QStringLiteral("..."), pnlSetup);
    btnTarget->setObjectName(QStringLiteral("btnTarget"));
    btnTarget->setFixedWidth(32);
    setup->addWidget(edtTarget, 3, 0);
    setup->addWidget(btnTarget, 3, 1);
    setup->setRowStretch(5, 1);
    stackLayout->addWidget(pnlSetup);

    pnlStatus = new QWidget(stack);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* status = new QVBoxLayout(pnlStatus);
    status->setContentsMargins(16, 8, 16, 8);
    lblFiles = new QLabel(QStringLiteral("File 0 of 0:"), pnlStatus);
    status->addWidget(lblFiles);
    gFiles = new QProgressBar(pnlStatus);
    gFiles->setObjectName(QStringLiteral("gFiles"));
    gFiles->setTextVisible(false);
    // A range of 0 to 0 makes QProgressBar show a busy animation, so the maximum is raised to 1
    // straight after to give an idle, empty bar.
    gFiles->setRange(0, 0);
    gFiles->setMaximum(1);
    status->addWidget(gFiles);
    status->addWidget(new QLabel(QStringLiteral("Source File:"), pnlStatus));
    edtSourceFile = new QLineEdit(pnlStatus);
    edtSourceFile->setReadOnly(true);
    status->addWidget(edtSourceFile);
    status->addWidget(new QLabel(QStringLiteral("Target File:"), pnlStatus));
    edtTargetFile = new QLineEdit(pnlStatus);
    edtTargetFile->setReadOnly(true);
    status->addWidget(edtTargetFile);
    status->addStretch(1);
    stackLayout->addWidget(pnlStatus);
    stackLayout->setCurrentWidget(pnlSetup);

    Panel2 = new QWidget(pnlMain);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    btnConvert = new QPushButton(QStringLiteral("Do It!"), Panel2);
    btnConvert->setObjectName(QStringLiteral("btnConvert"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel2);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose = new QPushButton(QStringLiteral("Close"), Panel2);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), Panel2);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* b : { btnConvert, btnCancel, btnClose, btnHelp }) {
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // Cancel takes the place of the other three buttons during a run. A hidden button does not
    // react to its shortcut, so Escape reaches it only while a run is showing.
    btnCancel->hide();
    btnCancel->setShortcut(Qt::Key_Escape);
    main->addWidget(Panel2);

    connect(btnSource, &QPushButton::clicked, this, [this] { btnSourceClick(); });
    connect(btnTarget, &QPushButton::clicked, this, [this] { btnTargetClick(); });
    connect(btnConvert, &QPushButton::clicked, this, [this] { DoIt(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Close and Cancel share one handler, which decides by running_ whether to close the window or
    // to ask the run to stop.
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowContents(); });
}

// An empty folder stays empty: adding a separator would turn "no folder" into the root folder "/".
// "/a/b" becomes "/a/b/", and "/a/b/" is returned as it is.
QString TfrmUtil_Base::withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Elides in the middle, so both the start of the path and the file name stay readable. The floor
// of 40 pixels keeps a narrow box from asking for a tiny or negative width: a box 300 wide gives
// 292, one 30 wide gives 40 rather than 22.
QString TfrmUtil_Base::fitText(const QLineEdit* edit, const QString& text)
{
    return QFontMetrics(edit->font()).elidedText(text, Qt::ElideMiddle, std::max(40, edit->width() - 8));
}

// Returns to the setup page on each show, except during a run, when hiding and showing the window
// must not cover the progress page.
void TfrmUtil_Base::showEvent(QShowEvent* event)
{
    TfrmUtil_Adv::showEvent(event);
    if (!running_) {
        static_cast<QStackedLayout*>(pnlSetup->parentWidget()->layout())->setCurrentWidget(pnlSetup);
    }
}

// Closing during a run becomes a cancel request: the event is ignored so the window outlives the
// code still working with it. The user has to close again once the run has ended.
void TfrmUtil_Base::closeEvent(QCloseEvent* event)
{
    if (running_) {
        cancel_ = true;
        event->ignore();
        return;
    }
    TfrmUtil_Adv::closeEvent(event);
}

// Reads back what Saving wrote, after the base class has restored its own part. The drawings
// folder falls through three choices: the stored or default path, then the older folder, then the
// program's own folder. The fallback also applies when a stored path no longer exists.
void TfrmUtil_Base::Restoring(TKroSaver* Sender)
{
    TfrmUtil_Adv::Restoring(Sender);
    fileName_ = Sender->restoreString(kLastFile, QString());
    drawingFilePath_ = Sender->restoreString(
        kDrawingFilePath, withSeparator(QDir(publicPath_).filePath(QStringLiteral("Kelvane/Zorvex/drawings"))));
    if (!QFileInfo(drawingFilePath_).isDir()) {
        const QString older = withSeparator(QDir(publicPath_).filePath(QStringLiteral("Kelvane/GravimoOS/drawings")));
        drawingFilePath_ = QFileInfo(older).isDir() ? older : withSeparator(QCoreApplication::applicationDirPath());
    }
}

void TfrmUtil_Base::Saving(TKroSaver* Sender)
{
    TfrmUtil_Adv::Saving(Sender);
    Sender->saveString(kLastFile, fileName_);
    Sender->saveString(kDrawingFilePath, drawingFilePath_);
}

// The target is filled in only when it is empty, so a target already chosen survives a change of
// source. fileName_ is set before SourceFileChosen, so the derived class can already read it
// there.
void TfrmUtil_Base::ChooseSourceFile(const QString& FileName)
{
    fileName_ = FileName;
    edtSource->setText(QFileInfo(FileName).absolutePath());
    if (edtTarget->text().isEmpty())
        edtTarget->setText(edtSource->text());
    SourceFileChosen(FileName);
}

void TfrmUtil_Base::ChooseSourceFolder(const QString& Folder)
{
    // Clearing the name makes CheckSourceFile pass and sends the next browse back to the public
    // folder, instead of to a file from an earlier choice.
    fileName_.clear();
    edtSource->setText(Folder);
    if (edtTarget->text().isEmpty())
        edtTarget->setText(Folder);
}

// Looks at the path twice: lstat sees the link itself, stat sees what it leads to. If lstat fails,
// nothing can be said and the text is empty. If only stat fails, a link is there but its target
// cannot be reached. Neither call opens the file, which matters because opening a named pipe can
// block until another process opens its other end.
QString TfrmUtil_Base::NotRegularFileText(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link { };
    if (::lstat(name.constData(), &link) != 0)
        return QString();
    struct stat file { };
    QString kind;
    if (::stat(name.constData(), &file) != 0) {
        // A folder that cannot be searched is the reader's to report.
        if (errno != ENOENT && errno != ELOOP)
            return QString();
        kind = QStringLiteral("a link that leads nowhere");
    } else if (S_ISREG(file.st_mode) || S_ISDIR(file.st_mode)) {
        // A folder is never listed as a file, and writing over one fails with words of its own.
        return QString();
    } else if (S_ISFIFO(file.st_mode)) {
        kind = QStringLiteral("a named pipe");
    } else if (S_ISCHR(file.st_mode) || S_ISBLK(file.st_mode)) {
        kind = QStringLiteral("a device");
    } else if (S_ISSOCK(file.st_mode)) {
        kind = QStringLiteral("a socket");
    } else {
        kind = QStringLiteral("something other than a file");
    }
    return QStringLiteral("File ") + path + QStringLiteral(" is not a regular file: it is ") + kind + QLatin1Char('.');
}

// Uses lstat rather than stat so that a dangling link counts as taken, where a plain existence
// test would follow the link and report nothing. Any lstat failure, a denied permission included,
// answers false.
bool TfrmUtil_Base::PathTaken(const QString& path)
{
    struct stat link { };
    return ::lstat(QFile::encodeName(path).constData(), &link) == 0;
}

// With no file chosen, as after ChooseSourceFolder, there is nothing to check and the answer is
// true. A file that has vanished passes too, because NotRegularFileText returns an empty text for
// it.
bool TfrmUtil_Base::CheckSourceFile()
{
    if (fileName_.isEmpty())
        return true;
    const QString refused = NotRegularFileText(fileName_);
    if (refused.isEmpty())
        return true;
    ShowMessage(windowTitle(), refused, mtError, mbOKOnly);
    return false;
}

// Reads the edit box rather than fileName_, so a path typed by hand is checked as well.
bool TfrmUtil_Base::CheckSourceFolder()
{
    const QFileInfo source(edtSource->text());
    if (source.isDir())
        return true;
    ShowMessage(windowTitle(),
        QStringLiteral("Source path ") + edtSource->text()
            + (source.exists() ? QStringLiteral(" is not a folder.") : QStringLiteral(" does not exist.")),
        mtError, mbOKOnly);
    return false;
}

// btnBusy_ blocks a second dialog while exec() runs its own event loop, and also keeps
// btnCancelClick from closing the window beneath the dialog. Results are taken over only on mrOk,
// so a dismissed dialog leaves the file and the drawings folder unchanged.
void TfrmUtil_Base::btnSourceClick()
{
    if (btnBusy_)
        return;
    btnBusy_ = true;
    browseSource_->SetBrowseFolder(false);
    browseSource_->SetCustomButtonPath(drawingFilePath_);
    browseSource_->SetStyle(StylerStyle());
    const QString start = fileName_.isEmpty() ? publicPath_ : QFileInfo(fileName_).absolutePath();
    browseSource_->SetInitialPath(start);
    if (browseSource_->exec() == mrOk) {
        ChooseSourceFile(browseSource_->FileName());
        drawingFilePath_ = browseSource_->CustomButtonPath();
    }
    btnBusy_ = false;
}

void TfrmUtil_Base::btnTargetClick()
{
    if (btnBusy_)
        return;
    btnBusy_ = true;
    browseSource_->SetBrowseFolder(true);
    browseSource_->SetCustomButtonPath(drawingFilePath_);
    browseSource_->SetStyle(StylerStyle());
    // The start folder comes from the source file, not from the current target, so the dialog
    // opens beside the chosen file.
    const QString start = fileName_.isEmpty() ? publicPath_ : QFileInfo(fileName_).absolutePath();
    browseSource_->SetInitialPath(start);
    if (browseSource_->exec() == mrOk)
        edtTarget->setText(browseSource_->SelectedPath());
    btnBusy_ = false;
}

// Sets only the flag during a run and leaves the run steps to bring the window back. It has no
// effect unless the run loop checks Cancel().
void TfrmUtil_Base::btnCancelClick()
{
    if (running_) {
        cancel_ = true;
        return;
    }
    if (!btnBusy_)
        close();
}

// Compares the part after the last dot, lowered and with its dot, so the suffixes passed in must
// be lower case with a leading dot: "Plan.V2.DWG" matches ".dwg". The names carry no folder;
// PrepareFile adds it.
QStringList TfrmUtil_Base::listFiles(const QStringList& suffixes) const
{
    QStringList names;
    const QDir dir(edtSource->text());
    // The System filter also lists pipes, devices and dangling links, which Files alone leaves
    // out. A caller can then name them through NotRegularFileText instead of passing over them
    // silently.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString suffix = QLatin1Char('.') + entry.suffix().toLower();
        if (suffixes.contains(suffix))
            names.append(entry.fileName());
    }
    return names;
}

int TfrmUtil_Base::GaugePosition() const
{
    return gFiles->value();
}
int TfrmUtil_Base::GaugeMaximum() const
{
    return gFiles->maximum();
}

// fileList_ must be filled before this call, because the gauge is sized from it: 3 files give a
// maximum of 12. An empty list still gets 1, so the bar does not turn into a busy indicator.
// cancel_ is cleared here, so a request left over from an earlier run cannot stop this one.
void TfrmUtil_Base::BeginRun(bool /*ShowOperation*/)
{
    running_ = true;
    lastRunSucceeded_ = false;
    btnConvert->setEnabled(false);
    cancel_ = false;
    static_cast<QStackedLayout*>(pnlSetup->parentWidget()->layout())->setCurrentWidget(pnlStatus);
    gFiles->setMaximum(std::max(1, 4 * int(fileList_.size())));
    gFiles->setValue(0);
    btnClose->hide();
    btnConvert->hide();
    btnHelp->hide();
    btnCancel->show();
}

// Index counts from 0: with 3 files, Index 1 puts the gauge at 4 of 12 and shows "File 2 of 3". An
// Index outside the list yields an empty name, so SourcePath is then just the folder.
void TfrmUtil_Base::PrepareFile(int Index, QString& SourcePath, QString& /*TargetPath*/)
{
    gFiles->setValue(std::min(gFiles->maximum(), 4 * Index));
    lblFiles->setText(QStringLiteral("File ") + QString::number(Index + 1) + QStringLiteral(" of ")
        + QString::number(fileList_.size()));
    SourcePath = withSeparator(edtSource->text()) + fileList_.value(Index);
    edtSourceFile->setText(fitText(edtSourceFile, SourcePath));
    // Repaints the window and delivers clicks on Cancel, as the run occupies the event loop's
    // thread. Handlers can run inside this call, so cancel_ may have changed when it returns.
    QCoreApplication::processEvents();
}

// Must end each run that BeginRun started, cancelled ones too, or the window stays on the status
// page and refuses to close. A cancelled run gets no message box.
void TfrmUtil_Base::FinishRun(bool Cancelled, const QString& Title, int ErrorCount)
{
    gFiles->setValue(gFiles->maximum());
    lastRunSucceeded_ = !Cancelled && ErrorCount == 0;
    if (!Cancelled) {
        if (ErrorCount > 0)
            ShowMessage(windowTitle(),
                Title + QStringLiteral(" completed with ") + QString::number(ErrorCount) + QStringLiteral(" errors."),
                mtInformation, mbOKOnly);
        else
            ShowMessage(windowTitle(), Title + QStringLiteral(" completed successfully."), mtInformation, mbOKOnly);
    }
    // Cleared only after the message box has returned, so a close event that arrives while it is
    // up is still turned away by closeEvent.
    running_ = false;
    static_cast<QStackedLayout*>(pnlSetup->parentWidget()->layout())->setCurrentWidget(pnlSetup);
    btnConvert->setEnabled(true);
    btnConvert->show();
    btnClose->show();
    btnHelp->show();
    btnCancel->hide();
}

void TfrmUtil_Base::StyleChanged()
{
    const ThemeColors colors = ThemeManager::colors(StylerStyle());
    gFiles->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; }"
                                         "QProgressBar::chunk { background: %3; }")
                              .arg(colors.button.name(), colors.border.name(), colors.highlight.name()));
}

} // namespace zorvex
