#pragma once

#include "takeoff_model/custom_draw_list.h"
#include "takeoff_model/style_source.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace zorvex {

// The extent of everything to preview, in drawing units.
using TOSPreviewEvent = std::function<void(double dMinX, double dMinY, double dMaxX, double dMaxY, TSender Sender)>;

// The styled layer of the engine: it reads the takeoff colour from a style set when UseStyles is
// on, takes scale, factor, units and the cell's style attributes from the drawing list alone (no
// engine fallbacks), and holds the cell takeoff text entry points. Its printing belongs to the
// printing layer.
class TKroAdvCustomDrawListVB : public TKroCustomDrawList {
public:
    bool AllCells = false;
    // Takeoff colours come from the style control. The style number itself is always kept in the
    // cells.
    bool UseStyles = false;
    bool UseDrawings = false;

    // The style set; not owned, and forgotten when it is destroyed.
    TKroStyleSource* StyleControl() const { return styleControl_.data(); }
    void SetStyleControl(TKroStyleSource* Value) { styleControl_ = Value; }

    // The style index of the current cell; 0 without a drawing list.
    int Style() const;
    void SetStyle(int Value);

    // With UseStyles and a style control, the control's colour whatever the cell stores.
    TColor GetLineColor() const override;
    // The drawing list's values (current cell, else drawing); 0, 0, 1 and 0 without one.
    int GetPointStyle() const override;
    void SetPointStyle(int Value) override;
    int GetLineStyle() const override;
    void SetLineStyle(int Value) override;
    int GetLineWidth() const override;
    void SetLineWidth(int Value) override;
    int GetFillStyle() const override;
    void SetFillStyle(int Value) override;

    // The drawing list's scale, factor and units, even when empty or 0; without a drawing list
    // an empty scale, factor 0 and units 1, and writing does nothing. The engine's own fields are
    // neither read nor written. Every write reaches the drawing list (which rewrites the drawing's
    // entry); OnSetEdit is raised when the value read was another.
    QString GetScale() const override;
    void SetScale(const QString& Value) override;
    double GetFactor() const override;
    void SetFactor(double Value) override;
    int GetUnits() const override;
    void SetUnits(int Value) override;

    // Fifteen screen pixels in drawing units, rounded half to even.
    int GetSelectRadius() const;
    // Whether drawing iDwg is hidden; false without a drawing list.
    bool getHidden(int iDwg) const;

    // Only the drawing scale goes back to 1.
    void Empty() override;

    // Reads a cell takeoff text into the drawing list for the host cell AppendCell (a reference
    // or an address); an empty text removes that cell from the current drawing instead. A text
    // that cannot be read raises eDrawListException and changes nothing.
    virtual void Append(const QString& buffer, const QString& AppendCell);
    // The cell takeoff text of the current cell.
    virtual QString compressDrawing() = 0;

    // Recalculates the current cell by its takeoff kind with every partial result handed to
    // DrawMeasurement; OnSubCalculation is restored afterwards.
    void MeasureOnScreen();

    // Print previews.
    TOSPreviewEvent OnPreview;
    // Asks the owner window to close (a print preview with nothing to print).
    TNotifyEvent OnCloseOwner;
    // Paints every cell of the current drawing for the print preview (the page painter does).
    virtual void NewPreview(bool bRotate);
    // The extents of the takeoffs of every drawing (the current drawing stays current): when they
    // hold anything, OnPreview gets them and the result is true. Otherwise "Print Error" / "Nothing
    // to print." goes to the message event, the owner is asked to close, and the result is false.
    virtual bool PreviewPrep();
    // The styled layer previews through NewPreview only.
    void Preview() override { }

protected:
    // The screen label of a partial result; the painting layer draws it.
    virtual void DrawMeasurement() { }

private:
    QPointer<TKroStyleSource> styleControl_;
};

} // namespace zorvex
