#pragma once

#include "drawing_manager/frm_print_qr_base.h"
#include "drawing_manager/print_preview_layout.h"
#include "drawing_manager/print_services.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/base_const.h"
#include "foundation/real_point.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QToolBar;

namespace zorvex {

class TKroAdvCustomDrawListVB;
class TKroSaver;

// The print preview base: one sheet at the printer's proportions with margins, the scale list,
// orientation, font, options and the settings kept in the caller's ini section; the drawing and
// the printing are its subclasses'. The printer stays portrait; a landscape sheet turns the page.
class TfrmAdvPrintPrvw : public QDialog, public TKroPrintPreviewServices {
    Q_OBJECT
public:
    explicit TfrmAdvPrintPrvw(QWidget* parent = nullptr);
    ~TfrmAdvPrintPrvw() override;

    // The tool bar.
    QToolBar* pnlControl = nullptr;
    QAction* sbPrint = nullptr;
    QAction* sbPDF = nullptr;
    QAction* sbPrintSetup = nullptr;
    QAction* sbOptions = nullptr;
    QAction* sbMargins = nullptr;
    QAction* sbPort_Land = nullptr;
    QAction* sbFont = nullptr;
    QAction* sbRotCCW = nullptr;
    QAction* sbRotCW = nullptr;
    QAction* sbBorder = nullptr;
    QAction* sbMeasurements = nullptr;
    QAction* sbStyles = nullptr;
    QComboBox* cmbScale = nullptr;
    QAction* sbHelp = nullptr;
    QAction* sbClose = nullptr;
    // The sheet: four white margin panels around the printable area.
    QWidget* pnlPage = nullptr;
    QWidget* pnlMarginTop = nullptr;
    QWidget* pnlMarginBottom = nullptr;
    QWidget* pnlMarginLeft = nullptr;
    QWidget* pnlMarginRight = nullptr;
    QWidget* pnlPrintableArea = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    TKroAdvMessageDlg KroAdvMsgDlg;

    // The printer the page is laid out for; tests and callers may give their own.
    std::optional<TKroPrinterDescription> PrinterOverride;
    // The printer printing goes to, among PrinterNames(); -1 is the default printer.
    int PrinterIndex = -1;
    TKroPrinterDescription PrinterMetrics() const;
    // The system's printers, in the order the report page counts them (tests may give their own).
    QStringList PrinterNames() const;
    std::function<QStringList()> OnListPrinters;
    // The printer chosen in the printer set-up; a name not among the printers keeps the old choice.
    void ChoosePrinter(const QString& Name);

    // The engine the preview works on (its subclass owns it).
    TKroAdvCustomDrawListVB* Drawlist() const { return drawlist_; }

    // Properties.
    bool CompressPDF() const { return compressPDF_; }
    void SetCompressPDF(bool Value) { compressPDF_ = Value; }
    bool DetectPDFPrinter = false;
    QString PrintScaleY;
    bool PrintDualScale = false;
    double PrintFactor() const { return printFactor_; }
    virtual void SetPrintFactor(double Value);
    double PrintFactorY() const { return printFactorY_; }
    virtual void SetPrintFactorY(double Value) { printFactorY_ = Value; }
    QString PrintScale() const { return printScale_; }
    void SetPrintScale(const QString& Value) { printScale_ = Value; }
    int PrintUnits() const { return printUnits_; }
    void SetPrintUnits(int Value) { printUnits_ = Value; }
    QString PrintFileName;
    bool Rotated() const;
    bool Portrait() const { return portrait_; }
    bool UseStyles() const;
    virtual void SetUseStyles(bool Value);
    bool PrintMetaFiles() const { return false; }
    void SetPrintMetaFiles(bool Value);
    bool PrintStyle_2nd() const { return printStyle_2nd_; }
    // The engine found no takeoff to print when the window was shown (it then closed itself).
    bool NothingToPrint() const { return nothingToPrint_; }
    void SetPrintStyle_2nd(bool Value) { printStyle_2nd_ = Value; }
    virtual bool MultiDrawingPrint() const = 0;
    // The engine's title texts.
    void SetJob(const QString& Value);
    void SetLocation(const QString& Value);
    void SetMeasurement(const QString& Value);
    void SetAppProgram(const QString& Value);
    void SetReportTitles(const QString& Title1, const QString& Title2, const QString& Title3);

    // The settings file and section, as the position saver keeps them.
    QString INIFile() const;
    void SetINIFile(const QString& Value);
    QString INISection() const;
    void SetINISection(const QString& Value);
    bool UseINI() const;
    void SetUseINI(bool Value);
    QString HelpFile;
    int MarginDialogHelpContext = 0;
    int Theme = 20;
    const QFont& PrintFont() const { return printFont_; }
    void SetPrintFont(const QFont& Value) { printFont_ = Value; }

    // Margins in inches (bottom = right).
    const TKroPreviewMargins& Margins() const { return margins_; }
    void SetMargins(const TKroPreviewMargins& Value);
    const TKroPageLayout& Layout() const { return layout_; }
    const QRect& TitleBlockRect() const { return layout_.TitleBlock; }
    const QRect& StyleRect() const { return layout_.StyleRect; }
    int OldIndex() const { return oldIndex_; }

    // Restores the settings and keeps the printer portrait.
    void Initialize();
    void PrintClear();
    virtual void PrintAppend(const QString& Buffer, const QString& AppendCell) = 0;

    // The page layout from the printer, margins and orientation.
    virtual void LayoutPage();
    // Fills the scale list for PrintUnits, smallest drawing scale first.
    void FillScaleList();
    // A scale list choice, as a click gives it.
    virtual void cmbScaleClick();
    // The print font's check: an unknown family becomes "Arial" after "Invalid Font".
    void CheckPrintFont();

    // The tool-bar handlers.
    void sbPrintClick();
    void sbPDFClick();
    void sbPrintSetupClick();
    virtual void sbOptionsClick();
    void sbMarginsClick();
    virtual void sbPort_LandClick();
    virtual void sbFontClick();
    void sbRotCCWClick();
    void sbRotCWClick();
    void sbBorderClick();
    virtual void sbMeasurementsClick();
    virtual void sbStylesClick();
    void sbHelpClick();

    // Settings.
    void SaveSettings();
    void RestoreSettings();

    // TKroPrintPreviewServices.
    TKroPrinterMargins PrinterMargins() override;
    QString PointText(int StyleIndex) override;

    // Test seams for the save, font, options and margins dialogs (the dialog is given filled and
    // answers its modal result).
    std::function<QString()> OnSavePDFName;
    std::function<int(QDialog& Dialog)> OnRunDialog;

    // Messages go through the message box unless this answers them.
    TKroMessageDialogEvent OnMessageEvent;
    int Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons);

protected:
    // Runs a command of the preview's buttons: an error it raises is shown, never left to Qt.
    void guarded(const std::function<void()>& Handler);
    virtual void PrintPages(bool Export, const QString& FileName) = 0;
    virtual void ApplyPrintScale(TFRect& SourceRect, double Factor) = 0;
    virtual void UpdateDrawingView(TFRect SourceRect) = 0;
    virtual void RotateDrawing() = 0;
    virtual void UnrotateDrawing() = 0;
    virtual void RefreshPreview() = 0;

    void SetDrawlist(TKroAdvCustomDrawListVB* Value);
    // The factor the sheet is printed at, as the scale list or the starting scale chooses it; the
    // takeoff's factor, which the caller gave as PrintFactor, stays.
    void choosePrintFactor(double Value);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way of closing ends here: refused while busy, else the settings are saved.
    void done(int Result) override;
    int runDialog(QDialog& Dialog);
    // Runs Work with the busy flag and the hourglass; both come back however it ends.
    bool busySection(const std::function<void()>& Work);
    bool applyLayoutToWidgets();

    TKroAdvCustomDrawListVB* drawlist_ = nullptr;
    TKroSaver* saver_ = nullptr;
    TKroPageLayout layout_;
    TKroPreviewMargins margins_;
    const TScaleInfoArray* scaleArray_ = nullptr;
    QFont printFont_;
    QString printScale_;
    double printFactor_ = 1;
    double printFactorY_ = 1;
    double toFactor_ = 1;
    int printUnits_ = 1;
    int oldIndex_ = -1;
    bool portrait_ = true;
    bool rotated_ = false;
    bool compressPDF_ = false;
    bool printStyle_2nd_ = false;
    bool btnBusy_ = false;
    bool nothingToPrint_ = false;
    bool ignoreViewChanges_ = true;
    int showCount_ = 0;
    int iPPIX_ = 0;
    int iPPIY_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    double scrnToPrnt_ = 1;
    bool printerPortrait_ = true;
};

// The preview bound to an on-screen takeoff engine: the starting scale from the takeoff extents,
// the engine's adjustment factors, and printing through the engine's NewPrint.
class TfrmAdvPrintPrvwOS : public TfrmAdvPrintPrvw {
    Q_OBJECT
public:
    explicit TfrmAdvPrintPrvwOS(QWidget* parent = nullptr);

    QAction* sbDrawing = nullptr;
    QAction* sbTakeoff = nullptr;

    void SetPrintFactor(double Value) override;
    void SetPrintFactorY(double Value) override;
    void PrintAppend(const QString& Buffer, const QString& AppendCell) override;
    // The engine's takeoff extents: the centre and the starting scale.
    void PreviewExtents(double dMinX, double dMinY, double dMaxX, double dMaxY);
    const TKroRealPoint& CenterPoint() const { return centerPoint_; }
    void sbMeasurementsClick() override;

    virtual void SourceRectForScale(TFRect& SourceRect, double CentreX, double CentreY, double Factor) = 0;
    virtual void SyncDrawListView() = 0;
    virtual double FitScale(double MinX, double MinY, double MaxX, double MaxY) = 0;
    virtual bool LoadDrawingFile(const QString& FileName, int Page, int Rotation) = 0;
    void cmbScaleClick() override;

protected:
    // The engine's print flags, then NewPrint from the origin.
    void PrintSheet(bool Export, const QString& FileName, int OriginX, int OriginY);
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    void bindEngine();

    bool inhibitPainting_ = false;
    bool paintRequired_ = false;
    TKroRealPoint centerPoint_;
};

} // namespace zorvex
