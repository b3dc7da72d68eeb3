#include "takeoff_model/adv_custom_draw_list_vb.h"

#include "takeoff_model/stored_fields.h"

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
    if (cells && cells->CellIndex() >= 0 && cells->Style() != Value) {
        cells->SetStyle(Value);
        setEdit();
    }
}

void TKroAdvCustomDrawListVB::Append(const QString& buffer, const QString& AppendCell)
{
    if (!buffer.isEmpty()) {
        const QStringList lines = stored::splitLines(buffer);
        ValidateDrawing(lines, AppendCell);
        ParseDrawing(lines, AppendCell);
        return;
    }
    TKroCellListOS* cells = DrawingList() ? DrawingList()->celllist() : nullptr;
    if (!cells)
        return;
    QString sheet, address;
    ParseCellRef(AppendCell, sheet, address);
    for (int i = 0; i < cells->Count(); ++i) {
        if (cells->Names(i).compare(address, Qt::CaseInsensitive) == 0) {
            cells->Delete(i);
            return;
        }
    }
}

} // namespace zorvex
