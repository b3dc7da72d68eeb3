/*
 * Checks the free functions that turn a drawing's resolution, units and scale factors into
 * measurements, and the event wiring between the takeoff engine and its window. The pure
 * calculations run from tables of inputs. The other tests share a fixture that binds a real engine
 * to a fake window, drive the engine, then compare its numbers or the ordered log of calls the
 * window received. Binding must come before any engine action whose effect on the window is
 * tested.
 */
#include "takeoff_windows/takeoff_window_services.h"

#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/gkernel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace zorvex;

namespace {

// A takeoff window that records what its engine asks of it.
class FakeWindow : public TKroTakeoffWindowServices {
public:
    // Halves and truncates, so a converted point differs from its input. Like PointText, it leaves
    // no log entry, so these lookups don't disturb the expected call lists.
    QPoint GetScaledPoint(double X, double Y) override { return QPoint(int(X / 2), int(Y / 2)); }
    void LoadDrawing(const QString& FileName, int Page) override
    {
        // Logged before the possible throw, so a failed attempt still shows in the list while
        // loaded keeps its old value.
        calls << QStringLiteral("load %1 %2").arg(FileName).arg(Page);
        if (failLoad)
            throw std::runtime_error("unreadable");
        loaded = true;
    }
    bool DrawingLoaded() const override { return loaded; }
    void ClearBitMap() override { calls << QStringLiteral("clear"); }
    void ChangeCell() override { calls << QStringLiteral("cell"); }
    void GetStyle() override { calls << QStringLiteral("style"); }
    void ChangeDrawingFile() override { calls << QStringLiteral("file"); }
    void ChangeLastPoint(const TKroRealPoint& P) override { calls << QStringLiteral("last %1 %2").arg(P.X).arg(P.Y); }
    QString PointText(int StyleIndex) override { return QStringLiteral("S%1").arg(StyleIndex); }
    int ShowMessage(const QString& Caption, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn) override
    {
        calls << QStringLiteral("message ") + Caption;
        return mrOk;
    }

    QStringList calls;
    bool failLoad = false;
    bool loaded = false;
};

class WindowServices : public ::testing::Test {
protected:
    // Resets the shared geometry state before each test, so one test's settings don't leak into
    // the next. The window is bound last, so adding the drawing and setting the cell can't put
    // entries in its log.
    void SetUp() override
    {
        GKernel::ResetGeomState();
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("S!$A$1"));
        BindTakeoffWindow(engine, window);
    }

    TKroAdvDrawListOS engine;
    FakeWindow window;
};

} // namespace

TEST(MeasuringAxes, MetricDrawingsAreMeasuredInCentimetres)
{
    struct Case {
        bool metric;
        double dpi;
        double screen;
        int axisUnits;
        double res;
    };
    // Metric rows divide dots per inch by 2.54: 254 gives 100 per centimetre. A zero drawing
    // resolution falls back to the screen's, so 127 gives 50.
    const Case cases[] = {
        { true, 254, 96, 2, 100 },
        { false, 300, 96, 1, 300 },
        { false, 0, 96, 1, 96 },
        { true, 0, 127, 2, 50 },
    };
    for (const Case& c : cases) {
        const TKroMeasuringAxes axes = MeasuringAxes(c.metric, c.dpi, c.screen);
        EXPECT_EQ(axes.AxisUnits, c.axisUnits);
        EXPECT_DOUBLE_EQ(axes.XRes, c.res);
        EXPECT_DOUBLE_EQ(axes.YRes, c.res);
    }
}

TEST(CommentZoom, FollowsTheViewerKind)
{
    EXPECT_DOUBLE_EQ(CommentZoom(false, 150, 300, 96), 9.375);
    EXPECT_DOUBLE_EQ(CommentZoom(true, 2, 96, 96), 1);
}

TEST_F(WindowServices, SetupMeasuringGivesTheFactorsOfTheUnits)
{
    engine.SetUnits(2);
    engine.SetFactor(50);
    SetupMeasuring(engine, 254, 96);
    EXPECT_EQ(engine.XAxis()->axUnits, 2);
    EXPECT_EQ(engine.YAxis()->axUnits, 2);
    EXPECT_DOUBLE_EQ(engine.XRes, 100);
    // 50 / 100 = 0.5, and with no dual scale set Y takes the same factor as X. The second half has
    // 48 / 12 = 4 for X and, with dual scale on, 96 / 12 = 8 for Y.
    EXPECT_DOUBLE_EQ(engine.AdjFactor(), 0.5);
    EXPECT_DOUBLE_EQ(engine.AdjFactorY(), 0.5);
    engine.SetUnits(1);
    engine.SetFactor(48);
    engine.SetDualScale(true);
    engine.SetFactorY(96);
    SetupMeasuring(engine, 300, 96);
    EXPECT_EQ(engine.XAxis()->axUnits, 1);
    EXPECT_DOUBLE_EQ(engine.XRes, 300);
    EXPECT_DOUBLE_EQ(engine.AdjFactor(), 4);
    EXPECT_DOUBLE_EQ(engine.AdjFactorY(), 8);
}

TEST_F(WindowServices, TheCellQuantityByTakeoffKind)
{
    engine.SetUnits(1);
    engine.SetFactor(48);
    SetupMeasuring(engine, 200, 96);
    TKroPointList* list = engine.CurrentList();
    // At 200 dots per inch and 48 / 12 = 4 units per inch, each side of this square measures 4.
    // The arrow pair after the close must not affect any quantity.
    for (const auto& [a, x, y] : { std::tuple { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 },
             { daLine, 0, 200 }, { daClose, 0, 0 }, { daArrowStart, 5, 5 }, { daArrowEnd, 0, 0 } })
        list->AddPoint(a, { double(x), double(y) });
    struct Case {
        TTabletAction kind;
        double quantity;
        int result;
    };
    // The count is 5 of the 7 points, leaving out the arrow pair. The continuous line includes the
    // closing side, 4 × 4 = 16; the section line has the three drawn sides, 12; the area is 4 × 4
    // = 16.
    const Case cases[]
        = { { taCount, 5, 1 }, { taContLine, 16, 2 }, { taSecLine, 12, 2 }, { taArea, 16, 1 }, { taNone, 0, 2 } };
    for (const Case& c : cases) {
        const TKroCellQuantity q = CellQuantity(engine, c.kind);
        EXPECT_DOUBLE_EQ(q.Quantity, c.quantity) << c.kind;
        EXPECT_EQ(q.Result, c.result) << c.kind;
    }
}

TEST_F(WindowServices, TheEnginesEventsReachTheWindow)
{
    QPoint p;
    engine.OnGetScaledPoint(10, 20, false, p, &engine);
    EXPECT_EQ(p, QPoint(5, 10));
    QString text;
    engine.OnGetPointText(3, text, &engine);
    EXPECT_EQ(text, "S3");
    engine.AddPoint(7, 8, daPoint);
    engine.DeleteLast();
    // The on-screen engine's last point of an empty cell is (-1, -1).
    EXPECT_EQ(window.calls, QStringList({ "last 7 8", "last -1 -1" }));
    window.calls.clear();
    // Added straight to the list, not through the engine, so no last-point call is logged.
    // Deleting a highlight end then raises the message and reports no new last point.
    engine.CurrentList()->AddPoint(daHighlightEnd, { 1, 1 });
    engine.DeleteLast();
    EXPECT_EQ(window.calls, QStringList({ "message Annotation" }));
}

TEST_F(WindowServices, ApplySettingsAsksTheWindowToLoadTheDrawing)
{
    engine.SetFullDrawingFileName(QStringLiteral("C:\\plan.tif"), 1);
    window.failLoad = true;
    engine.ApplySettings();
    // The load failed: no cell change, and nothing escaped.
    EXPECT_EQ(window.calls, QStringList({ "load C:\\plan.tif 1" }));
    window.calls.clear();
    window.failLoad = false;
    // The earlier failure left the drawing unloaded, so the same file is requested again; the cell
    // and style calls follow once the load succeeds.
    engine.ApplySettings();
    EXPECT_EQ(window.calls, QStringList({ "load C:\\plan.tif 1", "cell", "style" }));
}
