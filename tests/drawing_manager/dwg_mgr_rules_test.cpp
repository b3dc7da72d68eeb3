/*
 * Drives the drawing manager's rules for the list, the viewer and the annotations directly,
 * without a dialog. The list rules work on a TKroDrawingListOS that the test owns, and both share
 * its current drawing number: getters without an index read that drawing, so the tests call
 * SetDrawingNo before they look. Rows and drawings are numbered apart, because hidden drawings may
 * be left out of the rows. The annotator is taken through a start call, presses and a close, and
 * its results are read back from the TAnnotation it was given.
 */
#include "drawing_manager/dwg_mgr_annotation_rules.h"
#include "drawing_manager/dwg_mgr_list_rules.h"
#include "drawing_manager/dwg_mgr_viewer_rules.h"

#include "takeoff_model/drawing_entry.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

// Gives one drawing as the text line setDrawingInfo takes. The line is made by
// MakeDrawingEntryLine, so the tests do not repeat its format. Path index 0 needs a first path in
// the list.
QString drawingText(const QString& name, bool hidden, double factor = 100, int units = 1)
{
    TKroDrawingEntry e;
    e.FileName = name;
    e.Page = 1;
    e.PathIdx = 0;
    e.Hide = hidden;
    e.Scale = QStringLiteral("1:100");
    e.Factor = factor;
    e.Units = units;
    return MakeDrawingEntryLine(e, 0) + QStringLiteral("\r\n");
}

// Five drawings, drawing 2 hidden; counts given by the test.
struct FiveDrawings : ::testing::Test {
    TKroDrawingListOS list;
    // Bound to the list above, which must stay declared first because members are initialised in
    // that order.
    TKroDwgMgrListRules rules{ list };

    void SetUp() override
    {
        list.SetPathData(QStringLiteral("/jobs/\r\n"));
        for (int i = 0; i < 5; ++i) {
            list.setDrawingInfo(i, drawingText(QStringLiteral("d%1.tif").arg(i), i == 2));
            // Counts have to be given in rising order, since an index past the end is appended and
            // not stored at that place.
            rules.SetCellCount(i, 0);
        }
    }
};

} // namespace

TEST_F(FiveDrawings, HiddenDrawingsLeftOutMapRowsToTheirDrawings)
{
    rules.SetShowHidden(false);
    // Fill takes a drawing number, makes that drawing current and returns its row. With drawing 2
    // left out the rows are drawings 0, 1, 3 and 4, so drawing 3 is on row 2.
    EXPECT_EQ(rules.Fill(3), 2);
    ASSERT_EQ(rules.RowCount(), 4);
    EXPECT_EQ(rules.RowDrawing(2), 3);
    EXPECT_EQ(rules.Rows()[2].Text, "d3.tif, Page 1");
    EXPECT_EQ(list.DrawingNo(), 3);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rules.RowImage(r), 0);
    // A hidden current drawing opens on row 0.
    EXPECT_EQ(rules.Fill(2), 0);
    EXPECT_EQ(list.DrawingNo(), 0);

    rules.SetShowHidden(true);
    rules.Fill(2);
    EXPECT_EQ(rules.RowCount(), 5);
    // Image 1 marks a hidden drawing, and 0 one that is not.
    EXPECT_EQ(rules.RowImage(2), 1);
    EXPECT_EQ(rules.RowImage(1), 0);
}

TEST_F(FiveDrawings, ConversionsFallBackToTheListAndTheCallerIsAskedWhenAssigned)
{
    rules.SetShowHidden(false);
    EXPECT_EQ(rules.VisibleToAbsolute(2), 3);
    EXPECT_EQ(rules.AbsoluteToVisible(4), 3);
    int asked = 0;
    // The handler gets the number by reference and replaces it with its answer.
    rules.OnAbsoluteToVisible = [&](int& index, TSender) {
        ++asked;
        index = list.AbsoluteToVisible(index);
    };
    rules.OnVisibleToAbsolute = [&](int& index, TSender) {
        ++asked;
        index = 99; // a wrong answer must not select a drawing that does not exist
    };
    // Fill asks both handlers once: drawing 4 becomes row 3, then row 3 is turned back into a
    // drawing. The answer 99 is beyond the five drawings, so drawing 4 stays current.
    EXPECT_EQ(rules.Fill(4), 3);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(list.DrawingNo(), 4);
}

TEST_F(FiveDrawings, HideAllKeepsDrawingsWithTakeoffsAndShowAllShowsEveryOne)
{
    rules.SetCellCount(0, 3);
    rules.SetCellCount(3, 1);
    // Drawing 1 has no takeoffs and gets hidden itself, yet it must remain the current one.
    list.SetDrawingNo(1);
    rules.HideOrShowAll(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.getHidden(i), i != 0 && i != 3) << i;
    EXPECT_EQ(list.DrawingNo(), 1);
    // Also shows drawing 2, which was hidden before Hide All ran.
    rules.HideOrShowAll(false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(list.getHidden(i)) << i;
}

TEST_F(FiveDrawings, MultiRowEditsReachEverySelectedRowAndLeaveTheCurrentOne)
{
    rules.Fill(1);
    // The edit acts on the current drawing, so EditRows makes each selected row's drawing current
    // in turn, runs the edit and then goes back to row 1.
    rules.EditRows(1, { 1, 3, 4 }, [&] { list.SetRoundUp(true); });
    list.SetDrawingNo(3);
    EXPECT_TRUE(list.GetRoundUp());
    // Drawing 0 was not among the rows and keeps its value.
    list.SetDrawingNo(0);
    EXPECT_FALSE(list.GetRoundUp());
    list.SetDrawingNo(1);
    rules.EditRows(1, { 1, 3, 4 }, [&] { list.SetRoundUp(false); });
    // The current row's drawing is current again, so a later description reaches it only.
    EXPECT_EQ(list.DrawingNo(), 1);
    list.setDescription(list.DrawingNo(), QStringLiteral("first floor"));
    EXPECT_EQ(list.getDescription(1), "first floor");
    EXPECT_EQ(list.getDescription(4), "");
    list.SetDrawingNo(4);
    EXPECT_FALSE(list.GetRoundUp());
}

TEST_F(FiveDrawings, LoadGivesAddedDrawingsTheProjectDefaultsAndACountZero)
{
    TKroDrawingListOS four;
    TKroDwgMgrListRules r4{ four };
    four.SetPathData(QStringLiteral("/jobs/\r\n"));
    for (int i = 0; i < 4; ++i) {
        four.setDrawingInfo(i, drawingText(QStringLiteral("p%1.tif").arg(i), false));
        r4.SetCellCount(i, 2);
    }
    // Drawings 4 and 5 are added without a count, as if newly loaded.
    four.setDrawingInfo(4, drawingText(QStringLiteral("p4.tif"), false));
    four.setDrawingInfo(5, drawingText(QStringLiteral("p5.tif"), false));
    TKroDwgMgrDefaults defaults;
    defaults.DualScale = false;
    defaults.Units = 3;
    defaults.Rounding = 2;
    defaults.RoundUp = true;
    defaults.ShowColors = false;
    r4.SetShowHidden(false);
    // The 4 is the number of drawings there were before, so the defaults go to drawings 4 and 5
    // only.
    EXPECT_EQ(r4.ApplyLoadDefaults(4, defaults), 4);
    EXPECT_EQ(r4.GetCellCount(4), 0);
    // Without the count added by the load this would throw, as an index beyond the counts is
    // refused.
    EXPECT_EQ(r4.GetCellCount(5), 0);
    EXPECT_EQ(r4.GetCellCount(3), 2);
    for (int i : { 4, 5 }) {
        four.SetDrawingNo(i);
        EXPECT_EQ(four.GetUnits(), 3);
        EXPECT_EQ(four.GetRounding(), 2);
        EXPECT_TRUE(four.GetRoundUp());
        EXPECT_FALSE(four.DualScale());
        EXPECT_FALSE(four.ShowColors_Dwg());
        EXPECT_TRUE(four.EnableHatches());
    }
    // A drawing from before the load keeps its own units.
    four.SetDrawingNo(1);
    EXPECT_EQ(four.GetUnits(), 1);
}

TEST_F(FiveDrawings, ShowHiddenCarriesTheCurrentDrawingOver)
{
    rules.SetShowHidden(false);
    rules.Fill(3);
    EXPECT_EQ(rules.ToggleShowHidden(2), 3); // row 2 listed drawing 3
    EXPECT_TRUE(rules.ShowHidden());
    // Each call takes a row of the old view and returns the same drawing's row in the new one.
    // Drawing 3 is row 3 with hidden drawings shown and row 2 without them.
    EXPECT_EQ(rules.ToggleShowHidden(3), 2);
    EXPECT_EQ(rules.ToggleShowHidden(2), 3);
    EXPECT_EQ(rules.ToggleShowHidden(2), 0); // drawing 2 is hidden
}

TEST_F(FiveDrawings, ScaleIsCopiedToTheOtherSelectedRows)
{
    rules.Fill(0);
    list.SetDrawingNo(0);
    list.SetUnits(3);
    list.SetScale(QStringLiteral("1:50"));
    list.SetFactor(50);
    list.SetDualScale(false);
    // The first argument is the source row. It is also among the selected rows, which must do no
    // harm.
    rules.CopyScaleToRows(0, { 0, 4 });
    EXPECT_EQ(list.DrawingNo(), 0);
    list.SetDrawingNo(4);
    EXPECT_EQ(list.GetUnits(), 3);
    EXPECT_EQ(list.Scale(), "1:50");
    // With dual scale off, the Y values follow the X values.
    EXPECT_EQ(list.ScaleY(), "1:50");
    EXPECT_EQ(list.Factor(), 50);
    EXPECT_EQ(list.FactorY(), 50);
}

TEST(DwgMgrListRules, CellCountsOverwriteOrAppendAndRefuseIndexesBeyond)
{
    TKroDrawingListOS list;
    TKroDwgMgrListRules rules{ list };
    rules.SetCellCount(0, 4);
    // Only one count exists, so index 7 is past the end and the 2 lands at index 1.
    rules.SetCellCount(7, 2); // appended as drawing 1
    rules.SetCellCount(0, 5);
    EXPECT_EQ(rules.GetCellCount(0), 5);
    EXPECT_EQ(rules.GetCellCount(1), 2);
    EXPECT_THROW(rules.GetCellCount(2), eDwgMgrArgumentException);
    EXPECT_THROW(rules.GetCellCount(-1), eDwgMgrArgumentException);
}

TEST(DwgMgrListRules, ScaleAndFactorTexts)
{
    struct Case {
        const char* file;
        double factor;
        int units;
        const char* factorText;
    };
    // The factor of a DXF or DWF drawing is shown divided by 1200: 24000 gives 20. In units 2 the
    // 20 is also turned from feet into metres, 20 * 0.3048 = 6.096. TIFF and PDF factors are shown
    // as they are.
    const Case cases[] = {
        { "plan.dxf", 24000, 1, "Factor: 20.0000" },
        { "plan.dxf", 24000, 2, "Factor: 6.0960" },
        { "plan.dwf", 24000, 3, "Factor: 20.0000" },
        { "scan.tif", 24000, 2, "Factor: 24000.0000" },
        { "sheet.pdf", 12.5, 1, "Factor: 12.5000" },
    };
    for (const Case& c : cases) {
        TKroDrawingListOS list;
        TKroDwgMgrListRules rules{ list };
        list.setDrawingInfo(0, drawingText(QString::fromLatin1(c.file), false, c.factor, c.units));
        list.SetDrawingNo(0);
        EXPECT_EQ(rules.FactorText(), QString::fromLatin1(c.factorText)) << c.file << " " << c.units;
        EXPECT_EQ(rules.ScaleText(), "Scale: 1:100");
    }
    TKroDrawingListOS list;
    TKroDwgMgrListRules rules{ list };
    list.setDrawingInfo(0, drawingText(QStringLiteral("a.tif"), false, 10));
    list.SetDrawingNo(0);
    list.SetDualScale(true);
    // With dual scale on but no Y scale, only the X scale is shown, without a dash.
    list.SetScaleY(QString());
    EXPECT_EQ(rules.ScaleText(), "Scale: 1:100");
    list.SetScaleY(QStringLiteral("1:200"));
    list.SetFactorY(20);
    EXPECT_EQ(rules.ScaleText(), "Scale: 1:100-1:200");
    EXPECT_EQ(rules.FactorText(), "Factor: 10.0000-20.0000");
}

TEST(DwgMgrListRules, StripCommas)
{
    EXPECT_EQ(TKroDwgMgrListRules::StripCommas(QStringLiteral("a,b,c")), "abc");
    EXPECT_EQ(TKroDwgMgrListRules::StripCommas(QStringLiteral(",,")), "");
    EXPECT_EQ(TKroDwgMgrListRules::StripCommas(QStringLiteral("plain")), "plain");
}

TEST(DwgMgrViewerRules, MaxZoomRotationAndChange)
{
    // The results fit 26214400 divided by the larger side and rounded: 26214400 / 20000 = 1310.72
    // gives 1311, and 26214400 / 3296 = 7953.4 gives 7953. An empty image gives 0 instead of a
    // division by zero.
    EXPECT_EQ(DwgMgrMaxZoom(20000, 300), 1311);
    EXPECT_EQ(DwgMgrMaxZoom(2548, 3296), 7953);
    EXPECT_EQ(DwgMgrMaxZoom(0, 0), 0);
    // The first angle less the second, in hundredths of a degree, brought into one full turn: 0 -
    // 27000 + 36000 = 9000.
    EXPECT_EQ(DwgMgrRotationDelta(27000, 9000), 18000);
    EXPECT_EQ(DwgMgrRotationDelta(0, 27000), 9000);
    EXPECT_EQ(DwgMgrRotationDelta(9000, 9000), 0);
    // A multiplier other than -1 counts as a change only when the first argument is true. A
    // rotation other than 0 counts even when it is false.
    EXPECT_TRUE(DwgMgrDrawingChanged(true, 0, 0.5));
    EXPECT_TRUE(DwgMgrDrawingChanged(true, 0, -2));
    EXPECT_FALSE(DwgMgrDrawingChanged(true, 0, -1));
    EXPECT_FALSE(DwgMgrDrawingChanged(false, 0, 0.5));
    EXPECT_TRUE(DwgMgrDrawingChanged(false, 9000, 1));
    EXPECT_EQ(DwgMgrPngName(QStringLiteral("/a/b/scan.tif")), "/a/b/scan.png");
    EXPECT_EQ(DwgMgrPngName(QStringLiteral("/a/b/scan")), "/a/b/scan.png");
}

namespace {

struct Annotating : ::testing::Test {
    TAnnotation annotation;
    TKroDwgMgrAnnotator annotator{ annotation };
};

} // namespace

TEST_F(Annotating, HighlightsCloseByCountAndPolygonsNeedThreePoints)
{
    struct Case {
        TAnnotationType kind;
        int presses;
        TDrawAction action;
    };
    for (const Case c : { Case{ at_HighlightCtrRad, 2, daCircleCtr }, Case{ at_HighlightCirc3Pt, 3, daCircle1 },
             Case{ at_HighlightRect, 3, daRect1 } }) {
        // A new annotation for each case, so the highlight is always at index 0.
        TAnnotation a;
        TKroDwgMgrAnnotator m{ a };
        m.StartHighlight(c.kind);
        // The presses before the last only add points and Close stays off. The last press closes
        // the shape by itself: a circle by centre and radius takes one point and closes on the
        // second.
        for (int i = 0; i < c.presses - 1; ++i) {
            EXPECT_EQ(m.Press({ double(i), 1 }), TKroAnnotationPress::PointAdded);
            EXPECT_FALSE(m.Actions.Close);
        }
        EXPECT_EQ(m.Press({ 9, 9 }), TKroAnnotationPress::Closed);
        ASSERT_EQ(a.HighlightCount(), 1);
        EXPECT_EQ(a.getHighlightInfo(0).Action, c.action);
        EXPECT_EQ(a.getHighlightInfo(0).FillStyle, 1);
        EXPECT_EQ(int(a.getHighlightInfo(0).PointList.size()), c.presses);
    }
    annotator.StartHighlight(at_HighlightPoly);
    annotator.Press({ 0, 0 });
    annotator.Press({ 1, 0 });
    EXPECT_FALSE(annotator.Actions.Close);
    // A refused close keeps the two points, so one more press is enough for the polygon.
    EXPECT_FALSE(annotator.Close());
    EXPECT_EQ(annotator.BandSegments(), 2);
    annotator.Press({ 1, 1 });
    EXPECT_TRUE(annotator.Actions.Close);
    EXPECT_TRUE(annotator.Close());
    EXPECT_EQ(annotation.getHighlightInfo(0).Action, daHighlightStart);
}

TEST_F(Annotating, ArrowsNeedTwoPointsAndAnAttachedOneStartsWithOne)
{
    annotator.StartArrow(nullptr);
    annotator.Press({ 1, 1 });
    EXPECT_FALSE(annotator.Actions.Close);
    EXPECT_FALSE(annotator.Close());
    // Leaving the mode drops the single point of the unfinished arrow, so the next arrow starts
    // empty.
    annotator.EndAnnotationMode(true, 1, true, false);
    EXPECT_TRUE(annotator.Points().empty());

    annotator.AssociatedArrow = true;
    annotator.AssociatedComment = 0;
    annotator.AssociatedLocation = 5;
    const TKroRealPoint onBox{ 10, 10 };
    // The point on the comment box counts as the first one, so a single press completes the two
    // points an arrow needs.
    annotator.StartArrow(&onBox);
    annotator.Press({ 20, 20 });
    EXPECT_TRUE(annotator.Actions.Close);
    ASSERT_TRUE(annotator.Close());
    const TArrowInfo& arrow = annotation.getArrowInfo(0);
    ASSERT_EQ(arrow.PointList.size(), 2u);
    EXPECT_EQ(arrow.PointList[0], onBox);
    EXPECT_EQ(arrow.Associated, 0);
    EXPECT_EQ(arrow.AssociatedPosition, 5);
    // The first point of an attached arrow stays on its comment box.
    EXPECT_FALSE(annotator.StartMoveArrowPoint(0, 0));
    EXPECT_TRUE(annotator.StartMoveArrowPoint(0, 1));
}

TEST_F(Annotating, MovingAMiddlePointGivesATwoSegmentBand)
{
    TArrowInfo a;
    a.PointList = { { 0, 0 }, { 5, 5 }, { 10, 0 } };
    annotation.AddArrow(a);
    ASSERT_TRUE(annotator.StartMoveArrowPoint(0, 1));
    // A middle point has two neighbours, so the band runs from (0, 0) over the moving point to
    // (10, 0).
    EXPECT_EQ(annotator.BandSegments(), 2);
    EXPECT_EQ(annotator.BandStart, (TKroRealPoint{ 0, 0 }));
    EXPECT_EQ(annotator.BandEnd, (TKroRealPoint{ 10, 0 }));
    EXPECT_EQ(annotator.Press({ 6, 7 }), TKroAnnotationPress::Moved);
    EXPECT_EQ(annotation.getArrowInfo(0).PointList[1], (TKroRealPoint{ 6, 7 }));
    ASSERT_TRUE(annotator.StartMoveArrowPoint(0, 2));
    EXPECT_EQ(annotator.BandSegments(), 1);
    // An end point has one neighbour, here the middle point at the place it was just moved to.
    EXPECT_EQ(annotator.BandStart, (TKroRealPoint{ 6, 7 }));
}

TEST_F(Annotating, EnablingFollowsSelectionAndAnnotations)
{
    // With two drawings selected no arrow can be added; with one it can.
    annotator.EnableAnnotationActions(true, 2);
    EXPECT_FALSE(annotator.Actions.AddArrow);
    annotator.EnableAnnotationActions(true, 1);
    EXPECT_TRUE(annotator.Actions.AddComment);
    // There is nothing to select until an annotation exists.
    EXPECT_FALSE(annotator.Actions.SelectObject);
    TCommentInfo c;
    c.Comment = QStringList{ QStringLiteral("check") };
    annotator.StartComment(c);
    EXPECT_FALSE(annotator.Actions.Load);
    EXPECT_TRUE(annotator.Actions.Cancel);
    // A comment needs only one press, unlike arrows and highlights.
    EXPECT_EQ(annotator.Press({ 3, 4 }), TKroAnnotationPress::CommentAdded);
    EXPECT_EQ(annotation.getCommentInfo(0).Action, daAnnotateStart);
    annotator.EndAnnotationMode(true, 1, false, true);
    EXPECT_TRUE(annotator.Actions.SelectObject);
    EXPECT_TRUE(annotator.Actions.Load);
    EXPECT_TRUE(annotator.Actions.Scale);
    EXPECT_FALSE(annotator.Actions.Rotate);
}

TEST(DwgMgrAnnotationZoom, FromViewerDpiAndScale)
{
    // 200 / 96 = 2.0833, and the scale of 50 plays no part here.
    EXPECT_NEAR(TKroDwgMgrAnnotator::AnnotationZoom(200, 96, true, 50), 2.0833, 1e-4);
    EXPECT_NEAR(TKroDwgMgrAnnotator::AnnotationZoom(96, 96, false, 4), 2.0, 1e-9);
    // A resolution of 0 gives a zoom of 1 instead of a division by zero.
    EXPECT_EQ(TKroDwgMgrAnnotator::AnnotationZoom(96, 0, true, 50), 1.0);
}
