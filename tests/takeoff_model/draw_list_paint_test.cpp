/*
 * Paints takeoff onto a small in-memory image and judges the result by the exact colour of chosen
 * pixels. The Painting fixture maps drawing units one to one to pixels through the scaling
 * callback and lends the engine a painter only while a step runs; the image is not cleared between
 * steps. BaseMapping has no such callback and tests the base painter, which places points by the
 * cell's extents, the draw scale and the origin. From mapping and extents the tests go on to
 * overlays, single shapes, whole cells, selection and the order in which cells are painted.
 */
#include "foundation/screen_info.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/draw_list_painter.h"
#include "takeoff_model/gkernel.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace zorvex;

namespace {

// One step of a takeoff; under the Painting fixture its coordinates are also pixel positions.
struct Pt {
    TDrawAction action;
    double x;
    double y;
};

constexpr TColor CellBlue = 0xFF0000; // stored colours are 0x00BBGGRR
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Cyan(0, 255, 255); // the default selection colour
const QColor White(Qt::white);

// Counts the pixels of one colour in a rectangle of an image.
int count(const QImage& image, const QColor& color, QRect area = QRect())
{
    // A null rectangle, the default argument, stands for the whole image.
    if (area.isNull())
        area = image.rect();
    // Clipping keeps the reads inside the image; an area wholly outside it counts as 0.
    area &= image.rect();
    int n = 0;
    // The bottom and right of a QRect are its last row and column, hence the inclusive
    // comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// Rows of one colour crossing column x between y0 and y1.
int thickness(const QImage& image, const QColor& color, int x, int y0, int y1)
{
    // Every matching row in the range is counted, so the range should hold just the line being
    // measured.
    return count(image, color, QRect(QPoint(x, y0), QPoint(x, y1)));
}

// The engine windows create, with one drawing and cell A1 (blue, width 1, solid, solid fill),
// drawing units one to one on a 200 × 200 image, 100 dots per inch and a 96-dpi screen.
class Painting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry state is shared by the whole process. It is reset first and given its
        // tolerance afterwards, as the reset would otherwise undo the setting.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        // The screen is pinned because values such as the first on-screen extents must not depend
        // on the machine running the tests.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        image.fill(Qt::white);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        // Rounding to the nearest pixel makes whole coordinates land exactly on the pixels the
        // tests read.
        engine.OnGetScaledPoint = [](double x, double y, bool, QPoint& p, TSender) {
            p = QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        };
        engine.OnSetEdit = [this](TSender) { ++edits; };
        engine.SetLinkedControl(&image);
        engine.SetUnits(1);
        engine.XRes = 100;
        engine.YRes = 100;
        engine.XAxis()->axUnits = 1;
        engine.YAxis()->axUnits = 1;
        style(CellBlue, 1, 0);
    }
    void TearDown() override
    {
        // Both settings outlive the fixture object, so they are put back for the tests that
        // follow.
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    void style(TColor color, int width, int fill)
    {
        engine.SetLineColor(color);
        engine.SetLineWidth(width);
        engine.SetLineStyle(0);
        engine.SetFillStyle(fill);
    }

    void kind(TTabletAction k) { engine.SetTabletAction(k); }

    void points(std::initializer_list<Pt> pts)
    {
        TKroPointList* list = engine.CurrentList();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(list, nullptr);
        // The points replace those of the current cell, whereas lines() below adds to them.
        list->Clear();
        for (const Pt& p : pts)
            list->AddPoint(p.action, { p.x, p.y });
    }

    void lines(const QStringList& raw)
    {
        // Raw stored lines go in as they are, which lets a test append markup records or leave one
        // unfinished.
        for (const QString& line : raw)
            engine.CurrentList()->Add(line);
    }

    // Runs a step with the engine painting on the image.
    void paint(const std::function<void()>& step)
    {
        // The painter exists for this step alone, and the engine gives it up before it is
        // destroyed.
        QPainter painter(&image);
        engine.SetDrawCanvas(&painter);
        step();
        engine.SetDrawCanvas(nullptr);
    }
    void draw()
    {
        paint([this] { engine.Draw(); });
    }

    QColor at(int x, int y) const { return image.pixelColor(x, y); }

    QImage image { 200, 200, QImage::Format_ARGB32_Premultiplied };
    TKroAdvDrawListN engine;
    int edits = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Base screen mapping and extents

// The base mapping with the current cell's extents, on a device 400 × 300.
class BaseMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        // The base mapping takes its device height, 300, from this image.
        engine.SetLinkedControl(&device);
    }
    // The list's setters act on its current cell, A1 here.
    TKroCellListOS& cells() { return *engine.DrawingListOS().celllist(); }

    QImage device { 400, 300, QImage::Format_ARGB32_Premultiplied };
    TKroAdvDrawListOS engine;
    // The painter is built from the engine, so it has to be declared after it.
    TKroDrawListPainter painter { engine };
};

// Across, a point lands at (x - MinX) × scale + OrgX; down, at (y - MinY) × scale + height - OrgY.
// The first case gives (150 - 100) × 2 + 10 = 110. The fourth gives 200 × 0.5 + 20 = 120 and 200 ×
// 0.5 + 200 = 300, which then trade places because the view is rotated. Fractions are cut towards
// zero, so -2.9 becomes -2.
TEST_F(BaseMapping, PointToScreenFollowsExtentsScaleAndOrigin)
{
    struct Case {
        double minX, minY, scale, orgX, orgY;
        bool rotate;
        double x, y;
        QPoint expected;
    };
    const Case cases[] = {
        { 100, 0, 2, 10, 0, false, 150, 0, QPoint(110, 300) },
        // Y is truncated before the origin is added: trunc(1.7) + 299.5 = 300.5 gives 300.
        { 0, 0, 1, 0, 0.5, false, 0, 1.7, QPoint(0, 300) },
        // Rotated, the axes swap and the inner truncation is gone: trunc(1.7 + 299.5) = 301.
        { 0, 0, 1, 0, 0.5, true, 0, 1.7, QPoint(301, 0) },
        { 100, 50, 0.5, 20, 100, true, 300, 250, QPoint(300, 120) },
        { 0, 0, 1, 0, 0, false, -2.9, 0, QPoint(-2, 300) },
    };
    for (const Case& c : cases) {
        cells().SetMinX(c.minX);
        cells().SetMinY(c.minY);
        engine.DrawScale = c.scale;
        engine.OrgX = c.orgX;
        engine.OrgY = c.orgY;
        painter.Rotate = c.rotate;
        EXPECT_EQ(painter.PointToScreen(c.x, c.y), c.expected) << c.x << "," << c.y << " rotate " << c.rotate;
    }
    cells().SetMinX(100);
    engine.DrawScale = 2;
    engine.OrgX = 10;
    EXPECT_EQ(painter.XToScreen(150), 110);
    // A cell without extents yet maps far away but stays a valid integer.
    cells().SetMinX(std::numeric_limits<double>::max());
    EXPECT_EQ(painter.XToScreen(0), std::numeric_limits<int>::min());
}

// The first point sets both ends: across, 100 gives 100 + 300 and 100 - 100. A later point outside
// moves the nearer end a tenth beyond itself, 500 to 550 and -100 to -110. A point inside, such as
// 300, changes nothing and asks for no redraw.
TEST_F(BaseMapping, ExtentsStartAroundTheFirstPointAndGrowByATenth)
{
    EXPECT_TRUE(NoExtentYet(cells().MaxX())); // a new cell
    // The flag is cleared before a step so that it shows what that step alone asked for.
    engine.Redraw = false;
    painter.UpdateExtentX(100);
    EXPECT_EQ(cells().MaxX(), 400);
    EXPECT_EQ(cells().MinX(), 0);
    EXPECT_TRUE(engine.Redraw);
    engine.Redraw = false;
    painter.UpdateExtentX(300);
    EXPECT_FALSE(engine.Redraw);
    painter.UpdateExtentX(500);
    EXPECT_EQ(cells().MaxX(), 550);
    EXPECT_TRUE(engine.Redraw);
    painter.UpdateExtentX(-100);
    EXPECT_EQ(cells().MinX(), -110);

    // Down the page the first step differs: 200 above the point and 100 below it.
    painter.UpdateExtentY(60);
    EXPECT_EQ(cells().MaxY(), 60 + 200);
    EXPECT_EQ(cells().MinY(), 60 - 100);

    // A cell read back from its text holds -1 where no extent was set: the same first step.
    cells().SetMaxX(-1);
    painter.UpdateExtentX(100);
    EXPECT_EQ(cells().MaxX(), 400);
    EXPECT_EQ(cells().MinX(), 0);
    // This value also means that no extent was set, so 20 starts afresh with 20 + 300.
    cells().SetMaxX(-2147483648.0);
    painter.UpdateExtentX(20);
    EXPECT_EQ(cells().MaxX(), 320);
}

// The on-screen painter chooses its own first extents and, unlike the base one, leaves the redraw
// flag alone when they change.
TEST_F(Painting, OnScreenExtentsAreSetAroundThePointAndScaledWithoutARedraw)
{
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    engine.Redraw = false;
    engine.AddPoint(100, 40, daMove);
    EXPECT_EQ(cells.MaxX(), 100 + 150);
    EXPECT_EQ(cells.MinX(), 100 - 50);
    EXPECT_EQ(cells.MaxY(), 40 + 132);
    EXPECT_EQ(cells.MinY(), 40 - 66);
    engine.AddPoint(300, 40, daLine);
    EXPECT_EQ(cells.MaxX(), 330);
    // The lower end moves away from the point by a tenth of its value, 20 - 2 = 18. Multiplying by
    // 1.1 as for the upper end would give 22 and leave the point outside.
    engine.AddPoint(20, 40, daLine);
    EXPECT_EQ(cells.MinX(), 18);
    EXPECT_FALSE(engine.Redraw);
}

// ---------------------------------------------------------------------------------------------
// Overlay: cursor mark and copy outline

TEST_F(BaseMapping, CursorMarkIsOverlayStateThatASecondHideLeavesEmpty)
{
    cells().SetMinX(0);
    cells().SetMinY(0);
    // With OrgY equal to the device height the two cancel, so y on the device is y in the drawing.
    engine.OrgY = 300; // drawing units one to one
    int changes = 0;
    painter.OnOverlayChange = [&](TSender) { ++changes; };

    EXPECT_TRUE(painter.OverlayLines().empty());
    painter.SetCursor(50, 60);
    EXPECT_EQ(painter.CursorX(), 50);
    EXPECT_EQ(painter.CursorY(), 60);
    const std::vector<TKroOverlayLine> cross = painter.OverlayLines();
    ASSERT_EQ(cross.size(), 2u);
    // The arms reach 15 pixels from the cursor each way: 60 - 15 = 45 and 60 + 15 = 75.
    EXPECT_EQ(cross[0].Line, QLine(50, 45, 50, 75));
    EXPECT_EQ(cross[1].Line, QLine(35, 60, 65, 60));

    engine.SetShowPoints(true);
    const std::vector<TKroOverlayLine> square = painter.OverlayLines();
    ASSERT_EQ(square.size(), 4u);
    // The square is 30 pixels wide counting both edges, so it runs from 35 to 64 and not to 65.
    EXPECT_EQ(square[0].Line, QLine(35, 45, 64, 45));
    EXPECT_EQ(square[2].Line, QLine(64, 74, 35, 74));
    // Moving a point brings the two-line cross back even though points are shown.
    engine.ShowPointAction = taMovePoint;
    EXPECT_EQ(painter.OverlayLines().size(), 2u);

    // The position (-1, -1) means that no mark is shown.
    painter.SetCursor(-1, -1);
    EXPECT_EQ(painter.CursorX(), -1);
    EXPECT_TRUE(painter.OverlayLines().empty());
    painter.SetCursor(-1, -1);
    EXPECT_TRUE(painter.OverlayLines().empty());
    // Each of the three SetCursor calls gave one notice, the second hide included.
    EXPECT_EQ(changes, 3);

    painter.SetCursor(5, 5);
    painter.ResetCursor();
    EXPECT_TRUE(painter.OverlayLines().empty());
}

// The outline is built in a fixed order: InitCopyCursor sizes it from the edited object,
// AddCopyPoint fills it by index, and FinalizeCopyCursor makes it ready for use.
TEST_F(BaseMapping, CopyOutlineFollowsTheCursorUntilCopyModeEnds)
{
    TKroEditPointList object;
    object.AddPoint(daMove, { 0, 0 });
    object.AddPoint(daLine, { 10, 0 });
    object.AddPoint(daLine, { 10, 10 });
    engine.EditPointList = &object;
    painter.SetCopyObject(true);
    painter.InitCopyCursor();
    EXPECT_EQ(painter.CopyCursor().Count, 3);
    painter.AddCopyPoint(0, QPoint(100, 100));
    painter.AddCopyPoint(1, QPoint(120, 100));
    painter.AddCopyPoint(2, QPoint(120, 90));
    painter.AddCopyPoint(3, QPoint(1, 1)); // beyond the outline: ignored
    painter.FinalizeCopyCursor();
    EXPECT_TRUE(painter.CopyCursor().Allocated);
    // Finalizing turns the points into offsets from the first one, so (120, 90) becomes (20, -10)
    // and the outline can be placed at any cursor position.
    EXPECT_EQ(painter.CopyCursor().Cursor, (std::vector<QPoint> { { 0, 0 }, { 20, 0 }, { 20, -10 } }));

    cells().SetMinX(0);
    cells().SetMinY(0);
    engine.OrgY = 300;
    painter.SetCursor(40, 50);
    const std::vector<TKroOverlayLine> outline = painter.OverlayLines();
    ASSERT_EQ(outline.size(), 3u);
    // With the cursor at (40, 50) the offset (20, 0) ends at (60, 50), and the next line goes on
    // to (60, 40).
    EXPECT_EQ(outline[1].Line, QLine(40, 50, 60, 50));
    EXPECT_EQ(outline[2].Line, QLine(60, 50, 60, 40));

    painter.SetCopyObject(false);
    EXPECT_FALSE(painter.CopyCursor().Allocated);
    EXPECT_EQ(painter.CopyCursor().Count, 0);
    EXPECT_TRUE(painter.CopyCursor().Cursor.empty());
}

TEST_F(Painting, OnScreenOverlayIsTheCommentOutlineOrTheCopyOutline)
{
    TKroDrawListOSPainter& painter = engine.Painter();
    painter.SetCursor(100, 80);
    EXPECT_TRUE(painter.OverlayLines().empty()); // no tablet mark on screen

    engine.DrawAnnotateCursor = true;
    // The rectangle is relative to the cursor: at (100, 80) its corner (30, 10) lies at (130, 90).
    engine.AnnotateCursor = QRect(QPoint(0, 0), QPoint(30, 10));
    const std::vector<TKroOverlayLine> box = painter.OverlayLines();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0], (TKroOverlayLine { QLine(100, 80, 130, 80), engine.SelectionColor }));
    EXPECT_EQ(box[1].Line, QLine(130, 80, 130, 90));
    // Showing points suppresses the comment outline although its flag is still set.
    engine.SetShowPoints(true);
    EXPECT_TRUE(painter.OverlayLines().empty());

    // Painting the overlay inverts what lies below by its colour; painting it again restores it.
    engine.SetShowPoints(false);
    image.fill(QColor(10, 200, 30));
    const QImage before = image.copy();
    {
        QPainter p(&image);
        painter.PaintOverlay(p);
    }
    // Per channel this is the distance to cyan (0, 255, 255): |10 - 0| = 10, |200 - 255| = 55 and
    // |30 - 255| = 225. A second pass gives |55 - 255| = 200 again, which is how the overlay is
    // removed without a repaint.
    const QColor inverted(10, 55, 225); // the difference from cyan
    EXPECT_EQ(image.pixelColor(110, 80), inverted);
    // These 80 pixels are the whole border of a 31 × 11 box. Each corner may be painted by one
    // line only, as a second pass over it would switch it back.
    EXPECT_EQ(count(image, inverted), 30 + 10 + 30 + 10);
    {
        QPainter p(&image);
        painter.PaintOverlay(p);
    }
    EXPECT_EQ(image, before);
}

// ---------------------------------------------------------------------------------------------
// Primitives

TEST_F(Painting, PolygonNeedsFourPointsAndFillsByItsFillStyle)
{
    // The fifth point repeats the first, so a square counts as five points and the call with three
    // uses its first corners only.
    const QPoint square[5] = { { 20, 20 }, { 120, 20 }, { 120, 120 }, { 20, 120 }, { 20, 20 } };
    struct Case {
        const char* name;
        int count;
        int fillStyle;
        bool fill;
        bool white;
        QColor inside;
        QColor edge;
    };
    // A grey ground sets an area left unpainted apart from a deduction, which is painted white.
    const QColor grey(128, 128, 128);
    // Three points draw nothing, not even an outline. In the other cases the outline keeps the
    // cell colour whatever happens inside, deductions included.
    const Case cases[] = {
        { "three points", 3, 0, true, false, grey, grey },
        { "solid", 5, 0, true, false, Blue, Blue },
        { "no fill style", 5, 1, true, false, grey, Blue },
        { "not filled", 5, 0, false, false, grey, Blue },
        { "deduction", 5, 0, true, true, White, Blue },
    };
    for (const Case& c : cases) {
        image.fill(grey);
        paint([&] {
            engine.Painter().GPDrawPolygon(
                square, CellBlue, engine.DrawCanvas(), c.count, 1, c.fillStyle, 0, c.fill, c.white);
        });
        EXPECT_EQ(at(70, 70), c.inside) << c.name;
        EXPECT_EQ(at(70, 20), c.edge) << c.name;
    }
    // A hatch shows the cell colour and leaves the rest as it was.
    image.fill(grey);
    paint([&] { engine.Painter().GPDrawPolygon(square, CellBlue, engine.DrawCanvas(), 5, 1, 2, 0, true, false); });
    // The rectangle stays 10 pixels inside the square, so the blue counted there comes from the
    // hatch and not from the outline.
    const QRect inside(30, 30, 80, 80);
    EXPECT_GT(count(image, Blue, inside), 0);
    EXPECT_GT(count(image, grey, inside), 0);
}

TEST_F(Painting, CollinearCirclesAreSkippedWithZeroOutputs)
{
    // The outputs start at 7, so the zeros below prove that they were written.
    int cx = 7, cy = 7, r = 7;
    paint([&] {
        EXPECT_FALSE(engine.Painter().DrawCircle3(QPoint(10, 10), QPoint(50, 50), QPoint(90, 90), 0, true, false, cx,
            cy, r, engine.DrawCanvas(), 1, 0, CellBlue));
    });
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(count(image, White), 200 * 200);

    paint([&] {
        // The three points lie 50 from (100, 100), which is the centre and radius expected.
        EXPECT_TRUE(engine.Painter().DrawCircle3(QPoint(50, 100), QPoint(100, 50), QPoint(150, 100), 0, true, false, cx,
            cy, r, engine.DrawCanvas(), 1, 0, CellBlue));
    });
    EXPECT_EQ(QPoint(cx, cy), QPoint(100, 100));
    EXPECT_EQ(r, 50);
    EXPECT_EQ(at(100, 100), Blue);
    EXPECT_EQ(at(100, 160), White);
}

TEST_F(Painting, CustomSymbolTextGrowsWithTheLineWidthAndTheFontStays)
{
    // Returns the height in pixels of what was painted above row 150, with a 12-point font set on
    // the canvas beforehand.
    const auto textHeight = [this](int width) {
        image.fill(Qt::white);
        QFont before;
        paint([&] {
            QPainter& canvas = *engine.DrawCanvas();
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPointSize(12);
            canvas.setFont(font);
            engine.Painter().DrawPointSymbol(
                100, 150, false, QStringLiteral("H"), &canvas, width, vokpsCustom, CellBlue, 5, 5);
            // The font is read after the symbol was drawn, so it shows whether the larger size was
            // left on the canvas.
            before = canvas.font();
        });
        EXPECT_EQ(before.pointSize(), 12);
        // The limits start crossed, so the first coloured pixel sets both.
        int top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.pixelColor(x, y) != White && y < 150) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    const int thin = textHeight(1);
    const int thick = textHeight(3);
    // 4 points more, drawn as pixels: the capital grows by about three pixels.
    EXPECT_GE(thick - thin, 2);
    EXPECT_LE(thick - thin, 5);
    // A line width no font can follow still draws, at a bounded size.
    EXPECT_LT(textHeight(std::numeric_limits<int>::max()), 200);
}

TEST_F(Painting, PointSymbolsAndTheirNumbers)
{
    kind(taCount);
    points({ { daPoint, 50, 50 }, { daPoint, 150, 50 } });
    draw();
    // A cross of half size 1.5 × the width of "G" in both symbols, no numbers.
    const int half = static_cast<int>(std::nearbyint(1.5 * QFontMetrics(QFont(), &image).horizontalAdvance(u'G')));
    // The arm must be longer than 2 pixels, or the probe at (52, 52) would not tell a cross from a
    // filled block.
    ASSERT_GT(half, 2);
    EXPECT_EQ(at(50, 50), Blue);
    EXPECT_EQ(at(150, 50), Blue);
    EXPECT_EQ(at(50 + half, 50), Blue);
    EXPECT_EQ(at(50, 50 - half), Blue);
    EXPECT_EQ(at(50 + half + 2, 50), White);
    EXPECT_EQ(at(50 + 2, 50 + 2), White);
    // The number sits right of the symbol, its box ending at the symbol's lower edge.
    const QRect numberArea(50 + half + 2, 50 + half - 30, 30, 30);
    EXPECT_EQ(count(image, White, numberArea), numberArea.width() * numberArea.height());

    engine.NumberPoints = true;
    image.fill(Qt::white);
    draw();
    // More than five pixels must change, so that a stray one is not taken for a number.
    EXPECT_LT(count(image, White, numberArea), numberArea.width() * numberArea.height() - 5);
}

// ---------------------------------------------------------------------------------------------
// Cells

TEST_F(Painting, AreaIsFilledAndItsDeductionsAreWhiteInsideTheCellColour)
{
    kind(taArea);
    // The deducted rectangle is given by three corners; the fourth, (60, 140), is worked out by
    // the painter. The triangle starts with a negative move, and the lines after it belong to the
    // deduction until it closes.
    points({ { daMove, 20, 20 }, { daLine, 180, 20 }, { daLine, 180, 180 }, { daLine, 20, 180 }, { daClose, 20, 20 },
        { daNegRect1, 60, 60 }, { daRect2, 140, 60 }, { daRect3, 140, 140 }, { daNegMove, 150, 30 },
        { daLine, 170, 30 }, { daLine, 170, 50 }, { daClose, 150, 30 } });
    draw();
    EXPECT_EQ(at(40, 40), Blue);
    EXPECT_EQ(at(100, 100), White); // the deducted rectangle
    // This pixel lies on the side that runs from the derived corner (60, 140) back to the first
    // one.
    EXPECT_EQ(at(60, 100), Blue); // and its outline
    EXPECT_EQ(at(140, 100), Blue);
    // At x = 163 the slanted side is at y = 43, so row 35 is inside the triangle.
    EXPECT_EQ(at(163, 35), White); // the deducted triangle
    EXPECT_EQ(at(150, 30), Blue);
    // PointCount covers only the piece begun by the last move: the negative move, two lines and
    // the close, out of twelve stored points.
    EXPECT_EQ(engine.CurrentList()->PointCount(), 4);
}

TEST_F(Painting, AreaWithArcsCirclesAndAnOpenEnd)
{
    kind(taArea);
    // A half disc: the arc bulges from (40, 100) through (100, 40) to (160, 100), closed by the line.
    points({ { daMove, 40, 100 }, { daArc2, 100, 40 }, { daArc3, 160, 100 }, { daClose, 40, 100 },
        { daNegCircle1, 90, 80 }, { daCircle2, 100, 70 }, { daCircle3, 110, 80 }, { daMove, 20, 150 },
        { daLine, 180, 150 }, { daLine, 180, 190 } });
    draw();
    EXPECT_EQ(at(100, 50), Blue); // inside the arc, beyond the chord's triangle
    // The arc belongs to a circle of radius 60 around (100, 100), and this pixel is about 64 away
    // from the centre.
    EXPECT_EQ(at(60, 50), White); // outside the arc
    EXPECT_EQ(at(100, 80), White); // the deducted circle
    EXPECT_EQ(at(100, 150), Blue); // the open polyline
    // The side that would close the polyline, from (180, 190) to (20, 150), passes through this
    // very pixel, so white also shows that the open end stays open.
    EXPECT_EQ(at(100, 170), White); // not filled
}

TEST_F(Painting, LinesArcsCirclesAndRectanglesOfALengthCell)
{
    kind(taContLine);
    // The ground is grey because the deduction line is painted in white and would vanish on a
    // white image.
    image.fill(QColor(128, 128, 128));
    points({ { daMove, 10, 20 }, { daLine, 190, 20 }, { daNegMove, 10, 30 }, { daLine, 190, 30 }, { daMove, 20, 100 },
        { daArc2, 60, 60 }, { daArc3, 100, 100 }, { daCircle1, 120, 100 }, { daCircle2, 150, 70 },
        { daCircle3, 180, 100 }, { daRect1, 20, 150 }, { daRect2, 80, 150 }, { daRect3, 80, 190 } });
    draw();
    EXPECT_EQ(at(100, 20), Blue);
    EXPECT_EQ(at(100, 30), White); // a deduction line
    EXPECT_EQ(at(60, 60), Blue); // on the arc's top
    EXPECT_EQ(at(60, 100), QColor(128, 128, 128)); // the chord is not drawn
    // The circle has its centre at (150, 100) and a radius of 30, so its bottom is at row 130.
    EXPECT_EQ(at(150, 130), Blue); // the circle's bottom
    EXPECT_EQ(at(150, 100), QColor(128, 128, 128)); // outlined only
    // The stored corners are (20, 150), (80, 150) and (80, 190). The left and lower sides checked
    // here both depend on the derived corner (20, 190).
    EXPECT_EQ(at(20, 170), Blue); // the fourth side of the rectangle
    EXPECT_EQ(at(50, 190), Blue);
}

// AddPoint paints just the new piece while Draw paints the cell from its stored points. The two
// must agree to the pixel, or the picture would change at the next repaint.
TEST_F(Painting, IncrementalPaintingMatchesAFullRepaint)
{
    kind(taContLine);
    style(CellBlue, 2, 0);
    const std::vector<Pt> steps = { { daMove, 10, 10 }, { daLine, 100, 10 }, { daArc2, 140, 50 }, { daArc3, 100, 90 },
        { daLine, 20, 90 }, { daNegMove, 20, 120 }, { daLine, 180, 120 }, { daMove, 20, 150 }, { daLine, 60, 180 } };
    paint([&] {
        for (const Pt& p : steps) {
            // A negative move starts a deduction, the lines after it continue it, and other
            // actions end it. The flag is set before AddPoint, which uses it while storing and
            // painting the point.
            engine.Negative = p.action == daNegMove || (engine.Negative && p.action == daLine);
            if (p.action == daMove)
                engine.Negative = false;
            engine.AddPoint(p.x, p.y, p.action);
        }
    });
    // Two points have been added since the last move, the move itself included.
    EXPECT_EQ(engine.CurrentList()->PointCount(), 2);
    // LastX and LastY are left at the newest point, where the next line would begin.
    EXPECT_EQ(QPoint(engine.Painter().LastX, engine.Painter().LastY), QPoint(60, 180));
    EXPECT_EQ(engine.StartPoint, (TKroRealPoint { 20, 150 }));
    const QImage incremental = image.copy();
    image.fill(Qt::white);
    draw();
    EXPECT_EQ(image, incremental);
    // Two blank images would be equal too, so some blue has to be there.
    EXPECT_GT(count(image, Blue), 0);
}

TEST_F(Painting, CompletedShapesAndAreasRepaintWhatTheNewPieceCannotShow)
{
    // Another cell appears only when the whole takeoff is repainted.
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    kind(taContLine);
    points({ { daMove, 10, 190 }, { daLine, 190, 190 } });
    // This creates B1 and makes it current, leaving the line at row 190 to A1.
    engine.SetSRC(QStringLiteral("Sheet1!$B$1"));
    kind(taArea);
    style(CellBlue, 1, 0);
    engine.AllCells = true;
    const auto otherCellShown = [&] { return at(100, 190) == Blue; };

    paint([&] {
        engine.AddPoint(20, 20, daMove);
        engine.AddPoint(120, 20, daLine);
        // Three corners are placed but not closed, so the pixel (70, 60) inside them is still
        // white.
        engine.AddPoint(120, 120, daLine);
    });
    EXPECT_FALSE(otherCellShown());
    EXPECT_EQ(at(70, 60), White);
    paint([&] { engine.AddPoint(20, 20, daClose); }); // an area fills: the cell is repainted
    EXPECT_EQ(at(70, 60), Blue);
    EXPECT_FALSE(otherCellShown());
    paint([&] {
        engine.AddPoint(140, 20, daCircle1);
        // Two points do not yet fix a circle, so nothing beyond the current cell is repainted.
        engine.AddPoint(160, 40, daCircle2);
    });
    EXPECT_FALSE(otherCellShown());
    paint([&] { engine.AddPoint(140, 60, daCircle3); }); // a circle: everything is repainted
    EXPECT_TRUE(otherCellShown());
    // The circle through the three points has its centre at (140, 40), and it is filled because
    // the cell is an area.
    EXPECT_EQ(at(140, 40), Blue);
    // Repainting every cell moves the current one for a while; it has to be back at B1 afterwards.
    EXPECT_EQ(cells.CellRef(), "B1");
}

TEST_F(Painting, ShownPointsPaintInTheSelectionColourAndStoredDataStays)
{
    kind(taContLine);
    style(CellBlue, 3, 0);
    points({ { daMove, 20, 50 }, { daLine, 180, 50 } });
    TAnnotation comment;
    TCommentInfo info;
    info.X = 30;
    info.Y = 150;
    info.Font.Name = QStringLiteral("Liberation Sans");
    info.Font.Size = 10;
    info.Font.Color = 0x00FF00;
    info.Comment = QStringList { QStringLiteral("Hello") };
    comment.AddComment(info);
    // A comment is stored as lines of the same point list, so its text is split and appended
    // behind the takeoff points.
    lines(comment.GetText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    engine.Zoom = 250;
    const QString cellBefore = cells.CellString();
    const QStringList pointsBefore = engine.CurrentList()->Lines();
    // The steps above may have reported edits, so counting starts again here.
    edits = 0;

    paint([&] { engine.SetShowPoints(true); });
    // While points are shown the line is one pixel wide, whatever the stored width of 3 and the
    // zoom would give.
    EXPECT_EQ(thickness(image, Cyan, 100, 40, 60), 1);
    EXPECT_EQ(count(image, Blue, QRect(0, 0, 200, 100)), 0);
    // The thin line puts only 7 cyan pixels into this box, columns 20 to 26, so more than 12 needs
    // the mark as well.
    EXPECT_GT(count(image, Cyan, QRect(20 - 6, 50 - 6, 13, 13)), 12); // the point's mark
    // The colour and width were replaced for painting only; the engine still reports the cell's
    // own values.
    EXPECT_EQ(engine.GetLineColor(), CellBlue);
    EXPECT_EQ(engine.GetLineWidth(), 3);

    image.fill(Qt::white);
    paint([&] { engine.SetShowPoints(false); });
    // Widened for a zoom of 250: 3 × 2.5 = 7.5, even-rounded to 8.
    EXPECT_EQ(thickness(image, Blue, 100, 40, 60), 8);
    // The temporary colours must not end up in the stored cell, its points or its comment, and a
    // change of display is not reported as an edit.
    EXPECT_EQ(cells.CellString(), cellBefore);
    EXPECT_EQ(engine.CurrentList()->Lines(), pointsBefore);
    EXPECT_EQ(engine.Annotation().getCommentInfo(0).Font.Color, 0x00FF00u);
    EXPECT_EQ(engine.Annotation().GetText(), comment.GetText());
    EXPECT_EQ(edits, 0);
}

TEST_F(Painting, ZoomWidensLinesButNeverThinsThem)
{
    kind(taContLine);
    style(CellBlue, 2, 0);
    points({ { daMove, 20, 50 }, { daLine, 180, 50 } });
    struct Case {
        double zoom;
        int width;
    };
    // At 250 the width is 2 × 2.5 = 5. At 40 it would be 0.8, and zero or negative zooms would
    // give no usable width, so the stored 2 is kept.
    for (const Case c : { Case { 250, 5 }, Case { 40, 2 }, Case { 0, 2 }, Case { -100, 2 } }) {
        engine.Zoom = c.zoom;
        image.fill(Qt::white);
        draw();
        EXPECT_EQ(thickness(image, Blue, 100, 30, 70), c.width) << c.zoom;
        EXPECT_EQ(engine.DrawingListOS().celllist()->LineWidth(), 2);
    }
}

// Markup is gathered anew from the point list of the cell being painted, so unfinished records are
// passed over without disturbing the finished ones around them.
TEST_F(Painting, CellAnnotationsShowOnlyFinishedRecordsOfTheCellPainted)
{
    kind(taContLine);
    TAnnotation records;
    TCommentInfo info;
    info.X = 20;
    info.Y = 20;
    info.Font.Name = QStringLiteral("Liberation Sans");
    info.Font.Size = 10;
    info.Comment = QStringList { QStringLiteral("Note") };
    records.AddComment(info);
    lines(records.GetText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // An arrow still being placed: its first point only.
    lines({ QStringLiteral("28,100,100,2,0,255,-1,0") });
    draw();
    EXPECT_EQ(engine.Annotation().CommentCount(), 1);
    EXPECT_EQ(engine.Annotation().ArrowCount(), 0);

    // The second point and the closing record complete the arrow, so the next repaint counts and
    // draws it.
    lines({ QStringLiteral("29,150,150,"), QStringLiteral("30") });
    draw();
    EXPECT_EQ(engine.Annotation().ArrowCount(), 1);
    EXPECT_GT(count(image, Red, QRect(100, 100, 60, 60)), 0);

    // A finished arrow of one point and a highlight placed half-way are left out; the comment
    // stays.
    lines({ QStringLiteral("28,10,180,2,0,255,-1,0"), QStringLiteral("30"), QStringLiteral("23,50,50,1,0,255,255"),
        QStringLiteral("24,60,50,") });
    EXPECT_NO_THROW(draw());
    // The counts are the same as before the bad records were added.
    EXPECT_EQ(engine.Annotation().CommentCount(), 1);
    EXPECT_EQ(engine.Annotation().ArrowCount(), 1);
    EXPECT_EQ(engine.Annotation().HighlightCount(), 0);

    // Another cell without markup leaves nothing of this one's.
    engine.SetSRC(QStringLiteral("Sheet1!$B$1"));
    points({ { daMove, 10, 10 }, { daLine, 20, 10 } });
    draw();
    EXPECT_EQ(engine.Annotation().Count(), 0);
}

TEST_F(Painting, SelectingAPointMarksItsWholeShapeInRed)
{
    kind(taContLine);
    points({ { daCircle1, 50, 100 }, { daCircle2, 100, 50 }, { daCircle3, 150, 100 }, { daPoint, 100, 180 } });
    engine.SelectRadius = 3;
    // Looks for red in a box reaching 6 pixels from the point each way, so the mark's exact shape
    // does not matter.
    const auto marked = [&](int x, int y) { return count(image, Red, QRect(x - 6, y - 6, 13, 13)) > 0; };

    // The test position is about 1.4 away from the circle's second point, within the radius of 3.
    // The three points of a circle are marked together.
    paint([&] { engine.TestPoint(101, 51); }); // the middle line of the circle
    EXPECT_EQ(engine.SelectedPoint, 1);
    EXPECT_TRUE(marked(50, 100));
    EXPECT_TRUE(marked(100, 50));
    EXPECT_TRUE(marked(150, 100));
    EXPECT_FALSE(marked(100, 180));

    // The image is not refilled here, so the red marks of the circle have to be painted over.
    paint([&] { engine.TestPoint(100, 180); });
    EXPECT_EQ(engine.SelectedPoint, 3);
    EXPECT_TRUE(marked(100, 180));
    // The circle's marks were repainted in the selection colour.
    EXPECT_FALSE(marked(100, 50));
    EXPECT_GT(count(image, Cyan, QRect(100 - 6, 50 - 6, 13, 13)), 0);

    // A line of an area marks the whole polygon.
    engine.SetSRC(QStringLiteral("Sheet1!$B$1"));
    kind(taArea);
    points({ { daMove, 20, 20 }, { daLine, 60, 20 }, { daLine, 60, 60 }, { daClose, 20, 20 } });
    image.fill(Qt::white);
    // The point hit is the third, but the selection covers the whole polygon, from its move at
    // index 0 to its close at index 3.
    paint([&] { engine.TestPoint(60, 60); });
    EXPECT_EQ(engine.SelectedPolyStart, 0);
    EXPECT_EQ(engine.SelectedPolyEnd, 3);
    EXPECT_TRUE(marked(20, 20));
    EXPECT_TRUE(marked(60, 20));
}

TEST_F(Painting, EditedObjectIsOutlinedClosedWithMarksAndItsSelectedPoint)
{
    kind(taArea);
    TKroEditPointList object;
    // The object has no closing step, so the side from (120, 120) back to (20, 20) is added by the
    // painter; (70, 70) lies on it.
    object.AddPoint(daMove, { 20, 20 });
    object.AddPoint(daLine, { 120, 20 });
    object.AddPoint(daLine, { 120, 120 });
    engine.EditPointList = &object;
    engine.SetEditObject(true);
    draw();
    EXPECT_EQ(at(70, 20), Blue);
    EXPECT_EQ(at(70, 70), Blue); // the closing side back to the start
    // This pixel is inside the triangle, which would be blue if the object were filled like its
    // area cell.
    EXPECT_EQ(at(70, 40), White); // not filled
    EXPECT_GT(count(image, Cyan, QRect(120 - 6, 20 - 6, 13, 13)), 0);

    engine.SelectRad = 3;
    paint([&] { engine.TestEditPoint(121, 21); });
    EXPECT_EQ(engine.SelectedPoint, 1);
    EXPECT_GT(count(image, Red, QRect(120 - 6, 20 - 6, 13, 13)), 0);
    // Choosing another point takes the red from the one before, again without the image being
    // cleared.
    paint([&] { engine.TestEditPoint(20, 20); });
    EXPECT_EQ(count(image, Red, QRect(120 - 6, 20 - 6, 13, 13)), 0);
    EXPECT_GT(count(image, Red, QRect(20 - 6, 20 - 6, 13, 13)), 0);
}

// Records which cells a repaint paints, in order.
class RecordingPainter : public TKroDrawListOSPainter {
public:
    using TKroDrawListOSPainter::TKroDrawListOSPainter;
    // Notes which cell is current at the moment of painting, which shows the order in which Draw
    // steps through the list, and then paints as usual.
    void DrawCurrentCell() override
    {
        painted.push_back(EngineOS().DrawingListOS().celllist()->CellRef());
        TKroDrawListOSPainter::DrawCurrentCell();
    }
    QStringList painted;
};

TEST(CellsPainted, AllCellsOrTheSelectedCellsOfTheDrawingThenTheCurrentOne)
{
    TKroAdvDrawListOS engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    // Each new reference creates a cell and makes it current, so D1 is the current one when its
    // link is changed below.
    for (const char* cell : { "A1", "B1", "C1", "D1" })
        engine.SetSRC(QString::fromLatin1("Sheet1!") + QString::fromLatin1(cell));
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    cells.SetDrawingIndex(7); // D1 claims another drawing
    engine.SetSRC(QStringLiteral("Sheet1!$B$1"));
    RecordingPainter painter(engine);

    // With neither flag set, only the current cell is painted.
    painter.Draw();
    EXPECT_EQ(painter.painted, QStringList { QStringLiteral("B1") });

    painter.painted.clear();
    engine.AllCells = true;
    painter.Draw();
    // The others come in list order and the current cell last, so it lies on top. D1 is included
    // although it links to drawing 7.
    EXPECT_EQ(painter.painted, (QStringList { "A1", "C1", "D1", "B1" }));
    EXPECT_EQ(cells.CellRef(), "B1");

    painter.painted.clear();
    engine.AllCells = false;
    engine.SelectedCells = true;
    // The names match without regard to case, and Z9 does not exist and is skipped. D1 is left out
    // because of its link to another drawing, and B1 is painted once, at the end.
    engine.CellSelection = QStringList { "c1", "Z9", "B1", "D1" };
    painter.Draw();
    EXPECT_EQ(painter.painted, (QStringList { "C1", "B1" }));
    EXPECT_EQ(cells.CellRef(), "B1");

    // With points shown only the current cell is painted.
    painter.painted.clear();
    // AllCells is switched on again to show that shown points take precedence over it.
    engine.AllCells = true;
    engine.SetShowPoints(true);
    painter.Draw();
    EXPECT_EQ(painter.painted, QStringList { QStringLiteral("B1") });
}
