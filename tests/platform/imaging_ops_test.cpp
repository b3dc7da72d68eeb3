/*
 * Builds tiny pictures with known pixels, runs raster operations on them and compares the results
 * with values worked out by hand. The operations that change a picture work in place on a
 * RasterBitmap and report through a RasterStatus, so a test asserts Success first and then reads
 * the pixels back through image(). renderRasterView differs: it takes a plain QImage plus a source
 * rectangle and returns a new image. Pictures come from row lists, where a 1 in monoImage reads
 * back through levels as 0 (black) and a 0 as 255. The tests share no state and can run in any
 * order.
 */
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "tests/platform/tiff_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zorvex {
namespace {

using test::greyImage;
using test::levels;
using test::monoImage;

// The first row sets the width, so the list needs at least one row, and a longer later row would
// write outside the image. Rows run top to bottom and colours left to right.
QImage colourImage(std::initializer_list<std::initializer_list<QRgb>> rows)
{
    QImage img(int(rows.begin()->size()), int(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const auto& r : rows) {
        int x = 0;
        for (QRgb c : r)
            img.setPixel(x++, y, c);
        ++y;
    }
    return img;
}

TEST(RasterOps, GreyscaleWeighsRedGreenAndBlue)
{
    RasterBitmap bitmap(colourImage({ { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) } }));
    ASSERT_EQ(greyscaleBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(bitmap.bitsPerPixel(), 8);
    // The weights are 0.299, 0.587 and 0.114: 255 times each gives 76.2, 149.7 and 29.1, rounded
    // to 76, 150 and 29. Qt's own qGray uses other weights and would give 87 for pure red, so it
    // cannot stand in for this conversion.
    EXPECT_EQ(levels(bitmap.image()), (std::vector<std::vector<int>> { { 76, 150, 29, 255 } }));
    EXPECT_EQ(greyscaleBitmap(bitmap, 12), RasterStatus::BitsPerPixelError);
    RasterBitmap none;
    EXPECT_EQ(greyscaleBitmap(none, 8), RasterStatus::NoBitmap);
}

TEST(RasterOps, TwoLevelPicturesStayPackedWhenTheyBecomeEightBit)
{
    RasterBitmap bitmap(monoImage({ { 1, 0 }, { 0, 1 } }));
    EXPECT_EQ(bitmap.bitsPerPixel(), 1);
    ASSERT_EQ(greyscaleBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_EQ(bitmap.bitsPerPixel(), 8);
    // The bitmap now reports 8 bits a pixel while its pixels are still held one bit each. Code
    // that sizes buffers from bitsPerPixel() has to check this state too, and the image format
    // below stays Format_Mono even after a colour reduction to 8 bits.
    EXPECT_TRUE(bitmap.isPackedEightBit());
    ASSERT_EQ(colorResBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_Mono);
    EXPECT_EQ(levels(bitmap.image()), (std::vector<std::vector<int>> { { 0, 255 }, { 255, 0 } }));
}

TEST(RasterOps, ColourReductionKeepsFewColoursExactly)
{
    const QRgb a = qRgb(200, 10, 10), b = qRgb(10, 200, 10), c = qRgb(12, 12, 250);
    RasterBitmap bitmap(colourImage({ { a, b, c }, { c, b, a } }));
    EXPECT_FALSE(isGreyscaleBitmap(bitmap));
    ASSERT_EQ(colorResBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(bitmap.bitsPerPixel(), 8);
    // With three colours in use the table gets exactly three entries, not a padded 256, and the
    // pixels come back without any rounding.
    EXPECT_EQ(bitmap.image().colorCount(), 3);
    EXPECT_EQ(bitmap.image().pixel(0, 0), a);
    EXPECT_EQ(bitmap.image().pixel(1, 0), b);
    EXPECT_EQ(bitmap.image().pixel(0, 1), c);
    EXPECT_EQ(colorCount(bitmap), 3);
}

TEST(RasterOps, ColourReductionOfManyColoursStaysClose)
{
    // The gradient gives each of the 4096 pixels its own colour, since x and y set red and green
    // directly, so a table of 256 entries has to approximate.
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    }
    RasterBitmap bitmap(img);
    ASSERT_EQ(colorResBitmap(bitmap, 8), RasterStatus::Success);
    EXPECT_LE(bitmap.image().colorCount(), 256);
    double error = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb p = bitmap.image().pixel(x, y), q = img.pixel(x, y);
            error += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The sum runs over three channels of 4096 pixels, so this is the mean error per channel, held
    // under 12 levels of 255.
    EXPECT_LT(error / (64 * 64 * 3), 12.0);

    RasterBitmap four(img);
    ASSERT_EQ(colorResBitmap(four, 4), RasterStatus::Success);
    EXPECT_EQ(four.bitsPerPixel(), 4);
    EXPECT_LE(four.image().colorCount(), 16);
    RasterBitmap bad(img);
    EXPECT_EQ(colorResBitmap(bad, 7), RasterStatus::BitsPerPixelError);
    // A refused depth leaves the bitmap as it was: still 24 bits, which is how an RGB32 image is
    // counted here.
    EXPECT_EQ(bad.bitsPerPixel(), 24);
}

TEST(RasterOps, ResizeByNearestPixelAveragingAndBilinear)
{
    // Nearest pixel keeps the format.
    RasterBitmap nearest(
        greyImage({ { 0, 10, 20, 30 }, { 40, 50, 60, 70 }, { 80, 90, 100, 110 }, { 120, 130, 140, 150 } }));
    ASSERT_EQ(resizeBitmap(nearest, 2, 2, SizeFlags::Normal), RasterStatus::Success);
    // The centre of each target pixel picks the source pixel: (0 + 0.5) * 2 = 1 and (1 + 0.5) * 2
    // = 3, so columns and rows 1 and 3 survive.
    EXPECT_EQ(levels(nearest.image()), (std::vector<std::vector<int>> { { 50, 70 }, { 130, 150 } }));

    // Shrinking with resampling averages what each target pixel covers; two-level pictures give grey.
    RasterBitmap mono(monoImage({ { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1, 1, 0, 0 }, { 1, 1, 0, 0 } }));
    ASSERT_EQ(resizeBitmap(mono, 2, 2, SizeFlags::Resample), RasterStatus::Success);
    EXPECT_EQ(mono.image().format(), QImage::Format_Grayscale8);
    // The top left block holds one black and three white pixels: 255 * 3 / 4 = 191. The block
    // below it is all black and gives 0.
    EXPECT_EQ(levels(mono.image()), (std::vector<std::vector<int>> { { 191, 255 }, { 0, 255 } }));

    // Enlarging with resampling interpolates between pixel centres.
    RasterBitmap wide(greyImage({ { 0, 255 } }));
    ASSERT_EQ(resizeBitmap(wide, 4, 1, SizeFlags::Resample), RasterStatus::Success);
    // Target centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
    // to the edge pixels, and the inner two give 255 * 0.25 = 64 and 255 * 0.75 = 191.
    EXPECT_EQ(levels(wide.image()), (std::vector<std::vector<int>> { { 0, 64, 191, 255 } }));

    // Favouring black keeps a lone dark pixel of a two-level picture.
    RasterBitmap dot(monoImage({ { 0, 0, 0, 0 }, { 0, 0, 0, 1 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }));
    ASSERT_EQ(resizeBitmap(dot, 2, 2, SizeFlags::FavorBlack), RasterStatus::Success);
    EXPECT_EQ(dot.image().format(), QImage::Format_Mono);
    // The dark pixel at column 3, row 1 lies in the top right 2 x 2 block, and that whole target
    // pixel turns black although three of its four source pixels are white.
    EXPECT_EQ(levels(dot.image()), (std::vector<std::vector<int>> { { 255, 0 }, { 255, 255 } }));

    // A palette picture keeps its palette.
    QImage pal(2, 2, QImage::Format_Indexed8);
    pal.setColorTable({ qRgb(255, 0, 0), qRgb(0, 0, 255) });
    pal.fill(0);
    RasterBitmap palette(pal);
    ASSERT_EQ(resizeBitmap(palette, 5, 3, SizeFlags::Resample), RasterStatus::Success);
    EXPECT_EQ(palette.image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(palette.image().pixel(4, 2), qRgb(255, 0, 0));

    // A zero width is refused with a status and does not produce an empty picture.
    EXPECT_EQ(resizeBitmap(palette, 0, 3, SizeFlags::Resample), RasterStatus::InvalidParameter);
}

TEST(RasterOps, QuarterTurnsMovePixelsExactly)
{
    // Angles are in hundredths of a degree and turn clockwise: at 9000 the left column 10, 40
    // becomes the top row 40, 10. Negative angles and full turns wrap, so -9000 equals 27000 and
    // 36000 changes nothing.
    const struct {
        int angle;
        QImage expected;
    } cases[] = {
        { 9000, greyImage({ { 40, 10 }, { 50, 20 }, { 60, 30 } }) },
        { 18000, greyImage({ { 60, 50, 40 }, { 30, 20, 10 } }) },
        { 27000, greyImage({ { 30, 60 }, { 20, 50 }, { 10, 40 } }) },
        { -9000, greyImage({ { 30, 60 }, { 20, 50 }, { 10, 40 } }) },
        { 36000, greyImage({ { 10, 20, 30 }, { 40, 50, 60 } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        RasterBitmap bitmap(greyImage({ { 10, 20, 30 }, { 40, 50, 60 } }), 8, 200, 100);
        ASSERT_EQ(rotateBitmap(bitmap, c.angle, qRgb(0, 0, 0), RotateFlags::Resize), RasterStatus::Success);
        EXPECT_EQ(levels(bitmap.image()), levels(c.expected));
        // The picture starts at 200 by 100 dots. A quarter turn swaps the two resolutions along
        // with the sides, which keeps the printed size right; a width of 2 marks the cases that
        // were turned on their side.
        EXPECT_EQ(bitmap.xResolution(), c.expected.width() == 2 ? 100 : 200);
    }
    RasterBitmap mono(monoImage({ { 1, 0, 0 }, { 0, 0, 0 } }));
    ASSERT_EQ(rotateBitmap(mono, 9000, qRgb(255, 255, 255), RotateFlags::Resize), RasterStatus::Success);
    EXPECT_EQ(mono.image().format(), QImage::Format_Mono);
    EXPECT_EQ(levels(mono.image()), levels(monoImage({ { 0, 1 }, { 0, 0 }, { 0, 0 } })));
}

TEST(RasterOps, AnyAngleTurnsAboutTheCentreAndFillsNewArea)
{
    QImage img(10, 10, QImage::Format_Grayscale8);
    img.fill(100);
    RasterBitmap enlarged(img);
    ASSERT_EQ(rotateBitmap(enlarged, 4500, qRgb(255, 255, 255), RotateFlags::Resize), RasterStatus::Success);
    // The diagonal of a 10 x 10 square is 14.14, rounded up to 15 so that no corner is cut.
    EXPECT_EQ(enlarged.image().size(), QSize(15, 15));
    EXPECT_EQ(qGray(enlarged.image().pixel(0, 0)), 255);
    EXPECT_EQ(qGray(enlarged.image().pixel(7, 7)), 100);

    RasterBitmap kept(img);
    ASSERT_EQ(rotateBitmap(kept, 4500, qRgb(0, 0, 0), 0), RasterStatus::Success);
    EXPECT_EQ(kept.image().size(), QSize(10, 10));
    // Without Resize the size stays 10 x 10. The centre of the corner pixel is 6.4 from the middle
    // along the diagonal, while the turned square reaches 5 that way, so the corner takes the fill
    // colour.
    EXPECT_EQ(qGray(kept.image().pixel(0, 0)), 0);
    EXPECT_EQ(qGray(kept.image().pixel(5, 5)), 100);

    // A palette picture takes the fill colour into its palette when there is room.
    QImage pal(4, 4, QImage::Format_Indexed8);
    pal.setColorTable({ qRgb(10, 20, 30) });
    pal.fill(0);
    RasterBitmap palette(pal);
    ASSERT_EQ(rotateBitmap(palette, 3000, qRgb(0, 255, 0), RotateFlags::Resize), RasterStatus::Success);
    // The table held one colour before the turn, so green can appear here only if the rotation
    // added an entry for it.
    EXPECT_EQ(palette.image().pixel(0, 0), qRgb(0, 255, 0));
}

TEST(RasterOps, ProgressCanStopAnOperationAndLeaveTheBitmapAlone)
{
    QImage img(50, 50, QImage::Format_Grayscale8);
    img.fill(7);
    RasterBitmap bitmap(img);
    int calls = 0;
    // The callback's return value decides whether work goes on: anything from 10 percent up asks
    // for a stop, and the operation hands that status back to its caller.
    const RasterProgress stopAtTen = [&](int percent) {
        ++calls;
        return percent >= 10 ? RasterStatus::UserAbort : RasterStatus::Success;
    };
    EXPECT_EQ(rotateBitmap(bitmap, 1000, qRgb(0, 0, 0), RotateFlags::Resize, stopAtTen), RasterStatus::UserAbort);
    EXPECT_EQ(resizeBitmap(bitmap, 20, 20, SizeFlags::Resample, stopAtTen), RasterStatus::UserAbort);
    EXPECT_EQ(sharpenBitmap(bitmap, 500, stopAtTen), RasterStatus::UserAbort);
    // Three operations share this counter, so more than three calls means at least one of them
    // reported more than once.
    EXPECT_GT(calls, 3);
    // The stopped operations must not leave half-finished pixels or a new size behind, so a result
    // has to replace the bitmap only once it is complete.
    EXPECT_EQ(bitmap.image().size(), QSize(50, 50));
    EXPECT_EQ(qGray(bitmap.image().pixel(3, 3)), 7);
    std::vector<int> seen;
    ASSERT_EQ(resizeBitmap(bitmap, 20, 20, SizeFlags::Resample,
                  [&](int p) {
                      seen.push_back(p);
                      return RasterStatus::Success;
                  }),
        RasterStatus::Success);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    // Reports start at 0 and may repeat a value but must not go backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(RasterOps, SharpenStressesDifferencesAndNegativeSoftens)
{
    const QImage spot = greyImage({ { 50, 50, 50 }, { 50, 100, 50 }, { 50, 50, 50 } });
    RasterBitmap sharp(spot);
    ASSERT_EQ(sharpenBitmap(sharp, 500), RasterStatus::Success);
    // The mean of the 3 x 3 block is (8 * 50 + 100) / 9 = 55.6. The centre is 44.4 above it, and
    // 100 + 44.4 gives 144. The neighbour checked next lies below its own local mean, so it gets
    // darker.
    EXPECT_EQ(qGray(sharp.image().pixel(1, 1)), 144);
    EXPECT_LT(qGray(sharp.image().pixel(0, 1)), 50);

    RasterBitmap soft(spot);
    ASSERT_EQ(sharpenBitmap(soft, -1000), RasterStatus::Success);
    // At -1000 the centre becomes the block mean itself, 55.6 rounded to 56.
    EXPECT_EQ(qGray(soft.image().pixel(1, 1)), 56);

    QImage flat(4, 4, QImage::Format_Grayscale8);
    flat.fill(80);
    RasterBitmap unchanged(flat);
    ASSERT_EQ(sharpenBitmap(unchanged, 1000), RasterStatus::Success);
    // On even ground a pixel equals its local mean, so there is no difference to stress, at the
    // edges as well.
    EXPECT_EQ(levels(unchanged.image()), levels(flat));

    RasterBitmap mono(monoImage({ { 1, 0, 0 }, { 0, 0, 0 } }));
    ASSERT_EQ(sharpenBitmap(mono, 800), RasterStatus::Success);
    EXPECT_EQ(mono.image().format(), QImage::Format_Mono);
    // Two-level pictures are accepted and returned unchanged, because they have no levels between
    // black and white to move to.
    EXPECT_EQ(levels(mono.image()), levels(monoImage({ { 1, 0, 0 }, { 0, 0, 0 } })));

    EXPECT_EQ(sharpenBitmap(unchanged, 1001), RasterStatus::InvalidParameter);
}

TEST(RasterOps, ViewOfAnyRegionAveragesAndShowsBackgroundOutside)
{
    const QImage mono = monoImage({ { 1, 1, 0, 0 }, { 1, 1, 0, 0 } });
    const QImage half = renderRasterView(mono, QRect(0, 0, 4, 2), QSize(2, 1), qRgb(9, 9, 9));
    EXPECT_EQ(levels(half), (std::vector<std::vector<int>> { { 0, 255 } }));
    // The left half of this source lies outside the picture.
    const QImage outside = renderRasterView(mono, QRect(-4, 0, 8, 2), QSize(2, 1), qRgb(9, 9, 9));
    EXPECT_EQ(outside.pixel(0, 0), qRgb(9, 9, 9));
    const QImage enlarged = renderRasterView(mono, QRect(1, 0, 2, 2), QSize(4, 4), 0);
    // The source columns are 1 (black) and 2 (white). Enlarging a view repeats pixels with hard
    // edges, unlike resizeBitmap with Resample, which would put greys between them.
    EXPECT_EQ(levels(enlarged)[3], (std::vector<int> { 0, 0, 255, 255 }));
    // An empty source rectangle yields a null image, so callers have to test for that before
    // drawing.
    EXPECT_TRUE(renderRasterView(mono, QRect(0, 0, 0, 2), QSize(2, 2), 0).isNull());
}

// A line one pixel wide keeps its share of darkness in the screen pixel it falls in, wherever it
// lies within that pixel: a reduction takes every pixel it covers, not a few samples of them.
TEST(RasterOps, ReducedViewKeepsEveryThinLine)
{
    struct Case {
        int size; // a square page
        int dest; // reduced to a square of this side
        int darkest, lightest; // how much darker than white the line's screen pixel is
    };
    const Case cases[] = {
        { 64, 2, 8, 8 }, // 32 pixels a screen pixel: 255 / 32
        { 280, 7, 6, 6 }, // 40
        { 100, 7, 18, 17 }, // 14 or 15 pixels: 255 / 14 and 255 / 15
    };
    for (const Case& c : cases) {
        for (const bool across : { false, true }) {
            // The line is tried at each position on the page, since a sampling reduction could
            // pass at some offsets and lose the line at others.
            for (int at = 0; at < c.size; ++at) {
                SCOPED_TRACE(testing::Message() << c.size << " to " << c.dest << (across ? " row " : " column ") << at);
                QImage page(c.size, c.size, QImage::Format_Mono);
                page.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
                page.fill(0);
                for (int i = 0; i < c.size; ++i)
                    page.setPixel(across ? i : at, across ? at : i, 1);
                const QImage view = renderRasterView(page, QRect(0, 0, c.size, c.size), QSize(c.dest, c.dest), 0, 1);
                ASSERT_EQ(view.size(), QSize(c.dest, c.dest));
                for (int line = 0; line < c.dest; ++line) {
                    int marked = 0;
                    for (int i = 0; i < c.dest; ++i) {
                        // The view is walked across the line's direction, so each pass should meet
                        // the line once; for a row line that means stepping through y.
                        const int dark = 255 - qGray(view.pixel(across ? line : i, across ? i : line));
                        if (dark == 0)
                            continue;
                        ++marked;
                        EXPECT_GE(dark, c.lightest);
                        EXPECT_LE(dark, c.darkest);
                    }
                    // Two marked pixels would mean the line was spread over a boundary, and none
                    // would mean it was lost. Each source pixel therefore has to belong to one
                    // screen pixel, which is why 100 to 7 gives blocks of 14 or 15 whole pixels.
                    EXPECT_EQ(marked, 1);
                }
            }
        }
    }
}

// A two-level page of noise and ruled lines in two odd colours, with a row length that is not a
// whole number of bytes.
QImage twoLevelPage(int w, int h)
{
    QImage page(w, h, QImage::Format_Mono);
    page.setColorTable({ qRgb(10, 200, 30), qRgb(250, 5, 77) });
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* line = page.scanLine(y);
        // The loop fills the padding too. A width of 2003 takes 250 bytes and 3 bits of a 252 byte
        // row, so code that counts padding as pixels would meet noise there.
        for (int i = 0; i < page.bytesPerLine(); ++i) {
            // Unsigned arithmetic wraps by definition, and the fixed start value makes the same
            // page on each run. The top byte is used because the low bits of such a generator
            // repeat after short cycles.
            seed = seed * 1664525u + 1013904223u;
            line[i] = y % 97 == 0 ? 0xFF : uchar(seed >> 24);
        }
    }
    return page;
}

TEST(RasterOps, ViewIsTheSameForAnyNumberOfThreads)
{
    const QImage page = twoLevelPage(2003, 1501);
    struct Case {
        QRectF source;
        QSize dest;
    };
    const Case cases[] = {
        { QRectF(0, 0, 2003, 1501), QSize(500, 375) }, // fit: about 4 x 4 pixels a screen pixel
        { QRectF(-300.5, 200.25, 2600, 900), QSize(777, 301) }, // partly outside, uneven scale
        { QRectF(1000, 700, 300, 200), QSize(600, 400) }, // enlarged
        { QRectF(0, 0, 2003, 1501), QSize(1200, 3) }, // fewer rows than threads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest.width() << "x" << c.dest.height());
        // The single-threaded result is the reference. The images are compared for equality, so a
        // rounding difference of one level where rows are divided between threads would fail.
        const QImage one = renderRasterView(page, c.source, c.dest, qRgb(1, 2, 3), 1);
        ASSERT_EQ(one.size(), c.dest);
        for (int threads : { 0, 2, 3, 8 })
            EXPECT_EQ(renderRasterView(page, c.source, c.dest, qRgb(1, 2, 3), threads), one) << threads;
        // The two-level shortcut gives what the colour-by-colour path gives for the same pixels.
        const QImage indexed = page.convertToFormat(QImage::Format_Indexed8);
        EXPECT_EQ(renderRasterView(indexed, c.source, c.dest, qRgb(1, 2, 3), 1), one);
        const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(renderRasterView(rgb, c.source, c.dest, qRgb(1, 2, 3), 4), one);
    }
}

TEST(RasterOps, ColourCountCountsColoursInUse)
{
    QImage pal(3, 1, QImage::Format_Indexed8);
    // Nearly all 256 entries hold the same colour. The three pixels use entries 0, 5 and 7, which
    // are two distinct colours, so neither the table size nor the number of indexes used gives the
    // answer.
    pal.setColorTable(QVector<QRgb>(256, qRgb(1, 1, 1)));
    pal.setColor(5, qRgb(5, 5, 5));
    pal.scanLine(0)[0] = 0;
    pal.scanLine(0)[1] = 5;
    pal.scanLine(0)[2] = 7; // same colour as entry 0
    EXPECT_EQ(colorCount(RasterBitmap(pal)), 2);
    // Padding bits at the end of a two-level row are not pixels.
    QImage white(9, 2, QImage::Format_Mono);
    white.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    white.fill(0);
    // Nine pixels need one byte and the top bit of the next. 0x7F leaves that bit at 0 (white) and
    // sets the seven padding bits, which would add black to the count if they were read.
    white.scanLine(0)[1] = 0x7F;
    EXPECT_EQ(colorCount(RasterBitmap(white)), 1);
    EXPECT_EQ(colorCount(RasterBitmap()), 0);
}

} // namespace
} // namespace zorvex
