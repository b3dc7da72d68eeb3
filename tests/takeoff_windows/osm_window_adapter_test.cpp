// The digitizer interface over the real multi-drawing takeoff window, as the control creates it.
#include "takeoff_windows/osm_window_adapter.h"

#include "foundation/screen_info.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"
#include "viewers/adv_vector_viewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

using namespace zorvex;

namespace {

// Drives the real window through the digitizer interface. The factory table, geometry state and
// screen metrics belong to the whole process, so each test sets them up and TearDown puts them
// back.
class OSMWindowAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        saved_ = TKroOSMFactories::Defaults();
        // Starting from an empty table means that whatever window a test gets comes from
        // RegisterOSMAdapters and not from an earlier registration.
        TKroOSMFactories::Defaults() = TKroOSMFactories {};
        RegisterOSMAdapters();
    }
    void TearDown() override
    {
        TKroOSMFactories::Defaults() = saved_;
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Builds a digitizer and keeps a borrowed pointer to its window adapter. If the default window
    // is of another type, adapter is null and the digitizer is returned without further setup, so
    // tests must assert adapter before using it.
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> make()
    {
        auto digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>();
        adapter = dynamic_cast<TKroOSMTakeoffWindowAdapter*>(digitizer->MultiWindow());
        if (!adapter)
            return digitizer;
        TfrmAdvOSTakeoffMulti& w = adapter->Window();
        // The ini file must be set before RestoreSettingsOnce below, or the settings would be read
        // from somewhere else.
        w.SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
        w.SetINISection(QStringLiteral("Main"));
        w.resize(1200, 900);
        // Messages are answered with OK and kept as caption|text, so a test can check that none
        // came up.
        digitizer->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons,
                                        int, TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
        digitizer->Loaded();
        // The window reads its settings once; accepting is suppressed after that.
        w.RestoreSettingsOnce();
        w.OSSettings().SuppressAcceptDrawing = true;
        return digitizer;
    }

    // A click at a drawing point, where the window shows it.
    TKroRealPoint clickAt(double X, double Y)
    {
        // The position is rounded to a whole pixel on the way to the screen, so the point the
        // window receives may differ slightly from the one asked for. The return value is that
        // pixel turned back into drawing units; compare results with it, not with X and Y.
        TfrmAdvOSTakeoffMulti& w = adapter->Window();
        QWidget* target = w.LEADViewer->PaintBox();
        const QPoint at = w.GetScaledPoint(X, Y);
        for (QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            // Qt reports the button that changed and the buttons held after the event separately:
            // a release names the left button but holds none, and a move has neither.
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        }
        return w.ScreenToDrawing(at);
    }

    test::ScopedDataHome home;
    test::ModalWatchdog watchdog { 60000 };
    TKroOSMTakeoffWindowAdapter* adapter = nullptr;
    QStringList messages;
    TKroOSMFactories saved_;
};

} // namespace

TEST_F(OSMWindowAdapter, RegisteringMakesTheMultiDrawingWindowTheDefault)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(digitizer->OSWindow(), &adapter->Window());
    EXPECT_FALSE(digitizer->DrawingLoaded());
    // Before any drawing is open, selecting one gives -1 and there is no cell to print.
    EXPECT_EQ(adapter->digitize_SelectDrawing(0), -1);
    QString buffer;
    QString cell;
    EXPECT_FALSE(adapter->GetNextPrintCell(buffer, cell));
    // Settings the interface sets reach the window.
    adapter->SetRubberBandWidth(3);
    EXPECT_EQ(adapter->Window().RubberbandWidth(), 3);
    adapter->SetUseVector(true);
    EXPECT_TRUE(adapter->Window().UseVector());
}

TEST_F(OSMWindowAdapter, TheCorpusPdfOpensAndAnAreaIsTakenOffByClicks)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    const QString file = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    ASSERT_TRUE(digitizer->Digitize_OpenDrawingFile(file, 1, false));
    EXPECT_TRUE(digitizer->DrawingLoaded());
    EXPECT_EQ(digitizer->FileName(), file);
    EXPECT_EQ(digitizer->Page(), 1);

    digitizer->SetSRC(QStringLiteral("Sheet1!$C$6"));
    digitizer->SetUnits(1);
    digitizer->SetScale(QStringLiteral("1/4\""));
    ASSERT_DOUBLE_EQ(digitizer->Factor(), 48);

    std::vector<TKroRealPoint> drawn;
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    // Queued before Digitize_Area, which blocks in a modal loop; the clicks run inside that loop,
    // and actClose at the end lets the call return.
    QTimer::singleShot(0, &w, [&] {
        for (auto [x, y] : { std::pair { 400.0, 400.0 }, { 800.0, 400.0 }, { 800.0, 600.0 }, { 400.0, 600.0 } })
            drawn.push_back(clickAt(x, y));
        w.actCloseArea_EndLine->trigger();
        w.actClose->trigger();
    });
    // Starts at an impossible area, so a result that was never written shows up.
    double area = -1;
    ASSERT_EQ(digitizer->Digitize_Area(area), mrOk);
    ASSERT_EQ(drawn.size(), 4u);
    // The shoelace area of the points kept, in square feet at the drawing's resolution.
    double twice = 0;
    // The modulo joins the last corner to the first. For the exact corners the sum is 160000,
    // twice 400 by 200; its sign depends on the drawing direction, hence std::abs below.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const TKroRealPoint& a = drawn[i];
        const TKroRealPoint& b = drawn[(i + 1) % drawn.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    const TKroAdvDrawListN& e = w.DrawListN();
    ASSERT_GT(e.DpiX(), 0);
    // Square pixels become square inches on paper, then real ones by the factor on both axes. At
    // 200 dpi, 80000 px would be 2 sq in, times 2304 is 4608, and over 144 is 32 sq ft.
    const double sqIn = std::abs(twice) / 2 / (double(e.DpiX()) * e.DpiY()) * 48 * 48;
    EXPECT_NEAR(area, sqIn / 144, 1e-6 * sqIn);
    EXPECT_GT(area, 0);
    EXPECT_TRUE(digitizer->compressDrawing().contains(QStringLiteral("OS"))) << digitizer->compressDrawing().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

namespace {

TEST_F(OSMWindowAdapter, TheWindowsPrintItemReachesTheOwnerWhichTakesItsCells)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    w.DrawListN().SetSRC(QStringLiteral("Sheet1!$F$7"));
    QStringList refs;
    int prints = 0;
    adapter->OnPrint = [&] {
        ++prints;
        QString buffer;
        QString cell;
        // GetNextPrintCell returns false after the last cell. The limit of 5 ends the loop should
        // it never do so.
        while (adapter->GetNextPrintCell(buffer, cell) && refs.size() < 5)
            refs << cell;
    };
    w.actFilePrint->trigger();
    EXPECT_EQ(prints, 1);
    // The cell comes back without its sheet name and dollar signs.
    EXPECT_EQ(refs, QStringList { QStringLiteral("F7") });
    // A second print starts from the first cell again.
    w.actFilePrint->trigger();
    // The list is not emptied between prints, so two entries mean one cell from each.
    EXPECT_EQ(refs.size(), 2);
}

} // namespace
