// The on-screen engine's drawing settings and file information, the PDF conversion of old Acrobat
// takeoffs, the print scale and page points, the preview preparation, and how a print job drives the
// report pages it is given.
#include "takeoff_model/adv_draw_list_os.h"

#include "takeoff_model/cell_list.h"
#include "takeoff_model/custom_draw_list.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <memory>
#include <vector>

using namespace zorvex;
using zorvex::test::EngineTest;

namespace {

const QString FilesLineEnd = QStringLiteral("\r\n");

} // namespace

TEST(DrawListOSSettings, ReadTheirFallbacksWithoutADrawingList)
{
    // The added drawing lives in the engine's own list, which DrawingListOS() still returns after
    // SetDrawingList(nullptr). The values read below are therefore fallbacks and not that
    // drawing's settings.
    TKroAdvDrawListOS engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    engine.SetDrawingList(nullptr);
    EXPECT_EQ(engine.DpiX(), 200);
    EXPECT_EQ(engine.DpiY(), 200);
    EXPECT_EQ(engine.SizeX(), 17000);
    EXPECT_EQ(engine.SizeY(), 22000);
    EXPECT_EQ(engine.Rotation(), 0);
    EXPECT_EQ(engine.Page(), 0);
    EXPECT_EQ(engine.ViewerType(), tv_Default);
    EXPECT_EQ(engine.ViewerVersion(), 4);
    EXPECT_EQ(engine.LayersVisible(), "1");
    // The fallback layer string has a single character, so layer 3 lies past its end. A layer the
    // string does not mention counts as visible.
    EXPECT_TRUE(engine.LayerVisible(3));
    EXPECT_TRUE(engine.ShowColors());
    EXPECT_TRUE(engine.ShowThickLines());
    EXPECT_TRUE(engine.WhiteBackground());
    EXPECT_TRUE(engine.EnableHatches());
    EXPECT_EQ(engine.DrawingIndex(), -1);
    EXPECT_EQ(engine.LastPoint(), (TKroRealPoint { -1, -1 }));
    EXPECT_EQ(engine.FileName(), "");
    EXPECT_EQ(engine.DrawingScale(), "");
    EXPECT_EQ(engine.Drawing_Page(0), "");
    // Writes go nowhere.
    engine.SetDpiX(300);
    engine.SetOrgY(4);
    // Attaching the list again shows that the two writes above were dropped and not stored for
    // later: the drawing still has 200 dpi and origin 0.
    engine.SetDrawingList(&engine.DrawingListOS());
    EXPECT_EQ(engine.DpiX(), 200);
    EXPECT_EQ(engine.DrawingListOS().OriginY(), 0);
}

TEST_F(EngineTest, SettingsPassThroughToTheCurrentDrawing)
{
    engine.SetDpiX(300);
    engine.SetSizeY(4400);
    engine.SetRotation(9000);
    engine.SetViewerType(tv_Vector);
    // The string is read by position counted from zero: in "101" layer 1 meets the '0' and is
    // hidden.
    engine.SetLayersVisible(QStringLiteral("101"));
    TKroDrawingListOS& list = engine.DrawingListOS();
    EXPECT_EQ(list.DpiX(), 300);
    EXPECT_EQ(list.SizeY(), 4400);
    EXPECT_EQ(list.Rotation(), 9000);
    EXPECT_EQ(list.ViewerType(), tv_Vector);
    EXPECT_FALSE(engine.LayerVisible(1));
    EXPECT_EQ(engine.Drawing_Page(0), "plan.tif, Page 1");
    // The cell has no points yet, so the last point is (-1, -1), the same answer as without a
    // list. Once points exist, the end of the final line is returned.
    EXPECT_EQ(engine.LastPoint(), (TKroRealPoint { -1, -1 }));
    points({ { daMove, 3, 4 }, { daLine, 30, 40 } });
    EXPECT_EQ(engine.LastPoint(), (TKroRealPoint { 30, 40 }));
}

TEST_F(EngineTest, TheDrawingOriginIsKeptExactlyAndStoredRounded)
{
    // X is set first and read after each write of Y, so a Y setter that disturbed the stored X
    // would show up.
    engine.SetOrgX(7);
    engine.SetOrgY(12.6);
    EXPECT_DOUBLE_EQ(engine.OrgY, 12.6);
    EXPECT_EQ(engine.DrawingListOS().OriginY(), 13);
    EXPECT_EQ(engine.DrawingListOS().OriginX(), 7);
    // 12.5 is stored as 12 where 12.6 became 13, which is what rounding halves to the even
    // neighbour gives. Rounding halves upwards would store 13.
    engine.SetOrgY(12.5);
    EXPECT_EQ(engine.DrawingListOS().OriginY(), 12);
    EXPECT_EQ(engine.DrawingListOS().OriginX(), 7);
}

namespace {

// A pool with C:\Jobs\A\ at lines 0 and 3 (as merged projects leave it) and plan.pdf page 2 filed
// under line 0.
class FileInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        list().SetPathData(QStringLiteral("C:\\Jobs\\A\\\r\nD:\\B\\\r\nE:\\C\\\r\nc:\\jobs\\a\\\r\n"));
        list().AddDrawingEntry(QStringLiteral("plan.pdf"), 2, 150, 150, 1275, 1650, 0);
        list().AddDrawingEntry(QStringLiteral("site.tif"), 1, 200, 200, 1700, 2200, 1);
    }
    TKroDrawingListOS& list() { return engine.DrawingListOS(); }

    TKroAdvDrawListOS engine;
};

} // namespace

TEST_F(FileInfo, FindsTheEntryUnderAnEarlierLineOfItsDirectory)
{
    engine.setFileInfo(QStringLiteral("C:\\Jobs\\A\\plan.pdf"), 2, false);
    EXPECT_EQ(engine.DrawingIndex(), 0);
    EXPECT_EQ(list().DrawingCount(), 2);
    EXPECT_EQ(list().PathCount(), 4);
    EXPECT_EQ(engine.FullDrawingFileName(), "C:\\Jobs\\A\\plan.pdf");
    EXPECT_EQ(engine.FullDrawingPage(), 2);

    // An entry under the later line is the one taken when both exist.
    list().AddDrawingEntry(QStringLiteral("plan.pdf"), 2, 150, 150, 1275, 1650, 3);
    engine.SetDrawingIndex(1);
    engine.setFileInfo(QStringLiteral("C:\\JOBS\\A\\PLAN.PDF"), 2, false);
    EXPECT_EQ(engine.DrawingIndex(), 2);
}

TEST_F(FileInfo, WithoutAddingAnUnknownFileOnlyBecomesTheLoadedFile)
{
    // Both entries and the directory pool are joined into one string, so a change to any of them
    // is caught by a single comparison.
    const QString before = list().getDrawingInfo(0) + list().getDrawingInfo(1) + list().PathData();
    engine.SetDrawingIndex(1);
    // With true as the last argument the unknown file is not added. The loaded file name and page
    // then differ from the entry at DrawingIndex, which stays at 1: code that needs the loaded
    // file has to ask for FullDrawingFileName, not the current entry.
    engine.setFileInfo(QStringLiteral("F:\\New\\detail.pdf"), 3, true);
    EXPECT_EQ(list().getDrawingInfo(0) + list().getDrawingInfo(1) + list().PathData(), before);
    EXPECT_EQ(list().DrawingCount(), 2);
    EXPECT_EQ(engine.FullDrawingFileName(), "F:\\New\\detail.pdf");
    EXPECT_EQ(engine.FullDrawingPage(), 3);
    EXPECT_EQ(engine.DrawingIndex(), 1);
}

TEST_F(FileInfo, AnUnknownFileGetsANewEntryOfTheDefaultSize)
{
    engine.setFileInfo(QStringLiteral("F:\\New\\detail.pdf"), 3, false);
    ASSERT_EQ(list().DrawingCount(), 3);
    EXPECT_EQ(engine.DrawingIndex(), 2);
    EXPECT_EQ(list().PathCount(), 5);
    EXPECT_EQ(list().getFullDrawingFileName(2), "F:\\New\\detail.pdf, Page 3");
    EXPECT_EQ(engine.SizeX(), 17000);
    EXPECT_EQ(engine.SizeY(), 22000);
    EXPECT_EQ(engine.DpiX(), 200);
    EXPECT_EQ(engine.DpiY(), 200);

    // A known directory is not pooled again: the new page goes under its last line.
    engine.setFileInfo(QStringLiteral("C:\\Jobs\\A\\plan.pdf"), 5, false);
    EXPECT_EQ(list().PathCount(), 5);
    EXPECT_EQ(list().getPath(3), 3);
}

TEST_F(FileInfo, DrawingFileInformationAddsANewPageAndSetsAKnownOne)
{
    // The arguments after the page are the two resolutions and then the two sizes. An unknown page
    // is appended and made current, and the engine's own XRes follows the new resolution.
    engine.setDrawingFileInfo(QStringLiteral("C:\\Jobs\\A\\plan.pdf"), 4, 300, 300, 2550, 3300);
    ASSERT_EQ(list().DrawingCount(), 3);
    EXPECT_EQ(engine.DrawingIndex(), 2);
    EXPECT_EQ(list().getPage(2), 4);
    EXPECT_EQ(engine.DpiX(), 300);
    EXPECT_EQ(engine.SizeY(), 3300);
    EXPECT_EQ(engine.XRes, 300);

    // The file and page match entry 1, so it is updated in place and the count stays at 3. The
    // resolutions 400 and 401 differ so that swapped axes would fail.
    engine.setDrawingFileInfo(QStringLiteral("D:\\B\\site.tif"), 1, 400, 401, 3400, 4400);
    EXPECT_EQ(list().DrawingCount(), 3);
    EXPECT_EQ(engine.DrawingIndex(), 1);
    EXPECT_EQ(engine.DpiX(), 400);
    EXPECT_EQ(engine.DpiY(), 401);
    EXPECT_EQ(engine.SizeX(), 3400);
    EXPECT_EQ(engine.YRes, 401);
    EXPECT_EQ(engine.FullDrawingFileName(), "D:\\B\\site.tif");
}

TEST_F(FileInfo, ReplacingAFileKeepsEveryFieldAfterTheKey)
{
    list().SetDrawingNo(1);
    list().SetViewerType(tv_Raster);
    list().SetDescription(QStringLiteral("Site plan"));
    list().setDescription(1, QStringLiteral("Site plan"));
    // Drawing 0 is made current so that the replacement has to find entry 1 by the old file name
    // and page.
    engine.SetDrawingIndex(0);
    const QString old = list().getDrawingInfo(1);
    // An entry is a key, then '=', then its fields. Everything from the '=' on is kept here to be
    // compared after the key has changed.
    const QString tail = old.mid(old.indexOf(u'='));
    // The old page comes last and the new page before it: page 1 of the old file becomes page 4 of
    // the new one. The viewer type passed equals the one already stored, so it gives no reason for
    // the tail to change.
    engine.ReplaceDrawingFileInfo(
        QStringLiteral("D:\\B\\site.tif"), QStringLiteral("G:\\Moved\\site.pdf"), tv_Raster, 4, 1);
    EXPECT_EQ(list().DrawingCount(), 2);
    EXPECT_EQ(engine.DrawingIndex(), 1);
    const QString moved = list().getDrawingInfo(1);
    EXPECT_EQ(list().getFullDrawingFileName(1), "G:\\Moved\\site.pdf, Page 4");
    EXPECT_EQ(moved.mid(moved.indexOf(u'=')), tail);
    EXPECT_EQ(list().getDescription(1), "Site plan");
    EXPECT_EQ(engine.FullDrawingFileName(), "G:\\Moved\\site.pdf");

    // An old file that is not in the list gives an entry for the new one.
    engine.ReplaceDrawingFileInfo(QStringLiteral("H:\\gone.tif"), QStringLiteral("H:\\found.pdf"), tv_Vector, 1, 1);
    ASSERT_EQ(list().DrawingCount(), 3);
    // The added entry becomes current, with the viewer type from the call and the default size.
    EXPECT_EQ(engine.DrawingIndex(), 2);
    EXPECT_EQ(engine.ViewerType(), tv_Vector);
    EXPECT_EQ(engine.SizeX(), 17000);
}

namespace {

// A PDF drawing of 1700 × 2200 at 100 dpi taken off in the Acrobat view, with multiplier 2.
class ConvertPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AddPath returns the directory's line in the pool, which the entry needs as its last
        // argument.
        list().AddDrawingEntry(QStringLiteral("plan.pdf"), 1, 100, 100, 1700, 2200, list().AddPath("C:\\Jobs\\"));
        list().SetViewerType(tv_Acrobat);
        list().SetAcrobat_Multiplier(2);
        // The cell is selected before its flag, zoom origin and points are set, because cells()
        // works on the current cell.
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        cells().SetPDFConverted(false);
        cells().SetZoomOrigin(QPoint(5, 7));
        cells().pointlist()->Add(QStringLiteral("1,10,20"));
        // The fraction is there to show rounding: 15.4 × 2 = 30.8, which is stored as 31 where
        // truncation would give 30.
        cells().pointlist()->Add(QStringLiteral("3,15.4,30"));
    }
    TKroDrawingListOS& list() { return engine.DrawingListOS(); }
    TKroCellListOS& cells() { return *list().celllist(); }

    TKroAdvDrawListOS engine;
};

} // namespace

TEST_F(ConvertPdf, MultipliesPointsSizeAndResolutionOnce)
{
    // Points, size and resolution grow by the same factor, so measured lengths hold: 10 points at
    // 100 dpi and 20 points at 200 dpi are both a tenth of an inch.
    engine.ConvertPDF();
    EXPECT_EQ(cells().pointlist()->Lines(), (QStringList { "1,20,40", "3,31,60" }));
    EXPECT_EQ(engine.SizeX(), 3400);
    EXPECT_EQ(engine.SizeY(), 4400);
    EXPECT_EQ(engine.DpiX(), 200);
    EXPECT_EQ(engine.DpiY(), 200);
    EXPECT_TRUE(cells().PDFConverted());
    EXPECT_EQ(cells().ZoomOrigin(), QPoint(10, 14));

    // A repeated call must change nothing. Without the converted flag the points would double
    // again to 40 and 80, and every takeoff would be spoiled by a second opening.
    const QString entry = list().getDrawingInfo(0);
    engine.ConvertPDF();
    EXPECT_EQ(list().getDrawingInfo(0), entry);
    EXPECT_EQ(cells().pointlist()->Lines(), (QStringList { "1,20,40", "3,31,60" }));
}

TEST_F(ConvertPdf, ACellAddedLaterIsConvertedWithoutScalingTheDrawingAgain)
{
    engine.ConvertPDF();
    engine.SetSRC(QStringLiteral("Sheet1!$B$2"));
    // The flag belongs to the cell, so B2 still needs converting after the first cell is done. Its
    // points double, 100 to 200, while the size stays at 3400 and does not go to 6800. B2 is also
    // still the current cell afterwards.
    cells().SetPDFConverted(false);
    cells().pointlist()->Add(QStringLiteral("2,100,50"));
    engine.ConvertPDF();
    EXPECT_EQ(cells().pointlist()->Lines(), (QStringList { "2,200,100" }));
    EXPECT_EQ(engine.SizeX(), 3400);
    EXPECT_EQ(engine.DpiX(), 200);
    EXPECT_EQ(cells().CellRef(), "B2");
}

TEST_F(ConvertPdf, CommentAndArrowLinesKeepTheirOtherFields)
{
    // The first field is the line's type and the next two are its coordinates; the rest must come
    // through untouched. The cases cover text that contains a comma, a line with no coordinates
    // ("22") and one ending in an empty field, each of which is easily damaged by splitting and
    // joining.
    cells().pointlist()->Add(QStringLiteral("20,100,200,2,0"));
    cells().pointlist()->Add(QStringLiteral("27,0,0,1,255,-13,Courier New,0,0,14,1,0,0,0"));
    cells().pointlist()->Add(QStringLiteral("21,0,0,Walls, doors and windows"));
    cells().pointlist()->Add(QStringLiteral("22"));
    cells().pointlist()->Add(QStringLiteral("28,500,500,2,0,255,-1,0"));
    cells().pointlist()->Add(QStringLiteral("29,600,600,"));
    engine.ConvertPDF();
    EXPECT_EQ(cells().pointlist()->Lines(),
        (QStringList { "1,20,40", "3,31,60", "20,200,400,2,0", "27,0,0,1,255,-13,Courier New,0,0,14,1,0,0,0",
            "21,0,0,Walls, doors and windows", "22", "28,1000,1000,2,0,255,-1,0", "29,1200,1200," }));
}

TEST_F(ConvertPdf, OnlyDrawingsShownInTheAcrobatViewAreConverted)
{
    // The multiplier is still 2 and the cell is still unconverted, so the viewer type alone holds
    // the conversion back. The flag stays false, leaving the cell open to conversion.
    list().SetViewerType(tv_Vector);
    engine.ConvertPDF();
    EXPECT_EQ(cells().pointlist()->Lines(), (QStringList { "1,10,20", "3,15.4,30" }));
    EXPECT_EQ(engine.SizeX(), 1700);
    EXPECT_FALSE(cells().PDFConverted());
}

TEST_F(EngineTest, PrintScaleAndPagePoints)
{
    engine.SetFactor(48);
    engine.XRes = 200;
    engine.YRes = 100;
    // The numbers work out as printer resolution / drawing resolution × factor / print scale: 600
    // / 200 × 48 / 96 = 1.5 across and 600 / 100 × 48 / 96 = 3 down.
    engine.getPrintScale(600, 600, 96);
    EXPECT_DOUBLE_EQ(engine.PixelX, 1.5);
    EXPECT_DOUBLE_EQ(engine.PixelY, 3);

    // Metric drawings not shown as PDF print per centimetre.
    engine.SetUnits(2);
    engine.getPrintScale(600, 600, 96);
    EXPECT_DOUBLE_EQ(engine.PixelX, 1.5 / 2.54);
    engine.PDFMode = true;
    engine.getPrintScale(600, 600, 96);
    EXPECT_DOUBLE_EQ(engine.PixelX, 1.5);

    // The drawing resolution is a divisor, so zero is reported as an engine exception and no scale
    // is produced.
    engine.XRes = 0;
    EXPECT_THROW(engine.getPrintScale(600, 600, 96), eKroCalcEngineException);

    // trunc(X × PixelX) + OrgX, then the quarter turn (X, Y) -> (Y, PageHeight - X).
    engine.PageHeight = 1000;
    int x = 0, y = 0;
    // X is trunc(10.9 × 1.5) + 5 = 16 + 5 = 21 and Y is trunc(20.9 × 2) + 7 = 41 + 7 = 48.
    // Rounding Y would give 49. Turned, the same point becomes (48, 979).
    engine.GetDevicePoint(x, y, 10.9, 20.9, 1000, 5, 7, 1.5, 2, false);
    EXPECT_EQ(QPoint(x, y), QPoint(21, 48));
    engine.GetDevicePoint(x, y, 10.9, 20.9, 1000, 5, 7, 1.5, 2, true);
    EXPECT_EQ(QPoint(x, y), QPoint(48, 1000 - 21));
}

namespace {

// Takeoff in drawing 1 only, drawing 0 current.
class PreviewPrep : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up supplies drawing 0, so it has to run before site.tif is added as drawing
        // 1.
        EngineTest::SetUp();
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\site.tif"), 1, 4, 4);
        engine.OnCloseOwner = [this](TSender) { ++closes; };
        engine.OnPreview = [this](double x0, double y0, double x1, double y1, TSender) {
            extents.push_back({ x0, y0, x1, y1 });
        };
    }
    int closes = 0;
    std::vector<std::vector<double>> extents;
};

} // namespace

TEST_F(PreviewPrep, NothingToPrintAsksTheOwnerToClose)
{
    // With no takeoff in either drawing the call returns false after one warning and one close
    // request, and the preview callback is not reached.
    EXPECT_FALSE(engine.PreviewPrep());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Print Error");
    EXPECT_EQ(messages[0].text, "Nothing to print.");
    EXPECT_EQ(messages[0].type, mtWarning);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(extents.empty());
}

TEST_F(PreviewPrep, TheExtentsOfEveryDrawingGoToThePreview)
{
    engine.SetSRC(QStringLiteral("Sheet1!$C$3"));
    points({ { daMove, -40, 30 }, { daLine, 250, 900 } });
    // Going back to drawing 0 puts the takeoff outside the current drawing, so the extents have to
    // be gathered across the list. The index must be 0 again afterwards.
    engine.DrawingListOS().SetDrawingNo(0);
    EXPECT_TRUE(engine.PreviewPrep());
    ASSERT_EQ(extents.size(), 1u);
    // The order is smallest X, smallest Y, largest X, largest Y. The negative X is kept and not
    // cut off at zero.
    EXPECT_EQ(extents[0], (std::vector<double> { -40, 30, 250, 900 }));
    EXPECT_EQ(engine.DrawingIndex(), 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(messages.empty());
}

namespace {

// A report page that records what the engine set and paints into an image of 850 × 1100 at 100 PPI.
struct RecordingPage : TKroReportPage {
    // The field order matters, because run() fills this struct by position.
    struct Job {
        int printer;
        bool landscape;
        double left, right, top, bottom;
        bool exported;
        QString file;
        bool compress;
        bool append;
        bool firstPage;
        bool secondPage;
        bool arrow;
    };
    // The page is handed to the engine as a unique_ptr and may be gone when the test looks, so its
    // records go into a vector owned by the fixture. This pointer and the engine pointer must be
    // set before run(), which does not check them.
    std::vector<Job>* jobs = nullptr;
    TKroCustomDrawList* engine = nullptr;
    bool fail = false;

    void run(bool exported, const QString& file, bool compress, bool append)
    {
        // The page's settings are copied before painting, so the engine must have set them before
        // it starts the job. The last three fields are filled in after the paint callback.
        Job j { PrinterIndex, Landscape, MarginLeft, MarginRight, MarginTop, MarginBottom, exported, file, compress,
            append, false, false, false };
        TKroReportImage image { nullptr, QRect(0, 0, 850, 1100), -1 };
        if (OnPrintQRep)
            OnPrintQRep(image, 100, this);
        // The page flags and the cursor are read while the job is running, since the engine can
        // change them for the next job or on its way out.
        j.firstPage = engine->FirstPage;
        j.secondPage = engine->SecondPage;
        j.arrow = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor;
        // The job is recorded before the failure is thrown, so a failed job counts as well.
        jobs->push_back(j);
        if (fail)
            throw Exception(QStringLiteral("The printer is out of paper."));
    }
    void Print() override { run(false, QString(), false, false); }
    void ExportToFilter(const QString& FileName, bool Compress, bool Append) override
    {
        run(true, FileName, Compress, Append);
    }
};

struct CountingPainter : TKroPagePainter {
    int pages = 0;
    int lastPPI = 0;
    void PaintPageImage(TKroReportImage&, int PPI) override
    {
        ++pages;
        lastPPI = PPI;
    }
    void NewPreview(bool) override { }
    void Preview() override { }
};

class PrintJobs : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.SetPagePainter(&painter);
        // The factory reads fail when it makes a page, so a test has to set it before calling
        // print().
        engine.ReportPageFactory = [this] {
            auto page = std::make_unique<RecordingPage>();
            page->jobs = &jobs;
            page->engine = &engine;
            page->fail = fail;
            return page;
        };
        // Four different values make any mix-up between the margins visible.
        engine.OnGetPrinterMargins = [](double& l, double& r, double& t, double& b, TSender) {
            l = 0.25;
            r = 0.5;
            t = 0.75;
            b = 1;
        };
    }
    void TearDown() override
    {
        // The painter is a member of this class and is destroyed before the engine in the base
        // class, so the engine is made to let go of it first.
        engine.SetPagePainter(nullptr);
        // Override cursors form a stack shared by the whole application. Emptying it keeps a test
        // that stopped early from affecting the next one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        EngineTest::TearDown();
    }
    void print(bool exported = false)
    {
        // The arguments are the rotation, the origin, the scale as text and as a number, the
        // export switch, the file and the printer index.
        engine.NewPrint(true, 10, 20, QStringLiteral("1/8\" = 1'"), 96, exported, QStringLiteral("/tmp/x.pdf"), 3);
    }

    CountingPainter painter;
    std::vector<RecordingPage::Job> jobs;
    bool fail = false;
};

} // namespace

TEST_F(PrintJobs, OneJobCarriesTheMarginsAndTheJobsScale)
{
    engine.PrintLandscape = true;
    print();
    ASSERT_EQ(jobs.size(), 1u);
    const RecordingPage::Job& j = jobs[0];
    EXPECT_EQ(j.printer, 3);
    EXPECT_TRUE(j.landscape);
    EXPECT_EQ(j.left, 0.25);
    EXPECT_EQ(j.right, 0.5);
    EXPECT_EQ(j.top, 0.75);
    EXPECT_EQ(j.bottom, 1);
    EXPECT_FALSE(j.exported);
    EXPECT_EQ(painter.pages, 1);
    EXPECT_EQ(painter.lastPPI, 100);
    EXPECT_TRUE(engine.QRRotate());
    EXPECT_EQ(engine.QROriginX(), 10);
    EXPECT_EQ(engine.QROriginY(), 20);
    EXPECT_EQ(engine.QRScale(), "1/8\" = 1'");
    EXPECT_EQ(engine.QRScale_N(), 96);
}

TEST_F(PrintJobs, TheLegendGoesWhereTheOptionsSay)
{
    struct Case {
        bool second;
        bool legend;
        std::vector<std::pair<bool, bool>> pages; // FirstPage, SecondPage of each job
    };
    // A second job is started when both options are on. With PrintStyle_2nd alone the single job
    // has just FirstPage set; without it one job carries both flags, whatever the legend option
    // says.
    const Case cases[] = {
        { true, true, { { true, false }, { false, true } } },
        { true, false, { { true, false } } },
        { false, true, { { true, true } } },
        { false, false, { { true, true } } },
    };
    for (const Case& c : cases) {
        jobs.clear();
        engine.PrintStyle_2nd = c.second;
        engine.PrintStyleLegend = c.legend;
        print();
        // This stops the test on a wrong job count, before the loop could index past the expected
        // pages.
        ASSERT_EQ(jobs.size(), c.pages.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i].firstPage, c.pages[i].first);
            EXPECT_EQ(jobs[i].secondPage, c.pages[i].second);
        }
    }
}

TEST_F(PrintJobs, AnExportedLegendPageIsAddedToTheSameFile)
{
    engine.PrintStyle_2nd = true;
    engine.PrintStyleLegend = true;
    engine.CompressPDF = true;
    print(true);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].exported && jobs[1].exported);
    EXPECT_EQ(jobs[0].file, "/tmp/x.pdf");
    EXPECT_EQ(jobs[1].file, "/tmp/x.pdf");
    // The first job starts the file and the second appends to it. If both wrote with append off,
    // the legend would replace the drawing page.
    EXPECT_FALSE(jobs[0].append);
    EXPECT_TRUE(jobs[1].append);
    EXPECT_TRUE(jobs[0].compress);
}

TEST_F(PrintJobs, TheCallersCursorComesBackAfterAPrintAndAfterAnError)
{
    // This stands for a caller that is already showing a wait cursor. The job has to put its arrow
    // on top and take exactly that one off again.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    print();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].arrow);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    fail = true;
    // The exception has to reach the caller, with the arrow removed on the way.
    EXPECT_THROW(print(true), Exception);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One restore must empty the stack, which shows that neither print left an extra cursor
    // underneath.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // Without a cursor of the caller's none is left behind.
    fail = false;
    print();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(PrintJobs, APrintWithoutAReportPageOrPainterIsRefused)
{
    engine.ReportPageFactory = nullptr;
    EXPECT_THROW(print(), Exception);
    // A factory that exists but returns a null page is a separate case from having no factory, and
    // it must end in an exception too.
    engine.ReportPageFactory = [] { return std::unique_ptr<TKroReportPage>(); };
    EXPECT_THROW(print(), Exception);
}
