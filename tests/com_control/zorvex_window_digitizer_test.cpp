// The control's digitizer over the takeoff window: its engine, its drawing look-up, the scale
// dialog it runs, the settings the form hands the window and the manager's viewer.
#include "com_control/zorvex_window_digitizer.h"

#include "com_control/zorvex_if_adv.h"
#include "drawing_manager/dwg_mgr_os.h"
#include "drawing_manager/dwg_mgr_viewer.h"

#include "foundation/screen_info.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "takeoff_windows/kro_adv_digif_osm.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>

using namespace zorvex;

namespace {

class WindowDigitizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    test::ScopedDataHome home;
    test::ModalWatchdog watchdog { 60000 };
};

} // namespace

TEST_F(WindowDigitizer, TheEngineIsTheWindows)
{
    TZorvexWindowDigitizer d;
    ASSERT_NE(d.Interface().OSWindow(), nullptr);
    EXPECT_EQ(&d.Engine(), static_cast<TKroAdvDrawListOS*>(&d.Interface().OSWindow()->DrawListN()));
    d.SetUnits(1);
    d.SetScale(QStringLiteral("1/8\""));
    EXPECT_EQ(d.Interface().OSWindow()->DrawListN().GetScale(), QStringLiteral("1/8\""));
    EXPECT_FALSE(d.DrawingLoaded());
}

TEST_F(WindowDigitizer, ADrawingIsFoundByFolderNameAndPage)
{
    TZorvexWindowDigitizer d;
    d.DrawingList().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 4, 4);
    d.DrawingList().AddDrawing(QStringLiteral("/jobs/other/plan.tif"), 1, 4, 4);
    const struct {
        const char* file;
        int page;
        int index;
    } cases[] = {
        { "/jobs/plan.tif", 1, 0 },
        { "/JOBS/Plan.TIF", 1, 0 },
        { "/jobs/other/plan.tif", 1, 1 },
        { "/jobs/plan.tif", 2, -1 },
        { "/elsewhere/plan.tif", 1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(d.IsAlreadyOpened(QString::fromLatin1(c.file), c.page), c.index);
    }
}

TEST_F(WindowDigitizer, TheScaleDialogAnsweredOkGivesItsScale)
{
    TZorvexWindowDigitizer d;
    TZorvexScaleRequest request;
    request.Units = 1;
    request.Scale = QStringLiteral("1/8\"");
    request.Factor = 96;
    test::whenModal([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
    EXPECT_EQ(d.RunScaleDialog(request), 1);
    EXPECT_EQ(request.Units, 1);
    EXPECT_EQ(request.Scale, QStringLiteral("1/8\""));
    EXPECT_DOUBLE_EQ(request.Factor, 96);

    test::whenModal([](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); });
    request.Factor = 48;
    EXPECT_NE(d.RunScaleDialog(request), 1);
    EXPECT_DOUBLE_EQ(request.Factor, 48);
}

TEST_F(WindowDigitizer, TheFormGivesTheWindowItsSettingsFileSectionAndHelpFile)
{
    auto digitizer = std::make_unique<TZorvexWindowDigitizer>();
    TZorvexWindowDigitizer& d = *digitizer;
    TZorvex_IF_Adv form(std::move(digitizer));
    EXPECT_FALSE(form.SettingsFile().isEmpty());
    EXPECT_EQ(d.Interface().INIFile(), form.SettingsFile());
    EXPECT_EQ(d.Interface().INISection(), QStringLiteral("Main"));
    EXPECT_EQ(d.Interface().HelpFile(), form.HelpFile());
    // A later help file follows.
    form.SetInstallPath(QStringLiteral("/opt/zx/"));
    EXPECT_EQ(d.Interface().HelpFile(), QStringLiteral("/opt/zx/Zorvex.chm"));
}

TEST_F(WindowDigitizer, TheManagerGetsAViewerOverTheWindowsOpenDialog)
{
    TZorvexWindowDigitizer d;
    const std::unique_ptr<TKroDwgMgrViewerSeam> viewer = d.MakeManagerViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(dynamic_cast<TKroDwgMgrOpenDialogViewer*>(viewer.get()), nullptr);
    EXPECT_NE(viewer->Widget(), nullptr);
}

TEST_F(WindowDigitizer, ARasterFirstOpenedInTheManagerIsGivenItsMultiplier)
{
    auto digitizer = std::make_unique<TZorvexWindowDigitizer>();
    TZorvex_IF_Adv form(std::move(digitizer));
    const QFileInfo scan(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")));
    TKroDrawingListOS list;
    const int path = list.AddPath(scan.absolutePath() + u'/');
    list.AddDrawingEntry(scan.fileName(), 0, 200, 200, 2548, 3296, path);
    ASSERT_EQ(list.Acrobat_Multiplier(), -1);
    const QString crlf = QStringLiteral("\r\n");
    form.SetDefaultHeader(QString());
    form.SetDefaultData(QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\n"
                                       "DrawingCount=1\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
        + list.PathData().split(crlf, Qt::SkipEmptyParts).value(0) + crlf + list.getDrawingInfo(0).split(crlf).value(0)
        + crlf);
    form.SetSRC(QStringLiteral("Sheet1!$C$5"));
    form.Load(QString());

    double shown = 0;
    form.RunManager = [&](TdlgAdvDwgMgr_OS& m) {
        m.show();
        m.pager->setCurrentIndex(1);
        m.SelectRow(0);
        m.DrawingList().SetDrawingNo(0);
        shown = m.DrawingList().Acrobat_Multiplier();
        return int(mrOk);
    };
    ASSERT_TRUE(form.digitize_ManageDrawings(true));
    // Asked with -1, the open dialog leaves an image under 10000 pixels alone and says 1.
    EXPECT_EQ(shown, 1);
}
