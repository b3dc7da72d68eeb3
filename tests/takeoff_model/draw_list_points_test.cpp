/*
 * Exercises the engine's current cell: how a reference selects it, how points enter and leave its
 * list, and how scale and style settings reach the drawing list. Many checks compare lines(), the
 * stored text of action code, x and y, so they pin the storage format as well as the behaviour.
 * Beside those lines the engine keeps a list cursor, a last action and a selected point, and the
 * tests check that edits leave these in step. Two small subclasses serve where the shared fixture
 * does not fit: one has no drawing list, the other counts cell changes.
 */
#include "takeoff_model/custom_draw_list.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <numbers>

using namespace zorvex;
using zorvex::test::Pt;

namespace {

class Points : public test::EngineTest { };

// An engine without a drawing list: only its own fields answer.
class BareEngine : public TKroCustomDrawList {
public:
    bool GetRoundUp() const override { return false; }
    void SetRoundUp(bool) override { }

protected:
    void ParseDrawing(const QStringList&, const QString&) override { }
    void ApplySettings() override { }
    void ParseSheetInfo(int) override { }
};

// Counts how often a cell is made current.
class CountingEngine : public TKroAdvDrawListOS {
public:
    // Counts first and then forwards, so the cell really changes and SetSRC can be judged by how
    // often it gets this far.
    void ChangeSRC(const QString& newSRC) override
    {
        ++changes;
        TKroAdvDrawListOS::ChangeSRC(newSRC);
    }
    int changes = 0;
};

QStringList lines(const TKroAdvDrawListOS& engine)
{
    // Without a current cell there is no list, and the result is empty just as for a cell without
    // points.
    const TKroPointList* list = engine.CurrentList();
    return list ? list->Lines() : QStringList();
}

} // namespace

TEST(CellReference, SplitsSheetAndAddress)
{
    struct Case {
        const char* ref;
        const char* sheet;
        const char* address;
    };
    // The split is at the last "!", so "A!B!$D$4" gives sheet "A!B", and the "$" signs are dropped
    // from the address. Without any "!" the whole text is the address.
    const Case cases[] = {
        { "Sheet 1!$C$12", "Sheet 1", "C12" },
        { "A!B!$D$4", "A!B", "D4" },
        { "a!b!$C$5", "a!b", "C5" },
        { "$A$1", "", "A1" },
        { "**", "", "**" },
        { "Sheet1!", "Sheet1", "" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        // Starts with a value so that a reference without a sheet has to overwrite it; an
        // untouched "old" would fail the "$A$1" case.
        QString sheet = QStringLiteral("old"), address;
        TKroCustomDrawList::ParseCellRef(QString::fromUtf8(c.ref), sheet, address);
        EXPECT_EQ(sheet, c.sheet) << c.ref;
        EXPECT_EQ(address, c.address) << c.ref;
    }
    // The address keeps at most 255 characters after the last "!".
    QString sheet, address;
    TKroCustomDrawList::ParseCellRef(QStringLiteral("S!") + QString(300, u'A'), sheet, address);
    EXPECT_EQ(address.size(), 255);
}

TEST(CellSelection, TheSameReferenceIsSelectedOnceButNoCellEveryTime)
{
    CountingEngine engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\plan.tif"), 1, 4, 4);
    engine.SetSRC(QStringLiteral("Sheet1!$C$5"));
    // A repeat of the current reference stops before ChangeSRC, so the count stays at 1.
    engine.SetSRC(QStringLiteral("Sheet1!$C$5"));
    EXPECT_EQ(engine.changes, 1);
    EXPECT_EQ(engine.SRC(), "Sheet1!$C$5");
    // The sheet is not the engine's: written headers keep it empty.
    EXPECT_EQ(engine.Sheet(), "");
    EXPECT_EQ(engine.CellRef(), "C5");
    // "**" stands for no cell and is passed on both times, which takes the count from 1 to 3.
    engine.SetSRC(QStringLiteral("**"));
    engine.SetSRC(QStringLiteral("**"));
    EXPECT_EQ(engine.changes, 3);
    // An empty reference clears SRC without going through ChangeSRC.
    engine.SetSRC(QString());
    EXPECT_EQ(engine.changes, 3);
    EXPECT_EQ(engine.SRC(), "");
}

TEST_F(Points, AddPointAppendsMovesTheCursorAndNotifies)
{
    int lastPoint = 0, edits = 0;
    engine.OnChangeLastPoint = [&](TSender s) {
        EXPECT_EQ(s, &engine);
        ++lastPoint;
    };
    engine.OnSetEdit = [&](TSender) { ++edits; };
    engine.AddPoint(10, 20.5, daMove);
    engine.AddPoint(30, 40, daLine);
    // daMove is stored as 1 and daLine as 3. Whole coordinates are written without decimals,
    // others with three: 20.5 becomes "20.500".
    EXPECT_EQ(lines(engine), QStringList({ "1,10,20.500", "3,30,40" }));
    EXPECT_EQ(engine.CurrentList()->Index(), 1);
    EXPECT_EQ(engine.LastDrawAction, daLine);
    EXPECT_EQ(lastPoint, 2);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(engine.LastPoint(), (TKroRealPoint { 30, 40 }));
    EXPECT_EQ(engine.GetAction(0), daMove);
    // An index past the end answers daNone instead of failing; the list has two lines here.
    EXPECT_EQ(engine.GetAction(5), daNone);
}

TEST_F(Points, AddPointHandlesNoPendingEvents)
{
    bool ran = false;
    // A zero timer fires as soon as events are processed, so it would reveal an AddPoint that runs
    // the event loop, during which a user action could change the list halfway through.
    QTimer::singleShot(0, [&] { ran = true; });
    engine.OnChangeLastPoint = [&](TSender) { EXPECT_FALSE(ran); };
    engine.AddPoint(1, 1, daPoint);
    EXPECT_FALSE(ran);
    // Shows that the timer was armed all along; without this the checks above would pass for a
    // timer that never fires.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(Points, DeleteLastRefusesMarkupAndOtherwiseDropsTheLastLine)
{
    // The last line belongs to a highlight, so the deletion is refused with a message and all four
    // lines stay.
    points({ { daMove, 0, 0 }, { daLine, 1, 1 }, { daHighlightStart, 5, 5 }, { daHighlightLine, 6, 6 } });
    engine.DeleteLast();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Annotation");
    EXPECT_EQ(messages[0].text,
        "You can not delete an annotation or highlight using delete last point. Select the annotation or highlight "
        "and use Delete Object.");
    EXPECT_EQ(engine.CurrentList()->Count(), 4);

    points({ { daMove, 0, 0 }, { daLine, 1, 1 } });
    engine.DeleteLast();
    EXPECT_EQ(lines(engine), QStringList({ "1,0,0" }));
    EXPECT_EQ(engine.LastDrawAction, daMove);
    // Removes the last remaining line; the call after it meets an empty list and must do nothing.
    engine.DeleteLast();
    engine.DeleteLast();
    EXPECT_EQ(engine.LastDrawAction, daNone);
    EXPECT_EQ(engine.CurrentList()->Count(), 0);
}

TEST_F(Points, DeleteAllClearsPointsAndResults)
{
    imperial();
    kind(taArea);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daClose, 0, 0 } });
    // Both results are calculated first so that DeleteAll has something to clear besides the
    // points.
    engine.CalcContLength();
    engine.CalcArea(true);
    engine.DeleteAll();
    EXPECT_EQ(engine.CurrentList()->Count(), 0);
    EXPECT_EQ(engine.digArea(), 0);
    EXPECT_EQ(engine.digLength(), 0);
    EXPECT_EQ(engine.digAreaString(), "");
    EXPECT_EQ(engine.digLengthString(), "");
}

TEST_F(Points, SelectingAPointMarksItsShapeAndDeletesIt)
{
    kind(taArea);
    engine.SelectRad = 3;
    points({ { daMove, 0, 0 }, { daLine, 100, 0 }, { daClose, 0, 0 }, { daCircle1, 300, 0 }, { daCircle2, 400, 100 },
        { daCircle3, 500, 0 } });
    // (401, 99) is about 1.4 from the point at index 4, inside the radius of 3. The selection also
    // covers the whole shape, here the three circle points 3 to 5.
    engine.TestPoint(401, 99);
    EXPECT_EQ(engine.SelectedPoint, 4);
    EXPECT_EQ(engine.SelectedPolyStart, 3);
    EXPECT_EQ(engine.SelectedPolyEnd, 5);
    EXPECT_EQ(engine.SelectedPointType(), daCircle2);
    EXPECT_EQ(engine.SelectedPointXY(), (TKroRealPoint { 400, 100 }));
    engine.TestPoint(100, 1);
    EXPECT_EQ(engine.SelectedPolyStart, 0);
    EXPECT_EQ(engine.SelectedPolyEnd, 2);
    engine.TestPoint(50, 50);
    EXPECT_EQ(engine.SelectedPoint, -1);
    EXPECT_FALSE(engine.PointSelected());

    engine.SetShowPoints(true);
    // Hits the same circle point from the other side. One hit removes all three lines of the
    // circle, since two of its points would no longer define it.
    engine.DeletePoint(399, 101);
    EXPECT_EQ(lines(engine), QStringList({ "1,0,0", "3,100,0", "4,0,0" }));
    EXPECT_EQ(engine.LastDrawAction, daClose);
    EXPECT_EQ(engine.SelectedPoint, -1);
    EXPECT_FALSE(engine.ShowPoints());
}

TEST_F(Points, MovingTheSelectedPointKeepsItsActionAndTheCursor)
{
    engine.SelectRad = 3;
    points({ { daMove, 0, 0 }, { daLine, 100, 0 } });
    // Puts the cursor on another line than the one selected, so that a move which shifts the
    // cursor shows up.
    engine.CurrentList()->SetIndex(0);
    engine.TestPoint(100, 0);
    engine.ChangeSelectedPointXY({ 150.25, 7 });
    EXPECT_EQ(lines(engine), QStringList({ "1,0,0", "3,150.250,7" }));
    EXPECT_EQ(engine.CurrentList()->Index(), 0);
    // Index 9 is beyond the two lines; the change must be ignored.
    engine.SelectedPoint = 9;
    engine.ChangeSelectedPointXY({ 1, 1 });
    EXPECT_EQ(lines(engine), QStringList({ "1,0,0", "3,150.250,7" }));
}

TEST_F(Points, CommentLinesAreReadAndDeletedAsOneBlock)
{
    TKroPointList* list = engine.CurrentList();
    list->Add(QStringLiteral("2,5,5"));
    // Code 20 opens a comment block, and the lines with 27, 21 and 22 belong to it. The text is
    // everything after the third comma, so it may contain commas itself.
    list->Add(QStringLiteral("20,10,10,first,line"));
    list->Add(QStringLiteral("27,0,0,Arial"));
    list->Add(QStringLiteral("21,0,0,second"));
    list->Add(QStringLiteral("22,0,0"));
    list->Add(QStringLiteral("2,6,6"));
    bool more = false;
    EXPECT_EQ(engine.GetAnnotateLine(1, more), "first,line");
    EXPECT_FALSE(more);
    EXPECT_EQ(engine.GetAnnotateLine(2, more), "Arial");
    EXPECT_TRUE(more);
    EXPECT_EQ(engine.GetAnnotateLine(5, more), "");
    EXPECT_FALSE(more);
    // Takes the four lines from index 1 up to the next ordinary point. The later call on index 0,
    // a plain point, deletes nothing.
    engine.DeleteAnnotation(1);
    EXPECT_EQ(lines(engine), QStringList({ "2,5,5", "2,6,6" }));
    engine.DeleteAnnotation(0);
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(Points, AdjFactorYFollowsUnlessDualScale)
{
    engine.SetAdjFactor(4);
    EXPECT_EQ(engine.AdjFactorY(), 4);
    // Ignored while there is a single scale: Y stays at 4. Once the scale is dual, Y keeps its own
    // 8 even when the X factor changes to 2.
    engine.SetAdjFactorY(8);
    EXPECT_EQ(engine.AdjFactorY(), 4);
    engine.SetDualScale(true);
    engine.SetAdjFactorY(8);
    engine.SetAdjFactor(2);
    EXPECT_EQ(engine.AdjFactor(), 2);
    EXPECT_EQ(engine.AdjFactorY(), 8);
}

TEST_F(Points, SettingsGoToTheDrawingListAndRaiseEdits)
{
    int edits = 0;
    engine.OnSetEdit = [&](TSender) { ++edits; };
    engine.SetScale(QStringLiteral("1/4\""));
    engine.SetFactor(48);
    engine.SetUnits(3);
    // Setting the value it already has raises no edit, so four calls give three. The skew and the
    // first of two equal line styles later make it five.
    engine.SetScale(QStringLiteral("1/4\""));
    EXPECT_EQ(edits, 3);
    const TKroCellListOS* cells = engine.DrawingListOS().celllist();
    EXPECT_EQ(cells->Scale(), "1/4\"");
    EXPECT_EQ(cells->Factor(), 48);
    EXPECT_EQ(cells->Units(), 3);
    engine.SetScaleSkew(0.25);
    EXPECT_DOUBLE_EQ(engine.SlopeX(), std::tan(0.25));
    // The vertical axis is a quarter turn from the horizontal one, so its slope is the tangent of
    // the skew plus 90 degrees, about -3.92 here.
    EXPECT_NEAR(engine.SlopeY(), std::tan(0.25 + std::numbers::pi / 2), 1e-9);
    engine.SetLineStyle(3);
    engine.SetLineStyle(3);
    EXPECT_EQ(engine.GetLineStyle(), 3);
    EXPECT_EQ(edits, 5);
}

TEST(BareEngine, FieldsAnswerWithoutADrawingList)
{
    BareEngine engine;
    EXPECT_EQ(engine.CurrentList(), nullptr);
    EXPECT_EQ(engine.GetUnits(), 1);
    engine.SetScale(QStringLiteral("1:50"));
    engine.SetFactor(50);
    engine.SetUnits(2);
    EXPECT_EQ(engine.GetScale(), "1:50");
    EXPECT_EQ(engine.GetFactor(), 50);
    EXPECT_EQ(engine.GetUnits(), 2);
    EXPECT_EQ(engine.TabletAction(), taNone);
    EXPECT_EQ(engine.GetRounding(), 0);
    EXPECT_EQ(engine.digCount(), 0);
    EXPECT_EQ(engine.LastPoint(), (TKroRealPoint {}));
    EXPECT_EQ(engine.NumDecimals, 2);
    EXPECT_EQ(engine.SelectionColor, 0xFFFF00u);
    EXPECT_TRUE(engine.PrintTakeoff);
    // Nothing to add to, delete or count.
    engine.AddPoint(1, 1, daPoint);
    engine.DeleteLast();
    engine.DeleteAll();
    // CalcCount answers 1 even though there is no list.
    EXPECT_EQ(engine.CalcCount(), 1);
    // A slope of the unskewed vertical axis that is finite and huge.
    EXPECT_TRUE(std::isfinite(engine.SlopeY()));
    // Pi / 2 has no exact double, so the tangent comes out near 1.6e16 and not infinite.
    EXPECT_GT(std::fabs(engine.SlopeY()), 1e15);
}
