/*
 * Keeps a list of drawings, each a stored entry line with an optional cell list, and works on one
 * selected drawing at a time. Selecting parses its line into cur_; setters change cur_, pass many
 * values on to the cell list, and write the line back through UpdateDrawingEntry. Many getters
 * prefer the cell list's value and fall back to cur_. With nothing selected, cur_ holds the
 * defaults of a new drawing, which are never stored. Directories sit in a shared pool that the
 * line keys refer to by index, so moving a pool entry changes which directory a drawing has.
 */
#include "takeoff_model/drawing_list.h"

#include "foundation/kro_strings.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/stored_fields.h"

#include <algorithm>
#include <limits>

namespace zorvex {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Stays at the largest int instead of overflowing, so drawings added after that point share the
// same index.
int nextIndex(int value)
{
    return value < std::numeric_limits<int>::max() ? value + 1 : value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKroCustomDrawingList

TKroCustomDrawingList::TKroCustomDrawingList() = default;

TKroCustomDrawingList::~TKroCustomDrawingList() = default;

// Takes the index about to be created, as qint64 so that a caller can pass a count minus one.
// Negative values pass, which lets a count of 0 through.
void TKroCustomDrawingList::requireDrawingIndex(qint64 Index)
{
    if (Index >= MaxDrawingCount)
        throw eDrawingListException(QStringLiteral("Invalid drawing index: ") + QString::number(Index));
}

// Works only at the end of the list. Added drawings have an empty line and no cell list, so
// getCells can return null even for a valid index. A negative count is ignored.
void TKroCustomDrawingList::SetDrawingCount(int Value)
{
    if (Value < 0 || Value == DrawingCount())
        return;
    requireDrawingIndex(static_cast<qint64>(Value) - 1);
    if (Value < DrawingCount()) {
        // The selection is dropped while its drawing still exists. Going down to 3 drawings
        // deselects number 3 or higher but leaves number 2 selected.
        if (drawingNo_ >= Value)
            SetDrawingIndex(-1);
        while (DrawingCount() > Value)
            drawings_.pop_back();
    } else {
        while (DrawingCount() < Value)
            drawings_.push_back({ QString(), nullptr });
    }
    drawingsChanged();
}

QString TKroCustomDrawingList::Strings(int Index) const
{
    return validDrawing(Index) ? drawings_[static_cast<std::size_t>(Index)].line : QString();
}

// An invalid number leaves the selection as it was. Selecting the current drawing again is not a
// no-op: it parses the line afresh and discards values that only cur_ holds.
void TKroCustomDrawingList::SetDrawingNo(int Value)
{
    if (!validDrawing(Value))
        return;
    drawingNo_ = Value;
    ParseDrawingEntry();
}

// Only -1 deselects; it loads the empty drawing's defaults into cur_. Any other value follows the
// rules of SetDrawingNo.
void TKroCustomDrawingList::SetDrawingIndex(int Value)
{
    if (Value == -1) {
        drawingNo_ = -1;
        ParseDrawingEntry();
        return;
    }
    SetDrawingNo(Value);
}

TKroCellListOS* TKroCustomDrawingList::celllist() const
{
    return getCells(drawingNo_);
}

// Null means either an index out of range or a drawing that has no cell list yet.
TKroCellListOS* TKroCustomDrawingList::getCells(int Index) const
{
    return validDrawing(Index) ? drawings_[static_cast<std::size_t>(Index)].cells.get() : nullptr;
}

// For values read from the current cell: the list counts only if it has cells and one of them is
// current. With three cells and a cell index of -1, Scale comes from cur_ while Units, which goes
// by ruleB, still comes from the list.
TKroCellListOS* TKroCustomDrawingList::ruleA() const
{
    TKroCellListOS* cells = celllist();
    return cells && cells->Count() > 0 && cells->CellIndex() >= 0 ? cells : nullptr;
}

// The looser test, for values that need no current cell: one cell in the list is enough.
TKroCellListOS* TKroCustomDrawingList::ruleB() const
{
    TKroCellListOS* cells = celllist();
    return cells && cells->Count() > 0 ? cells : nullptr;
}

int TKroCustomDrawingList::GetUnits() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->Units() : cur_.Units;
}

// The entry is written even when the drawing has no cell list, unlike in SetScale and the similar
// setters, where the value then stays in cur_.
void TKroCustomDrawingList::SetUnits(int Value)
{
    cur_.Units = Value;
    if (TKroCellListOS* cells = celllist())
        cells->SetUnits(Value);
    UpdateDrawingEntry();
}

QString TKroCustomDrawingList::Scale() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->Scale() : cur_.Scale;
}

// Cleaned first because the text becomes a comma-separated field. The cell list receives the same
// cleaned text, so both sources give one answer.
void TKroCustomDrawingList::SetScale(const QString& Value)
{
    cur_.Scale = stored::lineSafe(Value);
    if (TKroCellListOS* cells = celllist()) {
        cells->SetScale(cur_.Scale);
        UpdateDrawingEntry();
    }
}

QString TKroCustomDrawingList::ScaleY() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->ScaleY() : cur_.ScaleY;
}

void TKroCustomDrawingList::SetScaleY(const QString& Value)
{
    cur_.ScaleY = stored::lineSafe(Value);
    if (TKroCellListOS* cells = celllist()) {
        cells->SetScaleY(cur_.ScaleY);
        UpdateDrawingEntry();
    }
}

double TKroCustomDrawingList::ScaleSkew() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->ScaleSkew() : cur_.ScaleSkew;
}

// The value goes to the cell list even if that is empty or has no current cell, whereas the getter
// asks the list only under ruleA and otherwise answers from cur_.
void TKroCustomDrawingList::SetScaleSkew(double Value)
{
    cur_.ScaleSkew = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetScaleSkew(Value);
        UpdateDrawingEntry();
    }
}

double TKroCustomDrawingList::Factor() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->Factor() : cur_.Factor;
}

void TKroCustomDrawingList::SetFactor(double Value)
{
    cur_.Factor = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetFactor(Value);
        UpdateDrawingEntry();
    }
}

double TKroCustomDrawingList::FactorY() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->FactorY() : cur_.FactorY;
}

void TKroCustomDrawingList::SetFactorY(double Value)
{
    cur_.FactorY = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetFactorY(Value);
        UpdateDrawingEntry();
    }
}

bool TKroCustomDrawingList::DualScale() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->DualScale() : cur_.DualScale;
}

void TKroCustomDrawingList::SetDualScale(bool Value)
{
    cur_.DualScale = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetDualScale(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::LineStyle() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->LineStyle() : cur_.LineStyle;
}

void TKroCustomDrawingList::SetLineStyle(int Value)
{
    cur_.LineStyle = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetLineStyle(Value);
        UpdateDrawingEntry();
    }
}

TColor TKroCustomDrawingList::LineColor() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->LineColor() : cur_.LineColor;
}

void TKroCustomDrawingList::SetLineColor(TColor Value)
{
    cur_.LineColor = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetLineColor(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::LineWidth() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->LineWidth() : cur_.LineWidth;
}

void TKroCustomDrawingList::SetLineWidth(int Value)
{
    cur_.LineWidth = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetLineWidth(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::FillStyle() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->FillStyle() : cur_.FillStyle;
}

void TKroCustomDrawingList::SetFillStyle(int Value)
{
    cur_.FillStyle = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetFillStyle(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::PointStyle() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->PointStyle() : cur_.PointStyle;
}

void TKroCustomDrawingList::SetPointStyle(int Value)
{
    cur_.PointStyle = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetPointStyle(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::GetStyle() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->Style() : cur_.Style;
}

// Goes by ruleB, so without cells the style changes in cur_ alone and the stored line keeps its
// old one.
void TKroCustomDrawingList::SetStyle(int Value)
{
    cur_.Style = Value;
    if (TKroCellListOS* cells = ruleB()) {
        cells->SetStyle(Value);
        UpdateDrawingEntry();
    }
}

int TKroCustomDrawingList::GetRounding() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->Rounding() : cur_.Rounding;
}

void TKroCustomDrawingList::SetRounding(int Value)
{
    cur_.Rounding = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetRounding(Value);
        UpdateDrawingEntry();
    }
}

bool TKroCustomDrawingList::GetRoundUp() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->RoundUp() : cur_.RoundUp;
}

void TKroCustomDrawingList::SetRoundUp(bool Value)
{
    cur_.RoundUp = Value;
    if (TKroCellListOS* cells = celllist()) {
        cells->SetRoundUp(Value);
        UpdateDrawingEntry();
    }
}

void TKroCustomDrawingList::SetLastTakeoffCell(const QString& Value)
{
    // Compared after cleaning, since cur_ holds cleaned text; a raw value with a comma would look
    // like a change on every call.
    const QString safe = stored::lineSafe(Value);
    if (safe == cur_.LastTakeoffCell)
        return;
    cur_.LastTakeoffCell = safe;
    UpdateDrawingEntry();
}

// Sets the flag alone. Delete, by contrast, also replaces the cell list.
void TKroCustomDrawingList::SetDeleted(bool Value)
{
    cur_.Deleted = Value;
    UpdateDrawingEntry();
}

void TKroCustomDrawingList::SetHide(bool Value)
{
    if (Value == cur_.Hide)
        return;
    cur_.Hide = Value;
    UpdateDrawingEntry();
}

// Goes through the setters so that an empty list shows the new defaults in cur_ at once.
void TKroCustomDrawingList::SetNewDrawingDefaults()
{
    SetDefaultLineColor(NewDrawingLineColor);
    SetDefaultLineWidth(NewDrawingLineWidth);
    SetDefaultLineStyle(NewDrawingLineStyle);
    SetDefaultFillStyle(NewDrawingFillStyle);
    SetDefaultPointStyle(NewDrawingPointStyle);
}

// The default reaches drawings added later through NewEntryTail; stored lines do not change. While
// the list is empty, cur_ stands for the next drawing and follows at once. The other four default
// setters work the same way.
void TKroCustomDrawingList::SetDefaultFillStyle(int Value)
{
    defaultFillStyle_ = Value;
    if (DrawingCount() == 0)
        cur_.FillStyle = Value;
}

void TKroCustomDrawingList::SetDefaultLineStyle(int Value)
{
    defaultLineStyle_ = Value;
    if (DrawingCount() == 0)
        cur_.LineStyle = Value;
}

void TKroCustomDrawingList::SetDefaultPointStyle(int Value)
{
    defaultPointStyle_ = Value;
    if (DrawingCount() == 0)
        cur_.PointStyle = Value;
}

void TKroCustomDrawingList::SetDefaultLineWidth(int Value)
{
    defaultLineWidth_ = Value;
    if (DrawingCount() == 0)
        cur_.LineWidth = Value;
}

void TKroCustomDrawingList::SetDefaultLineColor(TColor Value)
{
    defaultLineColor_ = Value;
    if (DrawingCount() == 0)
        cur_.LineColor = Value;
}

// Stops at the first cell with a point and looks at the point lists by index, so the current cell
// does not move.
bool TKroCustomDrawingList::HavePoints() const
{
    const TKroCellListOS* cells = celllist();
    if (!cells)
        return false;
    for (int i = 0; i < cells->Count(); ++i) {
        if (cells->PointListAt(i)->Count() > 0)
            return true;
    }
    return false;
}

// Scale is read from the current cell, so the loop has to make one cell after another current,
// which is why this method is not const. Scales are compared as text: "1:50" and "1 : 50" count as
// different.
bool TKroCustomDrawingList::MultipleScales()
{
    TKroCellListOS* cells = celllist();
    if (!cells)
        return false;
    const QString scale = cells->Scale();
    const int current = cells->CellIndex();
    bool multiple = false;
    for (int i = 0; i < cells->Count() && !multiple; ++i) {
        cells->SetCellIndex(i);
        multiple = cells->Scale() != scale;
    }
    // Puts the caller's current cell back, also after the loop has ended early at the first
    // difference.
    cells->SetCellIndex(current);
    return multiple;
}

// Widens the range it is given instead of starting a new one, so the caller must set all four
// values first. A dMinX of 10 becomes 4 if a cell reaches down to 4, and stays 10 if none goes
// below it. Without a cell list nothing changes.
void TKroCustomDrawingList::MinMax(double& dMinX, double& dMaxX, double& dMinY, double& dMaxY) const
{
    const TKroCellListOS* cells = celllist();
    if (!cells)
        return;
    for (int i = 0; i < cells->Count(); ++i) {
        double minX, minY, maxX, maxY;
        cells->PointListAt(i)->GetMinMax(minX, minY, maxX, maxY);
        dMinX = std::min(dMinX, minX);
        dMinY = std::min(dMinY, minY);
        dMaxX = std::max(dMaxX, maxX);
        dMaxY = std::max(dMaxY, maxY);
    }
}

int TKroCustomDrawingList::getCellCount(int Index) const
{
    const TKroCellListOS* cells = getCells(Index);
    return cells ? cells->Count() : 0;
}

QString TKroCustomDrawingList::getDrawingComments(int iIndex) const
{
    const TKroCellListOS* cells = getCells(iIndex);
    return cells ? cells->DrawingComments() : QString();
}

// Comments live in the cell list, not in the entry line, so they are dropped when the drawing has
// no list.
void TKroCustomDrawingList::setDrawingComments(int iIndex, const QString& Value)
{
    if (TKroCellListOS* cells = getCells(iIndex))
        cells->SetDrawingComments(Value);
}

// Returns the first drawing whose cells contain the key; drawings without a cell list are passed
// over.
int TKroCustomDrawingList::FindDrawingNo(const QString& RowCol)
{
    const TKroCellKey key(RowCol);
    for (int i = 0; i < DrawingCount(); ++i) {
        TKroCellListOS* cells = getCells(i);
        if (cells && cells->FindCellInfo(key) >= 0)
            return i;
    }
    return -1;
}

// Builds the key as it would be stored and compares whole keys without regard to case, so
// "Plan.PDF", page 2, path 0 finds "plan.pdf,2,0". Page and path are compared as text too: a
// stored "02" does not match 2.
int TKroCustomDrawingList::IndexOf(const QString& FileName, int Page, int Path) const
{
    const QString key = MakeDrawingEntryKey(FileName, Page, Path);
    for (int i = 0; i < DrawingCount(); ++i) {
        if (DrawingEntryKey(drawings_[static_cast<std::size_t>(i)].line).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Searches by field 1 of the stored line, not by list position. An empty or unreadable field
// counts as 0, so looking for 0 can find such a line.
int TKroCustomDrawingList::IndexOfDrawingIndex(int I) const
{
    for (int i = 0; i < DrawingCount(); ++i) {
        if (stored::toInt(DrawingEntryField(drawings_[static_cast<std::size_t>(i)].line, 1), 0) == I)
            return i;
    }
    return -1;
}

int TKroCustomDrawingList::VisibleDrawingCount() const
{
    int count = 0;
    for (int i = 0; i < DrawingCount(); ++i) {
        if (!getHidden(i))
            ++count;
    }
    return count;
}

// Subtracts the hidden drawings up to and including this one. If only drawing 1 is hidden, 3
// becomes 2. A hidden drawing gets the number of the visible one before it, or -1 if there is
// none.
int TKroCustomDrawingList::AbsoluteToVisible(int iDrawing) const
{
    if (iDrawing < 0)
        return iDrawing;
    int hidden = 0;
    for (int i = 0; i <= iDrawing && i < DrawingCount(); ++i) {
        if (getHidden(i))
            ++hidden;
    }
    return iDrawing - hidden;
}

// Each hidden drawing met on the way moves the target one further, and the loop follows it. If
// only drawing 1 is hidden, visible 1 becomes 2. A number past the last visible drawing is not
// refused but comes out past the end of the list.
int TKroCustomDrawingList::VisibleToAbsolute(int iDrawing) const
{
    // Kept in 64 bits because the hidden drawings are added to a number that may already be near
    // the int limit.
    qint64 v = iDrawing;
    for (int pos = 0; pos <= v && pos < DrawingCount(); ++pos) {
        if (getHidden(pos))
            ++v;
    }
    return static_cast<int>(std::min<qint64>(v, std::numeric_limits<int>::max()));
}

QString TKroCustomDrawingList::getDrawingInfo(int Index) const
{
    if (!validDrawing(Index))
        return QString();
    const Drawing& d = drawings_[static_cast<std::size_t>(Index)];
    return d.line + CRLF + (d.cells ? d.cells->DrawingComments() : QString());
}

// The reverse of getDrawingInfo: the first line is the entry, the others are comments. Empty lines
// are dropped and kept ones end in CRLF, so an entry, a blank line and "note" give the comment
// "note" plus CRLF.
void TKroCustomDrawingList::splitDrawingText(const QString& Text, QString& EntryLine, QString& Comments)
{
    const QStringList lines = stored::splitLines(Text);
    EntryLine = lines.isEmpty() ? QString() : lines.front();
    Comments.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            Comments += lines[i] + CRLF;
    }
}

// Takes over Cells, or makes an empty list when it is null. The limit is checked before anything
// is added. Callers still have to call drawingsChanged and select the new drawing.
void TKroCustomDrawingList::appendDrawing(
    const QString& Line, const QString& Comments, std::unique_ptr<TKroCellListOS> Cells)
{
    requireDrawingIndex(DrawingCount());
    if (!Cells)
        Cells = std::make_unique<TKroCellListOS>();
    Cells->SetDrawingComments(Comments);
    drawings_.push_back({ Line, std::move(Cells) });
}

// Index must be valid. An existing cell list keeps its cells and gets only new comments. cur_ is
// left alone, so a caller replacing the selected drawing must select it again.
void TKroCustomDrawingList::replaceDrawing(int Index, const QString& EntryLine, const QString& Comments)
{
    Drawing& d = drawings_[static_cast<std::size_t>(Index)];
    d.line = EntryLine;
    if (!d.cells)
        d.cells = std::make_unique<TKroCellListOS>();
    d.cells->SetDrawingComments(Comments);
}

void TKroCustomDrawingList::setDrawingInfo(int Index, const QString& Text)
{
    if (Index < 0)
        return;
    // Checked before the padding, so an index that is too high throws without leaving extra
    // drawings behind.
    requireDrawingIndex(Index);
    // Fills the gap with empty drawings: with two in the list, index 4 adds numbers 2, 3 and 4.
    while (DrawingCount() <= Index)
        AddDrawingString(QString());
    QString entry, comments;
    splitDrawingText(Text, entry, comments);
    replaceDrawing(Index, entry, comments);
    // cur_ may still hold the values of the replaced line, so the drawing is selected afresh.
    SetDrawingIndex(-1);
    SetDrawingIndex(Index);
}

// An empty string is allowed and adds a drawing with an empty line. The new drawing becomes the
// selected one.
void TKroCustomDrawingList::AddDrawingString(const QString& DrawingString)
{
    QString entry, comments;
    if (!DrawingString.isEmpty())
        splitDrawingText(DrawingString, entry, comments);
    appendDrawing(entry, comments, nullptr);
    drawingsChanged();
    SetDrawingNo(DrawingCount() - 1);
}

void TKroCustomDrawingList::ClearCellLists()
{
    for (Drawing& d : drawings_) {
        if (d.cells)
            d.cells->Clear();
    }
}

void TKroCustomDrawingList::Empty()
{
    drawings_.clear();
    // Reset before deselecting, because the empty drawing takes this number as its field 1. The
    // next added drawing then starts again at 0.
    lastDrawingIndex_ = -1;
    drawingsChanged();
    SetDrawingIndex(-1);
}

void TKroCustomDrawingList::PurgePhantoms()
{
    for (Drawing& d : drawings_) {
        if (d.cells)
            d.cells->PurgePhantoms();
    }
}

// ---------------------------------------------------------------------------------------------
// TKroDrawingListOS

TKroDrawingListOS::TKroDrawingListOS()
{
    cur_.ShowColors = true;
    cur_.WhiteBackground = true;
    cur_.ShowThickLines = true;
    cur_.LayersVisible = QStringLiteral("FF");
    cur_.LayersFrozen = QStringLiteral("00");
    // Has to run here and not in the base constructor, where a virtual call would not reach this
    // class's ParseDrawingEntry.
    SetDrawingIndex(-1);
}

TKroDrawingListOS::~TKroDrawingListOS() = default;

// Keeps one search path text per drawing, matched by position. Adjusting only the end is enough
// because drawings are added and removed only there; removing one from the middle would need the
// same removal here.
void TKroDrawingListOS::drawingsChanged()
{
    while (xrefSearchPaths_.size() < DrawingCount())
        xrefSearchPaths_.append(QString());
    while (xrefSearchPaths_.size() > DrawingCount())
        xrefSearchPaths_.removeLast();
}

// Loads cur_ from the selected line or, with none selected, from a temporary line holding the
// current defaults. That line carries lastDrawingIndex_ itself, so it cannot raise the counter
// below.
void TKroDrawingListOS::ParseDrawingEntry()
{
    QString line;
    if (validDrawing(drawingNo_)) {
        line = drawings_[static_cast<std::size_t>(drawingNo_)].line;
    } else {
        // The empty drawing: never stored, it loads the defaults of a new drawing.
        line = QStringLiteral("(None),0,-1=") + QString::number(lastDrawingIndex_)
            + NewEntryTail(200, 200, 1700, 2200, 4, defaultLineStyle_, defaultPointStyle_, defaultLineColor_,
                defaultLineWidth_, defaultFillStyle_);
    }
    ParseDrawingEntryLine(line, cur_);
    // The full name is worked out once, at this point, so the path pool must be filled before a
    // drawing is selected. A path index of -1 means the name stands alone.
    fileName_ = cur_.PathIdx != -1 ? pooledPath(cur_.PathIdx) + cur_.FileName : cur_.FileName;
    // Holds the highest index seen so far so that added drawings get a higher one: after lines
    // with 3 and 7 were parsed, the next is 8.
    lastDrawingIndex_ = std::max(lastDrawingIndex_, cur_.DrawingIndex);
}

// Rewrites the whole line from cur_, key included, with the list position as field 1. A method
// that edits the selected line directly must therefore update cur_ as well, or the next call here
// brings the old value back. Without a selection nothing is stored.
void TKroDrawingListOS::UpdateDrawingEntry()
{
    if (validDrawing(drawingNo_))
        drawings_[static_cast<std::size_t>(drawingNo_)].line = MakeDrawingEntryLine(cur_, drawingNo_);
}

namespace {

// Tells the setters whether anything changed, so that an equal value does not rebuild the line.
template <typename T> bool assignIfChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void TKroDrawingListOS::SetDpiX(int Value)
{
    if (assignIfChanged(cur_.DpiX, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetDpiY(int Value)
{
    if (assignIfChanged(cur_.DpiY, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetSizeX(int Value)
{
    if (assignIfChanged(cur_.SizeX, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetSizeY(int Value)
{
    if (assignIfChanged(cur_.SizeY, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetRotation(int Value)
{
    if (assignIfChanged(cur_.Rotation, Value))
        UpdateDrawingEntry();
}

// The path index is part of the key, so this write changes the key that IndexOf looks for.
void TKroDrawingListOS::SetPathIdx(int Value)
{
    cur_.PathIdx = Value;
    UpdateDrawingEntry();
}

bool TKroDrawingListOS::ShowColors() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->ShowColors() : cur_.ShowColors;
}

void TKroDrawingListOS::SetShowColors(bool Value)
{
    cur_.ShowColors = Value;
    UpdateDrawingEntry();
}

bool TKroDrawingListOS::ShowThickLines() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->ShowThickLines() : cur_.ShowThickLines;
}

void TKroDrawingListOS::SetShowThickLines(bool Value)
{
    cur_.ShowThickLines = Value;
    UpdateDrawingEntry();
}

bool TKroDrawingListOS::WhiteBackground() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->WhiteBackground() : cur_.WhiteBackground;
}

void TKroDrawingListOS::SetWhiteBackground(bool Value)
{
    cur_.WhiteBackground = Value;
    UpdateDrawingEntry();
}

// Expects the unpacked flags; they are packed when the line is written.
void TKroDrawingListOS::SetLayersVisible(const QString& Value)
{
    cur_.LayersVisible = Value;
    UpdateDrawingEntry();
}

void TKroDrawingListOS::SetLayersFrozen(const QString& Value)
{
    cur_.LayersFrozen = Value;
    UpdateDrawingEntry();
}

void TKroDrawingListOS::SetLayoutIndex(int Value)
{
    if (assignIfChanged(cur_.LayoutIndex, Value))
        UpdateDrawingEntry();
}

double TKroDrawingListOS::Zoom() const
{
    const TKroCellListOS* cells = ruleA();
    return cells ? cells->Zoom() : cur_.Zoom;
}

// The cell list takes the zoom only if it has a current cell, but the entry line is written in
// either case.
void TKroDrawingListOS::SetZoom(double Value)
{
    cur_.Zoom = Value;
    if (TKroCellListOS* cells = ruleA())
        cells->SetZoom(Value);
    UpdateDrawingEntry();
}

QPoint TKroDrawingListOS::ZoomOrigin() const
{
    const TKroCellListOS* cells = ruleB();
    return cells ? cells->ZoomOrigin() : cur_.ZoomOrigin;
}

void TKroDrawingListOS::SetZoomOrigin(const QPoint& Value)
{
    cur_.ZoomOrigin = Value;
    if (TKroCellListOS* cells = celllist())
        cells->SetZoomOrigin(Value);
    UpdateDrawingEntry();
}

// Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4. Only cur_ changes; the line gets
// the value at the next UpdateDrawingEntry, and selecting a drawing before that drops it.
// SetOriginY does the same.
void TKroDrawingListOS::SetOriginX(double Value)
{
    cur_.ZoomOrigin.setX(roundHalfEvenInt(Value));
}

void TKroDrawingListOS::SetOriginY(double Value)
{
    cur_.ZoomOrigin.setY(roundHalfEvenInt(Value));
}

void TKroDrawingListOS::SetViewerVersion(int Value)
{
    if (assignIfChanged(cur_.ViewerVersion, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetViewerType(int Value)
{
    if (assignIfChanged(cur_.ViewerType, Value))
        UpdateDrawingEntry();
}

// Also becomes the default that getAcrobatMultiplier gives to drawings without a multiplier of
// their own.
void TKroDrawingListOS::SetAcrobat_Multiplier(double Value)
{
    cur_.Acrobat_Multiplier = Value;
    defaultMultiplier_ = Value;
    UpdateDrawingEntry();
}

// A stored -1 stands for no multiplier yet. The first read then takes the last one set and writes
// it into the entry, so this getter can change the stored line.
double TKroDrawingListOS::getAcrobatMultiplier()
{
    if (cur_.Acrobat_Multiplier == -1) {
        cur_.Acrobat_Multiplier = defaultMultiplier_;
        UpdateDrawingEntry();
    }
    return cur_.Acrobat_Multiplier;
}

// Changes cur_ only; the text reaches the line at the next UpdateDrawingEntry.
void TKroDrawingListOS::SetDescription(const QString& Value)
{
    cur_.Description = stored::lineSafe(Value);
}

void TKroDrawingListOS::SetFirstOpen(bool Value)
{
    if (assignIfChanged(cur_.FirstOpen, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetPanWindowHeight(int Value)
{
    if (assignIfChanged(cur_.PanWindowHeight, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetPanWindowWidth(int Value)
{
    if (assignIfChanged(cur_.PanWindowWidth, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetDrawGrid(bool Value)
{
    if (assignIfChanged(cur_.DrawGrid, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetGridSize(double Value)
{
    if (assignIfChanged(cur_.GridSize, Value))
        UpdateDrawingEntry();
}

void TKroDrawingListOS::SetEnableHatches(bool Value)
{
    if (assignIfChanged(cur_.EnableHatches, Value))
        UpdateDrawingEntry();
}

// The length of the flag text gives the count, held between 1 and MaxLayerIndex, so an empty text
// still counts as one layer. The upper limit is applied before the cast to int.
int TKroDrawingListOS::LayerCount() const
{
    return std::max<int>(1, static_cast<int>(std::min<qsizetype>(cur_.LayersVisible.size(), MaxLayerIndex)));
}

bool TKroDrawingListOS::getLayerVisible(int Index) const
{
    return LayerVisibleIn(cur_.LayersVisible, Index);
}

// Edits the flag text of cur_ in place, so the line must be written afterwards for the change to
// be stored.
void TKroDrawingListOS::setLayerVisible(int Index, bool Value)
{
    SetLayerVisibleIn(cur_.LayersVisible, Index, Value);
    UpdateDrawingEntry();
}

QString TKroDrawingListOS::LastTakeoffCellInfo()
{
    TKroCellListOS* cells = celllist();
    if (cur_.LastTakeoffCell.isEmpty() || !cells)
        return QString();
    // CellString takes no key, so it is asked only after a successful find and relies on that find
    // having moved the list to the cell.
    return cells->FindCellInfo(cur_.LastTakeoffCell) >= 0 ? cells->CellString() : QString();
}

// Sets the version before the list is handed over, because appendDrawing would otherwise create a
// list without the caller's version. The new drawing becomes the selected one.
void TKroDrawingListOS::newDrawing(const QString& Line, int CellListVersion)
{
    auto cells = std::make_unique<TKroCellListOS>();
    cells->SetVersion(CellListVersion);
    appendDrawing(Line, QString(), std::move(cells));
    drawingsChanged();
    SetDrawingNo(DrawingCount() - 1);
}

void TKroDrawingListOS::AddDrawing(const QString& DrawingFile, int Page, int newVersion, int VwrVer)
{
    // Comes first so that a full list throws before the path pool or the index counter has
    // changed.
    requireDrawingIndex(DrawingCount());
    const int path = AddPath(extractFilePath(DrawingFile));
    lastDrawingIndex_ = nextIndex(lastDrawingIndex_);
    // After Empty, page 2 of plan.pdf in a new directory gets the key "plan.pdf,2,0" and index 0,
    // so its line starts "plan.pdf,2,0=0,200,200,1700,2200".
    const QString line = MakeDrawingEntryKey(extractFileName(DrawingFile), Page, path) + u'='
        + QString::number(lastDrawingIndex_)
        + NewEntryTail(200, 200, 1700, 2200, VwrVer, defaultLineStyle_, defaultPointStyle_, defaultLineColor_,
            defaultLineWidth_, defaultFillStyle_);
    newDrawing(line, newVersion);
}

// For callers that already have a pool index and the page's measures. The viewer version is fixed
// at 4 and the cell list gets the current string version.
void TKroDrawingListOS::AddDrawingEntry(
    const QString& FileName, int Page, int DpiX, int DpiY, int SizeX, int SizeY, int Path)
{
    requireDrawingIndex(DrawingCount());
    lastDrawingIndex_ = nextIndex(lastDrawingIndex_);
    const QString line = MakeDrawingEntryKey(FileName, Page, Path) + u'=' + QString::number(lastDrawingIndex_)
        + NewEntryTail(DpiX, DpiY, SizeX, SizeY, 4, defaultLineStyle_, defaultPointStyle_, defaultLineColor_,
            defaultLineWidth_, defaultFillStyle_);
    newDrawing(line, CellInfoStringVersion);
}

// This getter and the indexed ones after it read the stored line, so they work for a drawing that
// is not selected and do not see values held by its cell list. An invalid index gives an empty
// line and so the field's default.
QString TKroDrawingListOS::getDrawingScale(int Index) const
{
    return DrawingEntryField(Strings(Index), 8);
}

bool TKroDrawingListOS::getDrawingDualScale(int Index) const
{
    return stored::toInt(DrawingEntryField(Strings(Index), 33), 0) == 1;
}

// Compared as text, so only the exact "1" hides a drawing. An index out of range counts as
// visible.
bool TKroDrawingListOS::getHidden(int Index) const
{
    return DrawingEntryField(Strings(Index), 29) == QLatin1String("1");
}

double TKroDrawingListOS::getDrawingFactor(int Index) const
{
    return stored::toReal(DrawingEntryField(Strings(Index), 9), 0);
}

double TKroDrawingListOS::getDrawingFactorY(int Index) const
{
    return stored::toReal(DrawingEntryField(Strings(Index), 36), 0);
}

double TKroDrawingListOS::getDrawingScaleSkew(int Index) const
{
    return stored::toReal(DrawingEntryField(Strings(Index), 34), 0);
}

QString TKroDrawingListOS::getDrawingScaleY(int Index) const
{
    return DrawingEntryField(Strings(Index), 35);
}

int TKroDrawingListOS::getDrawingUnits(int Index) const
{
    return stored::toInt(DrawingEntryField(Strings(Index), 7), 1);
}

int TKroDrawingListOS::getDrawing_Rotation(int Index) const
{
    return stored::toInt(DrawingEntryField(Strings(Index), 6), 0);
}

QString TKroDrawingListOS::getDescription(int iDwg) const
{
    return DrawingEntryField(Strings(iDwg), 31);
}

void TKroDrawingListOS::setDescription(int iDwg, const QString& Value)
{
    if (!validDrawing(iDwg))
        return;
    const QString safe = stored::lineSafe(Value);
    QString& line = drawings_[static_cast<std::size_t>(iDwg)].line;
    // Leaving early on equal text means the handler hears about real changes only.
    if (DrawingEntryField(line, 31) == safe)
        return;
    // Replaces field 31 alone, so a drawing that is not selected can be changed without parsing
    // its line.
    line = ReplaceDrawingEntryField(line, 31, safe);
    if (OnDescriptionChange)
        OnDescriptionChange(iDwg, safe, this);
}

QString TKroDrawingListOS::getDrawingFileName(int Index) const
{
    QString name;
    int page, path;
    ParseDrawingEntryKey(DrawingEntryKey(Strings(Index)), name, page, path);
    return name;
}

int TKroDrawingListOS::getPage(int Index) const
{
    if (!validDrawing(Index))
        return 0;
    QString name;
    int page, path;
    ParseDrawingEntryKey(DrawingEntryKey(Strings(Index)), name, page, path);
    return page;
}

int TKroDrawingListOS::getPath(int Index) const
{
    if (!validDrawing(Index))
        return -1;
    QString name;
    int page, path;
    ParseDrawingEntryKey(DrawingEntryKey(Strings(Index)), name, page, path);
    return path;
}

// Index must be valid. The fields keep their stored text and cur_ is not touched, so callers
// update it when the drawing is the selected one.
void TKroDrawingListOS::rewriteKey(int Index, const QString& FileName, int Page, int PathIdx)
{
    QString& line = drawings_[static_cast<std::size_t>(Index)].line;
    line = ReplaceDrawingEntryKey(line, MakeDrawingEntryKey(FileName, Page, PathIdx));
}

void TKroDrawingListOS::setPage(int Index, int Value)
{
    if (!validDrawing(Index))
        return;
    rewriteKey(Index, getDrawingFileName(Index), Value, getPath(Index));
    // Without this, the next UpdateDrawingEntry would write the old page back into the key.
    if (Index == drawingNo_)
        cur_.Page = Value;
}

void TKroDrawingListOS::setPath(int Index, int Value)
{
    if (!validDrawing(Index))
        return;
    rewriteKey(Index, getDrawingFileName(Index), getPage(Index), Value);
    if (Index == drawingNo_)
        cur_.PathIdx = Value;
}

// Gives text for display, such as "plan.pdf, Page 3", not a usable file name.
QString TKroDrawingListOS::getDrawing_Page(int Index) const
{
    if (!validDrawing(Index))
        return QString();
    return getDrawingFileName(Index) + QStringLiteral(", Page ") + QString::number(getPage(Index));
}

QString TKroDrawingListOS::getFullDrawingFileName(int Index) const
{
    if (!validDrawing(Index))
        return QString();
    return pooledPath(getPath(Index)) + getDrawing_Page(Index);
}

QString TKroDrawingListOS::getDrawingAndPath(int Index) const
{
    if (!validDrawing(Index))
        return QString();
    return pooledPath(getPath(Index)) + getDrawingFileName(Index);
}

// Differs from getDrawingAndPath for a negative path index: the result is then empty instead of a
// bare name.
QString TKroDrawingListOS::getDrawingFilePathName(int Index) const
{
    if (!validDrawing(Index) || getPath(Index) < 0)
        return QString();
    return getDrawingAndPath(Index);
}

// A directory in Value is dropped and the drawing keeps its path index, so it can only be renamed
// within its present directory.
void TKroDrawingListOS::setDrawingFileName(int Index, const QString& Value)
{
    if (!validDrawing(Index))
        return;
    const QString name = extractFileName(Value);
    const int path = getPath(Index);
    rewriteKey(Index, name, getPage(Index), path);
    if (Index == drawingNo_) {
        cur_.FileName = name;
        fileName_ = pooledPath(path) + name;
    }
}

void TKroDrawingListOS::ReplaceDrawingFileInfo(const QString& ANewName, int ANewPage, int AViewerType)
{
    if (!validDrawing(drawingNo_))
        return;
    const int path = AddPath(extractFilePath(ANewName));
    rewriteKey(drawingNo_, extractFileName(ANewName), ANewPage, path);
    // The drawing's values follow the new key before the viewer type rewrites the entry, so that
    // rewrite keeps the new file instead of restoring the old one.
    cur_.FileName = extractFileName(ANewName);
    fileName_ = ANewName;
    cur_.Page = ANewPage;
    cur_.PathIdx = path;
    // Writes the entry only if the type really changes. If it does not, the line is already right,
    // as rewriteKey has put in the new key.
    SetViewerType(AViewerType);
}

// Text without ";" comes back unchanged with no line end added. "A;B" comes back as two lines,
// each ending in CRLF.
QString TKroDrawingListOS::getXRefSearchPaths(int ADrawingNo) const
{
    if (!validDrawing(ADrawingNo) || ADrawingNo >= xrefSearchPaths_.size())
        return QString();
    QString text = xrefSearchPaths_[ADrawingNo];
    if (!text.contains(u';'))
        return text;
    QString result;
    while (!text.isEmpty())
        result += GetToken(text, QStringLiteral(";")) + CRLF;
    return result;
}

void TKroDrawingListOS::setXRefSearchPaths(int ADrawingNo, const QString& Value)
{
    if (validDrawing(ADrawingNo) && ADrawingNo < xrefSearchPaths_.size())
        xrefSearchPaths_[ADrawingNo] = Value;
}

// The key decides: loading a drawing that is already listed replaces its line and comments but
// keeps its position and cells. Either way it ends up selected.
void TKroDrawingListOS::addOrReplace(
    const QString& EntryLine, const QString& Comments, const QString& FileName, int Page, int Path)
{
    const int found = IndexOf(FileName, Page, Path);
    if (found < 0) {
        appendDrawing(EntryLine, Comments, nullptr);
        drawingsChanged();
        SetDrawingNo(DrawingCount() - 1);
    } else {
        replaceDrawing(found, EntryLine, Comments);
        SetDrawingNo(found);
    }
    ParseDrawingEntry();
}

// The key already holds a pool index, which is used as it stands. The path pool must be loaded
// before this call for the full file name to include its directory.
void TKroDrawingListOS::LoadDrawingInfo_V3(const QString& DrawingInfo)
{
    QString entry, comments;
    splitDrawingText(DrawingInfo, entry, comments);
    QString name;
    int page, path;
    ParseDrawingEntryKey(DrawingEntryKey(entry), name, page, path);
    // A drawing without a name is kept under a made-up key. The current count makes it distinct:
    // with two drawings loaded it is "Invalid Drawing 2". The fields of the entry are preserved.
    if (name.isEmpty()) {
        const int invalidPath = AddPath(QStringLiteral("C:\\Invalid Path\\"));
        const QString key = QStringLiteral("Invalid Drawing ") + QString::number(DrawingCount()) + QStringLiteral(",0,")
            + QString::number(invalidPath);
        appendDrawing(ReplaceDrawingEntryKey(entry, key), comments, nullptr);
        drawingsChanged();
        SetDrawingNo(DrawingCount() - 1);
        return;
    }
    addOrReplace(entry, comments, name, page, path);
}

void TKroDrawingListOS::LoadDrawingInfo(const QString& DrawingInfo)
{
    QString entry, comments;
    splitDrawingText(DrawingInfo, entry, comments);
    // The older key is the file's full path, "," and the page.
    const qsizetype keyEnd = stored::drawingKeyEnd(entry, 1);
    const QString key = keyEnd < 0 ? entry : entry.left(keyEnd);
    QString fullPath = key;
    int page = 0;
    // Splitting at the last comma keeps commas in the path intact. A key without a comma is all
    // path, with page 0.
    const qsizetype comma = key.lastIndexOf(u',');
    if (comma >= 0) {
        fullPath = key.left(comma);
        page = stored::toInt(QStringView(key).mid(comma + 1), 0);
    }
    const int path = AddPath(extractFilePath(fullPath));
    const QString name = extractFileName(fullPath);
    // Turns the full path into a pool index: in an empty pool, "C:\Jobs\plan.pdf,2" becomes
    // "plan.pdf,2,0".
    const QString newKey = MakeDrawingEntryKey(name, page, path);
    const QString line = keyEnd < 0 ? newKey : newKey + entry.mid(keyEnd);
    addOrReplace(line, comments, name, page, path);
}

// Copies the path pool and the entry lines, but no cells, comments or search paths. The last
// drawing ends up selected in lDest.
void TKroDrawingListOS::CopyDrawingInfo(TKroDrawingListOS& lDest) const
{
    // Copying onto itself would empty the source first.
    if (&lDest == this)
        return;
    lDest.Empty();
    if (DrawingCount() == 0)
        return;
    // Must precede the lines, since each added line is parsed at once and looks up its directory
    // in the pool.
    lDest.SetPathData(PathData());
    for (const Drawing& d : drawings_)
        lDest.AddDrawingString(d.line);
}

QString TKroDrawingListOS::PathData() const
{
    QString text;
    for (const QString& path : paths_)
        text += path + CRLF;
    return text;
}

// A path's position is its index, so the text must keep the order in which the stored keys were
// made. The selected drawing's full file name follows at the next parse.
void TKroDrawingListOS::SetPathData(const QString& Value)
{
    paths_ = stored::splitLines(Value);
}

// Uses the same limit as the drawings. Shrinking can leave keys that point past the end of the
// pool; their directory then reads as empty.
void TKroDrawingListOS::SetPathCount(int Value)
{
    if (Value < 0)
        return;
    requireDrawingIndex(static_cast<qint64>(Value) - 1);
    while (paths_.size() > Value)
        paths_.removeLast();
    while (paths_.size() < Value)
        paths_.append(QString());
}

// Reuses a path that differs only in case. New ones go to the end, so indices already in use stay
// valid.
int TKroDrawingListOS::AddPath(const QString& PathString)
{
    for (int i = 0; i < paths_.size(); ++i) {
        if (paths_[i].compare(PathString, Qt::CaseInsensitive) == 0)
            return i;
    }
    paths_.append(PathString);
    return static_cast<int>(paths_.size()) - 1;
}

// Searches backwards from the entry before AStart, or from the last one for -1. Passing in the
// previous result therefore finds the next earlier match: after a hit at 3 the search goes on at
// 2, and after a hit at 0 it returns -1.
int TKroDrawingListOS::FindPath(const QString& PathString, int AStart) const
{
    qsizetype start = AStart == -1 ? paths_.size() - 1 : static_cast<qsizetype>(AStart) - 1;
    start = std::min(start, paths_.size() - 1);
    for (qsizetype i = start; i >= 0; --i) {
        if (paths_[i].compare(PathString, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Overwrites the entry in place, so every drawing with this index moves to the new directory. An
// index outside the pool is ignored.
void TKroDrawingListOS::LoadPath(const QString& PathString, int PathIndex)
{
    if (PathIndex >= 0 && PathIndex < paths_.size())
        paths_[PathIndex] = PathString;
}

// Adds even a path that is already there, so a path's index always follows the order of loading.
// AddPath would merge duplicates and shift the later ones.
void TKroDrawingListOS::LoadPathInfo(const QString& PathString)
{
    paths_.append(PathString);
}

QString TKroDrawingListOS::getPathString(int iPathIdx) const
{
    if (iPathIdx < 0 || iPathIdx >= paths_.size())
        return QString();
    return paths_[iPathIdx] + u'=' + QString::number(iPathIdx);
}

// Pool entries must end in a separator, because callers append the file name directly. An index
// outside the pool gives an empty string.
QString TKroDrawingListOS::pooledPath(int PathIdx) const
{
    return PathIdx >= 0 && PathIdx < paths_.size() ? paths_[PathIdx] : QString();
}

// Sets the values in cur_ directly and writes the line once, where the single setters could write
// it for each value.
void TKroDrawingListOS::UpdateAfterSave(
    int ASizeX, int ASizeY, int AXRes, int AYRes, int AViewer, int AMultiplier, int ARotation)
{
    cur_.SizeX = ASizeX;
    cur_.SizeY = ASizeY;
    cur_.DpiX = AXRes;
    cur_.DpiY = AYRes;
    cur_.ViewerType = AViewer;
    cur_.Acrobat_Multiplier = AMultiplier;
    cur_.Rotation = ARotation;
    UpdateDrawingEntry();
}

void TKroDrawingListOS::UpdateDrawingPaths(const QString& sFileName, int iPage, int UpdateType)
{
    if (DrawingCount() == 0)
        return;
    const int current = drawingNo_;
    const QString directory = extractFilePath(sFileName);
    switch (UpdateType) {
    case 0:
        // Type 0 changes the selected drawing alone: name, page and directory, which is added to
        // the pool if it is new.
        if (validDrawing(current))
            rewriteKey(current, extractFileName(sFileName), iPage, AddPath(directory));
        break;
    case 1:
        // Type 1 keeps the keys and changes the text of the pool entry, so other drawings in the
        // same directory move along.
        if (validDrawing(current))
            LoadPath(directory, cur_.PathIdx);
        break;
    case 2:
        // Type 2 puts every drawing into one directory. The pool shrinks to that entry, so all
        // keys must get index 0.
        paths_ = QStringList { directory };
        for (int i = 0; i < DrawingCount(); ++i)
            rewriteKey(i, getDrawingFileName(i), getPage(i), 0);
        break;
    default:
        break;
    }
    // The keys or the pool changed without cur_, so the selected drawing is parsed again. With
    // none selected this does nothing.
    SetDrawingNo(current);
}

// The drawing keeps its place in the list and is only marked, so the numbers of the others do not
// shift. Its cells and comments go, and the new list takes over the old one's version.
void TKroDrawingListOS::Delete(int Index)
{
    if (!validDrawing(Index))
        return;
    Drawing& d = drawings_[static_cast<std::size_t>(Index)];
    const int version = d.cells ? d.cells->Version() : CellInfoStringVersion;
    d.cells = std::make_unique<TKroCellListOS>();
    d.cells->SetVersion(version);
    d.line = ReplaceDrawingEntryField(d.line, 18, QStringLiteral("1"));
    // Brings the deleted flag into cur_, which would otherwise write the old one back at the next
    // update.
    if (Index == drawingNo_)
        ParseDrawingEntry();
}

void TKroDrawingListOS::Empty()
{
    paths_.clear();
    xrefSearchPaths_.clear();
    TKroCustomDrawingList::Empty();
}

} // namespace zorvex
