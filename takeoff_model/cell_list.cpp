/*
 * Keeps cells as stored text lines, each with its own point list, and parses one of them at a time
 * into a working record. Selecting a cell lends its points to the record and reads its line; edits
 * change the record and only mark the line as behind. The text is made again when something needs
 * it or the selection moves, so a pending edit must be flushed before the current index changes.
 * Lookups go through an index of case-folded keys, which is built when first needed and dropped
 * when keys or positions change.
 */
#include "takeoff_model/cell_list.h"

#include "platform/core/number_text.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/stored_fields.h"

#include <vector>

namespace zorvex {

namespace {

[[noreturn]] void invalidIndex(int Index)
{
    throw eCellRefException(QStringLiteral("Invalid Cell List index: ") + QString::number(Index));
}

// Splits at the first "=", as the record's parser does, so both see the same key. The result is a
// view into the line and lasts only while that text is unchanged.
QStringView keyOf(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView(line) : QStringView(line).left(equals);
}

// A key in one letter case, so that keys equal without regard to case (as QString compares them)
// are equal. Cell addresses are plain ASCII nearly always.
QString foldedKey(QStringView key)
{
    QString folded(key.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        // One character outside ASCII sends the whole key to Qt's folding and drops the part done
        // so far. Plain keys only need A to Z moved by 32, so "AB12" becomes "ab12", which is what
        // Qt's folding would give too.
        if (u >= 0x80)
            return key.toString().toCaseFolded();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return folded;
}

} // namespace

// Folds the reference once, so that a caller can look up the same cell repeatedly without folding
// it each time.
TKroCellKey::TKroCellKey(QStringView CellRef)
    : folded_(foldedKey(CellRef))
{
}

// Takes ownership of Record, which must not be null: it is used without a check, even in the
// destructor.
TKroCustomCellList::TKroCustomCellList(std::unique_ptr<TKroCustomCellInfo> Record)
    : cellInfo_(std::move(Record))
{
}

TKroCustomCellList::~TKroCustomCellList()
{
    // The record must not outlive the point lists it may borrow.
    cellInfo_->borrowPointList(nullptr);
}

void TKroCustomCellList::requireLine(int Index) const
{
    if (!validLine(Index))
        invalidIndex(Index);
}

const QString& TKroCustomCellList::Strings(int Index) const
{
    requireLine(Index);
    // Only the current line can be behind its text, so other lines are returned without a flush.
    if (Index == cellIndex_)
        flushLine();
    return lines_[static_cast<std::size_t>(Index)].text;
}

QString TKroCustomCellList::Names(int Index) const
{
    return keyOf(Strings(Index)).toString();
}

// Needs no flush, because points are kept beside the text and not in it. The list stays the owner.
TKroPointList* TKroCustomCellList::PointListAt(int Index) const
{
    requireLine(Index);
    return lines_[static_cast<std::size_t>(Index)].points.get();
}

// Writes the record to the line at cellIndex_, so several edits in a row cost one rebuild of the
// text. It must run while cellIndex_ still names the line that was edited.
void TKroCustomCellList::flushLine() const
{
    if (!lineBehind_)
        return;
    lineBehind_ = false;
    if (validLine(cellIndex_))
        storeLine(static_cast<std::size_t>(cellIndex_), cellInfo_->MakeCellInfoString(CellInfoStringVersion));
}

void TKroCustomCellList::storeLine(std::size_t Index, QString Text) const
{
    QString& line = lines_[Index].text;
    // A line whose key changes may have been the first of its key or may now come before it.
    if (keyIndexValid_ && keyOf(line) != keyOf(Text))
        keyIndexValid_ = false;
    line = std::move(Text);
}

void TKroCustomCellList::appendLine(QString Text, std::unique_ptr<TKroPointList> Points)
{
    // The new line goes last, so a valid index can be extended instead of rebuilt: Count() is
    // still the old count, which is the new line's place, and try_emplace keeps an earlier line
    // with the same key. The key must be read before Text is moved away.
    if (keyIndexValid_)
        keyIndex_.try_emplace(foldedKey(keyOf(Text)), Count());
    lines_.push_back({ std::move(Text), std::move(Points) });
}

// Frees the line's points but does not adjust the selection, so the caller must first take those
// points away from the record.
void TKroCustomCellList::eraseLine(std::size_t Index)
{
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(Index));
    // The lines after it move up one place: the index is made again when next asked.
    keyIndexValid_ = false;
}

int TKroCustomCellList::IndexOfCell(const TKroCellKey& Key) const
{
    // A pending change of CellRef alters a key, so it has to reach the text before the index is
    // used.
    flushLine();
    if (!keyIndexValid_) {
        keyIndex_.clear();
        keyIndex_.reserve(lines_.size());
        // Lines are entered from the top and try_emplace ignores a key already present, so the
        // first of several equal keys is the one found.
        for (int i = 0; i < Count(); ++i)
            keyIndex_.try_emplace(foldedKey(keyOf(lines_[static_cast<std::size_t>(i)].text)), i);
        keyIndexValid_ = true;
    }
    const auto it = keyIndex_.find(Key.Folded());
    return it == keyIndex_.end() ? -1 : it->second;
}

int TKroCustomCellList::IndexOfCell(const QString& CellRef) const
{
    return IndexOfCell(TKroCellKey(CellRef));
}

// Adds the text as given and leaves the selection alone. A line without points gets an empty list,
// so that the record has one to borrow when the line is selected.
int TKroCustomCellList::AddLine(const QString& Line, std::unique_ptr<TKroPointList> Points)
{
    if (!Points)
        Points = std::make_unique<TKroPointList>();
    appendLine(Line, std::move(Points));
    return Count() - 1;
}

void TKroCustomCellList::Delete(int Index)
{
    requireLine(Index);
    // Pending edits of a deleted current line are dropped, and the record lets go of the points
    // before eraseLine frees them.
    if (Index == cellIndex_) {
        cellIndex_ = -1;
        lineBehind_ = false;
        cellInfo_->borrowPointList(nullptr);
    } else if (Index < cellIndex_) {
        --cellIndex_;
    }
    eraseLine(static_cast<std::size_t>(Index));
}

void TKroCustomCellList::Clear()
{
    cellIndex_ = -1;
    lineBehind_ = false;
    cellInfo_->borrowPointList(nullptr);
    while (!lines_.empty())
        lines_.pop_back();
    keyIndex_.clear();
    // An empty index is correct for an empty list, so appendLine can keep it up to date from the
    // first line on.
    keyIndexValid_ = true;
}

// Copies the working record of Source, not its lines. Pending edits are written first, so the
// copied settings do not replace them; the source's points go into the current line's list if one
// is borrowed.
void TKroCustomCellList::Assign(const TKroCustomCellList& Source)
{
    if (&Source == this)
        return;
    flushLine();
    cellInfo_->assign(*Source.cellInfo_);
}

void TKroCustomCellList::SetCellIndex(int Value)
{
    if (Value < -1 || Value >= Count())
        invalidIndex(Value);
    // Must come before cellIndex_ changes, or the edits of the old cell would be written over the
    // line of the new one.
    flushLine();
    cellIndex_ = Value;
    // With nothing selected, the record loses its points but keeps the other values, which
    // newCellInfo then uses for the next new cell.
    if (Value == -1) {
        cellInfo_->borrowPointList(nullptr);
        return;
    }
    extractCellInfo();
    if (TKroPointList* points = pointlist(); points && points->Count() > 0)
        points->SetIndex(0);
}

int TKroCustomCellList::FindCellInfo(const QString& CellRef)
{
    return FindCellInfo(TKroCellKey(CellRef));
}

// IndexOfCell has already flushed the old cell, so the index can be set directly. A cell that is
// not found leaves nothing selected. Unlike SetCellIndex, this does not move the point list to its
// first entry.
int TKroCustomCellList::FindCellInfo(const TKroCellKey& Key)
{
    const int found = IndexOfCell(Key);
    cellIndex_ = found;
    if (found < 0)
        cellInfo_->borrowPointList(nullptr);
    else
        extractCellInfo();
    return cellIndex_;
}

void TKroCustomCellList::extractCellInfo()
{
    if (cellIndex_ == -1)
        throw eCellRefException(QStringLiteral("Sheet List entry does not exist"));
    // Saves edits of this same line before it is read again. A caller that moves cellIndex_ must
    // flush beforehand, since here the edits would go to the new line.
    flushLine();
    Line& line = lines_[static_cast<std::size_t>(cellIndex_)];
    cellInfo_->borrowPointList(line.points.get());
    cellInfo_->ExtractFromString(version_, line.text);
}

// Only marks the line; flushLine makes the text. Without a current line, the change stays in the
// record alone.
void TKroCustomCellList::UpdateCellString()
{
    if (validLine(cellIndex_))
        lineBehind_ = true;
}

// The new line takes its settings from the record as it stands, but has no takeoff kind and no
// points. Existing keys are not checked: a repeated key adds a second line, while lookups still
// find the first.
void TKroCustomCellList::newCellInfo(const QString& CellRef)
{
    flushLine();
    appendLine(cellInfo_->MakeDefaultString(CellInfoStringVersion, stored::lineSafe(CellRef)),
        std::make_unique<TKroPointList>());
    SetCellIndex(Count() - 1);
}

void TKroCustomCellList::AddCell(const TKroCustomCellList& Source, const QString& CellRef)
{
    // Selecting the new line would replace the very record that is to be copied, so the two lists
    // must differ.
    if (&Source == this)
        throw eCellRefException(QStringLiteral("Can not addCell within the same TKroCustomCellList"));
    newCellInfo(CellRef);
    // The new line is already selected, so the record borrows its list and the source's points are
    // copied straight into it.
    cellInfo_->assign(*Source.cellInfo_);
    // The copy brought the source's reference with it, so the new one is put back before the line
    // is marked.
    cellInfo_->CellRef = stored::lineSafe(CellRef);
    UpdateCellString();
}

// Removes lines whose key is "**" or that have no takeoff kind, which includes a new cell that was
// not given one yet. Each line is selected in turn to be parsed; i is its place now and original
// its place before any removal.
void TKroCustomCellList::PurgePhantoms()
{
    const int current = cellIndex_;
    int removedUpToCurrent = 0;
    int i = 0;
    int original = 0;
    while (i < Count()) {
        SetCellIndex(i);
        if (cellInfo_->CellRef == QLatin1String("**") || cellInfo_->TabletAction == taNone) {
            // The record must let go of the points before the line that owns them is erased. i
            // then stays, because the next line has moved into its place.
            SetCellIndex(-1);
            eraseLine(static_cast<std::size_t>(i));
            if (original <= current)
                ++removedUpToCurrent;
        } else {
            ++i;
        }
        ++original;
    }
    const int next = current < 0 ? -1 : current - removedUpToCurrent;
    SetCellIndex(next >= 0 && next < Count() ? next : -1);
}

void TKroCustomCellList::setScaleInfo(int Units, const QString& Scale, double Factor)
{
    cellInfo_->Units = Units;
    cellInfo_->Scale = stored::lineSafe(Scale);
    cellInfo_->Factor = Factor;
    UpdateCellString();
}

void TKroCustomCellList::setRoundingInfo(int Rounding, bool RoundUp)
{
    cellInfo_->Rounding = Rounding;
    cellInfo_->RoundUp = RoundUp;
    UpdateCellString();
}

void TKroCustomCellList::setStyleInfo(int FillStyle, TColor LineColor, int PointStyle, int LineWidth, int LineStyle)
{
    cellInfo_->FillStyle = FillStyle;
    cellInfo_->LineColor = LineColor;
    cellInfo_->PointStyle = PointStyle;
    cellInfo_->LineWidth = LineWidth;
    cellInfo_->LineStyle = LineStyle;
    UpdateCellString();
}

// Takes the bounds from the points of the current cell; without a point list the old bounds stay.
void TKroCustomCellList::updateMinMax()
{
    TKroPointList* points = pointlist();
    if (!points)
        return;
    double minX, minY, maxX, maxY;
    points->GetMinMax(minX, minY, maxX, maxY);
    SetMinX(minX);
    SetMinY(minY);
    SetMaxX(maxX);
    SetMaxY(maxY);
}

void TKroCustomCellList::SetCellRef(const QString& Value)
{
    change(cellInfo_->CellRef, stored::lineSafe(Value));
}

QString TKroCustomCellList::CellString() const
{
    flushLine();
    return validLine(cellIndex_) ? lines_[static_cast<std::size_t>(cellIndex_)].text : QString();
}

void TKroCustomCellList::SetCellString(const QString& Value)
{
    if (!validLine(cellIndex_))
        return;
    // Drops pending edits on purpose: otherwise the flush inside extractCellInfo would write the
    // old record over the new text.
    lineBehind_ = false;
    storeLine(static_cast<std::size_t>(cellIndex_), Value);
    extractCellInfo();
}

void TKroCustomCellList::SetDrawingIndex(int Value)
{
    change(cellInfo_->DrawingIndex, Value);
}

void TKroCustomCellList::SetDualScale(bool Value)
{
    change(cellInfo_->DualScale, Value);
}

void TKroCustomCellList::SetMinX(double Value)
{
    change(cellInfo_->MinX, Value);
}

void TKroCustomCellList::SetMaxX(double Value)
{
    change(cellInfo_->MaxX, Value);
}

void TKroCustomCellList::SetMinY(double Value)
{
    change(cellInfo_->MinY, Value);
}

void TKroCustomCellList::SetMaxY(double Value)
{
    change(cellInfo_->MaxY, Value);
}

void TKroCustomCellList::SetLineColor(TColor Value)
{
    change(cellInfo_->LineColor, Value);
}

void TKroCustomCellList::SetTabletAction(int Value)
{
    change(cellInfo_->TabletAction, Value);
}

void TKroCustomCellList::SetPointStyle(int Value)
{
    change(cellInfo_->PointStyle, Value);
}

void TKroCustomCellList::SetLineStyle(int Value)
{
    change(cellInfo_->LineStyle, Value);
}

void TKroCustomCellList::SetLineWidth(int Value)
{
    change(cellInfo_->LineWidth, Value);
}

void TKroCustomCellList::SetFillStyle(int Value)
{
    change(cellInfo_->FillStyle, Value);
}

void TKroCustomCellList::SetStyle(int Value)
{
    change(cellInfo_->Style, Value);
}

void TKroCustomCellList::SetRounding(int Value)
{
    change(cellInfo_->Rounding, Value);
}

void TKroCustomCellList::SetRoundUp(bool Value)
{
    change(cellInfo_->RoundUp, Value);
}

void TKroCustomCellList::SetScale(const QString& Value)
{
    change(cellInfo_->Scale, stored::lineSafe(Value));
}

void TKroCustomCellList::SetScaleSkew(double Value)
{
    change(cellInfo_->ScaleSkew, Value);
}

void TKroCustomCellList::SetScaleY(const QString& Value)
{
    change(cellInfo_->ScaleY, stored::lineSafe(Value));
}

void TKroCustomCellList::SetFactor(double Value)
{
    change(cellInfo_->Factor, Value);
}

void TKroCustomCellList::SetFactorY(double Value)
{
    change(cellInfo_->FactorY, Value);
}

void TKroCustomCellList::SetUnits(int Value)
{
    change(cellInfo_->Units, Value);
}

void TKroCustomCellList::Setpointlist(std::unique_ptr<TKroPointList> Value)
{
    if (!Value || !validLine(cellIndex_))
        return;
    Line& line = lines_[static_cast<std::size_t>(cellIndex_)];
    if (line.points.get() == Value.get())
        return;
    // Frees the old list, so the record must be given the new one straight afterwards.
    line.points = std::move(Value);
    cellInfo_->borrowPointList(line.points.get());
    UpdateCellString();
}

TKroCellList::TKroCellList()
    : TKroCustomCellList(std::make_unique<TKroCellInfo>(0))
{
}

void TKroCellList::SetLineColor(TColor Value)
{
    // StyleModified is kept in the record only and is not part of the stored line, so selecting a
    // cell neither sets nor clears it.
    if (change(record().LineColor, Value))
        record().StyleModified = true;
}

void TKroCellList::SetPointStyle(int Value)
{
    if (change(record().PointStyle, Value))
        record().StyleModified = true;
}

void TKroCellList::SetLineStyle(int Value)
{
    if (change(record().LineStyle, Value))
        record().StyleModified = true;
}

void TKroCellList::SetLineWidth(int Value)
{
    if (change(record().LineWidth, Value))
        record().StyleModified = true;
}

void TKroCellList::SetFillStyle(int Value)
{
    if (change(record().FillStyle, Value))
        record().StyleModified = true;
}

void TKroCellList::SetDrawingIndex(int Value)
{
    // A record without a reference stands for no cell, so the drawing index is left alone.
    if (record().CellRef.isEmpty())
        return;
    change(record().DrawingIndex, Value);
}

// Finds the points without changing the selection. The list keeps ownership, and null means there
// is no such cell.
TKroPointList* TKroCellList::getCellInfo(const QString& CellRef) const
{
    const int line = IndexOfCell(CellRef);
    return line < 0 ? nullptr : PointListAt(line);
}

TKroCellListOS::TKroCellListOS()
    : TKroCustomCellList(std::make_unique<TKroCellInfoOS>(0))
{
}

// Asks about the points of the current cell, not about the lines; it is also true when nothing is
// selected.
bool TKroCellListOS::IsEmpty() const
{
    const TKroPointList* points = pointlist();
    return !points || points->Count() == 0;
}

void TKroCellListOS::SetPDFConverted(bool Value)
{
    change(recordOS().PDFConverted, Value);
}

// Marks the line even if Value is what the record already held, which at worst rebuilds the same
// text.
void TKroCellListOS::SetShowColors(bool Value)
{
    recordOS().ShowColors = Value;
    UpdateCellString();
}

void TKroCellListOS::SetShowThickLines(bool Value)
{
    recordOS().ShowThickLines = Value;
    UpdateCellString();
}

void TKroCellListOS::SetWhiteBackground(bool Value)
{
    recordOS().WhiteBackground = Value;
    UpdateCellString();
}

void TKroCellListOS::SetSnapAngle(int Value)
{
    change(recordOS().SnapAngle, Value);
}

void TKroCellListOS::SetSnapGrid(int Value)
{
    change(recordOS().SnapGrid, Value);
}

void TKroCellListOS::SetSnapObject(bool Value)
{
    change(recordOS().SnapObject, Value);
}

void TKroCellListOS::SetZoom(double Value)
{
    change(recordOS().Zoom, Value);
}

void TKroCellListOS::SetZoomOrigin(const QPoint& Value)
{
    change(recordOS().ZoomOrigin, Value);
}

void TKroCellListOS::setZoomInfo(double OrgX, double OrgY, double Zoom)
{
    // The origin is kept in whole numbers, so both coordinates are rounded here, while Zoom is
    // stored as given.
    recordOS().ZoomOrigin = QPoint(roundHalfEvenInt(OrgX), roundHalfEvenInt(OrgY));
    recordOS().Zoom = Zoom;
    UpdateCellString();
}

void TKroCellListOS::setSnapInfo(int SnapAngle, int SnapGrid, bool SnapObject)
{
    recordOS().SnapAngle = SnapAngle;
    recordOS().SnapGrid = SnapGrid;
    recordOS().SnapObject = SnapObject;
    UpdateCellString();
}

void TKroCellListOS::setCADInfo(bool ShowColors, bool ShowThickLines, const QString& LayersVisible)
{
    recordOS().ShowColors = ShowColors;
    recordOS().ShowThickLines = ShowThickLines;
    // Expects the unpacked form, one character per layer; packing happens when the line is
    // written.
    recordOS().LayersVisible = LayersVisible;
    UpdateCellString();
}

void TKroCellListOS::setLayerVisible(int Index, bool Visible)
{
    recordOS().setLayerVisible(Index, Visible);
    UpdateCellString();
}

bool TKroCellListOS::getLayerVisible(int Index) const
{
    // Reads the record and not the text, so a pending layer change is seen without a flush.
    return CellInfoOS().getLayerVisible(Index);
}

} // namespace zorvex
