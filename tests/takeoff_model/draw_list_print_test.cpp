// The printed page as the engine paints it (title block, legend, takeoff, labels, the owner's
// drawing), page points through the owner, the print preview and the on-screen extents.
#include "foundation/screen_info.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/draw_list_printer.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace zorvex;

namespace {

// One takeoff point in drawing units, with the action that joins it to the point before.
struct Pt {
    TDrawAction action;
    double x;
    double y;
};

constexpr TColor CellRed = 0x0000FF; // stored colours are 0x00BBGGRR
constexpr TColor CellBlue = 0xFF0000;
// The same colours as Qt sees them, red first: CellRed, 0x0000FF, must appear on the page as (255,
// 0, 0).
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Counts exact matches, so pixels blended by antialiasing are left out; the text checks therefore
// ask for a minimum and not for an exact number. The area is clipped to the image first, and one
// that lies wholly outside counts as 0.
int count(const QImage& image, const QColor& color, QRect area)
{
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// A page that keeps the texts written on it and paints nothing else.
class TextRecorder : public QPaintDevice {
public:
    // Width and height are in pixels; Dpi serves both directions, for the logical and the physical
    // resolution alike.
    TextRecorder(int Width, int Height, int Dpi)
        : width_(Width)
        , height_(Height)
        , dpi_(Dpi)
    {
    }
    ~TextRecorder() override = default;

    // Qt asks for the engine through a const method but needs a pointer it can write through,
    // which is why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }
    // Where each text was written: the start of its baseline, in the font it was written in.
    const std::vector<std::pair<QPointF, QFont>>& places() const { return engine_.places; }

protected:
    // QPainter and QFontMetrics take the size and resolution of the page from here, so text is
    // laid out as on a real page of that dpi. The physical values equal the logical ones, and the
    // pixel ratio is 1.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt wants this ratio as a fixed-point number, so the plain 1 has to be multiplied by
            // Qt's scale.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // With all features claimed, QPainter hands texts over as text items and does not emulate
        // them with other primitives, which would leave nothing to record.
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // State changes can be ignored because each text item brings its own font.
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // Both lists grow together, so an index found in texts is valid in places too; the
            // test of labels at the sheet's edge relies on it.
            texts.append(item.text());
            places.emplace_back(at, item.font());
        }
        Type type() const override { return User; }
        QStringList texts;
        std::vector<std::pair<QPointF, QFont>> places;
    };
    int width_;
    int height_;
    int dpi_;
    mutable Engine engine_;
};

// An on-screen engine with one drawing at 100 dpi, a factor of 48 and its printer: printed at print
// scale 48 on a page of 100 pixels per inch, a drawing unit is one page pixel.
class PagePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry state is global. It is reset before and after each test so that a tolerance
        // set here does not reach other tests.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        // Fixes the screen at 96 dpi, because legend and preview sizes are derived from it and
        // would otherwise vary with the machine.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        page.fill(Qt::white);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetUnits(1);
        engine.SetFactor(48);
        engine.XRes = 100;
        engine.YRes = 100;
        engine.XAxis()->axUnits = 1;
        engine.YAxis()->axUnits = 1;
        // Feet per inch of drawing: the factor 48 divided by 12.
        engine.SetAdjFactor(4);
        printer.Font.setPixelSize(20);
        // The first number of a style is its colour: 255 is 0x0000FF, red, and 16711680 is
        // 0xFF0000, blue. The last one, 3 for Walls and 5 for Pipes, is the style number that
        // cells are given through SetStyle.
        styles.SetList.Lines
            = { QStringLiteral("[Default]=0"), QStringLiteral("  Default=0,0,0,1,1,1"), QStringLiteral("[Trades]=2"),
                  QStringLiteral("  Walls=255,0,0,1,0,3,"), QStringLiteral("  Pipes=16711680,0,0,1,0,5,") };
    }
    void TearDown() override
    {
        // The override outlives the fixture unless it is removed here.
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Makes a cell current, gives it plain attributes and replaces its points. The cell stays
    // current afterwards, so a test can go on changing it, and with several calls the last cell is
    // the current one.
    void cell(const QString& ref, TTabletAction kind, int style, TColor color, std::initializer_list<Pt> pts)
    {
        // Turns "A1" into "Sheet1!$A$1". The column is taken as one letter, so a reference such as
        // "AA1" would be split wrongly. Selecting must come first, as the setters below write to
        // the current cell.
        engine.SetSRC(QStringLiteral("Sheet1!$") + ref.left(1) + QStringLiteral("$") + ref.mid(1));
        engine.SetTabletAction(kind);
        engine.SetStyle(style);
        engine.SetLineColor(color);
        engine.SetLineWidth(1);
        engine.SetLineStyle(0);
        engine.SetFillStyle(0);
        engine.SetPointStyle(vokpsCross);
        TKroPointList* list = engine.CurrentList();
        // A test may use the same reference again, and its old points must not remain.
        list->Clear();
        for (const Pt& p : pts)
            list->AddPoint(p.action, { p.x, p.y });
    }

    // Prints at scale 48 without rotation. The origin is the drawing point that falls on the
    // page's top left corner. The painter ends with the function, so the image can be read as soon
    // as it returns.
    void printPage(int originX = 0, int originY = 0)
    {
        QPainter canvas(&page);
        printer.PrintPage(canvas, page.rect(), 48, QStringLiteral("1/4\" = 1'"), originX, originY, 100, 100, false);
    }

    // Eight and a half by eleven inches at 100 pixels per inch.
    QImage page { 850, 1100, QImage::Format_RGB32 };
    // Painter and printer hold on to the engine, so it has to be declared before them.
    TKroAdvDrawListOS engine;
    TKroDrawListOSPainter painter { engine };
    TKroDrawListPrinter printer { engine, painter };
    TKroCustomStyleSet styles;
};

} // namespace

TEST(TitleBlock, IsSevenAndAHalfInchesWideOnPagesWiderThanEightInches)
{
    // 5100 / 600 is 8.5 inches, so the block is 7.5 × 600 = 4500 wide and ends at the right edge:
    // x = 5100 - 4500 = 600. It is one inch high at the foot of the page.
    EXPECT_EQ(TKroDrawListPrinter::TitleBlockRect(QRect(0, 0, 5100, 6600), 600, 600), QRect(600, 6000, 4500, 600));
    // Exactly 8 inches is not yet wider than 8, so the block takes the full width.
    EXPECT_EQ(TKroDrawListPrinter::TitleBlockRect(QRect(0, 0, 4800, 6600), 600, 600), QRect(0, 6000, 4800, 600));
    EXPECT_EQ(TKroDrawListPrinter::TitleBlockRect(QRect(0, 0, 10200, 6600), 600, 600), QRect(5700, 6000, 4500, 600));
}

TEST_F(PagePrint, TheTitleBlockIsFourBoxedRowsWithTheLastOneSplitInThree)
{
    engine.ReportTitle1 = QStringLiteral("Job:");
    engine.Job = QStringLiteral("Tower");
    engine.ReportTitle2 = QStringLiteral("Location:");
    engine.ReportTitle3 = QStringLiteral("Measurement:");
    printPage();
    // 100 pixels per inch: the block runs from x = 100 to 849 and from y = 1000 to 1099 in rows of 25.
    for (const int y : { 1000, 1025, 1050, 1075 }) {
        EXPECT_EQ(page.pixelColor(500, y), Black) << y;
        EXPECT_EQ(page.pixelColor(99, y), White) << y;
    }
    EXPECT_EQ(page.pixelColor(100, 1012), Black);
    EXPECT_EQ(page.pixelColor(849, 1012), Black);
    // Columns at a quarter and three quarters of the block, in the last row only.
    EXPECT_EQ(page.pixelColor(287, 1090), Black);
    EXPECT_EQ(page.pixelColor(663, 1090), Black);
    // Same column one row higher, where no divider may be drawn.
    EXPECT_EQ(page.pixelColor(287, 1062), White);
    // Some text is written in each row; nothing is outside the block.
    for (const int y : { 1001, 1026, 1051, 1076 })
        EXPECT_GT(150 * 23 - count(page, White, QRect(102, y, 150, 23)), 20) << y;
    // No cell was set up and borders are off, so everything above the block has to stay white.
    EXPECT_EQ(count(page, White, QRect(0, 0, 850, 1000)), 850 * 1000);
}

TEST_F(PagePrint, BordersRunAlongThePageEdge)
{
    engine.PrintBorders = true;
    printPage();
    for (const QPoint p : { QPoint(0, 500), QPoint(849, 500), QPoint(400, 0), QPoint(400, 1099) })
        EXPECT_EQ(page.pixelColor(p), Black) << p.x() << "," << p.y();
    // The border is a single pixel wide: the column next to it is white again.
    EXPECT_EQ(page.pixelColor(1, 500), White);
}

TEST_F(PagePrint, LegendShowsEachStyleAndKindOnce)
{
    // A1 and A2 share style and kind and give one row. A4 and A5 differ in their action, but
    // continuous and sectioned lines are the same kind in the legend, so they give one row too.
    cell(QStringLiteral("A1"), taCount, 3, CellRed, { { daPoint, 10, 10 } });
    cell(QStringLiteral("A2"), taCount, 3, CellRed, { { daPoint, 20, 10 } });
    cell(QStringLiteral("A3"), taArea, 3, CellRed, { { daMove, 0, 0 }, { daLine, 9, 0 }, { daClose, 0, 9 } });
    cell(QStringLiteral("A4"), taContLine, 5, CellBlue, { { daMove, 0, 0 }, { daLine, 9, 0 } });
    cell(QStringLiteral("A5"), taSecLine, 5, CellBlue, { { daMove, 0, 0 }, { daLine, 9, 0 } });
    const int current = engine.DrawingListOS().celllist()->CellIndex();
    // Each row is the style followed by the kind: 0 for counts, 1 for lines, 2 for areas.
    EXPECT_EQ(printer.LegendRows(), (std::vector<TKroLegendRow> { { 3, 0 }, { 3, 2 }, { 5, 1 } }));
    // Collecting the rows visits other cells, so the current one has to be put back.
    EXPECT_EQ(engine.DrawingListOS().celllist()->CellIndex(), current);
}

TEST_F(PagePrint, LegendRowsStartWhereTheLocationSays)
{
    cell(QStringLiteral("A1"), taArea, 3, CellRed, { { daMove, 0, 0 }, { daLine, 9, 0 }, { daClose, 0, 9 } });
    cell(QStringLiteral("A2"), taContLine, 5, CellBlue, { { daMove, 0, 0 }, { daLine, 9, 0 } });
    engine.SetStyleControl(&styles);
    // Selects a style other than the first one printed, so that a selection left behind by the
    // legend would be noticed.
    styles.SetStyleIndex(5);
    // A 20-pixel font on a 96-dpi screen: swatches of 30 pixels, rows 34 apart.
    struct Case {
        int location;
        bool fullPage;
        QPoint areaSwatch; // inside the first row's swatch (the red area sample)
        QPoint lineSwatch; // on the second row's line sample
        QPoint name; // where the first row's name is written
    };
    // Locations 0 and 1 are the left corners, 2 and 3 the right ones, with the name on the inner
    // side of the swatch. At the bottom (1 and 3) the rows run upwards, so the second row's y is
    // the smaller one. With fullPage the legend is centred and the location does not matter.
    const Case cases[] = {
        { 0, false, QPoint(23, 19), QPoint(23, 52), QPoint(60, 15) },
        { 2, false, QPoint(827, 19), QPoint(827, 52), QPoint(790, 15) },
        { 1, false, QPoint(23, 1081), QPoint(23, 1046), QPoint(60, 1077) },
        { 3, false, QPoint(827, 1081), QPoint(827, 1046), QPoint(790, 1077) },
        { 0, true, QPoint(425, 49), QPoint(425, 82), QPoint(470, 45) },
    };
    for (const Case& c : cases) {
        page.fill(Qt::white);
        engine.StyleLegendLocation = c.location;
        {
            // The painter has its own scope because it must be finished before the pixels are
            // read.
            QPainter canvas(&page);
            QFont font = canvas.font();
            font.setPixelSize(20);
            canvas.setFont(font);
            printer.PrintStyles(canvas, page.rect(), c.fullPage);
        }
        EXPECT_EQ(page.pixelColor(c.areaSwatch), Red) << c.location;
        EXPECT_EQ(page.pixelColor(c.lineSwatch), Blue) << c.location;
        // The name is written in the colour of its style. A few pure red pixels near its expected
        // place are enough, as most glyph edges are blended.
        EXPECT_GT(count(page, Red, QRect(c.name - QPoint(12, 12), c.name + QPoint(12, 12))), 3) << c.location;
    }
    // The style set keeps its selection.
    EXPECT_EQ(styles.StyleIndex(), 5);
}

TEST_F(PagePrint, TheLegendIsAPageOfItsOwnWhenNeitherDrawingNorTakeoffIsPrinted)
{
    cell(QStringLiteral("A1"), taArea, 3, CellRed, { { daMove, 0, 0 }, { daLine, 9, 0 }, { daClose, 0, 9 } });
    engine.SetStyleControl(&styles);
    engine.PrintStyleLegend = true;
    engine.SecondPage = true;
    // With the takeoff off, the red area itself is not printed, so any red on the page comes from
    // the legend.
    engine.PrintTakeoff = false;
    printPage();
    // Centred: the swatch of a 20-pixel font (30 pixels) at x = 410, the first row at y = 34.
    EXPECT_EQ(page.pixelColor(425, 49), Red);
    // Without a style set there is nothing to name the rows with, and no legend is printed even
    // though it is asked for.
    engine.SetStyleControl(nullptr);
    page.fill(Qt::white);
    printPage();
    EXPECT_EQ(count(page, Red, page.rect()), 0);
}

TEST_F(PagePrint, CellsPrintInTheirColourOrBlackOnATwoColourPrinter)
{
    cell(QStringLiteral("A1"), taArea, 3, CellRed,
        { { daMove, 100, 100 }, { daLine, 300, 100 }, { daLine, 300, 200 }, { daClose, 100, 200 } });
    cell(QStringLiteral("A2"), taCount, 3, CellBlue, { { daPoint, 500, 150 } });
    engine.FirstPage = true;
    struct Case {
        int colors;
        QColor area;
        QColor count;
    };
    // -1 and 256 both keep the cells' own colours; 2 turns them black.
    for (const Case& c : { Case { -1, Red, Blue }, Case { 256, Red, Blue }, Case { 2, Black, Black } }) {
        page.fill(Qt::white);
        engine.PrinterColors = c.colors;
        printPage();
        // (200, 150) is well inside the area, so this checks the fill and not the outline.
        EXPECT_EQ(page.pixelColor(200, 150), c.area) << c.colors;
        // The cross of a width-1 count at 100 pixels per inch: arms (1 + 1) × 100 div 32 = 6 long.
        EXPECT_EQ(page.pixelColor(505, 150), c.count) << c.colors;
        EXPECT_EQ(page.pixelColor(508, 150), White) << c.colors;
    }
}

TEST_F(PagePrint, TheDrawingOriginAndTheRotationPlacePointsOnThePage)
{
    cell(QStringLiteral("A1"), taCount, 3, CellBlue, { { daPoint, 1100, 1050 } });
    printPage(1000, 1000);
    // The origin is subtracted from the point: 1100 - 1000 = 100 and 1050 - 1000 = 50.
    EXPECT_EQ(page.pixelColor(100, 50), Blue);
    // A quarter turn: (x, y) goes to (y, page height - x).
    page.fill(Qt::white);
    {
        QPainter canvas(&page);
        printer.PrintPage(canvas, page.rect(), 48, QString(), 1000, 1000, 100, 100, true);
    }
    // The origin is taken off before the turn, so (100, 50) becomes (50, 1100 - 100).
    EXPECT_EQ(page.pixelColor(50, 1100 - 100), Blue);
}

TEST_F(PagePrint, MeasurementLabelsSitOnWhiteBoxesAtEachPartialResult)
{
    cell(QStringLiteral("A1"), taContLine, 3, CellRed, { { daMove, 100, 300 }, { daLine, 500, 300 } });
    engine.PrintMeasure = true;
    bool ownerCalled = false;
    // Printing calculates the partial results that would normally be reported here. The owner must
    // not be called for them, yet its handler has to be in place again afterwards.
    engine.OnSubCalculation = [&](TSender) { ownerCalled = true; };
    printPage();
    EXPECT_FALSE(ownerCalled);
    ASSERT_TRUE(engine.OnSubCalculation);
    const QString text = engine.digSubTotalString();
    ASSERT_FALSE(text.isEmpty());
    // Half the label's width, measured with the printer's font at the resolution of the page.
    const int w = QFontMetrics(printer.Font, &page).horizontalAdvance(text) / 2;
    // The line runs on under the label only at its ends.
    EXPECT_EQ(page.pixelColor(150, 300), Red);
    // One pixel left of the text the red line is already covered, so the white box is a little
    // wider than the text. The label is centred at x = 300, midway between 100 and 500.
    EXPECT_EQ(page.pixelColor(300 - w - 1, 300), White);
    EXPECT_GT(count(page, Red, QRect(300 - w, 290, 2 * w, 20)), 10);
}

// A label centred on a takeoff at the edge of the sheet would run across the frame or under the
// title block (whose top is one inch above the page's foot): it slides inward until it lies whole
// a point clear of them, and stays centred along the edge.
TEST_F(PagePrint, ALabelAtTheEdgeOfTheSheetIsWrittenWholeInsideTheFrame)
{
    // The offending takeoffs lie 3 pixels from the first or last pixel of the page, or 4 above the
    // title block at y = 1000. The last case is the control: nothing is near, so nothing may move.
    const struct {
        const char* edge;
        Pt from;
        Pt to;
        bool atEdge;
    } cases[] = {
        { "left", { daMove, 3, 300 }, { daLine, 3, 500 }, true },
        { "right", { daMove, 846, 300 }, { daLine, 846, 500 }, true },
        { "top", { daMove, 300, 3 }, { daLine, 500, 3 }, true },
        { "above the title block", { daMove, 300, 996 }, { daLine, 500, 996 }, true },
        { "nowhere near an edge", { daMove, 300, 400 }, { daLine, 500, 400 }, false },
    };
    // The frame occupies pixel 0 and pixel 849 and the block starts at 1000; this rectangle leaves
    // a small gap to each.
    const QRectF inside(QPointF(2, 2), QPointF(848, 999));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        // The same cell serves every case; cell() empties its list first.
        cell(QStringLiteral("A1"), taContLine, 3, CellRed, { c.from, c.to });
        engine.PrintMeasure = true;
        // Recording the text gives its exact position, which pixels would only show approximately.
        TextRecorder sheet(850, 1100, 100);
        {
            QPainter canvas(&sheet);
            printer.PrintPage(canvas, QRect(0, 0, 850, 1100), 48, QString(), 0, 0, 100, 100, false);
        }
        // After printing, the engine still holds the string of the last partial result, which is
        // the one written as the label.
        const QString label = engine.digSubTotalString();
        const auto written = std::find(sheet.texts().begin(), sheet.texts().end(), label);
        ASSERT_NE(written, sheet.texts().end()) << sheet.texts().join(QLatin1Char('|')).toStdString();
        const auto& [at, font] = sheet.places()[std::size_t(written - sheet.texts().begin())];
        const QFontMetricsF metrics(font, &sheet);
        // Text is placed by its baseline, so the top of its box is one ascent higher.
        const QRectF text(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(label), metrics.height());
        EXPECT_TRUE(inside.contains(text))
            << text.left() << "," << text.top() << " to " << text.right() << "," << text.bottom();
        // Along the edge it stays centred on its point; off the edge it goes no further than it
        // must, to just inside the frame.
        const QPointF shift = text.center() - QPointF((c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2);
        const bool vertical = c.from.x == c.to.x;
        // A label may slide away from the edge but not along it; 1.5 allows for rounding to whole
        // pixels.
        EXPECT_LE(std::abs(vertical ? shift.y() : shift.x()), 1.5);
        if (c.atEdge) {
            // The smallest distance to any side. It has to be small, or the label was pushed
            // further than needed.
            const double gap = std::min({ text.left() - inside.left(), inside.right() - text.right(),
                text.top() - inside.top(), inside.bottom() - text.bottom() });
            EXPECT_LE(gap, 4);
        } else {
            EXPECT_LE(std::abs(vertical ? shift.x() : shift.y()), 1.5);
        }
    }
}

// The owner (a print preview) has set the factors of its print scale, 96, on a drawing of 100 dpi;
// each cell is measured at its own scale all the same, on the page and in the screen preview, and
// the owner's factors are back afterwards.
TEST_F(PagePrint, LabelsStateTheCellsQuantityWhateverTheScaleItIsPrintedAt)
{
    struct Case {
        const char* name;
        TTabletAction kind;
        int units;
        double factor;
        double factorY; // 0: a single scale
        std::vector<Pt> points;
        QString label;
    };
    // At 100 dpi this is 2 inches wide and 1 inch high, and the line below is 4 inches long.
    const std::vector<Pt> rectangle = { { daMove, 100, 100 }, { daLine, 300, 100 }, { daLine, 300, 200 },
        { daLine, 100, 200 }, { daClose, 100, 100 } };
    const std::vector<Pt> line = { { daMove, 100, 300 }, { daLine, 500, 300 } };
    // The expected label follows from the cell's factor and not from the 96 it is printed at: 2 ×
    // 4 by 1 × 4 feet is 32, while 8 feet to the inch would give 16 × 8 = 128. The dual-scale area
    // is 2 × 8 by 1 × 16 = 256.
    const Case cases[] = {
        // 2 by 1 inches at 1/4" = 1'-0": 8 by 4 feet (128.00 at the print scale).
        { "area", taArea, 1, 48, 0, rectangle, QStringLiteral("32.00") },
        // 4 inches at 1/4" = 1'-0" (32.00 at the print scale).
        { "length", taContLine, 1, 48, 0, line, QStringLiteral("16.00") },
        // 2 inches at 1/8" = 1'-0" horizontally, 1 inch at 1/16" = 1'-0" vertically.
        { "dual-scale area", taArea, 1, 96, 192, rectangle, QStringLiteral("256.00") },
        // 4 centimetres at 1:50 are 2 metres.
        { "metric length", taContLine, 2, 50, 0, line, QStringLiteral("2.00") },
        // A cell without a scale is measured with what the owner set.
        { "unscaled length", taContLine, 1, 0, 0, line, QStringLiteral("32.00") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New objects hide the fixture's own, so no setting of one case carries over into the
        // next.
        TKroAdvDrawListOS engine;
        TKroDrawListOSPainter painter { engine };
        TKroDrawListPrinter printer { engine, painter };
        printer.Font.setPixelSize(20);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.SetTabletAction(c.kind);
        engine.SetLineColor(CellRed);
        engine.SetUnits(c.units);
        engine.SetFactor(c.factor);
        // Has to come before the Y factors, because SetAdjFactorY has no effect while the scale is
        // single.
        engine.SetDualScale(c.factorY > 0);
        engine.SetFactorY(c.factorY > 0 ? c.factorY : c.factor);
        for (const Pt& p : c.points)
            engine.CurrentList()->AddPoint(p.action, { p.x, p.y });
        engine.XRes = 100;
        engine.YRes = 100;
        engine.XAxis()->axUnits = c.units;
        engine.YAxis()->axUnits = c.units;
        // Centimetres in a metre or inches in a foot. The owner's factor for a print scale of 96
        // is thus 96 / 12 = 8 feet per inch, the value the unscaled case is measured with: 4 × 8 =
        // 32.
        const double divisor = c.units == 2 ? 100 : 12;
        engine.SetAdjFactor(96 / divisor);
        engine.SetAdjFactorY(96 / divisor);
        engine.PrintMeasure = true;

        TextRecorder page(850, 1100, 100);
        {
            QPainter canvas(&page);
            printer.PrintPage(canvas, QRect(0, 0, 850, 1100), 96, QStringLiteral("1/8\" = 1'"), 0, 0, 100, 100, false);
        }
        // The title block writes texts as well, so the label is looked for among them and must
        // occur exactly once.
        EXPECT_EQ(page.texts().count(c.label), 1) << page.texts().join(QLatin1Char('|')).toStdString();

        TextRecorder screen(600, 600, 96);
        engine.SetLinkedControl(&screen);
        // Maps drawing units straight to screen pixels, dropping fractions.
        engine.OnGetScaledPoint = [](double x, double y, bool, QPoint& p, TSender) {
            p = QPoint(static_cast<int>(x), static_cast<int>(y));
        };
        {
            QPainter canvas(&screen);
            engine.SetDrawCanvas(&canvas);
            engine.NewPreview(false);
            // The engine keeps the canvas as a pointer, so it is cleared before the painter goes
            // out of scope.
            engine.SetDrawCanvas(nullptr);
        }
        // The preview has no title block: the label is the only text.
        EXPECT_EQ(screen.texts(), QStringList { c.label });

        // Measuring at the cell's scale replaces these factors for a time; the owner must find its
        // own again.
        EXPECT_DOUBLE_EQ(engine.AdjFactor(), 96 / divisor);
        EXPECT_DOUBLE_EQ(engine.AdjFactorY(), 96 / divisor);
    }
}

TEST_F(PagePrint, TheOwnerPrintsTheDrawingAndMayMoveTheView)
{
    cell(QStringLiteral("A1"), taCount, 3, CellBlue, { { daPoint, 20, 30 } });
    engine.PrintDrawing = true;
    std::vector<QString> calls;
    // Origin and view are passed by reference. What the owner writes into them decides where the
    // takeoff goes, so the drawing has to be printed before the takeoff.
    engine.OnPrintDrawing = [&](QPainter* canvas, int width, int height, double pixelX, double pixelY, bool rotate,
                                double& originX, double& originY, QRect& view, TSender) {
        calls.push_back(QStringLiteral("%1x%2 %3 %4 %5 %6,%7 %8")
                            .arg(width)
                            .arg(height)
                            .arg(pixelX)
                            .arg(pixelY)
                            .arg(rotate)
                            .arg(originX)
                            .arg(originY)
                            .arg(view.height()));
        canvas->fillRect(QRect(0, 0, 40, 40), Qt::green);
        view.translate(200, 100);
        originX = 10;
    };
    printPage(0, 0);
    ASSERT_EQ(calls.size(), 1u);
    // The view is 1000 high because the one-inch title block is taken off the page's 1100. One
    // drawing pixel is one page pixel in both directions, there is no rotation, and the origin is
    // still 0,0.
    EXPECT_EQ(calls[0], "850x1100 1 1 0 0,0 1000");
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::green));
    // The takeoff follows the view and the origin the owner chose.
    EXPECT_EQ(page.pixelColor(200 + 10, 100 + 30), Blue);
    // The owner's origin holds for this print and is not kept in the engine.
    EXPECT_EQ(engine.MinX, 0);
}

TEST(PagePrintN, TheWindowsEngineAsksItsOwnerForPagePoints)
{
    GKernel::ResetGeomState();
    TKroAdvDrawListN engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
    engine.SetFactor(48);
    engine.XRes = 100;
    engine.YRes = 100;
    engine.SetTabletAction(taCount);
    engine.CurrentList()->AddPoint(daPoint, { 1020, 1030 });
    QImage page(200, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter canvas(&page);
    // This engine cannot place points by itself; without a handler printing fails instead of
    // putting them somewhere wrong.
    EXPECT_THROW(
        engine.Printer().PrintPage(canvas, page.rect(), 48, QString(), 1000, 1000, 100, 100, false), eMyException);
    std::vector<TKroRealPoint> asked;
    engine.OnGetRasterPoint = [&](int& x, int& y, double dwgX, double dwgY, TSender) {
        asked.push_back({ dwgX, dwgY });
        x = 5;
        y = 6;
    };
    engine.Printer().PrintPage(canvas, page.rect(), 48, QString(), 1000, 1000, 100, 100, false);
    ASSERT_FALSE(asked.empty());
    // The handler gets plain drawing coordinates. The origin of 1000 has not been subtracted, so
    // the owner has to account for it.
    EXPECT_EQ(asked[0], (TKroRealPoint { 1020, 1030 }));
    // CAD drawings use a handler of their own. The raster handler is still assigned here but is
    // not used in its place.
    engine.IsCAD = true;
    try {
        engine.Printer().PrintPage(canvas, page.rect(), 48, QString(), 0, 0, 100, 100, false);
        FAIL();
    } catch (const eMyException& e) {
        EXPECT_EQ(e.message(), "OnGetCADPoint event not assigned");
    }
    GKernel::ResetGeomState();
}

TEST_F(PagePrint, PreviewPaintsInPrintUnitsWithTheStylesOfTheSet)
{
    cell(QStringLiteral("A1"), taContLine, 3, CellBlue, { { daMove, 20, 100 }, { daLine, 180, 100 } });
    // cell() sets the width to 1, so it is changed afterwards, for the cell just made.
    engine.SetLineWidth(2);
    cell(QStringLiteral("A2"), taCount, 3, CellBlue, { { daPoint, 150, 160 } });
    engine.SetLineWidth(2);
    QImage screen(200, 200, QImage::Format_RGB32);
    screen.fill(Qt::white);
    engine.SetLinkedControl(&screen);
    engine.OnGetScaledPoint
        = [](double x, double y, bool, QPoint& p, TSender) { p = QPoint(static_cast<int>(x), static_cast<int>(y)); };
    // Sizes are scaled by this over the screen's 96 dpi, so that the preview shows widths as they
    // will be in print.
    engine.PrintUnitLength = 192; // a 96-dpi screen standing for 192 printer pixels per inch
    engine.NumberPoints = true;
    {
        QPainter canvas(&screen);
        engine.SetDrawCanvas(&canvas);
        engine.NewPreview(false);
        engine.SetDrawCanvas(nullptr);
    }
    // Lines 2 × 192 / 96 = 4 pixels wide; count symbols (192 / 8) × 1.5 × 2 = 72 half-size.
    EXPECT_EQ(count(screen, Blue, QRect(40, 90, 1, 20)), 4);
    EXPECT_EQ(screen.pixelColor(150 - 70, 160), Blue);
    EXPECT_EQ(screen.pixelColor(150 - 75, 160), White);
    EXPECT_EQ(screen.pixelColor(150, 160 - 70), Blue);
    EXPECT_EQ(screen.pixelColor(150, 160 - 75), White);
    // Preview mode, point numbers and the enlarged widths last only as long as the painting; the
    // cell still has its width of 2.
    EXPECT_TRUE(engine.NumberPoints);
    EXPECT_FALSE(painter.PreviewMode);
    EXPECT_EQ(engine.GetLineWidth(), 2);

    // With styles the cells take their style's attributes.
    engine.SetStyleControl(&styles);
    engine.UseStyles = true;
    screen.fill(Qt::white);
    {
        QPainter canvas(&screen);
        engine.SetDrawCanvas(&canvas);
        engine.NewPreview(false);
        engine.SetDrawCanvas(nullptr);
    }
    // The cell was stored blue, but style 3 is red and wins once styles are in use.
    EXPECT_EQ(screen.pixelColor(40, 100), Red);
    // The style's colour also ends up in the current cell itself and not just on the screen.
    EXPECT_EQ(engine.DrawingListOS().celllist()->LineColor(), CellRed);
}

TEST(OnScreenExtents, GrowOutwardOnBothSidesOfZero)
{
    TKroAdvDrawListN engine;
    // The size of the linked control matters: its 800 pixels set the width of the first extents.
    QImage box(800, 600, QImage::Format_RGB32);
    engine.SetLinkedControl(&box);
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.dxf"), 1, 4, 4);
    engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    engine.AddPoint(1000, 50, daMove);
    // The first point sets both ends: the minimum is 20 percent below it, 1000 × 0.8 = 800, and
    // the maximum one box width further, 800 + 800 = 1600.
    EXPECT_EQ(cells.MaxX(), 1600);
    EXPECT_EQ(cells.MinX(), 800);
    engine.AddPoint(2000, 50, daLine);
    // 2000 exceeds 1600, so the maximum moves to 10 percent beyond the point.
    EXPECT_EQ(cells.MaxX(), 2200);

    // A CAD drawing below and left of its origin.
    TKroAdvDrawListN cad;
    cad.SetLinkedControl(&box);
    cad.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\site.dxf"), 1, 4, 4);
    cad.SetSRC(QStringLiteral("Sheet1!$A$2"));
    TKroCellListOS& other = *cad.DrawingListOS().celllist();
    cad.AddPoint(-1000, -300, daMove);
    // For a negative point, outward means a larger magnitude at the minimum: -1000 × 1.2 = -1200,
    // and one box width on is -400.
    EXPECT_EQ(other.MaxX(), -400);
    EXPECT_EQ(other.MinX(), -1200);
    cad.AddPoint(-100, -300, daLine);
    // A negative maximum has to shrink towards zero to lie beyond the point: -100 × 0.9 = -90.
    // Multiplying by 1.1 would give -110 and leave the point outside.
    EXPECT_EQ(other.MaxX(), -90);
    cad.AddPoint(-2000, -300, daLine);
    // At the minimum the factor is 1.1 for negative values, and likewise for Y below.
    EXPECT_EQ(other.MinX(), -2200);
    cad.AddPoint(-2000, -1000, daLine);
    EXPECT_EQ(other.MinY(), -1100);
}

TEST_F(PagePrint, BasePreviewFitsThePrintCellsAndKeepsTheirExtents)
{
    cell(QStringLiteral("A1"), taContLine, 3, CellBlue, { { daMove, 0, 0 }, { daLine, 100, 100 } });
    cell(QStringLiteral("A2"), taContLine, 3, CellBlue, { { daMove, 100, 0 }, { daLine, 400, 200 } });
    TKroCellListOS& cells = *engine.DrawingListOS().celllist();
    // A value the preview would not arrive at by itself, which shows later that the cell's extents
    // were not overwritten.
    cells.SetMinX(-5);
    // No cell was made for B9, so the fit comes from A1 and A2 alone: 400 wide and 200 high
    // together.
    QStringList refs { QStringLiteral("Sheet1!$A$1"), QStringLiteral("Sheet1!$A$2"), QStringLiteral("B9") };
    // The engine is given a pointer, so the list has to live as long as the preview uses it.
    engine.PrintCells = &refs;
    QImage screen(200, 100, QImage::Format_RGB32);
    screen.fill(Qt::white);
    engine.SetLinkedControl(&screen);
    engine.OrgY = 100; // drawing Y downwards from the top of the device
    {
        QPainter canvas(&screen);
        engine.SetDrawCanvas(&canvas);
        // The styled engine previews through NewPreview only; the printer holds the base preview.
        engine.Preview();
        EXPECT_EQ(count(screen, Blue, screen.rect()), 0);
        printer.Preview();
        engine.SetDrawCanvas(nullptr);
    }
    // The cells fill at most 95 percent of the device, and the tighter direction decides. Both
    // give 0.475 here.
    EXPECT_DOUBLE_EQ(engine.DrawScale, std::min(0.95 * 200 / 400, 0.95 * 100 / 200));
    // A2, the last cell made, is current again after the preview has gone through the others.
    EXPECT_EQ(cells.CellIndex(), 1);
    EXPECT_EQ(cells.MinX(), -5);
    EXPECT_GT(count(screen, Blue, screen.rect()), 50);
}

TEST(SelectionMarks, AreOverlayStateThatASecondMarkTakesAway)
{
    GKernel::ResetGeomState();
    TKroAdvDrawListN engine;
    int changes = 0;
    engine.Painter().OnOverlayChange = [&](TSender) { ++changes; };
    engine.DrawSelectedLine(QPoint(10, 20), QPoint(90, 20));
    // A selected point leaves no mark and raises no change; the one mark and the one notification
    // below are the line's.
    engine.DrawSelectedPoint(QPoint(5, 5));
    ASSERT_EQ(engine.SelectedMarks().size(), 1u);
    EXPECT_EQ(changes, 1);
    const std::vector<TKroOverlayLine> lines = engine.Painter().OverlayLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (TKroOverlayLine { QLine(10, 20, 90, 20), engine.SelectionColor, 3 }));

    // Painted three pixels wide, inverting what lies below.
    QImage screen(100, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter canvas(&screen);
        // The overlay is kept apart from the page and painted on request, so marks can be removed
        // without redrawing what is under them.
        engine.Painter().PaintOverlay(canvas);
    }
    // SelectionColor is 0xFFFF00 in blue, green, red order, which is cyan. Inverting white with it
    // leaves (255, 0, 0).
    const QColor inverted(255 - 0, 255 - 255, 255 - 255); // white less cyan
    EXPECT_EQ(count(screen, inverted, QRect(50, 0, 1, 40)), 3);

    // Marking the same line again removes it, as inverting twice would on the screen, and the
    // owner is notified of that as well.
    engine.DrawSelectedLine(QPoint(10, 20), QPoint(90, 20));
    EXPECT_TRUE(engine.SelectedMarks().empty());
    EXPECT_EQ(changes, 2);
    GKernel::ResetGeomState();
}

TEST(SelectionMarks, ArcsFollowTheirCircleAndCurvesTheirControlPoints)
{
    GKernel::ResetGeomState();
    GKernel::SetGeomTolerance(1e-12);
    TKroAdvDrawListOS engine;
    engine.DrawSelectedArc(QPoint(0, 0), QPoint(50, 50), QPoint(100, 0));
    ASSERT_EQ(engine.SelectedMarks().size(), 1u);
    // Refers to a mark inside the engine, so it must not be read after ClearSelectedMarks.
    const std::vector<QPoint>& arc = engine.SelectedMarks()[0];
    ASSERT_GT(arc.size(), 4u);
    EXPECT_EQ(arc.front(), QPoint(0, 0));
    EXPECT_EQ(arc.back(), QPoint(100, 0));
    // The three points lie on a circle around (50, 0) with radius 50. One pixel of tolerance
    // covers the rounding to whole coordinates.
    for (const QPoint& p : arc)
        EXPECT_NEAR(std::hypot(p.x() - 50, p.y()), 50, 1.0) << p.x() << "," << p.y();
    // Both halves of the circle join the same ends; a high y shows that the arc goes through the
    // middle point.
    EXPECT_TRUE(std::any_of(arc.begin(), arc.end(), [](QPoint p) { return p.y() > 45; }));

    engine.ClearSelectedMarks();
    // Points in a straight line have no circle, so the mark falls back to the three points
    // themselves.
    engine.DrawSelectedArc(QPoint(0, 0), QPoint(50, 0), QPoint(100, 0));
    EXPECT_EQ(engine.SelectedMarks()[0], (std::vector<QPoint> { { 0, 0 }, { 50, 0 }, { 100, 0 } }));

    // Clears the old mark first; otherwise index 0 would still be the previous one.
    engine.ClearSelectedMarks();
    const QPoint bezier[4] = { { 0, 0 }, { 0, 90 }, { 90, 90 }, { 90, 0 } };
    engine.DrawSelectedCurve(bezier, 4);
    const std::vector<QPoint>& curve = engine.SelectedMarks()[0];
    EXPECT_EQ(curve.front(), QPoint(0, 0));
    EXPECT_EQ(curve.back(), QPoint(90, 0));
    // Half way along, the curve is at three quarters of its control points' height.
    EXPECT_TRUE(std::find(curve.begin(), curve.end(), QPoint(45, 68)) != curve.end());
    GKernel::ResetGeomState();
}
