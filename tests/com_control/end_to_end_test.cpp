// A project and a host cell's drawing data go in; the cell's quantity, its text and the rewritten
// drawing data come out, as the host receives them.
#include "com_control/zorvex_drawing_data.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/takeoff_window_services.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace zorvex;

namespace {

// Runs the control's reading, measuring and writing code with no takeoff window, from fixture
// texts to the quantity and the rewritten text. Host ties one engine to one drawing data object; a
// test loads the project first, then calls measure for a cell, and may call it again for another.
// Messages raised on the way are answered OK and kept in one list, so a test can check what the
// user would have been told.
const QString HostLineEnd = QStringLiteral("\r\n");

QString fixture(const QString& name)
{
    return QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/") + name)));
}

// The control's side of one host command: the project read, the cell appended and made current,
// its settings applied and the window's measuring set up for the drawing's resolution.
class Host {
public:
    Host()
    {
        // The geometry settings belong to GKernel, not to this host, so they are reset before the
        // tolerance is set and again in the destructor; otherwise one test's tolerance could reach
        // the next.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        engine.OnTestDrawingLoaded = [](bool& loaded, TSender) { loaded = true; };
        const TKroMessageDialogEvent record = [this](const QString& caption, const QString& text, TMsgDlgType,
                                                  TMsgDlgButtons, int, TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
        engine.OnMessageEvent = record;
        data.OnMessageEvent = record;
        engine.SetDecimalSeparator(1);
    }
    ~Host() { GKernel::ResetGeomState(); }

    void loadProject(const QString& project)
    {
        data.SetDefaultData(project);
        // Text before the marker is dropped, so lines[0] is the marker, lines[1] the path data and
        // lines[2] drawing 0; lines[3] becomes drawing 1.
        const QStringList lines = project.mid(project.indexOf(TZorvexDrawingData::Marker)).split(HostLineEnd);
        engine.DrawingListOS().SetPathData(lines[1] + HostLineEnd);
        for (int i = 2; i < lines.size(); ++i) {
            if (!lines[i].isEmpty())
                engine.DrawingListOS().setDrawingInfo(i - 2, lines[i]);
        }
    }

    TKroCellQuantity measure(const QString& src, const QString& cellData, TTabletAction kind, double viewerDpi)
    {
        // The cell's data has to be stored before SetSRC turns to that cell, and the quantity is
        // read last, once settings and resolution are in place.
        data.Append(src, cellData);
        engine.SetSRC(src);
        engine.ApplySettings();
        SetupMeasuring(engine, viewerDpi, 96);
        return CellQuantity(engine, kind);
    }

    // cells is built on engine and data on cells, so these must stay declared in this order.
    TKroAdvDrawListOS engine;
    TZorvexEngineCells cells { engine };
    TZorvexDrawingData data { cells };
    QStringList messages;
};

} // namespace

TEST(EndToEnd, AnAreaCellWithADeductionAndAnArrow)
{
    Host host;
    host.loadProject(fixture(QStringLiteral("project.txt")));
    EXPECT_EQ(host.engine.Version, 4);
    const TKroCellQuantity q
        = host.measure(QStringLiteral("Takeoff!$A$1"), fixture(QStringLiteral("cell_area_a1.txt")), taArea, 200);
    EXPECT_EQ(q.Result, 1);
    EXPECT_DOUBLE_EQ(q.Quantity, 56);
    EXPECT_EQ(host.engine.digAreaString(), "56.00");
    // The arrow's three lines are markup, not counted points.
    EXPECT_EQ(host.engine.digCount(), 8);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.data.DrawingData(),
        TZorvexDrawingData::Marker + HostLineEnd + fixture(QStringLiteral("cell_area_a1_written.txt")));
}

TEST(EndToEnd, AMetricLengthRoundedUpToTenCentimetres)
{
    Host host;
    host.loadProject(fixture(QStringLiteral("project.txt")));
    const QString cell = fixture(QStringLiteral("cell_line_b7.txt"));
    const TKroCellQuantity q = host.measure(QStringLiteral("Takeoff!$B$7"), cell, taContLine, 254);
    EXPECT_EQ(q.Result, 2);
    // The line runs 381 pixels at 254 per inch, which is 1.5 inches or 38.1 mm; at 1:100 that is
    // 3.81 m, rounded up to 3.9.
    EXPECT_DOUBLE_EQ(q.Quantity, 3.9);
    EXPECT_EQ(host.engine.digLengthString(), "3.90");
    EXPECT_EQ(host.engine.DrawingListOS().DrawingIndex(), 1);
    const QString written = host.data.DrawingData();
    EXPECT_TRUE(written.startsWith(TZorvexDrawingData::Marker + HostLineEnd + QStringLiteral("1,=2,1:100,100,4,OS\r\n2,B7=")));
    EXPECT_TRUE(written.endsWith(QStringLiteral("\r\n3,1,0,0\r\n3,3,254,0\r\n3,3,381,0\r\n")));

    // The same drawing data appended to another cell is that cell's, and the first one stays.
    const TKroCellQuantity again = host.measure(QStringLiteral("Takeoff!$B$8"), cell, taContLine, 254);
    EXPECT_DOUBLE_EQ(again.Quantity, 3.9);
    EXPECT_EQ(host.engine.DrawingListOS().getCellCount(1), 2);
}

TEST(EndToEnd, AMalformedCellLeavesTheProjectAsItWas)
{
    Host host;
    host.loadProject(fixture(QStringLiteral("project.txt")));
    host.measure(QStringLiteral("Takeoff!$A$1"), fixture(QStringLiteral("cell_area_a1.txt")), taArea, 200);
    const QString before = host.data.DrawingData();
    host.data.Append(QStringLiteral("Takeoff!$A$1"),
        TZorvexDrawingData::Marker + HostLineEnd + QStringLiteral("1,=1,1/4\",48,4,OS\r\n2,A1=") + QString(30, u',')
            + QStringLiteral("\r\n3,1,0,0\r\nnot a line\r\n"));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], "|Invalid drawing format in cell A1 on line 4 of 4 - \"not a line\".");
    EXPECT_EQ(host.data.DrawingData(), before);
    // The 8 counted points and the arrow's 3 lines of the first reading are still there.
    EXPECT_EQ(host.engine.CurrentList()->Count(), 11);
}
