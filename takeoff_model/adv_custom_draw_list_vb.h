#pragma once

#include "takeoff_model/custom_draw_list.h"

#include <QString>

namespace zorvex {

// The styled layer of the engine: styles of the cells and the cell takeoff text entry points.
// Its printing and style-control binding belong to the printing and style layers.
class TKroAdvCustomDrawListVB : public TKroCustomDrawList {
public:
    bool AllCells = false;
    bool UseStyles = false;
    bool UseDrawings = false;

    // The style index of the current cell; 0 without a drawing list.
    int Style() const;
    void SetStyle(int Value);

    // Reads a cell takeoff text into the drawing list for the host cell AppendCell (a reference
    // or an address); an empty text removes that cell from the current drawing instead. A text
    // that cannot be read raises eDrawListException and changes nothing.
    virtual void Append(const QString& buffer, const QString& AppendCell);
    // The cell takeoff text of the current cell.
    virtual QString compressDrawing() = 0;
};

} // namespace zorvex
