/*
 * Checks how the mouse snaps to points of PDF entities, from the bare cell grid up to a viewer
 * showing a page. The grid tests write entries into TKroSnapMatrix and compare its nearest hit
 * with answers worked by hand or with PlainGrid, a slow cell-by-cell search. The viewer tests
 * build a LayeredPage, whose constructor writes a PDF, loads it and shows it; snapNear then turns
 * a drawing point into a nearby mouse position and queries the viewer. After a change of screen
 * resolution or takeoff mode the tests mark the matrix invalid before they query again.
 */
#include "foundation/screen_info.h"
#include "tests/pdf_library_fixtures.h"
#include "tests/test_support.h"
#include "tests/viewers/viewer_fixtures.h"
#include "viewers/snap_matrix.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>
#include <random>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// The per-pixel grid as first specified: one cell per pixel, a square search, the first nearest
// in column-major order.
class PlainGrid {
public:
    PlainGrid(int cols, int rows, int radius)
        : cols_(cols)
        , rows_(rows)
        , radius_(radius)
        , cells_(std::size_t(cols) * rows)
    {
    }
    // Writes outside the grid are dropped, so the random test may aim past the edges. A later
    // write to a cell replaces the earlier one.
    void set(int c, int r, const TKroSnapMatrixEntry& e)
    {
        if (c >= 0 && r >= 0 && c < cols_ && r < rows_)
            cells_[std::size_t(c) + std::size_t(r) * cols_] = e;
    }
    TKroSnapMatrixEntry find(int col, int row) const
    {
        // This default entry is the answer when nothing is near enough; the tests read its Layer
        // of -1 as no hit.
        TKroSnapMatrixEntry result;
        // Starting at radius + 1 with a strict comparison sets the reach: with radius 48 a cell
        // 48.9 away counts and one 49 away does not. The corners of the searched square, up to
        // about 67.9 away, drop out the same way.
        double best = radius_ + 1;
        // Columns have to be the outer loop. With the strict comparison below, this order settles
        // ties: seen from (100, 100), the cell (90, 100) beats (100, 90), though both are 10 away.
        for (int i = col - radius_; i <= col + radius_; ++i)
            for (int j = row - radius_; j <= row + radius_; ++j) {
                // Near an edge the square reaches past the grid. Without this test, column -1
                // would index the last cell of the row before, or fall outside the vector.
                if (i < 0 || j < 0 || i >= cols_ || j >= rows_)
                    continue;
                const TKroSnapMatrixEntry& e = cells_[std::size_t(i) + std::size_t(j) * cols_];
                if (e.Layer == -1)
                    continue;
                const double d = std::sqrt(double(i - col) * (i - col) + double(j - row) * (j - row));
                if (d < best) {
                    best = d;
                    result = e;
                }
            }
        return result;
    }

private:
    int cols_, rows_, radius_;
    std::vector<TKroSnapMatrixEntry> cells_;
};

// The tests tell hits apart by number, so they give each write of a run its own.
TKroSnapMatrixEntry entry(int layer, int number)
{
    return TKroSnapMatrixEntry { layer, number, TKroRealPoint { double(number), double(layer) } };
}

} // namespace

TEST(SnapMatrix, RadiusRuleTiesAndEdges)
{
    TKroSnapMatrix m;
    m.Resize(300, 200);
    m.SetFindRadius(48);
    m.setMatrixEntry(148, 100, entry(1, 1));
    EXPECT_EQ(m.FindClosest(100, 100).EntityNo, 1); // 48 < 49
    m.Clear();
    m.setMatrixEntry(148, 110, entry(1, 2));
    EXPECT_EQ(m.FindClosest(100, 100).Layer, -1); // about 49.03
    m.Clear();
    m.setMatrixEntry(90, 100, entry(1, 3));
    m.setMatrixEntry(110, 100, entry(1, 4));
    EXPECT_EQ(m.FindClosest(100, 100).EntityNo, 3); // the left one wins a tie
    m.setMatrixEntry(100, 90, entry(1, 5));
    EXPECT_EQ(m.FindClosest(100, 100).EntityNo, 3); // left column before the row above
    // The last write of a cell wins; writes outside are ignored; a cleared cell is empty.
    m.setMatrixEntry(90, 100, entry(2, 6));
    EXPECT_EQ(m.getMatrixEntry(90, 100).EntityNo, 6);
    // With 300 columns the last index is 299, so 300 is the first column outside.
    m.setMatrixEntry(300, 5, entry(1, 7));
    EXPECT_EQ(m.getMatrixEntry(300, 5).Layer, -1);
    // Entry 4 at (110, 100) and entry 5 at (100, 90) are left, both 10 away; column 100 comes
    // first, hence 5.
    m.ClearCell(90, 100);
    EXPECT_EQ(m.FindClosest(100, 100).EntityNo, 5);
    // A negative column count gives a grid without columns, which still answers queries with no
    // hit.
    m.Resize(-5, 10);
    EXPECT_EQ(m.ColCount(), 0);
    EXPECT_EQ(m.FindClosest(0, 0).Layer, -1);
    EXPECT_FALSE(m.Valid());
}

TEST(SnapMatrix, AnswersAsThePlainGridOnRandomAndTiedPoints)
{
    // The fixed seed gives the same engine sequence on each run.
    std::mt19937 random(19);
    for (int round = 0; round < 4; ++round) {
        // Round 0 uses a 200 by 150 grid with the short radius 10; the later rounds grow to 311 by
        // 183 with radius 48.
        const int cols = 200 + round * 37, rows = 150 + round * 11, radius = round == 0 ? 10 : 48;
        TKroSnapMatrix m;
        m.Resize(cols, rows);
        m.SetFindRadius(radius);
        PlainGrid plain(cols, rows, radius);
        // Both ends are inclusive and lie five cells beyond the grid, so writes and queries
        // outside it are compared too.
        std::uniform_int_distribution<int> col(-5, cols + 5), row(-5, rows + 5);
        // The last round is crowded, with roughly one write for ten cells, while the others leave
        // wide gaps.
        const int count = round == 3 ? 6000 : 300;
        for (int i = 0; i < count; ++i) {
            // Points on a coarse lattice tie often.
            int c = col(random), r = row(random);
            if (i % 2 == 0) {
                // This moves to the lattice line towards zero: 13 becomes 8, and -5 becomes 0
                // because the C++ remainder keeps the sign of the dividend.
                c -= c % 8;
                r -= r % 8;
            }
            // Layers run from 1 to 3 and so never look like an empty cell. The loop index as
            // number shows exactly which write won a tie.
            const TKroSnapMatrixEntry e = entry(1 + i % 3, i);
            m.setMatrixEntry(c, r, e);
            plain.set(c, r, e);
            if (i % 97 == 0) {
                m.ClearCell(c, r);
                // PlainGrid has no clear method; a default entry does the job because find() skips
                // Layer -1.
                plain.set(c, r, TKroSnapMatrixEntry {});
            }
            if (i % 50 == 0) { // queries between writes too
                // The offset (3, 4) is 5 cells away, within even the smallest radius. Asking in
                // the middle of the writes catches an answer that would be right only once the
                // grid is complete.
                ASSERT_EQ(m.FindClosest(c + 3, r + 4).EntityNo, plain.find(c + 3, r + 4).EntityNo);
            }
        }
        for (int q = 0; q < 2000; ++q) {
            const int c = col(random), r = row(random);
            const TKroSnapMatrixEntry a = m.FindClosest(c, r), b = plain.find(c, r);
            ASSERT_EQ(a.Layer, b.Layer) << c << "," << r;
            // When both sides found nothing the number carries no meaning, so it is compared for
            // hits only.
            if (a.Layer != -1) {
                ASSERT_EQ(a.EntityNo, b.EntityNo) << c << "," << r;
            }
        }
    }
}

TEST(SnapMatrix, EntityKindsBySelectionAndMode)
{
    struct Case {
        int select;
        TViewerTakeoffMode mode;
        TKroPDFEntitySet set;
    };
    const TKroPDFEntitySet drawn
        = entitySetOf(pde_Point) | entitySetOf(pde_Line) | entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon);
    // In these cases selections 0 and 1 give the four drawn kinds and 3 adds text. Selection 2
    // lets the takeoff mode choose: tm_Line takes lines and outlines but no points, while tm_Area
    // drops single lines as well.
    for (const Case c :
        { Case { 0, tm_Area, drawn }, Case { 1, tm_Point, drawn },
            Case { 2, tm_None, TKroPDFEntitySet(drawn | entitySetOf(pde_Text)) },
            Case { 2, tm_Line,
                TKroPDFEntitySet(entitySetOf(pde_Line) | entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon)) },
            Case { 2, tm_Point, entitySetOf(pde_Point) },
            Case { 2, tm_Area, TKroPDFEntitySet(entitySetOf(pde_PolyLine) | entitySetOf(pde_Polygon)) },
            Case { 2, tm_SelectLayer, drawn }, Case { 3, tm_Line, TKroPDFEntitySet(drawn | entitySetOf(pde_Text)) } }) {
        TKroPDFEntitySet set = 0;
        ASSERT_TRUE(SnapEntitySet(c.select, c.mode, set));
        EXPECT_EQ(set, c.set) << c.select << "/" << c.mode;
    }
    // The 7 is a marker: an unknown selection must return false and leave the caller's set as it
    // was.
    TKroPDFEntitySet kept = 7;
    EXPECT_FALSE(SnapEntitySet(9, tm_Line, kept));
    EXPECT_EQ(kept, 7);
}

namespace {

// A letter page at 72 dpi (pixels are points, y down): a line in Walls, a line in Doors, a
// five-point outline in Rooms.
struct LayeredPage {
    // Members are destroyed in reverse order, so the viewer goes before the image it shows, and
    // the image before the library it points to. Keep this order when adding members.
    QTemporaryDir dir;
    TKroPDFLibrary library;
    TKroVectorImage image;
    RecordingViewer viewer;

    LayeredPage()
    {
        OnePagePdf pdf;
        pdf.pageEntries = "/MediaBox [0 0 612 792]";
        pdf.layerNames = { "Walls", "Doors", "Rooms" };
        // PDF content counts y upwards from the bottom of the page, drawing units count it
        // downwards. A point written here at y 150 is therefore found at 792 - 150 = 642 in the
        // tests.
        pdf.content = "/OC /L1 BDC 0 G 2 w 100 100 m 300 150 l S EMC "
                      "/OC /L2 BDC 0 G 2 w 100 300 m 500 300 l S EMC "
                      "/OC /L3 BDC 0 G 2 w 400 500 m 500 500 l 520 560 l 450 600 l 380 560 l h S EMC";
        const QString path = dir.filePath("layered.pdf");
        writeBytes(path, pdf.build());
        image.SetQuickPDF(&library);
        image.SetUsingPDFLibrary(true);
        // A constructor cannot use the ASSERT macros, so a failed load just ends it early. The
        // tests assert IsVector() or the layer count before they rely on the page.
        if (!image.LoadPDFFile(path, 1, -1))
            return;
        image.UpdateDPI(72, 72);
        image.SetPage(1);
        image.SetMaxZoom(800);
        viewer.SetViewerType(tv_Vector);
        showFitted(viewer, &image, 700, 820);
    }
    // The offset is in screen pixels and is added after the conversion, so the mouse stays equally
    // far from the point at any zoom.
    TFPoint snapNear(const TKroRealPoint& p, int dx, int dy)
    {
        const QPoint s = viewer.PointDrawingToScreen(p);
        // Starting with text in it shows that the call itself empties the string.
        QString units = "x";
        const TFPoint r = viewer.GetDrawingCoords(s.x() + dx, s.y() + dy, units);
        EXPECT_TRUE(units.isEmpty());
        return r;
    }
};

} // namespace

TEST(PdfSnap, SnapsToTheExactPointOfAVisibleEntity)
{
    LayeredPage page;
    ASSERT_TRUE(page.image.IsVector());
    ASSERT_TRUE(page.viewer.SupportsEntitySnap() || page.image.PDFDocument() <= 0);
    const TKroRealPoint end { 300, 792 - 150 };
    // The mouse is about 7.2 pixels off, yet the answer must be the entity's own coordinates and
    // not a position rounded to a pixel.
    TFPoint r = page.snapNear(end, 6, -4);
    EXPECT_DOUBLE_EQ(r.X, end.X);
    EXPECT_DOUBLE_EQ(r.Y, end.Y);
    const QString kind = page.viewer.EntityType();
    EXPECT_TRUE(kind == "Line Entity" || kind == "Polyline Entity") << kind.toStdString();
    EXPECT_EQ(page.viewer.EntityCount(), 2);
    // The Walls line runs from (100, 692) to (300, 642) in drawing units. The snapped end is its
    // second point, index 1 counted from zero.
    EXPECT_EQ(page.viewer.SelectedEntity().FSelectedPoint, 1);

    // Far from everything: the mouse position in drawing units, nothing snapped.
    const QPoint empty = page.viewer.PointDrawingToScreen(TKroRealPoint { 50, 50 });
    QString units;
    r = page.viewer.GetDrawingCoords(empty.x(), empty.y(), units);
    // The expected value goes through the same whole pixel as the query, since rounding to a pixel
    // can shift the point away from exactly 50.
    const TKroRealPoint d = page.viewer.PointScreenToDrawing(empty);
    EXPECT_DOUBLE_EQ(r.X, d.X);
    EXPECT_EQ(page.viewer.EntityType(), QStringLiteral("No Entity Selected"));

    // Zoomed and panned the answers stay right.
    page.viewer.ZoomCenter(300, 600, 250);
    page.viewer.PanTo(TKroRealPoint { 320, 640 });
    r = page.snapNear(end, -10, 7);
    EXPECT_DOUBLE_EQ(r.X, end.X);
    EXPECT_DOUBLE_EQ(r.Y, end.Y);

    // Hiding its layer removes it.
    page.viewer.setLayerVisible(page.viewer.GetPDFOCGItemID(1), false);
    r = page.snapNear(end, 6, -4);
    // The mouse is 6 pixels to the side, so an answer that did not snap cannot have the X of the
    // line's end.
    EXPECT_NE(r.X, end.X);
    EXPECT_EQ(page.viewer.EntityType(), QStringLiteral("No Entity Selected"));
}

TEST(PdfSnap, TheSearchReachesHalfAnInchOfTheScreen)
{
    LayeredPage page;
    ASSERT_TRUE(page.image.IsVector());
    const TKroRealPoint end { 300, 792 - 150 };
    struct Case {
        int ppi;
        QPoint offset;
        bool snaps;
    };
    // Strictly nearer than radius + 1 pixels: 48 qualifies at 96 ppi, (48, 10) at about 49.03 not.
    const Case cases[] = {
        { 96, { 48, 0 }, true },
        { 96, { 48, 10 }, false },
        { 144, { 72, 0 }, true },
        { 144, { 72, 13 }, false },
        { 144, { 0, -60 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ppi << " ppi, " << c.offset.x() << ", " << c.offset.y());
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, c.ppi });
        // The radius belongs to the matrix, so the matrix has to be rebuilt after the resolution
        // changes.
        page.viewer.SetSnapMatrixValid(false);
        const TFPoint r = page.snapNear(end, c.offset.x(), c.offset.y());
        EXPECT_EQ(page.viewer.SnapMatrix().FindRadius(), c.ppi / 2);
        // Both coordinates are compared because an offset such as (0, -60) leaves X right even
        // without a snap.
        EXPECT_EQ(r.X == end.X && r.Y == end.Y, c.snaps);
        EXPECT_EQ(page.viewer.EntityType() != QStringLiteral("No Entity Selected"), c.snaps);
    }
    // The override is set through a static call and would outlive this test. The checks in the
    // loop are EXPECTs, which do not return early, so this line is reached after a failed one too.
    ScreenInfo::setOverride(std::nullopt);
}

TEST(PdfSnap, KindsFollowTheTakeoffMode)
{
    LayeredPage page;
    ASSERT_TRUE(page.image.IsVector());
    // With selection 2 the takeoff mode decides which kinds may snap; the two modes below rely on
    // it.
    page.viewer.SelectEntity = 2;
    page.viewer.SetTakeoffMode(tm_Point);
    page.viewer.SetSnapMatrixValid(false);
    TFPoint r = page.snapNear(TKroRealPoint { 300, 642 }, 2, 2);
    EXPECT_NE(r.X, 300); // only point entities snap in point mode
    page.viewer.SetTakeoffMode(tm_Area);
    page.viewer.SetSnapMatrixValid(false);
    // This is the lower right corner of the Rooms outline as written in the PDF, at y 292 from the
    // top. Area mode admits outlines.
    r = page.snapNear(TKroRealPoint { 500, 792 - 500 }, 3, 3);
    EXPECT_DOUBLE_EQ(r.X, 500);
    const QString kind = page.viewer.EntityType();
    EXPECT_TRUE(kind == "Polygon Entity" || kind == "Polyline Entity") << kind.toStdString();

    // The outline's points come out in order, first and last marked.
    page.viewer.SetWorkingEntity();
    std::vector<std::pair<bool, bool>> flags;
    page.viewer.OnIteratePoint
        = [&](const TFPoint&, bool first, bool last, int, TSender) { flags.emplace_back(first, last); };
    page.viewer.IterateEntityPoints();
    ASSERT_EQ(flags.size(), page.viewer.WorkingEntity().fPath.size());
    ASSERT_GE(flags.size(), 5u);
    EXPECT_TRUE(flags.front().first);
    EXPECT_TRUE(flags.back().second);
    // Writing i + 1 < size() leaves out the last point without subtracting from an unsigned size.
    for (std::size_t i = 1; i + 1 < flags.size(); ++i)
        EXPECT_FALSE(flags[i].first || flags[i].second);
}

TEST(PdfSnap, HighlightMovesFromEntityToEntity)
{
    LayeredPage page;
    ASSERT_TRUE(page.image.IsVector());
    // The three callbacks write to one log, so an unexpected point or curve would upset the
    // comparisons as much as a wrong line. Lines are logged with the Y of their first point: 692
    // for Walls, 492 for Doors.
    std::vector<std::string> drawn;
    page.viewer.OnDrawSelectedPoint = [&](const TFPoint&, TSender) { drawn.push_back("point"); };
    page.viewer.OnDrawSelectedLine
        = [&](const TFPoint& a, const TFPoint&, TSender) { drawn.push_back("line" + std::to_string(int(a.Y))); };
    page.viewer.OnDrawSelectedCurve
        = [&](const TFPoint&, const TFPoint&, const TFPoint&, const TFPoint&, TSender) { drawn.push_back("curve"); };
    page.viewer.SetSelectEntityEnable(true);
    page.snapNear(TKroRealPoint { 300, 642 }, 1, 1);
    ASSERT_EQ(drawn, std::vector<std::string> { "line692" });
    page.snapNear(TKroRealPoint { 300, 642 }, 2, 1);
    EXPECT_EQ(drawn.size(), 1u); // the same entity: drawn once
    // Moving on draws the old entity once more and then the new one, which is why line692 stands
    // in the log twice before line492.
    page.snapNear(TKroRealPoint { 500, 492 }, 1, 1);
    EXPECT_EQ(drawn, (std::vector<std::string> { "line692", "line692", "line492" }));
    page.viewer.ResetSelectedEntity(true);
    EXPECT_EQ(drawn.back(), "line492");
    EXPECT_EQ(page.viewer.EntityType(), QStringLiteral("No Entity Selected"));
}

TEST(PdfSnap, CorpusPagesLeaveSnappingOff)
{
    TKroPDFLibrary library;
    TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFFile(corpusPath("pdf/qcad_flange_A3.pdf"), 1, -1));
    image.UpdateDPI(-1, -1);
    image.SetPage(1);
    RecordingViewer viewer;
    viewer.SetViewerType(tv_Vector);
    showFitted(viewer, &image, 800, 600);
    EXPECT_FALSE(viewer.SupportsEntitySnap());
    QString units;
    viewer.GetDrawingCoords(400, 300, units);
    EXPECT_EQ(viewer.EntityType(), QStringLiteral("No Entity Selected"));
    // A query on a page without entity snapping must not leave a matrix marked as valid.
    EXPECT_FALSE(viewer.SnapMatrixValid());
}

TEST(PdfViewerLayers, VisibilityTextPadsAndReadsOrderItems)
{
    LayeredPage page;
    ASSERT_EQ(page.viewer.LayerCount(), 3);
    // The first character is the first order item; the text is padded with "1" to LayerCount + 1.
    struct Case {
        const char* text;
        const char* padded;
        bool visible[3];
    };
    // With three layers the padded text has four characters, the last of which belongs to no
    // layer. An "x" is kept in the text but hides its layer like a "0", and an empty text shows
    // all three.
    const Case cases[] = {
        { "0", "0111", { false, true, true } },
        { "1011", "1011", { true, false, true } },
        { "110", "1101", { true, true, false } },
        { "x1", "x111", { false, true, true } },
        { "", "1111", { true, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        // The call pads the caller's string in place, hence a fresh copy for each case.
        page.viewer.UpdateLayersVisible(text);
        EXPECT_EQ(text, QString::fromLatin1(c.padded));
        // Order items count from 1, the expected array from 0.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(page.viewer.getLayerVisible(page.viewer.GetPDFOCGItemID(i)), c.visible[i - 1]) << i;
    }
    // The C locale keeps number formatting in the info text independent of the machine's settings.
    QLocale::setDefault(QLocale::c());
    const QString info = page.viewer.DrawingInfo();
    EXPECT_TRUE(info.contains("Vector PDF\n\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nLayers:   3\nEntities: 3\n")) << info.toStdString();
}
