#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/win_color.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/custom_draw_list.h"
#include "takeoff_model/draw_action.h"

#include <QLine>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QPainter;

namespace zorvex {

// A line of the overlay: what the cursor mark, the copy outline and the outline of a comment being
// placed consist of. The overlay is painted over the takeoff, inverting what lies under it.
struct TKroOverlayLine {
    QLine Line;
    TColor Color = 0;
    int Width = 1;

    friend bool operator==(const TKroOverlayLine&, const TKroOverlayLine&) = default;
};

// Paints an engine's takeoff on the engine's DrawCanvas: the current cell's lines, areas with their
// fills and white deductions, arcs, circles, rectangles, Bezier curves and count symbols, the new
// piece after each added point, selection marks and the object being edited. Drawing points reach
// the screen through PointToScreen.
//
// Marks that the original drew twice to erase (the tablet cursor and the copy outline) are overlay
// state here: OverlayLines says what is shown, PaintOverlay paints it in the owner's paint event,
// and OnOverlayChange asks the owner to repaint.
//
// Painting never changes the cells: colours and widths used for marks and zoom live only here.
class TKroDrawListPainter {
public:
    explicit TKroDrawListPainter(TKroCustomDrawList& Engine);
    virtual ~TKroDrawListPainter();

    TKroDrawListPainter(const TKroDrawListPainter&) = delete;
    TKroDrawListPainter& operator=(const TKroDrawListPainter&) = delete;

    TKroCustomDrawList& Engine() const { return engine_; }

    // Where the next segment starts, the middle point of an arc (second point of a circle, second
    // corner of a rectangle) while it is drawn, the Bezier segment being drawn, and the running
    // point number; all in screen pixels.
    int LastX = 0;
    int LastY = 0;
    int ArcX = 0;
    int ArcY = 0;
    std::array<QPoint, 4> BezierArray {};
    int PointNumber = 0;
    // Swaps the axes of the base mapping (printing turned pages).
    bool Rotate = false;

    // Raised when the overlay changed and the owner should repaint it.
    TNotifyEvent OnOverlayChange;

    // Drawing point to screen pixel. Without rotation: X = trunc((X - MinX) * DrawScale + OrgX),
    // Y = trunc(trunc((Y - MinY) * DrawScale) + (device height - OrgY)), MinX and MinY the current
    // cell's extents; with rotation the two swap (without the inner truncation).
    virtual QPoint PointToScreen(double X, double Y) const;
    virtual int XToScreen(double X) const;
    virtual int YToScreen(double Y) const;
    // Widens the current cell's extents to hold a new point's coordinate and sets the engine's
    // Redraw when they grow.
    virtual void UpdateExtentX(int a);
    virtual void UpdateExtentY(int a);
    // Fills the device white and forgets the cursor mark.
    virtual void ClearCanvas();

    // The tablet cursor mark at a drawing point; (-1, -1) hides it.
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }
    void SetCursor(double X, double Y);
    // Forgets the mark's position without repainting.
    void ResetCursor();

    bool CopyObject() const { return copyObject_; }
    // Turning copy mode off releases the outline.
    void SetCopyObject(bool Value);
    const TCopyCursor& CopyCursor() const { return copyCursor_; }
    // As many outline points as the edited object has lines.
    void InitCopyCursor();
    // Ignored outside 0..Count-1.
    void AddCopyPoint(int AIndex, QPoint APoint);
    // Makes the outline relative to its first point.
    void FinalizeCopyCursor();

    // What the overlay shows now: nothing without a cursor position; the copy outline at the cursor
    // in copy mode; otherwise a 30-pixel square (points shown, not moving a point) or a cross.
    virtual std::vector<TKroOverlayLine> OverlayLines() const;
    // Paints OverlayLines inverting the pixels below.
    void PaintOverlay(QPainter& Painter) const;
    // Tells the owner that the overlay changed (OnOverlayChange).
    void OverlayChanged() const { setOverlayChanged(); }

    // Primitives. Nothing is drawn without a canvas; the canvas's state is kept.
    // A line from (LastX, LastY) to (X, Y).
    void GPDrawLine(int X, int Y, bool White, QPainter* Canvas, int Width, int Style, TColor Color);
    // The open polyline; nothing for fewer than two points.
    void GPDrawLines(const QPoint* Points, TColor Color, bool White, QPainter* Canvas, int Count, int Width, int Style);
    // The closed polygon; nothing for fewer than four points (a closed triangle). With Fill it is
    // filled first: solid for FillStyle 0, not at all for 1, else hatched; White fills white (a
    // deduction). The outline keeps Color.
    void GPDrawPolygon(const QPoint* Points, TColor Color, QPainter* Canvas, int Count, int Width, int FillStyle,
        int LineStyle, bool Fill, bool White);
    // The cubic curve through BezierArray.
    void GPDrawBezier(TColor Color, bool White, int Width, int Style);
    // The circle through three screen points, filled as GPDrawPolygon (unless FillStyle is 1) and
    // outlined. Points on one line have no circle: nothing is drawn, the centre and radius are 0 and
    // the result is false.
    bool DrawCircle3(QPoint P1, QPoint P2, QPoint P3, int FillStyle, bool Fill, bool White, int& CentreX, int& CentreY,
        int& Radius, QPainter* Canvas, int Width, int Style, TColor Color);
    // The rectangle of the corners (LastX, LastY), (ArcX, ArcY) and P, filled or outlined.
    void DrawArcSegment(bool Fill, bool White, const TKroRealPoint& P);
    // Ends the Bezier segment at P and draws it.
    void DrawBezier(const TKroRealPoint& P, bool White);
    // A point symbol (TVokPointStyle) around (X, Y); the custom symbol draws Text with a font grown
    // by 2 (Width - 1) points. Numbered with NumberPoints on adds PointNumber beside it.
    void DrawPointSymbol(int X, int Y, bool Numbered, const QString& Text, QPainter* Canvas, int Width, int Style,
        TColor Color, int HalfHeight, int HalfWidth);

    // Paints the current cell's takeoff; annotation lines among its points are painted last by the
    // engine's annotation object (only finished records: a comment, arrow or highlight still being
    // placed is left out).
    virtual void DrawCurrentCell();
    // Paints what the point just added to the current cell adds (the engine's AddPoint).
    void DrawNewPoint(double X, double Y, TDrawAction theAction);
    // Paints the object being edited (EditPointList) with its selection marks.
    void DrawEditObject();
    // After TestPoint moved the selection from OldPoint (shape OldStart..OldEnd): repaints the old
    // shape's marks in the selection colour and marks the new shape in red.
    void MarkSelection(int OldPoint, int OldStart, int OldEnd);
    // After TestEditPoint moved the selection of the edited object from OldPoint.
    void MarkEditSelection(int OldPoint);

    // Selection marks: red for the selected shape, else the engine's SelectionColor.
    static constexpr TColor SelectedMarkColor = 0x0000FF;

protected:
    struct PaintStyle {
        TColor color = 0;
        int width = 1;
        int lineStyle = 0;
        int fillStyle = 0;
        int pointStyle = 0;
    };

    // The current cell's style as painted; the on-screen painter widens lines with the zoom.
    virtual int paintLineWidth() const;
    // Half-size of a count symbol.
    virtual int symbolHalfSize() const;
    PaintStyle cellStyle() const;
    int deviceWidth() const;
    int deviceHeight() const;

private:
    void setOverlayChanged() const;
    // Screen points of the arc from line i - 2 through i - 1 to i of Points, after its start: the
    // samples in between and the end (only the end when the points lie on a line).
    void appendArcPoints(const std::vector<TKroPointLine>& Points, int i, std::vector<QPoint>& Out) const;
    void drawArc(const std::vector<TKroPointLine>& Points, int i, bool White);
    void drawSelectionMark(const TKroRealPoint& P, TColor Color, int LineWidth);
    // Red marks on the points of the selected figure (SelectedPolyStart..SelectedPolyEnd).
    void markSelectedFigure(const std::vector<TKroPointLine>& Points);
    QString customPointText() const;
    void paintAreaCell(const std::vector<TKroPointLine>& Points, QStringList& Annotations);
    void paintLineCell(const std::vector<TKroPointLine>& Points, QStringList& Annotations);
    void paintAnnotations(const QStringList& Lines);
    void setPointCount(int Value) const;

    TKroCustomDrawList& engine_;
    PaintStyle style_;
    int cursorX_ = -1;
    int cursorY_ = -1;
    bool copyObject_ = false;
    TCopyCursor copyCursor_;
};

// The painter of the on-screen engine: drawing points reach the screen through the owner's
// conversion events (OnGetScaledPoint, OnGetScaledX/Y; the base mapping without them), lines widen
// with the zoom, the overlay adds the outline of a comment being placed, and Draw paints every or
// the selected cells of the drawing before the current one.
class TKroDrawListOSPainter : public TKroDrawListPainter {
public:
    explicit TKroDrawListOSPainter(TKroAdvDrawListOS& Engine);

    TKroAdvDrawListOS& EngineOS() const { return engineOS_; }

    QPoint PointToScreen(double X, double Y) const override;
    int XToScreen(double X) const override;
    int YToScreen(double Y) const override;
    // Without extents yet they are set around the point (a quarter of the device on one side, three
    // quarters on the other); a point beyond them moves the bound a tenth of the point's size past
    // it (110 % of a positive maximum, 90 % of a positive minimum). Redraw is left alone: the
    // viewer's mapping does not follow the extents.
    void UpdateExtentX(int X) override;
    void UpdateExtentY(int Y) override;
    // The owner repaints its bitmap (OnClearBitMap).
    void ClearCanvas() override;
    // Also the outline of the comment box being placed (AnnotateCursor) in the selection colour,
    // and the engine's selection marks, 3 pixels wide in the selection colour.
    std::vector<TKroOverlayLine> OverlayLines() const override;

    // Print preview: lines LineWidth × PrintUnitLength / screen pixels per inch wide (at least 1)
    // and count symbols (PrintUnitLength / 8) × (LineWidth / 2 + 0.5) × (PrintUnitLength / screen
    // pixels per inch), instead of widths grown with the zoom.
    bool PreviewMode = false;

    // Paints the takeoff: the edited object alone in object-edit mode; otherwise, unless points are
    // shown, every other cell (AllCells) or the selected cells of the same drawing (SelectedCells),
    // then the current cell. The current cell stays current.
    void Draw();

protected:
    int paintLineWidth() const override;
    int symbolHalfSize() const override;

private:
    TKroAdvDrawListOS& engineOS_;
};

// The annotation text of the finished records among a cell's annotation lines. A record the user
// is still placing has no end line yet (and may hold too few points to be read); it is left out,
// as is any finished record the annotation reader refuses.
QString FinishedAnnotationRecords(const QStringList& Lines);

// True while a cell has no extent yet: MaxX still holds what a new cell starts with (the lowest
// double), anything at or below -2147483648, or -1, which is what an unset bound reads back as from
// a stored cell.
bool NoExtentYet(double MaxX);

} // namespace zorvex
