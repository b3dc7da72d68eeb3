/*
 * Builds a tabbed window of read-only boxes, fills it from one snapshot of the machine's facts and
 * posts that snapshot as text to a configured server. The constructor creates the widgets; a show
 * event or the Refresh button then runs CollectSystemInfo, which stores a new snapshot in facts_
 * and copies it into the boxes through the label-to-box map fields_. Sending builds its text from
 * facts_, not from the boxes, so a collection has to come first. The widgets must exist before the
 * first fill, because memPath and grdDrives are used without a null check.
 */
#include "utilities/osmaro/frm_win_ver.h"

#include "foundation/kro_http_get.h"
#include "platform/core/ini_file.h"
#include "utilities/framework/util_themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zorvex {

using namespace osmaro;

// The collector is taken by value and moved in, so a caller can pass one with another root and the
// form keeps its own. Nothing is collected here; that waits for the show event.
Tfrm_WinVer::Tfrm_WinVer(QWidget* parent, TSystemCollector collector)
    : TfrmUtil_Adv(QStringLiteral("Osmaro"), parent)
    , collector_(std::move(collector))
{
    setWindowTitle(QStringLiteral("Osmaro"));
    setMinimumSize(494, 611);
    SetHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("utilities.chm")));
    buildPages();
}

void Tfrm_WinVer::buildPages()
{
    auto* main = new QHBoxLayout(pnlMain);
    main->setContentsMargins(8, 8, 8, 8);
    PageControl1 = new QTabWidget(pnlMain);
    main->addWidget(PageControl1, 1);
    auto* buttons = new QVBoxLayout;
    btnSend = new QPushButton(QStringLiteral("Send"), pnlMain);
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), pnlMain);
    // Hidden but still connected below, so a programmatic click still collects again.
    btnRefresh->hide();
    btnClose = new QPushButton(QStringLiteral("Close"), pnlMain);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    main->addLayout(buttons);
    // The modifiers are read at the moment of the click and passed in, so SendClick itself does
    // not look at the keyboard.
    connect(btnSend, &QPushButton::clicked, this, [this] { SendClick(QApplication::keyboardModifiers()); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { CollectSystemInfo(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

    // Adds one tab with a read-only box per label and returns its form layout, so that a caller
    // can append rows of another kind, as the CPU page does.
    auto page = [this](const QString& title, const QStringList& labels) {
        auto* w = new QWidget(PageControl1);
        auto* form = new QFormLayout(w);
        for (const QString& label : labels) {
            auto* edit = new QLineEdit(w);
            edit->setReadOnly(true);
            form->addRow(label, edit);
            // The first box with a given label owns the key. A repeated label would still get a
            // box on its page, but fillPages and FieldText would not reach it.
            if (!fields_.contains(label))
                fields_.insert(label, edit);
        }
        PageControl1->addTab(w, title);
        return form;
    };
    // These texts are lookup keys as well as captions. fillPages finds a box by the exact text,
    // colon included, and silently skips a label it cannot find, so a caption must be changed in
    // both places.
    page(QStringLiteral("System"),
        { QStringLiteral("Osmaro:"), QStringLiteral("Bits:"), QStringLiteral("User Name:"), QStringLiteral("Rights:"),
            QStringLiteral("Win32Platform"), QStringLiteral("Win32MajorVersion"), QStringLiteral("Win32MinorVersion"),
            QStringLiteral("Win32BuildNumber"), QStringLiteral("Win32CSDVersion"), QStringLiteral("Computer Name:"),
            QStringLiteral("Registered Organization:"), QStringLiteral("Total Memory:"),
            QStringLiteral("Available Memory:") });
    QFormLayout* cpu = page(QStringLiteral("CPU"),
        { QStringLiteral("Name of CPU:"), QStringLiteral("Name of CPU vendor:"), QStringLiteral("CPU Speed:"),
            QStringLiteral("Installed CPUs:"), QStringLiteral("Last Drive:") });
    // The path needs several lines, so it gets its own widget outside fields_; FieldText("Path:")
    // therefore answers an empty string.
    memPath = new QPlainTextEdit(cpu->parentWidget());
    memPath->setReadOnly(true);
    cpu->addRow(QStringLiteral("Path:"), memPath);
    page(QStringLiteral("Excel"), { QStringLiteral("Excel Installed") });
    page(QStringLiteral("Acrobat"),
        { QStringLiteral("Acrobat Installed"), QStringLiteral("AcroExch.Document\\CurVer:"),
            QStringLiteral("AcroExch.Document\\shell\\open\\command:"),
            QStringLiteral("AcroExch.Document.7\\shell\\open\\command:"), QStringLiteral("Acrobat Opened") });
    page(QStringLiteral("Applications"),
        { QStringLiteral("Public INI Path:"), QStringLiteral("User INI Path:"), QStringLiteral("Public AppData Path:"),
            QStringLiteral("User AppData Path:"), QStringLiteral("Zorvex Installed"), QStringLiteral("Zorvex Build:"),
            QStringLiteral("Zorvex Theme:"), QStringLiteral("Use Styles"), QStringLiteral("Gravimo/OS Installed"),
            QStringLiteral("Gravimo/OS Build:"), QStringLiteral("Gravimo/OS Theme:") });
    page(QStringLiteral("LEAD"), { QStringLiteral("32 bit Installed"), QStringLiteral("Kernel Version:") });

    auto* drives = new QWidget(PageControl1);
    auto* dl = new QVBoxLayout(drives);
    grdDrives = new QTableWidget(drives);
    // The column count and header order must match the cells array in fillPages.
    grdDrives->setColumnCount(6);
    grdDrives->setHorizontalHeaderLabels(
        { QStringLiteral("Drive:"), QStringLiteral("Serial No"), QStringLiteral("Bytes per Sector"),
            QStringLiteral("Sectors per Cluster"), QStringLiteral("Clusters"), QStringLiteral("Bus Type") });
    grdDrives->verticalHeader()->hide();
    grdDrives->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDrives->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dl->addWidget(grdDrives);
    PageControl1->addTab(drives, QStringLiteral("Drives"));
}

// A lookup of an unknown label gives a null pointer and adds nothing to the map. The caller gets
// an empty string, the same as for an empty box.
QString Tfrm_WinVer::FieldText(const QString& label) const
{
    const QLineEdit* edit = fields_.value(label);
    return edit ? edit->text() : QString();
}

// Each show event collects again, so a form that is hidden and shown once more returns to the
// first tab with new values.
void Tfrm_WinVer::showEvent(QShowEvent* event)
{
    TfrmUtil_Adv::showEvent(event);
    PageControl1->setCurrentIndex(0);
    CollectSystemInfo();
}

// The whole snapshot is replaced before the pages are filled, so the boxes and a later report come
// from the same collection. It runs on the calling thread and returns when both steps are done.
void Tfrm_WinVer::CollectSystemInfo()
{
    facts_ = collector_.Collect();
    fillPages();
}

// Copies facts_ to the widgets without collecting. Administrator wins when both rights flags are
// set; a user with neither gets an empty box here, while ReportText writes "(Normal User)". Build
// and theme boxes are cleared when the program is not installed.
void Tfrm_WinVer::fillPages()
{
    const TSystemFacts& f = facts_;
    auto set = [this](const QString& label, const QString& value) {
        if (QLineEdit* edit = fields_.value(label))
            edit->setText(value);
    };
    set(QStringLiteral("Osmaro:"), f.WindowsName);
    set(QStringLiteral("Bits:"), f.Is64Bit ? QStringLiteral("64 bit") : QStringLiteral("32 bit"));
    set(QStringLiteral("User Name:"), f.UserName);
    set(QStringLiteral("Rights:"),
        f.Administrator   ? QStringLiteral("Administrator")
            : f.PowerUser ? QStringLiteral("Power User")
                          : QString());
    set(QStringLiteral("Win32Platform"), f.Platform);
    set(QStringLiteral("Win32MajorVersion"), f.MajorVersion);
    set(QStringLiteral("Win32MinorVersion"), f.MinorVersion);
    set(QStringLiteral("Win32BuildNumber"), f.BuildNumber);
    set(QStringLiteral("Win32CSDVersion"), f.CSDVersion);
    set(QStringLiteral("Computer Name:"), f.ComputerName);
    set(QStringLiteral("Registered Organization:"), f.Organization);
    set(QStringLiteral("Total Memory:"), f.TotalMemory);
    set(QStringLiteral("Available Memory:"), f.AvailableMemory);
    set(QStringLiteral("Name of CPU:"), f.CpuName);
    set(QStringLiteral("Name of CPU vendor:"), f.CpuVendor);
    set(QStringLiteral("CPU Speed:"), f.CpuSpeed);
    set(QStringLiteral("Installed CPUs:"), f.InstalledCpus);
    set(QStringLiteral("Last Drive:"), f.LastDrive);
    // One directory per line: a PATH of "/usr/bin:/bin" shows as two lines.
    memPath->setPlainText(f.Path.join(QLatin1Char('\n')));
    set(QStringLiteral("Excel Installed"), QStringLiteral("Excel not installled"));
    set(QStringLiteral("Acrobat Installed"), QStringLiteral("Acrobat not installed"));
    set(QStringLiteral("Acrobat Opened"), QStringLiteral("Acrobat did not load"));
    set(QStringLiteral("Public INI Path:"), f.PublicIniPath);
    set(QStringLiteral("User INI Path:"), f.UserIniPath);
    set(QStringLiteral("Public AppData Path:"), f.PublicAppDataPath);
    set(QStringLiteral("User AppData Path:"), f.UserAppDataPath);
    set(QStringLiteral("Zorvex Installed"),
        f.Zorvex.Installed ? QStringLiteral("Installed") : QStringLiteral("Not Installed"));
    set(QStringLiteral("Zorvex Build:"), f.Zorvex.Installed ? f.Zorvex.Build : QString());
    set(QStringLiteral("Zorvex Theme:"), f.Zorvex.Installed ? f.Zorvex.Theme : QString());
    set(QStringLiteral("Use Styles"),
        f.Zorvex.Installed ? (f.Zorvex.UseStyles ? QStringLiteral("Yes") : QStringLiteral("No")) : QString());
    set(QStringLiteral("Gravimo/OS Installed"),
        f.Gravimo.Installed ? QStringLiteral("Installed") : QStringLiteral("Not Installed"));
    set(QStringLiteral("Gravimo/OS Build:"), f.Gravimo.Installed ? f.Gravimo.Build : QString());
    set(QStringLiteral("Gravimo/OS Theme:"), f.Gravimo.Installed ? f.Gravimo.Theme : QString());
    set(QStringLiteral("32 bit Installed"), QStringLiteral("LEADTools 32 bit not installled."));
    // The rows must exist before setItem is called on them. Setting the count also drops surplus
    // rows when a new collection finds fewer drives.
    grdDrives->setRowCount(int(f.Drives.size()));
    for (int r = 0; r < int(f.Drives.size()); ++r) {
        const TDriveRow& d = f.Drives[size_t(r)];
        const QString cells[] = { d.Drive, d.Serial, d.BytesPerSector, d.SectorsPerCluster, d.Clusters, d.BusType };
        // The table takes ownership of each new item and deletes the one it replaces, so repeated
        // fills do not pile up items.
        for (int c = 0; c < 6; ++c)
            grdDrives->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// The setting is looked up at each call. Without the key the result is empty, and postReport then
// refuses to send.
QString Tfrm_WinVer::ReportServer() const
{
    return IniFile(INIFile()).readString(QStringLiteral("Osmaro"), QStringLiteral("Report Server"), QString());
}

void Tfrm_WinVer::SendClick(Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::AltModifier))
        return;
    // Override cursors form a stack, so this call needs its matching restore. The restore comes
    // before the question, so the dialog does not appear under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = ReportText(facts_);
    QApplication::restoreOverrideCursor();
    // The report names the user, the machine and its disks: the user sees it and agrees first.
    const int answer = ShowMessage(windowTitle(),
        QStringLiteral("This information will be sent to ") + ReportServer() + QStringLiteral(":\r\n\r\n") + text
            + QStringLiteral("\r\nSend it?"),
        mtConfirmation, mbYesNo);
    // Any answer other than mrYes ends here with nothing posted.
    if (answer != mrYes)
        return;
    // False covers both a refused server and a failed transfer; the user sees the same message for
    // either.
    if (postReport(text))
        ShowMessage(windowTitle(), QStringLiteral("Information successfully sent."), mtInformation, mbOKOnly);
    else
        ShowMessage(windowTitle(), QStringLiteral("Error sending data."), mtInformation, mbOKOnly);
}

// Takes only scheme, host and port from the configured text. A path after the host is dropped,
// because the action set below names the script.
bool Tfrm_WinVer::postReport(const QString& text)
{
    const QUrl url(ReportServer());
    // Text without a scheme is not parsed as a host by QUrl, so host is empty and the check below
    // refuses it.
    const QString host = url.host();
    // Just these two spellings count as this machine; any other host name needs https.
    const bool local = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
    // Only over TLS, except to this machine.
    if (host.isEmpty() || (url.scheme() != QLatin1String("https") && !(local && url.scheme() == QLatin1String("http"))))
        return false;
    TKroHTTPGet http;
    http.SetServer(url.scheme() == QLatin1String("https") ? QStringLiteral("https://") + host : host);
    // QUrl answers -1 when no port is given; the HTTP object then keeps its own default.
    if (url.port() > 0)
        http.SetPort(url.port());
    http.SetAction("/registrations/system_info.php");
    // This type must agree with the encoding that ReportPostBody produces.
    http.SetHeader("Content-Type: application/x-www-form-urlencoded\r\n");
    http.SetAgent("System Information");
    http.SetData(ReportPostBody(text));
    return http.Post() == 0;
}

// Only the path box is restyled: its text follows the palette under a black style and is plain
// black otherwise. memPath is used directly, so this must not run before buildPages.
void Tfrm_WinVer::StyleChanged()
{
    const bool black = utility_themes::isBlackStyle(StylerStyle());
    memPath->setStyleSheet(black ? QStringLiteral("color: palette(window-text);") : QStringLiteral("color: black;"));
}

} // namespace zorvex
