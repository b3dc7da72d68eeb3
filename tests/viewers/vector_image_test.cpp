/*
 * Checks how the image class loads PDF documents through a TKroPDFLibrary, renders a page to a
 * bitmap, reads the same page into entities and reports failures. The usual order is to switch
 * library mode on, load from a file or stream, request a resolution with UpdateDPI and then call
 * SetPage, which renders and parses with that resolution. The library holds the documents and
 * which one is selected, and several images can use one library, so the tests watch its document
 * count and selection as well as the image. Pages are mostly generated with known coordinates,
 * which lets expected sizes and pixels be worked out by hand.
 */
#include "viewers/vector_image.h"

#include "platform/imaging/raster_status.h"
#include "tests/pdf_library_fixtures.h"
#include "tests/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// The automatic resolution is worked out for a screen of 96 pixels per inch.
class TestImage : public TKroVectorImage {
public:
    // The constructor body runs after the library member is built, so the base class receives a
    // pointer to a finished object. Each TestImage has its own library, which lets the tests count
    // documents from zero.
    TestImage() { SetQuickPDF(&library); }
    TKroPDFLibrary library;

protected:
    int ScreenPixelsPerInch() const override { return 96; }
};

// A page with optional content: a thick black line in Walls and a red one in Doors; Empty has
// no content.
std::string layered(const std::string& pageEntries = "/MediaBox [0 0 612 792]")
{
    OnePagePdf pdf;
    pdf.pageEntries = pageEntries;
    pdf.layerNames = { "Walls", "Doors", "Empty" };
    // Walls runs from (100,100) to (300,150) with its middle at (200,125); Doors lies level at y =
    // 300. PDF counts y from the bottom of the page, so on a page 792 points high y = 300 is pixel
    // row 492 at 72 dpi. The pixel checks below depend on these numbers.
    pdf.content = "/OC /L1 BDC 0 G 6 w 100 100 m 300 150 l S EMC /OC /L2 BDC 1 0 0 RG 6 w 100 300 m 500 300 l S EMC";
    return pdf.build();
}

QString writePdf(const QTemporaryDir& dir, const QString& name, const std::string& bytes)
{
    const QString path = dir.filePath(name);
    writeBytes(path, bytes);
    return path;
}

// Coordinates are cut to whole pixels and must lie inside the image. qGray of pure red is 255 * 11
// / 32 = 87, which also passes as dark, so the red line is compared by its exact colour instead.
bool dark(const QImage& image, double x, double y)
{
    return qGray(image.pixel(static_cast<int>(x), static_cast<int>(y))) < 100;
}

} // namespace

TEST(PdfErrorText, GivesTheTextWithTheCode)
{
    EXPECT_EQ(PDFErrorText(411), "File not found (411)");
    EXPECT_EQ(PDFErrorText(409), "Invalid file structure, file is damaged (409)");
    EXPECT_EQ(PDFErrorText(101), "The Strength parameter passed to the Encrypt function was invalid (101)");
    EXPECT_EQ(PDFErrorText(501), "The specified FileHandle was invalid (501)");
    // A code without a text of its own still shows its number, and 0 is treated no differently.
    EXPECT_EQ(PDFErrorText(999), "Unknown error (999)");
    EXPECT_EQ(PDFErrorText(0), "Unknown error (0)");
}

TEST(PdfPageImage, ChoosesItsResolutionFromThePageSize)
{
    const struct {
        const char* entries;
        int requested; // the raster's resolution before the render; -1 asks for the automatic one
        // The automatic values match the largest multiple of 72 that keeps the longer side within
        // 10000 pixels, with 72 as the lowest. For 792 points, 864 gives 9504 pixels where 936
        // would give 10296; 10800 points are already over the limit at 72 and stay there.
        int dpi;
        // In the rows with 946.97, 250 and 69.44 this zoom brings the longer side to 10000 screen
        // pixels: 792 points are 1056 pixels at 96 per inch, and 1056 * 9.4697 is 10000. A
        // resolution requested outright leaves it at 0.
        double maxZoom;
        // Points * dpi / 72, with the sides swapped by /Rotate 90. The CropBox that lies wholly
        // outside its MediaBox leaves no area, and the bitmap is then 1 x 1 rather than empty.
        QSize bitmap;
    } cases[] = {
        { "/MediaBox [0 0 612 792]", -1, 864, 946.97, { 7344, 9504 } },
        { "/MediaBox [0 0 612 792] /Rotate 90", -1, 864, 946.97, { 9504, 7344 } },
        { "/MediaBox [0 0 2000 3000]", -1, 216, 250, { 6000, 9000 } },
        { "/MediaBox [0 0 10800 100]", -1, 72, 69.44, { 10800, 100 } },
        { "/MediaBox [0 0 100 100] /CropBox [200 200 300 300]", -1, 72, 112.5, { 1, 1 } },
        { "/MediaBox [0 0 612 792]", 150, 150, 0, { 1275, 1650 } },
        { "/MediaBox [0 0 612 792]", 0, 864, 946.97, { 7344, 9504 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries + std::string(" at ") + std::to_string(c.requested));
        TestImage image;
        QByteArray data = QByteArray::fromStdString(pagesPdf({ { "0 0 m 50 50 l S", c.entries } }));
        QBuffer buffer(&data);
        image.SetUsingPDFLibrary(true);
        ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
        // Has to come before SetPage, which renders at once with the resolution it finds.
        image.UpdateDPI(c.requested, c.requested);
        image.SetPage(1);
        ASSERT_FALSE(image.QuickPDFError()) << image.ErrorMsg().toStdString();
        EXPECT_EQ(image.DPI(), c.dpi);
        EXPECT_DOUBLE_EQ(image.MaxZoom(), c.maxZoom);
        EXPECT_EQ(QSize(image.BitmapWidth(), image.BitmapHeight()), c.bitmap);
        EXPECT_EQ(image.BitmapBits(), 8);
        EXPECT_EQ(image.BitmapXRes(), c.dpi);
        EXPECT_EQ(image.DrawingBitmap().size(), c.bitmap);
        // The rectangle is built with width - 1 and height - 1 as its size, so it is one pixel
        // smaller each way than the bitmap: 7343 x 9503 for the unrotated letter page.
        EXPECT_EQ(image.ImageRect(), QRect(0, 0, c.bitmap.width() - 1, c.bitmap.height() - 1));
    }
}

TEST(PdfPageImage, RenderingAgainKeepsTheResolutionAndCapsTheZoom)
{
    TestImage image;
    QTemporaryDir dir;
    image.SetUsingPDFLibrary(true);
    // The last argument is a document identifier; -1 has the file itself loaded.
    ASSERT_TRUE(image.LoadPDFFile(writePdf(dir, "letter.pdf", layered()), 1, -1));
    image.UpdateDPI(-1, -1);
    image.SetPage(1);
    ASSERT_EQ(image.DPI(), 864);
    ASSERT_DOUBLE_EQ(image.MaxZoom(), 946.97);
    // Renders once more without a new UpdateDPI. The resolution worked out the first time stays at
    // 864, and only the zoom limit comes down, from 946.97 to 400.
    ASSERT_TRUE(image.QuickPDFToBitmap(true));
    EXPECT_EQ(image.DPI(), 864);
    EXPECT_DOUBLE_EQ(image.MaxZoom(), 400);
    EXPECT_EQ(image.BitmapWidth(), 7344);
    EXPECT_EQ(image.PageWidth(), 8); // 8.5 inches, rounded half to even
    EXPECT_EQ(image.PageRotation(), 0);
}

TEST(PdfPageImage, BitmapAndEntitiesShareTheirPixels)
{
    for (const char* entries : { "/MediaBox [0 0 612 792] /CropBox [50 60 562 700]",
             "/MediaBox [0 0 612 792] /CropBox [50 60 562 700] /Rotate 90", "/MediaBox [0 0 612 792] /Rotate 270" }) {
        SCOPED_TRACE(entries);
        TestImage image;
        QByteArray data = QByteArray::fromStdString(layered(entries));
        QBuffer buffer(&data);
        image.SetUsingPDFLibrary(true);
        ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
        image.UpdateDPI(144, 144);
        image.SetPage(1);
        ASSERT_FALSE(image.QuickPDFError()) << image.ErrorMsg().toStdString();
        const QImage bitmap = image.Bitmap();
        int checked = 0;
        // Entity points are used as bitmap pixels without any conversion, so the crop offset, the
        // rotation and the turned y axis must already be in them. An error in one of these would
        // put the samples on white paper.
        image.SetOnEnumerateEntity([&](const TKroPDFEntity& entity, TSender) {
            // A failed ASSERT leaves only this callback, not the test.
            ASSERT_EQ(entity.fPath.size(), 2u);
            const TKroRealPoint a = entity.fPath[0].Point, b = entity.fPath[1].Point;
            // Points along the line lie on its ink (6 points wide, 12 pixels here).
            for (double t : { 0.1, 0.5, 0.9 }) {
                const double x = a.X + (b.X - a.X) * t, y = a.Y + (b.Y - a.Y) * t;
                ASSERT_TRUE(x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height());
                EXPECT_NE(bitmap.pixel(int(x), int(y)) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
                ++checked;
            }
        });
        image.IterateEntities(1);
        image.IterateEntities(2);
        // Two layers with one line each and three samples per line. Without this count the test
        // would pass if no entity were ever delivered.
        EXPECT_EQ(checked, 6);
    }
}

TEST(PdfPageImage, HiddenLayersDisappearFromTheRenderedPage)
{
    TestImage image;
    QByteArray data = QByteArray::fromStdString(layered());
    QBuffer buffer(&data);
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
    // At 72 dpi one point is one pixel, so the row of a point is simply 792 - y.
    image.UpdateDPI(72, 72);
    image.SetPage(1);
    ASSERT_TRUE(image.IsVector());
    ASSERT_EQ(image.LayerCount(), 3);
    EXPECT_EQ(image.getLayerName(2), "Doors");
    // Visibility is switched by item identifier, while names are asked for by layer number counted
    // from 1. GetPDFLayer leads from the identifier back to the number and gives -1 for one it
    // does not know.
    const int walls = image.GetPDFOCGItemID(1), doors = image.GetPDFOCGItemID(2);
    EXPECT_EQ(image.GetPDFLayer(doors), 2);
    EXPECT_EQ(image.GetPDFLayer(999), -1);
    EXPECT_TRUE(dark(image.Bitmap(), 200, 792 - 125));
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(image.Bitmap().pixel(300, 492) & 0xFFFFFF, 0xFF0000u);

    image.setLayerVisible(walls, false);
    EXPECT_FALSE(image.getLayerVisible(walls));
    EXPECT_TRUE(image.getLayerVisible(doors));
    // The bitmap still shows the page as SetPage drew it, so the page is rendered again before its
    // pixels are read.
    ASSERT_TRUE(image.QuickPDFToBitmap(true));
    EXPECT_FALSE(dark(image.Bitmap(), 200, 792 - 125));
    EXPECT_EQ(image.Bitmap().pixel(300, 492) & 0xFFFFFF, 0xFF0000u);

    image.setLayerVisible(walls, true);
    image.setLayerVisible(doors, false);
    ASSERT_TRUE(image.QuickPDFToBitmap(true));
    EXPECT_TRUE(dark(image.Bitmap(), 200, 792 - 125));
    EXPECT_EQ(image.Bitmap().pixel(300, 492) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PdfPageImage, IsVectorAsksForLayersAndOnceParsedForEntities)
{
    TestImage image;
    EXPECT_FALSE(image.IsVector());
    EXPECT_EQ(image.LayerCount(), 0);
    OnePagePdf empty;
    empty.layerNames = { "Walls" };
    empty.content = "";
    QByteArray data = QByteArray::fromStdString(empty.build());
    QBuffer buffer(&data);
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
    // Nothing is parsed yet, so the one layer is enough for a yes. After SetPage the answer rests
    // on the entities, and this page has none.
    EXPECT_TRUE(image.IsVector());
    image.UpdateDPI(36, 36);
    image.SetPage(1);
    EXPECT_TRUE(image.PageParsed());
    EXPECT_FALSE(image.IsVector());
    // Not vector now, so a layer is not switched.
    image.setLayerVisible(image.GetPDFOCGItemID(1), false);
    EXPECT_TRUE(image.getLayerVisible(image.GetPDFOCGItemID(1)));
}

TEST(PdfPageImage, LoadingOutsideLibraryModeNeedsOptionalContent)
{
    QTemporaryDir dir;
    const QString plain = writePdf(dir, "plain.pdf", pagesPdf({ { "0 0 m 9 9 l S" } }));
    const QString vector = writePdf(dir, "vector.pdf", layered());
    TestImage image;

    // A document loaded for the call goes again when it has no layers.
    EXPECT_FALSE(image.LoadPDFFile(plain, 1, -1));
    EXPECT_EQ(image.LastError(), 100002);
    EXPECT_EQ(image.ErrorMsg(), "Error converting TBitmap to Dib");
    EXPECT_EQ(image.library.DocumentCount(), 0);
    EXPECT_EQ(image.PDFDocument(), -1);

    ASSERT_TRUE(image.LoadPDFFile(vector, 2, -1));
    EXPECT_EQ(image.LastError(), -1);
    EXPECT_EQ(image.PDFDocument(), image.library.SelectedDocument());
    // The page number passed to the load is not taken over; there is no current page until
    // SetPage.
    EXPECT_EQ(image.Page(), -1);

    // A document passed in by its identifier belongs to whoever loaded it: it stays.
    image.SetUsingPDFLibrary(true);
    // In library mode the same file is accepted although it has no layers.
    ASSERT_TRUE(image.LoadPDFFile(plain, 1, -1));
    const int shared = image.PDFDocument();
    image.SetUsingPDFLibrary(false);
    EXPECT_FALSE(image.LoadPDFFile(plain, 1, shared));
    EXPECT_EQ(image.LastError(), 100002);
    // vector.pdf and the shared plain.pdf; the refused load has neither added nor removed a
    // document.
    EXPECT_EQ(image.library.DocumentCount(), 2);
    EXPECT_EQ(image.library.SelectDocument(shared), 1);
    // An identifier the library does not know fails even with a good path.
    EXPECT_FALSE(image.LoadPDFFile(plain, 1, 999));
    EXPECT_EQ(image.library.DocumentCount(), 2);
}

TEST(PdfPageImage, LoadFailuresCarryTheLibraryCode)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        { "missing.pdf", {}, 411 },
        { "broken.pdf", "%PDF-1.4\n1 0 obj <<", 409 },
        { "locked.pdf", encryptedPdf(layered(), "secret"), 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        // Empty bytes mean that no file is written, which is what makes missing.pdf missing.
        if (!c.bytes.empty())
            writeBytes(path, c.bytes);
        TestImage image;
        image.SetUsingPDFLibrary(true);
        EXPECT_FALSE(image.LoadPDFFile(path, 1, -1));
        // The image adds 100003 to the library's code, so 411 is stored as 100414, while the
        // message shows the bare 411.
        EXPECT_EQ(image.LastError(), 100003 + c.code);
        EXPECT_EQ(image.ErrorMsg(), QStringLiteral("PDF Error %1").arg(c.code));
        EXPECT_EQ(image.library.DocumentCount(), 0);
    }

    // The plain class has no library until one is set. Loading then throws instead of returning
    // false, and the message is checked by hand because EXPECT_THROW looks only at the type.
    TKroVectorImage alone;
    try {
        alone.LoadPDFFile(dir.filePath("missing.pdf"), 1, -1);
        FAIL() << "no exception";
    } catch (const ePDFException& e) {
        EXPECT_EQ(e.message(), "QuickPDF not assigned");
    }
    QBuffer empty;
    EXPECT_THROW(alone.LoadPDFStream(empty, 1), ePDFException);
    EXPECT_EQ(alone.PageWidth(), 0);
    alone.SetUsingPDFLibrary(true);
    // With library mode on but still no library, the width is a fixed 11, and rendering returns
    // false where loading threw.
    EXPECT_EQ(alone.PageWidth(), 11);
    EXPECT_FALSE(alone.QuickPDFToBitmap(true));
}

TEST(PdfPageImage, PagesThatCannotBeShownSayWhy)
{
    TestImage image;
    std::vector<std::tuple<QString, QString>> messages;
    // Counts and records the messages meant for the user, and checks that each is an error with
    // just an OK button.
    image.OnMessageEvent = [&](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               int, TMsgDlgBtn, int&, TSender) {
        EXPECT_EQ(type, mtError);
        EXPECT_EQ(buttons, mbOKOnly);
        messages.emplace_back(caption, text);
    };
    OnePagePdf broken;
    broken.layerNames = { "Walls" };
    // An indexed colour space whose lookup stream cannot be decoded stops the parse.
    broken.extraObjects = { "<< /Filter /FlateDecode /Length 9 >>\nstream\nnot flate\nendstream" };
    broken.resources = "/ColorSpace << /Idx [/Indexed /DeviceRGB 1 @@1] >>";
    // The first line can be read; the parse stops at the cs operator, with part of the page
    // already behind it.
    broken.content = "0 0 m 1 1 l S /Idx cs 0 0 m 2 2 l S";
    QByteArray data = QByteArray::fromStdString(broken.build());
    QBuffer buffer(&data);
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
    image.UpdateDPI(36, 36);

    // The page renders but its content cannot be read to the end: that is a failure.
    image.SetPage(1);
    EXPECT_TRUE(image.QuickPDFError());
    EXPECT_EQ(image.LastError(), 100001);
    EXPECT_TRUE(image.ErrorMsg().startsWith("Error rendering image - Rendering exception: "))
        << image.ErrorMsg().toStdString();
    EXPECT_FALSE(image.PageParsed());
    // The bitmap was made before the parse failed and is kept, so an error does not mean that
    // there is no picture.
    EXPECT_GT(image.BitmapWidth(), 0);

    image.SetPage(5);
    EXPECT_TRUE(image.QuickPDFError());
    image.SetPDFDocument(999);
    image.SetPage(1);
    // Only the two failed selections, page 5 and document 999, raised a message. The parse failure
    // before them shows just in the error state.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_tuple(QString("PDF Library"), QString("Error selecting page.")));
    EXPECT_EQ(messages[1], std::make_tuple(QString("PDF Library"), QString("Error selecting document.")));

    // A resolution no memory could hold is refused before anything is allocated.
    image.SetPDFDocument(image.library.SelectedDocument());
    image.UpdateDPI(1000000, 1000000);
    image.SetPage(1);
    EXPECT_TRUE(image.QuickPDFError());
    // A raster status is stored with its sign turned, which keeps it apart from the positive
    // library codes.
    EXPECT_EQ(image.LastError(), -RasterStatus::NoMemory);
}

TEST(PdfPageImage, PagesChangeThroughTheLibrary)
{
    TestImage image;
    QByteArray data
        = QByteArray::fromStdString(pagesPdf({ { "0 0 m 9 9 l S" }, { "0 0 m 9 9 l S", "/MediaBox [0 0 200 100]" } }));
    QBuffer buffer(&data);
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFStream(buffer, 1));
    EXPECT_EQ(image.InfoTotalPages(), 2);
    image.UpdateDPI(36, 36);
    image.SetPage(2);
    EXPECT_FALSE(image.QuickPDFError());
    EXPECT_EQ(image.Page(), 2);
    // At 36 dpi each side is half its size in points: 200 x 100 becomes 100 x 50, and the other
    // page's 612 x 792 becomes 306 x 396. The pages differ in size so that a leftover bitmap would
    // be noticed.
    EXPECT_EQ(QSize(image.BitmapWidth(), image.BitmapHeight()), QSize(100, 50));
    EXPECT_TRUE(image.PageParsed());
    image.SetPage(1);
    EXPECT_EQ(QSize(image.BitmapWidth(), image.BitmapHeight()), QSize(306, 396));

    // Outside library mode the page is only stored.
    image.SetUsingPDFLibrary(false);
    image.SetPage(2);
    EXPECT_EQ(image.Page(), 2);
    EXPECT_EQ(image.BitmapWidth(), 306);
    EXPECT_EQ(image.PageRotation(), 0);
}

TEST(PdfPageImage, IsPDFLoadedFindsTheSameFileOnly)
{
    QTemporaryDir dir;
    // The two names differ only in case, so this test needs a file system that keeps them apart.
    const QString upper = writePdf(dir, "Plan.pdf", layered());
    const QString lower = writePdf(dir, "plan.pdf", layered());
    ASSERT_TRUE(QFile::link(upper, dir.filePath("link.pdf")));
    TestImage image;
    EXPECT_EQ(image.IsPDFLoaded(upper), -1);
    ASSERT_TRUE(image.LoadPDFFile(upper, 1, -1));
    const int id = image.PDFDocument();
    EXPECT_EQ(image.IsPDFLoaded(upper), id);
    // No folder named sub exists, so the path has to be shortened as text before the file is
    // looked for.
    EXPECT_EQ(image.IsPDFLoaded(dir.filePath("sub/../Plan.pdf")), id);
    EXPECT_EQ(image.IsPDFLoaded(dir.filePath("link.pdf")), id);
    EXPECT_EQ(image.IsPDFLoaded(lower), -1);
    EXPECT_EQ(image.IsPDFLoaded(dir.filePath("PLAN.pdf")), -1);
    EXPECT_EQ(image.IsPDFLoaded(QString()), -1);
    ASSERT_TRUE(image.LoadPDFFile(lower, 1, -1));
    // The first document is found although the second is now the current one, and the lookups
    // leave the library's selection where it was.
    EXPECT_EQ(image.IsPDFLoaded(upper), id);
    EXPECT_EQ(image.IsPDFLoaded(lower), image.PDFDocument());
    EXPECT_EQ(image.library.SelectedDocument(), image.PDFDocument());
}

TEST(PdfPageImage, DocumentsGoOnlyWhenNoOtherPageOfThemIsParsed)
{
    QTemporaryDir dir;
    const QString path = writePdf(dir, "two.pdf", pagesPdf({ { "0 0 m 9 9 l S" }, { "0 0 m 9 9 l S" } }));
    TestImage image;
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFFile(path, 1, -1));
    // DeleteDrawing below is given a file name and does nothing for a different one, so the image
    // is told its own name here.
    image.SetFullFileName(path);
    const int id = image.PDFDocument();
    EXPECT_TRUE(image.CanDelete(id, 1));
    EXPECT_TRUE(image.CanRemove(id));
    EXPECT_FALSE(image.CanDelete(-1, 1)); // the placeholder slot
    image.UpdateDPI(36, 36);
    image.SetPage(1);
    EXPECT_TRUE(image.CanDelete(id, 1));
    // Page 1 is parsed now. It does not stand in the way of its own deletion, but it blocks
    // deletion on behalf of page 2. CanRemove excepts no page, so one parsed page is enough to
    // make it refuse.
    EXPECT_FALSE(image.CanDelete(id, 2));
    EXPECT_FALSE(image.CanRemove(id));
    image.SetPage(2);
    EXPECT_FALSE(image.CanDelete(id, 2));

    // Page 1 is still marked as parsed, so the document stays. Once that mark is cleared, the same
    // call removes it and the image's document goes back to -1.
    image.DeleteDrawing(path, 2);
    EXPECT_EQ(image.library.DocumentCount(), 1);
    image.library.SetPageParsed(1, false);
    image.DeleteDrawing(dir.filePath("other.pdf"), 2);
    EXPECT_EQ(image.library.DocumentCount(), 1);
    image.DeleteDrawing(path, 2);
    EXPECT_EQ(image.library.DocumentCount(), 0);
    EXPECT_EQ(image.PDFDocument(), -1);
}

TEST(PdfPageImage, AssignCopiesTheDocumentAndPage)
{
    TestImage source;
    QByteArray data = QByteArray::fromStdString(layered());
    QBuffer buffer(&data);
    source.SetUsingPDFLibrary(true);
    ASSERT_TRUE(source.LoadPDFStream(buffer, 1));
    source.UpdateDPI(36, 36);
    source.SetPage(1);
    source.SetMaxZoom(123);
    const int doc = source.PDFDocument();
    // Loading a second document moves the library's selection away from doc, so Assign has to
    // select doc again for the check below to hold.
    ASSERT_EQ(source.library.LoadFromFile(corpusPath("pdf/qcad_flange_A3.pdf")), 1);

    TKroVectorImage copy;
    // The copy uses the source's library through a pointer and does not own one. Being declared
    // later, it is destroyed before the source.
    copy.Assign(source);
    EXPECT_EQ(copy.QuickPDF(), &source.library);
    EXPECT_EQ(copy.PDFDocument(), doc);
    EXPECT_TRUE(copy.UsingPDFLibrary());
    EXPECT_DOUBLE_EQ(copy.MaxZoom(), 123);
    EXPECT_EQ(source.library.SelectedDocument(), doc);
    EXPECT_EQ(copy.Page(), 1);
    EXPECT_EQ(copy.BitmapWidth(), source.BitmapWidth());
}

TEST(PdfPageImage, EveryCorpusPageRendersAndParsesAtTheRequestedDpi)
{
    const QDir dir(corpusPath(QStringLiteral("pdf")));
    const QStringList files = dir.entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        if (file.contains("hugemono"))
            continue; // its own test below
        SCOPED_TRACE(file.toStdString());
        TestImage image;
        image.SetUsingPDFLibrary(true);
        ASSERT_TRUE(image.LoadPDFFile(dir.filePath(file), 1, -1)) << image.ErrorMsg().toStdString();
        for (int page = 1; page <= image.InfoTotalPages(); ++page) {
            image.UpdateDPI(60, 60);
            image.SetPage(page);
            ASSERT_FALSE(image.QuickPDFError()) << image.ErrorMsg().toStdString();
            EXPECT_TRUE(image.PageParsed());
            EXPECT_EQ(image.DPI(), 60);
            // Adding 0.4999 before rounding turns it into rounding up with a small tolerance:
            // 510.0 stays 510, while 510.01 becomes 511. A tiny floating-point excess therefore
            // adds no extra pixel.
            EXPECT_EQ(image.BitmapWidth(), std::lround(image.library.PageWidth() * 60 / 72 + 0.4999));
            EXPECT_EQ(image.BitmapHeight(), std::lround(image.library.PageHeight() * 60 / 72 + 0.4999));
        }
    }
}

TEST(PdfPageImage, TheHugeScanPageStaysAtEightBitsAndSeventyTwoDpi)
{
    TestImage image;
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFFile(corpusPath("pdf/ocrmypdf_hugemono_35000px_G4.pdf"), 1, -1));
    image.UpdateDPI(-1, -1);
    image.SetPage(1);
    ASSERT_FALSE(image.QuickPDFError()) << image.ErrorMsg().toStdString();
    // The page is 8400 points wide and high. Twice 72 dpi would need 16800 pixels a side, so the
    // automatic choice stays at the lowest step.
    EXPECT_EQ(image.DPI(), 72);
    EXPECT_TRUE(image.PageParsed());
    EXPECT_EQ(QSize(image.BitmapWidth(), image.BitmapHeight()), QSize(8400, 8400));
    // One byte per pixel: 70 MB, where 35000 x 35000 at 8 bits would be 1.2 GB.
    EXPECT_EQ(image.BitmapHdl().image().depth(), 8);
    // 8400 is a multiple of 4, so QImage's row alignment adds no padding and the limit can be the
    // exact pixel count.
    EXPECT_LE(image.BitmapHdl().image().sizeInBytes(), qint64(8400) * 8400);
}
