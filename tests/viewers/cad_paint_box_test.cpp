/*
 * Checks the arithmetic of the CAD paint box: how the destination and drawing rectangles give the
 * factor in pixels per drawing unit, how points are turned into screen positions, and how a mouse
 * drag shifts the visible region. The boxes are never shown; values are set directly and mouse
 * events are sent to them. CAD rectangles have Y running up, so their top is larger than their
 * bottom, while raster ones run down.
 */
#include "viewers/kro_cad_paint_box.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace zorvex;

namespace {

TFRect rect(double l, double t, double r, double b)
{
    TFRect x;
    x.Left = l;
    x.Top = t;
    x.Right = r;
    x.Bottom = b;
    return x;
}

} // namespace

TEST(CadPaintBox, FactorIsTheLargerInCadModeAndTheHorizontalInRasterMode)
{
    for (const bool raster : { false, true }) {
        TKroCADPaintBox box;
        // 500 pixels over 1000 × 500 units give 0.5 across and 1.0 down: CAD mode takes the
        // larger, raster mode the horizontal one.
        box.SetRasterMode(raster);
        box.SetDestRect(QRect(0, 0, 500, 500));
        box.SetDrawingRect(raster ? rect(0, 0, 1000, 500) : rect(0, 500, 1000, 0));
        EXPECT_DOUBLE_EQ(box.CnvFactor(), raster ? 0.5 : 1.0);
    }
}

TEST(CadPaintBox, DegenerateRegionsAreIgnored)
{
    TKroCADPaintBox box;
    box.SetDrawingRect(rect(0, 10, 10, 0));
    EXPECT_EQ(box.CnvFactor(), 0) << "no destination width yet";
    box.SetDestRect(QRect(0, 0, 100, 100));
    box.SetDrawingRect(rect(0, 10, 10, 0));
    EXPECT_DOUBLE_EQ(box.CnvFactor(), 10);
    // The top stays at the 10 that SetDrawingRect put there, because a height of 1e-11 is below
    // the limit of 1e-10.
    box.SetSourceRect(rect(0, 1e-11, 1, 0));
    EXPECT_DOUBLE_EQ(box.SourceRect().Top, 10) << "1e-11 is ignored";
    box.SetSourceRect(rect(0, 1e-10, 1, 0));
    EXPECT_DOUBLE_EQ(box.SourceRect().Top, 1e-10) << "exactly 1e-10 is taken";
}

TEST(CadPaintBox, PdfScaleRoundsHalvesToEven)
{
    TKroCADPaintBox box;
    // 12.5 goes down to 12 and 13.5 up to 14; rounding halves up would give 13 here.
    box.SetCnvFactor(0.125);
    EXPECT_EQ(box.PDFScale(), 12);
    box.SetCnvFactor(0.135);
    EXPECT_EQ(box.PDFScale(), 14);
}

TEST(CadPaintBox, PrintDrawingToScreen)
{
    TKroCADPaintBox box;
    box.SetDestRect(QRect(20, 30, 100, 100));
    // 100 pixels over 50 units give a factor of 2 both ways, so it holds in raster mode too and
    // one setup serves all the cases.
    box.SetDrawingRect(rect(0, 50, 50, 0));
    ASSERT_DOUBLE_EQ(box.CnvFactor(), 2);
    struct Case {
        bool raster;
        bool rotated;
        TKroRealPoint p;
        QPoint expected;
    };
    // CAD measures down from the top: (0, 40) gives y = (50 - 40) * 2 + 30 = 50. Raster subtracts
    // the top instead: (5, 10) gives (10 - 50) * 2 + 30 = -50. Rotated, the point's Y gives the
    // screen x, and 50 minus its X takes the place of Y.
    const Case cases[] = {
        { false, false, { 0, 50 }, { 20, 30 } },
        { false, false, { 0, 40 }, { 20, 50 } },
        { true, false, { 5, 10 }, { 30, 10 * 2 - 50 * 2 + 30 } },
        { false, true, { 10, 0 }, { 20, 2 * 40 + 30 } },
        { true, true, { 10, 5 }, { 10 + 20, (50 - 10 - 50) * 2 + 30 } },
    };
    for (const Case& c : cases) {
        box.SetRasterMode(c.raster);
        EXPECT_EQ(box.PrintDrawingToScreen(c.p, c.rotated), c.expected) << c.raster << c.rotated;
    }
}

TEST(CadPaintBox, DragShiftsTheRegionOnRelease)
{
    TKroCADPaintBox box;
    box.resize(200, 200);
    box.SetDestRect(QRect(0, 0, 100, 100));
    box.SetDrawingRect(rect(0, 100, 100, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(box.SourceRect().Left, 0) << "a release without a press pans nothing";
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 10));
    // The factor is 1, so the drag of 20 right and 10 down takes 20 from left and right and adds
    // 10 to the top.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_DOUBLE_EQ(box.SourceRect().Left, -20);
    EXPECT_DOUBLE_EQ(box.SourceRect().Right, 80);
    EXPECT_DOUBLE_EQ(box.SourceRect().Top, 110) << "CAD: Y up";
    EXPECT_DOUBLE_EQ(box.OriginalSourceRect().Left, -20);

    TKroCADPaintBox fresh;
    fresh.resize(50, 50);
    QTest::mousePress(&fresh, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&fresh, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_DOUBLE_EQ(fresh.SourceRect().Left, 0) << "no factor, no drag";
}
