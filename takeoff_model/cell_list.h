#pragma once

#include "takeoff_model/cell_info.h"
#include "takeoff_model/point_list.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace zorvex {

// A cell reference as the cell lists look it up (without regard to letter case): made once when
// many lists are asked for the same cell.
class TKroCellKey {
public:
    explicit TKroCellKey(QStringView CellRef);
    const QString& Folded() const { return folded_; }

private:
    QString folded_;
};

// The takeoff cells of one drawing: one cell-info string per cell, keyed by the cell address
// before "=", each line owning that cell's point list. One cell is current at a time; its line is
// parsed into the working record CellInfo, and every setter of the current cell compares first
// and, on a change, rewrites the line at once, so the lines are always current.
//
// While CellIndex >= 0 the record holds the parsed current line and borrows that line's point
// list; without a current cell the record keeps its last values but no point list.
//
// A setter only marks the current line as behind its record; the line is written once, when
// anything reads it or another cell becomes current. Cells are found through an index of the
// keys (folded to one letter case) that every change of the lines keeps right.
class TKroCustomCellList {
public:
    virtual ~TKroCustomCellList();

    TKroCustomCellList(const TKroCustomCellList&) = delete;
    TKroCustomCellList& operator=(const TKroCustomCellList&) = delete;

    // Lines. Index errors raise eCellRefException "Invalid Cell List index: " and the index.
    int Count() const { return static_cast<int>(lines_.size()); }
    const QString& Strings(int Index) const;
    // The cell address of a line (the text before its first "=").
    QString Names(int Index) const;
    // The first line keyed CellRef (any letter case), -1 when there is none; the current cell
    // does not change.
    int IndexOfCell(const QString& CellRef) const;
    int IndexOfCell(const TKroCellKey& Key) const;
    TKroPointList* PointListAt(int Index) const;
    // Appends a line as stored with its point list (a new empty one when none is given); the
    // current cell does not change. Returns the new line's index.
    int AddLine(const QString& Line, std::unique_ptr<TKroPointList> Points = nullptr);
    // Frees the line's point list and removes the line. The current cell stays the same cell;
    // when it is the one removed there is no current cell afterwards.
    virtual void Delete(int Index);
    // Removes every line and its point list; no current cell.
    void Clear();
    // Copies the other list's working record (settings and points) into this one's.
    virtual void Assign(const TKroCustomCellList& Source);

    // The drawing's annotation text.
    const QString& DrawingComments() const { return drawingComments_; }
    void SetDrawingComments(const QString& Value) { drawingComments_ = Value; }

    // Writing the record directly does not rewrite the line: the line is brought up to date first,
    // so what a setter did before is kept and what is written now is not.
    TKroCustomCellInfo& CellInfo()
    {
        flushLine();
        return *cellInfo_;
    }
    const TKroCustomCellInfo& CellInfo() const { return *cellInfo_; }
    // Passed to the record's reader (fill styles of versions below 2 are mapped); 4 when created.
    int Version() const { return version_; }
    void SetVersion(int Value) { version_ = Value; }

    int CellIndex() const { return cellIndex_; }
    // -1 clears the current cell; other values outside the list raise.
    void SetCellIndex(int Value);
    // Makes the first line keyed CellRef (any letter case) current; -1 and no current cell when
    // there is none. The point-list cursor is not moved.
    int FindCellInfo(const QString& CellRef);
    int FindCellInfo(const TKroCellKey& Key);
    // Parses the current line into the record; raises "Sheet List entry does not exist" without one.
    virtual void extractCellInfo();
    // Rewrites the current line from the record (when the line is next read).
    virtual void UpdateCellString();
    // Appends a cell keyed CellRef with the current record's settings (takeoff kind none) and an
    // empty point list, and makes it current.
    virtual void newCellInfo(const QString& CellRef);
    // Adds a copy of Source's current cell (settings and points) under CellRef.
    virtual void AddCell(const TKroCustomCellList& Source, const QString& CellRef);
    // Removes the cells without a reference ("**") or without a takeoff kind; the current cell
    // stays current, or the one before it when it was removed.
    virtual void PurgePhantoms();
    virtual void setScaleInfo(int Units, const QString& Scale, double Factor);
    virtual void setRoundingInfo(int Rounding, bool RoundUp);
    void setStyleInfo(int FillStyle, TColor LineColor, int PointStyle, int LineWidth, int LineStyle);
    // Bounds of the current cell from its points.
    void updateMinMax();

    // The current cell. Scale texts and references are line-safe: a comma or line break becomes
    // a space, since either would split the stored line.
    QString CellRef() const { return cellInfo_->CellRef; }
    void SetCellRef(const QString& Value);
    // The current line; empty without a current cell. Writing replaces and parses it again.
    QString CellString() const;
    void SetCellString(const QString& Value);
    virtual int GetDrawingIndex() const { return cellInfo_->DrawingIndex; }
    virtual void SetDrawingIndex(int Value);
    bool DualScale() const { return cellInfo_->DualScale; }
    void SetDualScale(bool Value);
    double MinX() const { return cellInfo_->MinX; }
    void SetMinX(double Value);
    double MaxX() const { return cellInfo_->MaxX; }
    void SetMaxX(double Value);
    double MinY() const { return cellInfo_->MinY; }
    void SetMinY(double Value);
    double MaxY() const { return cellInfo_->MaxY; }
    void SetMaxY(double Value);
    TColor LineColor() const { return cellInfo_->LineColor; }
    virtual void SetLineColor(TColor Value);
    int TabletAction() const { return cellInfo_->TabletAction; }
    void SetTabletAction(int Value);
    int PointStyle() const { return cellInfo_->PointStyle; }
    virtual void SetPointStyle(int Value);
    int LineStyle() const { return cellInfo_->LineStyle; }
    virtual void SetLineStyle(int Value);
    int LineWidth() const { return cellInfo_->LineWidth; }
    virtual void SetLineWidth(int Value);
    int FillStyle() const { return cellInfo_->FillStyle; }
    virtual void SetFillStyle(int Value);
    int Style() const { return cellInfo_->Style; }
    void SetStyle(int Value);
    int Rounding() const { return cellInfo_->Rounding; }
    void SetRounding(int Value);
    bool RoundUp() const { return cellInfo_->RoundUp; }
    void SetRoundUp(bool Value);
    QString Scale() const { return cellInfo_->Scale; }
    void SetScale(const QString& Value);
    double ScaleSkew() const { return cellInfo_->ScaleSkew; }
    void SetScaleSkew(double Value);
    QString ScaleY() const { return cellInfo_->ScaleY; }
    void SetScaleY(const QString& Value);
    double Factor() const { return cellInfo_->Factor; }
    void SetFactor(double Value);
    double FactorY() const { return cellInfo_->FactorY; }
    void SetFactorY(double Value);
    int Units() const { return cellInfo_->Units; }
    void SetUnits(int Value);
    // The current cell's point list; none without a current cell.
    TKroPointList* pointlist() const { return cellInfo_->PointList(); }
    // Gives the current line a new point list (the old one is freed). Does nothing without a
    // current cell.
    virtual void Setpointlist(std::unique_ptr<TKroPointList> Value);

protected:
    explicit TKroCustomCellList(std::unique_ptr<TKroCustomCellInfo> Record);

    // The record for the list's own setters, which rewrite the line after changing it.
    TKroCustomCellInfo& record() { return *cellInfo_; }

    template <typename T> bool change(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        UpdateCellString();
        return true;
    }
    bool validLine(int Index) const { return Index >= 0 && Index < Count(); }
    void requireLine(int Index) const;

    // Writes the current line when a setter has left it behind the record.
    void flushLine() const;

private:
    struct Line {
        QString text;
        std::unique_ptr<TKroPointList> points;
    };

    // Every change of a line's text goes through these, so that the key index follows.
    void storeLine(std::size_t Index, QString Text) const;
    void appendLine(QString Text, std::unique_ptr<TKroPointList> Points);
    void eraseLine(std::size_t Index);

    // Mutable: reading a line writes it first when its record is ahead of it.
    mutable std::vector<Line> lines_;
    mutable bool lineBehind_ = false;
    // Folded key -> first line with that key; rebuilt on the next lookup after a change that
    // moves lines or renames one.
    mutable std::unordered_map<QString, int> keyIndex_;
    mutable bool keyIndexValid_ = true;
    std::unique_ptr<TKroCustomCellInfo> cellInfo_;
    QString drawingComments_;
    int version_ = CellInfoStringVersion;
    int cellIndex_ = -1;
};

// Cells of the tablet edition; style edits mark the cell's StyleModified.
class TKroCellList : public TKroCustomCellList {
public:
    TKroCellList();

    TKroCellInfo& CellInfoTablet() { return static_cast<TKroCellInfo&>(CellInfo()); }

    // StyleModified is no part of the line.
    bool StyleModified() const { return CellInfo().StyleModified; }
    void SetStyleModified(bool Value) { record().StyleModified = Value; }

    void SetLineColor(TColor Value) override;
    void SetPointStyle(int Value) override;
    void SetLineStyle(int Value) override;
    void SetLineWidth(int Value) override;
    void SetFillStyle(int Value) override;
    // Only for a cell that has a reference.
    void SetDrawingIndex(int Value) override;

    // The point list of the line keyed CellRef (any letter case); none when absent.
    TKroPointList* getCellInfo(const QString& CellRef) const;
};

// Cells of an on-screen drawing, with the view, snap and CAD settings of each cell.
class TKroCellListOS : public TKroCustomCellList {
public:
    TKroCellListOS();

    TKroCellInfoOS& CellInfoOS() { return static_cast<TKroCellInfoOS&>(CellInfo()); }
    const TKroCellInfoOS& CellInfoOS() const { return static_cast<const TKroCellInfoOS&>(CellInfo()); }

    // The current cell has no points.
    bool IsEmpty() const;
    bool PDFConverted() const { return CellInfoOS().PDFConverted; }
    void SetPDFConverted(bool Value);
    // These three rewrite the line every time.
    bool ShowColors() const { return CellInfoOS().ShowColors; }
    void SetShowColors(bool Value);
    bool ShowThickLines() const { return CellInfoOS().ShowThickLines; }
    void SetShowThickLines(bool Value);
    bool WhiteBackground() const { return CellInfoOS().WhiteBackground; }
    void SetWhiteBackground(bool Value);
    int SnapAngle() const { return CellInfoOS().SnapAngle; }
    void SetSnapAngle(int Value);
    int SnapGrid() const { return CellInfoOS().SnapGrid; }
    void SetSnapGrid(int Value);
    bool SnapObject() const { return CellInfoOS().SnapObject; }
    void SetSnapObject(bool Value);
    double Zoom() const { return CellInfoOS().Zoom; }
    void SetZoom(double Value);
    QPoint ZoomOrigin() const { return CellInfoOS().ZoomOrigin; }
    void SetZoomOrigin(const QPoint& Value);
    const QString& LayersVisible() const { return CellInfoOS().LayersVisible; }

    // Origin rounded to whole numbers (halves to even), then one rewrite.
    void setZoomInfo(double OrgX, double OrgY, double Zoom);
    void setSnapInfo(int SnapAngle, int SnapGrid, bool SnapObject);
    void setCADInfo(bool ShowColors, bool ShowThickLines, const QString& LayersVisible);
    void setLayerVisible(int Index, bool Visible);
    bool getLayerVisible(int Index) const;

private:
    TKroCellInfoOS& recordOS() { return static_cast<TKroCellInfoOS&>(record()); }
};

} // namespace zorvex
