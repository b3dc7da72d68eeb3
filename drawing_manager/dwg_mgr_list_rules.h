#pragma once

#include "platform/core/exception.h"
#include "takeoff_model/drawing_list.h"

#include <QString>

#include <functional>
#include <vector>

namespace zorvex {

// A takeoff-cell count asked for a drawing the counts do not reach.
class eDwgMgrArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Replaces a visible index by an absolute one, or the other way round (the caller's answer).
using TOnVisibleToAbsoluteEvent = std::function<void(int& Index, TSender Sender)>;

// One row of the manager's drawing list: its text and the absolute index of its drawing.
struct TKroDwgMgrRow {
    QString Text;
    int Drawing = -1;
};

// What "Load..." gives every drawing it adds: the project page's choices.
struct TKroDwgMgrDefaults {
    bool DualScale = true;
    int Units = 1;
    int Rounding = 0;
    bool RoundUp = false;
    bool ShowColors = true;
    bool ShowThickLines = true;
    bool WhiteBackground = true;
};

// The rules of the manager's drawing list, apart from any widget: which drawings are listed and in
// which row, the row images, the scale and factor texts of the current drawing, edits that reach
// every selected row, hiding and showing, and the defaults of added drawings. Works on the
// manager's own drawing list and keeps the takeoff-cell count of each drawing.
class TKroDwgMgrListRules {
public:
    explicit TKroDwgMgrListRules(TKroDrawingListOS& List);

    TKroDrawingListOS& List() const { return list_; }

    // Asked of the caller when hidden drawings are left out; unassigned, the list converts itself.
    TOnVisibleToAbsoluteEvent OnVisibleToAbsolute;
    TOnVisibleToAbsoluteEvent OnAbsoluteToVisible;
    TSender Sender = nullptr;

    bool ShowHidden() const { return showHidden_; }
    void SetShowHidden(bool Value) { showHidden_ = Value; }

    // Takeoff cells per drawing. An index beyond the counts is an argument error.
    int GetCellCount(int DrawingNo) const;
    // Overwrites an existing count, appends otherwise.
    void SetCellCount(int DrawingNo, int Value);
    void ClearCellCounts() { cellCounts_.clear(); }
    int CellCountSize() const { return static_cast<int>(cellCounts_.size()); }
    // The count used by the list operations: a drawing without a count has no takeoffs.
    int CellsOf(int DrawingNo) const;

    int VisibleToAbsolute(int Index) const;
    int AbsoluteToVisible(int Index) const;

    // Rebuilds the rows and makes the row of drawing DrawingIndex the list's current drawing.
    // Returns the row to make current: that row when it lies within the rows, else 0.
    int Fill(int DrawingIndex);
    const std::vector<TKroDwgMgrRow>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The drawing of a row; -1 outside the rows.
    int RowDrawing(int Row) const;
    // The row listing a drawing; -1 when it is not listed.
    int RowOfDrawing(int Drawing) const;
    // 1 when the row's drawing is hidden, 0 otherwise.
    int RowImage(int Row) const;

    // "Scale: ..." and "Factor: ..." of the list's current drawing.
    QString ScaleText() const;
    QString FactorText() const;
    static QString FormatFactor(double Value);

    // Stores a value into the current row's drawing, then into every other selected row's drawing;
    // the current row's drawing is current again afterwards.
    void EditRows(int CurrentRow, const std::vector<int>& SelectedRows, const std::function<void()>& Store);

    // "Hide All" hides every drawing without takeoffs; "Show All" shows every hidden drawing. The
    // current drawing stays current.
    void HideOrShowAll(bool Hide);

    // Gives the drawings from FirstNew on the project defaults and a count 0, makes the last one
    // current, rebuilds the rows and returns the row of the first added drawing.
    int ApplyLoadDefaults(int FirstNew, const TKroDwgMgrDefaults& Defaults);

    // "Show Hidden" toggled: returns the row that carries the old row's drawing over.
    int ToggleShowHidden(int OldRow);

    // "Scale..." after the owner scaled the current row's drawing: copies its units, scales and
    // factors to the other selected rows.
    void CopyScaleToRows(int CurrentRow, const std::vector<int>& SelectedRows);

    static QString StripCommas(const QString& Text);

private:
    void makeCurrent(int Drawing);
    // A drawing's row text and hidden flag, read again only when its entry line changed.
    const TKroDwgMgrRow& rowOf(int Drawing, bool& Hidden);

    struct CachedRow {
        QString Line;
        TKroDwgMgrRow Row;
        bool Hidden = false;
    };
    std::vector<CachedRow> cache_;

    TKroDrawingListOS& list_;
    std::vector<int> cellCounts_;
    std::vector<TKroDwgMgrRow> rows_;
    bool showHidden_ = true;
};

} // namespace zorvex
