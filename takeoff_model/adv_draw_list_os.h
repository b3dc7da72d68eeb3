#pragma once

#include "takeoff_model/adv_custom_draw_list_vb.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zorvex {

using TOSTestLoadedEvent = std::function<void(bool& bLoaded, TSender Sender)>;
using TGetScaleRealXYEvent = std::function<void(double XY, int& scaledXY, TSender Sender)>;
using TGetScaledPointEvent = std::function<void(double X, double Y, bool fRotate, QPoint& P, TSender Sender)>;
using TPrintDrawingEvent = std::function<void(QPainter* hDCPrint, int lPageWidth, int lPageHeight, double nPixelX,
    double nPixelY, bool bRotate, double& OriginX, double& OriginY, QRect& View, TSender Sender)>;

// What get_CellInfo reports of a host cell.
struct TKroCellInfoSummary {
    QString Scale;
    int Drawing_Index = -1;
    bool NewCell = false;
    TColor LineColor = 0;
    QString CellType;
    QString DwgFileName;
};

// What get_ScaleInfo reports of a host cell.
struct TKroScaleInfoSummary {
    QString Scale;
    bool NewCell = false;
    double Factor = 0;
    int Units = 0;
};

// The on-screen engine with a drawing list of its own: the cell takeoff text of a host cell
// ("1," header, "2," cell line, "3," point lines), the host's cell references, and pushing a
// cell's stored settings into the engine.
class TKroAdvDrawListOS : public TKroAdvCustomDrawListVB {
public:
    TKroAdvDrawListOS();
    ~TKroAdvDrawListOS() override;

    TNotifyEvent OnClearBitMap;
    TNotifyEvent OnChangeDrawingFile;
    TOSTestLoadedEvent OnTestDrawingLoaded;
    TGetScaleRealXYEvent OnGetScaledX;
    TGetScaleRealXYEvent OnGetScaledY;
    TGetScaledPointEvent OnGetScaledPoint;
    TPrintDrawingEvent OnPrintDrawing;

    TKroDrawingListOS& DrawingListOS() { return *ownedList_; }
    const TKroDrawingListOS& DrawingListOS() const { return *ownedList_; }
    // Passed on to the drawing list.
    void SetOnDescriptionChange(const TDescriptionChangeEvent& Value);

    // The drawing file the takeoff window has loaded; a new cell without a drawing is filed under it.
    const QString& FullDrawingFileName() const { return drawingFileName_; }
    int FullDrawingPage() const { return drawingPage_; }
    void SetFullDrawingFileName(const QString& FileName, int Page);

    // The current drawing's position, -1 none. Making a drawing current that names its file also
    // makes that file the loaded drawing file.
    int DrawingIndex() const;
    void SetDrawingIndex(int Value);

    QStringList CellSelection;
    bool SelectedCells = false;
    bool UsingBlank_or_NameChanged = false;
    bool PDFMode = false;
    bool DrawAnnotateCursor = false;
    QRect AnnotateCursor;
    // Printer pixels per screen pixel of line width, for the print preview.
    double PrintUnitLength = 0;
    QPoint ZoomOrigin;

    // The current drawing's settings, read from and written to the drawing list. Without a drawing
    // list they read as DpiX/DpiY 200, SizeX 17000, SizeY 22000, Rotation 0, Page 0, ViewerType
    // tv_Default, ViewerVersion 4, LayersVisible "1", layers visible, ShowColors, ShowThickLines,
    // WhiteBackground and EnableHatches on, empty names, and writes are dropped. Writes marked
    // "when different" reach the list only when they change its value.
    double Acrobat_Multiplier() const;
    void SetAcrobat_Multiplier(double Value);
    int DpiX() const;
    void SetDpiX(int Value); // when different
    int DpiY() const;
    void SetDpiY(int Value); // when different
    int SizeX() const;
    void SetSizeX(int Value); // when different
    int SizeY() const;
    void SetSizeY(int Value); // when different
    int Rotation() const;
    void SetRotation(int Value); // when different
    QString DrawingScale() const;
    QString FileName() const;
    int Page() const;
    int PathCount() const;
    QString PathData() const;
    bool EnableHatches() const;
    void SetEnableHatches(bool Value);
    int LayerCount() const;
    QString LayersVisible() const;
    void SetLayersVisible(const QString& Value);
    bool LayerVisible(int Index) const;
    void SetLayerVisible(int Index, bool Value);
    int LayoutIndex() const;
    void SetLayoutIndex(int Value);
    bool ShowColors() const;
    void SetShowColors(bool Value);
    bool ShowThickLines() const;
    void SetShowThickLines(bool Value);
    bool WhiteBackground() const;
    void SetWhiteBackground(bool Value);
    TKroViewerType ViewerType() const;
    void SetViewerType(TKroViewerType Value);
    int ViewerVersion() const;
    void SetViewerVersion(int Value);
    // The drawing list's zoom and zoom origin, else the engine's own; writing sets both.
    double GetZoom() const;
    void SetZoom(double Value);
    QPoint GetZoomOrigin() const;
    void SetZoomOrigin(const QPoint& Value);
    // The field keeps the value; the drawing list's origin gets it rounded.
    void SetOrgX(double Value);
    void SetOrgY(double Value);
    // The last line's point of the current cell; (-1, -1) without one.
    TKroRealPoint LastPoint() const;
    // File name, ", Page " and page of drawing Index; empty outside the list.
    QString Drawing_Page(int Index) const;

    // Binds the file and page the viewer shows to its drawing entry: the entry of that file name
    // and page is looked up under each line of the directory pool holding the file's directory,
    // from the last such line back to the first, and made current. Without one, unless ANoAdd, a
    // new entry (17000 × 22000 pixels, 200 dpi) is added and made current, its directory pooled.
    void setFileInfo(const QString& AFileName, int APage, bool ANoAdd);
    // Makes the entry of sName and newPage current (adding it when absent) with the given
    // resolution and size; the engine measures at that resolution.
    virtual void setDrawingFileInfo(const QString& sName, int newPage, int iDpiX, int iDpiY, int iSizeX, int iSizeY);
    // Re-keys the entry of AOldName and AOldPage to ANewName and ANewPage, keeping its other
    // fields (or adds an entry for the new file), makes it current and gives it AViewerType.
    void ReplaceDrawingFileInfo(
        const QString& AOldName, const QString& ANewName, TKroViewerType AViewerType, int ANewPage, int AOldPage);
    void UpdateDrawingPaths(const QString& sFileName, int iPage, int UpdateType);
    // Brings the cells of a PDF drawing taken off in the older Acrobat view to the vector view's
    // coordinates: each cell not yet converted has its points multiplied by the drawing's Acrobat
    // multiplier (rounded to whole units) and is marked converted. The drawing's size and resolution
    // are multiplied once, when its first cells are converted.
    void ConvertPDF();

    // Appends a cell address to CellSelection.
    void AddSelectedCell(const QString& ARowCol);

    // Selection marks: a segment, arc or curve of the drawing highlighted over it (screen points,
    // painted 3 pixels wide in the selection colour as overlay). Marking the same again takes the
    // mark away.
    void DrawSelectedLine(QPoint P0, QPoint P1);
    // The Bezier curve of Count points (a start, then three points per segment).
    void DrawSelectedCurve(const QPoint* Points, int Count);
    // The arc from P0 through P1 to P2; the two segments when the points lie on a line.
    void DrawSelectedArc(QPoint P0, QPoint P1, QPoint P2);
    // A point has no mark.
    void DrawSelectedPoint(QPoint /*P0*/) { }
    // The marks shown, each a polyline.
    const std::vector<std::vector<QPoint>>& SelectedMarks() const { return selectedMarks_; }
    void ClearSelectedMarks();

    int GetRounding() const override;
    void SetRounding(int Value) override;
    bool GetRoundUp() const override;
    void SetRoundUp(bool Value) override;

    void Empty() override;
    void ClearCellLists() override;
    // Gives the current cell style iNewStyle and the style set's attributes: 1. Without a drawing
    // list, without UseStyles or without a style control nothing changes: 3.
    virtual int ChangeStyle(int iNewStyle);
    std::unique_ptr<TKroCustomCellList> CreateCellList() const;

    QString compressDrawing() override;

    void ChangeSRC(const QString& newSRC) override;
    bool IsNewCell(const QString& Src) const;
    // Also leaves no drawing current, or the holding drawing's cell selected there.
    TKroCellInfoSummary get_CellInfo(const QString& Src);
    // Nothing is reported for an empty Src.
    bool get_ScaleInfo(const QString& Src, TKroScaleInfoSummary& Info);
    void getFileInfo(const QString& Src, QString& PrintFileName, int& Rotation, int& Page) const;
    QString getFullDrawingName(const QString& newSRC) const;
    QString ExtFileName(const QString& newSRC) const;
    QString ExtDrawingName(const QString& newSRC) const;
    QString ExtDescription(const QString& newSRC) const;

    void ApplySettings() override;

    // Metric drawings not shown as PDF print per centimetre: the pixel factors are divided by 2.54.
    void getPrintScale(int iPPIX, int iPPIY, double nScale) override;
    // (X, Y) becomes (Y, PageHeight - X) when bRotate.
    void RotatePrintPoint(int& X, int& Y, bool bRotate) override;

    // The takeoff kind of a cell as the host shows it.
    static QString CellTypeText(int TabletAction);

protected:
    void ParseDrawing(const QStringList& theList, const QString& AppendCell) override;
    void ValidateDrawing(const QStringList& theList, const QString& AppendCell) const override;
    void ParseSheetInfo(int /*Index*/) override { }
    // The selection marks changed; the painting layer repaints its overlay.
    virtual void SelectedMarksChanged() { }

private:
    // The first drawing whose cells hold the address, without changing any current cell; -1 none.
    int holderOf(const QString& Address) const;
    void missingInformation(const QString& AppendCell);

    // The drawing list as the on-screen engine's; none while it has none.
    TKroDrawingListOS* osList() const;
    void toggleMark(std::vector<QPoint> Mark);

    std::vector<std::vector<QPoint>> selectedMarks_;

    std::unique_ptr<TKroDrawingListOS> ownedList_;
    QString drawingFileName_;
    int drawingPage_ = 0;
    bool defaultCellMessage_ = false;
};

} // namespace zorvex
