/*
 * Turns a drawing list into rows, with or without hidden drawings, and carries edits from rows to
 * the drawings behind them. Fill rebuilds rows_, and row arguments elsewhere are read against that
 * result, so rows have to be filled again after drawings or hidden flags change. The list's plain
 * setters work on its current drawing, so edits step through drawings with makeCurrent and then go
 * back. Once hidden drawings are left out, row and drawing number differ, and two optional
 * callbacks can take over the conversion.
 */
#include "drawing_manager/dwg_mgr_list_rules.h"

#include "takeoff_model/kro_screen_const.h"

#include <QLocale>

namespace zorvex {

namespace {

// CAD drawings store their factor in drawing units per 1200 screen units; metric ones in survey
// feet (1200/3937 m).
constexpr double CadFactorDivisor = 1200.0;
constexpr double SurveyFeetPerMetre = 3.280833;

} // namespace

TKroDwgMgrListRules::TKroDwgMgrListRules(TKroDrawingListOS& List)
    : list_(List)
{
}

int TKroDwgMgrListRules::GetCellCount(int DrawingNo) const
{
    if (DrawingNo < 0 || DrawingNo >= CellCountSize())
        throw eDwgMgrArgumentException(QStringLiteral("List index out of bounds (%1)").arg(DrawingNo));
    return cellCounts_[static_cast<std::size_t>(DrawingNo)];
}

// New counts have to arrive in drawing order: with three counts stored, a value for drawing 5 is
// appended at index 3.
void TKroDwgMgrListRules::SetCellCount(int DrawingNo, int Value)
{
    if (DrawingNo >= 0 && DrawingNo < CellCountSize())
        cellCounts_[static_cast<std::size_t>(DrawingNo)] = Value;
    else
        cellCounts_.push_back(Value);
}

int TKroDwgMgrListRules::CellsOf(int DrawingNo) const
{
    if (DrawingNo < 0 || DrawingNo >= CellCountSize())
        return 0;
    return cellCounts_[static_cast<std::size_t>(DrawingNo)];
}

// A handler answers by changing the local Index in place; if it leaves it alone, the index comes
// back unchanged.
int TKroDwgMgrListRules::VisibleToAbsolute(int Index) const
{
    if (!OnVisibleToAbsolute)
        return list_.VisibleToAbsolute(Index);
    OnVisibleToAbsolute(Index, Sender);
    return Index;
}

int TKroDwgMgrListRules::AbsoluteToVisible(int Index) const
{
    if (!OnAbsoluteToVisible)
        return list_.AbsoluteToVisible(Index);
    OnAbsoluteToVisible(Index, Sender);
    return Index;
}

// An invalid number, such as the -1 that RowDrawing gives for a missing row, leaves the current
// drawing as it is.
void TKroDwgMgrListRules::makeCurrent(int Drawing)
{
    if (list_.validDrawing(Drawing) && list_.DrawingNo() != Drawing)
        list_.SetDrawingNo(Drawing);
}

int TKroDwgMgrListRules::Fill(int DrawingIndex)
{
    rows_.clear();
    const int count = list_.DrawingCount();
    rows_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        bool hidden = false;
        const TKroDwgMgrRow& row = rowOf(i, hidden);
        if (showHidden_ || !hidden)
            rows_.push_back(row);
    }
    int row = 0;
    if (showHidden_) {
        row = DrawingIndex;
        makeCurrent(list_.validDrawing(DrawingIndex) ? DrawingIndex : RowDrawing(0));
    } else {
        // A hidden or invalid DrawingIndex leaves row at 0, and the drawing to make current is
        // then looked up from that row.
        if (list_.validDrawing(DrawingIndex) && !list_.getHidden(DrawingIndex))
            row = AbsoluteToVisible(DrawingIndex);
        // The caller's answer names a drawing only when it lands on a listed row.
        const int drawing = VisibleToAbsolute(row);
        makeCurrent(RowOfDrawing(drawing) >= 0 ? drawing : RowDrawing(row));
    }
    return row >= 0 && row < RowCount() ? row : 0;
}

const TKroDwgMgrRow& TKroDwgMgrListRules::rowOf(int Drawing, bool& Hidden)
{
    // The returned reference points into the cache, which a later call may resize, so the row has
    // to be copied before that, as Fill does.
    if (cache_.size() < static_cast<std::size_t>(list_.DrawingCount()))
        cache_.resize(static_cast<std::size_t>(list_.DrawingCount()));
    CachedRow& c = cache_[static_cast<std::size_t>(Drawing)];
    const QString line = list_.Strings(Drawing);
    // The list replaces a line whole when it changes, so an unchanged line shares its text.
    if (!line.isSharedWith(c.Line) || c.Row.Drawing != Drawing) {
        // Holding the line here keeps its text buffer alive, so a different line cannot turn up at
        // the same address and pass for the old one. A fresh entry has Drawing -1 and is therefore
        // read in full.
        c.Line = line;
        c.Row = { list_.getDrawing_Page(Drawing), Drawing };
        c.Hidden = list_.getHidden(Drawing);
    }
    Hidden = c.Hidden;
    return c.Row;
}

int TKroDwgMgrListRules::RowDrawing(int Row) const
{
    if (Row < 0 || Row >= RowCount())
        return -1;
    return rows_[static_cast<std::size_t>(Row)].Drawing;
}

// The shortcut holds for rows filled while hidden drawings were shown, when none is skipped and
// row equals drawing number.
int TKroDwgMgrListRules::RowOfDrawing(int Drawing) const
{
    if (showHidden_)
        return Drawing >= 0 && Drawing < RowCount() ? Drawing : -1;
    for (int r = 0; r < RowCount(); ++r) {
        if (rows_[static_cast<std::size_t>(r)].Drawing == Drawing)
            return r;
    }
    return -1;
}

// Reads the flag from the list rather than from the cache, so a repaint shows a changed hidden
// state without a new Fill.
int TKroDwgMgrListRules::RowImage(int Row) const
{
    const int drawing = RowDrawing(Row);
    return drawing >= 0 && list_.getHidden(drawing) ? 1 : 0;
}

QString TKroDwgMgrListRules::FormatFactor(double Value)
{
    // With grouping off, 1234.5 gives 1234.5000 under an English locale instead of 1,234.5000.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Value, 'f', 4);
}

QString TKroDwgMgrListRules::ScaleText() const
{
    if (list_.DualScale() && !list_.ScaleY().isEmpty())
        return QStringLiteral("Scale: ") + list_.Scale() + QLatin1Char('-') + list_.ScaleY();
    return QStringLiteral("Scale: ") + list_.Scale();
}

QString TKroDwgMgrListRules::FactorText() const
{
    double x = list_.Factor();
    double y = list_.FactorY();
    const TzxFileType kind = FileKindFromExtension(list_.FileName());
    if (kind == zxft_CAD || kind == zxft_CAD2) {
        // A stored 57600 shows as 48.0000; with units 2 the divisor is about 3937, so a stored
        // 3937 shows as 1.0000.
        const double divisor = list_.GetUnits() == 2 ? CadFactorDivisor * SurveyFeetPerMetre : CadFactorDivisor;
        x /= divisor;
        y /= divisor;
    }
    if (list_.DualScale() && !list_.ScaleY().isEmpty())
        return QStringLiteral("Factor: ") + FormatFactor(x) + QLatin1Char('-') + FormatFactor(y);
    return QStringLiteral("Factor: ") + FormatFactor(x);
}

void TKroDwgMgrListRules::EditRows(int CurrentRow, const std::vector<int>& SelectedRows, const std::function<void()>& Store)
{
    const int current = RowDrawing(CurrentRow);
    if (current < 0)
        return;
    makeCurrent(current);
    Store();
    for (const int row : SelectedRows) {
        const int drawing = RowDrawing(row);
        // The current row was stored before the loop, so Store runs once for it even when it is
        // also selected.
        if (row == CurrentRow || drawing < 0)
            continue;
        makeCurrent(drawing);
        Store();
    }
    makeCurrent(current);
}

void TKroDwgMgrListRules::HideOrShowAll(bool Hide)
{
    const int current = list_.DrawingNo();
    for (int i = 0; i < list_.DrawingCount(); ++i) {
        // Drawings already in the wanted state are passed over, which saves switching to them. The
        // rows are not rebuilt here, so the caller has to fill them again.
        const bool change = Hide ? CellsOf(i) == 0 && !list_.getHidden(i) : list_.getHidden(i);
        if (!change)
            continue;
        makeCurrent(i);
        list_.SetHide(Hide);
    }
    makeCurrent(current);
}

int TKroDwgMgrListRules::ApplyLoadDefaults(int FirstNew, const TKroDwgMgrDefaults& Defaults)
{
    const int count = list_.DrawingCount();
    for (int i = std::max(FirstNew, 0); i < count; ++i) {
        makeCurrent(i);
        list_.SetDualScale(Defaults.DualScale);
        list_.SetUnits(Defaults.Units);
        list_.SetRounding(Defaults.Rounding);
        list_.SetRoundUp(Defaults.RoundUp);
        list_.SetShowColors(Defaults.ShowColors);
        list_.SetShowThickLines(Defaults.ShowThickLines);
        list_.SetWhiteBackground(Defaults.WhiteBackground);
        list_.SetEnableHatches(true);
    }
    makeCurrent(count - 1);
    // One count per added drawing; counts the caller gave beyond the list are kept.
    for (int i = std::max(FirstNew, 0); i < count; ++i) {
        if (i >= CellCountSize())
            cellCounts_.push_back(0);
        else
            cellCounts_[static_cast<std::size_t>(i)] = 0;
    }
    Fill(list_.DrawingNo());
    if (FirstNew >= count)
        return 0;
    const int row = showHidden_ ? FirstNew : RowOfDrawing(FirstNew);
    return row >= 0 ? row : 0;
}

int TKroDwgMgrListRules::ToggleShowHidden(int OldRow)
{
    int row = 0;
    if (!showHidden_) {
        // Hidden drawings are listed now: every row is its drawing.
        const int old = RowDrawing(OldRow);
        // Worked out before Fill, while rows_ still leaves hidden drawings out: with drawing 1 of
        // four hidden, old row 1 is drawing 2, which becomes row 2.
        row = old >= 0 ? old : VisibleToAbsolute(OldRow);
        showHidden_ = true;
    } else {
        // OldRow was an absolute index, as every drawing was listed.
        if (list_.validDrawing(OldRow) && !list_.getHidden(OldRow))
            row = AbsoluteToVisible(OldRow);
        showHidden_ = false;
    }
    Fill(list_.DrawingNo());
    return row >= 0 && row < RowCount() ? row : 0;
}

void TKroDwgMgrListRules::CopyScaleToRows(int CurrentRow, const std::vector<int>& SelectedRows)
{
    const int current = RowDrawing(CurrentRow);
    if (current < 0)
        return;
    makeCurrent(current);
    // Read before the loop, because makeCurrent changes which drawing the getters answer for.
    // Without dual scale the Y values are taken from X, so no leftover Y scale reaches the other
    // rows.
    const bool dual = list_.DualScale();
    const QString scale = list_.Scale();
    const double factor = list_.Factor();
    const int units = list_.GetUnits();
    const QString scaleY = dual ? list_.ScaleY() : scale;
    const double factorY = dual ? list_.FactorY() : factor;
    for (const int row : SelectedRows) {
        const int drawing = RowDrawing(row);
        if (row == CurrentRow || drawing < 0)
            continue;
        makeCurrent(drawing);
        list_.SetUnits(units);
        list_.SetDualScale(dual);
        list_.SetScale(scale);
        list_.SetFactor(factor);
        list_.SetScaleY(scaleY);
        list_.SetFactorY(factorY);
    }
    makeCurrent(current);
}

QString TKroDwgMgrListRules::StripCommas(const QString& Text)
{
    QString result = Text;
    result.remove(QLatin1Char(','));
    return result;
}

} // namespace zorvex
