/*
 * Runs the print preview window: a toolbar, a paper mock-up built from white panels, and a status
 * bar. The base class keeps the settings, lays the page out from printer metrics and margins, and
 * turns the picked scale into the region of the drawing to show. The derived class binds the draw
 * list engine, which reports the takeoff's extents and receives the button states just before a
 * sheet is printed. The engine must be set before settings are restored or job texts are given,
 * because those steps skip it while it is null. One busy flag keeps longer actions from
 * overlapping and the window from closing under them.
 */
#include "drawing_manager/frm_adv_print_prvw.h"

#include "drawing_manager/dlg_adv_margins.h"
#include "drawing_manager/dlg_adv_print_options.h"
#include "drawing_manager/frm_print_qr_a_port.h"
#include "drawing_manager/preview_glyphs.h"
#include "foundation/adv_base_dialog.h"
#include "foundation/pos_saver.h"
#include "foundation/screen_info.h"
#include "platform/core/exception.h"
#include "platform/help/help_system.h"
#include "takeoff_model/adv_custom_draw_list_vb.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_model/style_source.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QKeyEvent>

#include <algorithm>

#include <exception>

namespace zorvex {

namespace {

// The background must be filled explicitly, since a plain child widget otherwise shows its parent
// through and ignores the white palette. The parent owns the panel.
QWidget* whitePanel(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    return w;
}

// The object name also picks the glyph, so it has to be set before the icon is asked for. The
// toolbar owns the action.
QAction* toolAction(QToolBar* bar, const char* name, const QString& text, const QString& hint, bool checkable, bool down)
{
    QAction* a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setIcon(PreviewGlyph(a->objectName()));
    a->setToolTip(hint);
    a->setCheckable(checkable);
    a->setChecked(down);
    return a;
}

} // namespace

TfrmAdvPrintPrvw::TfrmAdvPrintPrvw(QWidget* parent)
    : QDialog(parent)
    , KroAdvMsgDlg(this)
{
    // Widgets come first, then the saver hooks, then the signal connections. The buttons' starting
    // states are therefore set before a handler is attached.
    setObjectName(QStringLiteral("frmAdvPrintPrvw"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pnlControl = new QToolBar(this);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlControl->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pnlControl->setIconSize(QSize(ScaleToScreen(20), ScaleToScreen(20)));
    sbPrint = toolAction(pnlControl, "sbPrint", QStringLiteral("Print"), QStringLiteral("Print"), false, false);
    sbPDF = toolAction(pnlControl, "sbPDF", QStringLiteral("PDF"), QStringLiteral("Print to file."), false, false);
    pnlControl->addSeparator();
    sbPrintSetup = toolAction(pnlControl, "sbPrintSetup", QStringLiteral("Setup"), QStringLiteral("Print Setup"), false, false);
    sbOptions = toolAction(pnlControl, "sbOptions", QStringLiteral("Options"), QStringLiteral("Print Options"), false, false);
    sbMargins = toolAction(pnlControl, "sbMargins", QStringLiteral("Margins"), QStringLiteral("Set Page Margins"), false, false);
    sbPort_Land = toolAction(pnlControl, "sbPort_Land", QStringLiteral("Landscape"),
        QStringLiteral("Toggle Portrait / Landscape"), true, false);
    sbFont = toolAction(pnlControl, "sbFont", QStringLiteral("Font"), QStringLiteral("Select Font"), false, false);
    pnlControl->addSeparator();
    sbRotCCW = toolAction(pnlControl, "sbRotCCW", QStringLiteral("\u21B6"), QStringLiteral("Rotate Counter Clockwise"), true, false);
    sbRotCW = toolAction(pnlControl, "sbRotCW", QStringLiteral("\u21B7"), QStringLiteral("Rotate Clockwise"), true, true);
    sbRotCCW->setEnabled(false);
    sbBorder = toolAction(pnlControl, "sbBorder", QStringLiteral("Border"), QStringLiteral("Show Border"), true, true);
    sbMeasurements = toolAction(pnlControl, "sbMeasurements", QStringLiteral("Measure"),
        QStringLiteral("Show Measurements"), true, true);
    sbStyles = toolAction(pnlControl, "sbStyles", QStringLiteral("Legend"), QStringLiteral("Show Style Legend"), true, false);
    cmbScale = new QComboBox(pnlControl);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    cmbScale->setToolTip(QStringLiteral("Select Scale"));
    // The width of 120 pixels is meant for 96 pixels per inch and grows with the screen: at 144 it
    // becomes 180.
    cmbScale->setMinimumWidth(ScreenInfo::current().pixelsPerInch * 120 / 96);
    pnlControl->addWidget(cmbScale);
    // The expanding empty widget takes up the free width and so pushes Help and Close to the right
    // end of the toolbar.
    auto* spacer = new QWidget(pnlControl);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pnlControl->addWidget(spacer);
    sbHelp = toolAction(pnlControl, "sbHelp", QStringLiteral("Help"), QStringLiteral("Help on Printing"), false, false);
    sbClose = toolAction(pnlControl, "sbClose", QStringLiteral("Close"), QStringLiteral("Close Preview Form"), false, false);
    column->addWidget(pnlControl);

    pnlPage = new QWidget(this);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    pnlMarginTop = whitePanel(pnlPage, "pnlMarginTop");
    pnlMarginBottom = whitePanel(pnlPage, "pnlMarginBottom");
    pnlMarginLeft = whitePanel(pnlPage, "pnlMarginLeft");
    pnlMarginRight = whitePanel(pnlPage, "pnlMarginRight");
    pnlPrintableArea = whitePanel(pnlPage, "pnlPrintableArea");
    column->addWidget(pnlPage, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 2);
    StatusBar1->addWidget(StatusPanel1, 1);
    column->addWidget(StatusBar1);

    // The saver calls these hooks when Initialize restores and when done saves. A derived class
    // that replaces them has to call RestoreSettings and SaveSettings itself.
    saver_ = new TKroSaver(this);
    saver_->Restoring = [this](TKroSaver*) { RestoreSettings(); };
    saver_->Saving = [this](TKroSaver*) { SaveSettings(); };
    saver_->SetRegKey(QStringLiteral("software\\kelvane\\Zorvex\\Preview"));
    // The dialog's own font is the starting value, and RestoreSettings falls back on it when no
    // print font is stored.
    printFont_ = font();

    // The buttons use triggered, which setChecked does not emit. Code can therefore set a button's
    // state without running its handler; guarded keeps exceptions from escaping into Qt's event
    // loop.
    connect(sbPrint, &QAction::triggered, this, [this] { guarded([this] { sbPrintClick(); }); });
    connect(sbPDF, &QAction::triggered, this, [this] { guarded([this] { sbPDFClick(); }); });
    connect(sbPrintSetup, &QAction::triggered, this, [this] { guarded([this] { sbPrintSetupClick(); }); });
    connect(sbOptions, &QAction::triggered, this, [this] { guarded([this] { sbOptionsClick(); }); });
    connect(sbMargins, &QAction::triggered, this, [this] { guarded([this] { sbMarginsClick(); }); });
    connect(sbPort_Land, &QAction::triggered, this, [this] { guarded([this] { sbPort_LandClick(); }); });
    connect(sbFont, &QAction::triggered, this, [this] { guarded([this] { sbFontClick(); }); });
    connect(sbRotCCW, &QAction::triggered, this, [this] { guarded([this] { sbRotCCWClick(); }); });
    connect(sbRotCW, &QAction::triggered, this, [this] { guarded([this] { sbRotCWClick(); }); });
    connect(sbBorder, &QAction::triggered, this, [this] { guarded([this] { sbBorderClick(); }); });
    connect(sbMeasurements, &QAction::triggered, this, [this] { guarded([this] { sbMeasurementsClick(); }); });
    connect(sbStyles, &QAction::triggered, this, [this] { guarded([this] { sbStylesClick(); }); });
    connect(sbHelp, &QAction::triggered, this, [this] { sbHelpClick(); });
    connect(sbClose, &QAction::triggered, this, [this] { close(); });
    // The activated signal comes only from a choice by the user. Filling the list or setting its
    // index from code does not rescale the drawing.
    connect(cmbScale, qOverload<int>(&QComboBox::activated), this, [this] { guarded([this] { cmbScaleClick(); }); });
    cmbScale->installEventFilter(this);
}

TfrmAdvPrintPrvw::~TfrmAdvPrintPrvw() = default;

// The sources are tried in order: the override, the printer at PrinterIndex, then the system's
// default printer. An index outside the list counts as no choice and falls through to the default.
TKroPrinterDescription TfrmAdvPrintPrvw::PrinterMetrics() const
{
    if (PrinterOverride)
        return *PrinterOverride;
    QPrinter printer(QPrinter::HighResolution);
    const QStringList names = PrinterNames();
    if (PrinterIndex >= 0 && PrinterIndex < names.size()) {
        printer.setPrinterName(names[PrinterIndex]);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // Without a printer the sheet can only be exported, and an export is laid out on paper of
        // its own: the preview shows that page, so that the sheet is printed at the scale shown.
        return TKroPrinterDescription();
    }
    // The metrics are taken upright whatever the printer's own setting, because LayoutPage passes
    // the wanted orientation to the layout separately.
    printer.setPageOrientation(QPageLayout::Portrait);
    return TfrmPrintQR_A_Port::Describe(printer);
}

// PrinterIndex is a position in this list, so a replacement given through OnListPrinters also
// decides which printer the index means.
QStringList TfrmAdvPrintPrvw::PrinterNames() const
{
    if (OnListPrinters)
        return OnListPrinters();
    QStringList names;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        names.append(info.printerName());
    return names;
}

void TfrmAdvPrintPrvw::ChoosePrinter(const QString& Name)
{
    // An empty name and a name not in the list both give -1, which leaves the earlier choice as it
    // was.
    const int index = Name.isEmpty() ? -1 : int(PrinterNames().indexOf(Name));
    if (index >= 0)
        PrinterIndex = index;
}

// Until an engine is set, the setters for job, location and titles below drop their values
// silently, so this call has to come before them.
void TfrmAdvPrintPrvw::SetDrawlist(TKroAdvCustomDrawListVB* Value)
{
    drawlist_ = Value;
    if (drawlist_)
        BindPrintPreview(*drawlist_, *this);
}

// Sets the takeoff's own factor and the factor in use together, replacing zero by 1. A scale
// picked later must go through choosePrintFactor, which changes only the second.
void TfrmAdvPrintPrvw::SetPrintFactor(double Value)
{
    toFactor_ = Value == 0 ? 1 : Value;
    printFactor_ = toFactor_;
}

void TfrmAdvPrintPrvw::choosePrintFactor(double Value)
{
    // The region of every later scale is measured against the takeoff's own factor.
    const double takeoff = toFactor_;
    // This call overwrites both factors, so the takeoff's is put back afterwards. With a takeoff
    // at 48 and a pick of 96, printFactor_ becomes 96 and toFactor_ stays 48.
    SetPrintFactor(Value);
    toFactor_ = takeoff;
}

// Reads the button instead of rotated_; the two rotate handlers keep both in step.
bool TfrmAdvPrintPrvw::Rotated() const
{
    return sbRotCCW->isChecked();
}

// The enabled state of the legend button is itself the setting, with no field beside it. It has to
// be set before Initialize, because RestoreSettings reads the stored legend choice only while the
// button is enabled.
bool TfrmAdvPrintPrvw::UseStyles() const
{
    return sbStyles->isEnabled();
}

void TfrmAdvPrintPrvw::SetUseStyles(bool Value)
{
    sbStyles->setEnabled(Value);
}

// The argument is ignored: the engine is told false in either case, as it is again after the
// options dialog.
void TfrmAdvPrintPrvw::SetPrintMetaFiles(bool)
{
    if (drawlist_)
        drawlist_->PrintMetaFiles = false;
}

void TfrmAdvPrintPrvw::SetJob(const QString& Value)
{
    if (drawlist_)
        drawlist_->Job = Value;
}

void TfrmAdvPrintPrvw::SetLocation(const QString& Value)
{
    if (drawlist_)
        drawlist_->Location = Value;
}

void TfrmAdvPrintPrvw::SetMeasurement(const QString& Value)
{
    if (drawlist_)
        drawlist_->Measurement = Value;
}

void TfrmAdvPrintPrvw::SetAppProgram(const QString& Value)
{
    if (drawlist_)
        drawlist_->AppProgram = Value;
}

void TfrmAdvPrintPrvw::SetReportTitles(const QString& Title1, const QString& Title2, const QString& Title3)
{
    if (!drawlist_)
        return;
    drawlist_->ReportTitle1 = Title1;
    drawlist_->ReportTitle2 = Title2;
    drawlist_->ReportTitle3 = Title3;
}

QString TfrmAdvPrintPrvw::INIFile() const { return saver_->IniName(); }
void TfrmAdvPrintPrvw::SetINIFile(const QString& Value) { saver_->SetIniName(Value); }
QString TfrmAdvPrintPrvw::INISection() const { return saver_->IniSection(); }
void TfrmAdvPrintPrvw::SetINISection(const QString& Value) { saver_->SetIniSection(Value); }
// INI file and registry are one switch in the saver, so this is its plain inverse and the two
// can't both be on.
bool TfrmAdvPrintPrvw::UseINI() const { return !saver_->UseRegistry(); }
void TfrmAdvPrintPrvw::SetUseINI(bool Value) { saver_->SetUseRegistry(!Value); }

void TfrmAdvPrintPrvw::SetMargins(const TKroPreviewMargins& Value)
{
    margins_ = Value;
    // The bottom margin follows the right one, and a Bottom passed in is discarded: Right 0.75
    // gives Bottom 0.75. That is why the settings and the margin dialog handle only three margins.
    margins_.Bottom = margins_.Right;
}

// A handler in OnMessageEvent replaces the message box entirely. If it leaves the result alone,
// the caller gets 0.
int TfrmAdvPrintPrvw::Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    if (OnMessageEvent) {
        int result = 0;
        OnMessageEvent(Caption, Text, Type, Buttons, 0, mbOK, result, this);
        return result;
    }
    return KroAdvMsgDlg.KroMessageDlg(Caption, Text, Type, Buttons, 0);
}

void TfrmAdvPrintPrvw::guarded(const std::function<void()>& Handler)
{
    // Exception brings its text as a ready string, while the text of a standard exception is read
    // as UTF-8. Both end in an error message and the window stays open; other thrown types pass
    // through.
    try {
        Handler();
    } catch (const Exception& e) {
        Message(QString(), e.message(), mtError, mbOKOnly);
    } catch (const std::exception& e) {
        Message(QString(), QString::fromUtf8(e.what()), mtError, mbOKOnly);
    }
}

// The setup, options, margins and font dialogs all run through here, so OnRunDialog can answer for
// them without showing anything. Its result is compared with mrOk like that of exec.
int TfrmAdvPrintPrvw::runDialog(QDialog& Dialog)
{
    if (OnRunDialog)
        return OnRunDialog(Dialog);
    return Dialog.exec();
}

// Runs the work unless another section is already running; then it returns false and the work is
// dropped, not queued. While the flag is set, done also refuses to close the window.
bool TfrmAdvPrintPrvw::busySection(const std::function<void()>& Work)
{
    if (btnBusy_)
        return false;
    btnBusy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor and clears the flag even when the work throws. Without
    // it, one failed action would leave the window busy and impossible to close.
    struct Release {
        bool& busy;
        ~Release()
        {
            QApplication::restoreOverrideCursor();
            busy = false;
        }
    } release { btnBusy_ };
    Work();
    return true;
}

void TfrmAdvPrintPrvw::Initialize()
{
    // Restoring needs a source, either a named INI file or the registry. With neither, the values
    // from construction stay in force.
    if (!saver_->IniName().isEmpty() || saver_->UseRegistry())
        saver_->Restore();
    printerPortrait_ = true;
}

void TfrmAdvPrintPrvw::PrintClear()
{
    if (drawlist_)
        drawlist_->Clear();
}

void TfrmAdvPrintPrvw::RestoreSettings()
{
    sbBorder->setChecked(saver_->restoreBool(QStringLiteral("Draw Borders"), true));
    // Without styles the legend is switched off whatever is stored. SaveSettings then leaves the
    // stored choice untouched, so it returns once styles are in use again.
    if (sbStyles->isEnabled())
        sbStyles->setChecked(saver_->restoreBool(QStringLiteral("Style Legend"), false));
    else
        sbStyles->setChecked(false);
    portrait_ = saver_->restoreBool(QStringLiteral("Portrait Orientation"), true);
    sbPort_Land->setChecked(!portrait_);
    TKroFont stored;
    stored.Name = printFont_.family();
    // A font sized in pixels reports a point size of -1, so 10 stands in as the default size.
    stored.Size = printFont_.pointSize() > 0 ? printFont_.pointSize() : 10;
    stored.Color = 0;
    // The current font is passed as the default text, so a missing entry changes nothing.
    StringToFont(stored, saver_->restoreString(QStringLiteral("Print Font"), FontToString(stored)));
    printFont_.setFamily(stored.Name);
    // Only sizes from 1 to 999 are taken over. Qt needs a positive point size, and SaveSettings
    // can write -1 for a font sized in pixels.
    if (stored.Size > 0 && stored.Size < 1000)
        printFont_.setPointSize(stored.Size);
    printFont_.setBold(stored.Style.Bold);
    printFont_.setItalic(stored.Style.Italic);
    if (drawlist_) {
        drawlist_->StyleLegendLocation = saver_->restoreInteger(QStringLiteral("Style Legend Location"), 1);
        // Stored numbers may have been edited by hand, so they are forced into range: 7 decimals
        // become 4, while a separator outside 0 to 2 falls back to 0.
        drawlist_->NumDecimals = std::clamp(saver_->restoreInteger(QStringLiteral("Decimal Places"), 2), 0, 4);
        const int sep = saver_->restoreInteger(QStringLiteral("Thousands Seperator"), 0);
        drawlist_->SetDecimalSeparator(sep >= 0 && sep <= 2 ? sep : 0);
    }
    // Text that does not give a margin falls back to 0.5. Bottom is left out here because
    // SetMargins fills it from Right.
    TKroPreviewMargins m;
    m.Top = MarginFromText(saver_->restoreString(QStringLiteral("Top Margin"), QStringLiteral("0.5")), 0.5);
    m.Left = MarginFromText(saver_->restoreString(QStringLiteral("Left Margin"), QStringLiteral("0.5")), 0.5);
    m.Right = MarginFromText(saver_->restoreString(QStringLiteral("Right Margin"), QStringLiteral("0.5")), 0.5);
    SetMargins(m);
}

// The entry names must match those in RestoreSettings letter for letter, "Seperator" included; a
// changed spelling on either side would lose the values users have stored.
void TfrmAdvPrintPrvw::SaveSettings()
{
    saver_->saveBool(QStringLiteral("Draw Borders"), sbBorder->isChecked());
    if (sbStyles->isEnabled())
        saver_->saveBool(QStringLiteral("Style Legend"), sbStyles->isChecked());
    saver_->saveBool(QStringLiteral("Portrait Orientation"), portrait_);
    TKroFont stored;
    stored.Name = printFont_.family();
    stored.Size = printFont_.pointSize();
    stored.Color = 0;
    stored.Style.Bold = printFont_.bold();
    stored.Style.Italic = printFont_.italic();
    saver_->saveString(QStringLiteral("Print Font"), FontToString(stored));
    if (drawlist_) {
        saver_->saveInteger(QStringLiteral("Style Legend Location"), drawlist_->StyleLegendLocation);
        saver_->saveInteger(QStringLiteral("Decimal Places"), drawlist_->NumDecimals);
        saver_->saveInteger(QStringLiteral("Thousands Seperator"), drawlist_->DecimalSeparator());
    }
    saver_->saveString(QStringLiteral("Top Margin"), MarginToText(margins_.Top));
    saver_->saveString(QStringLiteral("Left Margin"), MarginToText(margins_.Left));
    saver_->saveString(QStringLiteral("Right Margin"), MarginToText(margins_.Right));
}

TKroPrinterMargins TfrmAdvPrintPrvw::PrinterMargins()
{
    // The values are positional, in the order left, right, top, bottom. Swapping two of them would
    // still compile.
    return TKroPrinterMargins { margins_.Left, margins_.Right, margins_.Top, margins_.Bottom };
}

QString TfrmAdvPrintPrvw::PointText(int StyleIndex)
{
    TKroStyleSource* styles = drawlist_ ? drawlist_->StyleControl() : nullptr;
    if (!styles)
        return QString();
    // The style source has one current style, which is moved only long enough to read the text and
    // then put back, so its other users find their selection unchanged.
    const int keep = styles->StyleIndex();
    styles->SetStyleIndex(StyleIndex);
    const QString text = styles->PointText();
    styles->SetStyleIndex(keep);
    return text;
}

// Top and bottom strips span the whole paper width, while the side strips fill the height between
// them. With side strips of 40, top and bottom of 50 and an area of 600 by 800, the paper is 680
// by 900, the right strip starts at 640 and the bottom one at 850.
bool TfrmAdvPrintPrvw::applyLayoutToWidgets()
{
    const TKroPageLayout& l = layout_;
    const QSize area = l.PrintableArea;
    // A printer driver reporting absurd metrics must not overflow the sums; widgets cannot be
    // larger than QWIDGETSIZE_MAX anyway.
    const auto sum = [](qint64 a, qint64 b, qint64 c) {
        // The terms are added in 64 bits and limited before the result is narrowed to int.
        return int(std::clamp<qint64>(a + b + c, 0, QWIDGETSIZE_MAX));
    };
    const QSize paper(sum(l.PanelLeft, area.width(), l.PanelRight), sum(l.PanelTop, area.height(), l.PanelBottom));
    pnlPage->setFixedSize(paper);
    pnlMarginTop->setGeometry(0, 0, paper.width(), l.PanelTop);
    pnlMarginBottom->setGeometry(0, paper.height() - l.PanelBottom, paper.width(), l.PanelBottom);
    pnlMarginLeft->setGeometry(0, l.PanelTop, l.PanelLeft, area.height());
    pnlMarginRight->setGeometry(paper.width() - l.PanelRight, l.PanelTop, l.PanelRight, area.height());
    pnlPrintableArea->setGeometry(l.PanelLeft, l.PanelTop, area.width(), area.height());
    StatusPanel1->setText(l.PaperText);
    return true;
}

// Must run again after a change of printer, margins or orientation. Callers then recompute the
// source rectangle and redraw, since the shown region depends on the page size and the
// screen-to-print ratio set here.
void TfrmAdvPrintPrvw::LayoutPage()
{
    const TKroPrinterDescription printer = PrinterMetrics();
    TKroPreviewWindow window;
    const ScreenMetrics screen = ScreenInfo::current();
    window.ScreenWidth = screen.width;
    window.ScreenHeight = screen.height;
    window.ChromeWidth = 0;
    // The height used by toolbar and status bar is reported to the layout, so that the page is
    // sized for what remains of the screen.
    window.ChromeHeight = pnlControl->sizeHint().height() + StatusBar1->sizeHint().height();
    layout_ = LayoutPreviewPage(printer, margins_, portrait_, sbPort_Land->isEnabled(), window);
    iPPIX_ = layout_.PPIX;
    iPPIY_ = layout_.PPIY;
    pageWidth_ = layout_.PageWidth;
    pageHeight_ = layout_.PageHeight;
    scrnToPrnt_ = layout_.ScrnToPrnt;
    applyLayoutToWidgets();
    // The window never gets narrower than the toolbar wants, so a small or upright page does not
    // push buttons out of view.
    resize(std::max(layout_.WindowWidth, pnlControl->sizeHint().width()), layout_.WindowHeight);
}

void TfrmAdvPrintPrvw::FillScaleList()
{
    // Only a pointer to the table is kept, and the rows depend on printUnits_. A change of units
    // therefore needs this method to run again.
    scaleArray_ = &ScaleTableForUnits(printUnits_);
    cmbScale->clear();
    cmbScale->addItems(ScaleListNames(*scaleArray_));
    // No row counts as applied yet, so even a pick of the first row takes effect.
    oldIndex_ = -1;
}

void TfrmAdvPrintPrvw::cmbScaleClick()
{
    if (btnBusy_ || !scaleArray_)
        return;
    busySection([this] {
        // The row is looked up by the shown text, not by its position in the list.
        const TScaleInfo row = ScaleRowNamed(*scaleArray_, cmbScale->currentText());
        if (cmbScale->currentIndex() == oldIndex_)
            return;
        TFRect source;
        ApplyPrintScale(source, row.Factor);
        UpdateDrawingView(source);
        // The measurement button is disabled in showEvent when the drawing has several scales; no
        // single scale text would be true for the sheet then.
        printScale_ = sbMeasurements->isEnabled() ? row.Scale : QStringLiteral("Multiple");
        choosePrintFactor(row.Factor);
        // Recorded last: if a step above throws, the row does not count as applied and picking it
        // again repeats the work.
        oldIndex_ = cmbScale->currentIndex();
    });
}

void TfrmAdvPrintPrvw::CheckPrintFont()
{
    // Family names are compared without regard to case. A font missing on this machine, perhaps
    // restored from another one's settings, is reported and replaced by Arial.
    if (QFontDatabase::families().contains(printFont_.family(), Qt::CaseInsensitive))
        return;
    Message(QStringLiteral("Invalid Font"),
        QStringLiteral("The selected font (") + printFont_.family()
            + QStringLiteral(") is not supported. Please select a different font."),
        mtError, mbOKOnly);
    printFont_.setFamily(QStringLiteral("Arial"));
}

void TfrmAdvPrintPrvw::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window
    // returns. Rebuilding then would throw away the chosen scale.
    if (event->spontaneous())
        return;
    // Only the printed drawing's cells decide: other drawings of the project, scaled or not, print
    // elsewhere.
    if (drawlist_ && drawlist_->DrawingList() && drawlist_->DrawingList()->MultipleScales()) {
        sbMeasurements->setEnabled(false);
        sbMeasurements->setChecked(false);
    }
    // The list has to be filled before the engine reports its extents, because PreviewExtents
    // looks its starting scale up in it.
    FillScaleList();
    sbPrint->setEnabled(true);
    sbPDF->setEnabled(true);
    LayoutPage();
    CheckPrintFont();
}

void TfrmAdvPrintPrvw::done(int Result)
{
    // Close button, Escape and accepting all arrive here, so the settings are saved whatever the
    // result. While work is running the request is ignored.
    if (btnBusy_)
        return;
    if (!saver_->IniName().isEmpty() || saver_->UseRegistry()) {
        try {
            saver_->Save();
        } catch (const std::exception&) {
            // Settings that cannot be written are not worth keeping the window open for.
        }
    }
    QDialog::done(Result);
}

bool TfrmAdvPrintPrvw::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over the focused scale list steps to the previous (down) or next (up) scale and
    // applies it as a click does.
    if (watched == cmbScale && event->type() == QEvent::Wheel) {
        // Swallows the wheel when the list lacks focus, so that scrolling across the toolbar does
        // not change the scale by accident.
        if (!cmbScale->hasFocus())
            return true;
        const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? -1 : 1;
        // The index stops at both ends instead of wrapping. At an end it stays the same, and
        // cmbScaleClick then finds nothing to do.
        const int index = std::clamp(cmbScale->currentIndex() + step, 0, std::max(0, cmbScale->count() - 1));
        // Setting the index from code does not emit activated, so the click handler is called
        // directly below.
        cmbScale->setCurrentIndex(index);
        cmbScaleClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAdvPrintPrvw::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        sbHelpClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAdvPrintPrvw::sbPrintClick()
{
    PrintPages(false, QString());
}

void TfrmAdvPrintPrvw::sbPDFClick()
{
    QString file;
    if (OnSavePDFName)
        file = OnSavePDFName();
    else
        file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF Output File"), QString(),
            QStringLiteral("PDF Files (*.pdf)"));
    // An empty name means the user cancelled, and nothing is printed.
    if (file.isEmpty())
        return;
    // Only a name without an extension is completed: "plan" becomes "plan.pdf", while a name that
    // has one is used as given.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    if (drawlist_)
        drawlist_->CompressPDF = compressPDF_;
    PrintPages(true, file);
}

void TfrmAdvPrintPrvw::sbPrintSetupClick()
{
    if (btnBusy_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    const QStringList names = PrinterNames();
    // The dialog opens on the printer chosen earlier; without a valid index it shows the default
    // one.
    if (PrinterIndex >= 0 && PrinterIndex < names.size())
        printer.setPrinterName(names[PrinterIndex]);
    QPrintDialog dialog(&printer, this);
    if (runDialog(dialog) == mrOk)
        ChoosePrinter(printer.printerName());
    sbPrint->setEnabled(true);
    sbPDF->setEnabled(true);
    sbPort_Land->setEnabled(printerPortrait_);
    // The page is laid out again even after a cancel. ApplyPrintScale then fills the rectangle for
    // the factor in use, so the scale survives the change of printer.
    LayoutPage();
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

void TfrmAdvPrintPrvw::sbOptionsClick()
{
    if (btnBusy_ || !drawlist_)
        return;
    TdlgAdvPrintOptions dialog(this);
    dialog.SetINIFile(INIFile());
    dialog.SetHelpFile(HelpFile);
    dialog.SetUseINI(UseINI());
    dialog.SetCompressPDF(compressPDF_);
    dialog.SetDecimalPlaces(drawlist_->NumDecimals);
    dialog.SetDecimalSeparator(drawlist_->DecimalSeparator());
    dialog.SetPrintStyle_2nd(printStyle_2nd_);
    dialog.SetStyleLegendLocation(drawlist_->StyleLegendLocation);
    dialog.SetTheme(Theme);
    // A cancel leaves everything as it was, since the dialog worked on copies of the values.
    if (runDialog(dialog) != mrOk)
        return;
    drawlist_->NumDecimals = dialog.DecimalPlaces();
    drawlist_->SetDecimalSeparator(dialog.DecimalSeparator());
    drawlist_->StyleLegendLocation = dialog.StyleLegendLocation();
    // These two options live in the window, not in the engine, and reach it in PrintSheet.
    printStyle_2nd_ = dialog.PrintStyle_2nd();
    compressPDF_ = dialog.CompressPDF();
    drawlist_->PrintMetaFiles = false;
    RefreshPreview();
}

void TfrmAdvPrintPrvw::sbMarginsClick()
{
    if (btnBusy_)
        return;
    const TKroPrinterDescription printer = PrinterMetrics();
    TdlgAdvMargins dialog(this);
    dialog.SetINIFile(INIFile());
    dialog.SetHelpFile(HelpFile);
    dialog.SetHelpContext(MarginDialogHelpContext);
    dialog.SetUseINI(UseINI());
    dialog.setFont(font());
    // The dialog gets the printer's resolution and its unprintable offsets along with the margins,
    // all read afresh for the current printer.
    dialog.PPIX = printer.ResolutionX;
    dialog.PPIY = printer.ResolutionY;
    dialog.Offset_L = printer.OffsetLeft;
    dialog.OffSet_T = printer.OffsetTop;
    dialog.OffSet_B = printer.OffsetBottom;
    dialog.Offset_R = printer.OffsetRight;
    dialog.SetMargin_L(margins_.Left);
    dialog.SetMargin_T(margins_.Top);
    dialog.SetMargin_R(margins_.Right);
    dialog.SetTheme(Theme);
    if (runDialog(dialog) == mrOk) {
        TKroPreviewMargins m;
        m.Left = dialog.Margin_L();
        m.Top = dialog.Margin_T();
        m.Right = dialog.Margin_R();
        SetMargins(m);
        // Margins are written as soon as they are accepted instead of waiting for the window to
        // close. This applies only with a named INI file, and a successful OpenFiles is paired
        // with closeFiles.
        if (!saver_->IniName().isEmpty() && saver_->OpenFiles()) {
            saver_->saveString(QStringLiteral("Top Margin"), MarginToText(margins_.Top));
            saver_->saveString(QStringLiteral("Left Margin"), MarginToText(margins_.Left));
            saver_->saveString(QStringLiteral("Right Margin"), MarginToText(margins_.Right));
            saver_->closeFiles(true);
        }
    } else if (!saver_->IniName().isEmpty() && saver_->OpenFiles()) {
        // After a cancel the margins are read back from the INI file, so the window returns to the
        // stored values, or to 0.5 where there are none.
        TKroPreviewMargins m;
        m.Top = MarginFromText(saver_->restoreString(QStringLiteral("Top Margin"), QStringLiteral("0.5")), 0.5);
        m.Left = MarginFromText(saver_->restoreString(QStringLiteral("Left Margin"), QStringLiteral("0.5")), 0.5);
        m.Right = MarginFromText(saver_->restoreString(QStringLiteral("Right Margin"), QStringLiteral("0.5")), 0.5);
        saver_->closeFiles(true);
        SetMargins(m);
    }
    LayoutPage();
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

void TfrmAdvPrintPrvw::sbPort_LandClick()
{
    if (btnBusy_)
        return;
    portrait_ = !portrait_;
    // The button shows landscape, the opposite of the field, and is set from portrait_ so that the
    // field stays the one source.
    sbPort_Land->setChecked(!portrait_);
    LayoutPage();
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

void TfrmAdvPrintPrvw::sbFontClick()
{
    if (btnBusy_)
        return;
    QFontDialog dialog(printFont_, this);
    if (runDialog(dialog) == mrOk)
        printFont_ = dialog.selectedFont();
    // Checked after a cancel too, so an unavailable font kept from before is replaced as well.
    CheckPrintFont();
}

void TfrmAdvPrintPrvw::sbRotCCWClick()
{
    if (btnBusy_)
        return;
    // A click on the button that is already down would release it, so both states are set outright
    // to keep exactly one pressed.
    sbRotCCW->setChecked(true);
    sbRotCW->setChecked(false);
    // Turning happens only on a real change; a second click on the same button must not turn the
    // drawing again. The flag is set first, so RotateDrawing already sees the new state.
    if (!rotated_) {
        rotated_ = true;
        RotateDrawing();
    }
}

void TfrmAdvPrintPrvw::sbRotCWClick()
{
    if (btnBusy_)
        return;
    sbRotCW->setChecked(true);
    sbRotCCW->setChecked(false);
    if (rotated_) {
        rotated_ = false;
        UnrotateDrawing();
    }
}

void TfrmAdvPrintPrvw::sbBorderClick()
{
    // Nothing is stored here: the button itself is the setting, and PrintSheet reads it when the
    // sheet is made.
    busySection([this] { RefreshPreview(); });
}

void TfrmAdvPrintPrvw::sbMeasurementsClick()
{
    busySection([this] { RefreshPreview(); });
}

void TfrmAdvPrintPrvw::sbStylesClick()
{
    RefreshPreview();
}

void TfrmAdvPrintPrvw::sbHelpClick()
{
    HelpSystem::showContext(HelpFile, 5500);
}

// ---------------------------------------------------------------------------------------------

TfrmAdvPrintPrvwOS::TfrmAdvPrintPrvwOS(QWidget* parent)
    : TfrmAdvPrintPrvw(parent)
{
    setObjectName(QStringLiteral("frmAdvPrintPrvwOS"));
    setWindowTitle(QStringLiteral("Zorvex Print Preview"));
    sbPDF->setToolTip(QStringLiteral("Print to PDF file."));
    sbDrawing = new QAction(QStringLiteral("Drawing"), pnlControl);
    sbDrawing->setObjectName(QStringLiteral("sbDrawing"));
    sbDrawing->setIcon(PreviewGlyph(sbDrawing->objectName()));
    sbDrawing->setToolTip(QStringLiteral("Show Drawing"));
    sbDrawing->setCheckable(true);
    sbDrawing->setChecked(true);
    sbTakeoff = new QAction(QStringLiteral("Takeoff"), pnlControl);
    sbTakeoff->setObjectName(QStringLiteral("sbTakeoff"));
    sbTakeoff->setIcon(PreviewGlyph(sbTakeoff->objectName()));
    sbTakeoff->setToolTip(QStringLiteral("Show Takeoff"));
    sbTakeoff->setCheckable(true);
    sbTakeoff->setChecked(true);
    // Both are inserted before the legend button, which gives the order Drawing, Takeoff, Legend.
    pnlControl->insertAction(sbStyles, sbDrawing);
    pnlControl->insertAction(sbStyles, sbTakeoff);
    // Both buttons share the border handler, because it does no more than refresh the preview
    // under the busy flag.
    connect(sbDrawing, &QAction::triggered, this, [this] { guarded([this] { sbBorderClick(); }); });
    connect(sbTakeoff, &QAction::triggered, this, [this] { guarded([this] { sbBorderClick(); }); });
    // These hooks replace the ones from the base constructor, so the common settings are handled
    // first by an explicit call. Without it, only the two button states would be restored or
    // saved.
    saver_->Restoring = [this](TKroSaver* s) {
        RestoreSettings();
        sbDrawing->setChecked(s->restoreBool(QStringLiteral("Show Drawing"), true));
        sbTakeoff->setChecked(s->restoreBool(QStringLiteral("Show Takeoff"), true));
    };
    saver_->Saving = [this](TKroSaver* s) {
        SaveSettings();
        s->saveBool(QStringLiteral("Show Drawing"), sbDrawing->isChecked());
        s->saveBool(QStringLiteral("Show Takeoff"), sbTakeoff->isChecked());
    };
}

// Needs drawlist_ to be set already. The callbacks capture this window, so the engine must not
// fire them after the window is gone.
void TfrmAdvPrintPrvwOS::bindEngine()
{
    if (!drawlist_)
        return;
    drawlist_->OnPreview = [this](double a, double b, double c, double d, TSender) { PreviewExtents(a, b, c, d); };
    drawlist_->OnChangeCell = [this](TSender) { SyncDrawListView(); };
    // Only a note is made here; showEvent closes the window later, once the engine's call has
    // returned.
    drawlist_->OnCloseOwner = [this](TSender) { nothingToPrint_ = true; };
}

void TfrmAdvPrintPrvwOS::SetPrintFactor(double Value)
{
    TfrmAdvPrintPrvw::SetPrintFactor(Value);
    if (drawlist_) {
        const double adjust = PrintAdjustFactor(Value, printUnits_);
        // Both axes get the same adjustment, so a separate vertical factor has to be set after
        // this call or it is overwritten.
        drawlist_->SetAdjFactor(adjust);
        drawlist_->SetAdjFactorY(adjust);
    }
}

void TfrmAdvPrintPrvwOS::SetPrintFactorY(double Value)
{
    TfrmAdvPrintPrvw::SetPrintFactorY(Value);
    if (drawlist_)
        drawlist_->SetAdjFactorY(PrintAdjustFactor(Value, printUnits_));
}

void TfrmAdvPrintPrvwOS::PrintAppend(const QString& Buffer, const QString& AppendCell)
{
    if (drawlist_)
        drawlist_->Append(Buffer, AppendCell);
}

void TfrmAdvPrintPrvwOS::PreviewExtents(double dMinX, double dMinY, double dMaxX, double dMaxY)
{
    // The view is centred on the middle of the takeoff: extents from 0 to 120 and 0 to 80 give the
    // point (60, 40).
    centerPoint_ = TKroRealPoint { (dMinX + dMaxX) / 2, (dMinY + dMaxY) / 2 };
    const double fit = FitScale(dMinX, dMinY, dMaxX, dMaxY);
    if (drawlist_)
        drawlist_->PrintMeasure = sbMeasurements->isChecked();
    // The extents may be reported before the window has filled its scale list, so the table is
    // fetched here if needed.
    if (!scaleArray_)
        scaleArray_ = &ScaleTableForUnits(printUnits_);
    // The scale that would just fit is exchanged for a row of the table, so the preview opens on a
    // scale the user can also pick.
    const TScaleInfo start = StartingScale(*scaleArray_, fit);
    TFRect source;
    SourceRectForScale(source, centerPoint_.X, centerPoint_.Y, start.Factor);
    UpdateDrawingView(source);
    printScale_ = sbMeasurements->isEnabled() ? start.Scale : QStringLiteral("Multiple");
    choosePrintFactor(start.Factor);
    // If the text is not in the list, the index is -1: no row is selected, and the next pick is
    // applied whatever it is.
    oldIndex_ = cmbScale->findText(start.Scale);
    cmbScale->setCurrentIndex(oldIndex_);
}

void TfrmAdvPrintPrvwOS::sbMeasurementsClick()
{
    // The engine has to know the new state before the refresh draws from it.
    if (drawlist_)
        drawlist_->PrintMeasure = sbMeasurements->isChecked();
    RefreshPreview();
}

void TfrmAdvPrintPrvwOS::cmbScaleClick()
{
    // Compared before the base handler runs, because that handler updates oldIndex_ and would hide
    // the change.
    const bool changed = cmbScale->currentIndex() != oldIndex_;
    TfrmAdvPrintPrvw::cmbScaleClick();
    if (changed)
        SyncDrawListView();
}

void TfrmAdvPrintPrvwOS::PrintSheet(bool Export, const QString& FileName, int OriginX, int OriginY)
{
    if (!drawlist_)
        return;
    // The button states are copied into the engine for each sheet, so the print matches the
    // toolbar at this moment. Everything has to be in place before NewPrint at the end.
    drawlist_->PrintBorders = sbBorder->isChecked();
    // A print-drawing handler also places the view on the page, so it runs whatever the drawing
    // button says and draws the drawing only while it is down.
    auto* os = dynamic_cast<TKroAdvDrawListOS*>(drawlist_);
    drawlist_->PrintDrawing = (os && os->OnPrintDrawing) || (sbDrawing->isChecked() && sbDrawing->isEnabled());
    drawlist_->PrintTakeoff = sbTakeoff->isChecked();
    drawlist_->PrintMeasure = sbMeasurements->isChecked();
    drawlist_->PrintLandscape = !portrait_;
    drawlist_->PrintStyle_2nd = printStyle_2nd_;
    // Being checked is not enough: the legend prints only while styles are in use, which the
    // enabled state tells.
    drawlist_->PrintStyleLegend = sbStyles->isEnabled() && sbStyles->isChecked();
    drawlist_->PrintMarkup = true;
    drawlist_->CompressPDF = compressPDF_;
    if (PrinterOverride) {
        // The factory captures a copy of the description, so pages it makes later do not depend on
        // this window or on a changed override.
        const TKroPrinterDescription description = *PrinterOverride;
        drawlist_->ReportPageFactory = TfrmPrintQR_A_Port::Factory(
            [description](TfrmPrintQR_A_Port& page) { page.PrinterOverride = description; });
    } else if (!drawlist_->ReportPageFactory) {
        // A factory already set on the engine is kept; the standard one only fills the gap.
        drawlist_->ReportPageFactory = TfrmPrintQR_A_Port::Factory();
    }
    drawlist_->NewPrint(rotated_, OriginX, OriginY, printScale_, printFactor_, Export, FileName, PrinterIndex);
}

void TfrmAdvPrintPrvwOS::showEvent(QShowEvent* event)
{
    // The base class has to go first, as it fills the scale list and sizes the page that the
    // engine's preview then relies on.
    TfrmAdvPrintPrvw::showEvent(event);
    if (event->spontaneous() || !drawlist_)
        return;
    if (!drawlist_->PreviewPrep())
        nothingToPrint_ = true;
    if (nothingToPrint_) {
        // Nothing to print: the window closes itself after a few turns of the event loop.
        showCount_ = 5;
        // A timer of 0 fires once per pass of the event loop, so the count of 5 reaches 0 on the
        // fifth pass. Closing directly would end the dialog while it is still being shown.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (--showCount_ <= 0) {
                // Stopped before closing, so that done is not called again by a further tick.
                timer->stop();
                done(Rejected);
            }
        });
        timer->start(0);
    }
}

void TfrmAdvPrintPrvwOS::done(int Result)
{
    // The base class makes the same test but cannot report a refusal. Without the check here, the
    // engine would lose its cells and styles while the window stays open.
    if (btnBusy_)
        return;
    // Settings are saved first, while the engine is still fully connected; its borrowed pointers
    // are cleared only afterwards.
    TfrmAdvPrintPrvw::done(Result);
    if (drawlist_) {
        // The engine does not own the cell selection or the style set.
        drawlist_->PrintCells = nullptr;
        drawlist_->SetStyleControl(nullptr);
    }
}

} // namespace zorvex
