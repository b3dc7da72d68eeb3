/*
 * Gives a drawing window one set of scale, style and result settings, whether or not a drawing
 * list is attached. Scale settings exist twice: the getters prefer the drawing list's value and
 * fall back to the copy held here when the list has none, while the setters write both and raise
 * the edit event once the effective value changes. Style attributes live only in the current cell,
 * so a cell must be selected through SetSRC before they can be changed. Printing builds a report
 * page per job and paints it through a callback into the page painter.
 */
#include "takeoff_model/custom_draw_list.h"
#include "takeoff_model/custom_draw_list_internal.h"

#include "foundation/screen_cursor.h"
#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace zorvex {

namespace {

// Negative zero compares equal to 0, so it comes back as plain 0.0 and no result reads "-0.00".
// Only an exact zero is replaced; a small negative value such as -0.001 passes unchanged.
double normalisedZero(double value)
{
    return value == 0 ? 0.0 : value;
}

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

// The slopes are the tangents of the two axis directions, with the skew in radians: a skew of π/4
// gives about 1 for X and -1 for Y. It reads the copy scaleSkew_, not ScaleSkew(), so that copy
// must be stored before the call.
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
    // Both requirements are checked before any printing state changes, so a refused print leaves
    // the previous settings alone.
    if (!ReportPageFactory)
        throw Exception(QStringLiteral("There is no report page to print on."));
    if (!pagePainter_)
        throw Exception(QStringLiteral("There is nothing to paint the printed page."));
    // Each run asks the factory for a fresh page, which is freed when the job ends. The rotation,
    // origin and scale are kept in members and stay set after printing.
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
        // Without a handler all four margins are zero.
        if (OnGetPrinterMargins)
            OnGetPrinterMargins(left, right, top, bottom, this);
        page->MarginLeft = left;
        page->MarginRight = right;
        page->MarginTop = top;
        page->MarginBottom = bottom;
        // The callback captures this object but belongs to the page, which does not outlive the
        // job.
        page->OnPrintQRep = [this](TKroReportImage& image, int PPI, TSender) { PrintPageImage(image, PPI); };
        FirstPage = first;
        SecondPage = second;
        // The arrow while the report runs; whatever cursor the caller showed comes back after.
        const ScreenCursorGuard cursor;
        // Both jobs export under the same file name; the last argument is false for the first job
        // and true for the second, which tells them apart.
        if (bExport)
            page->ExportToFilter(sFileName, CompressPDF, !first);
        else
            page->Print();
    };
    // With PrintStyle_2nd off, one job carries both flags. With it on, the first job has only
    // FirstPage set, and a second job with only SecondPage follows if PrintStyleLegend is on.
    job(true, !PrintStyle_2nd);
    if (PrintStyle_2nd && PrintStyleLegend)
        job(false, true);
}

void TKroCustomDrawList::getPrintScale(int iPPIX, int iPPIY, double nScale)
{
    // Must come before the divisions by XRes and YRes below. nScale is a divisor too and has to be
    // nonzero. With factor 2, 600 pixels per inch, nScale 1 and XRes 200, PixelX becomes 6.
    requireResolution();
    const double factor = GetFactor();
    PixelX = factor * iPPIX / (nScale * XRes);
    PixelY = factor * iPPIY / (nScale * YRes);
}

void TKroCustomDrawList::GetDevicePoint(int& DevX, int& DevY, double X, double Y, int /*lPageHeight*/, int iOrgX,
    int iOrgY, double nPixelX, double nPixelY, bool bRotate)
{
    // The scaled value becomes a whole number before the origin is added: X 10.7 at 6 pixels per
    // unit is 64.2, so 64, and with origin 100 the result is 164. Rotation comes last because it
    // works on finished device coordinates, origin included.
    DevX = truncToInt(X * nPixelX) + iOrgX;
    DevY = truncToInt(Y * nPixelY) + iOrgY;
    RotatePrintPoint(DevX, DevY, bRotate);
}

void TKroCustomDrawList::PrintPageImage(TKroReportImage& QRImage, int PPI)
{
    // A missing painter is ignored here and in Preview(), whereas NewPrint refuses to start
    // without one.
    if (pagePainter_)
        pagePainter_->PaintPageImage(QRImage, PPI);
}

void TKroCustomDrawList::Preview()
{
    if (pagePainter_)
        pagePainter_->Preview();
}

// Gives null at three stages: no drawing list, no cell list, or no current cell. Callers have to
// test the result.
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

// The setters call this after storing their value, so a handler that reads the property back gets
// the new one.
void TKroCustomDrawList::setEdit()
{
    raise(OnSetEdit, this);
}

QString TKroCustomDrawList::GetScale() const
{
    // An empty text in the drawing list means it has no scale of its own, and the copy here
    // answers instead.
    if (drawingList_) {
        const QString s = drawingList_->Scale();
        if (!s.isEmpty())
            return s;
    }
    return scale_;
}

void TKroCustomDrawList::SetScale(const QString& Value)
{
    // The comparison uses the effective value and must precede the writes, which would make both
    // sides equal. The copy is written even when nothing changed, so the fallback keeps in step
    // with the list.
    const bool changed = GetScale() != Value;
    if (drawingList_)
        drawingList_->SetScale(Value);
    scale_ = Value;
    if (changed)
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
    const bool changed = YScale() != Value;
    if (drawingList_)
        drawingList_->SetScaleY(Value);
    scaleY_ = Value;
    if (changed)
        setEdit();
}

double TKroCustomDrawList::GetFactor() const
{
    // Zero stands for "not set": with 0 in the list and 1.5 in factor_, the result is 1.5.
    if (drawingList_ && drawingList_->Factor() != 0)
        return drawingList_->Factor();
    return factor_;
}

void TKroCustomDrawList::SetFactor(double Value)
{
    const bool changed = GetFactor() != Value;
    if (drawingList_)
        drawingList_->SetFactor(Value);
    factor_ = Value;
    if (changed)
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
    const bool changed = FactorY() != Value;
    if (drawingList_)
        drawingList_->SetFactorY(Value);
    factorY_ = Value;
    if (changed)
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
    const bool changed = ScaleSkew() != Value;
    if (drawingList_)
        drawingList_->SetScaleSkew(Value);
    scaleSkew_ = Value;
    if (changed) {
        setEdit();
        resetSlopes();
    }
}

// Copies texts and numbers unfiltered, so an empty scale or zero factor in the list also replaces
// the fallback here. No edit event is raised.
void TKroCustomDrawList::TakeScaleFromDrawingList()
{
    if (!drawingList_)
        return;
    scale_ = drawingList_->Scale();
    scaleY_ = drawingList_->ScaleY();
    factor_ = drawingList_->Factor();
    factorY_ = drawingList_->FactorY();
    scaleSkew_ = drawingList_->ScaleSkew();
    // Only 1 to 3 are accepted, the same range GetUnits() honours; otherwise the earlier units
    // stay.
    if (const int u = drawingList_->GetUnits(); u >= 1 && u <= 3)
        units_ = u;
    // scaleSkew_ was assigned directly, without SetScaleSkew, so the slopes have to be recomputed
    // here.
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
    const bool changed = GetUnits() != Value;
    if (drawingList_)
        drawingList_->SetUnits(Value);
    units_ = Value;
    if (changed)
        setEdit();
}

int TKroCustomDrawList::GetRounding() const
{
    const TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    return cells ? cells->Rounding() : 0;
}

void TKroCustomDrawList::SetRounding(int Value)
{
    // Rounding has no copy in this class: without a cell list the new value is dropped and
    // GetRounding() gives 0.
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    if (!cells || cells->Rounding() == Value)
        return;
    cells->SetRounding(Value);
    setEdit();
}

bool TKroCustomDrawList::DualScale() const
{
    // A bool has no "not set" value, so an attached drawing list decides alone and dualScale_
    // counts only without one.
    return drawingList_ ? drawingList_->DualScale() : dualScale_;
}

void TKroCustomDrawList::SetDualScale(bool Value)
{
    dualScale_ = Value;
    if (drawingList_)
        drawingList_->SetDualScale(Value);
}

// Under a single scale the Y adjustment follows X: setting 1.02 sets both. Under a dual scale only
// X changes, and SetAdjFactorY then sets Y. Since SetAdjFactorY is ignored under a single scale,
// dual scale has to be switched on first.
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
    // Raised even when the colour is the same, unlike the style setters that go through
    // setCellStyle.
    setEdit();
}

namespace {

// Narrower than a test for a cell list alone: the list must also have a current cell, since
// otherwise there is no line to store a change in.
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

// Reads through a member pointer so that the style getters share one null check. Without a current
// cell it still reads the working record, which keeps the last cell's values.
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
    // A host text may store any number as the kind; only the modes there are name one.
    const int kind = cells ? cells->TabletAction() : taNone;
    return kind >= taNone && kind <= taMoveObject ? static_cast<TTabletAction>(kind) : taNone;
}

void TKroCustomDrawList::SetTabletAction(TTabletAction Value)
{
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    // Compares the raw stored number, not the result of TabletAction(). Setting taNone therefore
    // also replaces an out-of-range kind that already reads as taNone.
    if (cells && cells->TabletAction() != Value)
        cells->SetTabletAction(Value);
}

void TKroCustomDrawList::SetShowPoints(bool Value)
{
    if (Value == showPoints_)
        return;
    // The flag and the pending action are settled before Draw(), so the repaint uses the new
    // state; the status event follows last.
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
    // 0 takes the locale's decimal character, 1 a point, 2 a comma. Any other value is stored but
    // leaves decimalChar_ as it was.
    decimalSeparator_ = Value;
    switch (Value) {
    case 0: {
        // The locale is read once, at this moment; a later change of the default locale does not
        // reach decimalChar_. formatLocale, in contrast, asks the locale on every call.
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
    // A locale without a decimal character gives a null QChar, and the point then stays in the
    // text.
    const QChar point = localePoint();
    if (!point.isNull())
        text.replace(u'.', point);
    return text;
}

QChar TKroCustomDrawList::localePoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar() : point.front();
}

void TKroCustomDrawList::ResultText::set(const QString& Text)
{
    text_ = Text;
    // Drops a number still waiting to be formatted, which would otherwise overwrite this text on
    // the next read.
    pending_ = false;
}

// Only stores the number; text() formats it on the first read, so results replaced before anyone
// looks cost no formatting. The decimal character is stored as well, so a later separator change
// does not alter this result.
void TKroCustomDrawList::ResultText::setNumber(double Value, int Decimals, QChar Point)
{
    value_ = Value;
    decimals_ = Decimals;
    point_ = Point;
    integer_ = false;
    pending_ = true;
}

void TKroCustomDrawList::ResultText::setInteger(int Value)
{
    value_ = Value;
    // Selects the integer branch in text(), which ignores the decimals and decimal character left
    // from an earlier setNumber.
    integer_ = true;
    pending_ = true;
}

const QString& TKroCustomDrawList::ResultText::text() const
{
    if (pending_) {
        if (integer_) {
            text_ = QString::number(static_cast<int>(value_));
        } else {
            text_ = formatFixed(normalisedZero(value_), decimals_);
            if (!point_.isNull())
                text_.replace(u'.', point_);
        }
        // Later reads return the stored text until one of the setters runs again.
        pending_ = false;
    }
    return text_;
}

void TKroCustomDrawList::warn(const QString& Caption, const QString& Text)
{
    // Without a handler nothing is shown and MessageResult keeps its earlier value. With one, the
    // result starts at 0 in case the handler leaves it alone.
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
    // Choosing the same cell again does nothing, except for "**", the mark of a cell without a
    // reference, which goes through ChangeSRC each time.
    if (Value == src_ && Value != QLatin1String("**"))
        return;
    src_ = Value;
    // An empty reference only clears src_; the cell list keeps its current cell.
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
    // Each pass moves the text up to and including the next "!" into the sheet part, so the last
    // "!" is the dividing one. "A!B!$C$5" collects "A!B!", loses its final "!" to give "A!B", and
    // leaves "C5" once the dollar signs are gone. The remainder is cut to 255 characters per pass.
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
    // Only the row and column part serves as the key; the sheet part is dropped here.
    ParseCellRef(newSRC, sheet, cellRef_);
    TKroCellListOS* cells = drawingList_ ? drawingList_->celllist() : nullptr;
    if (!cells)
        return;
    // The lookup itself makes a found cell current. A missing one is created and made current by
    // newCellInfo, then takes the drawing's scale, and OnGetStyle lets the host supply its style.
    if (cells->FindCellInfo(cellRef_) < 0) {
        cells->newCellInfo(cellRef_);
        if (Version > 0) {
            cells->SetScale(GetScale());
            cells->SetFactor(GetFactor());
        }
        raise(OnGetStyle, this);
    }
    // A cell with a scale passes it to the fallback copies; one without leaves the previous scale
    // in force.
    if (!cells->Scale().isEmpty() && Version > 0) {
        scale_ = cells->Scale();
        factor_ = cells->Factor();
    }
    // Finding a cell does not move its point cursor, so it is set to the first point here. An
    // empty list has no such point and is left alone.
    if (TKroPointList* points = cells->pointlist(); points && points->Count() > 0)
        points->SetIndex(0);
    // Comes last, so handlers find the cell current and its scale and point cursor already set.
    raise(OnChangeCell, this);
}

void TKroCustomDrawList::Load(const QString& buffer)
{
    // A text that cannot be read is refused before anything is emptied.
    const QStringList lines = buffer.isEmpty() ? QStringList() : stored::splitLines(buffer);
    if (!lines.isEmpty())
        ValidateDrawing(lines, QString());
    // An empty buffer stops after this step and so simply empties the drawing.
    Empty();
    if (!lines.isEmpty())
        ParseDrawing(lines, QString());
    // Clears what parsing may have left selected, so the next SetSRC selects its cell even if the
    // reference is the one used before.
    sheet_.clear();
    src_.clear();
}

void TKroCustomDrawList::LoadW(const std::u16string& buffer)
{
    Load(QString::fromStdU16String(buffer));
}

// Resets the selection and CreationVersion but keeps Job, Location and Measurement; Clear() does
// the opposite with those four.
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
    // A cell list without a current cell keeps the last values in its working record, so the
    // takeoff kind is reset separately.
    SetTabletAction(taNone);
}

} // namespace zorvex
