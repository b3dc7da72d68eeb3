// The print preview's arithmetic: the page laid out for a printer, the scale list, fitting spans
// and aspects, and the margin sizes a printer allows.
#include "drawing_manager/print_preview_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zorvex;

namespace {

// At 600 dots per inch, 5100 by 6600 dots is an 8.5 by 11 inch sheet. The same offset, in dots,
// goes to all four sides, so 200 is an unprintable band of a third of an inch.
TKroPrinterDescription letter600(int offset = 0)
{
    TKroPrinterDescription d;
    d.ResolutionX = d.ResolutionY = 600;
    d.PhysicalWidth = 5100;
    d.PhysicalHeight = 6600;
    d.OffsetLeft = d.OffsetTop = d.OffsetRight = d.OffsetBottom = offset;
    return d;
}

TKroPreviewWindow window()
{
    return TKroPreviewWindow { 1920, 1080, 0, 60 };
}

} // namespace

TEST(PreviewLayout, PaperTextKeepsThePortraitSheetAndNamesTheOrientation)
{
    const TKroPreviewMargins m;
    EXPECT_EQ(LayoutPreviewPage(letter600(), m, true, true, window()).PaperText, QStringLiteral("Paper: 8.5 X 11 (Portrait)"));
    EXPECT_EQ(LayoutPreviewPage(letter600(), m, false, true, window()).PaperText,
        QStringLiteral("Paper: 8.5 X 11 (Landscape)"));
    // With the second flag off the text names the printer instead of an orientation, although the
    // first flag still asks for portrait.
    EXPECT_EQ(LayoutPreviewPage(letter600(), m, true, false, window()).PaperText, QStringLiteral("Paper: 8.5 X 11 (Printer)"));
}

TEST(PreviewLayout, APrinterOffsetAboveAMarginBecomesTheMargin)
{
    TKroPreviewMargins m;
    // A quarter inch is 150 dots at 600 dpi, less than the 200 dots the printer cannot reach, so
    // 200 wins on each side and the page loses 400 dots both ways.
    m.Top = m.Left = m.Right = m.Bottom = 0.25;
    const TKroPageLayout l = LayoutPreviewPage(letter600(200), m, true, true, window());
    EXPECT_EQ(l.Top, 200);
    EXPECT_EQ(l.Left, 200);
    EXPECT_EQ(l.Right, 200);
    EXPECT_EQ(l.PageWidth, 5100 - 400);
    EXPECT_EQ(l.PageHeight, 6600 - 400);
    // The margin panel shows 200 dots, not 150.
    EXPECT_EQ(l.PanelTop, std::lround(200 / l.ScrnToPrnt));
    EXPECT_GT(l.PanelTop, std::lround(150 / l.ScrnToPrnt));
    // Without an offset the requested margin stands: 0.25 x 600 = 150 dots.
    const TKroPageLayout plain = LayoutPreviewPage(letter600(0), m, true, true, window());
    EXPECT_EQ(plain.Top, 150);
}

TEST(PreviewLayout, TitleBlockIsOnePrintedInchAndSevenAndAHalfWideOnWidePages)
{
    const TKroPreviewMargins m;
    const TKroPageLayout portrait = LayoutPreviewPage(letter600(), m, true, true, window());
    // ScrnToPrnt is printer dots per screen pixel, so dividing 600 dots by it gives one printed
    // inch on screen, cut down to whole pixels.
    const int inch = static_cast<int>(std::trunc(600 / portrait.ScrnToPrnt));
    // QRect counts both edge rows in its height, hence the one taken off before comparing with a
    // distance.
    EXPECT_EQ(portrait.TitleBlock.height() - 1, inch);
    // 7.5 in of printable width: narrower than 8 in, the whole width.
    EXPECT_EQ(portrait.TitleBlock.left(), 0);
    // Landscape leaves 10 inches between half-inch margins, past the 8-inch limit, so the block is
    // held to 7.5 inches instead of filling the width.
    const TKroPageLayout landscape = LayoutPreviewPage(letter600(), m, false, true, window());
    EXPECT_EQ(landscape.TitleBlock.right() - landscape.TitleBlock.left(),
        static_cast<int>(std::trunc(7.5 * 600 / landscape.ScrnToPrnt)));
    // The style area ends on the row where the title block starts, so moving one edge must move
    // the other.
    EXPECT_EQ(landscape.StyleRect.bottom(), landscape.TitleBlock.top());
}

TEST(PreviewLayout, OddPrinterMetricsGiveFiniteNonNegativeMargins)
{
    // Zero, negative and one-dot metrics must not reach a division unguarded: the scale has to
    // stay finite and above zero because screen sizes are found by dividing by it.
    for (int v : { 0, -5, 1 }) {
        TKroPrinterDescription d;
        d.ResolutionX = d.ResolutionY = v;
        d.PhysicalWidth = d.PhysicalHeight = v;
        d.OffsetLeft = d.OffsetTop = v;
        const TKroPageLayout l = LayoutPreviewPage(d, TKroPreviewMargins {}, true, true, window());
        EXPECT_GE(l.Top, 0);
        EXPECT_GE(l.Left, 0);
        EXPECT_TRUE(std::isfinite(l.ScrnToPrnt));
        EXPECT_GT(l.ScrnToPrnt, 0);
    }
}

TEST(PreviewLayout, StoredMarginsReadWithTwoDecimalsAndPoint)
{
    EXPECT_EQ(MarginToText(0.5), QStringLiteral("0.50"));
    EXPECT_EQ(MarginToText(1), QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(MarginFromText(QStringLiteral("0.25"), 0.5), 0.25);
    // Being numeric is not enough: a negative margin and nan fall back to the second argument just
    // as empty text and letters do.
    for (const QString& bad : { QStringLiteral(""), QStringLiteral("x"), QStringLiteral("-1"), QStringLiteral("nan") })
        EXPECT_DOUBLE_EQ(MarginFromText(bad, 0.5), 0.5) << bad.toStdString();
}

TEST(PreviewScales, ArchitecturalListRunsFromTheSmallestScaleAndUnscaledBeyondIt)
{
    const QStringList names = ScaleListNames(ScaleTableForUnits(1));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("1/512\""));
    EXPECT_EQ(names.last(), QStringLiteral("3\""));
    // No row has a factor beyond 1e12, so the answer is a row named Unscaled that carries the
    // requested fit as its own factor.
    const TScaleInfo unscaled = StartingScale(ScaleTableForUnits(1), 1e12);
    EXPECT_EQ(unscaled.Scale, QStringLiteral("Unscaled"));
    EXPECT_DOUBLE_EQ(unscaled.Factor, 1e12);
    // The first row whose factor exceeds the fit.
    const TScaleInfo start = StartingScale(ScaleTableForUnits(1), 40);
    EXPECT_GT(start.Factor, 40);
    // An unknown name gives a factor of 0 instead of failing, so a caller must test for 0 before
    // dividing.
    EXPECT_EQ(ScaleRowNamed(ScaleTableForUnits(1), QStringLiteral("no such")).Factor, 0);
}

TEST(PreviewScales, AdjustmentFactorByUnits)
{
    // The results fit a division by 12 for units 1 and 3 (96 / 12 = 8) and by 100 for units 2.
    EXPECT_DOUBLE_EQ(PrintAdjustFactor(96, 1), 8);
    EXPECT_DOUBLE_EQ(PrintAdjustFactor(96, 3), 8);
    EXPECT_DOUBLE_EQ(PrintAdjustFactor(100, 2), 1.0);
}

TEST(PreviewFit, SpansAreFittedIntoTheirRange)
{
    struct Case {
        double start, size, left, right;
    };
    // A span from -10 slides up to 0, and 80 to 130 slides back to 50 to 100. One of 150 cannot
    // fit, so it starts at 0 and keeps its size past the limit.
    for (const Case& c : { Case { -10, 50, 0, 50 }, Case { 80, 50, 50, 100 }, Case { 20, 150, 0, 150 },
             Case { 10, 20, 10, 30 } }) {
        double start = c.start;
        double end = 0;
        FitSpan(start, end, c.size, 0, 100);
        EXPECT_DOUBLE_EQ(start, c.left) << c.start << "/" << c.size;
        EXPECT_DOUBLE_EQ(end, c.right) << c.start << "/" << c.size;
    }
}

TEST(PreviewFit, ViewFittedToTheSourceAspectIsCentredWithinTheView)
{
    // A 2:1 source in an 800-pixel square is 800 by 400, and the 400 rows left over are halved,
    // giving a top of 200.
    EXPECT_EQ(FitViewToAspect(QRect(0, 0, 800, 800), 1000, 500), QRect(0, 200, 800, 400));
    // A view that does not start at 0 keeps its own origin.
    EXPECT_EQ(FitViewToAspect(QRect(100, 50, 800, 800), 1000, 500), QRect(100, 250, 800, 400));
    // Here the height is the limit: 400 rows at 1:2 allow 200 columns, centred with 300 on either
    // side.
    EXPECT_EQ(FitViewToAspect(QRect(0, 0, 800, 400), 500, 1000), QRect(300, 0, 200, 400));
    EXPECT_EQ(FitViewToAspect(QRect(0, 0, 800, 400), 1000, 500), QRect(0, 0, 800, 400));
}

TEST(PreviewFit, SmallRasterTakeoffsAreFittedAsTwoDrawingInches)
{
    TKroFitInput in;
    in.MinX = 100;
    in.MaxX = 150;
    in.MinY = 100;
    in.MaxY = 130;
    in.ClientWidth = 500;
    in.ClientHeight = 700;
    in.XRes = in.YRes = 200;
    in.PPIX = in.PPIY = 600;
    in.PageWidth = 4500;
    in.PageHeight = 6000;
    const double small = FitPrintScale(in);
    // 400 pixels at 200 dpi are two inches, so the 50 by 30 takeoff above must get this same
    // scale.
    in.MaxX = in.MinX + 400;
    in.MaxY = in.MinY + 400;
    EXPECT_DOUBLE_EQ(small, FitPrintScale(in));
    // Four inches across is beyond the minimum, so the scale grows although the height is
    // unchanged.
    in.MaxX = in.MinX + 800;
    EXPECT_GT(FitPrintScale(in), small);
}

TEST(PreviewFit, RasterRegionWarnsWhenMoreThanFivePagesBothWays)
{
    // Equal factors show 4500 / 600 x 200 = 1500 pixels across, inside the 1700 of the sheet. A
    // hundredfold print factor below asks for 150000.
    const TKroRasterRegion fine = RasterSourceRect(500, 500, 48, 48, 200, 600, 600, 4500, 6000, 1700, 2200);
    EXPECT_FALSE(fine.TooSmall);
    EXPECT_GE(fine.Rect.Left, 0);
    const TKroRasterRegion tiny = RasterSourceRect(500, 500, 48 * 100, 48, 200, 600, 600, 4500, 6000, 1700, 2200);
    EXPECT_TRUE(tiny.TooSmall);
    EXPECT_DOUBLE_EQ(tiny.Rect.Left, 0);
}

TEST(MarginSizes, PrinterOffsetsWithholdSizes)
{
    // An offset equal to a size already disables it, but the check moves only when the offset is
    // larger than the checked size. Past one inch the last size stays checked even though it is
    // disabled.
    struct Case {
        double offset;
        int checked;
        std::array<bool, 3> enabled;
        int after;
    };
    for (const Case& c : {
             Case { 0.1, 0, { true, true, true }, 0 },
             // Exactly a quarter inch: disabled, the check stays.
             Case { 0.25, 0, { false, true, true }, 0 },
             Case { 0.75, 1, { false, false, true }, 2 },
             Case { 0.3, 0, { false, true, true }, 1 },
             Case { 1.0, 2, { false, false, false }, 2 },
             Case { 1.5, 0, { false, false, false }, 2 },
         }) {
        const TKroMarginChoice m = WithholdMarginSizes(c.offset, c.checked);
        EXPECT_EQ(m.Enabled, c.enabled) << c.offset;
        EXPECT_EQ(m.Checked, c.after) << c.offset;
    }
    // A margin that matches no size is shown as the last one, one inch, and not as the nearest:
    // 0.3 does not become a quarter.
    EXPECT_EQ(MarginSizeIndex(0.3), 2);
    EXPECT_DOUBLE_EQ(MarginOfSize(MarginSizeIndex(0.3)), 1.0);
    EXPECT_EQ(MarginSizeIndex(0.25), 0);
    EXPECT_EQ(MarginSizeIndex(0.5), 1);
}
