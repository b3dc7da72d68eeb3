/*
 * Checks how requested margins are raised to what a printer can reach, how a report page's dots
 * per inch are rounded, and how the engine gets its margins and point texts from a preview through
 * the handlers bound to it.
 */
#include "drawing_manager/print_services.h"

#include "takeoff_model/adv_draw_list_os.h"

#include <gtest/gtest.h>

using namespace zorvex;

TEST(PrinterMargins, RaisedToThePrintableAreaAndCopied)
{
    struct Case {
        TKroPrinterMargins requested;
        double offsetX;
        double offsetY;
        bool landscape;
        TKroPrinterMargins expected;
    };
    // Values run left, right, top, bottom. In the first row 0.1 rises to 0.25, and the zero right
    // and bottom copy the left and top; negative values do the same.
    const Case cases[] = {
        { { 0.1, 0, 0.5, 0 }, 0.25, 0.2, false, { 0.25, 0.25, 0.5, 0.5 } },
        { { 0.1, 0.3, 0.1, 0.4 }, 0.25, 0.2, false, { 0.25, 0.3, 0.2, 0.4 } },
        // In landscape the printer's offsets swap.
        { { 0.1, 0, 0.1, 0 }, 0.25, 0.2, true, { 0.2, 0.2, 0.25, 0.25 } },
        { { 1, -1, 1, -2 }, 0, 0, false, { 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        const TKroPrinterMargins m = AdjustPrinterMargins(c.requested, c.offsetX, c.offsetY, c.landscape);
        EXPECT_DOUBLE_EQ(m.Left, c.expected.Left);
        EXPECT_DOUBLE_EQ(m.Right, c.expected.Right);
        EXPECT_DOUBLE_EQ(m.Top, c.expected.Top);
        EXPECT_DOUBLE_EQ(m.Bottom, c.expected.Bottom);
    }
}

TEST(PrinterMargins, PixelsPerInchOfTheReportPage)
{
    EXPECT_EQ(ReportPixelsPerInch(6600, 11), 600);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(ReportPixelsPerInch(2.5, 1), 2);
    EXPECT_EQ(ReportPixelsPerInch(3.5, 1), 4);
    // A page of no height gives 0 instead of dividing by zero.
    EXPECT_EQ(ReportPixelsPerInch(100, 0), 0);
}

TEST(PrintPreview, AnswersTheEnginesMarginAndPointTextQuestions)
{
    struct Preview : TKroPrintPreviewServices {
        TKroPrinterMargins PrinterMargins() override { return { 0.5, 0.6, 0.7, 0.8 }; }
        QString PointText(int StyleIndex) override { return QString::number(StyleIndex * 2); }
    } preview;
    TKroAdvDrawListOS engine;
    BindPrintPreview(engine, preview);
    double l = 0, r = 0, t = 0, b = 0;
    // Four different values would expose swapped sides.
    engine.OnGetPrinterMargins(l, r, t, b, &engine);
    EXPECT_EQ(l, 0.5);
    EXPECT_EQ(r, 0.6);
    EXPECT_EQ(t, 0.7);
    EXPECT_EQ(b, 0.8);
    QString text;
    engine.OnGetPointText(21, text, &engine);
    EXPECT_EQ(text, "42");
}
