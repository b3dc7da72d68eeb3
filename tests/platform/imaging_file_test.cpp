/*
 * Runs the raster readers and writers from encoded bytes to pixels and back. Pictures come from
 * the corpus or are built in memory, are wrapped as TIFF or CALS bytes or saved to a temporary
 * folder, and are loaded again to compare pixels, resolution, page count and status. Loading calls
 * number pages from 1, while libtiff directories count from 0. For multi-page output the writer is
 * told the page total first, takes the pages in order and is then finished before its bytes are
 * read.
 */
#include "platform/imaging/cals_reader.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_io.h"
#include "platform/imaging/tiff_reader.h"
#include "platform/imaging/tiff_writer.h"
#include "tests/platform/tiff_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace zorvex {
namespace {

using test::corpusPath;
using test::greyImage;
using test::levels;
using test::makeTiff;
using test::monoImage;
using test::TiffPage;

// Expected values for one corpus file, filled by position, so the field order must match the rows
// below. Width and height are those of the picture as shown, after any turn. One size serves for
// every page, so a file with mixed page sizes does not fit here.
struct CorpusCase {
    const char* file;
    int width, height, xRes, yRes, pages, infoBits, format;
    bool twoLevel;
};

class CorpusRaster : public ::testing::TestWithParam<CorpusCase> { };

TEST_P(CorpusRaster, EveryPageLoadsWithItsSizeResolutionAndPageCount)
{
    const CorpusCase& c = GetParam();
    const QString path = corpusPath(QStringLiteral("raster/") + QLatin1String(c.file));
    RasterFileInfo info;
    // Page 0 is accepted here and must already give the page total.
    ASSERT_EQ(readRasterFileInfo(path, 0, info), RasterStatus::Success);
    EXPECT_EQ(info.TotalPages, c.pages);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.BitsPerPixel, c.infoBits);
    EXPECT_EQ(info.Format, c.format);
    for (int page = 1; page <= c.pages; ++page) {
        SCOPED_TRACE(page);
        RasterBitmap bitmap;
        RasterFileInfo loaded;
        ASSERT_EQ(loadRasterFile(path, page, bitmap, &loaded), RasterStatus::Success);
        EXPECT_EQ(bitmap.width(), c.width);
        EXPECT_EQ(bitmap.height(), c.height);
        EXPECT_EQ(bitmap.xResolution(), c.xRes);
        EXPECT_EQ(bitmap.yResolution(), c.yRes);
        EXPECT_EQ(loaded.PageNumber, page);
        EXPECT_EQ(loaded.TotalPages, c.pages);
        if (c.twoLevel) {
            // One bit per pixel in memory, rows padded to 32 bits and nothing more.
            EXPECT_EQ(bitmap.image().format(), QImage::Format_Mono);
            // For the sample 218 pixels wide, (218 + 31) / 32 gives 7 words, so 28 bytes a row and
            // 2352 bytes for its 84 rows.
            EXPECT_EQ(bitmap.image().sizeInBytes(), qsizetype((c.width + 31) / 32 * 4) * c.height);
            EXPECT_EQ(colorCount(bitmap), 2);
        }
    }
    RasterBitmap bitmap;
    // One past the last page must fail without leaving a partly filled bitmap.
    EXPECT_EQ(loadRasterFile(path, c.pages + 1, bitmap), RasterStatus::PageNotFound);
    EXPECT_FALSE(bitmap.isAllocated());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRaster,
    ::testing::Values(CorpusCase { "pillow_pport_g4_scan_2548x3296.tif", 2548, 3296, 200, 200, 1, 1, 3, true },
        CorpusCase { "pillow_g4-multi_3pages_3307x4677.tiff", 3307, 4677, 400, 400, 3, 1, 3, true },
        // Its page-number tags say 0 pages; the directories say 3.
        CorpusCase { "pillow_total-pages-zero_G3fax_3pages.tif", 1728, 2156, 204, 196, 3, 1, 3, true },
        CorpusCase { "pillow_g4-fillorder-test.tif", 218, 84, 300, 300, 1, 1, 3, true },
        // Stored 88 wide and 590 high, shown turned a quarter clockwise.
        CorpusCase { "pillow_g4_orientation_6.tif", 590, 88, 96, 96, 1, 1, 3, true },
        CorpusCase { "edocr2_Adapterplatte_300dpi.jpg", 5778, 3250, 300, 300, 1, 24, 10, false },
        CorpusCase { "edocr2_LIU0010_1654x2339.jpg", 1654, 2339, 96, 96, 1, 24, 10, false },
        // No resolution in the file: 0, so callers fall back to their own.
        CorpusCase { "edocr2_example_dwg_3308x2339.png", 3308, 2339, 0, 0, 1, 24, 75, false }));

// The first text line of the fill-order sample starts at the left: its top-left corner region holds
// ink, which a decoder that ignores the bit order would scramble into decoding errors.
TEST(RasterFile, FillOrderTwoDecodesLikeFillOrderOne)
{
    // Rows of 18 pixels end inside their third byte, so padding bits are covered too. The first
    // eight pixels 10011010 would read 01011001 in the wrong bit order, which makes a missed
    // reversal visible.
    const QImage picture = monoImage({ { 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1 },
        { 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0 },
        { 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1 } });
    for (int compression : { COMPRESSION_NONE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4 }) {
        SCOPED_TRACE(compression);
        const QByteArray msb = makeTiff(TiffPage { picture, 1, compression, FILLORDER_MSB2LSB });
        const QByteArray lsb = makeTiff(TiffPage { picture, 1, compression, FILLORDER_LSB2MSB });
        // Guards the test itself: if both files were equal, the loop below would prove nothing
        // about bit order.
        ASSERT_NE(msb, lsb);
        for (const QByteArray& bytes : { msb, lsb }) {
            RasterBitmap bitmap;
            ASSERT_EQ(loadRaster(bytes, 1, bitmap), RasterStatus::Success);
            EXPECT_EQ(levels(bitmap.image()), levels(picture));
        }
    }
}

// Each stored layout of the same shown picture 1 2 3 / 4 5 6 (levels times 10).
TEST(RasterFile, EveryOrientationShowsTheSamePicture)
{
    const QImage shown = greyImage({ { 10, 20, 30 }, { 40, 50, 60 } });
    // In orientations 5 to 8 the stored rows are the shown columns, so width and height change
    // places. For 6, the stored left column read upwards, 10 20 30, is the first shown row.
    const struct {
        int orientation;
        QImage stored;
    } cases[] = {
        { 1, greyImage({ { 10, 20, 30 }, { 40, 50, 60 } }) },
        { 2, greyImage({ { 30, 20, 10 }, { 60, 50, 40 } }) },
        { 3, greyImage({ { 60, 50, 40 }, { 30, 20, 10 } }) },
        { 4, greyImage({ { 40, 50, 60 }, { 10, 20, 30 } }) },
        { 5, greyImage({ { 10, 40 }, { 20, 50 }, { 30, 60 } }) },
        { 6, greyImage({ { 30, 60 }, { 20, 50 }, { 10, 40 } }) },
        { 7, greyImage({ { 60, 30 }, { 50, 20 }, { 40, 10 } }) },
        { 8, greyImage({ { 40, 10 }, { 50, 20 }, { 60, 30 } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        TiffPage page { c.stored, c.orientation };
        // The two resolutions differ so that a missing swap shows up in the check below.
        page.xRes = 300;
        page.yRes = 150;
        RasterBitmap bitmap;
        RasterFileInfo info;
        ASSERT_EQ(loadRaster(makeTiff(page), 1, bitmap, &info), RasterStatus::Success);
        EXPECT_EQ(levels(bitmap.image()), levels(shown));
        EXPECT_EQ(info.ViewPerspective, c.orientation);
        // A turned page keeps its physical size: the resolutions turn with it.
        EXPECT_EQ(bitmap.xResolution(), c.orientation >= 5 ? 150 : 300);
        // The info describes the shown picture: 3 wide even where the stored one is 2 wide.
        EXPECT_EQ(info.Width, 3);
    }
    // The same through the one-bit path.
    const QImage monoShown = monoImage({ { 1, 0, 0 }, { 0, 0, 1 } });
    // A clockwise quarter turn reads the left column upwards as 1 0 0, then the right column as 0
    // 0 1.
    const QImage monoStored = monoImage({ { 0, 1 }, { 0, 0 }, { 1, 0 } });
    RasterBitmap bitmap;
    ASSERT_EQ(
        loadRaster(makeTiff(TiffPage { monoStored, 6, COMPRESSION_CCITTFAX4 }), 1, bitmap), RasterStatus::Success);
    EXPECT_EQ(levels(bitmap.image()), levels(monoShown));
}

TEST(RasterFile, TiledAndStrippedPagesOfEveryKindLoad)
{
    // 37 by 21 is awkward on purpose: one-bit rows end inside a byte, and since TIFF tile sides
    // are multiples of 16, the right and bottom tiles reach past the picture. The largest channel
    // value is 36 * 7 = 252, so nothing wraps.
    QImage colour(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y) {
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 7, y * 11, (x + y) * 3));
    }
    QImage grey(37, 21, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 5 + y);
    }
    QImage mono(37, 21, QImage::Format_Mono);
    // Index 0 is white and 1 is black. The table has to be set before the pixel colours can be
    // compared.
    mono.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, uint((x * y + x) % 3 == 0));
    }
    for (const QImage& picture : { colour, grey, mono }) {
        for (bool tiled : { false, true }) {
            // All three settings are lossless, so the pixels can be compared exactly.
            for (int compression : { COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE }) {
                SCOPED_TRACE(testing::Message() << picture.format() << " tiled " << tiled << " c " << compression);
                TiffPage page { picture, 1, compression };
                page.tiled = tiled;
                RasterBitmap bitmap;
                ASSERT_EQ(loadRaster(makeTiff(page), 1, bitmap), RasterStatus::Success);
                ASSERT_EQ(bitmap.width(), 37);
                // Colours are compared, not stored indices, so the loader may order its colour
                // table differently.
                for (int y = 0; y < 21; ++y) {
                    for (int x = 0; x < 37; ++x)
                        ASSERT_EQ(bitmap.image().pixel(x, y), picture.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterFile, ResolutionInCentimetresIsGivenPerInch)
{
    TiffPage page { greyImage({ { 0 } }) };
    page.xRes = 80;
    page.yRes = 40;
    page.resolutionUnit = RESUNIT_CENTIMETER;
    RasterFileInfo info;
    ASSERT_EQ(readRasterInfo(makeTiff(page), 1, info), RasterStatus::Success);
    // 80 * 2.54 is 203.2 and 40 * 2.54 is 101.6, so the second value shows that the result is
    // rounded to the nearest number, not cut.
    EXPECT_EQ(info.XResolution, 203);
    EXPECT_EQ(info.YResolution, 102);
}

TEST(RasterFile, FailuresGiveTheirStatusAndLeaveNoBitmap)
{
    QTemporaryDir dir;
    const QByteArray good = makeTiff(TiffPage { monoImage({ { 1, 0 }, { 0, 1 } }), 1, COMPRESSION_CCITTFAX4 });
    const QByteArray scan = test::readFile(corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")));
    // Writing to this copy detaches it from scan, which must stay intact for the half-length case
    // below.
    QByteArray badStrip = scan;
    // Garbage in the middle of the coded data.
    for (qsizetype i = scan.size() / 3; i < scan.size() / 3 + 4000; ++i)
        badStrip[i] = char(i * 37);
    // Samples with zero bytes pass their length, because a plain C string would end at the first
    // zero. The header-only TIFF points to a directory at offset 8, which is exactly where its
    // data ends. The FilterMissing statuses keep a known format that cannot be loaded apart from
    // damaged data, which gives FileFormatError.
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
    } cases[] = {
        { "cut.tif", good.left(12), RasterStatus::FileFormatError },
        { "header-only.tif", QByteArray("II*\0\x08\0\0\0", 8), RasterStatus::FileFormatError },
        { "scan-cut.tif", scan.left(scan.size() / 2), RasterStatus::FileFormatError },
        { "scan-garbage.tif", badStrip, RasterStatus::FileFormatError },
        { "empty.tif", QByteArray(), RasterStatus::FileFormatError },
        { "text.png", QByteArray("just some text, no picture"), RasterStatus::FileFormatError },
        { "plan.cmp", QByteArray("LEAD compressed data"), RasterStatus::CmpFilterMissing },
        { "plan.wmf", QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0", 8), RasterStatus::WmfFilterMissing },
        { "plan.eps", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n"), RasterStatus::EpsFilterMissing },
        { "plan.cgm", QByteArray("\0\x20\0\0", 4), RasterStatus::CgmFilterMissing },
        { "plan.dwg", QByteArray("AC1027\0\0", 8), RasterStatus::DwgFilterMissing },
        { "plan.dwf", QByteArray("(DWF V06.00)"), RasterStatus::DwfFilterMissing },
        { "plan.pdf", QByteArray("%PDF-1.4\n"), RasterStatus::PdfFilterMissing },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        test::writeFile(path, c.bytes);
        // A new bitmap for each case, so that isAllocated cannot report the result of an earlier
        // load.
        RasterBitmap bitmap;
        EXPECT_EQ(loadRasterFile(path, 1, bitmap), c.status);
        EXPECT_FALSE(bitmap.isAllocated());
    }
    RasterBitmap bitmap;
    RasterFileInfo info;
    EXPECT_EQ(loadRasterFile(dir.filePath(QStringLiteral("missing.tif")), 1, bitmap), RasterStatus::FileNotFound);
    EXPECT_EQ(readRasterFileInfo(dir.filePath(QStringLiteral("missing.tif")), 1, info), RasterStatus::FileNotFound);
    // A folder exists, so it is not reported as missing, but it cannot be opened as a file.
    EXPECT_EQ(loadRasterFile(dir.path(), 1, bitmap), RasterStatus::FileOpenError);
    EXPECT_EQ(loadRaster(good, -1, bitmap), RasterStatus::PageNotFound);
    EXPECT_EQ(loadRaster(good, 2, bitmap), RasterStatus::PageNotFound);
    // Page 0 loads from this one-page file, while -1 and 2 are refused above.
    ASSERT_EQ(loadRaster(good, 0, bitmap), RasterStatus::Success);
}

TEST(RasterFile, APageLargerThanTheLimitIsRefusedBeforeAllocating)
{
    const QByteArray bytes = makeTiff(TiffPage { greyImage({ { 1, 2, 3, 4 }, { 5, 6, 7, 8 } }) });
    RasterBitmap bitmap;
    // The page has eight grey pixels of one byte each: over a limit of 4, within a limit of 64.
    EXPECT_EQ(loadRaster(bytes, 1, bitmap, nullptr, RasterLoadLimits { 4 }), RasterStatus::NoMemory);
    EXPECT_EQ(loadRaster(bytes, 1, bitmap, nullptr, RasterLoadLimits { 64 }), RasterStatus::Success);
}

// The 35000 x 35000 Group 4 page of the corpus PDF, wrapped as a TIFF: it is held at one bit per
// pixel (153 MB), never expanded to 8 bits (1.2 GB).
TEST(RasterFile, HugeGroup4PageStaysOneBitPerPixel)
{
    const QByteArray pdf = test::readFile(corpusPath(QStringLiteral("pdf/ocrmypdf_hugemono_35000px_G4.pdf")));
    // The PDF is not parsed. The search takes the first fax filter entry and the stream that
    // follows it, so it depends on how this one corpus file is laid out.
    const qsizetype dict = pdf.indexOf("/CCITTFaxDecode");
    ASSERT_GT(dict, 0);
    // The 7 skips "stream" and its line feed, so the data starts at the first coded byte.
    const qsizetype begin = pdf.indexOf("stream\n", dict) + 7;
    const qsizetype end = pdf.indexOf("endstream", begin);
    ASSERT_GT(end, begin);
    // Raw Group 4 data does not carry its own size or resolution, so both are given here.
    const QByteArray tiff = wrapGroup4AsTiff(pdf.mid(begin, end - begin), 35000, 35000, 300, 300);
    RasterBitmap bitmap;
    ASSERT_EQ(loadRaster(tiff, 1, bitmap), RasterStatus::Success);
    EXPECT_EQ(bitmap.width(), 35000);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_Mono);
    // 35000 pixels need 1093.75 words of 32 bits, rounded up to 1094, which is 4376 bytes a row.
    EXPECT_LE(bitmap.image().sizeInBytes(), qsizetype(4376) * 35000);
    // The conversion changes the reported depth to 8 but leaves the pixels packed, so bitsPerPixel
    // and the image format may differ. Code that walks the rows must go by the image format.
    ASSERT_EQ(greyscaleBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_EQ(bitmap.bitsPerPixel(), 8);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_Mono);
    // A screen-sized view of the whole page comes from the packed pixels.
    const QImage view = renderRasterView(bitmap.image(), QRect(0, 0, 35000, 35000), QSize(700, 700), qRgb(1, 2, 3));
    // Each view pixel covers 50 by 50 page pixels.
    EXPECT_EQ(view.size(), QSize(700, 700));
}

TEST(RasterFile, ThreePageTiffMadeHereCountsItsPages)
{
    std::vector<TiffPage> pages;
    // The top-left level marks the page: 0, 10 and 20 for pages 1 to 3.
    for (int i = 0; i < 3; ++i)
        pages.push_back(TiffPage { greyImage({ { i * 10, 1 }, { 2, 3 } }) });
    const QByteArray bytes = makeTiff(pages);
    EXPECT_EQ(tiffPageCount(bytes), 3);
    for (int page = 1; page <= 3; ++page) {
        RasterBitmap bitmap;
        ASSERT_EQ(loadRaster(bytes, page, bitmap), RasterStatus::Success);
        EXPECT_EQ(qGray(bitmap.image().pixel(0, 0)), (page - 1) * 10);
    }
}

// Small files are read, large ones mapped: both give the same pages and page count.
TEST(RasterFile, SmallAndLargeFilesLoadAlike)
{
    QTemporaryDir dir;
    // 16 gives 256 bytes of pixels a page and 3200 gives 10,240,000, to take the two ways of
    // loading.
    for (const int side : { 16, 3200 }) {
        SCOPED_TRACE(side);
        QImage grey(side, side, QImage::Format_Grayscale8);
        for (int y = 0; y < side; ++y) {
            uchar* line = grey.scanLine(y);
            for (int x = 0; x < side; ++x)
                line[x] = uchar((x * 7 + y * 3) & 0xFF);
        }
        const QString path = dir.filePath(QStringLiteral("grey%1.tif").arg(side));
        // The second page is the first mirrored left to right, so loading the wrong page cannot go
        // unnoticed.
        test::writeFile(path, makeTiff({ TiffPage { grey }, TiffPage { grey.mirrored(true, false) } }));
        for (int page = 1; page <= 2; ++page) {
            RasterBitmap bitmap;
            RasterFileInfo info;
            ASSERT_EQ(loadRasterFile(path, page, bitmap, &info), RasterStatus::Success);
            EXPECT_EQ(info.TotalPages, 2);
            EXPECT_EQ(bitmap.image(), page == 1 ? grey : grey.mirrored(true, false));
        }
        RasterBitmap none;
        EXPECT_EQ(loadRasterFile(path, 3, none), RasterStatus::PageNotFound);
    }
}

// Builds a CALS file: text records of 128 bytes, a header filled with spaces to 2048 bytes, then
// the coded picture. The eleven records take 1408 bytes, and the rest is padding.
QByteArray calsFile(const QByteArray& g4, int width, int height, const char* orient, const char* rtype = "1")
{
    QByteArray header;
    // leftJustified pads but does not shorten, so a text over 128 characters would shift the
    // records after it.
    auto record = [&](const QByteArray& text) { header.append(text.leftJustified(128, ' ')); };
    record("srcdocid: NONE");
    record("dstdocid: NONE");
    record("txtfilid: NONE");
    record("figid: NONE");
    record("srcgph: NONE");
    record("docls: NONE");
    record(QByteArray("rtype: ") + rtype);
    record(QByteArray("rorient: ") + orient);
    // Sizes are written with six digits, so 3 by 2 becomes "000003,000002".
    record("rpelcnt: " + QByteArray::number(width).rightJustified(6, '0') + ","
        + QByteArray::number(height).rightJustified(6, '0'));
    record("rdensty: 0400");
    record("notes: NONE");
    header = header.leftJustified(2048, ' ');
    return header + g4;
}

// The raw Group 4 data of a picture, as a CALS file carries it.
QByteArray group4Data(const QImage& picture)
{
    RasterBitmap bitmap(picture);
    QByteArray tiff;
    EXPECT_EQ(writeTiff(bitmap, tiff), RasterStatus::Success);
    // The picture is saved as a TIFF and the coded bytes of strip 0 are taken out undecoded. This
    // gives the whole picture only while the writer puts it in a single strip, as the tiny
    // pictures here need.
    auto file = TiffMemoryFile::openForReading(tiff, 0);
    QByteArray raw(qsizetype(TIFFRawStripSize(file->tiff(), 0)), '\0');
    TIFFReadRawStrip(file->tiff(), 0, raw.data(), raw.size());
    return raw;
}

TEST(RasterFile, CalsFilesLoadInEveryOrientation)
{
    const QImage stored = monoImage({ { 1, 1, 0 }, { 0, 0, 0 } });
    const QByteArray g4 = group4Data(stored);
    // The first angle is the direction along a row, the second the direction from row to row. With
    // "270,180" the stored row 1 1 0 runs down the right column; with "090,000" it runs up the
    // left column. Both turn 3 by 2 into 2 by 3.
    const struct {
        const char* orient;
        QImage shown;
    } cases[] = {
        { "000,270", monoImage({ { 1, 1, 0 }, { 0, 0, 0 } }) },
        { "180,270", monoImage({ { 0, 1, 1 }, { 0, 0, 0 } }) },
        { "000,090", monoImage({ { 0, 0, 0 }, { 1, 1, 0 } }) },
        { "270,180", monoImage({ { 0, 1 }, { 0, 1 }, { 0, 0 } }) },
        { "090,000", monoImage({ { 0, 0 }, { 1, 0 }, { 1, 0 } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orient);
        const QByteArray bytes = calsFile(g4, 3, 2, c.orient);
        RasterBitmap bitmap;
        RasterFileInfo info;
        // A file name goes along here. The failure calls below give none, so there the content
        // alone has to identify the format.
        ASSERT_EQ(loadRaster(bytes, 1, bitmap, &info, {}, QStringLiteral("sheet.cal")), RasterStatus::Success);
        EXPECT_EQ(levels(bitmap.image()), levels(c.shown));
        // Comes from the "rdensty: 0400" record.
        EXPECT_EQ(bitmap.xResolution(), 400);
        EXPECT_EQ(info.Format, RasterFormat::CALS);
        EXPECT_EQ(info.Width, c.shown.width());
        EXPECT_EQ(info.TotalPages, 1);
    }
    RasterBitmap bitmap;
    EXPECT_EQ(loadRaster(calsFile(g4, 3, 2, "000,270", "2"), 1, bitmap), RasterStatus::FeatureNotSupported);
    // The header is complete, but no coded picture follows it.
    EXPECT_EQ(loadRaster(calsFile({}, 3, 2, "000,270"), 1, bitmap), RasterStatus::FileFormatError);
    // 1500 bytes hold all the records but end inside the padding, so a header short of its 2048
    // bytes is refused even when its fields can be read.
    EXPECT_EQ(loadRaster(calsFile(g4, 3, 2, "000,270").left(1500), 1, bitmap), RasterStatus::FileFormatError);
    EXPECT_EQ(loadRaster(calsFile(g4, 0, 2, "000,270"), 1, bitmap), RasterStatus::FileFormatError);
    EXPECT_EQ(loadRaster(calsFile(g4, 3, 2, "000,270"), 2, bitmap), RasterStatus::PageNotFound);
}

TEST(RasterFile, SavedFilesReadBackWithTheirPixelsAndResolution)
{
    QTemporaryDir dir;
    QImage palette(5, 3, QImage::Format_Indexed8);
    palette.setColorTable({ qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3) });
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            palette.scanLine(y)[x] = uchar((x + y) % 3);
    }
    QImage rgb(5, 3, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 200, 30));
    rgb.setPixel(4, 2, qRgb(250, 1, 99));
    const QImage mono = monoImage({ { 1, 0, 1, 0, 1 }, { 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 1 } });
    const QImage grey = greyImage({ { 0, 50, 100, 150, 200 }, { 1, 2, 3, 4, 5 }, { 255, 254, 253, 252, 251 } });
    // The lossless flag selects the comparison below: exact colours, or grey levels within a
    // tolerance.
    const struct {
        int format;
        const char* ext;
        bool lossless;
    } formats[] = { { RasterFormat::TIF, ".tif", true }, { RasterFormat::PNG, ".png", true },
        { RasterFormat::BMP, ".bmp", true }, { RasterFormat::JPEG, ".jpg", false } };
    for (const auto& f : formats) {
        // Numbers the files within one format, so that no picture overwrites another.
        int n = 0;
        for (const QImage& picture : { palette, rgb, mono, grey }) {
            SCOPED_TRACE(testing::Message() << f.ext << " " << picture.format());
            const QString path = dir.filePath(QString::number(n++) + QLatin1String(f.ext));
            // Different horizontal and vertical values reveal a swap.
            const RasterBitmap bitmap(picture, 0, 200, 300);
            ASSERT_EQ(saveRasterFile(bitmap, path, f.format), RasterStatus::Success);
            RasterBitmap back;
            ASSERT_EQ(loadRasterFile(path, 1, back), RasterStatus::Success);
            // PNG and BMP store pixels per metre: 200 per inch is written as 7874 and comes back
            // as 199.9996, so the reader has to round.
            EXPECT_EQ(back.xResolution(), 200);
            EXPECT_EQ(back.yResolution(), 300);
            ASSERT_EQ(back.image().size(), picture.size());
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const QRgb a = back.image().pixel(x, y), b = picture.pixel(x, y);
                    if (f.lossless) {
                        // The mask leaves out the alpha byte, which is not part of this
                        // comparison.
                        EXPECT_EQ(a & 0xFFFFFFu, b & 0xFFFFFFu) << x << "," << y;
                    } else {
                        // JPEG changes pixels, above all around the single odd one in the rgb
                        // picture, so only brightness is compared, and loosely.
                        EXPECT_NEAR(qGray(a), qGray(b), 40) << x << "," << y;
                    }
                }
            }
            // For TIFF, equal colours are not enough: a two-level picture must also stay packed in
            // memory.
            if (f.format == RasterFormat::TIF && picture.format() == QImage::Format_Mono) {
                EXPECT_EQ(back.image().format(), QImage::Format_Mono);
            }
        }
    }
}

// Pages of different kinds and sizes go into one file in their order, each marked with its number.
TEST(RasterFile, PageWriterKeepsEveryPageInOrder)
{
    const QImage pictures[] = {
        monoImage({ { 1, 0, 1 }, { 0, 1, 0 } }),
        greyImage({ { 10, 20 }, { 30, 40 }, { 50, 60 } }),
        greyImage({ { 200 } }),
    };
    QByteArray bytes;
    // The total is needed before the first page, because every page carries it in its page-number
    // tag.
    TiffPageWriter writer(bytes, 3);
    // Each page gets its own resolution, 100, 101 and 102, which the check below expects as 99 +
    // page.
    int resolution = 100;
    for (const QImage& picture : pictures) {
        ASSERT_EQ(writer.addPage(RasterBitmap(picture, 0, resolution, resolution)), RasterStatus::Success);
        ++resolution;
    }
    ASSERT_EQ(writer.finish(), RasterStatus::Success);

    ASSERT_EQ(tiffPageCount(bytes), 3);
    // A second, direct view of the same bytes, used to read tags that the loader's info does not
    // show.
    auto file = TiffMemoryFile::openForReading(bytes, 0);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage& picture = pictures[page - 1];
        RasterBitmap back;
        RasterFileInfo info;
        ASSERT_EQ(loadRaster(bytes, page, back, &info), RasterStatus::Success);
        EXPECT_EQ(info.TotalPages, 3);
        EXPECT_EQ(back.xResolution(), 99 + page);
        // Has to hold before the pixel loops, which use the size of the original picture for both
        // images.
        ASSERT_EQ(back.image().size(), picture.size());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                EXPECT_EQ(qGray(back.image().pixel(x, y)), qGray(picture.pixel(x, y))) << x << "," << y;

        ASSERT_EQ(TIFFSetDirectory(file->tiff(), tdir_t(page - 1)), 1);
        // The tag holds two 16-bit values, the page number counted from 0 and the total, so page 3
        // reads as 2 and 3.
        uint16_t number = 0, count = 0;
        ASSERT_EQ(TIFFGetField(file->tiff(), TIFFTAG_PAGENUMBER, &number, &count), 1);
        EXPECT_EQ(number, page - 1);
        EXPECT_EQ(count, 3);
    }
}

// A file that did not get the pages it was to have is never complete.
TEST(RasterFile, PageWriterRefusesAShortOrLongFile)
{
    const RasterBitmap page(greyImage({ { 1 } }));
    QByteArray shortBytes;
    TiffPageWriter shortFile(shortBytes, 2);
    ASSERT_EQ(shortFile.addPage(page), RasterStatus::Success);
    // One page of two was added, so finishing must report failure although each call before it
    // succeeded.
    EXPECT_EQ(shortFile.finish(), RasterStatus::FileWriteError);

    QByteArray longBytes;
    TiffPageWriter longFile(longBytes, 1);
    ASSERT_EQ(longFile.addPage(page), RasterStatus::Success);
    EXPECT_EQ(longFile.addPage(page), RasterStatus::FileWriteError);
    // The promised page was written, yet the refused extra page still makes the whole file fail.
    EXPECT_EQ(longFile.finish(), RasterStatus::FileWriteError);

    QByteArray emptyPage;
    TiffPageWriter withEmptyPage(emptyPage, 2);
    EXPECT_EQ(withEmptyPage.addPage(RasterBitmap()), RasterStatus::NoBitmap);
    // An error stays with the writer: after the empty bitmap even a good page is refused. A caller
    // has to start again with a new writer.
    EXPECT_EQ(withEmptyPage.addPage(page), RasterStatus::FileWriteError);
    EXPECT_EQ(withEmptyPage.finish(), RasterStatus::FileWriteError);
}

TEST(RasterFile, SavingFailsCleanlyAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tif"));
    test::writeFile(path, "old contents");
    const RasterBitmap bitmap(greyImage({ { 1 } }));
    // These three refusals name the existing file, so each one could have emptied it if the target
    // were opened before the format and the bitmap were checked.
    EXPECT_EQ(saveRasterFile(bitmap, path, RasterFormat::CMP), RasterStatus::CmpFilterMissing);
    EXPECT_EQ(saveRasterFile(bitmap, path, 9999), RasterStatus::FeatureNotSupported);
    EXPECT_EQ(saveRasterFile(RasterBitmap(), path, RasterFormat::TIF), RasterStatus::NoBitmap);
    // A missing folder is not created on the way; the save fails instead.
    EXPECT_EQ(saveRasterFile(bitmap, dir.filePath(QStringLiteral("no/such/folder/x.tif")), RasterFormat::TIF),
        RasterStatus::FileWriteError);
    EXPECT_EQ(test::readFile(path), QByteArray("old contents"));
    // Saving at 1 bit makes a two-level file.
    ASSERT_EQ(
        saveRasterFile(RasterBitmap(greyImage({ { 0, 255, 30 } })), path, RasterFormat::TIF, 1), RasterStatus::Success);
    RasterFileInfo info;
    // The successful save has replaced the old text, and the requested depth of 1 overrides the
    // 8-bit source.
    ASSERT_EQ(readRasterFileInfo(path, 1, info), RasterStatus::Success);
    EXPECT_EQ(info.BitsPerPixel, 1);
}

} // namespace
} // namespace zorvex
