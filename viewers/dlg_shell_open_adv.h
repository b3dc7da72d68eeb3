#pragma once

#include "foundation/adv_base_dialog.h"
#include "platform/pdf/acrobat_bridge.h"
#include "takeoff_model/kro_screen_const.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;

namespace zorvex {

class TAdvBusyDialog;
class TAeroWizardButton;
class TKroAdvComboBox;
class TKroAdvEdit;
class TKroAdvMessageDlg;
class TKroAdvSpinEdit;
class TKroCADPreviewModel;
class TKroJamShellCombo;
class TKroJamShellList;
class TKroJamShellTree;
class TKroPDFLibrary;
class TKroVectorImage;
class TKrosgImage;
class TMRUFileList;
class TdlgResolve;

namespace cad {
class CadDocument;
}

// How the drawing in the open dialog's buffers was opened.
enum TKroOpenType { fo_None, fo_LEAD, fo_Acrobat, fo_CAD, fo_Vector };

// Asks the owner whether a file and page are part of the project already.
using TTestAlreadyOpenEvent
    = std::function<void(TSender Sender, const QString& AFileName, int APage, bool& AlreadyOpen)>;

// The size an oversized raster is brought to, and the factor that gives it.
struct TKroResizeTarget {
    double Factor = 1;
    int Width = 0;
    int Height = 0;
};

// The Acrobat render of a page: factor, zoom in percent, resolution and sharpening strength.
struct TKroAcrobatRender {
    double Factor = 1;
    int Zoom = 100;
    int DPI = 72;
    int Sharpen = 750;
};

// The window every drawing is chosen in: it browses folders, filters them by drawing type,
// previews the file selected (raster, PDF, CAD) with its pages or layouts, and hands file, page
// and the loaded drawing back. The control keeps one for its life and lends it: callers load the
// drawing they show through the load methods, and the viewers show the dialog's image or CAD
// graphic without owning it. The missing-reference resolver makes short-lived ones in lookup mode.
class TdlgShellOpenAdv : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    // The Acrobat bridge is the system's absent one unless another is given (tests).
    explicit TdlgShellOpenAdv(QWidget* parent = nullptr, std::unique_ptr<AcrobatBridge> acrobat = nullptr);
    ~TdlgShellOpenAdv() override;

    // ---- controls -----------------------------------------------------------------------------
    TKroAdvGroupBox* Panel1 = nullptr;
    TAeroWizardButton* AeroWizardButton1 = nullptr;
    QMenu* popFolder = nullptr;
    TKroJamShellCombo* JamShellCombo1 = nullptr;
    TKroAdvGlowButton* MoveUpBtn = nullptr;
    TKroAdvGlowButton* NewFolderBtn = nullptr;
    TKroAdvGlowButton* ListBtn = nullptr;
    TKroAdvGlowButton* DetailsBtn = nullptr;
    TKroAdvGlowButton* PreviewBtn = nullptr;
    TKroAdvGlowButton* HelpBtn = nullptr;
    TKroAdvGroupBox* Panel7 = nullptr;
    QToolButton* sbMyComp = nullptr;
    QToolButton* sbMyDocs = nullptr;
    QToolButton* sbDesktop = nullptr;
    QToolButton* sbCustom = nullptr;
    QToolButton* sbTemp = nullptr;
    QWidget* Panel5 = nullptr;
    QSplitter* Splitter = nullptr;
    TKroJamShellTree* JamShellTree1 = nullptr;
    TKroJamShellList* JamShellList1 = nullptr;
    TKroAdvGroupBox* pnlPreview = nullptr;
    QFrame* pnlPicture = nullptr;
    TKroVectorImage* LEADImage1 = nullptr;
    QLabel* lblLoadError = nullptr;
    QWidget* agbAlreadyOpen = nullptr;
    QLabel* lblAlreadyOpened = nullptr;
    QLabel* lblFileName = nullptr;
    TKroAdvEdit* FilenameEd = nullptr;
    QLabel* lblFileType = nullptr;
    TKroAdvComboBox* TypeCb = nullptr;
    TKroAdvGroupBox* pnlPage = nullptr;
    QLabel* lblPage = nullptr;
    TKroAdvSpinEdit* sePage = nullptr;
    TKroAdvComboBox* cmbLayouts = nullptr;
    TKroAdvGlowButton* OpenPagesBtn = nullptr;
    TKroAdvGlowButton* OpenFilesBtn = nullptr;
    TMRUFileList* mruFolder = nullptr;
    QTimer* timPageChange = nullptr;
    TAdvBusyDialog* BusyDialog1() const { return busyDialog_.get(); }
    TKroAdvMessageDlg* KroMessageDlg() const { return messageDlg_.get(); }

    // ---- browsing, selection and result ---------------------------------------------------------
    // Full path of the item selected in the file list; empty while none is.
    QString FileName() const;
    QString Filter() const;
    void SetFilter(const QString& value);
    int FilterIndex() const;
    void SetFilterIndex(int value);
    const QString& InitialPath() const { return initialPath_; }
    void SetInitialPath(const QString& value) { initialPath_ = value; }
    QString CustomButtonCaption() const;
    void SetCustomButtonCaption(const QString& value);
    const QString& CustomButtonPath() const { return customButtonPath_; }
    void SetCustomButtonPath(const QString& value) { customButtonPath_ = value; }
    bool SingleFileMode() const { return singleFileMode_; }
    void SetSingleFileMode(bool value);
    bool PreviewEnabled() const;
    void SetPreviewEnabled(bool value);
    bool ShowPreviewButton() const { return showPreviewButton_; }
    void SetShowPreviewButton(bool value);
    bool ShowListHint() const;
    void SetShowListHint(bool value);
    bool IsLookup() const { return isLookup_; }
    void SetIsLookup(bool value);
    const QString& LookupFile() const { return lookupFile_; }
    void SetLookupFile(const QString& value) { lookupFile_ = value; }
    bool LookForInvalid() const { return lookForInvalid_; }
    void SetLookForInvalid(bool value) { lookForInvalid_ = value; }
    const QString& LocateName() const { return locateName_; }
    void SetLocateName(const QString& value);
    const QString& AppName() const { return appName_; }
    void SetAppName(const QString& value) { appName_ = value; }
    int Style() const { return Theme(); }
    void SetStyle(int value) { SetTheme(value); }
    TTestAlreadyOpenEvent OnTestAlreadyOpened;
    TNotifyEvent OnChangeToVector;
    int Page() const;
    void SetPage(int value);
    int PageCount() const;
    bool LoadAllPages() const { return loadAllPages_; }
    bool LoadAllFiles() const { return loadAllFiles_; }
    int PreviewWidth() const { return previewWidth_; }
    void SetPreviewWidth(int value) { previewWidth_ = value; }
    int FormBaseWidth() const { return formBaseWidth_; }
    void SetFormBaseWidth(int value) { formBaseWidth_ = value; }
    // The preview picture's height for a width: a landscape letter sheet.
    static int PreviewHeightFor(int width);

    // The drawing-file test of the selection, with the types the filter offers.
    bool IsDrawingFile(const QString& fileName) const;
    // The OK, Pages and Files buttons' handler (tag 0, 1, 2).
    void OpenButtonClick(int tag);
    // Double click in the file list, and Enter (the list's default command) goes to OK.
    void ListDoubleClick();
    // Posts the preview of the selection, as a mouse-up in the list does.
    void PostPreview();
    // Previews the selection now (the posted message's handler).
    void PreviewSelection();
    // Opens a folder in the list, tree and folder combo.
    void OpenFolder(const QString& path);

    // ---- raster and PDF buffers -----------------------------------------------------------------
    bool LoadLead(const QString& NewFileName, int NewPage);
    bool LoadPDF(const QString& NewFileName, int NewPage);
    // 1 loaded as a vector page, 0 read as a raster page, -1 failed or no page asked for (-1).
    int LoadVector(const QString& NewFileName, int NewPage, int ADPI);
    bool LoadVectorStream(QIODevice& AStream, int NewPage, int ADPI);
    void ReleaseBuffers(TzxFileType FileType);
    void ConvertToRaster(const QString& AFileName, int APage);
    // Shrinks a raster of 10000 px or more on a side (see ResizeTarget). True when the image is at
    // the factor asked for; false, with everything left as it was and ResizeCancelled set, when
    // the user cancelled, or when the kit failed.
    bool ResizeTIF(double& Multiplier, bool ShowBusy);
    static TKroResizeTarget ResizeTarget(int width, int height, double multiplier);
    bool GetLEADInfo(int& ADPI, int& AWidth, int& AHeight, const QString& AFileName, int APage);
    // Empties the buffers and makes the dialog's PDF library anew.
    void Initialize();

    TKroOpenType LastOpen() const { return lastOpen_; }
    TKroOpenType LEADBufferContents() const { return leadBufferContents_; }
    bool Reloaded() const { return reloaded_; }
    TKroOpenType DefaultPDFOpen() const { return defaultPDFOpen_; }
    void SetDefaultPDFOpen(TKroOpenType value);
    bool EnableAcrobat() const { return enableAcrobat_; }
    void SetEnableAcrobat(bool value) { enableAcrobat_ = value; }
    bool EnableVector() const { return enableVector_; }
    void SetEnableVector(bool value) { enableVector_ = value; }
    bool AcrobatEnabled() const { return acrobatEnabled_; }
    double AcrobatMultiplier() const { return acrobatMultiplier_; }
    void SetAcrobatMultiplier(double value) { acrobatMultiplier_ = value; }
    AcrobatBridge* AcroPDDoc() const { return acrobat_.get(); }
    bool PDFReload() const { return pdfReload_; }
    void SetPDFReload(bool value) { pdfReload_ = value; }
    QPointF PDFSize() const;
    void SetPDFSize(const QPointF& value) { pdfSize_ = value; }
    bool UsePDFEngine() const;
    void SetUsePDFEngine(bool value);
    bool DoNotParse() const;
    void SetDoNotParse(bool value);
    bool AntiAlias() const { return true; }
    void SetAntiAlias(bool value);
    int DPI() const;
    TKroVectorImage* LeadImage() const { return LEADImage1; }
    TKroPDFLibrary* QuickPDF() const { return quickPDF_.get(); }
    bool ResizeCancelled() const { return resizeCancelled_; }
    void SetResizeCancelled(bool value) { resizeCancelled_ = value; }
    bool ShowResizeCancel() const { return showResizeCancel_; }
    void SetShowResizeCancel(bool value) { showResizeCancel_ = value; }
    bool MultiplePage() const;
    QString LoadedDrawing() const;
    int LoadedPage() const;
    void SetLoadedPage(int value);
    const QString& LoadedFileLEAD() const { return loadedFileLEAD_; }
    void SetLoadedFileLEAD(const QString& value);
    int LoadedPageLEAD() const { return loadedPageLEAD_; }
    void SetLoadedPageLEAD(int value) { loadedPageLEAD_ = value; }
    const QString& LoadedFilePDF() const { return loadedFileAcrobat_; }
    void SetLoadedFilePDF(const QString& value);
    int LoadedPagePDF() const { return loadedPageAcrobat_; }
    void SetLoadedPagePDF(int value) { loadedPageAcrobat_ = value; }
    const QString& LoadedFileVector() const { return loadedFileVector_; }
    void SetLoadedFileVector(const QString& value);
    int LoadedPageVector() const { return loadedPageVector_; }
    void SetLoadedPageVector(int value) { loadedPageVector_ = value; }

    // The Acrobat recommendation: true when the user agreed to open PDFs as vector drawings.
    bool AskAcrobatRecommendation();
    int AcrobatNagCount() const { return acrobatNagCount_; }
    void SetAcrobatNagCount(int value) { acrobatNagCount_ = value; }
    bool AcrobatNagShown() const { return acrobatNagShown_; }
    static TKroAcrobatRender AcrobatRender(double pageWidth, double pageHeight, double factor);

    // ---- CAD buffer ---------------------------------------------------------------------------
    // AReload: the drawing is being opened again; missing references are not asked about.
    bool LoadCAD(const QString& NewFileName, int NewPage, bool AReload);
    void SetXRefSearchPath(const QString& Value);
    std::shared_ptr<cad::CadDocument> CADGraphic() const;
    TKrosgImage* CADPaintBox() const;
    // Puts another panel in place of the dialog's own; the dialog never frees a panel given.
    void SetCADPaintBox(TKrosgImage* value);
    int DefaultLayout() const;
    const QString& LoadedFileCAD() const { return loadedFileCAD_; }
    void SetLoadedFileCAD(const QString& value);
    int LoadedPageCAD() const { return loadedPageCAD_; }
    void SetLoadedPageCAD(int value) { loadedPageCAD_ = value; }
    // The dialog's search folders for external references and images.
    const QStringList& XRefSearchPath() const { return xrefSearchPath_; }
    bool XRefIgnoreAll() const { return xrefIgnoreAll_; }
    // Runs the missing-reference resolver for a name (true: Name holds the file chosen).
    bool AskForMissingFile(QString& Name);
    // Answers the loader's question about a missing external reference.
    QString ResolveXRef(const QString& StoredPath, QStringList& SearchPaths);
    // Resolves the missing images of a CAD model (see ResolveCADImages) and converts proxies.
    void ResolveImages(TKroCADPreviewModel& Model, const QString& DrawingPath);
    // The resolver is made through this when bound (tests), else as the dialog's own form.
    std::function<std::unique_ptr<TdlgResolve>()> ResolverFactory;

    // ---- places, recent folders, layout and settings -------------------------------------------
    int FolderListIndex() const { return folderListIndex_; }
    void GoBack();
    void GoForward();
    // A folder chosen from the navigation button's menu.
    void ChooseRecentFolder(const QString& path);
    // A place button; with Shift the Drawings button takes the selected item's folder instead.
    void PlaceClicked(QToolButton* button, Qt::KeyboardModifiers modifiers);
    QString PlaceFolder(const QToolButton* button) const;
    // The Show Preview button changed; ByUser widens or narrows the form.
    void PreviewToggled(bool ByUser);
    bool HelpMode() const { return helpMode_; }
    void SetHelpMode(bool value);
    int ControlHelpContext(const QWidget* control) const;
    void FitPlacesFont();
    void LayoutTopBar();
    void LayoutButtonRow();

    void SetINIFile(const QString& value) override;
    void SetINISection(const QString& value) override;
    void afsDialogChange(TAdvFormStyler* Sender) override;
    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;
    void pnlButtonsResize(TSender Sender) override;
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void LayoutPanels() override;

private:
    void buildControls();
    void detectAcrobat();
    void typeChanged();
    void applyListFilter();
    void updateNavigation();
    void addRecentFolder(const QString& path);
    void fillFolderMenu();
    void fileNameEdited(const QString& text);
    void pageChanged();
    void pageTimer();
    void layoutChosen(int index);
    void updateAlreadyOpen(const QString& path, int page);
    bool okAllowedFor(const QString& path) const;
    void showPageCount(int count, int page);
    void setPreviewShowing(bool showing);
    void applySplitterSizes(int tree, int preview);
    void hidePreviews();
    void placePreviewChildren();
    void registerHelp(QWidget* control, int context);
    void showImagingError(const QString& file);
    void message(const QString& caption, const QString& text, TMsgDlgType type);

    bool rasterFileStep(const QString& file);
    bool rasterPageStep(int page);
    bool acrobatFileStep(const QString& file);
    bool acrobatPageStep(int page);
    bool acrobatRender();
    bool vectorFileStep(const QString& file, int dpi);
    bool vectorPageStep(int page, int dpi);
    void previewRaster(const QString& file, int page);
    void previewAcrobat(const QString& file, int page);
    void previewVector(const QString& file, int page);
    void previewCAD(const QString& file, int page);
    bool cadFileStep(const QString& file);
    bool cadPageStep(int page);
    TzxFileType loadedCADKind() const;

    std::unique_ptr<AcrobatBridge> acrobat_;
    std::unique_ptr<TKroPDFLibrary> quickPDF_;
    std::unique_ptr<TAdvBusyDialog> busyDialog_;
    std::unique_ptr<TKroAdvMessageDlg> messageDlg_;
    QPointer<TKrosgImage> ownPaintBox_;
    QPointer<TKrosgImage> paintBox_;
    QStringList filterEntries_;
    QStringList offeredExtensions_;

    bool enableAcrobat_ = false;
    TzxFileType fileType_ = zxft_Unknown;
    QString locateName_;
    QString appName_ = QStringLiteral("Zorvex");
    QString loadedFileCAD_;
    QString loadedFileAcrobat_;
    int loadedPageAcrobat_ = -1;
    QString loadedFileLEAD_;
    int loadedPageLEAD_ = -1;
    QString loadedFileVector_;
    int loadedPageVector_ = -1;
    bool ignorePageChange_ = false;
    bool acrobatEnabled_ = false;
    TKroOpenType lastOpen_ = fo_None;
    TKroOpenType leadBufferContents_ = fo_None;
    double acrobatMultiplier_ = -1;
    bool lookForInvalid_ = false;
    double resizeMult_ = 1;
    int loadedPageCAD_ = -1;
    bool showResizeCancel_ = false;
    bool resizeCancelled_ = false;
    bool showPreviewButton_ = true;
    bool reloaded_ = false;
    bool enableVector_ = true;
    int loadedDocVector_ = -1;
    TKroOpenType defaultPDFOpen_ = fo_Vector;
    bool pdfReload_ = false;
    QPointF pdfSize_ { -1, -1 };
    bool xrefIgnoreAll_ = false;
    bool shxIgnoreAll_ = false;
    QStringList xrefSearchPath_;
    bool isLookup_ = false;
    QString lookupFile_;
    bool busy_ = false;
    bool previewPosted_ = false;
    int folderListIndex_ = 0;
    QString initialPath_;
    int previewWidth_ = 224;
    int formBaseWidth_ = 550;
    QString selItemPath_;
    QString customButtonPath_;
    bool loadAllPages_ = false;
    bool loadAllFiles_ = false;
    int acrobatNagCount_ = 5;
    bool acrobatNagShown_ = false;
    bool singleFileMode_ = false;
    bool helpMode_ = false;
    bool editing_ = false;
    // The raster page the file step read, which the page step then need not read again.
    int rasterPageHeld_ = -1;
    int storedPreviewWidth_ = 225;
    int treeWidth_ = 200;
    QList<QPair<QWidget*, int>> helpContexts_;
};

} // namespace zorvex
