/*
 * Exercises the PDF library from loading through page selection to rendering, mostly on small PDFs
 * built in memory so that the place and colour of their marks are known beforehand. The helpers at
 * the top load bytes, render a page and read single pixels, and the tests compare those pixels,
 * the picture's format and the library's return codes with worked-out values. Where exact pixels
 * matter, a second picture made by poppler alone, or one rendered without a small tile budget,
 * serves as the reference. Layer tests also check that the picture agrees with the visibility the
 * library reports. Most calls act on the library's selected document, so the order of loading,
 * selecting and removing matters within a test.
 */
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_library.h"
#include "platform/pdf/pdf_page_palette.h"

#include "tests/pdf_library_fixtures.h"
#include "tests/test_support.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A Letter page with a black line in group "Walls" (row 692 at 72 DPI) and a red one in "Doors"
// (row 492); order, radio groups and more config entries as given.
std::string layeredPdf(const std::string& orderText = {}, const std::string& configExtra = {})
{
    OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    // The content below names the groups /L1 and /L2 in the order of this list, so "Walls" is
    // group 1 and "Doors" is group 2 wherever a test passes a group number.
    pdf.layerNames = { "Walls", "Doors" };
    pdf.orderText = orderText;
    pdf.configExtra = configExtra;
    // PDF y runs upwards and picture rows run downwards, so on a page 792 points high the line at
    // y 100 lies at row 792 - 100 = 692. Being 10 points wide it covers rows 687 to 697 at 72 DPI,
    // which leaves the tested pixel well away from antialiased edges.
    pdf.content = "/OC /L1 BDC 0 G 10 w 100 100 m 500 100 l S EMC "
                  "/OC /L2 BDC 1 0 0 RG 10 w 100 300 m 500 300 l S EMC";
    return pdf.build();
}

// Returns the library's own code, 1 for success and 0 for failure. The byte array and the buffer
// both end with this call, so LoadFromStream must have taken what it needs by the time it returns,
// since the tests go on to render from the document. The buffer is handed over unopened.
int loadBytes(PdfLibrary& library, const std::string& bytes)
{
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    return library.LoadFromStream(buffer);
}

// Pages count from 1 and are passed explicitly, so the selected page does not matter here. A
// failure is recorded without stopping the test, and the caller then gets whatever picture there
// is, possibly a null one.
QImage render(PdfLibrary& library, double dpi, QSize size, int page = 1)
{
    QImage image;
    EXPECT_EQ(library.RenderPageToImage(page, dpi, size, image), 1) << library.LastRenderError().toStdString();
    return image;
}

// QImage::pixel resolves grey values and palette indexes to RGB, so one check serves both picture
// formats. Masking off the alpha byte lets the result be compared with plain 0xRRGGBB literals.
QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// A stream object's body for OnePagePdf::extraObjects.
std::string streamObject(const std::string& dict, const std::string& data)
{
    // /Length counts the data as stored, which for the hex-encoded images is the number of
    // characters and not of decoded bytes. The line break before endstream is not part of it.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The largest difference of two pictures' pixels in any channel; 256 when their sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    // A channel can differ by 255 at most, so 256 fails whatever tolerance the caller allows and a
    // wrong size cannot pass as a small difference.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest;
}

// Poppler alone rendering the document's first page into its own 32-bit picture, with the hints
// the renderer gives it.
QImage popplerRender(const std::string& bytes, double dpi)
{
    const std::unique_ptr<Poppler::Document> document
        = Poppler::Document::loadFromData(QByteArray::fromStdString(bytes));
    if (!document)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::ThinLineSolid);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    // The conversion guarantees rows of 32-bit pixels, which a caller relies on when it reads a
    // scan line as an array of quint32. A document or page that cannot be read gives a null
    // picture, which the callers' size checks catch.
    return page ? page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace

// One good document is loaded first, and every failing load after it must leave the count at 1 and
// the selection on that document, besides giving its own error code.
TEST(PdfLibrary, FailedLoadsGiveTheLibraryCodesAndKeepWhatWasLoaded)
{
    QTemporaryDir dir;
    const std::string good = pagesPdf({ { "0 0 m 10 10 l S" } });
    writeBytes(dir.filePath("good.pdf"), good);
    writeBytes(dir.filePath("garbage.pdf"), "%PDF-1.7\nthis is no document at all\n");
    writeBytes(dir.filePath("empty.pdf"), "");
    writeBytes(dir.filePath("locked.pdf"), encryptedPdf(good, "secret"));
    writeBytes(dir.filePath("nopages.pdf"), pagesPdf({}));
    // A folder with a PDF's name exists but cannot be read as a file, which separates CannotOpen
    // from FileNotFound.
    QDir(dir.path()).mkdir("folder.pdf");

    PdfLibrary library;
    ASSERT_EQ(library.LoadFromFile(dir.filePath("good.pdf")), 1);
    const int first = library.SelectedDocument();
    const struct {
        const char* name;
        const char* password;
        int code;
    } cases[] = {
        { "missing.pdf", "", PdfLibraryError::FileNotFound },
        { "", "", PdfLibraryError::FileNotFound },
        { "folder.pdf", "", PdfLibraryError::CannotOpen },
        { "garbage.pdf", "", PdfLibraryError::Damaged },
        { "empty.pdf", "", PdfLibraryError::Damaged },
        { "nopages.pdf", "", PdfLibraryError::Damaged },
        { "locked.pdf", "", PdfLibraryError::InvalidPassword },
        { "locked.pdf", "wrong", PdfLibraryError::InvalidPassword },
    };
    for (const auto& c : cases) {
        // Joining an empty name to the folder would give the folder's own path and test the wrong
        // case, so the empty name is passed as a null string.
        const QString path = *c.name ? dir.filePath(c.name) : QString();
        EXPECT_EQ(library.LoadFromFile(path, c.password), 0) << c.name;
        EXPECT_EQ(library.LastErrorCode(), c.code) << c.name;
        EXPECT_EQ(library.DocumentCount(), 1) << c.name;
        EXPECT_EQ(library.SelectedDocument(), first) << c.name;
    }
    // The same file opens with the right password, which shows that the two refusals above came
    // from the password and not from the file.
    EXPECT_EQ(library.LoadFromFile(dir.filePath("locked.pdf"), "secret"), 1);
    EXPECT_EQ(library.PageCount(), 1);

    // A truncated file, however much of it is left, is refused or read; it never brings the
    // library down.
    for (size_t cut : { good.size() / 4, good.size() / 2, good.size() - 10 }) {
        // A new library for each length keeps the error code and the page count free of earlier
        // loads. Every cut removes the end of the file, where a PDF normally keeps its trailer and
        // the offset of its cross-reference table, so even losing the last 10 bytes matters.
        PdfLibrary other;
        if (loadBytes(other, good.substr(0, cut)) == 0)
            EXPECT_EQ(other.LastErrorCode(), PdfLibraryError::Damaged);
        else
            EXPECT_EQ(other.PageCount(), 1);
    }
}

// The pages carry contents such as "3 w" that differ across both documents, so the content string
// alone tells which document and page an answer came from.
TEST(PdfLibrary, DocumentsKeepTheirIdentifiersNamesAndSelectedPages)
{
    QTemporaryDir dir;
    const QString unicodeName = dir.filePath(QStringLiteral("Grundriß ✓ Ebene.pdf"));
    writeBytes(unicodeName, pagesPdf({ { "1 w" }, { "2 w" } }));

    PdfLibrary library;
    // With nothing loaded the getters answer 0 and selecting a page fails, so callers need not
    // check for a document first.
    EXPECT_EQ(library.SelectedDocument(), 0);
    EXPECT_EQ(library.PageCount(), 0);
    EXPECT_EQ(library.SelectPage(1), 0);
    ASSERT_EQ(library.LoadFromFile(unicodeName), 1);
    const int a = library.SelectedDocument();
    ASSERT_EQ(loadBytes(library, pagesPdf({ { "3 w" }, { "4 w" }, { "5 w" } })), 1);
    const int b = library.SelectedDocument();
    // A successful load selects the new document at its first page, which is why the content is
    // already that of the second document.
    EXPECT_EQ(library.GetPageContentToString(), "3 w");
    EXPECT_NE(a, b);
    EXPECT_EQ(library.DocumentCount(), 2);
    // GetDocumentID takes a position counted from 1 and gives the identifier the other calls
    // expect; a position past the end gives 0, which is also what SelectedDocument returns when
    // there is none.
    EXPECT_EQ(library.GetDocumentID(1), a);
    EXPECT_EQ(library.GetDocumentID(2), b);
    EXPECT_EQ(library.GetDocumentID(3), 0);
    EXPECT_EQ(library.GetDocumentFileName(a), unicodeName);
    // A document read from a stream has no file, so its name is empty.
    EXPECT_EQ(library.GetDocumentFileName(b), QString());

    EXPECT_EQ(library.SelectedPage(), 1);
    EXPECT_EQ(library.SelectPage(3), 1);
    // Page numbers run from 1 to the page count, here 3. A number outside that range is refused
    // and leaves the selected page as it was.
    EXPECT_EQ(library.SelectPage(4), 0);
    EXPECT_EQ(library.SelectPage(0), 0);
    EXPECT_EQ(library.SelectedPage(), 3);
    // The content follows the selected page and document, however often it is asked for.
    EXPECT_EQ(library.GetPageContentToString(), "5 w");
    EXPECT_EQ(library.GetPageContentToString(), "5 w");
    ASSERT_EQ(library.SelectDocument(a), 1);
    EXPECT_EQ(library.PageCount(), 2);
    // Each document keeps its own selected page: moving the other one to page 3 has not moved this
    // one from page 1.
    EXPECT_EQ(library.SelectedPage(), 1);
    EXPECT_EQ(library.GetPageContentToString(), "1 w");
    // Going to page 2 and back would reveal content kept from an earlier request, because every
    // answer must change with the selection.
    ASSERT_EQ(library.SelectPage(2), 1);
    EXPECT_EQ(library.GetPageContentToString(), "2 w");
    ASSERT_EQ(library.SelectPage(1), 1);
    EXPECT_EQ(library.GetPageContentToString(), "1 w");
    // An unknown identifier is refused and the selection stays where it was.
    EXPECT_EQ(library.SelectDocument(999), 0);
    EXPECT_EQ(library.SelectedDocument(), a);

    // Removing the selected document selects the one that remains, with the page it had.
    EXPECT_EQ(library.RemoveDocument(a), 1);
    EXPECT_EQ(library.RemoveDocument(a), 0);
    EXPECT_EQ(library.SelectedDocument(), b);
    EXPECT_EQ(library.SelectedPage(), 3);
    EXPECT_EQ(library.RemoveDocument(b), 1);
    EXPECT_EQ(library.SelectedDocument(), 0);
    // Once the last document is gone the pointer is null, so code that uses SelectedPdfDocument
    // has to be sure that something is loaded.
    EXPECT_EQ(library.SelectedPdfDocument(), nullptr);
}

TEST(PdfLibrary, PageSizesComeFromTheBoxesThePageIsParsedWith)
{
    // The crop box counts only where it overlaps the media box: x -50..120 and y -50..500 on a 200
    // by 100 page leave 120 by 100, and no overlap leaves 0 by 0. Corners may come in either
    // order. The rotation is brought into 0..359, so -90 becomes 270 and 540 becomes 180, and it
    // does not swap width and height. Without a media box the page is Letter, 612 by 792.
    const struct {
        const char* entries;
        double width, height;
        int rotation;
    } cases[] = {
        { "/MediaBox [0 0 200 100]", 200, 100, 0 },
        { "/MediaBox [0 0 200 100] /CropBox [10 10 110 60]", 100, 50, 0 },
        { "/MediaBox [0 0 200 100] /CropBox [-50 -50 120 500]", 120, 100, 0 },
        { "/MediaBox [0 0 200 100] /CropBox [300 300 400 400]", 0, 0, 0 },
        { "/MediaBox [200 100 0 0] /Rotate 90", 200, 100, 90 },
        { "/MediaBox [0 0 200 100] /Rotate -90", 200, 100, 270 },
        { "/MediaBox [0 0 200 100] /Rotate 540", 200, 100, 180 },
        { "", 612, 792, 0 },
    };
    for (const auto& c : cases) {
        PdfLibrary library;
        ASSERT_EQ(loadBytes(library, pagesPdf({ { "", c.entries } })), 1) << c.entries;
        EXPECT_DOUBLE_EQ(library.PageWidth(), c.width) << c.entries;
        EXPECT_DOUBLE_EQ(library.PageHeight(), c.height) << c.entries;
        EXPECT_EQ(library.PageRotation(), c.rotation) << c.entries;
    }
}

TEST(PdfLibrary, RendersThePageAsShownIntoAnEightBitPicture)
{
    // A 10-point black square at (60, 10) on a page cropped to x 50..150.
    const std::string square = "0 g 60 10 10 10 re f";
    PdfLibrary library;
    ASSERT_EQ(loadBytes(library,
                  pagesPdf({ { square, "/MediaBox [0 0 200 100] /CropBox [50 0 150 100]" },
                      { square, "/MediaBox [0 0 200 100] /Rotate 90" } })),
        1);
    // At 72 DPI a point is a pixel. The crop moves the square to x 60 - 50 = 10, so it fills
    // columns 10 to 19 and, counted from the top of 100 rows, rows 80 to 89. The three pixels
    // tested lie inside it, to its left and above it.
    const QImage cropped = render(library, 72, { 100, 100 });
    ASSERT_EQ(cropped.size(), QSize(100, 100));
    EXPECT_EQ(cropped.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(pixel(cropped, 15, 85), 0x000000u);
    EXPECT_EQ(pixel(cropped, 5, 85), 0xFFFFFFu);
    EXPECT_EQ(pixel(cropped, 15, 75), 0xFFFFFFu);

    // Turned a quarter clockwise: the page's lower left corner is the picture's upper left.
    const QImage turned = render(library, 144, { 200, 400 }, 2);
    // At 144 DPI a point is two pixels, and after the turn page x runs down and page y runs to the
    // right. The square's x 60..70 becomes rows 120 to 139 and its y 10..20 columns 20 to 39, so
    // (30, 130) is inside, (30, 100) above and (10, 130) to the left.
    EXPECT_EQ(pixel(turned, 30, 130), 0x000000u);
    EXPECT_EQ(pixel(turned, 30, 100), 0xFFFFFFu);
    EXPECT_EQ(pixel(turned, 10, 130), 0xFFFFFFu);

    // Asked for more than the page: the rest is paper.
    const QImage larger = render(library, 72, { 150, 120 });
    // The extra size does not scale the page: the square stays at the same pixels, and the added
    // area lies to the right and below.
    EXPECT_EQ(pixel(larger, 15, 85), 0x000000u);
    EXPECT_EQ(pixel(larger, 140, 110), 0xFFFFFFu);
}

TEST(PdfLibrary, TilesJoinIntoThePictureOfOneRender)
{
    PdfLibrary library;
    ASSERT_EQ(loadBytes(library,
                  pagesPdf({ { "0 G 0.3 w 5 5 m 190 95 l S 1 0 0 rg 20 40 60 30 re f 0 0 1 RG 3 w 10 90 m 190 10 l S "
                               "0.5 g 120 20 50 50 re f",
                      "/MediaBox [0 0 200 100]" } })),
        1);
    // 200 by 100 points at 150 DPI come to 416.7 by 208.3 pixels, rounded up to 417 by 209, so the
    // last column and row are only partly covered by the page.
    const QImage whole = render(library, 150, { 417, 209 });
    ASSERT_EQ(whole.format(), QImage::Format_Indexed8);
    // The first budget holds ten full rows of 417 pixels. The second, 100 pixels, is less than a
    // single row, so it tests a budget that cannot be met with tiles of full width.
    for (qint64 budget : { qint64(417 * 10), qint64(100) }) {
        library.SetRenderTilePixels(budget);
        const QImage tiled = render(library, 150, { 417, 209 });
        // This compares whole pictures exactly, without any tolerance, so a seam, a shifted line
        // or a differently chosen palette entry at a tile's edge fails.
        EXPECT_EQ(tiled, whole) << budget;
    }
    // Colours land on the palette's nearest entry, greys on the nearest grey.
    EXPECT_EQ(pixel(whole, 100, 90), 0xFF0000u);
    // Pixel (300, 100) is page point (144, 52) at 0.48 points per pixel, inside the grey square. A
    // fill of 0.5 is about 128, and the nearest grey in the palette may be up to 3 levels away.
    const QRgb grey = whole.pixel(300, 100);
    EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));
    EXPECT_NEAR(qRed(grey), 128, 3);
}

TEST(PdfLibrary, ColourPagesShowPopplersPixelsOnTheirPalette)
{
    // Antialiased lines in colours and greys over paper and over a tinted band, a transparent
    // fill, a colour image and a shading: each pixel is the palette entry nearest to poppler's
    // own pixel.
    const std::string image = streamObject("/Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                                           "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
        "FF8000 20C040 8040FF F0F0E0 102030 C0C0C0>");
    OnePagePdf pdf;
    // 300 by 210 points at 96 DPI give exactly 400 by 280 pixels, so neither picture has a partly
    // covered edge and the two can be compared pixel by pixel.
    pdf.pageEntries = "/MediaBox [0 0 300 210]";
    // @@1 refers to the first entry of extraObjects, the image built above.
    pdf.resources = "/XObject << /Im1 @@1 >> /ExtGState << /Half << /ca 0.5 >> >> /Shading << /Sh1 << /ShadingType 2 "
                    "/ColorSpace /DeviceRGB /Coords [0 0 300 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] "
                    "/C1 [0 0.5 1] /N 1 >> >> >>";
    pdf.extraObjects = { image };
    // The decimals are eighths-of-a-byte-exact colours: 0.945098 is 241/255 and 0.282353 is
    // 72/255, so the tint is (241, 243, 245) and the first line (72, 108, 192). The palette checks
    // below rely on these values surviving the conversion.
    pdf.content = "0.945098 0.952941 0.960784 rg 0 0 300 80 re f "
                  "0.282353 0.423529 0.752941 RG 1.3 w 10 10 m 290 170 l S 0 G 0.7 w 10 190 m 290 15 l S "
                  "0.8 0.2 0.2 rg 40 120 m 80 180 l 120 110 l f "
                  "/Half gs 0 0.6 0.2 rg 150 40 90 90 re f "
                  "q 60 0 0 40 200 140 cm /Im1 Do Q "
                  "q 20 20 100 40 re W n /Sh1 sh Q";
    const std::string bytes = pdf.build();
    PdfLibrary library;
    ASSERT_EQ(loadBytes(library, bytes), 1);
    // Whole pixels: poppler alone renders the whole page, which clips nothing at its edge.
    const QSize size(400, 280);
    const QImage ours = render(library, 96, size);
    ASSERT_EQ(ours.format(), QImage::Format_Indexed8);
    const QImage theirs = popplerRender(bytes, 96);
    ASSERT_EQ(theirs.size(), size);

    // The painted colours are the page's own entries, the tint and the blue among them.
    const QList<QRgb> table = ours.colorTable();
    // Besides proving that the page added colours, this protects the next line, which steps past
    // the fixed entries and would run beyond the end of a shorter table. The assertion has to come
    // first.
    ASSERT_GT(table.size(), PdfPagePalette::kFixedColours);
    std::vector<QRgb> pageColours(table.begin() + PdfPagePalette::kFixedColours, table.end());
    for (const QRgb c : { qRgb(241, 243, 245), qRgb(72, 108, 192), qRgb(204, 51, 51), qRgb(0, 153, 51) })
        EXPECT_NE(std::find(pageColours.begin(), pageColours.end(), c), pageColours.end()) << std::hex << c;
    // A palette rebuilt from the page's own entries must give the same table in the same order.
    // Only then may the indexes that mapRow produces be looked up in the rendered picture's table.
    PdfPagePalette palette(pageColours);
    ASSERT_EQ(palette.colours(), table);
    int differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(size.width()));
        // The cast holds because popplerRender returns 32-bit rows. One index byte is written per
        // pixel, so the output needs as many bytes as the picture is wide.
        palette.mapRow(reinterpret_cast<const quint32*>(theirs.constScanLine(y)), nullptr, expected.data(),
            size.width());
        for (int x = 0; x < size.width(); ++x) {
            const QRgb want = table.at(expected[static_cast<std::size_t>(x)]);
            const QRgb got = ours.pixel(x, y);
            // The counter goes up for every mismatch, but only the first five are printed, so a
            // broken palette does not flood the log; the check after the loops reports the total.
            if (want != got && differing++ < 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " instead of " << want << " for "
                              << theirs.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

// The tint reaches the page once as a painted colour and once as image samples, a single pixel
// stretched over the sheet. Both must come out close to poppler's result.
TEST(PdfLibrary, PalePageTintsStayWithinFourGreyLevelsOfPoppler)
{
    // A sheet tinted (241, 243, 245), painted or brought in as an image, with a coloured line.
    const std::string tintImage = streamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                               "/DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode",
        "F1F3F5>");
    const struct {
        const char* name;
        std::string sheet;
    } cases[] = {
        { "painted", "0.945098 0.952941 0.960784 rg 0 0 300 200 re f " },
        { "an image", "q 300 0 0 200 0 0 cm /Im1 Do Q " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnePagePdf pdf;
        pdf.pageEntries = "/MediaBox [0 0 300 200]";
        pdf.resources = "/XObject << /Im1 @@1 >>";
        pdf.extraObjects = { tintImage };
        pdf.content = c.sheet + "1 0 0 RG 4 w 20 100 m 280 100 l S";
        const std::string bytes = pdf.build();
        PdfLibrary library;
        ASSERT_EQ(loadBytes(library, bytes), 1);
        const QImage ours = render(library, 72, { 300, 200 });
        const QImage theirs = popplerRender(bytes, 72);
        ASSERT_EQ(theirs.size(), ours.size());
        int largest = 0;
        double total = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                // Comparing grey values measures the brightness a viewer of the greyscale picture
                // would get and lets small shifts of hue pass.
                const int d = std::abs(qGray(ours.pixel(x, y)) - qGray(theirs.pixel(x, y)));
                largest = std::max(largest, d);
                total += d;
            }
        EXPECT_LE(largest, 4);
        EXPECT_LE(total / (ours.width() * ours.height()), 4);
        // Row 20 is far from the red line, which covers rows 98 to 102, so this pixel is bare
        // sheet. It ties the result to the tint itself, whose grey value is 242, and not just to
        // poppler's picture.
        EXPECT_LE(std::abs(qGray(ours.pixel(150, 20)) - qGray(qRgb(241, 243, 245))), 4);
    }
}

TEST(PdfLibrary, LargePagesGiveThePictureOfOneRender)
{
    // Cut into tiles, a page that draws only greys is drawn once straight into 8 bits, and one
    // that draws a colour anywhere in tiles; either way the picture is the one of one render.
    const std::string greyImage = streamObject("/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace "
                                               "/DeviceGray /BitsPerComponent 8 /Filter /ASCIIHexDecode",
        "00408 0C0FF806040 20>");
    const std::string rgbImage = streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace "
                                              "/DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode",
        "FF0000 0000FF>");
    // The byte 0xAA alternates painted and unpainted columns. A mask has no colour of its own and
    // takes the current fill colour, so red before it must make the page a colour one.
    const std::string mask
        = streamObject("/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 1", "\xAA");
    const std::string shading = "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /%1 /Coords [0 0 200 0] /Function "
                                "<< /FunctionType 2 /Domain [0 1] /C0 [%2] /C1 [%3] /N 1 >> >> >>";
    // Giving all three texts to one arg call fills %1, %2 and %3 in a single pass. The colour
    // texts must have one number for DeviceGray and three for DeviceRGB.
    auto shadingIn = [&](const char* space, const char* from, const char* to) {
        return QString::fromStdString(shading).arg(space, from, to).toStdString();
    };
    // The second line sets its grey with an RGB operator of equal parts, 0.2 0.2 0.2 RG. The page
    // must still count as grey, so the decision has to rest on the colour's value and not on the
    // operator.
    const std::string lines = "0 G 0.3 w 5 5 m 190 95 l S 0.5 g 120 20 50 50 re f 0.2 0.2 0.2 RG 3 w 10 90 m 190 10 l "
                              "S 0.7 g 30 60 20 10 re f ";
    const std::string helvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    // A glyph that paints its own colour (d0) whatever colour its text is shown in.
    const std::string type3 = "/Font << /T3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                              "[0.001 0 0 0.001 0 0] /CharProcs << /a @@1 >> /Encoding << /Type /Encoding /Differences "
                              "[97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >> >>";
    // The text that shows this glyph is set to black, so the red can only be found by looking into
    // the glyph's own drawing.
    const std::string redGlyph = streamObject("", "1000 0 d0 1 0 0 rg 0 0 1000 1000 re f");
    // Each case names the picture format it expects: Grayscale8 when nothing on the page has a
    // colour, Indexed8 as soon as something does. The object stays empty where the content needs
    // none.
    const struct {
        const char* name;
        std::string content;
        std::string resources;
        std::string object;
        QImage::Format format;
        bool turned = false; // a quarter turn clockwise
    } cases[] = {
        { "grey lines and fills", lines, "", "", QImage::Format_Grayscale8 },
        { "grey lines and fills, turned", lines, "", "", QImage::Format_Grayscale8, true },
        { "a grey image", lines + "q 150 0 0 80 20 10 cm /Im1 Do Q", "/XObject << /Im1 @@1 >>", greyImage,
            QImage::Format_Grayscale8 },
        { "a grey shading", "q 10 10 180 80 re W n /Sh1 sh Q " + lines, shadingIn("DeviceGray", "0", "1"), "",
            QImage::Format_Grayscale8 },
        { "a colour at the end", lines + "0 0 1 rg 150 60 20 20 re f", "", "", QImage::Format_Indexed8 },
        { "a colour image", lines + "q 150 0 0 80 20 10 cm /Im1 Do Q", "/XObject << /Im1 @@1 >>", rgbImage,
            QImage::Format_Indexed8 },
        { "a colour image mask", lines + "1 0 0 rg q 150 0 0 40 20 20 cm /Im1 Do Q", "/XObject << /Im1 @@1 >>", mask,
            QImage::Format_Indexed8 },
        { "a colour shading", lines + "q 10 10 180 80 re W n /Sh1 sh Q", shadingIn("DeviceRGB", "1 0 0", "0 0 1"), "",
            QImage::Format_Indexed8 },
        { "grey text", lines + "BT /F1 24 Tf 0.3 g 20 40 Td (Grey) Tj ET", helvetica, "", QImage::Format_Grayscale8 },
        { "a colour text", lines + "BT /F1 24 Tf 1 0 0 rg 20 40 Td (Red) Tj ET", helvetica, "",
            QImage::Format_Indexed8 },
        { "a colour inside a glyph", lines + "BT /T3 24 Tf 0 g 20 40 Td (aa) Tj ET", type3, redGlyph,
            QImage::Format_Indexed8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnePagePdf pdf;
        pdf.pageEntries = c.turned ? "/MediaBox [0 0 200 100] /Rotate 90" : "/MediaBox [0 0 200 100]";
        pdf.content = c.content;
        pdf.resources = c.resources;
        if (!c.object.empty())
            pdf.extraObjects = { c.object };
        PdfLibrary library;
        ASSERT_EQ(loadBytes(library, pdf.build()), 1);
        const QSize size = c.turned ? QSize(209, 417) : QSize(417, 209);
        const QImage whole = render(library, 150, size);
        EXPECT_EQ(whole.format(), c.format);
        // A picture whose rows are whole words is made in poppler's own buffers.
        const QSize aligned(size.width() & ~3, size.height());
        // Clearing the low two bits of the width gives 416 for 417 and 208 for 209, the multiple
        // of four at which 8-bit rows need no padding. The result is compared with the same
        // columns cut from the full picture.
        const QImage words = render(library, 150, aligned);
        EXPECT_EQ(words.format(), c.format);
        EXPECT_LE(largestDifference(words, whole.copy(QRect(QPoint(0, 0), aligned))), 1);
        // The budget is a small part of the picture's 417 * 209 pixels, so the page can no longer
        // be rendered as one tile. One level of difference per channel is allowed against the
        // picture made before the budget was set.
        library.SetRenderTilePixels(417 * 20);
        const QImage tiled = render(library, 150, size);
        EXPECT_EQ(tiled.format(), c.format);
        EXPECT_LE(largestDifference(tiled, whole), 1);
        // Asked for more than the page: the rest is paper.
        const QImage larger = render(library, 150, size + QSize(13, 11));
        // The picture is 13 columns and 11 rows larger than the page, so a point 8 columns and 6
        // rows past the page's corner lies in the added margin.
        EXPECT_EQ(pixel(larger, size.width() + 8, size.height() + 6), 0xFFFFFFu);
        EXPECT_LE(largestDifference(larger.copy(QRect(QPoint(0, 0), size)), whole), 1);
    }
}

TEST(PdfLibrary, HiddenGroupsStayHiddenOnLargeGreyPages)
{
    // The three orders are a flat list, group 2 nested under group 1, and group 1 nested under
    // group 2 behind a plain label. Nesting is only a matter of display and must not change what
    // is hidden.
    const char* const orders[] = { "", "[@1 [@2]]", "[(Plan) @2 [@1]]" };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        OnePagePdf pdf;
        pdf.pageEntries = "/MediaBox [0 0 612 792]";
        pdf.layerNames = { "Walls", "Doors" };
        pdf.orderText = order;
        // Group 2 starts hidden by the document's own configuration, before the library is asked
        // to change anything.
        pdf.configExtra = "/OFF [@2]";
        pdf.content = "/OC /L1 BDC 0 G 10 w 100 100 m 500 100 l S EMC /OC /L2 BDC 0.5 G 10 w 100 300 m 500 300 l S EMC";
        PdfLibrary library;
        ASSERT_EQ(loadBytes(library, pdf.build()), 1);
        library.SetRenderTilePixels(612 * 100);
        const QSize size(612, 792);
        QImage image = render(library, 72, size);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(pixel(image, 300, 692), 0x000000u);
        EXPECT_EQ(pixel(image, 300, 492), 0xFFFFFFu);
        // Swapping the two groups on the loaded document must show in the next render, so nothing
        // drawn or decided earlier may be reused for it. The second line is a mid grey, hence the
        // check that it is merely not white.
        ASSERT_EQ(library.SetOptionalContentGroupVisible(2, 1), 1);
        ASSERT_EQ(library.SetOptionalContentGroupVisible(1, 0), 1);
        image = render(library, 72, size);
        EXPECT_EQ(pixel(image, 300, 692), 0xFFFFFFu);
        EXPECT_NE(pixel(image, 300, 492), 0xFFFFFFu);
    }
}

TEST(PdfLibrary, LayerNamesAreTextStringsAndStillFollowTheirGroups)
{
    // ArcMap ends its names with a NUL; others write UTF-16 or (PDF 2.0) UTF-8 behind a
    // byte-order mark, which poppler does not read as UTF-8.
    OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    // The doubled backslashes leave octal escapes for the PDF reader to resolve. \376\377 is the
    // UTF-16 byte-order mark and \357\273\277 the UTF-8 one; \344 and \303\274 are the umlauts
    // expected in the labels below.
    pdf.layerNames = { "Layers\\000", "\\376\\377\\000W\\000\\344\\000n\\000d\\000e", "\\357\\273\\277Gr\\303\\274n" };
    pdf.content = "/OC /L1 BDC 0 G 10 w 100 100 m 500 100 l S EMC /OC /L2 BDC 1 0 0 RG 10 w 100 300 m 500 300 l S EMC "
                  "/OC /L3 BDC 0 0 1 RG 10 w 100 500 m 500 500 l S EMC";
    PdfLibrary library;
    ASSERT_EQ(loadBytes(library, pdf.build()), 1);
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 1), "Layers");
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 2), QString::fromUtf16(u"W\u00E4nde"));
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 3), QString::fromUtf16(u"Gr\u00FCn"));
    // Hiding one group hides its line alone.
    const struct {
        // The picture row of the line, 792 minus its y: 100, 300 and 500 give 692, 492 and 292.
        // The entries stand in group order, so entry 0 belongs to group 1.
        int row;
        QRgb colour;
    } lines[] = { { 692, 0x000000u }, { 492, 0xFF0000u }, { 292, 0x0000FFu } };
    for (int id : { 1, 2, 3 }) {
        ASSERT_EQ(library.SetOptionalContentGroupVisible(id, 0), 1);
        const QImage image = render(library, 72, { 612, 792 });
        for (int line = 0; line < 3; ++line)
            EXPECT_EQ(pixel(image, 300, lines[line].row), line + 1 == id ? 0xFFFFFFu : lines[line].colour)
                << id << " " << line;
        // The group is shown again before the next one is hidden, so in each round exactly one
        // line may be missing.
        ASSERT_EQ(library.SetOptionalContentGroupVisible(id, 1), 1);
    }
}

TEST(PdfLibrary, RenderFailuresAreReported)
{
    PdfLibrary library;
    QImage image;
    // Without a document the render fails with a message instead of relying on a selected page.
    EXPECT_EQ(library.RenderPageToImage(1, 72, { 10, 10 }, image), 0);
    EXPECT_FALSE(library.LastRenderError().isEmpty());
    ASSERT_EQ(loadBytes(library, pagesPdf({ { "" } })), 1);
    EXPECT_EQ(library.RenderPageToImage(2, 72, { 10, 10 }, image), 0);
    EXPECT_EQ(library.LastRenderError(), "Page 2 does not exist");
    // A resolution of zero and a picture without width are refused as well, and through all four
    // failures the caller's picture stays null.
    EXPECT_EQ(library.RenderPageToImage(1, 0, { 10, 10 }, image), 0);
    EXPECT_EQ(library.RenderPageToImage(1, 72, { 0, 10 }, image), 0);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(library.RenderPageToImage(1, 72, { 10, 10 }, image), 1);
    // A successful render clears the message left by the failures before it, so the text always
    // speaks of the latest render.
    EXPECT_TRUE(library.LastRenderError().isEmpty());
}

TEST(PdfLibrary, OrderItemsOfTheDefaultConfiguration)
{
    PdfLibrary library;
    EXPECT_EQ(library.GetOptionalContentConfigOrderCount(1), 0);
    ASSERT_EQ(loadBytes(library, layeredPdf("[(Plan) @2 [@1]]")), 1);
    // The label (Plan) is not counted, only the two groups are. Items are numbered from 1 in
    // reading order with nested ones after their parent, so "Doors" comes first although it is
    // group 2. A configuration that does not exist has no items.
    EXPECT_EQ(library.GetOptionalContentConfigOrderCount(1), 2);
    EXPECT_EQ(library.GetOptionalContentConfigOrderCount(2), 0);
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 1), "Doors");
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 2), "Walls");
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemID(1, 1), 2);
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemID(1, 2), 1);
    // An item number past the end gives the ID 0, and item 0 gives an empty label.
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemID(1, 3), 0);
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 0), QString());
}

TEST(PdfLibrary, HiddenGroupsLeaveTheRenderAndTheParsersViewAlike)
{
    const struct {
        const char* name;
        std::string order;
    } orders[] = {
        { "flat", "" },
        { "doors nested under walls", "[@1 [@2]]" },
        { "walls nested under doors, behind a label", "[(Plan) @2 [@1]]" },
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        PdfLibrary library;
        ASSERT_EQ(loadBytes(library, layeredPdf(o.order)), 1);
        const QSize size(612, 792);
        QImage image = render(library, 72, size);
        EXPECT_EQ(pixel(image, 300, 692), 0x000000u);
        EXPECT_EQ(pixel(image, 300, 492), 0xFF0000u);

        // Hiding one group, even one that has a group nested under it, hides that group alone.
        for (int id : { 1, 2 }) {
            ASSERT_EQ(library.SetOptionalContentGroupVisible(id, 0), 1);
            EXPECT_EQ(library.GetOptionalContentGroupVisible(id), 0);
            // With groups 1 and 2, 3 - id is the other one, which must stay visible even when it
            // is nested under the hidden group.
            EXPECT_EQ(library.GetOptionalContentGroupVisible(3 - id), 1);
            // The parsed document keeps its own record of visibility, and it must change together
            // with the one the render obeys.
            EXPECT_FALSE(library.SelectedPdfDocument()->ocgVisible(id));
            image = render(library, 72, size);
            EXPECT_EQ(pixel(image, 300, 692), id == 1 ? 0xFFFFFFu : 0x000000u) << id;
            EXPECT_EQ(pixel(image, 300, 492), id == 2 ? 0xFFFFFFu : 0xFF0000u) << id;
            ASSERT_EQ(library.SetOptionalContentGroupVisible(id, 1), 1);
        }
        image = render(library, 72, size);
        EXPECT_EQ(pixel(image, 300, 692), 0x000000u);
        EXPECT_EQ(pixel(image, 300, 492), 0xFF0000u);
        // A group number that the document does not have is refused with 0.
        EXPECT_EQ(library.SetOptionalContentGroupVisible(7, 0), 0);
    }
}

// Group 1 starts shown and group 2 hidden, and the two form a radio button group, so showing one
// may affect the other without a separate call.
TEST(PdfLibrary, RadioButtonGroupsKeepTheParserInStepWithTheRender)
{
    PdfLibrary library;
    ASSERT_EQ(loadBytes(library, layeredPdf({}, "/OFF [@2] /RBGroups [[@1 @2]]")), 1);
    EXPECT_EQ(library.GetOptionalContentGroupVisible(1), 1);
    EXPECT_EQ(library.GetOptionalContentGroupVisible(2), 0);
    ASSERT_EQ(library.SetOptionalContentGroupVisible(2, 1), 1);
    const QImage image = render(library, 72, { 612, 792 });
    // The loop does not demand a particular state for group 1. It demands that the library's
    // answer, the parser's record and the drawn line agree for both groups; only group 2, which
    // was just switched on, has to be visible.
    for (int id : { 1, 2 }) {
        const bool drawn = pixel(image, 300, id == 1 ? 692 : 492) != 0xFFFFFFu;
        EXPECT_EQ(library.GetOptionalContentGroupVisible(id) == 1, drawn) << id;
        EXPECT_EQ(library.SelectedPdfDocument()->ocgVisible(id), drawn) << id;
    }
    EXPECT_EQ(library.GetOptionalContentGroupVisible(2), 1);
}

TEST(PdfLibrary, APageIsDrawnUpToWhereItsGraphicsStatesNestTooDeep)
{
    // A first line (row 692 at 72 DPI), then the nesting, and inside it a red line (row 492) and a
    // black one (row 292). Each level saved costs poppler kilobytes: a megabyte of q would keep
    // gigabytes.
    const struct {
        const char* name;
        const char* firstColour;
        // The expected colour of the first line, which also tells the two pages apart below: 0,
        // black, marks the page that begins in grey.
        QRgb first;
    } pages[] = {
        { "grey page", "0 G", 0x000000u },
        { "colour page, in tiles", "0 0 1 RG", 0x0000FFu },
    };
    for (const auto& p : pages) {
        // The two depths sit on either side of the limit: exactly at it everything is drawn, one
        // more and drawing stops inside the nesting.
        for (const std::size_t depth : { MaxGraphicsStateDepth, MaxGraphicsStateDepth + 1 }) {
            SCOPED_TRACE(std::string(p.name) + ", nested " + std::to_string(depth));
            std::string content = std::string(p.firstColour) + " 10 w 100 100 m 500 100 l S ";
            for (std::size_t i = 0; i < depth; ++i)
                content += "q ";
            content += "1 0 0 RG 100 300 m 500 300 l S 0 G 100 500 m 500 500 l S ";
            // As many Q as q keep the content balanced, so the depth is the only thing that
            // differs between the two rounds.
            for (std::size_t i = 0; i < depth; ++i)
                content += "Q ";
            PdfLibrary library;
            ASSERT_EQ(loadBytes(library, pagesPdf({ { content } })), 1);
            library.SetRenderTilePixels(612 * 100);
            const QImage image = render(library, 72, { 612, 792 });
            // Above the limit both inner lines are missing while the first, drawn before any q,
            // remains. On the grey page that also drops the only colour, the red line, so the
            // format changes with the depth from Indexed8 to Grayscale8.
            const bool whole = depth <= MaxGraphicsStateDepth;
            EXPECT_EQ(pixel(image, 300, 692), p.first);
            EXPECT_EQ(pixel(image, 300, 492), whole ? 0xFF0000u : 0xFFFFFFu);
            EXPECT_EQ(pixel(image, 300, 292), whole ? 0x000000u : 0xFFFFFFu);
            // What is left out does not make a grey page a colour one.
            EXPECT_EQ(image.format(), p.first == 0 && !whole ? QImage::Format_Grayscale8 : QImage::Format_Indexed8);
        }
    }
}

TEST(PdfLibrary, EveryCorpusPageRendersAtTheRequestedDpi)
{
    for (const char* name :
        { "edocr2_Adapterplatte_solidworks2018_A3.pdf", "edocr2_Aufspannung_Ecke_solidworks2019_A4.pdf",
            "ocrmypdf_ccitt_scanned-page_G4.pdf", "qcad_flange_A3.pdf" }) {
        SCOPED_TRACE(name);
        PdfLibrary library;
        ASSERT_EQ(library.LoadFromFile(corpusPath(QStringLiteral("pdf/") + name)), 1);
        for (int page = 1; page <= library.PageCount(); ++page) {
            // PageWidth and PageHeight speak of the selected page, so it has to be selected before
            // the size is worked out, although the render itself gets the page number.
            ASSERT_EQ(library.SelectPage(page), 1);
            // A point is 1/72 inch, so 612 points at 50 DPI give 425 pixels. The low resolution
            // keeps a run over every page of these drawings and scans short.
            const QSize size(qRound(library.PageWidth() * 50 / 72), qRound(library.PageHeight() * 50 / 72));
            const QImage image = render(library, 50, size, page);
            EXPECT_EQ(image.size(), size);
            // Something is drawn: the page is not blank paper.
            int dark = 0;
            // Each comparison adds 0 or 1, so the sum is the number of pixels darker than mid
            // grey. Requiring more than 100 keeps a few stray specks from passing as a drawn page.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            EXPECT_GT(dark, 100);
        }
    }
}
