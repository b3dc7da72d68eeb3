/*
 * Checks the drawing helpers by painting into small images and reading the pixels back: point
 * markers, text markers, pens, hatch brushes and the scaling of image lists. Simple shapes are
 * compared as sets of pixel coordinates built by hand, dashes as run lengths along one row, and
 * the full symbol and hatch tables against stored golden images. The painter is ended before an
 * image is examined in nearly all of them, and expected positions follow from the marker's centre
 * plus or minus its half sizes.
 */
#include "foundation/draw_primitives.h"
#include "foundation/hatch_patterns.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "tests/golden_image.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <bit>
#include <functional>
#include <set>
#include <utility>

using namespace zorvex;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A new QImage has undefined contents, so it is filled before anything is painted on it.
QImage blank(int w, int h, QColor color = Qt::white)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Every pixel that is not Background.
Pixels ink(const QImage& image, QColor background = Qt::white)
{
    // The comparison is exact, so a faintly blended edge pixel counts as ink too and would make a
    // shape differ from its expected set.
    Pixels set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                set.insert({ x, y });
    return set;
}

// Both ends are included: hline(7, 13, 10) has seven pixels. A start beyond the end gives an empty
// set.
Pixels hline(int x0, int x1, int y)
{
    Pixels set;
    for (int x = x0; x <= x1; ++x)
        set.insert({ x, y });
    return set;
}

Pixels vline(int x, int y0, int y1)
{
    Pixels set;
    for (int y = y0; y <= y1; ++y)
        set.insert({ x, y });
    return set;
}

// Being sets, the parts may overlap. The pixel where two lines cross appears once, just as it does
// in the painted image.
Pixels unite(std::initializer_list<Pixels> parts)
{
    Pixels all;
    for (const Pixels& p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

using Marker = void (*)(QPoint, int, int, QPainter&, const QPen&);

// Paints one marker in a thin black solid pen on 24 by 24 white pixels. Centre and half sizes must
// keep it inside, because ink beyond the edge is clipped and would be missing from the result.
Pixels drawMarker(Marker marker, QPoint p, int w, int h)
{
    QImage image = blank(24, 24);
    QPainter painter(&image);
    marker(p, w, h, painter, CreateStylePen(clBlack, 1, 0));
    painter.end();
    return ink(image);
}

// Lengths of the runs of ink and of gaps along row y, starting with the first ink.
std::vector<int> runs(const QImage& image, int y)
{
    // Even positions are ink and odd ones gaps: two white, six black and two white pixels give 6,
    // 2. A row without ink gives an empty list.
    std::vector<int> lengths;
    int x = 0;
    while (x < image.width() && image.pixelColor(x, y) == Qt::white)
        ++x;
    while (x < image.width()) {
        const bool on = image.pixelColor(x, y) != Qt::white;
        int n = 0;
        // Runs on while the pixels stay on the same side as the first one, so the outer loop takes
        // turns between ink and gap.
        while (x < image.width() && (image.pixelColor(x, y) != Qt::white) == on) {
            ++n;
            ++x;
        }
        lengths.push_back(n);
    }
    return lengths;
}

} // namespace

TEST(Markers, CoverTheirPixelsWithTheFarEndPixelIncluded)
{
    // The sizes are half sizes around the centre (10, 10). A cross of 3 by 2 therefore runs from x
    // 7 to 13 and from y 8 to 12, with both ends drawn.
    const struct {
        const char* name;
        Marker marker;
        int w, h;
        Pixels expected;
    } cases[] = {
        { "cross", DrawCrossMarker, 3, 2, unite({ hline(7, 13, 10), vline(10, 8, 12) }) },
        // Half sizes 0 still mark the point itself.
        { "cross of size 0", DrawCrossMarker, 0, 0, { { 10, 10 } } },
        { "X", DrawXMarker, 2, 2,
            { { 8, 8 }, { 9, 9 }, { 10, 10 }, { 11, 11 }, { 12, 12 }, { 12, 8 }, { 11, 9 }, { 9, 11 }, { 8, 12 } } },
        { "box", DrawBoxMarker, 3, 2, unite({ hline(7, 13, 8), hline(7, 13, 12), vline(7, 8, 12), vline(13, 8, 12) }) },
        { "diamond", DrawDiamondMarker, 2, 2,
            { { 10, 8 }, { 11, 9 }, { 12, 10 }, { 11, 11 }, { 10, 12 }, { 9, 11 }, { 8, 10 }, { 9, 9 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawMarker(c.marker, QPoint(10, 10), c.w, c.h), c.expected);
    }
}

TEST(Markers, TriangleHasItsApexAtTheTopAndCircleStaysInItsBox)
{
    const Pixels triangle = drawMarker(DrawTriangleMarker, QPoint(10, 10), 4, 3);
    EXPECT_TRUE(triangle.count({ 10, 7 })); // apex
    // The base lies at y = 10 + 3 and runs from x 6 to 14, which is nine pixels.
    EXPECT_EQ(std::count_if(triangle.begin(), triangle.end(), [](auto p) { return p.second == 13; }), 9)
        << ::testing::PrintToString(triangle); // base
    for (const auto& [x, y] : triangle)
        EXPECT_TRUE(x >= 6 && x <= 14 && y >= 7 && y <= 13) << x << "," << y;

    const Pixels circle = drawMarker(DrawCircleMarker, QPoint(10, 10), 4, 3);
    // The circle is an outline, so its centre stays empty while its left and right extremes touch
    // the box.
    EXPECT_FALSE(circle.count({ 10, 10 }));
    EXPECT_TRUE(circle.count({ 6, 10 }) && circle.count({ 14, 10 }));
    for (const auto& [x, y] : circle)
        EXPECT_TRUE(x >= 6 && x <= 14 && y >= 7 && y <= 13) << x << "," << y;
}

TEST(Markers, CombinedSymbolsAreTheirTwoMarkersOverEachOther)
{
    // The triangle is a single marker. Listing it twice lets it share the table, since a set
    // united with itself does not change.
    const struct {
        int style;
        Marker first;
        Marker second;
    } cases[] = {
        { vokpsBoxCross, DrawBoxMarker, DrawCrossMarker },
        { vokpsBoxX, DrawBoxMarker, DrawXMarker },
        { vokpsCircleCross, DrawCircleMarker, DrawCrossMarker },
        { vokpsCircleX, DrawCircleMarker, DrawXMarker },
        { vokpsDiamondCross, DrawDiamondMarker, DrawCrossMarker },
        { vokpsDiamondX, DrawDiamondMarker, DrawXMarker },
        { vokpsTriangle, DrawTriangleMarker, DrawTriangleMarker },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QImage image = blank(24, 24);
        QPainter painter(&image);
        EXPECT_TRUE(DrawPointStyleMarker(c.style, QPoint(11, 11), 5, 4, painter, CreateStylePen(clBlack, 1, 0)));
        painter.end();
        EXPECT_EQ(ink(image),
            unite({ drawMarker(c.first, QPoint(11, 11), 5, 4), drawMarker(c.second, QPoint(11, 11), 5, 4) }));
    }
    // For a style without a symbol the function returns false and must leave the image untouched.
    for (int style : { static_cast<int>(vokpsCustom), 13, -1 }) {
        QImage image = blank(24, 24);
        QPainter painter(&image);
        EXPECT_FALSE(DrawPointStyleMarker(style, QPoint(11, 11), 5, 4, painter, CreateStylePen(clBlack, 1, 0)));
        painter.end();
        EXPECT_TRUE(ink(image).empty()) << style;
    }
}

TEST(Markers, AllSymbolsMatchTheGoldenImage)
{
    // Every symbol in rows of pen widths 1 and 3 and half sizes (4, 4) and (7, 4).
    QImage image = blank(12 * 22, 4 * 22);
    QPainter painter(&image);
    int row = 0;
    for (int width : { 1, 3 }) {
        for (QSize half : { QSize(4, 4), QSize(7, 4) }) {
            // The style number is also the column, and cells are 22 pixels wide with the marker in
            // the middle: style 3 in row 1 is centred at (77, 33).
            for (int style = vokpsCross; style <= vokpsDiamondX; ++style)
                DrawPointStyleMarker(style, QPoint(11 + style * 22, 11 + row * 22), half.width(), half.height(),
                    painter, CreateStylePen(RGB(0, 0, 160), width, 0));
            ++row;
        }
    }
    painter.end();
    EXPECT_TRUE(test::matchesGolden(image, QStringLiteral("point_symbols.png"), 24, 8));
}

TEST(TextMarker, EmptyTextDrawsNothing)
{
    // Grey and not white, because the text's white box would not show up on a white background.
    QImage image = blank(40, 40, Qt::gray);
    QPainter painter(&image);
    DrawTextMarker(QPoint(20, 20), 3, 3, painter, QString(), QFont(QStringLiteral("Arial"), 10), clRed, true);
    painter.end();
    EXPECT_TRUE(ink(image, Qt::gray).empty());
}

TEST(TextMarker, SitsInAWhiteBoxJustAboveThePointWithItsCross)
{
    QImage image = blank(120, 80, Qt::gray);
    QPainter painter(&image);
    // Differs from the marker's font in family and size, so the check after the call shows that
    // the painter got its own font back.
    const QFont before(QStringLiteral("DejaVu Sans"), 7);
    painter.setFont(before);
    const QFont font(QStringLiteral("Liberation Sans"), 20);
    DrawTextMarker(QPoint(30, 60), 0, 0, painter, QStringLiteral("A1"), font, clRed, true);
    EXPECT_EQ(painter.font(), before);
    painter.end();

    // The point size is taken as pixels, in bold.
    QFont used(QStringLiteral("Liberation Sans"));
    used.setPixelSize(20);
    used.setBold(true);
    const QFontMetricsF metrics(used);
    // Measured here with the same font settings, as the box is expected to fit the text's height
    // and advance width.
    const int boxHeight = qRound(metrics.height());
    const int boxWidth = qRound(metrics.horizontalAdvance(QStringLiteral("A1")));
    // The limits start reversed, so the first white pixel found sets all four of them.
    int top = 80, bottom = -1, left = 120, right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == Qt::white) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The point (30, 60) is at the box's lower left: the box starts at x 30 and its last row is
    // 59, one above the point. One pixel of tolerance covers rounding in the font metrics.
    EXPECT_NEAR(left, 30, 1);
    EXPECT_NEAR(bottom, 59, 1);
    EXPECT_NEAR(bottom - top + 1, boxHeight, 1);
    EXPECT_NEAR(right - left + 1, boxWidth, 1);

    // Red text inside the box; the cross at the point, half the box height to each side.
    int redInBox = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            redInBox += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    // Blended edges of the letters are not pure red, so a minimum number of red pixels is asked
    // for and not an exact one.
    EXPECT_GT(redInBox, 20);
    const int half = boxHeight / 2;
    // Sampled one or two pixels inside the ends of the arms and, further down, two beyond one end,
    // so rounding of the half size cannot decide the result. Row 60 is below the box, which is why
    // the pixel past the arm is grey and not white.
    EXPECT_EQ(image.pixelColor(30 + half - 2, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30 - half + 1, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 60 + half - 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30 + half + 2, 60), QColor(Qt::gray));
}

TEST(TextMarker, UnknownFamilyDrawsInArial)
{
    // A family that is installed keeps its name, so this test needs DejaVu Serif on the machine.
    EXPECT_EQ(GPFontFamily(QStringLiteral("No Such Family 7f3a")), QStringLiteral("Arial"));
    EXPECT_EQ(GPFontFamily(QString()), QStringLiteral("Arial"));
    EXPECT_EQ(GPFontFamily(QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));

    const auto draw = [](const QString& family) {
        QImage image = blank(120, 50);
        QPainter painter(&image);
        DrawTextMarker(QPoint(5, 40), 0, 0, painter, QStringLiteral("Wg"), QFont(family, 24), clBlack, false);
        return image;
    };
    EXPECT_EQ(draw(QStringLiteral("No Such Family 7f3a")), draw(QStringLiteral("Arial")));
    // Shows that the picture does depend on the family. Without it, the equality above could hold
    // for a function that ignored the name.
    EXPECT_NE(draw(QStringLiteral("DejaVu Serif")), draw(QStringLiteral("Arial")));
}

TEST(ColorToARGB, MovesTheBytesAndResolvesSystemColours)
{
    EXPECT_EQ(ColorToARGB(0x0000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorToARGB(0xFF0000), 0xFF0000FFu);
    // Red is the low byte of a TColor but the third byte of an ARGB value, so red and blue change
    // places and full alpha goes on top: 12 34 56 becomes FF 56 34 12.
    EXPECT_EQ(ColorToARGB(0x123456), 0xFF563412u);
    EXPECT_EQ(ColorToARGB(clBlack), 0xFF000000u);
    // A system colour's low byte is an index: painting it as a colour would give near-black.
    EXPECT_EQ(ColorToARGB(clWindow), QGuiApplication::palette().color(QPalette::Base).rgb());
    EXPECT_EQ(ColorToARGB(clHighlight), toQColor(clHighlight).rgb());
}

TEST(StylePen, DashPatternsFollowTheLineStyle)
{
    // Dash lengths are in units of the pen width, starting with a dash and alternating with gaps.
    // An empty pattern stands for a solid pen, which is also what numbers outside the known styles
    // get.
    const struct {
        int style;
        QList<qreal> pattern;
    } cases[] = {
        { 0, {} },
        { 1, { 6, 2, 6, 2 } },
        { 2, { 2, 2, 2, 2 } },
        { 3, { 6, 2, 2, 2 } },
        { 4, { 6, 2, 2, 2, 2, 2 } },
        { 5, {} },
        { 7, {} },
        { -1, {} },
    };
    for (const auto& c : cases) {
        const QPen pen = CreateStylePen(clRed, 3, c.style);
        EXPECT_EQ(pen.color(), QColor(Qt::red)) << c.style;
        EXPECT_EQ(pen.widthF(), 3.0);
        if (c.pattern.isEmpty()) {
            EXPECT_EQ(pen.style(), Qt::SolidLine) << c.style;
        } else {
            EXPECT_EQ(pen.style(), Qt::CustomDashLine) << c.style;
            EXPECT_EQ(pen.dashPattern(), c.pattern) << c.style;
        }
    }
    // The last argument turns the pen white, whatever colour was given, and leaves the dashes
    // alone.
    const QPen white = CreateStylePenEx(clRed, 2, 1, true);
    EXPECT_EQ(white.color(), QColor(Qt::white));
    EXPECT_EQ(white.color().alpha(), 255);
    EXPECT_EQ(white.dashPattern(), (QList<qreal> { 6, 2, 6, 2 }));
    EXPECT_EQ(CreateStylePenEx(clBlue, 2, 0, false).color(), QColor(Qt::blue));
}

TEST(StylePen, DashesAreMultiplesOfTheWidthAndStrokesEndBeforeTheirLastPixel)
{
    // Each line covers 40 pixels. Style 1 repeats every 8, giving five dashes. Style 3 repeats
    // every 12, so three rounds take 36 and the next dash is cut to 4. With width 2 the pattern
    // doubles: dashes and gaps of 2 units become 4 pixels.
    const struct {
        int width;
        int style;
        std::vector<int> runs;
    } cases[] = {
        { 1, 0, { 40 } },
        { 1, 1, { 6, 2, 6, 2, 6, 2, 6, 2, 6 } },
        { 1, 3, { 6, 2, 2, 2, 6, 2, 2, 2, 6, 2, 2, 2, 4 } },
        { 2, 2, { 4, 4, 4, 4, 4, 4, 4, 4, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QImage image = blank(50, 10);
        QPainter painter(&image);
        painter.setPen(CreateStylePen(clBlack, c.width, c.style));
        // Drawn from 0 to 40, the line inks pixels 0 to 39 because the end pixel is left out.
        painter.drawLine(0, 5, 40, 5);
        painter.end();
        EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::black));
        // The image is wider than the line, so the runs end with white. A solid line first gives
        // 40, 10 and is left with 40 once that gap is dropped.
        std::vector<int> found = runs(image, 5);
        // A trailing gap is no dash.
        if (found.size() % 2 == 0 && !found.empty())
            found.pop_back();
        EXPECT_EQ(found, c.runs);
    }
}

TEST(HatchBrush, FillNumbersMapToHatchStyles)
{
    // Fills 2 to 9 map to the number minus 2, and 10 to 53 to the number minus 1. The step between
    // them leaves room for style 8, which belongs to fill 255. Fills below 2 use style 0.
    const struct {
        int fill;
        int hatch;
    } cases[] = {
        { 0, 0 },
        { 1, 0 },
        { -7, 0 },
        { 2, 0 },
        { 9, 7 },
        { 10, 9 },
        { 53, 52 },
        { 255, 8 },
        // No hatch style answers these: they fill solid.
        { 54, -1 },
        { 254, -1 },
        { 256, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GPHatchStyleOfFill(c.fill), c.hatch) << c.fill;

    // A fill without a hatch style still gives a usable brush in the requested colour.
    for (int fill : { 54, 100, 254, 1000 }) {
        const QBrush brush = CreateGPHatchBrush(clRed, fill, false);
        EXPECT_EQ(brush.style(), Qt::SolidPattern) << fill;
        EXPECT_EQ(brush.color(), QColor(Qt::red)) << fill;
    }
    EXPECT_EQ(CreateGPSolidBrush(clBlue, false).color(), QColor(Qt::blue));
    EXPECT_EQ(CreateGPSolidBrush(clBlue, true).color(), QColor(Qt::white));
    EXPECT_EQ(MakeGPPointF(3, -4), QPointF(3, -4));
}

TEST(HatchBrush, PaintsTheForeColourOverWhatIsThere)
{
    const struct {
        int fill;
        bool white;
        QColor fore;
    } cases[] = {
        { 2, false, Qt::red }, // horizontal: rows 0 and 8 only
        { 2, true, Qt::white },
    };
    for (const auto& c : cases) {
        QImage image = blank(16, 16, Qt::blue);
        QPainter painter(&image);
        // The brush paints just the set bits of its pattern, so the blue between the lines must
        // remain. The pattern is 8 pixels high and appears twice in the 16 rows.
        painter.fillRect(image.rect(), CreateGPHatchBrush(clRed, c.fill, c.white));
        painter.end();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(image.pixelColor(x, y), (y % 8 == 0) ? c.fore : QColor(Qt::blue)) << x << "," << y;
    }
}

TEST(HatchPatterns, AreDistinctAndThePercentPatternsHaveTheirDensity)
{
    // Starting the inner loop at a + 1 compares each pair once and no pattern with itself.
    for (int a = 0; a < HatchStyleCount; ++a)
        for (int b = a + 1; b < HatchStyleCount; ++b)
            EXPECT_NE(HatchPatterns[a], HatchPatterns[b]) << a << " and " << b;

    const struct {
        int style;
        int percent;
    } percents[] = {
        { HatchStyle05Percent, 5 },
        { HatchStyle10Percent, 10 },
        { HatchStyle20Percent, 20 },
        { HatchStyle25Percent, 25 },
        { HatchStyle30Percent, 30 },
        { HatchStyle40Percent, 40 },
        { HatchStyle50Percent, 50 },
        { HatchStyle60Percent, 60 },
        { HatchStyle70Percent, 70 },
        { HatchStyle75Percent, 75 },
        { HatchStyle80Percent, 80 },
        { HatchStyle90Percent, 90 },
    };
    int previous = 0;
    for (const auto& p : percents) {
        int set = 0;
        // A pattern is 8 rows of 8 bits, so the set bits are counted out of 64. For 25 percent
        // that is 16, with one bit of tolerance.
        for (std::uint8_t row : HatchPatterns[p.style])
            set += std::popcount(row);
        EXPECT_NEAR(set, p.percent * 64 / 100.0, 1.0) << p.percent;
        EXPECT_GT(set, previous) << p.percent;
        previous = set;
    }
    // Valid styles run from 0 to HatchStyleCount - 1. Just outside that range the function returns
    // a null image.
    EXPECT_TRUE(HatchPatternImage(HatchStyleCount, 0xFF000000).isNull());
    EXPECT_TRUE(HatchPatternImage(-1, 0xFF000000).isNull());
}

TEST(HatchPatterns, TheTableMatchesTheGoldenImage)
{
    // One cell per fill number 2..53 and 255, in hatch-style order, black on white.
    std::vector<int> fills;
    for (int fill = 2; fill <= 9; ++fill)
        fills.push_back(fill);
    // Placed after 9 because fill 255 is hatch style 8. Each fill's position in the list then
    // equals its style number, which the loop below checks.
    fills.push_back(255);
    for (int fill = 10; fill <= 53; ++fill)
        fills.push_back(fill);
    // Stops the test here on a mismatch, since the loop below indexes fills up to HatchStyleCount.
    ASSERT_EQ(static_cast<int>(fills.size()), HatchStyleCount);

    QImage image = blank(8 * 26, 7 * 26);
    QPainter painter(&image);
    for (int k = 0; k < HatchStyleCount; ++k) {
        EXPECT_EQ(GPHatchStyleOfFill(fills[k]), k);
        // Eight cells to a row, 26 pixels apart with a margin of one. Style 10 is in column 2, row
        // 1 and starts at (53, 27). The 24 pixels inside hold three repeats of the pattern.
        const QRect cell((k % 8) * 26 + 1, (k / 8) * 26 + 1, 24, 24);
        painter.fillRect(cell, CreateGPHatchBrush(clBlack, fills[k], false));
    }
    painter.end();
    EXPECT_TRUE(test::matchesGolden(image, QStringLiteral("hatch_table.png"), 24, 0));
}

TEST(ScaleImageListToDPI, StretchesCentresOrLeavesTheList)
{
    // The function changes the list in place, so each case starts from a fresh one. The
    // half-transparent blue corner pixel shows where the old image ends up and whether its alpha
    // survives.
    const auto makeList = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 40));
        image.setPixelColor(15, 15, QColor(0, 0, 255, 128));
        return QList<QPixmap> { QPixmap::fromImage(image), QPixmap::fromImage(image) };
    };
    {
        // 120 / 96 = 1.25: stretched into all but the last row and column.
        QList<QPixmap> list = makeList();
        // 16 * 1.25 = 20. The picture fills positions 0 to 18, and row and column 19 stay
        // transparent.
        ScaleImageListToDPI(list, 96, 120, false);
        ASSERT_EQ(list.size(), 2);
        // Reads the second entry, to show that scaling does not stop after the first.
        const QImage out = list[1].toImage();
        EXPECT_EQ(out.size(), QSize(20, 20));
        EXPECT_EQ(out.pixelColor(0, 0), QColor(200, 30, 40));
        EXPECT_EQ(out.pixelColor(10, 18).alpha(), 255);
        EXPECT_EQ(out.pixelColor(19, 5).alpha(), 0);
        EXPECT_EQ(out.pixelColor(5, 19).alpha(), 0);
    }
    {
        // 110 / 96 is within 1.2: the old image sits unscaled in the middle, colours and alpha kept.
        QList<QPixmap> list = makeList();
        // 16 * 110 / 96 = 18.3, so the new size is 18 and the margin (18 - 16) / 2 = 1. Old pixel
        // (0, 0) moves to (1, 1) and the corner (15, 15) to (16, 16), still with alpha 128.
        ScaleImageListToDPI(list, 96, 110, false);
        const QImage out = list[0].toImage();
        EXPECT_EQ(out.size(), QSize(18, 18));
        EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(out.pixelColor(1, 1), QColor(200, 30, 40));
        EXPECT_EQ(out.pixelColor(16, 16).alpha(), 128);
        EXPECT_EQ(out.pixelColor(17, 17).alpha(), 0);
    }
    for (int out : { 96, 72 }) {
        QList<QPixmap> list = makeList();
        // The cache key identifies the pixmap's contents. If it stays the same, the entry was
        // neither replaced nor repainted, which a check of the size alone would miss. This holds
        // for an equal and for a lower output resolution.
        const qint64 key = list[0].cacheKey();
        ScaleImageListToDPI(list, 96, out, false);
        EXPECT_EQ(list[0].cacheKey(), key) << out;
        EXPECT_EQ(list[0].size(), QSize(16, 16)) << out;
    }
    {
        // No resolution to scale from: left alone.
        QList<QPixmap> list = makeList();
        ScaleImageListToDPI(list, 0, 120, false);
        EXPECT_EQ(list[0].size(), QSize(16, 16));
        QList<QPixmap> empty;
        ScaleImageListToDPI(empty, 96, 192, false);
        EXPECT_TRUE(empty.isEmpty());
    }
}

TEST(ScaleImageListToDPI, UsesTheScreenForMinusOneAndReportsOnRequest)
{
    // An output resolution of -1 is taken from this screen: 192 / 96 = 2, so 16 by 8 becomes 32 by
    // 16.
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 192 });
    QList<QPixmap> list { QPixmap(16, 8) };
    list[0].fill(Qt::green);
    QString reported;
    // The fourth argument asks for a report, and the handler receives it in place of a message box
    // and has to supply the answer.
    ScaleImageListToDPI(list, 96, -1, true,
        [&](const QString&, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int, TMsgDlgBtn, int& result,
            TSender) {
            EXPECT_EQ(type, mtInformation);
            EXPECT_EQ(buttons, mbOKOnly);
            result = mrOk;
            reported = text;
        });
    // Cleared before the checks, so the static override cannot reach later tests.
    ScreenInfo::setOverride(std::nullopt);
    EXPECT_EQ(list[0].size(), QSize(32, 16));
    // The report gives height before width, and the size from before the scaling.
    EXPECT_EQ(reported, QStringLiteral("Input ImageSize: 8 X 16\nInputDPI: 96\nOutputDPI: 192"));
}
