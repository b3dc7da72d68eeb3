#pragma once

#include "takeoff_model/adv_custom_draw_list_vb.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/drawing_list.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
    double PrintUnitLength = 0;
    QPoint ZoomOrigin;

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

    // The takeoff kind of a cell as the host shows it.
    static QString CellTypeText(int TabletAction);

protected:
    void ParseDrawing(const QStringList& theList, const QString& AppendCell) override;
    void ValidateDrawing(const QStringList& theList, const QString& AppendCell) const override;
    void ParseSheetInfo(int /*Index*/) override { }

private:
    // The first drawing whose cells hold the address, without changing any current cell; -1 none.
    int holderOf(const QString& Address) const;
    void missingInformation(const QString& AppendCell);

    std::unique_ptr<TKroDrawingListOS> ownedList_;
    QString drawingFileName_;
    int drawingPage_ = 0;
    bool defaultCellMessage_ = false;
};

} // namespace zorvex
