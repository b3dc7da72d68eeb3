/*
 * Asks the user about a referenced file that cannot be found and, if it is located, gives back a
 * new path for it. The caller sets FileName and BasePath; prepare takes the bare name from
 * FileName for the texts and for the later check. Browse gets a path from OnBrowse or else from
 * Qt's file dialog, accepts it only if the bare name matches, stores it in FileName through
 * ReferenceName and ends with mrOk. Ignore All ends with mrCancel, and the IgnoreAll flag marks
 * that choice.
 */
#include "foundation/dlg_resolve.h"

#include "platform/core/file_paths.h"

#include <QFileDialog>
#include <QLabel>
#include <QShowEvent>

namespace zorvex {

namespace {

// A path cut into its root ("C:", "" for "/", or the first name of a relative path) and names.
QStringList pathParts(const QString& path)
{
    QString unified = path;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts are kept so that an absolute path keeps its root: "/a/b" gives "", "a", "b",
    // while "a/b" starts with "a".
    return unified.split(QLatin1Char('/'), Qt::KeepEmptyParts);
}

bool windowsStyle(const QString& path)
{
    return path.contains(QLatin1Char('\\')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

// The Qt file dialog's form of a Description|Mask| filter.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs, and the empty one after the last bar is left over: "AutoCAD
    // DWG|*.dwg|" gives "AutoCAD DWG (*.dwg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

} // namespace

TdlgResolve::TdlgResolve(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgResolve"));
    SetButtonPanelAlign(alBottom, 49);
    SetBorderStyle(bsDialog);
    lblMessage = new QLabel(pnlDlgMain);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnOK->setText(QStringLiteral("Browse..."));
    // With a modal result the button would close the box on each click; Browse closes it itself
    // once the right file is chosen.
    btnOK->SetModalResult(mrNone);
    btnOK->OnClick = [this](TSender) { Browse(); };
    btnCancel->setText(QStringLiteral("Ignore"));
    btnIgnoreAll = new TKroAdvGlowButton(QStringLiteral("Ignore All"), pnlButtons);
    btnIgnoreAll->setObjectName(QStringLiteral("btnIgnoreAll"));
    btnIgnoreAll->resize(btnCancel->size());
    btnIgnoreAll->OnClick = [this](TSender) {
        IgnoreAll = true;
        done(mrCancel);
    };
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnIgnoreAll);

    const QSize least(ScaleToScreen(380), ScaleToScreen(209));
    resize(least);
    PosSaver->DefaultWidth = 380;
    PosSaver->DefaultHeight = 209;
    LayoutPanels();
}

QString TdlgResolve::BrowseFilter(const QString& fileName)
{
    const QString ext = extractFileExt(fileName);
    if (ext.compare(QLatin1String(".dwg"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AutoCAD DWG|*.dwg|");
    if (ext.compare(QLatin1String(".dwf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AutoCAD DWF|*.dwf|");
    if (ext.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Acrobat Portable Document|*.pdf|");
    // The extension brings its own dot, so "scan.tif" gives "Image file|*.tif|".
    return QStringLiteral("Image file|*") + ext + QLatin1Char('|');
}

// From base "C:\proj\dwg\" and chosen "C:\proj\refs\a.dwg" the shared part is "C:", "proj"; one
// ".." leaves "dwg" and the result is ".\..\refs\a.dwg".
QString TdlgResolve::ReferenceName(const QString& basePath, const QString& chosen)
{
    if (basePath.isEmpty() || chosen.isEmpty())
        return chosen;
    const bool windows = windowsStyle(basePath) || windowsStyle(chosen);
    const Qt::CaseSensitivity cs = windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList base = pathParts(basePath);
    // A trailing separator leaves an empty last part, which is dropped; the first part stays
    // because it is the root, even when empty.
    while (base.size() > 1 && base.back().isEmpty())
        base.removeLast();
    const QStringList target = pathParts(chosen);
    // Different roots (drives, or an absolute and a relative path) have no relative path.
    if (base.isEmpty() || target.size() < 2 || base.front().compare(target.front(), cs) != 0)
        return chosen;
    qsizetype common = 1;
    // The bound target.size() - 1 keeps the file name out of the shared part, so the result always
    // ends in it.
    while (common < base.size() && common < target.size() - 1 && !base[common].isEmpty()
        && base[common].compare(target[common], cs) == 0)
        ++common;
    QStringList relative;
    for (qsizetype i = common; i < base.size(); ++i)
        if (!base[i].isEmpty())
            relative << QStringLiteral("..");
    for (qsizetype i = common; i < target.size(); ++i)
        relative << target[i];
    // The base path decides the separator, whichever kind the chosen path uses.
    const QChar sep = basePath.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    const QString rel = QLatin1Char('.') + QString(sep) + relative.join(sep);
    // The relative form is used only when it is shorter: from "/a/b/c" to "/x.pdf" it would be
    // "./../../../x.pdf", so the chosen path is returned.
    return rel.size() < chosen.size() ? rel : chosen;
}

void TdlgResolve::prepare()
{
    name_ = extractFileName(FileName);
    path_ = extractFilePath(FileName);
    setWindowTitle(QStringLiteral("Missing External Reference - ") + name_);
    lblMessage->setText(QStringLiteral("The referenced file ") + name_ + QStringLiteral(" cannot be located.")
        + QStringLiteral("\n\n  Press Browse to locate the file.\n  Press Ignore to skip the file.\n  Press Ignore "
                         "All to skip all references."));
}

void TdlgResolve::showEvent(QShowEvent* event)
{
    // Run at each show, so a FileName set since the last run reaches the title and the message.
    prepare();
    TdlgAdvBasePanelNP::showEvent(event);
    const QRect main = pnlDlgMain->rect();
    const int gap = ScaleToScreen(12);
    lblMessage->setGeometry(main.adjusted(gap, gap, -gap, -gap / 2));
}

void TdlgResolve::Browse()
{
    // Covers a call made before the box was ever shown, when the name has not been derived yet.
    if (name_.isEmpty())
        prepare();
    TResolveBrowseRequest request;
    request.Owner = this;
    request.Caption = QStringLiteral("Locate ") + name_;
    request.Filter = BrowseFilter(FileName);
    request.FilterIndex = 0;
    request.InitialPath = BasePath;
    request.LookupFile = name_;
    request.INIFile = INIFile();
    request.INISection = QStringLiteral("DWG Resolve Open Dialog");
    request.HelpFile = HelpFile();
    request.HelpContext = HelpContext();
    request.AppColor = AppColor();
    request.Theme = Theme();
    QString chosen;
    if (OnBrowse) {
        chosen = OnBrowse(request);
    } else {
        QString unixBase = BasePath;
        unixBase.replace(QLatin1Char('\\'), QLatin1Char('/'));
        chosen = QFileDialog::getOpenFileName(this, request.Caption, unixBase, qtFilter(request.Filter));
    }
    // Only the missing file itself resolves the reference; anything else leaves the question open.
    if (chosen.isEmpty() || extractFileName(chosen).compare(name_, Qt::CaseInsensitive) != 0)
        return;
    FileName = ReferenceName(BasePath, chosen);
    done(mrOk);
}

void TdlgResolve::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!btnIgnoreAll)
        return;
    const int gap = ScaleToScreen(8);
    // Centres the three buttons as one group: with a panel of 380, buttons of 80 and gaps of 8 the
    // total is 256, so they start at 62, 150 and 238. Each move reads the position of the button
    // before it, so they must run from left to right.
    const int total = btnOK->width() + btnCancel->width() + btnIgnoreAll->width() + 2 * gap;
    const int y = btnOK->y();
    btnOK->move((pnlButtons->width() - total) / 2, y);
    btnCancel->move(btnOK->x() + btnOK->width() + gap, y);
    btnIgnoreAll->move(btnCancel->x() + btnCancel->width() + gap, y);
}

} // namespace zorvex
