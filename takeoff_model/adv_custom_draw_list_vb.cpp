/*
 * Reads and writes takeoff style, scale and units through the drawing list, and handles cell text
 * entry, measuring and the extent check before a print preview. Getters fall back to fixed
 * defaults when DrawingList() is null. The setters of point, line and fill attributes go through
 * the base class and then the drawing list, while those of scale, factor and units use the drawing
 * list alone. MeasureOnScreen and PreviewPrep change shared state for a while, the sub-calculation
 * event and the current drawing, and put it back.
 */
#include "takeoff_model/adv_custom_draw_list_vb.h"

#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <limits>

namespace zorvex {

int TKroAdvCustomDrawListVB::Style() const
{
    return DrawingList() ? DrawingList()->GetStyle() : 0;
}

void TKroAdvCustomDrawListVB::SetStyle(int Value)
{
    TKroCustomDrawingList* list = DrawingList();
    if (!list)
        return;
    list->SetStyle(Value);
    TKroCellListOS* cells = list->celllist();
    // The cell is written only when one is current, which an index of 0 or more shows.
    if (cells && cells->CellIndex() >= 0 && cells->Style() != Value) {
        cells->SetStyle(Value);
        setEdit();
    }
}

TColor TKroAdvCustomDrawListVB::GetLineColor() const
{
    // styleControl_ turns null by itself when the control is destroyed, and the base class then
    // supplies the colour.
    if (UseStyles && styleControl_)
        return styleControl_->LineColor();
    return TKroCustomDrawList::GetLineColor();
}

int TKroAdvCustomDrawListVB::GetPointStyle() const
{
    return DrawingList() ? DrawingList()->PointStyle() : 0;
}

void TKroAdvCustomDrawListVB::SetPointStyle(int Value)
{
    // The cell first, so that the base setter still sees whether it changes.
    TKroCustomDrawList::SetPointStyle(Value);
    if (DrawingList())
        DrawingList()->SetPointStyle(Value);
}

int TKroAdvCustomDrawListVB::GetLineStyle() const
{
    return DrawingList() ? DrawingList()->LineStyle() : 0;
}

void TKroAdvCustomDrawListVB::SetLineStyle(int Value)
{
    TKroCustomDrawList::SetLineStyle(Value);
    if (DrawingList())
        DrawingList()->SetLineStyle(Value);
}

int TKroAdvCustomDrawListVB::GetLineWidth() const
{
    return DrawingList() ? DrawingList()->LineWidth() : 1;
}

void TKroAdvCustomDrawListVB::SetLineWidth(int Value)
{
    TKroCustomDrawList::SetLineWidth(Value);
    if (DrawingList())
        DrawingList()->SetLineWidth(Value);
}

int TKroAdvCustomDrawListVB::GetFillStyle() const
{
    return DrawingList() ? DrawingList()->FillStyle() : 0;
}

void TKroAdvCustomDrawListVB::SetFillStyle(int Value)
{
    TKroCustomDrawList::SetFillStyle(Value);
    if (DrawingList())
        DrawingList()->SetFillStyle(Value);
}

QString TKroAdvCustomDrawListVB::GetScale() const
{
    return DrawingList() ? DrawingList()->Scale() : QString();
}

void TKroAdvCustomDrawListVB::SetScale(const QString& Value)
{
    // The scale lives in the drawing list only: without one there is nothing to set. A cell may
    // already read the value while the drawing's entry still holds another (a manager session that
    // was cancelled), so every write goes through and rewrites the entry.
    if (!DrawingList())
        return;
    const bool changed = DrawingList()->Scale() != Value;
    DrawingList()->SetScale(Value);
    if (changed)
        setEdit();
}

double TKroAdvCustomDrawListVB::GetFactor() const
{
    return DrawingList() ? DrawingList()->Factor() : 0;
}

void TKroAdvCustomDrawListVB::SetFactor(double Value)
{
    if (!DrawingList())
        return;
    // Compared before the write replaces the old value. The comparison is exact, so even a tiny
    // difference counts as a change.
    const bool changed = DrawingList()->Factor() != Value;
    DrawingList()->SetFactor(Value);
    if (changed)
        setEdit();
}

int TKroAdvCustomDrawListVB::GetUnits() const
{
    return DrawingList() ? DrawingList()->GetUnits() : 1;
}

void TKroAdvCustomDrawListVB::SetUnits(int Value)
{
    if (!DrawingList())
        return;
    const bool changed = DrawingList()->GetUnits() != Value;
    DrawingList()->SetUnits(Value);
    if (changed)
        setEdit();
}

int TKroAdvCustomDrawListVB::GetSelectRadius() const
{
    // At DrawScale 0.5 the radius is 30, at 2 it is 7.5 rounded to 8, and at 6 it is 2.5 rounded
    // to 2. DrawScale must not be 0.
    return roundHalfEvenInt(15 / DrawScale);
}

bool TKroAdvCustomDrawListVB::getHidden(int iDwg) const
{
    return DrawingList() && DrawingList()->getHidden(iDwg);
}

void TKroAdvCustomDrawListVB::Empty()
{
    DrawScale = 1.0;
}

void TKroAdvCustomDrawListVB::Append(const QString& buffer, const QString& AppendCell)
{
    if (!buffer.isEmpty()) {
        const QStringList lines = stored::splitLines(buffer);
        // Checks the whole text before parsing starts to fill the list, so the two calls must stay
        // in this order.
        ValidateDrawing(lines, AppendCell);
        ParseDrawing(lines, AppendCell);
        return;
    }
    TKroCellListOS* cells = DrawingList() ? DrawingList()->celllist() : nullptr;
    if (!cells)
        return;
    QString sheet, address;
    ParseCellRef(AppendCell, sheet, address);
    // Only the address part of the reference is looked up; a cell that is not in the list leaves
    // it unchanged.
    if (const int line = cells->IndexOfCell(address); line >= 0)
        cells->Delete(line);
}

void TKroAdvCustomDrawListVB::MeasureOnScreen()
{
    // Has to be a copy, because the next line replaces the handler. Restore puts it back even when
    // a calculation throws.
    const TNotifyEvent previous = OnSubCalculation;
    OnSubCalculation = [this](TSender) { DrawMeasurement(); };
    struct Restore {
        TNotifyEvent& event;
        const TNotifyEvent& value;
        ~Restore() { event = value; }
    } restore { OnSubCalculation, previous };
    switch (TabletAction()) {
    case taContLine:
        CalcContLength();
        break;
    case taSecLine:
        CalcSecLength();
        break;
    case taArea:
        CalcArea(true);
        break;
    default:
        break;
    }
}

void TKroAdvCustomDrawListVB::NewPreview(bool bRotate)
{
    if (PagePainter())
        PagePainter()->NewPreview(bRotate);
}

bool TKroAdvCustomDrawListVB::PreviewPrep()
{
    // The range starts inside out, so that any real extent replaces it. If none does, minX stays
    // above maxX and the test below fails.
    constexpr double Far = std::numeric_limits<double>::max();
    double minX = Far, minY = Far, maxX = -Far, maxY = -Far;
    if (TKroCustomDrawingList* list = DrawingList()) {
        const int current = list->DrawingIndex();
        // Runs at the end of the enclosing block, before OnPreview is called, so the handler finds
        // the original drawing current. If no valid drawing was current before, the index goes
        // back to -1.
        struct Restore {
            TKroCustomDrawingList* list;
            int index;
            ~Restore()
            {
                if (list->validDrawing(index))
                    list->SetDrawingNo(index);
                else
                    list->SetDrawingIndex(-1);
            }
        } restore { list, current };
        for (int i = 0; i < list->DrawingCount(); ++i) {
            list->SetDrawingNo(i);
            list->MinMax(minX, maxX, minY, maxY);
        }
    }
    // Equality passes, so a single point or a level line is still something to preview.
    if (minX <= maxX && minY <= maxY) {
        if (OnPreview)
            OnPreview(minX, minY, maxX, maxY, this);
        return true;
    }
    warn(QStringLiteral("Print Error"), QStringLiteral("Nothing to print."));
    if (OnCloseOwner)
        OnCloseOwner(this);
    return false;
}

} // namespace zorvex
