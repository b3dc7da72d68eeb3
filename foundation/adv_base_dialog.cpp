/*
 * Provides the base form of the modal dialogs, a variant with a separate button panel, and the
 * runner that opens them. The runner's Execute_Int copies its settings into the form, runs it
 * modally and returns the modal result. Showing the form applies the style and restores the stored
 * placement; hiding it saves the placement again if the restore had worked. Errors met in either
 * step are kept in pendingError_ and rethrown by Execute_Int once the dialog has closed. Layout is
 * virtual and is redone at every resize.
 */
#include "foundation/adv_base_dialog.h"

#include "foundation/screen_cursor.h"
#include "foundation/screen_info.h"
#include "foundation/theme_manager.h"
#include "platform/core/number_text.h"
#include "platform/help/help_system.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace zorvex {

int ScaleToScreen(int designPixels)
{
    // Design sizes assume 96 pixels per inch: 72 becomes 108 on a screen of 144.
    return roundHalfEvenInt(double(designPixels) * ScreenInfo::current().pixelsPerInch / 96.0);
}

namespace {

// The OK tick and the Cancel cross of the dialog buttons, drawn for the screen's resolution.
QPixmap buttonGlyph(bool ok)
{
    const int size = ScaleToScreen(16);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are laid out on a 16-unit grid; a 24-pixel glyph has s = 1.5, so the tick turns
    // at (9.75, 18).
    const double s = size / 16.0;
    QPen pen(
        ok ? QColor(0x2E, 0x8B, 0x3A) : QColor(0xC4, 0x2B, 0x1C), 2.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (ok) {
        QPainterPath tick;
        tick.moveTo(3 * s, 8.5 * s);
        tick.lineTo(6.5 * s, 12 * s);
        tick.lineTo(13 * s, 4 * s);
        p.drawPath(tick);
    } else {
        p.drawLine(QPointF(4 * s, 4 * s), QPointF(12 * s, 12 * s));
        p.drawLine(QPointF(12 * s, 4 * s), QPointF(4 * s, 12 * s));
    }
    return pixmap;
}

} // namespace

TdlgAdvBaseNP::TdlgAdvBaseNP(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAdvBaseNP"));
    setWindowTitle(QStringLiteral("Adv Base Dialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPointSize(8);
    setFont(designFont);
    resize(ScaleToScreen(265), ScaleToScreen(218));

    pnlDialog = new QWidget(this);
    pnlDialog->setObjectName(QStringLiteral("pnlDialog"));
    pnlDialog->setAutoFillBackground(true);
    pnlDlgMain = new TKroAdvGroupBox(pnlDialog);
    pnlDlgMain->setObjectName(QStringLiteral("pnlDlgMain"));
    pnlDlgMain->SetBorderVisible(false);

    ilBase = { buttonGlyph(true), buttonGlyph(false) };
    btnOK = new TKroAdvGlowButton(QStringLiteral("OK"), pnlDlgMain);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetModalResult(mrOk);
    btnOK->setIcon(ilBase[0]);
    btnCancel = new TKroAdvGlowButton(QStringLiteral("Cancel"), pnlDlgMain);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetModalResult(mrCancel);
    btnCancel->setIcon(ilBase[1]);
    btnCancel->setDefault(true);
    for (TKroAdvGlowButton* button : { btnOK, btnCancel })
        button->resize(ScaleToScreen(72), ScaleToScreen(33));

    afsDialog = new TAdvFormStyler(this);
    afsDialog->OnChange = [this](TAdvFormStyler* sender) { afsDialogChange(sender); };
    PosSaver = new TFormPosSaver(this);
    // The form saves and restores through its own show and close, where errors can be kept.
    PosSaver->SetHookShowClose(false);
    PosSaver->SetDefaultCenter(true);
    PosSaver->Restoring = [this](TKroSaver* sender) { PosSaverRestoring(sender); };
    PosSaver->Saving = [this](TKroSaver* sender) { PosSaverSaving(sender); };

    afsDialog->SetStyle(ThemeManager::Windows10);
    // Within a constructor this reaches only the version of this class, so a subclass with its own
    // layout calls LayoutPanels again at the end of its constructor.
    LayoutPanels();
}

TdlgAdvBaseNP::~TdlgAdvBaseNP() = default;

void TdlgAdvBaseNP::SetAppColor(TColor value)
{
    if (value != afsDialog->AppColor())
        afsDialog->SetAppColor(value);
}

void TdlgAdvBaseNP::SetINIFile(const QString& value)
{
    PosSaver->SetIniName(value);
}

void TdlgAdvBaseNP::SetRegKey(const QString& value)
{
    PosSaver->SetRegKey(value);
}

void TdlgAdvBaseNP::SetUseINI(bool value)
{
    // useIni_ tells SettingsUsable which name must be present, and the saver holds the opposite
    // flag, so the two are changed together.
    useIni_ = value;
    PosSaver->SetUseRegistry(!value);
}

void TdlgAdvBaseNP::SetINISection(const QString& value)
{
    PosSaver->SetIniSection(value);
}

void TdlgAdvBaseNP::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    // Lifts the fixed size that showEvent gives a bsDialog form; without this the window would
    // stay unresizable.
    if (value == bsSizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

int TdlgAdvBaseNP::ShowDialogMessage(const QString& Caption, const QString& Message, TMsgDlgType DialogType,
    TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton)
{
    int result = 0;
    if (OnMessageEvent)
        OnMessageEvent(Caption, Message, DialogType, Buttons, HelpContext, DefaultButton, result, this);
    return result;
}

// Returns whether help was shown. CallHelp becomes true only for a topic number: without a help
// file both are false, and with Data 0 the contents open while CallHelp is false.
bool TdlgAdvBaseNP::FormHelp(int Data, bool& CallHelp)
{
    if (helpFile_.isEmpty()) {
        CallHelp = false;
        return false;
    }
    if (Data != 0) {
        CallHelp = true;
        HelpSystem::showContext(helpFile_, Data);
        return true;
    }
    CallHelp = false;
    HelpSystem::showContents(helpFile_);
    return true;
}

void TdlgAdvBaseNP::DpiChanged(int NewDpi, const QRect& Suggested)
{
    const double k = double(NewDpi) / ScreenInfo::current().pixelsPerInch;
    // QWIDGETSIZE_MAX is Qt's mark for no limit, so it is passed through; scaled down, it would
    // turn into a real limit.
    const auto scaled = [k](int v) { return v >= QWIDGETSIZE_MAX ? v : roundHalfEvenInt(k * v); };
    // The limits change before the geometry because Qt holds a widget within them: a form fixed at
    // 400 wide could not otherwise take 600 when going from 96 to 144.
    setMinimumSize(scaled(minimumWidth()), scaled(minimumHeight()));
    setMaximumSize(scaled(maximumWidth()), scaled(maximumHeight()));
    setGeometry(Suggested);
}

void TdlgAdvBaseNP::afsDialogChange(TAdvFormStyler*) { }

void TdlgAdvBaseNP::PosSaverRestoring(TKroSaver*)
{
    const double k = double(ScreenInfo::current().pixelsPerInch) / PosSaver->PixelsPerInch;
    TRect& r = PosSaver->WindowPlacement.rcNormalPosition;
    const int defaultWidth = roundHalfEvenInt(k * PosSaver->DefaultWidth);
    if (r.width() == defaultWidth || borderStyle_ != bsDialog)
        return;
    // A fixed dialog whose design changed since its size was stored opens at its new size; one
    // without a default size keeps the stored one rather than shrinking to nothing.
    if (PosSaver->DefaultWidth <= 0 || PosSaver->DefaultHeight <= 0)
        return;
    r.Right = r.Left + defaultWidth;
    r.Bottom = r.Top + roundHalfEvenInt(k * PosSaver->DefaultHeight);
    const QRect desktop = ScreenInfo::desktop();
    const int dl = desktop.left();
    const int dr = desktop.left() + desktop.width();
    const int dt = desktop.top();
    const int db = desktop.top() + desktop.height();
    // A rectangle over an edge is first shifted inward and is cut only if it is wider than the
    // desktop. With a desktop of 0 to 1920, 1700 to 2067 becomes 1553 to 1920, still 367 wide; -50
    // to 317 becomes 0 to 367.
    if (r.Left < dl) {
        r.Right += dl - r.Left;
        r.Left = dl;
        r.Right = qMin(r.Right, dr);
    } else if (r.Right > dr) {
        r.Left = qMax(dl, r.Left - (r.Right - dr));
        r.Right = dr;
    }
    if (r.Top < dt) {
        r.Bottom += dt - r.Top;
        r.Top = dt;
        r.Bottom = qMin(r.Bottom, db);
    } else if (r.Bottom > db) {
        r.Top = qMax(dt, r.Top - (r.Bottom - db));
        r.Bottom = db;
    }
}

void TdlgAdvBaseNP::PosSaverSaving(TKroSaver* Sender)
{
    Sender->saveBool(QStringLiteral("Height Adjusted"), true);
    Sender->saveInteger(QStringLiteral("Last Screen Pixels per Inch"), ScreenInfo::current().pixelsPerInch);
}

std::exception_ptr TdlgAdvBaseNP::TakePendingError()
{
    // Leaves null behind, so one error is reported once.
    return std::exchange(pendingError_, nullptr);
}

bool TdlgAdvBaseNP::SettingsUsable() const
{
    // Without a settings file (or key) the dialog still opens, at its default place, and keeps
    // nothing.
    return PosSaver->Enabled() && (useIni_ ? !PosSaver->IniName().isEmpty() : !PosSaver->RegKey().isEmpty());
}

void TdlgAdvBaseNP::restorePlacement()
{
    if (!SettingsUsable())
        return;
    PosSaver->Loaded();
    try {
        PosSaver->Restore();
        // Set only after Restore succeeds. savePlacement checks it, so a failed restore does not
        // lead to stored values being overwritten.
        restored_ = true;
    } catch (...) {
        // The error goes to the runner; the box does not stay open for work that would be lost.
        pendingError_ = std::current_exception();
        // exec() shows the dialog before its event loop starts, so done() is put off until that
        // loop runs; called here at once, it would have no loop to end.
        QTimer::singleShot(0, this, [this] { done(mrCancel); });
    }
}

void TdlgAdvBaseNP::savePlacement()
{
    if (!restored_ || !SettingsUsable())
        return;
    // Cleared before saving, so one restore allows one save, even if that save fails.
    restored_ = false;
    try {
        PosSaver->Save();
    } catch (...) {
        if (!pendingError_)
            pendingError_ = std::current_exception();
    }
}

void TdlgAdvBaseNP::showEvent(QShowEvent* event)
{
    HelpSystem::initialize(helpFile_);
    afsDialog->ApplyStyle();
    currentStyle_ = afsDialog->Style();
    restorePlacement();
    // This block runs at the first show only. The size limits are lifted so that a stored size can
    // be applied whole.
    if (!activated_) {
        activated_ = true;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const TRect& placed = PosSaver->WindowPlacement.rcNormalPosition;
        const bool sized = placed.width() > 0 && placed.height() > 0;
        // The form is centred when nothing was restored or the stored size is empty: 400 wide on a
        // 1920-wide desktop, it goes to 760. A restored, usable size with UsePlacement() off takes
        // neither branch and leaves the form as it is.
        if (restored_ && sized && PosSaver->UsePlacement()) {
            PosSaver->ApplyPlacement(this);
        } else if (!restored_ || !sized) {
            const QRect desktop = ScreenInfo::desktop();
            move(desktop.left() + (desktop.width() - width()) / 2, desktop.top() + (desktop.height() - height()) / 2);
        }
    }
    // Fixing the size has to wait until the placement is applied, or the form would be locked at
    // its old size.
    if (borderStyle_ == bsDialog)
        setFixedSize(size());
    QDialog::showEvent(event);
}

void TdlgAdvBaseNP::hideEvent(QHideEvent* event)
{
    // A spontaneous hide comes from the window system, as when minimising, and is not the end of
    // the dialog, so nothing is saved.
    if (!event->spontaneous())
        savePlacement();
    QDialog::hideEvent(event);
}

void TdlgAdvBaseNP::closeEvent(QCloseEvent* event)
{
    HelpSystem::uninitialize();
    QDialog::closeEvent(event);
}

void TdlgAdvBaseNP::reject()
{
    // Qt sends Escape and the title bar's close button here, so both end with the same result as
    // the Cancel button.
    done(mrCancel);
}

void TdlgAdvBaseNP::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanels();
}

void TdlgAdvBaseNP::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        bool callHelp = false;
        FormHelp(helpContext_, callHelp);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgAdvBaseNP::LayoutPanels()
{
    pnlDialog->setGeometry(rect());
    pnlDlgMain->setGeometry(pnlDialog->rect());
    // OK and Cancel keep to the main panel's bottom right corner.
    const int gap = ScaleToScreen(8);
    const QRect main = pnlDlgMain->rect();
    btnCancel->move(main.width() - btnCancel->width() - gap, main.height() - btnCancel->height() - gap);
    btnOK->move(btnCancel->x() - btnOK->width() - gap, btnCancel->y());
}

// ---------------------------------------------------------------------------------------------

TdlgAdvBasePanelNP::TdlgAdvBasePanelNP(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvBasePanelNP"));
    pnlButtons = new TKroAdvGroupBox(pnlDialog);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetBorderVisible(false);
    btnOK->setParent(pnlButtons);
    btnCancel->setParent(pnlButtons);
    // setParent() hides a widget, so the buttons must be shown again.
    btnOK->show();
    btnCancel->show();
    setTabOrder(btnOK, btnCancel);
    pnlButtons->OnResize = [this](TSender sender) { pnlButtonsResize(sender); };
    resize(ScaleToScreen(275), ScaleToScreen(202));
    LayoutPanels();
}

void TdlgAdvBasePanelNP::SetButtonPanelAlign(TPanelAlign align, int designSize)
{
    align_ = align;
    panelSize_ = designSize;
    LayoutPanels();
}

// The base version is not called: it places the buttons in pnlDlgMain's coordinates, but here they
// belong to pnlButtons.
void TdlgAdvBasePanelNP::LayoutPanels()
{
    pnlDialog->setGeometry(rect());
    const QRect all = pnlDialog->rect();
    const int size = ScaleToScreen(panelSize_);
    if (align_ == alBottom) {
        pnlButtons->setGeometry(0, all.height() - size, all.width(), size);
        pnlDlgMain->setGeometry(0, 0, all.width(), all.height() - size);
    } else {
        pnlButtons->setGeometry(all.width() - size, 0, size, all.height());
        pnlDlgMain->setGeometry(0, 0, all.width() - size, all.height());
    }
    // Called directly as well, since setGeometry() with an unchanged size sends no resize event
    // although align_ may have changed.
    pnlButtonsResize(pnlButtons);
}

void TdlgAdvBasePanelNP::pnlButtonsResize(TSender)
{
    const int gap = ScaleToScreen(8);
    if (align_ == alBottom) {
        // OK gets its row first because Cancel copies it, then Cancel its column because OK is
        // placed from it. The sums expect equally wide buttons: with 72 each and an inner width of
        // 275, Cancel goes to 195 and OK to 115.
        btnOK->move(btnOK->x(), (pnlButtons->height() - btnOK->height()) / 2);
        btnCancel->move(pnlButtons->contentsRect().width() - btnOK->width() - gap, btnOK->y());
        btnOK->move(btnCancel->x() - btnCancel->width() - gap, btnOK->y());
    } else {
        btnOK->move((pnlButtons->width() - btnOK->width()) / 2, gap);
        btnCancel->move(btnOK->x(), btnOK->y() + btnOK->height() + gap);
    }
}

// ---------------------------------------------------------------------------------------------

TKroAdvBaseDlgNP::TKroAdvBaseDlgNP(QWidget* owner)
    : owner_(owner)
{
}

TKroAdvBaseDlgNP::~TKroAdvBaseDlgNP() = default;

void TKroAdvBaseDlgNP::SetForm(std::unique_ptr<TdlgAdvBaseNP> form)
{
    form_ = std::move(form);
}

void TKroAdvBaseDlgNP::InitDialog()
{
    TdlgAdvBaseNP* form = form_.get();
    if (!form)
        return;
    form->SetHelpContext(HelpContext);
    form->SetHelpFile(HelpFile);
    form->SetINIFile(GetINIFile());
    form->SetAppColor(AppColor);
    form->SetINISection(GetINISection());
    form->SetRegKey(GetRegKey());
    form->SetShowHints(ShowHints);
    form->SetUseINI(!GetUseRegistry());
    form->SetDialogCaption(Caption);
    form->OnMessageEvent
        = [this](const QString& caption, const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
              int helpContext, TMsgDlgBtn defaultButton, int& result, TSender) {
              // Starts from 0 so that a missing or silent handler gives a defined answer; the
              // handler sees the runner as sender, not the form.
              result = 0;
              if (OnMessageEvent)
                  OnMessageEvent(caption, message, type, buttons, helpContext, defaultButton, result, this);
          };
    if (font_)
        form->setFont(*font_);
    if (formStyler_) {
        form->DialogFormStyler()->SetEnabled(true);
        form->SetTheme(formStyler_->Style());
    }
}

int TKroAdvBaseDlgNP::Execute_Int()
{
    if (!form_)
        return mrCancel;
    InitDialog();
    int result = mrCancel;
    {
        ScreenCursorGuard cursor;
        result = form_->exec();
    }
    // Qt does not support exceptions leaving its event handlers, so errors from showing and hiding
    // are kept and thrown from here, after exec() returns.
    if (std::exception_ptr error = form_->TakePendingError())
        std::rethrow_exception(error);
    return result;
}

bool TKroAdvBaseDlgNP::Execute()
{
    return Execute_Int() == mrOk;
}

} // namespace zorvex
