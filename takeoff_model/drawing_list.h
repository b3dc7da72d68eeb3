#pragma once

#include "foundation/base_const.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/drawing_entry.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zorvex {

// The project's drawings: one entry line per drawing, each owning the drawing's cell list. One
// drawing is current; its entry is parsed into the current-drawing values, and every setter of
// those values rewrites the entry at once.
//
// A drawing's index is its position in the list and never changes: drawings are never reordered,
// and a deleted drawing keeps its line with the Deleted flag. The visible index counts only the
// drawings that are not hidden.
//
// Getters of the current drawing follow one of two rules: A, the current cell's value when the
// drawing's cell list has cells and a current cell; B, the cell list's working record's value when
// the cell list has cells. Otherwise the list-level value (the drawing's own).
class TKroCustomDrawingList {
public:
    virtual ~TKroCustomDrawingList();

    TKroCustomDrawingList(const TKroCustomDrawingList&) = delete;
    TKroCustomDrawingList& operator=(const TKroCustomDrawingList&) = delete;

    // Entries.
    int DrawingCount() const { return static_cast<int>(drawings_.size()); }
    // Truncates from the end or appends empty lines without a cell list. Raises
    // eDrawingListException beyond MaxDrawingCount.
    virtual void SetDrawingCount(int Value);
    // The stored entry line of a drawing; empty outside the list.
    QString Strings(int Index) const;
    bool validDrawing(int Index) const { return Index >= 0 && Index < DrawingCount(); }

    // Selection.
    int DrawingNo() const { return drawingNo_; }
    // A valid position becomes current and its entry is parsed; anything else does nothing.
    virtual void SetDrawingNo(int Value);
    int DrawingIndex() const { return drawingNo_; }
    // -1 loads the new-drawing defaults and leaves no drawing current.
    virtual void SetDrawingIndex(int Value);
    // The current drawing's cell list; none without a current drawing.
    TKroCellListOS* celllist() const;
    TKroCellListOS* getCells(int Index) const;

    // Current-drawing values (see the rules above).
    virtual int GetUnits() const;
    virtual void SetUnits(int Value);
    QString Scale() const;
    void SetScale(const QString& Value);
    QString ScaleY() const;
    void SetScaleY(const QString& Value);
    double ScaleSkew() const;
    void SetScaleSkew(double Value);
    double Factor() const;
    void SetFactor(double Value);
    double FactorY() const;
    void SetFactorY(double Value);
    bool DualScale() const;
    void SetDualScale(bool Value);
    int LineStyle() const;
    void SetLineStyle(int Value);
    TColor LineColor() const;
    void SetLineColor(TColor Value);
    int LineWidth() const;
    void SetLineWidth(int Value);
    int FillStyle() const;
    void SetFillStyle(int Value);
    int PointStyle() const;
    void SetPointStyle(int Value);
    virtual int GetStyle() const;
    virtual void SetStyle(int Value);
    virtual int GetRounding() const;
    virtual void SetRounding(int Value);
    virtual bool GetRoundUp() const;
    virtual void SetRoundUp(bool Value);
    const QString& LastTakeoffCell() const { return cur_.LastTakeoffCell; }
    virtual void SetLastTakeoffCell(const QString& Value);
    bool Deleted() const { return cur_.Deleted; }
    void SetDeleted(bool Value);
    virtual bool GetHide() const { return cur_.Hide; }
    virtual void SetHide(bool Value);
    int ListVersion() const { return cur_.ListVersion; }
    // Field 1 of the current entry as read.
    int EntryDrawingIndex() const { return cur_.DrawingIndex; }

    // The drawing's own values, whatever its cells say.
    int Units_Dwg() const { return cur_.Units; }
    const QString& Scale_Dwg() const { return cur_.Scale; }
    double Factor_Dwg() const { return cur_.Factor; }
    const QString& ScaleY_Dwg() const { return cur_.ScaleY; }
    double FactorY_Dwg() const { return cur_.FactorY; }
    bool DualScale_Dwg() const { return cur_.DualScale; }
    int Rounding_Dwg() const { return cur_.Rounding; }
    bool RoundUp_Dwg() const { return cur_.RoundUp; }
    int LastUnits() const { return cur_.Units; }
    const QString& LastScale() const { return cur_.Scale; }
    double LastFactor() const { return cur_.Factor; }
    int LastRounding() const { return cur_.Rounding; }
    bool LastRoundUp() const { return cur_.RoundUp; }
    int LastFillStyle() const { return cur_.FillStyle; }
    TColor LastLineColor() const { return cur_.LineColor; }
    int LastLineStyle() const { return cur_.LineStyle; }
    int LastLineWidth() const { return cur_.LineWidth; }
    int LastPointStyle() const { return cur_.PointStyle; }

    // The style the takeoff window gives new drawings until the user chooses another: blue lines
    // two pixels wide, solid, fill pattern 5 (a hatch), the cross point symbol.
    static constexpr TColor NewDrawingLineColor = 16711680;
    static constexpr int NewDrawingLineWidth = 2;
    static constexpr int NewDrawingLineStyle = 0;
    static constexpr int NewDrawingFillStyle = 5;
    static constexpr int NewDrawingPointStyle = 0;
    // Makes that style the default of new entries.
    void SetNewDrawingDefaults();

    // Defaults for new entries; while the list is empty they also set the list-level value.
    int DefaultFillStyle() const { return defaultFillStyle_; }
    void SetDefaultFillStyle(int Value);
    int DefaultLineStyle() const { return defaultLineStyle_; }
    void SetDefaultLineStyle(int Value);
    int DefaultPointStyle() const { return defaultPointStyle_; }
    void SetDefaultPointStyle(int Value);
    int DefaultLineWidth() const { return defaultLineWidth_; }
    void SetDefaultLineWidth(int Value);
    TColor DefaultLineColor() const { return defaultLineColor_; }
    void SetDefaultLineColor(TColor Value);

    // The highest field 1 seen; -1 when empty.
    int LastDrawingIndex() const { return lastDrawingIndex_; }

    // Cells of the current drawing.
    bool HavePoints() const;
    // The cells of the current drawing do not all carry its current cell's scale.
    bool MultipleScales();
    // Widens the extents by every cell of the current drawing.
    virtual void MinMax(double& dMinX, double& dMaxX, double& dMinY, double& dMaxY) const;

    // Drawings by position.
    int getCellCount(int Index) const;
    QString getDrawingComments(int iIndex) const;
    void setDrawingComments(int iIndex, const QString& Value);
    // The first drawing whose cells hold RowCol (that cell becomes current there); -1 when none.
    int FindDrawingNo(const QString& RowCol);
    // The first entry keyed FileName "," Page "," Path, in any letter case; -1 when none.
    int IndexOf(const QString& FileName, int Page, int Path) const;
    // The first entry whose field 1 is I; -1 when none.
    int IndexOfDrawingIndex(int I) const;
    virtual bool getHidden(int Index) const = 0;
    int VisibleDrawingCount() const;
    virtual int AbsoluteToVisible(int iDrawing) const;
    virtual int VisibleToAbsolute(int iDrawing) const;

    // Drawing texts: the entry line, CR LF, then each annotation line followed by CR LF.
    virtual QString getDrawingInfo(int Index) const;
    // Appends empty drawings up to Index, replaces drawing Index and makes it current. An index
    // beyond MaxDrawingCount raises eDrawingListException (a damaged host text).
    virtual void setDrawingInfo(int Index, const QString& Text);
    // Appends a drawing and makes it current.
    void AddDrawingString(const QString& DrawingString);
    virtual void LoadDrawingInfo(const QString& DrawingInfo) = 0;

    virtual void ParseDrawingEntry() = 0;
    virtual void UpdateDrawingEntry() = 0;
    virtual QString getDrawingScale(int Index) const = 0;
    virtual bool getDrawingDualScale(int Index) const = 0;

    // Removes every cell of every drawing.
    virtual void ClearCellLists();
    // Removes every drawing, the path pool and the reference search paths.
    virtual void Empty();
    virtual void PurgePhantoms();

    // Most drawings a project may hold; larger indexes in a host text are damage.
    static constexpr int MaxDrawingCount = 100000;

protected:
    TKroCustomDrawingList();

    struct Drawing {
        QString line;
        std::unique_ptr<TKroCellListOS> cells;
    };

    // Rule A and rule B: the cell list that answers, or none.
    TKroCellListOS* ruleA() const;
    TKroCellListOS* ruleB() const;
    void appendDrawing(const QString& Line, const QString& Comments, std::unique_ptr<TKroCellListOS> Cells);
    // Replaces drawing Index's line and annotations (it gets a cell list when it has none).
    void replaceDrawing(int Index, const QString& EntryLine, const QString& Comments);
    // Raises eDrawingListException when Index is beyond what a project may hold.
    static void requireDrawingIndex(qint64 Index);
    // Splits a drawing text into its entry line and annotation text.
    static void splitDrawingText(const QString& Text, QString& EntryLine, QString& Comments);
    virtual void drawingsChanged() { }

    std::vector<Drawing> drawings_;
    TKroDrawingEntry cur_;
    int drawingNo_ = -1;
    int lastDrawingIndex_ = -1;
    int defaultFillStyle_ = 0;
    int defaultLineStyle_ = 0;
    int defaultPointStyle_ = 0;
    int defaultLineWidth_ = 0;
    TColor defaultLineColor_ = 0;
};

using TDescriptionChangeEvent = std::function<void(int DrawingNo, const QString& Description, TSender Sender)>;

// The drawing list of the on-screen engine: the entry layout, the directory pool the entries
// point into and the external-reference search paths of each drawing.
class TKroDrawingListOS : public TKroCustomDrawingList {
public:
    TKroDrawingListOS();
    ~TKroDrawingListOS() override;

    TDescriptionChangeEvent OnDescriptionChange;

    // Current-drawing values.
    int DpiX() const { return cur_.DpiX; }
    void SetDpiX(int Value);
    int DpiY() const { return cur_.DpiY; }
    void SetDpiY(int Value);
    int SizeX() const { return cur_.SizeX; }
    void SetSizeX(int Value);
    int SizeY() const { return cur_.SizeY; }
    void SetSizeY(int Value);
    int Rotation() const { return cur_.Rotation; }
    void SetRotation(int Value);
    // With its pooled directory.
    const QString& FileName() const { return fileName_; }
    int Page() const { return cur_.Page; }
    int PathIdx() const { return cur_.PathIdx; }
    void SetPathIdx(int Value);
    bool ShowColors() const;
    void SetShowColors(bool Value);
    bool ShowThickLines() const;
    void SetShowThickLines(bool Value);
    bool WhiteBackground() const;
    void SetWhiteBackground(bool Value);
    bool ShowColors_Dwg() const { return cur_.ShowColors; }
    bool ShowThickLines_Dwg() const { return cur_.ShowThickLines; }
    bool WhiteBackground_Dwg() const { return cur_.WhiteBackground; }
    const QString& LayersVisible() const { return cur_.LayersVisible; }
    void SetLayersVisible(const QString& Value);
    const QString& LayersFrozen() const { return cur_.LayersFrozen; }
    void SetLayersFrozen(const QString& Value);
    int LayoutIndex() const { return cur_.LayoutIndex; }
    void SetLayoutIndex(int Value);
    double Zoom() const;
    void SetZoom(double Value);
    QPoint ZoomOrigin() const;
    void SetZoomOrigin(const QPoint& Value);
    double OriginX() const { return cur_.ZoomOrigin.x(); }
    void SetOriginX(double Value);
    double OriginY() const { return cur_.ZoomOrigin.y(); }
    void SetOriginY(double Value);
    int ViewerVersion() const { return cur_.ViewerVersion; }
    void SetViewerVersion(int Value);
    // TKroViewerType, as stored.
    int ViewerType() const { return cur_.ViewerType; }
    void SetViewerType(int Value);
    double Acrobat_Multiplier() const { return cur_.Acrobat_Multiplier; }
    // Also becomes the default multiplier.
    void SetAcrobat_Multiplier(double Value);
    // An unknown multiplier (-1) first takes the default multiplier.
    double getAcrobatMultiplier();
    double DefaultMultiplier() const { return defaultMultiplier_; }
    // The list-level description; the entry's field is written by setDescription.
    const QString& Description() const { return cur_.Description; }
    void SetDescription(const QString& Value);
    bool FirstOpen() const { return cur_.FirstOpen; }
    void SetFirstOpen(bool Value);
    int PanWindowHeight() const { return cur_.PanWindowHeight; }
    void SetPanWindowHeight(int Value);
    int PanWindowWidth() const { return cur_.PanWindowWidth; }
    void SetPanWindowWidth(int Value);
    bool DrawGrid() const { return cur_.DrawGrid; }
    void SetDrawGrid(bool Value);
    double GridSize() const { return cur_.GridSize; }
    void SetGridSize(double Value);
    bool EnableHatches() const { return cur_.EnableHatches; }
    void SetEnableHatches(bool Value);

    // Layers of the current drawing.
    int LayerCount() const;
    bool getLayerVisible(int Index) const;
    void setLayerVisible(int Index, bool Value);
    // The line of the last takeoff cell (made current); empty when there is none.
    QString LastTakeoffCellInfo();

    // New drawings; both become current.
    void AddDrawing(const QString& DrawingFile, int Page, int newVersion, int VwrVer);
    void AddDrawingEntry(const QString& FileName, int Page, int DpiX, int DpiY, int SizeX, int SizeY, int Path);

    // Fields of any entry by position; outside the list: empty, false, 0 (units 1).
    QString getDrawingScale(int Index) const override;
    bool getDrawingDualScale(int Index) const override;
    bool getHidden(int Index) const override;
    double getDrawingFactor(int Index) const;
    double getDrawingFactorY(int Index) const;
    double getDrawingScaleSkew(int Index) const;
    QString getDrawingScaleY(int Index) const;
    int getDrawingUnits(int Index) const;
    int getDrawing_Rotation(int Index) const;
    QString getDescription(int iDwg) const;
    // Rewrites field 31 only when it changes, then raises OnDescriptionChange.
    void setDescription(int iDwg, const QString& Value);
    QString getDrawingFileName(int Index) const;
    virtual int getPage(int Index) const;
    virtual void setPage(int Index, int Value);
    virtual int getPath(int Index) const;
    virtual void setPath(int Index, int Value);
    // Name ", Page " page.
    QString getDrawing_Page(int Index) const;
    // Directory, name, ", Page " and page.
    QString getFullDrawingFileName(int Index) const;
    QString getDrawingAndPath(int Index) const;
    // Empty when the drawing has no directory.
    QString getDrawingFilePathName(int Index) const;
    void setDrawingFileName(int Index, const QString& Value);
    // Re-points the current drawing to another file and page.
    void ReplaceDrawingFileInfo(const QString& ANewName, int ANewPage, int AViewerType);

    // External-reference search paths: one text per drawing.
    QString getXRefSearchPaths(int ADrawingNo) const;
    void setXRefSearchPaths(int ADrawingNo, const QString& Value);

    // Drawing texts.
    void LoadDrawingInfo_V3(const QString& DrawingInfo);
    void LoadDrawingInfo(const QString& DrawingInfo) override;
    // lDest gets this list's path pool and entry lines (no annotations, no cells).
    void CopyDrawingInfo(TKroDrawingListOS& lDest) const;

    // The directory pool: each directory followed by CR LF.
    const QStringList& PathList() const { return paths_; }
    QString PathData() const;
    void SetPathData(const QString& Value);
    int PathCount() const { return static_cast<int>(paths_.size()); }
    void SetPathCount(int Value);
    // The lowest position holding PathString (any letter case), appended when absent.
    int AddPath(const QString& PathString);
    // Searching down from the position before AStart (from the last when AStart is -1).
    int FindPath(const QString& PathString, int AStart) const;
    void LoadPath(const QString& PathString, int PathIndex);
    void LoadPathInfo(const QString& PathString);
    // "directory=position"; empty outside the pool.
    QString getPathString(int iPathIdx) const;
    // The pooled directory; empty for -1 or a position outside the pool.
    QString pooledPath(int PathIdx) const;

    // After the current drawing was saved as a new file: one rewrite of its entry.
    void UpdateAfterSave(int ASizeX, int ASizeY, int AXRes, int AYRes, int AViewer, int AMultiplier, int ARotation);
    // 0 re-points the current drawing, 1 moves its pooled directory, 2 points every drawing at
    // the directory of sFileName.
    void UpdateDrawingPaths(const QString& sFileName, int iPage, int UpdateType);

    // Keeps the drawing's line (indexes never change) with the Deleted flag set; its cells and
    // annotations are dropped.
    virtual void Delete(int Index);
    void Empty() override;

    void ParseDrawingEntry() override;
    void UpdateDrawingEntry() override;

protected:
    void drawingsChanged() override;

private:
    void rewriteKey(int Index, const QString& FileName, int Page, int PathIdx);
    void newDrawing(const QString& Line, int CellListVersion);
    // Adds, or replaces the drawing with the same key, then parses the current entry again.
    void addOrReplace(const QString& EntryLine, const QString& Comments, const QString& FileName, int Page, int Path);

    // The current drawing's file with its directory; cur_.FileName is the name in its key.
    QString fileName_;
    QStringList paths_;
    QStringList xrefSearchPaths_;
    double defaultMultiplier_ = -1;
};

} // namespace zorvex
