/*
 * Exercises the raster image control from loading to painting, editing, copying and saving.
 * Pictures come from the corpus, from TIFF files written to a temporary directory, or from small
 * images whose pixels can be checked by hand. The control holds a raster in its handle and a
 * separate drawing bitmap for painting, and tests fill whichever one they need. Results are read
 * from the return value together with LastError and ErrorMsg, which describe the latest operation
 * and so have to be checked before the next one.
 */
#include "viewers/lead_image.h"

#include "platform/imaging/raster_status.h"
#include "tests/platform/tiff_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace zorvex {
namespace {

using test::corpusPath;
using test::greyImage;
using test::levels;
using test::makeTiff;
using test::monoImage;
using test::TiffPage;

QString raster(const char* name)
{
    return corpusPath(QStringLiteral("raster/") + QLatin1String(name));
}

TEST(TKroLEADImage, EveryCorpusPageLoadsAsEightBits)
{
    // The held format is the real storage of the raster. For the fax pages it is one bit per
    // pixel, while BitmapBits still reports 8.
    const struct {
        const char* file;
        int pages;
        QImage::Format held;
    } cases[] = {
        { "pillow_pport_g4_scan_2548x3296.tif", 1, QImage::Format_Mono },
        { "pillow_total-pages-zero_G3fax_3pages.tif", 3, QImage::Format_Mono },
        { "edocr2_LIU0010_1654x2339.jpg", 1, QImage::Format_Indexed8 },
        { "edocr2_example_dwg_3308x2339.png", 1, QImage::Format_Indexed8 },
    };
    // One object loads all the files in turn, so a page count or page number left over from the
    // previous file would show up.
    TKroLEADImage image;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Pages are counted from 1.
        for (int page = 1; page <= c.pages; ++page) {
            ASSERT_TRUE(image.LoadFile(raster(c.file), page)) << image.ErrorMsg().toStdString();
            EXPECT_EQ(image.BitmapBits(), 8);
            EXPECT_EQ(image.BitmapHdl().image().format(), c.held);
            EXPECT_EQ(image.InfoTotalPages(), c.pages);
            EXPECT_EQ(image.Page(), page);
            // Success is reported as -1 here, not as 0.
            EXPECT_EQ(image.LastError(), -1);
            EXPECT_EQ(image.ErrorMsg(), QStringLiteral("Success"));
        }
    }
    ASSERT_TRUE(image.LoadFile(raster("pillow_total-pages-zero_G3fax_3pages.tif"), 2));
    // InfoBits describes the file (1 bit), unlike BitmapBits, which gave 8 for the same page. The
    // two resolutions differ, so swapping X and Y would be noticed.
    EXPECT_EQ(image.InfoBits(), 1);
    EXPECT_EQ(image.BitmapXRes(), 204);
    EXPECT_EQ(image.BitmapYRes(), 196);
    EXPECT_EQ(image.FileName(), raster("pillow_total-pages-zero_G3fax_3pages.tif"));
}

TEST(TKroLEADImage, GreyPicturesBecomeGreyAndColourPicturesGetAPalette)
{
    QTemporaryDir dir;
    const QString grey = dir.filePath(QStringLiteral("grey.tif"));
    // The pixels are stored as RGB, but red, green and blue are equal in each one. That is what
    // lets the loader turn a 24-bit file into plain grey without losing anything.
    QImage rgbGrey(3, 1, QImage::Format_RGB32);
    rgbGrey.setPixel(0, 0, qRgb(10, 10, 10));
    rgbGrey.setPixel(1, 0, qRgb(90, 90, 90));
    rgbGrey.setPixel(2, 0, qRgb(200, 200, 200));
    test::writeFile(grey, makeTiff(TiffPage { rgbGrey }));
    TKroLEADImage image;
    ASSERT_TRUE(image.LoadFile(grey, 1));
    EXPECT_EQ(image.InfoBits(), 24);
    EXPECT_EQ(image.BitmapBits(), 8);
    EXPECT_EQ(image.BitmapHdl().image().format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(image.IsGrayScaleBitmap());
    EXPECT_EQ(levels(image.BitmapHdl().image()), (std::vector<std::vector<int>> { { 10, 90, 200 } }));

    const QString colour = dir.filePath(QStringLiteral("colour.tif"));
    // Two colours that are not grey need a palette instead, and it holds just the colours in use,
    // so ColorCount is 2.
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 0, 255));
    test::writeFile(colour, makeTiff(TiffPage { rgb }));
    ASSERT_TRUE(image.LoadFile(colour, 1));
    EXPECT_EQ(image.BitmapHdl().image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.ColorCount(), 2);
    EXPECT_EQ(image.BitmapHdl().image().pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_FALSE(image.IsGrayScaleBitmap());
}

TEST(TKroLEADImage, FailuresKeepTheirStatusAndLeaveNoRaster)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.tif"));
    // Only the first 5000 bytes are kept, so the file starts as a TIFF but its data is cut short.
    test::writeFile(damaged, test::readFile(raster("pillow_pport_g4_scan_2548x3296.tif")).left(5000));
    const QString cmp = dir.filePath(QStringLiteral("plan.cmp"));
    test::writeFile(cmp, "not readable here");
    // Each row pairs a way to fail with the code and text it must give. The third asks for page 4
    // of a file that has 3.
    const struct {
        QString path;
        int page;
        int lastError;
        const char* text;
    } cases[] = {
        { dir.filePath(QStringLiteral("missing.tif")), 1, 10, "File not found" },
        { damaged, 1, 9, "File Format Error" },
        { raster("pillow_g4-multi_3pages_3307x4677.tiff"), 4, 310, "Page not found" },
        { cmp, 1, 356, "CMP Filter missing" },
    };
    TKroLEADImage image;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A good file is loaded first in each round, so the isAllocated check below proves that
        // the failed load dropped the old raster rather than never having had one.
        ASSERT_TRUE(image.LoadFile(raster("pillow_g4-fillorder-test.tif"), 1));
        EXPECT_FALSE(image.Load(c.path, 1, 1, c.page));
        EXPECT_EQ(image.LastError(), c.lastError);
        EXPECT_EQ(image.ErrorMsg(), QString::fromLatin1(c.text));
        EXPECT_FALSE(image.BitmapHdl().isAllocated());
        // LoadFile has to report the same code as Load for the same failure.
        EXPECT_FALSE(image.LoadFile(c.path, c.page));
        EXPECT_EQ(image.LastError(), c.lastError);
    }
}

// The page count of a newly loaded file is that file's own, even when it is loaded directly after
// another file without reading its information first.
TEST(TKroLEADImage, LoadTakesThePageCountOfTheFileItLoads)
{
    // The counts go 3, 1, 3 on one object, so a count carried over from the file before would be
    // wrong at each step. The last argument of Load is the page.
    TKroLEADImage image;
    ASSERT_TRUE(image.LoadFile(raster("pillow_g4-multi_3pages_3307x4677.tiff"), 1));
    EXPECT_EQ(image.InfoTotalPages(), 3);
    ASSERT_TRUE(image.Load(raster("pillow_g4-fillorder-test.tif"), 1, 0, 1));
    EXPECT_EQ(image.InfoTotalPages(), 1);
    ASSERT_TRUE(image.Load(raster("pillow_total-pages-zero_G3fax_3pages.tif"), 1, 0, 3));
    EXPECT_EQ(image.InfoTotalPages(), 3);
    EXPECT_EQ(image.Page(), 3);
}

TEST(TKroLEADImage, WithoutARasterSizesComeFromTheDrawingBitmap)
{
    TKroLEADImage image;
    EXPECT_EQ(image.BitmapWidth(), 0);
    // DrawingBitmap() gives a reference, so the picture is put in place without creating a raster.
    // Width, height and bits then come from it, but the resolution stays 0.
    image.DrawingBitmap() = QImage(120, 80, QImage::Format_Indexed8);
    EXPECT_EQ(image.BitmapWidth(), 120);
    EXPECT_EQ(image.BitmapHeight(), 80);
    EXPECT_EQ(image.BitmapXRes(), 0);
    EXPECT_EQ(image.BitmapYRes(), 0);
    EXPECT_EQ(image.BitmapBits(), 8);
    EXPECT_EQ(image.ColorCount(), 0);
    // With no raster there is nothing to hold the value, so the getter still gives 0.
    image.SetBitmapXRes(300);
    EXPECT_EQ(image.BitmapXRes(), 0);
    // The requested resolution stays in the handle for whoever renders next.
    image.UpdateDPI(-1, -1);
    EXPECT_EQ(image.BitmapHdl().xResolution(), -1);
    EXPECT_TRUE(image.Bitmap().isNull());
    // UpdateDPI had no raster to work on, and that is the status it leaves behind.
    EXPECT_EQ(image.LastError(), 2);
    EXPECT_EQ(image.ErrorMsg(), QStringLiteral("No Bitmap"));
}

TEST(TKroLEADImage, DisplayModeFlags)
{
    // The GDI+ flag is 4096: with GDI+ on, setting 1096 reads back as 1096 + 4096 = 5192. It is
    // combined as a bit, so setting 5192 does not add it a second time.
    TKroLEADImage image;
    EXPECT_EQ(image.DisplayMode(), 5192);
    image.SetDisplayMode(1096);
    EXPECT_EQ(image.DisplayMode(), 5192);
    // A mode that already carries the GDI+ flag keeps it once.
    image.SetDisplayMode(5192);
    EXPECT_EQ(image.DisplayMode(), 5192);
    // Only flag 8 follows the dither value (1096 has it set).
    image.SetPaintDither(0);
    EXPECT_EQ(image.DisplayMode(), 5192 - 8);
    // Of the value 9 only the 8 reaches the display mode, giving 5192 and not 5193, while
    // PaintDither returns the full 9.
    image.SetPaintDither(8 | 1);
    EXPECT_EQ(image.DisplayMode(), 5192);
    EXPECT_EQ(image.PaintDither(), 9);
    // With GDI+ off the mode is returned as it was set.
    image.SetUseGDIPlus(false);
    image.SetDisplayMode(1096);
    EXPECT_EQ(image.DisplayMode(), 1096);
}

// Paints onto a canvas the size of the client that was first filled with (1, 2, 3). A pixel that
// still has this colour afterwards was never painted, which is how the tests tell untouched from
// filled.
QImage paintCanvas(TKroLEADImage& image, const QRect& src, const QRect& client, const QRect& dest)
{
    QImage target(client.size(), QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    QPainter painter(&target);
    image.PaintCanvas(painter, src, client, dest);
    return target;
}

TEST(TKroLEADImage, PaintCanvasFillsWhatTheSourceDoesNotCover)
{
    TKroLEADImage image;
    // The three channels differ, so mixing up red and blue between RGB() and qRgb() would be
    // caught.
    image.SetColor(RGB(0, 128, 255));
    const QRgb control = qRgb(0, 128, 255);
    QImage black(1000, 100, QImage::Format_Grayscale8);
    black.fill(0);
    image.DrawingBitmap() = black;

    // A source starting 100 pixels left of the picture: the left tenth of the client shows the
    // control's colour, the rest the picture.
    const QImage left = paintCanvas(image, QRect(-100, 0, 1000, 100), QRect(0, 0, 200, 50), QRect(0, 0, 200, 50));
    EXPECT_EQ(left.pixel(0, 10), control);
    EXPECT_EQ(left.pixel(19, 40), control);
    EXPECT_EQ(left.pixel(21, 10), qRgb(0, 0, 0));

    // Past the right and bottom edges of the picture.
    const QImage right = paintCanvas(image, QRect(500, 50, 1000, 100), QRect(0, 0, 200, 50), QRect(0, 0, 200, 50));
    EXPECT_EQ(right.pixel(99, 10), qRgb(0, 0, 0));
    EXPECT_EQ(right.pixel(101, 10), control);
    EXPECT_EQ(right.pixel(50, 30), control);

    // A destination smaller than the client: the margins get the control's colour.
    const QImage margin = paintCanvas(image, QRect(0, 0, 1000, 100), QRect(0, 0, 200, 50), QRect(20, 10, 100, 20));
    EXPECT_EQ(margin.pixel(5, 5), control);
    EXPECT_EQ(margin.pixel(150, 20), control);
    EXPECT_EQ(margin.pixel(50, 45), control);
    EXPECT_EQ(margin.pixel(50, 20), qRgb(0, 0, 0));
    // Every pixel of the client is painted: no line of old pixels beside the picture.
    for (const QPoint edge : { QPoint(19, 20), QPoint(120, 20), QPoint(50, 9), QPoint(50, 30) })
        EXPECT_EQ(margin.pixel(edge), control) << edge.x() << "," << edge.y();
    EXPECT_EQ(margin.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(margin.pixel(119, 29), qRgb(0, 0, 0));

    // Zoomed far in: the destination is much larger than the target, and only the visible part is
    // rendered. Source columns 0..9 span the 1000 target columns shown and more.
    QImage stripes(1000, 100, QImage::Format_Grayscale8);
    // Even columns are black and odd ones white, so the colour tells which source column was
    // drawn.
    for (int x = 0; x < 1000; ++x) {
        for (int y = 0; y < 100; ++y)
            stripes.scanLine(y)[x] = uchar(x % 2 ? 255 : 0);
    }
    image.DrawingBitmap() = stripes;
    // Each source pixel is 4000 target pixels wide here, so the whole 200 by 50 canvas lies within
    // source column 0, which is black.
    const QImage zoomed
        = paintCanvas(image, QRect(0, 0, 1000, 100), QRect(0, 0, 200, 50), QRect(0, 0, 1000 * 4000, 100 * 4000));
    EXPECT_EQ(zoomed.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(zoomed.pixel(199, 49), qRgb(0, 0, 0));
    // Moving the destination left by 4000 shifts the view by exactly one source pixel, to white
    // column 1.
    const QImage shifted
        = paintCanvas(image, QRect(0, 0, 1000, 100), QRect(0, 0, 200, 50), QRect(-4000, 0, 1000 * 4000, 100 * 4000));
    EXPECT_EQ(shifted.pixel(10, 10), qRgb(255, 255, 255));
    image.DrawingBitmap() = black;

    // An empty source rectangle paints only the margins and divides by nothing.
    const QImage empty = paintCanvas(image, QRect(-10, -10, 0, 0), QRect(0, 0, 200, 50), QRect(0, 0, 100, 50));
    EXPECT_EQ(empty.pixel(150, 10), control);
    // Inside the destination nothing is drawn, so the starting colour is still there.
    EXPECT_EQ(empty.pixel(50, 10), qRgb(1, 2, 3));
}

TEST(TKroLEADImage, PaintFitsThePictureAndCopesWithNone)
{
    TKroLEADImage image;
    image.resize(200, 100);
    image.SetColor(RGB(255, 0, 0));
    // No picture at all: the control's colour, nothing divided by zero.
    QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixel(100, 50) & 0xFFFFFFu, qRgb(255, 0, 0) & 0xFFFFFFu);

    // A tall picture fills the height from the left edge; the rest is the control's colour.
    QImage tall(50, 100, QImage::Format_Grayscale8);
    tall.fill(0);
    ASSERT_TRUE(image.SetDDB(tall));
    // SetDDB fills the raster; this call brings the drawing bitmap up to date with it before the
    // widget is painted.
    image.UpdateDrawingBitmap();
    shot = image.grab().toImage();
    // At full height the picture keeps its size of 50 by 100, so it takes columns 0 to 49 of 200.
    EXPECT_EQ(shot.pixel(10, 50) & 0xFFFFFFu, 0u);
    EXPECT_EQ(shot.pixel(150, 50) & 0xFFFFFFu, qRgb(255, 0, 0) & 0xFFFFFFu);
}

TEST(TKroLEADImage, RotationCancelledInOnProgressFailsAndRestoresTheCallback)
{
    TKroLEADImage image;
    QImage picture(40, 30, QImage::Format_Grayscale8);
    picture.fill(50);
    ASSERT_TRUE(image.SetDDB(picture));
    int previousCalls = 0;
    // This callback stands for one installed earlier by someone else. While progress events are on
    // it must not be called, and afterwards it must work again.
    image.SetStatusCallback([&](int) {
        ++previousCalls;
        return RasterStatus::Success;
    });
    std::vector<int> percents;
    image.OnProgress = [&](int percent, bool& cancel, TSender sender) {
        EXPECT_EQ(sender, &image);
        percents.push_back(percent);
        // Cancels at the first report of 20 percent or more, so the rotation stops partway.
        cancel = percent >= 20;
    };
    image.SetEnableProgressEvent(true);
    // Angles are in hundredths of a degree, so 1500 is 15 degrees.
    EXPECT_FALSE(image.RotateBitmap(1500, clWhite));
    EXPECT_EQ(image.LastError(), 100);
    EXPECT_EQ(image.ErrorMsg(), QStringLiteral("User Abort"));
    // A cancelled rotation leaves the picture at its old size.
    EXPECT_EQ(image.BitmapWidth(), 40);
    EXPECT_FALSE(percents.empty());
    EXPECT_EQ(previousCalls, 0);

    // The earlier callback is back in place for operations without progress reports.
    image.SetEnableProgressEvent(false);
    EXPECT_TRUE(image.RotateBitmap(1500, clWhite));
    EXPECT_GT(previousCalls, 0);
    // The turned picture needs a larger box: 40 x cos 15 + 30 x sin 15 is about 46 pixels wide.
    EXPECT_GT(image.BitmapWidth(), 40);
}

TEST(TKroLEADImage, ImageOperationsReportStatus)
{
    TKroLEADImage image;
    // With no raster each of these operations fails, and the first is checked for status 2, "No
    // Bitmap".
    EXPECT_FALSE(image.Size(10, 10, 2));
    EXPECT_EQ(image.LastError(), 2);
    EXPECT_FALSE(image.ColorResBitmap(8));
    EXPECT_FALSE(image.Sharpen(100));

    ASSERT_TRUE(image.SetDDB(greyImage({ { 0, 100 }, { 200, 255 } })));
    // 9000 is a quarter turn clockwise: the left column, read from the bottom up (200, 0), becomes
    // the top row.
    EXPECT_TRUE(image.RotateBitmap(9000, clBlack));
    EXPECT_EQ(levels(image.BitmapHdl().image()), (std::vector<std::vector<int>> { { 200, 0 }, { 255, 100 } }));
    EXPECT_TRUE(image.Size(4, 4, 0));
    EXPECT_EQ(image.BitmapWidth(), 4);
    EXPECT_TRUE(image.Sharpen(250));
    // A value out of range is refused with its own status, 13, after 250 was accepted.
    EXPECT_FALSE(image.Sharpen(5000));
    EXPECT_EQ(image.LastError(), 13);
    // Asking for 8 bits succeeds on a picture that already has them as well as on the 24-bit one
    // below.
    EXPECT_TRUE(image.ChangeTo8Bit());
    EXPECT_TRUE(image.ColorResBitmap(24));
    EXPECT_EQ(image.BitmapBits(), 24);
    EXPECT_TRUE(image.ChangeTo8Bit());
    EXPECT_EQ(image.BitmapBits(), 8);
    EXPECT_TRUE(image.Grayscale(8));
    EXPECT_FALSE(image.Grayscale(3));
    EXPECT_EQ(image.LastError(), 27);
    EXPECT_TRUE(image.SetViewPerspective(4));
    EXPECT_EQ(image.ViewPerspective(), 4);
}

TEST(TKroLEADImage, BackupClipboardAndAssign)
{
    TKroLEADImage image;
    // There is nothing to back up yet, so this has to fail.
    EXPECT_FALSE(image.CreateBackupBitmap());
    ASSERT_TRUE(image.SetDDB(greyImage({ { 1, 2, 3 } })));
    ASSERT_TRUE(image.CreateBackupBitmap());
    // The width goes from 3 to 6, and the restore has to bring it back to 3. Once the backup is
    // released, a further restore fails.
    ASSERT_TRUE(image.Size(6, 1, 0));
    ASSERT_TRUE(image.RestoreFromBackupBitmap());
    EXPECT_EQ(image.BitmapWidth(), 3);
    image.ReleaseBackupBitmap();
    EXPECT_FALSE(image.RestoreFromBackupBitmap());

    ASSERT_TRUE(image.Copy(0));
    EXPECT_TRUE(image.ClipboardReady());
    // A second object reads the clipboard, so the pixels must really have gone through it. This
    // replaces whatever the clipboard held.
    TKroLEADImage pasted;
    ASSERT_TRUE(pasted.CopyFromClipboard());
    EXPECT_EQ(pasted.BitmapWidth(), 3);
    EXPECT_EQ(qGray(pasted.BitmapHdl().image().pixel(2, 0)), 3);

    image.SetFullFileName(QStringLiteral("/plans/a.tif"));
    image.SetDisplayMode(1000);
    image.SetUsePDFEngine(true);
    TKroLEADImage copy;
    copy.Assign(image);
    EXPECT_EQ(copy.BitmapWidth(), 3);
    EXPECT_EQ(copy.FullFileName(), QStringLiteral("/plans/a.tif"));
    // Compared with the source's getter and not with 1000, because the getter may add the GDI+
    // flag.
    EXPECT_EQ(copy.DisplayMode(), image.DisplayMode());
    EXPECT_TRUE(copy.UsePDFEngine());
    // The engine switch also sets values in the load options, and Assign has to carry those over.
    EXPECT_EQ(copy.LoadOptions().PDFEngineOption1, 2);
    // The copy shares nothing that a change to it would disturb.
    ASSERT_TRUE(copy.Size(9, 1, 0));
    EXPECT_EQ(image.BitmapWidth(), 3);
    copy.SetUsePDFEngine(false);
    EXPECT_EQ(copy.LoadOptions().PDFEngineOption2, 1);
}

TEST(TKroLEADImage, SaveAndReloadKeepsPixelsAndResolution)
{
    QTemporaryDir dir;
    TKroLEADImage image;
    ASSERT_TRUE(image.LoadFile(raster("pillow_g4-fillorder-test.tif"), 1));
    const QString tif = dir.filePath(QStringLiteral("copy.tif"));
    // The bit depth passed is the one the raster reports, so the levels can be compared exactly
    // after reloading.
    ASSERT_TRUE(image.Save(tif, RasterFormat::TIF, 0, -4, image.BitmapBits()));
    TKroLEADImage back;
    ASSERT_TRUE(back.LoadFile(tif, 1));
    EXPECT_EQ(back.BitmapXRes(), 300);
    EXPECT_EQ(levels(back.BitmapHdl().image()), levels(image.BitmapHdl().image()));
    // Saving as CMP fails with the same text as loading such a file.
    EXPECT_FALSE(image.Save(dir.filePath(QStringLiteral("copy.cmp")), RasterFormat::CMP, 0, -4, 8));
    EXPECT_EQ(image.ErrorMsg(), QStringLiteral("CMP Filter missing"));
}

TEST(TKroLEADImage, FileNameKeepsUnicodeAndIsCutTo511Characters)
{
    TKroLEADImage image;
    // The name mixes Latin, Greek and Japanese characters, so a detour through a single 8-bit code
    // page would damage it.
    image.SetFileName(QStringLiteral("Plän Ω 図面.tif"));
    EXPECT_EQ(image.FileName(), QStringLiteral("Plän Ω 図面.tif"));
    image.SetFileName(QString(600, QLatin1Char('a')));
    EXPECT_EQ(image.FileName().size(), 511);
    // UpdateFileInfo splits the path: FileName gets the last part and FullFileName the whole.
    // After LoadFile, FileName is the full path that was passed in.
    image.UpdateFileInfo(QStringLiteral("/jobs/Ærø/sheet.tif"), 2, 5);
    EXPECT_EQ(image.FileName(), QStringLiteral("sheet.tif"));
    EXPECT_EQ(image.FullFileName(), QStringLiteral("/jobs/Ærø/sheet.tif"));
    EXPECT_EQ(image.Page(), 2);
    EXPECT_EQ(image.InfoTotalPages(), 5);
}

TEST(TKroLEADImage, DoMessageAsksTheOwner)
{
    TKroLEADImage image;
    // With no handler set nobody can answer, and the result is 0.
    EXPECT_EQ(image.DoMessage(QStringLiteral("c"), QStringLiteral("m"), mbOK, 0, mbOKOnly, mtError), 0);
    QString caption;
    image.OnMessageEvent = [&](const QString& c, const QString&, TMsgDlgType type, TMsgDlgButtons, int, TMsgDlgBtn,
                               int& result, TSender sender) {
        caption = c;
        EXPECT_EQ(type, mtError);
        EXPECT_EQ(sender, &image);
        // The handler answers through its reference parameter, and DoMessage returns that value to
        // its caller.
        result = mrOk;
    };
    EXPECT_EQ(image.DoMessage(QStringLiteral("PDF Library"), QStringLiteral("m"), mbOK, 0, mbOKOnly, mtError), mrOk);
    EXPECT_EQ(caption, QStringLiteral("PDF Library"));
}

} // namespace
} // namespace zorvex
