#include "takeoff_model/custom_draw_list.h"

#include "foundation/screen_cursor.h"
#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zorvex {

using GKernel::CircleEq;
using GKernel::RXYCoord;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoDegrees = 2 * Pi / 180;
// Most points a polygon of an area may hold.
constexpr int MaxAreaPoints = 10000;
// Arc samples are never closer than a tenth of a degree: finer steps change no quantity, and a
// huge radius (CAD units at screen resolution) would otherwise ask for millions of points.
constexpr double MinArcStep = Pi / 1800;
constexpr double LabelBoxEmpty = 1e37;

void raise(const TNotifyEvent& Event, TSender Sender)
{
    if (Event)
        Event(Sender);
}

double normalisedZero(double value)
{
    return value == 0 ? 0.0 : value;
}

// Angle brought into [0, 2π).
double wrapAngle(double a)
{
    a = std::fmod(a, 2 * Pi);
    if (a < 0)
        a += 2 * Pi;
    return a >= 2 * Pi ? 0 : a;
}

RXYCoord onCircle(const CircleEq& c, double angle)
{
    return { c.CP.X + c.Rad * std::cos(angle), c.CP.Y + c.Rad * std::sin(angle) };
}

// The box around the points that a partial result is labelled in.
struct LabelBox {
    double minX = LabelBoxEmpty;
    double minY = LabelBoxEmpty;
    double maxX = -LabelBoxEmpty;
    double maxY = -LabelBoxEmpty;

    void reset() { *this = LabelBox(); }
    void widen(const TKroRealPoint& p)
    {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    TKroRealPoint centre() const { return { (minX + maxX) / 2, (minY + maxY) / 2 }; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Life and settings

TKroCustomDrawList::TKroCustomDrawList()
    : annotation_(std::make_unique<TAnnotation>())
{
    annotation_->CellAnnotation = true;
    SetDecimalSeparator(0);
    resetSlopes();
}

TKroCustomDrawList::~TKroCustomDrawList() = default;

void TKroCustomDrawList::resetSlopes()
{
    // In extended precision tan(π/2) is finite, so an unskewed vertical axis stays a real line.
    const long double skew = scaleSkew_;
    slopeX_ = static_cast<double>(std::tan(skew));
    slopeY_ = static_cast<double>(std::tan(skew + std::numbers::pi_v<long double> / 2));
}

void TKroCustomDrawList::SetLinkedControl(QPaintDevice* Value)
{
    linkedControl_ = Value;
    Redraw = true;
}

// ---------------------------------------------------------------------------------------------
// Printing

void TKroCustomDrawList::NewPrint(bool bRotate, int OriginX, int OriginY, const QString& sScale, double nScale,
    bool bExport, const QString& sFileName, int PrinterIndex)
{
    if (!ReportPageFactory)
        throw Exception(QStringLiteral("There is no report page to print on."));
    if (!pagePainter_)
        throw Exception(QStringLiteral("There is nothing to paint the printed page."));
    const auto job = [&](bool first, bool second) {
        std::unique_ptr<TKroReportPage> page = ReportPageFactory();
        if (!page)
            throw Exception(QStringLiteral("There is no report page to print on."));
        page->PrinterIndex = PrinterIndex;
        page->PrintMetaFiles = false;
        page->Landscape = PrintLandscape;
        qrRotate_ = bRotate;
        qrOriginX_ = OriginX;
        qrOriginY_ = OriginY;
        qrScale_ = sScale;
        qrScale_N_ = nScale;
        double left = 0, right = 0, top = 0, bottom = 0;
        if (OnGetPrinterMargins)
            OnGetPrinterMargins(left, right, top, bottom, this);
        page->MarginLeft = left;
        page->MarginRight = right;
        page->MarginTop = top;
        page->MarginBottom = bottom;
        page->OnPrintQRep = [this](TKroReportImage& image, int PPI, TSender) { PrintPageImage(image, PPI); };
        FirstPage = first;
        SecondPage = second;
        // The arrow while the report runs; whatever cursor the caller showed comes back after.
        const ScreenCursorGuard cursor;
        if (bExport)
            page->ExportToFilter(sFileName, CompressPDF, !first);
        else
            page->Print();
    };
    job(true, !PrintStyle_2nd);
    if (PrintStyle_2nd && PrintStyleLegend)
        job(false, true);
}

void TKroCustomDrawList::getPrintScale(int iPPIX, int iPPIY, double nScale)
{
    requireResolution();
    const double factor = GetFactor();
    PixelX = factor * iPPIX / (nScale * XRes);
    PixelY = factor * iPPIY / (nScale * YRes);
}

void TKroCustomDrawList::GetDevicePoint(int& DevX, int& DevY, double X, double Y, int /*lPageHeight*/, int iOrgX,
    int iOrgY, double nPixelX, double nPixelY, bool bRotate)
{
    DevX = truncToInt(X * nPixelX) + iOrgX;
    DevY = truncToInt(Y * nPixelY) + iOrgY;
    RotatePrintPoint(DevX, DevY, bRotate);
}

void TKroCustomDrawList::PrintPageImage(TKroReportImage& QRImage, int PPI)
{
    if (pagePainter_)
        pagePainter_->PaintPageImage(QRImage, PPI);
}

void TKroCustomDrawList::Preview()
{
    if (pagePainter_)
        pagePainter_->Preview();
}

TKroPointList* TKroCustomDrawList::CurrentList() const
{
    if (!drawingList_)
        return nullptr;
    const TKroCellListOS* cells = drawingList_->celllist();
    return cells ? cells->pointlist() : nullptr;
}

int TKroCustomDrawList::PointCount() const
{
    const TKroPointList* list = CurrentList();
    return list ? list->PointCount() : 0;
}

void TKroCustomDrawList::setEdit()
{
    raise(OnSetEdit, this);
}

QString TKroCustomDrawList::GetScale() const
{
    if (drawingList_) {
        const QString s = drawingList_->Scale();
        if (!s.isEmpty())
            return s;
    }
    return scale_;
}

void TKroCustomDrawList::SetScale(const QString& Value)
{
    if (Value == scale_)
        return;
    if (drawingList_)
        drawingList_->SetScale(Value);
    scale_ = Value;
    setEdit();
}

QString TKroCustomDrawList::YScale() const
{
    if (drawingList_) {
        const QString s = drawingList_->ScaleY();
        if (!s.isEmpty())
            return s;
    }
    return scaleY_;
}

void TKroCustomDrawList::SetYScale(const QString& Value)
{
    if (Value == scaleY_)
        return;
    if (drawingList_)
        drawingList_->SetScaleY(Value);
    scaleY_ = Value;
    setEdit();
}

double TKroCustomDrawList::GetFactor() const
{
    if (drawingList_ && drawingList_->Factor() != 0)
        return drawingList_->Factor();
    return factor_;
}

void TKroCustomDrawList::SetFactor(double Value)
{
    if (Value == factor_)
        return;
    if (drawingList_)
        drawingList_->SetFactor(Value);
    factor_ = Value;
    setEdit();
}

double TKroCustomDrawList::FactorY() const
{
    if (drawingList_ && drawingList_->FactorY() != 0)
        return drawingList_->FactorY();
    return factorY_;
}

void TKroCustomDrawList::SetFactorY(double Value)
{
    if (Value == factorY_)
        return;
    if (drawingList_)
        drawingList_->SetFactorY(Value);
    factorY_ = Value;
    setEdit();
}

double TKroCustomDrawList::ScaleSkew() const
{
    if (drawingList_ && drawingList_->ScaleSkew() != 0)
        return drawingList_->ScaleSkew();
    return scaleSkew_;
}

void TKroCustomDrawList::SetScaleSkew(double Value)
{
    if (Value == scaleSkew_)
        return;
    if (drawingList_)
        drawingList_->SetScaleSkew(Value);
    scaleSkew_ = Value;
    setEdit();
    resetSlopes();
}

int TKroCustomDrawList::GetUnits() const
{
    if (drawingList_) {
        const int u = drawingList_->GetUnits();
        if (u >= 1 && u <= 3)
            return u;
    }
    return units_;
}

void TKroCustomDrawList::SetUnits(int Value)
{
    if (Value == units_)
        return;
    if (drawingList_)
        drawingList_->SetUnits(Value);
    units_ = Value;
    setEdit();
}

int TKroCustomDrawList::GetRounding() const
{
    const TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    return cells ? cells->Rounding() : 0;
}

void TKroCustomDrawList::SetRounding(int Value)
{
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    if (!cells || cells->Rounding() == Value)
        return;
    cells->SetRounding(Value);
    setEdit();
}

bool TKroCustomDrawList::DualScale() const
{
    return drawingList_ ? drawingList_->DualScale() : dualScale_;
}

void TKroCustomDrawList::SetDualScale(bool Value)
{
    dualScale_ = Value;
    if (drawingList_)
        drawingList_->SetDualScale(Value);
}

void TKroCustomDrawList::SetAdjFactor(double Value)
{
    adjFactor_ = Value;
    if (!DualScale())
        adjFactorY_ = Value;
}

void TKroCustomDrawList::SetAdjFactorY(double Value)
{
    if (DualScale())
        adjFactorY_ = Value;
}

TColor TKroCustomDrawList::GetLineColor() const
{
    return drawingList_ ? drawingList_->LineColor() : lineColor_;
}

void TKroCustomDrawList::SetLineColor(TColor Value)
{
    lineColor_ = Value;
    if (drawingList_)
        drawingList_->SetLineColor(Value);
    setEdit();
}

namespace {

TKroCellListOS* currentCellList(TKroCustomDrawingList* list)
{
    TKroCellListOS* cells = list ? list->celllist() : nullptr;
    return cells && cells->CellIndex() >= 0 ? cells : nullptr;
}

} // namespace

int TKroCustomDrawList::GetPointStyle() const
{
    return cellStyle(&TKroCellListOS::PointStyle);
}

void TKroCustomDrawList::SetPointStyle(int Value)
{
    setCellStyle(Value, &TKroCellListOS::PointStyle, &TKroCellListOS::SetPointStyle);
}

int TKroCustomDrawList::GetLineStyle() const
{
    return cellStyle(&TKroCellListOS::LineStyle);
}

void TKroCustomDrawList::SetLineStyle(int Value)
{
    setCellStyle(Value, &TKroCellListOS::LineStyle, &TKroCellListOS::SetLineStyle);
}

int TKroCustomDrawList::GetLineWidth() const
{
    return cellStyle(&TKroCellListOS::LineWidth);
}

void TKroCustomDrawList::SetLineWidth(int Value)
{
    setCellStyle(Value, &TKroCellListOS::LineWidth, &TKroCellListOS::SetLineWidth);
}

int TKroCustomDrawList::GetFillStyle() const
{
    return cellStyle(&TKroCellListOS::FillStyle);
}

void TKroCustomDrawList::SetFillStyle(int Value)
{
    setCellStyle(Value, &TKroCellListOS::FillStyle, &TKroCellListOS::SetFillStyle);
}

int TKroCustomDrawList::cellStyle(int (TKroCellListOS::*get)() const) const
{
    const TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    return cells ? (cells->*get)() : 0;
}

void TKroCustomDrawList::setCellStyle(int Value, int (TKroCellListOS::*get)() const, void (TKroCellListOS::*set)(int))
{
    // Only a current cell takes a style attribute; the rewrite is skipped when nothing changes.
    TKroCellListOS* cells = currentCellList(drawingList_);
    if (!cells || (cells->*get)() == Value)
        return;
    (cells->*set)(Value);
    setEdit();
}

TTabletAction TKroCustomDrawList::TabletAction() const
{
    const TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    return cells ? static_cast<TTabletAction>(cells->TabletAction()) : taNone;
}

void TKroCustomDrawList::SetTabletAction(TTabletAction Value)
{
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    if (cells && cells->TabletAction() != Value)
        cells->SetTabletAction(Value);
}

void TKroCustomDrawList::SetShowPoints(bool Value)
{
    if (Value == showPoints_)
        return;
    showPoints_ = Value;
    ShowPointAction = taNone;
    Draw();
    raise(OnStatusChange, this);
}

void TKroCustomDrawList::SetEditObject(bool Value)
{
    if (Value == editObject_)
        return;
    editObject_ = Value;
    ShowPointAction = taNone;
}

void TKroCustomDrawList::SetSheetDescription(const QString& Value)
{
    if (Value == sheetDescription_)
        return;
    sheetDescription_ = Value;
    setEdit();
}

double TKroCustomDrawList::digCount() const
{
    const TKroPointList* list = CurrentList();
    if (!list)
        return 0;
    // The list keeps its markup lines counted: the window shows the count after every point.
    return list->Count() - list->MarkupLineCount();
}

QString TKroCustomDrawList::digCountString() const
{
    return QString::number(static_cast<int>(digCount()));
}

void TKroCustomDrawList::SetDecimalSeparator(int Value)
{
    decimalSeparator_ = Value;
    switch (Value) {
    case 0: {
        const QString point = QLocale().decimalPoint();
        decimalChar_ = point.isEmpty() ? QChar(u'.') : point.front();
        break;
    }
    case 1:
        decimalChar_ = u'.';
        break;
    case 2:
        decimalChar_ = u',';
        break;
    default:
        break;
    }
}

QString TKroCustomDrawList::formatResult(double value) const
{
    QString text = formatFixed(normalisedZero(value), NumDecimals);
    text.replace(u'.', decimalChar_);
    return text;
}

QString TKroCustomDrawList::formatLocale(double value, int decimals)
{
    QString text = formatFixed(normalisedZero(value), decimals);
    const QString point = QLocale().decimalPoint();
    if (!point.isEmpty())
        text.replace(u'.', point.front());
    return text;
}

void TKroCustomDrawList::warn(const QString& Caption, const QString& Text)
{
    if (!OnMessageEvent)
        return;
    int result = 0;
    OnMessageEvent(Caption, Text, mtWarning, mbOKOnly, 0, mbOK, result, this);
    MessageResult = result;
}

// ---------------------------------------------------------------------------------------------
// Cells

void TKroCustomDrawList::SetSRC(const QString& Value)
{
    if (Value == src_ && Value != QLatin1String("**"))
        return;
    src_ = Value;
    if (!Value.isEmpty())
        ChangeSRC(Value);
    DrawScale = 1.0;
}

void TKroCustomDrawList::ParseCellRef(const QString& sCellRef, QString& sSheet, QString& sRowCol)
{
    sRowCol = sCellRef;
    sSheet.clear();
    bool found = false;
    qsizetype bang;
    while ((bang = sRowCol.indexOf(u'!')) >= 0) {
        found = true;
        sSheet += sRowCol.left(bang + 1);
        sRowCol = sRowCol.mid(bang + 1, 255);
    }
    if (found)
        sSheet.chop(1);
    sRowCol.remove(u'$');
}

void TKroCustomDrawList::ChangeSRC(const QString& newSRC)
{
    if (newSRC.isEmpty())
        return;
    src_ = newSRC;
    QString sheet;
    ParseCellRef(newSRC, sheet, cellRef_);
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    if (!cells)
        return;
    if (cells->FindCellInfo(cellRef_) < 0) {
        cells->newCellInfo(cellRef_);
        if (Version > 0) {
            cells->SetScale(GetScale());
            cells->SetFactor(GetFactor());
        }
        raise(OnGetStyle, this);
    }
    if (!cells->Scale().isEmpty() && Version > 0) {
        scale_ = cells->Scale();
        factor_ = cells->Factor();
    }
    if (TKroPointList* points = cells->pointlist(); points && points->Count() > 0)
        points->SetIndex(0);
    raise(OnChangeCell, this);
}

void TKroCustomDrawList::Load(const QString& buffer)
{
    // A text that cannot be read is refused before anything is emptied.
    const QStringList lines = buffer.isEmpty() ? QStringList() : stored::splitLines(buffer);
    if (!lines.isEmpty())
        ValidateDrawing(lines, QString());
    Empty();
    if (!lines.isEmpty())
        ParseDrawing(lines, QString());
    sheet_.clear();
    src_.clear();
}

void TKroCustomDrawList::LoadW(const std::u16string& buffer)
{
    Load(QString::fromStdU16String(buffer));
}

void TKroCustomDrawList::Empty()
{
    DrawScale = 1.0;
    sheet_.clear();
    cellRef_.clear();
    src_.clear();
    CreationVersion = 0;
}

void TKroCustomDrawList::Clear()
{
    DrawScale = 1.0;
    sheet_.clear();
    cellRef_.clear();
    src_.clear();
    Job.clear();
    Location.clear();
    Measurement.clear();
}

void TKroCustomDrawList::ClearCellLists()
{
    if (drawingList_)
        drawingList_->ClearCellLists();
    SetTabletAction(taNone);
}

// ---------------------------------------------------------------------------------------------
// Points

void TKroCustomDrawList::AddPoint(double X, double Y, TDrawAction theAction)
{
    TKroPointList* list = CurrentList();
    if (!list)
        return;
    Redraw = false;
    list->Add(TKroPointList::MakePointLine(theAction, { X, Y }));
    list->SetIndex(list->Count() - 1);
    if (theAction != daCircle3) {
        UpdateExtentX(roundHalfEvenInt(X));
        UpdateExtentY(roundHalfEvenInt(Y));
    }
    LastDrawAction = theAction;
    // No pending window events are handled here: a click or close handled in the middle of an
    // update could re-enter the engine or free the drawing list under it.
    if (Redraw)
        Draw();
    else
        DrawNewPoint(X, Y, theAction);
    raise(OnChangeLastPoint, this);
    setEdit();
}

TDrawAction TKroCustomDrawList::GetAction(int iLine) const
{
    const TKroPointList* list = CurrentList();
    if (!list || iLine < 0 || iLine >= list->Count())
        return daNone;
    return list->ActionAt(iLine);
}

void TKroCustomDrawList::DeleteAll()
{
    if (TKroPointList* list = CurrentList())
        list->Clear();
    area_ = 0;
    count_ = 0;
    length_ = 0;
    subTotal_ = 0;
    areaString_.clear();
    countString_.clear();
    lengthString_.clear();
    subTotalString_.clear();
    segmentString_.clear();
    raise(OnChangeLastPoint, this);
    Draw();
}

void TKroCustomDrawList::DeleteLast()
{
    TKroPointList* list = CurrentList();
    if (list && list->Count() > 0) {
        const TDrawAction last = list->ActionAt(list->Count() - 1);
        if ((last >= daAnnotateStart && last <= daHighlightEnd) || last == daAnnotateFont) {
            warn(QStringLiteral("Annotation"),
                QStringLiteral("You can not delete an annotation or highlight using delete last point. Select the "
                               "annotation or highlight and use Delete Object."));
            return;
        }
        list->Delete(list->Count() - 1);
    }
    LastDrawAction = list && list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
    raise(OnChangeLastPoint, this);
    Draw();
}

void TKroCustomDrawList::DeleteSelectedPoint()
{
    TKroPointList* list = CurrentList();
    if (SelectedPoint != -1 && list && list->Count() > 0) {
        if (SelectedPoint >= 0 && SelectedPoint < list->Count())
            list->DeletePoint(SelectedPoint);
        const TTabletAction kind = TabletAction();
        if ((kind == taContLine || kind == taArea) && list->Count() > 0)
            LastDrawAction = daClose;
        else
            LastDrawAction = list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
        SelectedPoint = -1;
    }
    raise(OnChangeLastPoint, this);
}

void TKroCustomDrawList::DeletePoint(double X, double Y)
{
    TestPoint(X, Y);
    if (SelectedPoint != -1)
        DeleteSelectedPoint();
    const TKroPointList* list = CurrentList();
    LastDrawAction = list && list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
    SelectedPoint = -1;
    SetShowPoints(false);
    raise(OnChangeLastPoint, this);
}

void TKroCustomDrawList::DeleteAnnotation(int StartPoint)
{
    TKroPointList* list = CurrentList();
    if (!list || StartPoint < 0)
        return;
    while (StartPoint < list->Count()) {
        const TDrawAction a = list->ActionAt(StartPoint);
        if (a != daAnnotateStart && a != daAnnotateLine && a != daAnnotateEnd && a != daAnnotateFont)
            break;
        list->Delete(StartPoint);
        if (a == daAnnotateEnd)
            break;
    }
}

QString TKroCustomDrawList::GetAnnotateLine(int iLine, bool& bReturn) const
{
    const TKroPointList* list = CurrentList();
    if (!list || iLine < 0 || iLine + 1 >= list->Count()) {
        bReturn = false;
        return QString();
    }
    stored::FieldReader fields(list->Strings(iLine));
    fields.next();
    fields.next();
    fields.next();
    bReturn = list->ActionAt(iLine + 1) == daAnnotateLine;
    return fields.rest().toString();
}

void TKroCustomDrawList::ChangeSelectedPointXY(const TKroRealPoint& Value)
{
    TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return;
    const int cursor = list->Index();
    list->SetIndex(SelectedPoint);
    list->SetRealPoint(Value);
    list->SetIndex(cursor);
}

TDrawAction TKroCustomDrawList::SelectedPointType() const
{
    const TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return daNone;
    return list->ActionAt(SelectedPoint);
}

TKroRealPoint TKroCustomDrawList::SelectedPointXY() const
{
    const TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return {};
    return list->ParsedLines()[static_cast<std::size_t>(SelectedPoint)].Point;
}

TKroRealPoint TKroCustomDrawList::LastPoint() const
{
    const TKroPointList* list = CurrentList();
    if (!list || list->Count() == 0)
        return {};
    return list->ParsedLines().back().Point;
}

int TKroCustomDrawList::nearestLine(const TKroPointList& List, double X, double Y) const
{
    int candidate = -1;
    const std::vector<TKroPointLine>& parsed = List.ParsedLines();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const TKroRealPoint& point = parsed[i].Point;
        if (std::fabs(point.X - X) < SelectRad && std::fabs(point.Y - Y) < SelectRad)
            candidate = static_cast<int>(i);
    }
    return candidate;
}

void TKroCustomDrawList::TestEditPoint(double X, double Y)
{
    SelectedPoint = EditPointList ? nearestLine(*EditPointList, X, Y) : -1;
}

void TKroCustomDrawList::TestPoint(double X, double Y)
{
    TKroPointList* list = CurrentList();
    if (!list) {
        SelectedPoint = -1;
        return;
    }
    const int candidate = nearestLine(*list, X, Y);
    if (candidate != SelectedPoint && candidate >= 0) {
        const int last = list->Count() - 1;
        int first = SelectedPolyStart;
        int end = SelectedPolyEnd;
        bool known = true;
        switch (list->ActionAt(candidate)) {
        case daNone:
        case daPoint:
        case daAnnotateStart:
            first = end = candidate;
            break;
        case daMove:
        case daLine:
        case daClose:
        case daNegMove:
        case daArc2:
        case daArc3:
        case daHighlightStart:
        case daHighlightLine:
        case daHighlightEnd:
            first = list->FindFirst(candidate);
            end = list->FindLast(candidate);
            break;
        case daCircle1:
        case daRect1:
        case daNegCircle1:
        case daNegRect1:
            first = candidate;
            end = candidate + 2;
            break;
        case daCircle2:
        case daRect2:
            first = candidate - 1;
            end = candidate + 1;
            break;
        case daCircle3:
        case daRect3:
            first = candidate - 2;
            end = candidate;
            break;
        default:
            known = false;
            break;
        }
        if (known) {
            SelectedPolyStart = std::max(0, first);
            SelectedPolyEnd = std::min(last, end);
        }
    }
    SelectedPoint = candidate;
}

// ---------------------------------------------------------------------------------------------
// Real units

GKernel::RXYCoord TKroCustomDrawList::PointRXY(const TKroRealPoint& thePoint) const
{
    return realPoint(thePoint, GetUnits());
}

GKernel::RXYCoord TKroCustomDrawList::realPoint(const TKroRealPoint& thePoint, int units) const
{
    RXYCoord r { thePoint.X / XRes, thePoint.Y / YRes };
    if (units == 1 || units == 3) {
        if (axisX_.axUnits == 2)
            r.X /= 2.54;
        if (axisY_.axUnits == 2)
            r.Y /= 2.54;
    } else if (units == 2) {
        if (axisX_.axUnits == 1)
            r.X *= 2.54;
        if (axisY_.axUnits == 1)
            r.Y *= 2.54;
    }
    return r;
}

GKernel::RXYCoord TKroCustomDrawList::LongPointRXY(const QPoint& thePoint) const
{
    return PointRXY({ static_cast<double>(thePoint.x()), static_cast<double>(thePoint.y()) });
}

GKernel::RXYCoord TKroCustomDrawList::MakeRXY(const QString& sLine) const
{
    TDrawAction action;
    TKroRealPoint point;
    TKroPointList::ParsePointLine(sLine, action, point);
    return PointRXY(point);
}

void TKroCustomDrawList::unRXY(double rX, double rY, double& dX, double& dY) const
{
    const int units = GetUnits();
    if (units == 1 || units == 3) {
        if (axisX_.axUnits == 2)
            rX *= 2.54;
        if (axisY_.axUnits == 2)
            rY *= 2.54;
    } else if (units == 2) {
        if (axisX_.axUnits == 1)
            rX /= 2.54;
        if (axisY_.axUnits == 1)
            rY /= 2.54;
    }
    dX = rX * XRes;
    dY = rY * YRes;
}

double TKroCustomDrawList::DualDistance(const RXYCoord& P1, const RXYCoord& P2) const
{
    RXYCoord q;
    q.X = (P2.Y - P1.Y - slopeY_ * P2.X + slopeX_ * P1.X) / (slopeX_ - slopeY_);
    q.Y = (q.X - P1.X) * slopeX_ + P1.Y;
    const double d1 = GKernel::PointDistance(P1, q) * adjFactor_;
    const double d2 = GKernel::PointDistance(P2, q) * adjFactorY_;
    return std::sqrt(d1 * d1 + d2 * d2);
}

double RoundToStep(double value, int Units, int Code, bool RoundUp)
{
    if (Code == 0)
        return value;
    static constexpr double FeetSteps[] = { 1, 2, 3, 4, 1.5, 12, 0.5 };
    static constexpr double MetreSteps[] = { 1, 2, 10, 100 };
    double m = 0;
    if ((Units == 1 || Units == 3) && Code >= 1 && Code <= 7)
        m = FeetSteps[Code - 1];
    else if (Units == 2 && Code >= 1 && Code <= 4)
        m = MetreSteps[Code - 1];
    if (m == 0)
        return value;
    const double x = value * m;
    int n;
    if (RoundUp) {
        // The next step up; a value on a step stays there, also when floating-point noise puts it a
        // hair above.
        n = roundHalfEvenInt(std::ceil(x - 1e-9 * std::max(1.0, std::fabs(x))));
    } else {
        n = roundHalfEvenInt(x);
    }
    return n / m;
}

double TKroCustomDrawList::RoundQuantity(double value) const
{
    return RoundToStep(value, GetUnits(), GetRounding(), GetRoundUp());
}

// ---------------------------------------------------------------------------------------------
// Quantities

std::vector<TKroCustomDrawList::PointLine> TKroCustomDrawList::currentPoints() const
{
    std::vector<PointLine> lines;
    const TKroPointList* list = CurrentList();
    if (!list)
        return lines;
    const std::vector<TKroPointLine>& parsed = list->ParsedLines();
    lines.resize(parsed.size());
    const int units = GetUnits();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        PointLine& l = lines[i];
        l.action = parsed[i].Action;
        l.point = parsed[i].Point;
        l.real = realPoint(l.point, units);
    }
    return lines;
}

void TKroCustomDrawList::requireResolution() const
{
    if (XRes * YRes == 0)
        throw eKroCalcEngineException(QStringLiteral("XRes and/or YRes is 0."));
}

void TKroCustomDrawList::subCalculation(double Value, const TKroRealPoint& At)
{
    subTotalString_ = formatResult(Value);
    aveCoord_ = At;
    raise(OnSubCalculation, this);
}

double TKroCustomDrawList::segmentLength(const std::vector<PointLine>& Lines, int i, bool bNegative) const
{
    if (Lines.size() < 2 || i < 1 || i >= static_cast<int>(Lines.size()))
        return 0;
    const double d = DualDistance(Lines[static_cast<std::size_t>(i) - 1].real, Lines[static_cast<std::size_t>(i)].real);
    return bNegative ? -d : d;
}

double TKroCustomDrawList::LineLength(int iIndex, bool bNegative)
{
    const std::vector<PointLine> lines = currentPoints();
    const double segment = segmentLength(lines, iIndex, bNegative);
    segmentString_ = formatLocale(RoundQuantity(segment), NumDecimals);
    length_ += segment;
    lengthString_ = formatResult(RoundQuantity(length_));
    return length_;
}

int TKroCustomDrawList::CalcCount()
{
    int n = 0;
    for (const PointLine& l : currentPoints()) {
        if (l.action == daPoint || l.action == daNegPoint)
            ++n;
    }
    count_ = n;
    countString_ = QString::number(n);
    return 1;
}

int TKroCustomDrawList::CalcSecLength()
{
    requireResolution();
    const std::vector<PointLine> lines = currentPoints();
    const int n = static_cast<int>(lines.size());
    length_ = 0;
    segmentString_.clear();
    bool negative = false;
    int result = n == 1 ? 2 : 1;
    int counter = 0;
    int start = 0;
    for (int i = 0; i < n && n > 1; ++i) {
        switch (lines[static_cast<std::size_t>(i)].action) {
        case daMove:
        case daNegMove:
            start = i;
            negative = lines[static_cast<std::size_t>(i)].action == daNegMove;
            result = 2;
            ++counter;
            break;
        case daLine: {
            const double segment = segmentLength(lines, i, negative);
            segmentString_ = formatLocale(RoundQuantity(segment), NumDecimals);
            length_ += segment;
            if (PrintMeasure) {
                const TKroRealPoint& a = lines[static_cast<std::size_t>(start)].point;
                const TKroRealPoint& b = lines[static_cast<std::size_t>(i)].point;
                subTotal_ = RoundQuantity(segment);
                subTotalString_ = segmentString_;
                aveCoord_ = { (a.X + b.X) / 2, (a.Y + b.Y) / 2 };
                raise(OnSubCalculation, this);
            }
            ++counter;
            break;
        }
        default:
            break;
        }
    }
    // Rounded once, on the total: rounding each segment would lose or add a step per segment.
    length_ = RoundQuantity(length_);
    count_ = counter;
    countString_ = QString::number(counter);
    lengthString_ = formatResult(length_);
    return result;
}

struct TKroCustomDrawList::LengthState {
    double subTotal = 0;
    int run = 0;
    int counter = 0;
};

void TKroCustomDrawList::finishRun(LengthState& s, const std::vector<PointLine>& Lines, int a)
{
    length_ += s.subTotal;
    if (PrintMeasure && a >= 0 && a < static_cast<int>(Lines.size())) {
        LabelBox box;
        if (a >= 1)
            box.widen(Lines[static_cast<std::size_t>(a) - 1].point);
        box.widen(Lines[static_cast<std::size_t>(a)].point);
        subTotal_ = RoundQuantity(s.subTotal);
        subCalculation(subTotal_, box.centre());
    }
    s.subTotal = 0;
    s.run = 0;
}

double TKroCustomDrawList::circlePerimeter(const CircleEq& Circle) const
{
    if (!DualScale())
        return adjFactor_ * 2 * Pi * Circle.Rad;
    double sum = 0;
    RXYCoord previous = onCircle(Circle, 0);
    for (int k = 1; k <= 180; ++k) {
        const RXYCoord next = onCircle(Circle, wrapAngle(k * TwoDegrees));
        sum += DualDistance(previous, next);
        previous = next;
    }
    return sum;
}

double TKroCustomDrawList::arcLength(const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    CircleEq c;
    GKernel::CircleEquation(1, P1, P2, P3, c);
    if (GKernel::GetGeomError() != GKernel::geNone)
        // Points on one line are drawn as the straight line from start to end.
        return DualDistance(P1, P3);
    const double a1 = GKernel::LineAngle(2, c.CP, P1);
    const double a2 = GKernel::LineAngle(2, c.CP, P2);
    const double a3 = GKernel::LineAngle(2, c.CP, P3);
    double sweep;
    bool counterClockwise;
    if (a1 < a3) {
        counterClockwise = a1 <= a2 && a2 <= a3;
        sweep = counterClockwise ? a3 - a1 : a1 - a3 + 2 * Pi;
    } else {
        counterClockwise = !(a3 <= a2 && a2 <= a1);
        sweep = counterClockwise ? a3 - a1 + 2 * Pi : a1 - a3;
    }
    if (!DualScale())
        return adjFactor_ * sweep * c.Rad;
    const int steps = static_cast<int>(sweep / TwoDegrees);
    const double direction = counterClockwise ? 1 : -1;
    double sum = 0;
    RXYCoord previous = onCircle(c, a1);
    for (int k = 1; k <= steps; ++k) {
        const RXYCoord next = onCircle(c, wrapAngle(a1 + direction * k * TwoDegrees));
        sum += DualDistance(previous, next);
        previous = next;
    }
    return sum + DualDistance(previous, P3);
}

int TKroCustomDrawList::CalcContLength()
{
    requireResolution();
    const std::vector<PointLine> lines = currentPoints();
    const int n = static_cast<int>(lines.size());
    const bool areaCell = TabletAction() == taArea;
    length_ = 0;
    subTotal_ = 0;
    count_ = n;
    LengthState s;
    bool negative = false;
    int result = 1;
    if (n > 0) {
        result = 2;
        s.run = 1;
    }
    auto real = [&](int j) { return lines[static_cast<std::size_t>(j)].real; };
    for (int i = 0; i < n; ++i) {
        switch (lines[static_cast<std::size_t>(i)].action) {
        case daMove:
        case daNegMove:
            if (s.run >= 2) {
                finishRun(s, lines, i - 1);
                s.run = 1;
            }
            ++s.counter;
            negative = lines[static_cast<std::size_t>(i)].action == daNegMove && !areaCell;
            break;
        case daLine:
            s.subTotal += segmentLength(lines, i, negative);
            ++s.run;
            ++s.counter;
            break;
        case daClose:
            s.subTotal += segmentLength(lines, i, negative);
            if (s.run > 1)
                finishRun(s, lines, i - 1);
            ++s.counter;
            break;
        case daArc3:
            if (i >= 2) {
                const double arc = arcLength(real(i - 2), real(i - 1), real(i));
                s.subTotal += negative && !areaCell ? -arc : arc;
                s.run += 3;
                segmentString_.clear();
            }
            break;
        case daCircle1:
        case daRect1:
            if (s.run > 1)
                finishRun(s, lines, i - 1);
            negative = false;
            break;
        case daNegCircle1:
        case daNegRect1:
            if (s.run > 1)
                finishRun(s, lines, i - 1);
            negative = !areaCell;
            break;
        case daCircle3:
            if (i >= 2) {
                CircleEq c;
                GKernel::CircleEquation(1, real(i - 2), real(i - 1), real(i), c);
                // Points on one line have no circle and no perimeter.
                const double p = GKernel::GetGeomError() == GKernel::geNone ? circlePerimeter(c) : 0;
                s.subTotal += negative && !areaCell ? -p : p;
                finishRun(s, lines, i);
                s.counter += 3;
                segmentString_.clear();
            }
            break;
        case daRect3:
            if (i >= 2) {
                const bool neg = negative && !areaCell;
                s.subTotal += 2 * segmentLength(lines, i, neg) + 2 * segmentLength(lines, i - 1, neg);
                finishRun(s, lines, i);
                s.counter += 3;
            }
            break;
        default:
            break;
        }
    }
    if (s.run > 0 && s.subTotal != 0)
        finishRun(s, lines, n - 1);
    length_ = RoundQuantity(length_);
    count_ = s.counter;
    countString_ = QString::number(s.counter);
    lengthString_ = formatLocale(length_, 2);
    return result;
}

GKernel::CircleEq TKroCustomDrawList::ArcSetupCountPoint(int& iCount, double& Angle_P1, double& Angle_P3,
    double& Angle_Delta, const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    CircleEq c;
    GKernel::CircleEquation(1, P1, P2, P3, c);
    if (GKernel::GetGeomError() == GKernel::geNoCircle) {
        // Points on one line: only the end point is taken.
        c = CircleEq();
        c.Rad = -1;
        iCount = 1;
        Angle_P1 = 0;
        Angle_P3 = 0;
        Angle_Delta = 0;
        return c;
    }
    Angle_P1 = GKernel::LineAngle(2, c.CP, P1);
    const double a2 = GKernel::LineAngle(2, c.CP, P2);
    Angle_P3 = GKernel::LineAngle(2, c.CP, P3);
    if (Angle_P1 < Angle_P3)
        Angle_Delta = Angle_P1 <= a2 && a2 <= Angle_P3 ? Angle_P3 - Angle_P1 : Angle_P3 - Angle_P1 - 2 * Pi;
    else
        Angle_Delta = Angle_P3 <= a2 && a2 <= Angle_P1 ? Angle_P3 - Angle_P1 : Angle_P3 - Angle_P1 + 2 * Pi;
    const double k = GetUnits() == 2 ? 20 : 50;
    const double wanted = std::fabs(c.Rad * Angle_Delta * k);
    const double bound = std::ceil(std::fabs(Angle_Delta) / MinArcStep) + 1;
    iCount = std::max(3, roundHalfEvenInt(std::min(wanted, bound)));
    return c;
}

GKernel::CircleEq TKroCustomDrawList::ArcSetupPoint(int& iCount, double& Angle_P1, double& Angle_Delta,
    const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    double angleP3;
    const CircleEq c = ArcSetupCountPoint(iCount, Angle_P1, angleP3, Angle_Delta, P1, P2, P3);
    if (iCount > 1)
        Angle_Delta /= iCount - 1;
    return c;
}

struct TKroCustomDrawList::AreaState {
    LabelBox box;
    bool ok = true;
};

double TKroCustomDrawList::polygonArea(
    AreaState& s, const std::vector<PointLine>& Lines, int First, int Last, int Run, bool ShowErrors)
{
    if (Run > MaxAreaPoints) {
        warn(QStringLiteral("Area Elevation"),
            QStringLiteral("Too many points to calculate area. Break area into several sub areas."));
        s.ok = false;
        return 0;
    }
    std::vector<RXYCoord> vertices;
    vertices.reserve(static_cast<std::size_t>(std::max(0, Last - First + 3)));
    RXYCoord middle;
    bool haveMiddle = false;
    for (int i = First; i <= Last; ++i) {
        const PointLine& l = Lines[static_cast<std::size_t>(i)];
        const RXYCoord p = l.real;
        if (l.action == daArc2) {
            middle = p;
            haveMiddle = true;
            continue;
        }
        if (l.action == daArc3 && haveMiddle && !vertices.empty()) {
            int count;
            double a1, delta;
            const RXYCoord start = vertices.back();
            const CircleEq c = ArcSetupPoint(count, a1, delta, start, middle, p);
            if (c.Rad != -1) {
                for (int k = 1; k <= count - 2; ++k) {
                    const RXYCoord q = onCircle(c, a1 + k * delta);
                    const RXYCoord& prev = vertices.back();
                    if (std::fabs(q.X - prev.X) > 0.001 || std::fabs(q.Y - prev.Y) > 0.001)
                        vertices.push_back(q);
                }
            }
            vertices.push_back(p);
            haveMiddle = false;
            continue;
        }
        vertices.push_back(p);
    }
    double a = GKernel::AreaPoly(vertices);
    const int error = GKernel::GetGeomError();
    if (error != GKernel::geNone) {
        s.ok = false;
        if (ShowErrors) {
            QString text;
            if (error == GKernel::geTooFewPoints)
                text = QStringLiteral("Not enough points to calculate area.");
            else if (error == GKernel::gePolygonNotClosed)
                text = QStringLiteral("Polygon not closed - can't calculate area.");
            else
                text = QStringLiteral("Unknown error - ") + QString::number(error) + u'.';
            warn(QStringLiteral("Polygon Error"), text);
        }
        return 0;
    }
    if (Lines[static_cast<std::size_t>(First)].action == daNegMove)
        a = -a;
    if (PrintMeasure) {
        subTotal_ = adjFactor_ * adjFactorY_ * a;
        subCalculation(subTotal_, s.box.centre());
    }
    s.box.reset();
    return a;
}

double TKroCustomDrawList::circleArea(AreaState& s, const std::vector<PointLine>& Lines, int a)
{
    const auto point = [&](int j) { return Lines[static_cast<std::size_t>(j)].point; };
    CircleEq c;
    GKernel::CircleEquation(1, PointRXY(point(a)), PointRXY(point(a + 1)), PointRXY(point(a + 2)), c);
    if (GKernel::GetGeomError() != GKernel::geNone) {
        warn(QStringLiteral("Circle Error"),
            QStringLiteral("The three circle points lie on one line - can't calculate area."));
        s.ok = false;
        return 0;
    }
    double area = Pi * c.Rad * c.Rad;
    if (Lines[static_cast<std::size_t>(a)].action != daCircle1)
        area = -area;
    s.box.reset();
    s.box.widen(point(a));
    s.box.widen(point(a + 1));
    s.box.widen(point(a + 2));
    if (PrintMeasure) {
        subTotal_ = adjFactor_ * adjFactorY_ * area;
        subCalculation(subTotal_, s.box.centre());
        s.box.reset();
    }
    return area;
}

double TKroCustomDrawList::rectangleArea(AreaState& s, const std::vector<PointLine>& Lines, int a)
{
    const auto point = [&](int j) { return Lines[static_cast<std::size_t>(j)].point; };
    const RXYCoord p1 = PointRXY(point(a));
    const RXYCoord corners[4] = { p1, PointRXY(point(a + 1)), PointRXY(point(a + 2)), p1 };
    double area = GKernel::AreaPoly(corners, 4) * 2;
    if (GKernel::GetGeomError() != GKernel::geNone) {
        s.ok = false;
        return 0;
    }
    if (Lines[static_cast<std::size_t>(a)].action != daRect1)
        area = -area;
    s.box.reset();
    s.box.widen(point(a));
    s.box.widen(point(a + 2));
    if (PrintMeasure) {
        subTotal_ = adjFactor_ * adjFactorY_ * area;
        subCalculation(subTotal_, s.box.centre());
        s.box.reset();
    }
    return area;
}

int TKroCustomDrawList::CalcArea(bool ShowErrors)
{
    requireResolution();
    const std::vector<PointLine> lines = currentPoints();
    const int n = static_cast<int>(lines.size());
    AreaState s;
    if (n < 3) {
        // One or two points make no area; the previous cell's area must not show through.
        area_ = 0;
        areaString_ = formatResult(area_);
        return n == 0 ? 1 : 2;
    }
    double area = 0;
    int run = 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const PointLine& l = lines[static_cast<std::size_t>(i)];
        switch (l.action) {
        case daMove:
        case daNegMove:
            if (run > 0)
                area += polygonArea(s, lines, start, i - 1, run, ShowErrors);
            start = i;
            run = 0;
            s.box.widen(l.point);
            break;
        case daClose:
            if (run > 0) {
                area += polygonArea(s, lines, start, i, run, ShowErrors);
                run = 0;
                start = i + 1;
            }
            break;
        case daArc3:
            if (i >= 2) {
                int count;
                double a1, delta;
                ArcSetupPoint(count, a1, delta, lines[static_cast<std::size_t>(i) - 2].real,
                    lines[static_cast<std::size_t>(i) - 1].real, l.real);
                run += count;
                s.box.widen(l.point);
            }
            break;
        case daCircle3:
            if (run == 2) {
                area += circleArea(s, lines, start);
                run = 0;
                start = i + 1;
            } else {
                warn(QStringLiteral("Circle Error"),
                    QStringLiteral("Trying to calculate circle area with ") + QString::number(run)
                        + QStringLiteral(" points."));
                s.ok = false;
            }
            break;
        case daRect3:
            if (run == 2) {
                area += rectangleArea(s, lines, start);
                run = 0;
                start = i + 1;
            } else {
                warn(QStringLiteral("Rectangle Error"),
                    QStringLiteral("Trying to calculate rectangle area with ") + QString::number(run)
                        + QStringLiteral(" points."));
                s.ok = false;
            }
            break;
        default:
            if (IsAnnotationAction(l.action)) {
                run = 0;
                start = i + 1;
            } else {
                ++run;
                s.box.widen(l.point);
            }
            break;
        }
    }
    if (run > 2)
        area += polygonArea(s, lines, start, n - 1, run, ShowErrors);
    area_ = adjFactor_ * adjFactorY_ * area;
    areaString_ = formatResult(area_);
    // A shape that could not be computed makes the area incomplete: not done.
    return s.ok ? 1 : 2;
}

} // namespace zorvex
