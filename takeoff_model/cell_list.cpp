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

QStringView keyOf(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView(line) : QStringView(line).left(equals);
}

} // namespace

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
    return lines_[static_cast<std::size_t>(Index)].text;
}

QString TKroCustomCellList::Names(int Index) const
{
    return keyOf(Strings(Index)).toString();
}

TKroPointList* TKroCustomCellList::PointListAt(int Index) const
{
    requireLine(Index);
    return lines_[static_cast<std::size_t>(Index)].points.get();
}

int TKroCustomCellList::AddLine(const QString& Line, std::unique_ptr<TKroPointList> Points)
{
    if (!Points)
        Points = std::make_unique<TKroPointList>();
    lines_.push_back({ Line, std::move(Points) });
    return Count() - 1;
}

void TKroCustomCellList::Delete(int Index)
{
    requireLine(Index);
    if (Index == cellIndex_) {
        cellIndex_ = -1;
        cellInfo_->borrowPointList(nullptr);
    } else if (Index < cellIndex_) {
        --cellIndex_;
    }
    lines_.erase(lines_.begin() + Index);
}

void TKroCustomCellList::Clear()
{
    cellIndex_ = -1;
    cellInfo_->borrowPointList(nullptr);
    while (!lines_.empty())
        lines_.pop_back();
}

void TKroCustomCellList::Assign(const TKroCustomCellList& Source)
{
    if (&Source == this)
        return;
    cellInfo_->assign(*Source.cellInfo_);
}

void TKroCustomCellList::SetCellIndex(int Value)
{
    if (Value < -1 || Value >= Count())
        invalidIndex(Value);
    cellIndex_ = Value;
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
    cellIndex_ = -1;
    cellInfo_->borrowPointList(nullptr);
    for (int i = 0; i < Count(); ++i) {
        if (keyOf(lines_[static_cast<std::size_t>(i)].text).compare(CellRef, Qt::CaseInsensitive) == 0) {
            cellIndex_ = i;
            extractCellInfo();
            break;
        }
    }
    return cellIndex_;
}

void TKroCustomCellList::extractCellInfo()
{
    if (cellIndex_ == -1)
        throw eCellRefException(QStringLiteral("Sheet List entry does not exist"));
    Line& line = lines_[static_cast<std::size_t>(cellIndex_)];
    cellInfo_->borrowPointList(line.points.get());
    cellInfo_->ExtractFromString(version_, line.text);
}

void TKroCustomCellList::UpdateCellString()
{
    if (validLine(cellIndex_))
        lines_[static_cast<std::size_t>(cellIndex_)].text = cellInfo_->MakeCellInfoString(CellInfoStringVersion);
}

void TKroCustomCellList::newCellInfo(const QString& CellRef)
{
    auto points = std::make_unique<TKroPointList>();
    const QString line = cellInfo_->MakeDefaultString(CellInfoStringVersion, stored::lineSafe(CellRef));
    lines_.push_back({ line, std::move(points) });
    SetCellIndex(Count() - 1);
}

void TKroCustomCellList::AddCell(const TKroCustomCellList& Source, const QString& CellRef)
{
    if (&Source == this)
        throw eCellRefException(QStringLiteral("Can not addCell within the same TKroCustomCellList"));
    newCellInfo(CellRef);
    cellInfo_->assign(*Source.cellInfo_);
    cellInfo_->CellRef = stored::lineSafe(CellRef);
    UpdateCellString();
}

void TKroCustomCellList::PurgePhantoms()
{
    const int current = cellIndex_;
    int removedUpToCurrent = 0;
    int i = 0;
    int original = 0;
    while (i < Count()) {
        SetCellIndex(i);
        if (cellInfo_->CellRef == QLatin1String("**") || cellInfo_->TabletAction == taNone) {
            SetCellIndex(-1);
            lines_.erase(lines_.begin() + i);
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
    return validLine(cellIndex_) ? lines_[static_cast<std::size_t>(cellIndex_)].text : QString();
}

void TKroCustomCellList::SetCellString(const QString& Value)
{
    if (!validLine(cellIndex_))
        return;
    lines_[static_cast<std::size_t>(cellIndex_)].text = Value;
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
    if (change(CellInfo().LineColor, Value))
        CellInfo().StyleModified = true;
}

void TKroCellList::SetPointStyle(int Value)
{
    if (change(CellInfo().PointStyle, Value))
        CellInfo().StyleModified = true;
}

void TKroCellList::SetLineStyle(int Value)
{
    if (change(CellInfo().LineStyle, Value))
        CellInfo().StyleModified = true;
}

void TKroCellList::SetLineWidth(int Value)
{
    if (change(CellInfo().LineWidth, Value))
        CellInfo().StyleModified = true;
}

void TKroCellList::SetFillStyle(int Value)
{
    if (change(CellInfo().FillStyle, Value))
        CellInfo().StyleModified = true;
}

void TKroCellList::SetDrawingIndex(int Value)
{
    if (CellInfo().CellRef.isEmpty())
        return;
    change(CellInfo().DrawingIndex, Value);
}

TKroPointList* TKroCellList::getCellInfo(const QString& CellRef) const
{
    for (int i = 0; i < Count(); ++i) {
        if (keyOf(Strings(i)).compare(CellRef, Qt::CaseInsensitive) == 0)
            return PointListAt(i);
    }
    return nullptr;
}

TKroCellListOS::TKroCellListOS()
    : TKroCustomCellList(std::make_unique<TKroCellInfoOS>(0))
{
}

bool TKroCellListOS::IsEmpty() const
{
    const TKroPointList* points = pointlist();
    return !points || points->Count() == 0;
}

void TKroCellListOS::SetPDFConverted(bool Value)
{
    change(CellInfoOS().PDFConverted, Value);
}

void TKroCellListOS::SetShowColors(bool Value)
{
    CellInfoOS().ShowColors = Value;
    UpdateCellString();
}

void TKroCellListOS::SetShowThickLines(bool Value)
{
    CellInfoOS().ShowThickLines = Value;
    UpdateCellString();
}

void TKroCellListOS::SetWhiteBackground(bool Value)
{
    CellInfoOS().WhiteBackground = Value;
    UpdateCellString();
}

void TKroCellListOS::SetSnapAngle(int Value)
{
    change(CellInfoOS().SnapAngle, Value);
}

void TKroCellListOS::SetSnapGrid(int Value)
{
    change(CellInfoOS().SnapGrid, Value);
}

void TKroCellListOS::SetSnapObject(bool Value)
{
    change(CellInfoOS().SnapObject, Value);
}

void TKroCellListOS::SetZoom(double Value)
{
    change(CellInfoOS().Zoom, Value);
}

void TKroCellListOS::SetZoomOrigin(const QPoint& Value)
{
    change(CellInfoOS().ZoomOrigin, Value);
}

void TKroCellListOS::setZoomInfo(double OrgX, double OrgY, double Zoom)
{
    CellInfoOS().ZoomOrigin = QPoint(roundHalfEvenInt(OrgX), roundHalfEvenInt(OrgY));
    CellInfoOS().Zoom = Zoom;
    UpdateCellString();
}

void TKroCellListOS::setSnapInfo(int SnapAngle, int SnapGrid, bool SnapObject)
{
    CellInfoOS().SnapAngle = SnapAngle;
    CellInfoOS().SnapGrid = SnapGrid;
    CellInfoOS().SnapObject = SnapObject;
    UpdateCellString();
}

void TKroCellListOS::setCADInfo(bool ShowColors, bool ShowThickLines, const QString& LayersVisible)
{
    CellInfoOS().ShowColors = ShowColors;
    CellInfoOS().ShowThickLines = ShowThickLines;
    CellInfoOS().LayersVisible = LayersVisible;
    UpdateCellString();
}

void TKroCellListOS::setLayerVisible(int Index, bool Visible)
{
    CellInfoOS().setLayerVisible(Index, Visible);
    UpdateCellString();
}

bool TKroCellListOS::getLayerVisible(int Index) const
{
    return CellInfoOS().getLayerVisible(Index);
}

} // namespace zorvex
