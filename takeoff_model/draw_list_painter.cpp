/*
 * Turns the engine's stored point lines into drawing on its canvas and keeps the cursor and copy
 * outline apart as overlay lines. A paint takes the cell's style into style_ and walks the parsed
 * lines in order; LastX/LastY, ArcX/ArcY and BezierArray carry screen positions from one line to a
 * later one, so a figure's lines must arrive in sequence. Annotation lines are set aside on the
 * way and painted last by the engine's annotation object. The on-screen painter maps points
 * through owner callbacks, scales widths, and paints several cells by moving the cell index and
 * putting it back.
 */
#include "takeoff_model/draw_list_painter.h"

#include "foundation/draw_primitives.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"
#include "takeoff_model/annotation.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/gkernel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorvex {

using GKernel::CircleEq;
using GKernel::RXYCoord;

namespace {

constexpr double Pi = std::numbers::pi;
// Half-size of the square cursor mark and the arms of the cross, in pixels.
constexpr int CursorArm = 15;
// Stored line widths are any integer; a custom symbol's font grown from one stays readable and
// within what the font engine renders without huge glyph images.
constexpr int MaxSymbolFontSize = 2000;

// Brings an angle into the range from 0 up to but not including 2 Pi: -Pi/2 becomes 3 Pi/2. fmod
// keeps the sign of its argument, hence the added turn.
double wrapAngle(double a)
{
    a = std::fmod(a, 2 * Pi);
    if (a < 0)
        a += 2 * Pi;
    // A tiny negative angle plus 2 Pi can round to exactly 2 Pi, which is turned into 0 here to
    // keep the upper end out of the range.
    return a >= 2 * Pi ? 0 : a;
}

// Stored widths can be negative; the pens made below get 0 at the least.
int penWidth(int Width)
{
    return std::max(0, Width);
}

// Null also when a cell list exists but no cell is current. Callers take null as "no offset and no
// extent to update".
TKroCellListOS* currentCells(const TKroCustomDrawList& Engine)
{
    TKroCustomDrawingList* list = Engine.DrawingList();
    TKroCellListOS* cells = list ? list->celllist() : nullptr;
    return cells && cells->CellIndex() >= 0 ? cells : nullptr;
}

// Keeps the canvas's pen, brush and modes as the caller left them.
class CanvasState {
public:
    explicit CanvasState(QPainter& Canvas)
        : canvas_(Canvas)
    {
        canvas_.save();
    }
    ~CanvasState() { canvas_.restore(); }

    // A copy would call restore() a second time for one save() and so undo a state saved by
    // somebody else.
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

private:
    // The painter must outlive this object, as the destructor calls into it.
    QPainter& canvas_;
};

// Tells which record the scan in FinishedAnnotationRecords is inside; None is the state between
// records.
enum class RecordKind { None, Comment, Arrow, Polygon, CentreRadius };

// Takes an int, not a TDrawAction, so that the -1 of an unreadable line can be passed in and falls
// to None.
RecordKind recordStartedBy(int Code)
{
    switch (Code) {
    case daAnnotateStart:
        return RecordKind::Comment;
    case daArrowStart:
        return RecordKind::Arrow;
    case daHighlightStart:
        return RecordKind::Polygon;
    case daCircleCtr:
        return RecordKind::CentreRadius;
    default:
        return RecordKind::None;
    }
}

// The code that completes a record of this kind. The -1 for None is not compared with a line's
// code, because the caller skips lines while it is outside a record.
int recordEnd(RecordKind Kind)
{
    switch (Kind) {
    case RecordKind::Comment:
        return daAnnotateEnd;
    case RecordKind::Arrow:
        return daArrowEnd;
    case RecordKind::Polygon:
        return daHighlightEnd;
    case RecordKind::CentreRadius:
        return daCircleRad;
    default:
        return -1;
    }
}

} // namespace

// Keeps the records that both begin and end and that the annotation parser accepts, and joins them
// in their order. With the codes 20, 21, 23, 24, 25 the comment begun by 20 never ends, so the
// text holds at most the record 23 to 25. Lines outside a record are dropped.
QString FinishedAnnotationRecords(const QStringList& Lines)
{
    QString text;
    QString record;
    RecordKind kind = RecordKind::None;
    TAnnotation check;
    for (const QString& line : Lines) {
        // The action code is the text before the first comma; a field that is no number gives -1,
        // which starts and ends nothing.
        const int code = parseIntDef(line.section(u',', 0, 0).trimmed(), -1);
        const RecordKind starts = recordStartedBy(code);
        // A new start throws away a record that was still open, so an unfinished one cannot
        // swallow its successor.
        if (starts != RecordKind::None) {
            kind = starts;
            record.clear();
        }
        if (kind == RecordKind::None)
            continue;
        record += line;
        record += QLatin1String("\r\n");
        if (code == recordEnd(kind)) {
            // Trying each record by itself confines a parse error to that record. Joined first and
            // parsed once, a single bad record would cost the cell all its annotations.
            try {
                check.SetText(record);
                text += record;
            } catch (const eAnnotationException&) {
            }
            kind = RecordKind::None;
            record.clear();
        }
    }
    return text;
}

// Two markers stand for "not set": exactly -1, and anything from -2147483648 downwards. Another
// negative maximum, such as -500, is a real extent.
bool NoExtentYet(double MaxX)
{
    return MaxX == -1 || MaxX <= -2147483648.0;
}

// ---------------------------------------------------------------------------------------------
// Life

TKroDrawListPainter::TKroDrawListPainter(TKroCustomDrawList& Engine)
    : engine_(Engine)
{
    // The annotation object belongs to the engine and draws through this painter's mapping. The
    // lambda holds this, which is why the destructor has to take it out again.
    engine_.Annotation().OffsetScalePointEvent
        = [this](double X, double Y, QPoint& thePoint, TSender) { thePoint = PointToScreen(X, Y); };
}

// The engine must still be alive here. Left in place, the callback would point to a destroyed
// painter.
TKroDrawListPainter::~TKroDrawListPainter()
{
    engine_.Annotation().OffsetScalePointEvent = nullptr;
    engine_.Annotation().Canvas = nullptr;
}

// Without a linked control the size is 0, and a first extent then shrinks to the point itself.
int TKroDrawListPainter::deviceWidth() const
{
    return engine_.LinkedControl() ? engine_.LinkedControl()->width() : 0;
}

int TKroDrawListPainter::deviceHeight() const
{
    return engine_.LinkedControl() ? engine_.LinkedControl()->height() : 0;
}

int TKroDrawListPainter::paintLineWidth() const
{
    return engine_.GetLineWidth();
}

// A copy of the engine's current settings. DrawCurrentCell changes colour and width in its copy
// while points are shown, without touching the cell's stored style.
TKroDrawListPainter::PaintStyle TKroDrawListPainter::cellStyle() const
{
    PaintStyle s;
    s.color = engine_.GetLineColor();
    s.width = paintLineWidth();
    s.lineStyle = engine_.GetLineStyle();
    s.fillStyle = engine_.GetFillStyle();
    s.pointStyle = engine_.GetPointStyle();
    return s;
}

// Const for the painter, yet it writes the counter of the engine's current list; without a list
// the value is dropped.
void TKroDrawListPainter::setPointCount(int Value) const
{
    if (TKroPointList* list = engine_.CurrentList())
        list->SetPointCount(Value);
}

// ---------------------------------------------------------------------------------------------
// Screen mapping

QPoint TKroDrawListPainter::PointToScreen(double X, double Y) const
{
    // Offsets are taken from the cell's minimum, then scaled, then moved by the origin: with MinX
    // 10, scale 2 and OrgX 5, X 25 lands on 35. Without a current cell the minimum is 0.
    const TKroCellListOS* cells = currentCells(engine_);
    const double minX = cells ? cells->MinX() : 0;
    const double minY = cells ? cells->MinY() : 0;
    const double scale = engine_.DrawScale;
    const double height = deviceHeight();
    if (!Rotate) {
        const int x = truncToInt((X - minX) * scale + engine_.OrgX);
        // The scaled part is truncated before the offset is added. With height 600 and OrgY 20, a
        // scaled part of -0.6 becomes 0 and gives 580; truncating the sum 579.4 would give 579.
        // YToScreen uses the same two steps so that both agree.
        const int y = truncToInt(static_cast<double>(truncToInt((Y - minY) * scale)) + (height - engine_.OrgY));
        return QPoint(x, y);
    }
    // Rotated, the axes change places: the drawing's X sets the vertical position and its Y the
    // horizontal one, with one truncation at the end.
    const int y = truncToInt((X - minX) * scale + engine_.OrgX);
    const int x = truncToInt((Y - minY) * scale + (height - engine_.OrgY));
    return QPoint(x, y);
}

// Rotate plays no part here or in YToScreen; a rotated position has to come from PointToScreen.
int TKroDrawListPainter::XToScreen(double X) const
{
    const TKroCellListOS* cells = currentCells(engine_);
    return truncToInt((X - (cells ? cells->MinX() : 0)) * engine_.DrawScale + engine_.OrgX);
}

int TKroDrawListPainter::YToScreen(double Y) const
{
    const TKroCellListOS* cells = currentCells(engine_);
    return truncToInt(static_cast<double>(truncToInt((Y - (cells ? cells->MinY() : 0)) * engine_.DrawScale))
        + (deviceHeight() - engine_.OrgY));
}

// Widens the cell's horizontal extent to hold a. Each change asks for a redraw, since MinX is part
// of the screen mapping and what is already painted would no longer line up.
void TKroDrawListPainter::UpdateExtentX(int a)
{
    TKroCellListOS* cells = currentCells(engine_);
    if (!cells)
        return;
    // The first point is placed a quarter of the way in: with a 800 wide control and a = 100 the
    // extent becomes -100 to 700. The division comes first and in integers, so a remainder of the
    // width is lost.
    if (NoExtentYet(cells->MaxX())) {
        const int w = deviceWidth();
        cells->SetMaxX(static_cast<double>(a) + (w / 4) * 3);
        cells->SetMinX(static_cast<double>(a) - w / 4);
        engine_.Redraw = true;
    }
    // Growth goes a tenth of the coordinate's size past it, so that following points nearby need
    // no new redraw: a = 900 beyond the maximum sets it to 990, and a = -200 below the minimum
    // sets it to -220. The absolute value keeps the margin outward for negative coordinates.
    const double d = std::fabs(static_cast<double>(a)) * 0.1;
    if (a > cells->MaxX()) {
        cells->SetMaxX(static_cast<double>(roundHalfEven(a + d)));
        engine_.Redraw = true;
    }
    if (a < cells->MinX()) {
        cells->SetMinX(static_cast<double>(roundHalfEven(a - d)));
        engine_.Redraw = true;
    }
}

// Works like UpdateExtentX, but the first point sits a third of the way in: height 600 and a = 100
// give -100 to 500.
void TKroDrawListPainter::UpdateExtentY(int a)
{
    TKroCellListOS* cells = currentCells(engine_);
    if (!cells)
        return;
    if (NoExtentYet(cells->MaxY())) {
        const int h = deviceHeight();
        cells->SetMaxY(static_cast<double>(a) + (h / 3) * 2);
        cells->SetMinY(static_cast<double>(a) - h / 3);
        engine_.Redraw = true;
    }
    const double d = std::fabs(static_cast<double>(a)) * 0.1;
    if (a > cells->MaxY()) {
        cells->SetMaxY(static_cast<double>(roundHalfEven(a + d)));
        engine_.Redraw = true;
    }
    if (a < cells->MinY()) {
        cells->SetMinY(static_cast<double>(roundHalfEven(a - d)));
        engine_.Redraw = true;
    }
}

void TKroDrawListPainter::ClearCanvas()
{
    if (QPainter* canvas = engine_.DrawCanvas())
        canvas->fillRect(0, 0, deviceWidth(), deviceHeight(), Qt::white);
    // The cursor goes with the picture. Testing both coordinates also catches a cursor hidden by
    // ResetCursor, which sets just one of them.
    if (cursorX_ != -1 || cursorY_ != -1) {
        cursorX_ = -1;
        cursorY_ = -1;
        setOverlayChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Overlay

void TKroDrawListPainter::setOverlayChanged() const
{
    // Reports the change and draws nothing; the lines are worked out afresh from the stored
    // positions when OverlayLines is called.
    if (OnOverlayChange)
        OnOverlayChange(&engine_);
}

// A -1 in either coordinate hides the cursor. The position is kept in screen pixels, so after a
// change of scale, origin or extent it has to be set again to stay on its drawing point.
void TKroDrawListPainter::SetCursor(double X, double Y)
{
    if (X != -1 && Y != -1) {
        const QPoint p = PointToScreen(X, Y);
        cursorX_ = p.x();
        cursorY_ = p.y();
    } else {
        cursorX_ = -1;
        cursorY_ = -1;
    }
    setOverlayChanged();
}

void TKroDrawListPainter::ResetCursor()
{
    // One coordinate at -1 is enough, as OverlayLines tests either. Unlike SetCursor(-1, -1) this
    // sends no notice, so a caller who needs the display updated must see to that.
    cursorY_ = -1;
}

// Switching off drops the outline and sends a notice if there was one. Switching on shows nothing
// by itself: the outline needs InitCopyCursor, then AddCopyPoint for the points, then
// FinalizeCopyCursor.
void TKroDrawListPainter::SetCopyObject(bool Value)
{
    copyObject_ = Value;
    if (!Value && (copyCursor_.Allocated || copyCursor_.Count > 0)) {
        copyCursor_ = TCopyCursor();
        setOverlayChanged();
    }
}

// Makes one slot per line of the edit object, or none without one. Allocated stays false while the
// slots are being filled, which keeps a half-built outline off the overlay.
void TKroDrawListPainter::InitCopyCursor()
{
    const int n = engine_.EditPointList ? engine_.EditPointList->Count() : 0;
    copyCursor_.Cursor.assign(static_cast<std::size_t>(n), QPoint());
    copyCursor_.Count = n;
    copyCursor_.Allocated = false;
}

// Takes an absolute position; FinalizeCopyCursor makes it relative. An index outside the slots
// made by InitCopyCursor is ignored.
void TKroDrawListPainter::AddCopyPoint(int AIndex, QPoint APoint)
{
    if (AIndex >= 0 && AIndex < copyCursor_.Count)
        copyCursor_.Cursor[static_cast<std::size_t>(AIndex)] = APoint;
}

void TKroDrawListPainter::FinalizeCopyCursor()
{
    if (!copyCursor_.Cursor.empty()) {
        // Points become offsets from the first: (100, 50) and (120, 80) turn into (0, 0) and (20,
        // 30). The first point has to be copied, because the loop sets the stored one to zero in
        // its first step.
        const QPoint first = copyCursor_.Cursor.front();
        for (QPoint& p : copyCursor_.Cursor)
            p -= first;
    }
    copyCursor_.Allocated = true;
    setOverlayChanged();
}

// Returns the lines in screen pixels without drawing them; empty while the cursor is hidden, and
// in copy mode until the outline is finalized.
std::vector<TKroOverlayLine> TKroDrawListPainter::OverlayLines() const
{
    std::vector<TKroOverlayLine> lines;
    if (cursorX_ == -1 || cursorY_ == -1)
        return lines;
    const int x = cursorX_;
    const int y = cursorY_;
    constexpr TColor White = 0xFFFFFF;
    if (copyObject_) {
        if (copyCursor_.Allocated) {
            // The chain starts at the cursor and follows the offsets: cursor (300, 200) with
            // offsets (0, 0) and (20, 30) gives a line of no length and then one to (320, 230).
            // The last point is not joined back to the first.
            QPoint from(x, y);
            for (const QPoint& p : copyCursor_.Cursor) {
                const QPoint to(x + p.x(), y + p.y());
                lines.push_back({ QLine(from, to), White });
                from = to;
            }
        }
        return lines;
    }
    // Showing points turns the cross into a square, except while a point is being moved.
    if (engine_.ShowPoints() && engine_.ShowPointAction != taMovePoint) {
        // The square is 30 pixels wide: for x = 100 its sides lie at 85 and 114.
        const QPoint corners[4] = { QPoint(x - CursorArm, y - CursorArm), QPoint(x + CursorArm - 1, y - CursorArm),
            QPoint(x + CursorArm - 1, y + CursorArm - 1), QPoint(x - CursorArm, y + CursorArm - 1) };
        for (int k = 0; k < 4; ++k)
            lines.push_back({ QLine(corners[k], corners[(k + 1) % 4]), White });
    } else {
        // The far ends are exclusive: the arms cover y - 15 .. y + 15 and x - 15 .. x + 15.
        lines.push_back({ QLine(x, y - CursorArm, x, y + CursorArm), White });
        lines.push_back({ QLine(x - CursorArm, y, x + CursorArm, y), White });
    }
    return lines;
}

void TKroDrawListPainter::PaintOverlay(QPainter& Painter) const
{
    const std::vector<TKroOverlayLine> lines = OverlayLines();
    if (lines.empty() || !Painter.device())
        return;
    // The lines are in the painter's logical coordinates, so the device area is mapped back into
    // them. Cutting the bounds to it keeps the mask no larger than the visible part, however far a
    // line reaches.
    const QRect visible = Painter.worldTransform()
                              .inverted()
                              .mapRect(QRectF(0, 0, Painter.device()->width(), Painter.device()->height()))
                              .toAlignedRect();
    // The lines of one colour are laid on a mask first, so that a pixel where two of them meet is
    // inverted once (drawn line by line, corners would invert back).
    std::vector<TColor> colors;
    for (const TKroOverlayLine& l : lines) {
        if (std::find(colors.begin(), colors.end(), l.Color) == colors.end())
            colors.push_back(l.Color);
    }
    // Also puts back the composition mode, which is changed in the loop.
    CanvasState keep(Painter);
    for (const TColor color : colors) {
        QRect bounds;
        for (const TKroOverlayLine& l : lines) {
            if (l.Color == color) {
                // Leaves room for the pen on both sides of the line: width 3 grows the box by 2
                // pixels, width 1 by 1.
                const int grow = 1 + l.Width / 2;
                bounds |= QRect(l.Line.p1(), l.Line.p2()).normalized().adjusted(-grow, -grow, grow, grow);
            }
        }
        bounds &= visible;
        if (bounds.isEmpty())
            continue;
        QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // The mask's painter lives in a block of its own so that it has finished before the
            // mask is drawn onto the target.
            QPainter m(&mask);
            QPen pen(QColor::fromRgba(ColorToARGB(color)), 1);
            // Square caps carry the pen over the end points, so lines that meet at a corner leave
            // no gap.
            pen.setCapStyle(Qt::SquareCap);
            // Shifts the lines so that the top left of the bounds falls on the mask's first pixel;
            // the drawImage call below shifts them back.
            m.translate(-bounds.topLeft());
            for (const TKroOverlayLine& l : lines) {
                if (l.Color != color)
                    continue;
                pen.setWidth(std::max(1, l.Width));
                m.setPen(pen);
                m.drawLine(l.Line);
            }
        }
        // The difference from a colour inverts what lies below by it, as the original's xor pen
        // did, and keeps the pixels opaque; transparent mask pixels change nothing.
        Painter.setCompositionMode(QPainter::CompositionMode_Difference);
        Painter.drawImage(bounds.topLeft(), mask);
    }
}

// ---------------------------------------------------------------------------------------------
// Primitives

void TKroDrawListPainter::GPDrawLine(int X, int Y, bool White, QPainter* Canvas, int Width, int Style, TColor Color)
{
    if (!Canvas)
        return;
    Canvas->setPen(CreateStylePenEx(Color, penWidth(Width), Style, White));
    // Starts where the previous point left LastX and LastY and does not move them; the caller does
    // that after the call.
    Canvas->drawLine(LastX, LastY, X, Y);
}

// Fewer than two points draw nothing, so callers may pass the data of an empty list. The line is
// left open unless the caller repeats the first point.
void TKroDrawListPainter::GPDrawLines(
    const QPoint* Points, TColor Color, bool White, QPainter* Canvas, int Count, int Width, int Style)
{
    if (!Canvas || Count < 2)
        return;
    Canvas->setPen(CreateStylePenEx(Color, penWidth(Width), Style, White));
    Canvas->drawPolyline(Points, Count);
}

// Fills first and draws the outline over the fill. White reaches the brush alone; the outline
// keeps Color, so a deduction is still outlined in the cell's colour. Fewer than four points draw
// nothing: a triangle arrives as four, its daClose line bringing a point of its own.
void TKroDrawListPainter::GPDrawPolygon(const QPoint* Points, TColor Color, QPainter* Canvas, int Count, int Width,
    int FillStyle, int LineStyle, bool Fill, bool White)
{
    if (!Canvas || Count < 4)
        return;
    // FillStyle 1 means no fill and 0 a solid one; other values are passed on as hatch styles.
    // With the odd-even rule, an area that the outline encloses twice stays empty.
    if (Fill && FillStyle != 1) {
        Canvas->setPen(Qt::NoPen);
        Canvas->setBrush(
            FillStyle == 0 ? CreateGPSolidBrush(Color, White) : CreateGPHatchBrush(Color, FillStyle, White));
        Canvas->drawPolygon(Points, Count, Qt::OddEvenFill);
    }
    Canvas->setPen(CreateStylePen(Color, penWidth(Width), LineStyle));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->drawPolygon(Points, Count, Qt::OddEvenFill);
}

void TKroDrawListPainter::GPDrawBezier(TColor Color, bool White, int Width, int Style)
{
    QPainter* canvas = engine_.DrawCanvas();
    if (!canvas)
        return;
    // All four entries must be set: daBez1 to daBez3 lines fill 0 to 2, and DrawBezier fills 3
    // just before calling. The curve starts at entry 0, not at LastX and LastY.
    QPainterPath path(BezierArray[0]);
    path.cubicTo(BezierArray[1], BezierArray[2], BezierArray[3]);
    canvas->setPen(CreateStylePenEx(Color, penWidth(Width), Style, White));
    // drawPath would otherwise fill the open curve with whatever brush the canvas holds.
    canvas->setBrush(Qt::NoBrush);
    canvas->drawPath(path);
}

// Finds the circle through three screen points and draws it. False, with all three results 0,
// means there is none, as for points on one line. Without a canvas the results are still worked
// out and the answer is true.
bool TKroDrawListPainter::DrawCircle3(QPoint P1, QPoint P2, QPoint P3, int FillStyle, bool Fill, bool White,
    int& CentreX, int& CentreY, int& Radius, QPainter* Canvas, int Width, int Style, TColor Color)
{
    CentreX = 0;
    CentreY = 0;
    Radius = 0;
    CircleEq circle;
    // Preset to a value that fails the test below in case the equation leaves the result
    // untouched.
    circle.Rad = -1;
    GKernel::CircleEquation(1, { static_cast<double>(P1.x()), static_cast<double>(P1.y()) },
        { static_cast<double>(P2.x()), static_cast<double>(P2.y()) },
        { static_cast<double>(P3.x()), static_cast<double>(P3.y()) }, circle);
    // Written as a negated comparison so that a radius that is not a number is refused too; the
    // finite tests keep endless values away from the rounding to int.
    if (GKernel::GetGeomError() != GKernel::geNone || !(circle.Rad > 0) || !std::isfinite(circle.Rad)
        || !std::isfinite(circle.CP.X) || !std::isfinite(circle.CP.Y))
        return false;
    CentreX = roundHalfEvenInt(circle.CP.X);
    CentreY = roundHalfEvenInt(circle.CP.Y);
    Radius = roundHalfEvenInt(circle.Rad);
    if (!Canvas)
        return true;
    // The diameter is rounded by itself, not taken as twice the rounded radius: a radius of 10.4
    // gives a Radius of 10 but a box 21 wide, where doubling would give 20.
    const double size = static_cast<double>(roundHalfEven(2 * circle.Rad));
    const QRectF box(CentreX - Radius, CentreY - Radius, size, size);
    if (Fill && FillStyle != 1) {
        Canvas->setPen(Qt::NoPen);
        Canvas->setBrush(
            FillStyle == 0 ? CreateGPSolidBrush(Color, White) : CreateGPHatchBrush(Color, FillStyle, White));
        Canvas->drawEllipse(box);
    }
    Canvas->setPen(CreateStylePen(Color, penWidth(Width), Style));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->drawEllipse(box);
    return true;
}

// Completes a four-cornered figure from three neighbouring corners: the first from LastX and
// LastY, the second from ArcX and ArcY, the third from P. For (0, 0), (10, 0) and (10, 5) the
// fourth corner is (0, 5). The lines for the first two must have been handled before.
void TKroDrawListPainter::DrawArcSegment(bool Fill, bool White, const TKroRealPoint& P)
{
    const QPoint first(LastX, LastY);
    const QPoint second(ArcX, ArcY);
    const QPoint third = PointToScreen(P.X, P.Y);
    // The fourth corner is the first mirrored through the middle of the diagonal.
    const QPoint fourth(roundHalfEvenInt(2 * ((first.x() + third.x()) / 2.0) - second.x()),
        roundHalfEvenInt(2 * ((first.y() + third.y()) / 2.0) - second.y()));
    // Repeating the first corner closes the figure when it is drawn as plain lines, and satisfies
    // the four-point minimum of GPDrawPolygon.
    const QPoint corners[5] = { first, second, third, fourth, first };
    QPainter* canvas = engine_.DrawCanvas();
    if (Fill)
        GPDrawPolygon(corners, style_.color, canvas, 5, style_.width, style_.fillStyle, style_.lineStyle, true, White);
    else
        GPDrawLines(corners, style_.color, White, canvas, 5, style_.width, style_.lineStyle);
    setPointCount(3);
}

// Draws the curve whose first three points are already in BezierArray, with P as its end. LastX
// and LastY then move to that end so that a following line goes on from it.
void TKroDrawListPainter::DrawBezier(const TKroRealPoint& P, bool White)
{
    BezierArray[3] = PointToScreen(P.X, P.Y);
    if (TKroPointList* list = engine_.CurrentList())
        list->SetPointCount(list->PointCount() + 1);
    GPDrawBezier(style_.color, White, style_.width, style_.lineStyle);
    LastX = BezierArray[3].x();
    LastY = BezierArray[3].y();
}

void TKroDrawListPainter::DrawPointSymbol(int X, int Y, bool Numbered, const QString& Text, QPainter* Canvas, int Width,
    int Style, TColor Color, int HalfHeight, int HalfWidth)
{
    if (!Canvas)
        return;
    const QPoint at(X, Y);
    if (Style == vokpsCustom) {
        QFont font = Canvas->font();
        // A QFont is sized in points or in pixels and reports -1 for the other unit, so the size
        // is read and set in the unit in use.
        const bool points = font.pointSize() > 0;
        const int size = points ? font.pointSize() : font.pixelSize();
        // Width 1 keeps the font's size, and one more adds 2: size 10 with width 3 gives 14. The
        // inner clamp keeps an extreme width from overflowing when doubled; the outer one keeps
        // the size at 1 or more, as Qt refuses 0 and below.
        const int grown = std::clamp(
            size + 2 * (std::clamp(Width, -MaxSymbolFontSize, MaxSymbolFontSize) - 1), 1, MaxSymbolFontSize);
        if (points)
            font.setPointSize(grown);
        else
            font.setPixelSize(grown);
        DrawTextMarker(at, HalfWidth, HalfHeight, *Canvas, Text, font, Color, true);
    } else {
        DrawPointStyleMarker(Style, at, HalfWidth, HalfHeight, *Canvas, CreateStylePen(Color, penWidth(Width), 0));
    }
    // The number needs both the caller's wish and the engine's setting. It stands to the right of
    // the symbol in the canvas's own font, not the one grown above.
    if (Numbered && engine_.NumberPoints) {
        DrawTextMarker(QPoint(X + HalfWidth + 2, Y + HalfHeight), HalfWidth, HalfHeight, *Canvas,
            QString::number(PointNumber), Canvas->font(), Color, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Takeoff painting

int TKroDrawListPainter::symbolHalfSize() const
{
    QPainter* canvas = engine_.DrawCanvas();
    if (!canvas)
        return 0;
    // One and a half times the width of a G in the canvas's font, measured for its device: a G of
    // 8 pixels gives 12. Symbols therefore grow with the font.
    const QFontMetrics metrics(canvas->font(), canvas->device());
    return roundHalfEvenInt(1.5 * metrics.horizontalAdvance(u'G'));
}

// The owner supplies the text for the cell's style; it stays empty without a handler or a current
// cell.
QString TKroDrawListPainter::customPointText() const
{
    QString text;
    const TKroCellListOS* cells = currentCells(engine_);
    if (engine_.OnGetPointText && cells)
        engine_.OnGetPointText(cells->Style(), text, &engine_);
    return text;
}

// Lays out the arc through lines i - 2, i - 1 and i as screen points. The caller must make sure
// that i is at least 2 and must already hold the start point, which is not added here. The circle
// is worked out in real units and taken back point by point, because XRes and YRes may differ.
void TKroDrawListPainter::appendArcPoints(
    const std::vector<TKroPointLine>& Points, int i, std::vector<QPoint>& Out) const
{
    const TKroRealPoint& end = Points[static_cast<std::size_t>(i)].Point;
    // Without a resolution there are no real units to lay the arc out in: the chord stands in.
    if (engine_.XRes * engine_.YRes != 0) {
        const RXYCoord p1 = engine_.PointRXY(Points[static_cast<std::size_t>(i) - 2].Point);
        const RXYCoord p2 = engine_.PointRXY(Points[static_cast<std::size_t>(i) - 1].Point);
        const RXYCoord p3 = engine_.PointRXY(end);
        int count = 0;
        double a1 = 0;
        double delta = 0;
        const CircleEq c = engine_.ArcSetupPoint(count, a1, delta, p1, p2, p3);
        // Rad -1 stands for "no circle"; the end point added below then leaves a straight line.
        if (c.Rad != -1) {
            // Both ends are left out: a count of 5 adds the points for k = 1, 2 and 3.
            for (int k = 1; k <= count - 2; ++k) {
                const double angle = wrapAngle(a1 + k * delta);
                double x = 0;
                double y = 0;
                engine_.unRXY(c.CP.X + c.Rad * std::cos(angle), c.CP.Y + c.Rad * std::sin(angle), x, y);
                Out.push_back(PointToScreen(x, y));
            }
        }
    }
    // Taken from the stored point and not from the circle, so that the next line joins without a
    // rounding gap.
    Out.push_back(PointToScreen(end.X, end.Y));
}

// Takes its start from line i - 2 and not from LastX and LastY, so the three lines of an arc must
// be stored next to each other. Afterwards the end of the arc is the starting point for the next
// line.
void TKroDrawListPainter::drawArc(const std::vector<TKroPointLine>& Points, int i, bool White)
{
    if (i < 2)
        return;
    const TKroRealPoint& start = Points[static_cast<std::size_t>(i) - 2].Point;
    std::vector<QPoint> arc { PointToScreen(start.X, start.Y) };
    appendArcPoints(Points, i, arc);
    GPDrawLines(arc.data(), style_.color, White, engine_.DrawCanvas(), static_cast<int>(arc.size()), style_.width,
        style_.lineStyle);
    LastX = arc.back().x();
    LastY = arc.back().y();
}

void TKroDrawListPainter::drawSelectionMark(const TKroRealPoint& P, TColor Color, int LineWidth)
{
    QPainter* canvas = engine_.DrawCanvas();
    if (!canvas)
        return;
    // The base size follows the screen: 96 pixels per inch give 6. The minimum of 1 also guards
    // the division by s below.
    const int s = std::max(1, ScreenInfo::current().pixelsPerInch / 16);
    // Marks grow above zoom 200 and never shrink below the base size: from 6, zoom 100 still gives
    // 6 and zoom 400 gives 12. The pen width grows in the same ratio, so width 2 becomes 4 at zoom
    // 400.
    const int h = std::max(s, roundHalfEvenInt(s * engine_.Zoom / 200));
    const int width = roundHalfEvenInt(static_cast<double>(h) * LineWidth / s);
    const QPoint at = PointToScreen(P.X, P.Y);
    DrawPointSymbol(at.x(), at.y(), false, QString(), canvas, width, vokpsCross, Color, h, h);
}

// Shows a point just added without painting the whole cell where that is possible. The point must
// already be in the list: its number is the list's count, and an arc is read from the last line.
// Figures that need a fill or their complete record are repainted instead.
void TKroDrawListPainter::DrawNewPoint(double X, double Y, TDrawAction theAction)
{
    TKroPointList* list = engine_.CurrentList();
    if (!list)
        return;
    style_ = cellStyle();
    QPainter* canvas = engine_.DrawCanvas();
    const bool areaCell = engine_.TabletAction() == taArea;
    // For an area the deduction shows in the fill when the cell is repainted, so the lines drawn
    // meanwhile keep the cell's colour.
    const bool white = engine_.Negative && !areaCell;
    const QPoint p = PointToScreen(X, Y);
    // Held by pointer so that the cases that repaint can end the saved state early; the repaint
    // saves its own.
    std::unique_ptr<CanvasState> keep;
    if (canvas)
        keep = std::make_unique<CanvasState>(*canvas);
    switch (theAction) {
    case daPoint: {
        const int half = symbolHalfSize();
        PointNumber = list->Count();
        DrawPointSymbol(p.x(), p.y(), true, style_.pointStyle == vokpsCustom ? customPointText() : QString(), canvas,
            style_.width, style_.pointStyle, style_.color, half, half);
        LastX = p.x();
        LastY = p.y();
        list->SetPointCount(1);
        break;
    }
    case daClose:
        // Closing an area needs its fill, hence the full repaint. In other cells daClose falls
        // through and is drawn as one more line.
        if (areaCell) {
            keep.reset();
            DrawCurrentCell();
            break;
        }
        [[fallthrough]];
    case daLine:
    case daHighlightLine:
        GPDrawLine(p.x(), p.y(), theAction == daHighlightLine ? false : white, canvas, style_.width, style_.lineStyle,
            style_.color);
        LastX = p.x();
        LastY = p.y();
        list->SetPointCount(list->PointCount() + 1);
        break;
    case daArc2:
    case daCircle2:
    case daRect2:
        // The middle point shows nothing by itself. It is kept for the third point, which
        // completes the figure.
        ArcX = p.x();
        ArcY = p.y();
        list->SetPointCount(list->PointCount() + 1);
        break;
    case daArc3:
        drawArc(list->ParsedLines(), list->Count() - 1, white);
        list->SetPointCount(list->PointCount() + 1);
        break;
    case daCircle3:
    case daRect3:
        keep.reset();
        engine_.Draw();
        break;
    case daAnnotateEnd:
    case daHighlightEnd:
        keep.reset();
        DrawCurrentCell();
        break;
    case daMove:
    case daNegMove:
    case daCircle1:
    case daRect1:
    case daHighlightStart:
        LastX = p.x();
        LastY = p.y();
        list->SetPointCount(1);
        // Kept in drawing coordinates, unlike LastX and LastY, which are screen pixels.
        engine_.StartPoint = { X, Y };
        break;
    default:
        // Nothing to show yet: a deduction circle or rectangle shows once complete, and comment,
        // arrow and Bezier lines with their record.
        break;
    }
}

// Gathers each outline in pending and fills it when it closes. Points must be the parsed lines of
// the current list, because annotation lines are fetched by the same index as raw text. The
// negative flag is set by a figure's first line and holds until another start changes it.
void TKroDrawListPainter::paintAreaCell(const std::vector<TKroPointLine>& Points, QStringList& Annotations)
{
    QPainter* canvas = engine_.DrawCanvas();
    const auto at = [&](std::size_t i) { return Points[i].Point; };
    std::vector<QPoint> pending;
    pending.reserve(Points.size() + 3);
    bool negative = false;
    const auto fillPending = [&] {
        GPDrawPolygon(pending.data(), style_.color, canvas, static_cast<int>(pending.size()), style_.width,
            style_.fillStyle, style_.lineStyle, true, negative);
    };
    const int n = static_cast<int>(Points.size());
    for (int i = 0; i < n; ++i) {
        const TDrawAction action = Points[static_cast<std::size_t>(i)].Action;
        if (IsAnnotationAction(action)) {
            Annotations.append(engine_.CurrentList()->Strings(i));
            continue;
        }
        const TKroRealPoint point = at(static_cast<std::size_t>(i));
        switch (action) {
        case daMove:
        case daNegMove: {
            // A figure left open before a new start is filled as if closed; with fewer than four
            // points it vanishes, as GPDrawPolygon draws nothing.
            if (!pending.empty())
                fillPending();
            pending.clear();
            const QPoint p = PointToScreen(point.X, point.Y);
            pending.push_back(p);
            negative = action == daNegMove;
            break;
        }
        case daLine:
            pending.push_back(PointToScreen(point.X, point.Y));
            break;
        case daClose:
            pending.push_back(PointToScreen(point.X, point.Y));
            // The fill and the last position both read pending, so it must be cleared after them.
            fillPending();
            LastX = pending.back().x();
            LastY = pending.back().y();
            setPointCount(static_cast<int>(pending.size()));
            pending.clear();
            break;
        case daArc2:
        case daCircle2:
        case daRect2: {
            const QPoint p = PointToScreen(point.X, point.Y);
            ArcX = p.x();
            ArcY = p.y();
            break;
        }
        case daArc3:
            // The arc's points join the outline, which makes the curve part of the filled figure.
            if (i >= 2)
                appendArcPoints(Points, i, pending);
            break;
        case daCircle1:
        case daRect1:
        case daNegCircle1:
        case daNegRect1: {
            const QPoint p = PointToScreen(point.X, point.Y);
            LastX = p.x();
            LastY = p.y();
            negative = action == daNegCircle1 || action == daNegRect1;
            break;
        }
        case daCircle3: {
            // The first two points come from LastX/LastY and ArcX/ArcY, set by the lines before.
            // The answer is not needed: without a circle nothing is drawn.
            const QPoint p = PointToScreen(point.X, point.Y);
            int cx, cy, r;
            DrawCircle3(QPoint(LastX, LastY), QPoint(ArcX, ArcY), p, style_.fillStyle, true, negative, cx, cy, r,
                canvas, style_.width, style_.lineStyle, style_.color);
            break;
        }
        case daRect3:
            DrawArcSegment(true, negative, point);
            break;
        case daBez1:
        case daBez2:
        case daBez3:
            // Relies on daBez1 to daBez3 being consecutive values, which give the entries 0, 1 and
            // 2.
            BezierArray[static_cast<std::size_t>(action - daBez1)] = PointToScreen(point.X, point.Y);
            break;
        case daBez4:
            DrawBezier(point, negative);
            break;
        default:
            break;
        }
    }
    // An outline still open at the end of the list is drawn as lines without a fill, as while the
    // user is drawing it. With nothing pending the count is 0 and the call returns at once.
    GPDrawLines(pending.data(), style_.color, negative, canvas, static_cast<int>(pending.size()), style_.width,
        style_.lineStyle);
}

// Draws cells other than areas line by line and unfilled, with a selection mark per line while
// points are shown. The caller sets PointNumber to 0 first.
void TKroDrawListPainter::paintLineCell(const std::vector<TKroPointLine>& Points, QStringList& Annotations)
{
    QPainter* canvas = engine_.DrawCanvas();
    const bool marks = engine_.ShowPoints();
    const bool selection = engine_.SelectedPoint != -1;
    // The symbol size and the owner's text are fetched at the first point that needs them and used
    // for the rest of the cell. haveText is kept apart from the text, since an empty text is a
    // valid answer and must not be asked for again.
    int half = -1;
    bool haveText = false;
    QString text;
    bool negative = false;
    const int n = static_cast<int>(Points.size());
    for (int i = 0; i < n; ++i) {
        const TDrawAction action = Points[static_cast<std::size_t>(i)].Action;
        const TKroRealPoint& point = Points[static_cast<std::size_t>(i)].Point;
        // Counts each stored line, annotations included, so a point in the third line is number 3.
        // DrawNewPoint takes the list's count and so arrives at the same number.
        ++PointNumber;
        if (marks) {
            // The selected range includes both ends. Marks come before the annotation test, so
            // annotation lines are marked too.
            const bool selected = selection && i >= engine_.SelectedPolyStart && i <= engine_.SelectedPolyEnd;
            drawSelectionMark(point, selected ? SelectedMarkColor : engine_.SelectionColor, style_.width);
        }
        if (IsAnnotationAction(action)) {
            Annotations.append(engine_.CurrentList()->Strings(i));
            continue;
        }
        switch (action) {
        case daMove:
        case daCircle1:
        case daRect1:
        case daNegMove:
        case daNegCircle1:
        case daNegRect1: {
            // Holds for the lines that follow until another figure starts; they are then drawn
            // with the white flag.
            negative = action == daNegMove || action == daNegCircle1 || action == daNegRect1;
            const QPoint p = PointToScreen(point.X, point.Y);
            LastX = p.x();
            LastY = p.y();
            break;
        }
        case daPoint: {
            if (half < 0)
                half = symbolHalfSize();
            if (!haveText && style_.pointStyle == vokpsCustom) {
                text = customPointText();
                haveText = true;
            }
            const QPoint p = PointToScreen(point.X, point.Y);
            DrawPointSymbol(
                p.x(), p.y(), true, text, canvas, style_.width, style_.pointStyle, style_.color, half, half);
            break;
        }
        case daLine:
        case daClose: {
            const QPoint p = PointToScreen(point.X, point.Y);
            // Draws from the old position, so LastX and LastY may move only after it.
            GPDrawLine(p.x(), p.y(), negative, canvas, style_.width, style_.lineStyle, style_.color);
            LastX = p.x();
            LastY = p.y();
            break;
        }
        case daArc2:
        case daCircle2:
        case daRect2: {
            const QPoint p = PointToScreen(point.X, point.Y);
            ArcX = p.x();
            ArcY = p.y();
            break;
        }
        case daArc3:
            drawArc(Points, i, negative);
            break;
        case daCircle3: {
            int cx, cy, r;
            DrawCircle3(QPoint(LastX, LastY), QPoint(ArcX, ArcY), PointToScreen(point.X, point.Y), style_.fillStyle,
                false, negative, cx, cy, r, canvas, style_.width, style_.lineStyle, style_.color);
            break;
        }
        case daRect3:
            DrawArcSegment(false, negative, point);
            break;
        default:
            break;
        }
    }
}

void TKroDrawListPainter::paintAnnotations(const QStringList& Lines)
{
    TAnnotation& annotation = engine_.Annotation();
    // The object always holds the cell just painted, never an earlier cell's records.
    try {
        // Half-entered records are filtered out beforehand. An empty list sets an empty text,
        // which removes the records of the cell painted before.
        annotation.SetText(Lines.isEmpty() ? QString() : FinishedAnnotationRecords(Lines));
    } catch (const eAnnotationException&) {
        annotation.Clear();
    }
    QPainter* canvas = engine_.DrawCanvas();
    if (!canvas || annotation.Count() == 0)
        return;
    // The canvas is lent for this one drawing and taken back, so the annotation object keeps no
    // pointer to a painter that may be gone later.
    annotation.Canvas = canvas;
    annotation.CADCanvas = engine_.IsCAD;
    // The colour used for the cell, which is the selection colour while points are shown.
    annotation.LineColor = style_.color;
    annotation.Draw();
    annotation.Canvas = nullptr;
}

// Paints the current cell: its figures first, then its annotations on top, then the marks of a
// selected area figure. Without a current cell or its list nothing changes, not even style_.
void TKroDrawListPainter::DrawCurrentCell()
{
    TKroCellListOS* cells = currentCells(engine_);
    TKroPointList* list = cells ? cells->pointlist() : nullptr;
    if (!list)
        return;
    PointNumber = 0;
    style_ = cellStyle();
    if (list->Count() > 0 && engine_.ShowPoints()) {
        // While points are shown the figures turn thin and take the selection colour, so that the
        // marks stand out. An empty list keeps the cell's own style.
        style_.color = engine_.SelectionColor;
        style_.width = 1;
    }
    QPainter* canvas = engine_.DrawCanvas();
    std::unique_ptr<CanvasState> keep;
    if (canvas)
        keep = std::make_unique<CanvasState>(*canvas);
    QStringList annotations;
    const bool area = engine_.TabletAction() == taArea;
    if (area)
        paintAreaCell(list->ParsedLines(), annotations);
    else
        paintLineCell(list->ParsedLines(), annotations);
    // Ends the saved state first, so the annotations start from the caller's pen, brush and font
    // and not from those of the figures.
    keep.reset();
    paintAnnotations(annotations);
    // An area is painted without marks: the figure selected on it keeps the red marks its selection
    // gave it through every repaint, as a line's figure does.
    if (area && engine_.ShowPoints() && engine_.SelectedPoint != -1)
        markSelectedFigure(list->ParsedLines());
}

// Draws the edit object from its own list, not from the current cell: curves and shapes as they
// come, the straight outline after them, and the marks last so that nothing covers them.
void TKroDrawListPainter::DrawEditObject()
{
    const TKroEditPointList* list = engine_.EditPointList;
    if (!list || list->Count() == 0)
        return;
    style_ = cellStyle();
    QPainter* canvas = engine_.DrawCanvas();
    std::unique_ptr<CanvasState> keep;
    if (canvas)
        keep = std::make_unique<CanvasState>(*canvas);
    const std::vector<TKroPointLine>& points = list->ParsedLines();
    std::vector<QPoint> outline;
    outline.reserve(points.size() + 1);
    bool negative = false;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        const TDrawAction action = points[static_cast<std::size_t>(i)].Action;
        const TKroRealPoint& point = points[static_cast<std::size_t>(i)].Point;
        switch (action) {
        case daMove:
        case daNegMove:
        case daLine:
        case daHighlightStart:
        case daHighlightLine:
            // Moves and lines go into a single outline, so a second move would be joined to the
            // first figure by a line; the list is expected to hold one figure.
            outline.push_back(PointToScreen(point.X, point.Y));
            break;
        case daArc3:
            if (i >= 2)
                appendArcPoints(points, i, outline);
            break;
        case daArc2:
        case daCircle2:
        case daRect2: {
            const QPoint p = PointToScreen(point.X, point.Y);
            ArcX = p.x();
            ArcY = p.y();
            break;
        }
        case daCircle1:
        case daRect1:
        case daNegCircle1:
        case daNegRect1: {
            const QPoint p = PointToScreen(point.X, point.Y);
            LastX = p.x();
            LastY = p.y();
            negative = action == daNegCircle1 || action == daNegRect1;
            break;
        }
        case daCircle3: {
            int cx, cy, r;
            DrawCircle3(QPoint(LastX, LastY), QPoint(ArcX, ArcY), PointToScreen(point.X, point.Y), style_.fillStyle,
                true, negative, cx, cy, r, canvas, style_.width, style_.lineStyle, style_.color);
            break;
        }
        case daRect3:
            DrawArcSegment(true, negative, point);
            break;
        case daBez1:
        case daBez2:
        case daBez3:
            BezierArray[static_cast<std::size_t>(action - daBez1)] = PointToScreen(point.X, point.Y);
            break;
        case daBez4:
            DrawBezier(point, false);
            break;
        default:
            break;
        }
    }
    const TTabletAction kind = engine_.TabletAction();
    // daClose adds no point in the loop above; the closing line of an area or highlight comes from
    // here, and other kinds stay open.
    if (!outline.empty() && (kind == taArea || kind == taHighlight))
        outline.push_back(outline.front());
    GPDrawLines(
        outline.data(), style_.color, false, canvas, static_cast<int>(outline.size()), style_.width, style_.lineStyle);
    for (int i = 0; i < n; ++i) {
        // One point is picked out here, while paintLineCell marks the whole selected range.
        const TColor color = i == engine_.SelectedPoint ? SelectedMarkColor : engine_.SelectionColor;
        drawSelectionMark(points[static_cast<std::size_t>(i)].Point, color, style_.width);
    }
}

// Moves the marks from the old selection to the new one without repainting the cell. The engine
// must already hold the new selection, with the old one passed in. The old range goes first, so
// that where the two overlap the new colour wins.
void TKroDrawListPainter::MarkSelection(int OldPoint, int OldStart, int OldEnd)
{
    if (engine_.SelectedPoint == OldPoint || !engine_.DrawCanvas())
        return;
    const TKroPointList* list = engine_.CurrentList();
    if (!list)
        return;
    const std::vector<TKroPointLine>& points = list->ParsedLines();
    const int last = static_cast<int>(points.size()) - 1;
    const int width = engine_.GetLineWidth();
    CanvasState keep(*engine_.DrawCanvas());
    if (OldPoint != -1 && OldEnd > OldStart) {
        // Cut to the list as it is now, which may have become shorter since the old selection was
        // made.
        for (int i = std::max(0, OldStart); i <= std::min(OldEnd, last); ++i)
            drawSelectionMark(points[static_cast<std::size_t>(i)].Point, engine_.SelectionColor, width);
    }
    if (engine_.SelectedPoint != -1)
        markSelectedFigure(points);
}

void TKroDrawListPainter::markSelectedFigure(const std::vector<TKroPointLine>& Points)
{
    QPainter* canvas = engine_.DrawCanvas();
    if (!canvas)
        return;
    CanvasState keep(*canvas);
    const int last = static_cast<int>(Points.size()) - 1;
    // Asked from the engine and not taken from style_, whose width is 1 while points are shown.
    const int width = engine_.GetLineWidth();
    for (int i = std::max(0, engine_.SelectedPolyStart); i <= std::min(engine_.SelectedPolyEnd, last); ++i)
        drawSelectionMark(Points[static_cast<std::size_t>(i)].Point, SelectedMarkColor, width);
}

// The counterpart of MarkSelection for the edit object, with single points in place of ranges.
// Again the old mark is reset before the new one is drawn, and an index outside the list is
// skipped.
void TKroDrawListPainter::MarkEditSelection(int OldPoint)
{
    const TKroEditPointList* list = engine_.EditPointList;
    if (engine_.SelectedPoint == OldPoint || !engine_.DrawCanvas() || !list)
        return;
    const std::vector<TKroPointLine>& points = list->ParsedLines();
    const int width = engine_.GetLineWidth();
    CanvasState keep(*engine_.DrawCanvas());
    if (OldPoint >= 0 && OldPoint < list->Count())
        drawSelectionMark(points[static_cast<std::size_t>(OldPoint)].Point, engine_.SelectionColor, width);
    if (engine_.SelectedPoint >= 0 && engine_.SelectedPoint < list->Count())
        drawSelectionMark(points[static_cast<std::size_t>(engine_.SelectedPoint)].Point, SelectedMarkColor, width);
}

// ---------------------------------------------------------------------------------------------
// On-screen painter

TKroDrawListOSPainter::TKroDrawListOSPainter(TKroAdvDrawListOS& Engine)
    : TKroDrawListPainter(Engine)
    , engineOS_(Engine)
{
}

// The owner's handler does the whole mapping and is told about Rotate; the base formula is used
// when there is no handler.
QPoint TKroDrawListOSPainter::PointToScreen(double X, double Y) const
{
    if (!engineOS_.OnGetScaledPoint)
        return TKroDrawListPainter::PointToScreen(X, Y);
    QPoint p;
    engineOS_.OnGetScaledPoint(X, Y, Rotate, p, &engineOS_);
    return p;
}

int TKroDrawListOSPainter::XToScreen(double X) const
{
    // Without a handler the result is the rounded coordinate itself, 12.6 giving 13, and not the
    // base class's scaled position. YToScreen does likewise.
    int x = roundHalfEvenInt(X);
    if (engineOS_.OnGetScaledX)
        engineOS_.OnGetScaledX(X, x, &engineOS_);
    return x;
}

int TKroDrawListOSPainter::YToScreen(double Y) const
{
    int y = roundHalfEvenInt(Y);
    if (engineOS_.OnGetScaledY)
        engineOS_.OnGetScaledY(Y, y, &engineOS_);
    return y;
}

// Grows the extent by the same steps as the base version but does not set Redraw.
void TKroDrawListOSPainter::UpdateExtentX(int X)
{
    TKroCellListOS* cells = currentCells(engineOS_);
    if (!cells)
        return;
    if (NoExtentYet(cells->MaxX())) {
        const int w = deviceWidth();
        cells->SetMaxX(static_cast<double>(X) + (w / 4) * 3);
        cells->SetMinX(static_cast<double>(X) - w / 4);
    }
    // A tenth of the coordinate's size beyond it, outward on either side of 0 (CAD drawings have
    // negative coordinates).
    const double d = std::fabs(static_cast<double>(X)) * 0.1;
    if (cells->MaxX() < X)
        cells->SetMaxX(static_cast<double>(roundHalfEven(X + d)));
    if (X < cells->MinX())
        cells->SetMinX(static_cast<double>(roundHalfEven(X - d)));
}

void TKroDrawListOSPainter::UpdateExtentY(int Y)
{
    TKroCellListOS* cells = currentCells(engineOS_);
    if (!cells)
        return;
    if (NoExtentYet(cells->MaxY())) {
        const int h = deviceHeight();
        cells->SetMaxY(static_cast<double>(Y) + (h / 3) * 2);
        cells->SetMinY(static_cast<double>(Y) - h / 3);
    }
    const double d = std::fabs(static_cast<double>(Y)) * 0.1;
    if (cells->MaxY() < Y)
        cells->SetMaxY(static_cast<double>(roundHalfEven(Y + d)));
    if (Y < cells->MinY())
        cells->SetMinY(static_cast<double>(roundHalfEven(Y - d)));
}

// Leaves the clearing to the owner. The cursor position stays as it is, unlike in the base
// version.
void TKroDrawListOSPainter::ClearCanvas()
{
    if (engineOS_.OnClearBitMap)
        engineOS_.OnClearBitMap(&engineOS_);
}

// Puts the marks of the selection first; they show even while the cursor is hidden. The plain
// cross and square of the base class are not used here.
std::vector<TKroOverlayLine> TKroDrawListOSPainter::OverlayLines() const
{
    std::vector<TKroOverlayLine> lines;
    for (const std::vector<QPoint>& mark : engineOS_.SelectedMarks()) {
        for (std::size_t k = 1; k < mark.size(); ++k)
            lines.push_back({ QLine(mark[k - 1], mark[k]), engineOS_.SelectionColor, 3 });
    }
    if (CursorX() == -1 || CursorY() == -1)
        return lines;
    const int x = CursorX();
    const int y = CursorY();
    const bool copying = CopyObject() && CopyCursor().Allocated;
    if (copying) {
        // With CopyObject on and the outline finalized, the base class returns the outline alone,
        // without a cursor mark.
        const std::vector<TKroOverlayLine> outline = TKroDrawListPainter::OverlayLines();
        lines.insert(lines.end(), outline.begin(), outline.end());
    }
    if (copying || (engineOS_.DrawAnnotateCursor && !engineOS_.ShowPoints())) {
        // The rectangle is relative to the cursor. At (300, 200), one from (0, 0) with size 40 by
        // 20 has its far corner at (339, 219), since QRect's right and bottom lie inside it.
        const QRect& r = engineOS_.AnnotateCursor;
        const QPoint corners[4] = { QPoint(x + r.left(), y + r.top()), QPoint(x + r.right(), y + r.top()),
            QPoint(x + r.right(), y + r.bottom()), QPoint(x + r.left(), y + r.bottom()) };
        for (int k = 0; k < 4; ++k)
            lines.push_back({ QLine(corners[k], corners[(k + 1) % 4]), engineOS_.SelectionColor });
    }
    return lines;
}

int TKroDrawListOSPainter::paintLineWidth() const
{
    const int width = engineOS_.GetLineWidth();
    // A preview scales by print units against screen pixels: width 2 with a PrintUnitLength of 300
    // at 96 pixels per inch gives 6, and at least 1 remains.
    if (PreviewMode)
        return std::max(1, roundHalfEvenInt(width * engineOS_.PrintUnitLength / ScreenInfo::current().pixelsPerInch));
    if (engineOS_.Zoom > 0)
        return std::max(width, roundHalfEvenInt(width * engineOS_.Zoom / 100));
    return width;
}

int TKroDrawListOSPainter::symbolHalfSize() const
{
    if (!PreviewMode)
        return TKroDrawListPainter::symbolHalfSize();
    const double unit = engineOS_.PrintUnitLength;
    // The size depends on the line width and print units, not on the font. With PrintUnitLength 96
    // at 96 pixels per inch, width 1 gives 12 and width 3 gives 24.
    const double size
        = (unit / 8) * (engineOS_.GetLineWidth() / 2.0 + 0.5) * (unit / ScreenInfo::current().pixelsPerInch);
    return std::max(1, roundHalfEvenInt(size));
}

void TKroDrawListOSPainter::Draw()
{
    // Cleared before painting, so a request raised while painting is kept for the next time.
    engineOS_.Redraw = false;
    if (engineOS_.EditObject()) {
        DrawEditObject();
        return;
    }
    TKroCellListOS* cells = engineOS_.DrawingListOS().celllist();
    if (!cells)
        return;
    const int remembered = cells->CellIndex();
    const int drawing = cells->GetDrawingIndex();
    // While points are shown the other cells are left out and the current one is painted alone.
    if (!engineOS_.ShowPoints() && (engineOS_.AllCells || engineOS_.SelectedCells)) {
        // The current cell comes back whatever a painted cell raises.
        struct Restore {
            TKroCellListOS* cells;
            int index;
            ~Restore() { cells->SetCellIndex(index); }
        } restore { cells, remembered };
        if (engineOS_.AllCells) {
            for (int c = 0; c < cells->Count(); ++c) {
                // The current cell is skipped here and painted last, which puts it on top and
                // leaves style_, PointNumber and the annotation object holding its data.
                if (c == remembered)
                    continue;
                cells->SetCellIndex(c);
                DrawCurrentCell();
            }
        } else {
            for (const QString& address : engineOS_.CellSelection) {
                const int found = cells->IndexOfCell(address);
                if (found < 0 || found == remembered)
                    continue;
                // The index has to move first, because GetDrawingIndex answers for the current
                // cell. Selected cells of another drawing are passed over.
                cells->SetCellIndex(found);
                if (cells->GetDrawingIndex() == drawing)
                    DrawCurrentCell();
            }
        }
    }
    // By now the block above has put the index back. With no current cell this call paints
    // nothing.
    DrawCurrentCell();
}

} // namespace zorvex
