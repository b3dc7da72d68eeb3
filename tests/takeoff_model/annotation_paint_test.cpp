/*
 * Paints annotations into small images and checks the pixels, the comment boxes and the stored
 * data afterwards. Sheet joins an annotation, an image and a one to one coordinate conversion, and
 * lends the annotation a painter for the length of one draw. A test adds comments, arrows or
 * highlights, selects one with TestSelection if it needs to, draws, and then counts colours or
 * probes single pixels. Expected text sizes are measured with Qt's own font metrics, so they
 * follow the font actually installed.
 */
#include "foundation/draw_primitives.h"
#include "foundation/screen_info.h"
#include "takeoff_model/annotation.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace zorvex;

namespace {

const QColor PaperWhite(Qt::white);

// An annotation painting onto its own image, drawing units mapped one to one onto pixels.
class Sheet {
public:
    explicit Sheet(int w = 240, int h = 160)
        : image(w, h, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        // The override is shared by the whole process, so text sizes do not hang on the real
        // screen. Two sheets may live together because both set the same values, but the first one
        // destroyed clears the override for both.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        a.DpiX = 96;
        a.Scale = 100;
        a.OffsetScalePointEvent = [](double x, double y, QPoint& p, TSender) {
            p = QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        };
    }
    ~Sheet() { ScreenInfo::setOverride(std::nullopt); }

    void draw()
    {
        QPainter painter(&image);
        a.Canvas = &painter;
        a.Draw();
        // The painter is a local, so the pointer must not outlive this call.
        a.Canvas = nullptr;
    }

    int count(QColor color, QRect area = QRect()) const
    {
        // A default QRect is null and stands for the whole image.
        if (area.isNull())
            area = image.rect();
        int n = 0;
        // bottom() and right() are the last pixels inside, hence <=: QRect(0, 0, 240, 60) covers
        // rows 0 to 59.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == color ? 1 : 0;
        return n;
    }

    QColor at(int x, int y) const { return image.pixelColor(x, y); }

    // Pixels of smoothed red text.
    int reddish(QRect area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Red blended onto white keeps its red at 255 while green and blue fall together.
                // Green below 160 asks for more than about 37 percent coverage, so faint edges do
                // not count.
                n += c.red() > 200 && c.green() < 160 && c.green() == c.blue() ? 1 : 0;
            }
        return n;
    }

    TAnnotation a;
    QImage image;
};

TCommentInfo comment(double x, double y, const QStringList& text, int size = 10, TColor color = clRed)
{
    TCommentInfo c;
    c.X = x;
    c.Y = y;
    c.Width = 1;
    c.Font.Name = QStringLiteral("Liberation Sans");
    c.Font.Size = size;
    c.Font.Color = color;
    c.Comment = text;
    return c;
}

THighlightInfo highlight(TDrawAction kind, std::vector<TKroRealPoint> points, TColor color = clBlue, int fill = 255)
{
    THighlightInfo h;
    h.Action = kind;
    h.PointList = std::move(points);
    h.Color = color;
    h.Width = 1;
    h.FillStyle = fill;
    return h;
}

// Sized in pixels, so the measurement does not depend on a screen resolution.
QFont measuringFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TEST(AnnotationDraw, NeedsACanvasAndTheConversion)
{
    Sheet s;
    s.a.AddComment(comment(10, 10, { QStringLiteral("Hello") }));
    // Without the conversion the draw has to leave the paper white, even though a comment and a
    // canvas are there.
    s.a.OffsetScalePointEvent = nullptr;
    s.draw();
    EXPECT_EQ(s.count(PaperWhite), s.image.width() * s.image.height());
    s.a.Draw(); // no canvas at all
    EXPECT_EQ(s.a.getCommentInfo(0).Box, TRect());
}

TEST(AnnotationDraw, CommentTextAtZoomAndPlaceholderLinesBelowSixPixels)
{
    const QString text = QStringLiteral("Hello");
    {
        // 10 points at 0.6: 6 pixels, the smallest size drawn as text; the box grows by width + 2.
        Sheet s;
        s.a.Zoom = 0.6;
        s.a.AddComment(comment(40, 50, { text }));
        s.draw();
        const QRectF measured
            = QFontMetricsF(measuringFont(6)).boundingRect(QRectF(40, 50, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        const TRect box = s.a.getCommentInfo(0).Box;
        // The margin is 3 on each side, the line width 1 plus 2, so the box is 6 wider and higher
        // than the text.
        EXPECT_EQ(box.Left, 40 - 3);
        EXPECT_EQ(box.Top, 50 - 3);
        EXPECT_NEAR(box.width(), measured.width() + 6, 1);
        EXPECT_NEAR(box.height(), measured.height() + 6, 1);
        EXPECT_GT(s.reddish(QRect(40, 50, box.width() - 6, box.height() - 6)), 5);
    }
    {
        // At 0.5 (5 pixels) lines stand in for the text: n + 1 lines spaced a (n + 1)th of the box.
        Sheet s;
        s.a.Zoom = 0.5;
        s.a.AddComment(comment(40, 50, { text }));
        s.draw();
        // Measured at the full 10 pixels and then halved, not measured at 5 pixels: the expected
        // box is the scaled one.
        const QRectF measured
            = QFontMetricsF(measuringFont(10)).boundingRect(QRectF(40, 50, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        const TRect box = s.a.getCommentInfo(0).Box;
        EXPECT_EQ(box.Left, 40);
        EXPECT_EQ(box.Top, 50);
        EXPECT_NEAR(box.width(), measured.width() * 0.5, 1);
        EXPECT_NEAR(box.height(), measured.height() * 0.5, 1);
        // One line of text gives n + 1 = 2 parts. A measured height of 12 would give 12 * 0.5 / 2
        // = 3 pixels between lines.
        const int spacing = static_cast<int>(measured.height() * 0.5 / 2);
        ASSERT_GT(spacing, 0);
        const int inner = box.width() - 10;
        EXPECT_GE(s.count(QColor(Qt::red), QRect(44, 50 + spacing, inner, 1)), inner - 1);
        // The rows between two placeholder lines have to be free of red, which real text would not
        // leave.
        EXPECT_EQ(s.count(QColor(Qt::red), QRect(44, 50 + spacing + 1, inner, spacing - 2)), 0);
    }
}

TEST(AnnotationDraw, CommentBoxIsTheTextAtItsOwnSize)
{
    Sheet s;
    // The zoom must have no effect here, as the expected size is measured at 12 pixels and not at
    // 36.
    s.a.Zoom = 3;
    const TCommentInfo c = comment(20, 30, { QStringLiteral("one"), QStringLiteral("longer line") }, 12);
    const QRectF measured
        = QFontMetricsF(measuringFont(12))
              .boundingRect(QRectF(20, 30, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("one\nlonger line"));
    const TRect box = s.a.CommentBox(c);
    EXPECT_EQ(box.Left, 20);
    EXPECT_EQ(box.Top, 30);
    EXPECT_NEAR(box.width(), measured.width(), 1);
    EXPECT_NEAR(box.height(), measured.height(), 1);
    // More than one and a half line heights shows that both lines were counted.
    EXPECT_GT(box.height(), QFontMetricsF(measuringFont(12)).height() * 1.5);
    s.a.OffsetScalePointEvent = nullptr;
    EXPECT_EQ(s.a.CommentBox(c), TRect());
}

TEST(AnnotationDraw, PaintingNeverChangesStoredData)
{
    Sheet s;
    s.a.CellAnnotation = true;
    s.a.LineColor = clBlue;
    s.a.SelectionColor = RGB(0, 160, 0);
    s.a.SelectionRadius = 1;
    s.a.AddComment(comment(10, 10, { QStringLiteral("First") }, 14));
    s.a.AddComment(comment(10, 80, { QStringLiteral("Second") }, 14));
    s.a.TestSelection({ 10, 10 }, {});
    // Taken after the selection, so that any difference later can come only from drawing.
    const QString before = s.a.GetText();
    s.draw();
    EXPECT_EQ(s.a.GetText(), before);
    EXPECT_EQ(s.a.getCommentInfo(1).Font.Color, clRed);
    EXPECT_EQ(s.a.LineColor, clBlue);
    // The selected comment in the selection colour, the other in the cell's colour.
    EXPECT_GT(s.count(QColor(0, 160, 0), QRect(0, 0, 240, 60)), 0);
    EXPECT_EQ(s.count(QColor(0, 160, 0), QRect(0, 70, 240, 90)), 0);
    EXPECT_GT(s.count(QColor(Qt::blue), QRect(0, 70, 240, 90)), 0);
    // Both comments store red, so a red pixel would mean that one was painted in its own colour.
    EXPECT_EQ(s.count(QColor(Qt::red)), 0);
}

TEST(AnnotationDraw, ArrowheadSizeAndColour)
{
    const struct {
        double scale;
        int top;
        int bottom;
    } cases[] = {
        { 100, 38, 62 }, // 25 pixels: wings at 50 ± 12.5
        { 10, 47, 53 }, // the 6-pixel minimum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Sheet s;
        s.a.Scale = c.scale;
        s.a.SelectionColor = RGB(0, 160, 0);
        s.a.SelectionRadius = 1;
        TArrowInfo arrow;
        arrow.PointList = { { 10, 50 }, { 60, 80 }, { 200, 50 } };
        arrow.Color = clRed;
        arrow.Width = 1;
        s.a.AddArrow(arrow);
        // Selected at its first point, so the line turns green and red is left to the head alone.
        s.a.TestSelection({ 10, 50 }, {});
        s.draw();
        // Head pointing right from the last segment's direction, in the arrow's own colour.
        int top = 1000, bottom = -1;
        // The columns from 170 on hold the whole head: at 25 pixels its rear corners lie at about
        // x 173 and 178.
        for (int y = 0; y < 160; ++y)
            for (int x = 170; x < 200; ++x)
                if (s.at(x, y) == QColor(Qt::red)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const double a = c.scale == 100 ? 25 : 6;
        const double d = std::hypot(140.0, 30.0);
        const double ux = 140 / d, uy = -30 / d;
        // The rear corners lie a back along the line and a / 2 to either side. With a = 25, ux is
        // about 0.978 and uy about -0.210, which gives 50 + 5.2 - 12.2 = 43.0 and 50 + 5.2 + 12.2
        // = 67.5.
        const double wingY1 = 50 - a * uy - a / 2 * ux;
        const double wingY2 = 50 - a * uy + a / 2 * ux;
        // Filled without smoothing: a corner's own row may stay bare.
        EXPECT_NEAR(top, std::min(wingY1, wingY2), 1.5);
        EXPECT_NEAR(bottom, std::max(wingY1, wingY2), 1.5);
        // The line itself is selected.
        EXPECT_EQ(s.at(10, 50), QColor(0, 160, 0));
    }
}

TEST(AnnotationDraw, AttachedArrowStartsOnItsCommentBox)
{
    Sheet s;
    s.a.Zoom = 1;
    s.a.AddComment(comment(100, 100, { QStringLiteral("Note") }));
    TArrowInfo arrow;
    arrow.PointList = { { 0, 0 }, { 20, 140 } };
    // An index into the comments, here the one just added.
    arrow.Associated = 0;
    arrow.AssociatedPosition = 2; // bottom left
    arrow.Color = clBlue;
    arrow.Width = 1;
    s.a.AddArrow(arrow);
    // No check looks at this circle; it shows only in the saved picture.
    s.a.AddHighlight(highlight(daCircleCtr, { { 180, 60 }, { 210, 60 } }, RGB(200, 120, 0)));
    s.draw();
    s.image.save(test::artefactPath(QStringLiteral("annotations/attached_arrow.png")));
    const TRect box = s.a.getCommentInfo(0).Box;
    // A window of 3 by 4 pixels around the bottom left corner allows for rounding.
    EXPECT_GT(s.count(QColor(Qt::blue), QRect(box.Left - 2, box.Bottom - 1, 3, 4)), 0);
    EXPECT_EQ(s.count(QColor(Qt::blue), QRect(0, 0, 40, 40)), 0); // the stored first point is not used
}

TEST(AnnotationDraw, HighlightShapesAndFills)
{
    {
        // A rectangle uses its own fill: 1 leaves the inside bare, 0 fills it solid.
        for (int fill : { 0, 1, 2 }) {
            Sheet s;
            // Three corners are given and the fourth follows as first + third - second: (20, 20) +
            // (120, 100) - (120, 20) = (20, 100).
            s.a.AddHighlight(highlight(daRect1, { { 20, 20 }, { 120, 20 }, { 120, 100 } }, clBlue, fill));
            s.draw();
            // Starts 10 pixels inside the outline, so no outline pixel is counted.
            const int inside = s.count(QColor(Qt::blue), QRect(30, 30, 80, 60));
            if (fill == 0)
                EXPECT_EQ(inside, 80 * 60);
            else if (fill == 1)
                EXPECT_EQ(inside, 0);
            else
                EXPECT_EQ(inside, 8 * 80); // every eighth row: 32, 40, .., 88
            EXPECT_EQ(s.at(20, 60), QColor(Qt::blue)) << fill; // outline
            EXPECT_EQ(s.at(120, 100), QColor(Qt::blue)) << fill;
            EXPECT_EQ(s.at(20, 100), QColor(Qt::blue)) << fill; // the derived fourth corner
        }
    }
    {
        // Circles and polygons are hatched at 20 percent.
        Sheet s;
        s.a.AddHighlight(highlight(daCircleCtr, { { 60, 60 }, { 100, 60 } }));
        s.a.AddHighlight(highlight(daHighlightStart, { { 150, 20 }, { 230, 20 }, { 230, 140 }, { 150, 140 } }));
        s.draw();
        // The corners of this 40 by 40 square are about 28 pixels from the centre, well inside the
        // radius of 40, so the share is that of the hatching alone.
        const double circleFill = s.count(QColor(Qt::blue), QRect(40, 40, 40, 40)) / 1600.0;
        const double polygonFill = s.count(QColor(Qt::blue), QRect(160, 30, 60, 100)) / 6000.0;
        EXPECT_NEAR(circleFill, 0.2, 0.03);
        EXPECT_NEAR(polygonFill, 0.2, 0.03);
        EXPECT_EQ(s.at(100, 60), QColor(Qt::blue));
        EXPECT_EQ(s.at(20, 60), QColor(Qt::blue));
        // The radius of 40 puts the top of the circle at y = 20, so this pixel lies just outside.
        EXPECT_EQ(s.at(60, 19), PaperWhite);
    }
}

TEST(AnnotationDraw, CircleThroughThreePointsAndCollinearOnesSkipped)
{
    Sheet s;
    s.a.AddHighlight(highlight(daCircle1, { { 60, 20 }, { 100, 60 }, { 60, 100 } }));
    s.draw();
    // The three points give the centre (60, 60) and the radius 40. This pixel is opposite the
    // second point and is not itself given, so it depends on the computed circle.
    EXPECT_EQ(s.at(20, 60), QColor(Qt::blue));
    EXPECT_EQ(s.at(60, 20), QColor(Qt::blue));
    EXPECT_EQ(s.at(105, 60), PaperWhite);

    Sheet line;
    line.a.AddHighlight(highlight(daCircle1, { { 10, 10 }, { 50, 50 }, { 90, 90 } }));
    line.a.AddHighlight(highlight(daCircle1, { { 10, 10 }, { 10, 10 }, { 10, 10 } }));
    // Centre and rim coincide, so the radius is zero and at most a dot may appear.
    line.a.AddHighlight(highlight(daCircleCtr, { { 30, 30 }, { 30, 30 } }));
    line.draw();
    // Any pixel that is not white must be blue and within one pixel of (30, 30), so the two
    // circles without a solution leave no trace.
    EXPECT_EQ(line.count(PaperWhite), 240 * 160 - line.count(QColor(Qt::blue), QRect(29, 29, 3, 3)));
    EXPECT_LE(line.count(QColor(Qt::blue)), 4);
}

TEST(AnnotationDraw, SelectedHighlightKeepsItsFillAndCellAnnotationTakesTheCellColour)
{
    Sheet s;
    s.a.SelectionColor = RGB(0, 160, 0);
    s.a.SelectionRadius = 1;
    s.a.AddHighlight(highlight(daRect1, { { 20, 20 }, { 120, 20 }, { 120, 100 } }, clBlue, 0));
    s.a.TestSelection({ 20, 20 }, {});
    s.draw();
    // Selection recolours the outline; the fill below keeps the highlight's own blue.
    EXPECT_EQ(s.at(20, 60), QColor(0, 160, 0));
    EXPECT_EQ(s.at(60, 60), QColor(Qt::blue));

    Sheet cell;
    cell.a.CellAnnotation = true;
    cell.a.LineColor = clRed;
    cell.a.AddHighlight(highlight(daRect1, { { 20, 20 }, { 120, 20 }, { 120, 100 } }, clBlue, 0));
    cell.draw();
    EXPECT_EQ(cell.at(20, 60), QColor(Qt::red));
    EXPECT_EQ(cell.at(60, 60), QColor(Qt::red));
    // The cell's red is used for painting and is not written back to the stored highlight.
    EXPECT_EQ(cell.a.getHighlightInfo(0).Color, clBlue);
}

TEST(AnnotationDraw, AbsurdStoredSizesStillPaint)
{
    Sheet s;
    s.a.Zoom = 1;
    // A huge font and line width, and below them a negative font size: the draw has to finish and
    // leave some paper white.
    TCommentInfo big = comment(10, 10, { QStringLiteral("Big") }, 100000000);
    big.Width = 1000000;
    s.a.AddComment(big);
    s.a.AddComment(comment(10, 10, { QStringLiteral("tiny") }, -5));
    s.draw();
    EXPECT_GT(s.count(PaperWhite), 0);
}
