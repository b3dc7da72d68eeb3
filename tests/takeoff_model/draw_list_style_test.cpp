/*
 * Checks how the engine's styled layer chooses between a style set, the drawing's cell and its own
 * fallbacks when line attributes and scale are read or written. BareStyledEngine has no drawing
 * list and so shows the fallbacks, while the StyledEngine fixture joins an engine, its cell list
 * and a style set and compares them after a change. Counters hooked to OnSetEdit tell a real
 * change from a repeated write. The last test also follows the scale values into the drawing's
 * entry text.
 */
#include "takeoff_model/custom_style_set.h"

#include "tests/takeoff_model/engine_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zorvex;

namespace {

// The styled layer on its own, without a drawing list.
class BareStyledEngine : public TKroAdvCustomDrawListVB {
public:
    // The stubs keep no state, so the values the tests read back come from the styled layer
    // itself.
    QString compressDrawing() override { return {}; }
    bool GetRoundUp() const override { return false; }
    void SetRoundUp(bool) override { }
    // The engine's own scale field, which this layer leaves to the drawing list.
    const QString& ScaleField() const { return scale_; }

protected:
    void ParseDrawing(const QStringList&, const QString&) override { }
    void ApplySettings() override { }
    void ParseSheetInfo(int) override { }
};

class StyledEngine : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        styles = std::make_unique<TKroCustomStyleSet>();
        // Rows count from zero, so index 3 is Red: colour 255, point style 12, line style 3, width
        // 4, fill 17. The cell below starts with a different value for each of these, which makes
        // a copied attribute visible.
        styles->SetList.Lines = { "[Default]=0", "  Default=0,0,0,1,2,1", "[Walls]=2", "  Red=255,12,3,4,17,3,4,RW" };
        engine.SetStyleControl(styles.get());
        cells = engine.DrawingListOS().celllist();
        cells->SetLineColor(0x00FF00);
        cells->SetPointStyle(1);
        cells->SetLineStyle(1);
        cells->SetLineWidth(2);
        cells->SetFillStyle(5);
        cells->SetStyle(1);
    }

    // The engine gets a raw pointer, and this member is destroyed before those of the base
    // fixture, so the set has to detach itself when it goes.
    std::unique_ptr<TKroCustomStyleSet> styles;
    TKroCellListOS* cells = nullptr;
};

} // namespace

// GoogleTest does not allow TEST and TEST_F in one suite, hence a suite name apart from the
// fixture's.
TEST(StyledEngineAlone, ReadsItsFixedValuesWithoutADrawingList)
{
    BareStyledEngine engine;
    EXPECT_EQ(engine.GetLineWidth(), 1);
    EXPECT_EQ(engine.GetPointStyle(), 0);
    EXPECT_EQ(engine.GetFillStyle(), 0);
    EXPECT_EQ(engine.GetUnits(), 1);
    EXPECT_EQ(engine.GetScale(), "");
    EXPECT_EQ(engine.GetFactor(), 0);
    EXPECT_EQ(engine.Style(), 0);
    EXPECT_FALSE(engine.getHidden(0));
    engine.SetFactor(48);
    EXPECT_EQ(engine.GetFactor(), 0) << "the engine's own field is not read";
}

TEST(StyledEngineAlone, SetScaleWithoutADrawingListTouchesNothing)
{
    BareStyledEngine engine;
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    engine.SetScale(QStringLiteral("1/8\" = 1'-0\""));
    EXPECT_EQ(engine.GetScale(), "");
    EXPECT_EQ(engine.ScaleField(), "") << "the engine's own field is not written";
    EXPECT_EQ(edits, 0);
}

TEST(StyledEngineAlone, SelectRadiusIsFifteenScreenPixelsRoundedHalfToEven)
{
    BareStyledEngine engine;
    // The radius is 15 / scale with ties going to the even number: 2 gives 7.5 and becomes 8, 6
    // gives 2.5 and becomes 2, 30 gives 0.5 and becomes 0.
    const struct {
        double scale;
        int radius;
    } cases[] = { { 1, 15 }, { 0.5, 30 }, { 2, 8 }, { 6, 2 }, { 10, 2 }, { 30, 0 } };
    for (const auto& c : cases) {
        engine.DrawScale = c.scale;
        EXPECT_EQ(engine.GetSelectRadius(), c.radius) << c.scale;
    }
    engine.DrawScale = 4;
    engine.Empty();
    EXPECT_EQ(engine.DrawScale, 1.0);
}

TEST_F(StyledEngine, WithUseStylesTheColourIsTheStylesWhateverTheCellStores)
{
    // The set has row 3 selected while the cell still holds style 1, whose row has colour 0, so
    // 255 can only come from the set's selection.
    styles->SetStyleIndex(3);
    EXPECT_EQ(engine.GetLineColor(), 0x00FF00u);
    engine.UseStyles = true;
    EXPECT_EQ(engine.GetLineColor(), 255u);
    EXPECT_EQ(engine.GetLineWidth(), 2) << "only the colour comes from the style";
    EXPECT_EQ(cells->LineColor(), 0x00FF00u);
}

TEST_F(StyledEngine, ADestroyedStyleSetDetaches)
{
    engine.UseStyles = true;
    styles.reset();
    EXPECT_EQ(engine.StyleControl(), nullptr);
    // UseStyles is still on, yet without a set the colour falls back to the cell's.
    EXPECT_EQ(engine.GetLineColor(), 0x00FF00u);
    EXPECT_EQ(engine.ChangeStyle(3), 3);
}

TEST_F(StyledEngine, ChangeStyleWithoutUseStylesChangesNothing)
{
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    const QString before = engine.compressDrawing();
    EXPECT_EQ(engine.ChangeStyle(3), 3);
    EXPECT_EQ(engine.compressDrawing(), before);
    EXPECT_EQ(cells->Style(), 1);
    EXPECT_EQ(styles->Selected, 0);
    EXPECT_EQ(edits, 0);
}

TEST_F(StyledEngine, ChangeStyleGivesTheCellTheStylesNumberAndAttributes)
{
    engine.UseStyles = true;
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    // The result is the number the cell held before, 1 from SetUp; when nothing is changed, the
    // argument comes back instead.
    EXPECT_EQ(engine.ChangeStyle(3), 1);
    EXPECT_EQ(styles->StyleIndex(), 3);
    EXPECT_EQ(cells->Style(), 3);
    EXPECT_EQ(cells->LineColor(), 255u);
    EXPECT_EQ(cells->PointStyle(), 12);
    EXPECT_EQ(cells->LineStyle(), 3);
    EXPECT_EQ(cells->LineWidth(), 4);
    EXPECT_EQ(cells->FillStyle(), 17);
    EXPECT_GT(edits, 0);
    EXPECT_TRUE(engine.compressDrawing().contains(",255,"));
}

TEST_F(StyledEngine, StyleAttributesAreWrittenToTheCellOnce)
{
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    engine.SetLineWidth(6);
    // An equal value must not count as a second edit.
    engine.SetLineWidth(6);
    EXPECT_EQ(cells->LineWidth(), 6);
    EXPECT_EQ(engine.GetLineWidth(), 6);
    EXPECT_EQ(edits, 1);
}

TEST_F(StyledEngine, EveryScaleWriteReachesTheDrawingsEntryAndRestoredValuesAreNotReadBack)
{
    TKroDrawingListOS& list = engine.DrawingListOS();
    const QString bare = list.getDrawingInfo(0);
    const auto setQuarterInch = [this] {
        engine.SetUnits(3);
        engine.SetScale(QStringLiteral("1/4\""));
        engine.SetFactor(48);
        engine.SetYScale(QStringLiteral("1/4\""));
        engine.SetFactorY(48);
        engine.SetScaleSkew(0.25);
    };
    setQuarterInch();
    const QString scaled = list.getDrawingInfo(0);
    // Were the two equal, the later comparisons with the scaled text would prove nothing.
    ASSERT_NE(scaled, bare);
    EXPECT_EQ(list.getDrawingScale(0), "1/4\"");
    EXPECT_EQ(list.getDrawingFactorY(0), 48);

    // The entry given back as it was, as a cancelled manager does: the cell still reads the
    // values, and writing them again must still rewrite the entry.
    list.setDrawingInfo(0, bare);
    ASSERT_EQ(engine.GetScale(), "1/4\"");
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    // The cell already holds these values, so a setter that stopped at "unchanged" would leave the
    // entry bare.
    setQuarterInch();
    EXPECT_EQ(list.getDrawingInfo(0), scaled);
    EXPECT_EQ(edits, 0) << "nothing the engine reads changed";

    // With the cell gone as well, the engine's own copies are not read in place of the entry's.
    list.setDrawingInfo(0, bare);
    list.PurgePhantoms();
    engine.TakeScaleFromDrawingList();
    EXPECT_EQ(engine.GetScale(), "");
    EXPECT_EQ(engine.GetFactor(), 0);
    EXPECT_EQ(engine.YScale(), "");
    EXPECT_EQ(engine.FactorY(), 0);
    EXPECT_EQ(engine.ScaleSkew(), 0);
    EXPECT_DOUBLE_EQ(engine.SlopeX(), 0);
    setQuarterInch();
    EXPECT_EQ(list.getDrawingInfo(0), scaled);
}
