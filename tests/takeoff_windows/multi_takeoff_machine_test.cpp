/*
 * Feeds a takeoff machine from two sides: points iterated from an entity, with flags for the first
 * and last one, and single clicks that the host may divert or snap. Both end up in the engine's
 * current list, which the tests read back as lines of kind, x and y. A mode has to be entered
 * through enterMulti before points are fed. The fake host's two switches, both off at first,
 * decide whether a click is used as it is.
 */
#include "machine_test_support.h"

#include "takeoff_windows/kro_multi_takeoff_machine.h"

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A window whose viewer offers entity points and entities to take whole.
class FakeMultiHost : public TKroMultiTakeoffHost {
public:
    bool EntityTakeoffActive() override { return selectEntity; }
    void TakeoffFromEntity() override { ++entityTakeoffs; }
    bool EntitySnapActive() override { return snap; }
    bool EntityCursorActive() override { return snap || selectEntity; }
    // Ignores the point asked about. The fixed answer 500,600 lies far from the clicks used here,
    // so a snapped point cannot be mistaken for an unsnapped one.
    TKroRealPoint NearestEntityPoint(const TKroRealPoint&, QString& EntityType) override
    {
        EntityType = QStringLiteral("LINE");
        return nearest;
    }
    void CheckTakeoffSize() override { ++sizeChecks; }

    bool selectEntity = false;
    bool snap = false;
    TKroRealPoint nearest { 500, 600 };
    int entityTakeoffs = 0;
    int sizeChecks = 0;
};

class MultiMachine : public MachineTest {
protected:
    // Follows the order of the base fixture's enter, engine first, but drives multi and leaves the
    // edit menu flag alone.
    void enterMulti(TTabletAction mode)
    {
        engine.SetTabletAction(mode);
        multi.SetTabletAction(mode);
        multi.ResetPointEntry();
        multi.PrepareTakeoffWindow();
    }
    QStringList multiLines() const { return lines(); }
    // A polyline of four points as the viewer iterates it.
    void iteratePolyline()
    {
        const double pts[4][2] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
        for (int i = 0; i < 4; ++i)
            multi.IteratePoint(pts[i][0], pts[i][1], i == 0, i == 3, ept_Line);
    }

    FakeMultiHost host;
    // Shares the engine and window with the base fixture's own machine, which is why lines() also
    // shows what multi enters.
    TKroMultiTakeoffMachine multi { engine, window, window, &host };
};

TEST_F(MultiMachine, ASectionLineFromAFourPointPolylineGivesThreeSections)
{
    enterMulti(taSecLine);
    iteratePolyline();
    // Inner corners appear twice, as the end of one section (3) and the start of the next (1).
    // Four points thus give three pairs, six lines in total. After the last point the machine is
    // ready for a new first one.
    EXPECT_EQ(multiLines(), (QStringList { "1,0,0", "3,100,0", "1,100,0", "3,100,100", "1,100,100", "3,0,100" }));
    EXPECT_TRUE(multi.IsFirstPoint());
}

TEST_F(MultiMachine, AnAreaFromAPolylineClosesOnItsLastPoint)
{
    enterMulti(taArea);
    const double pts[5][2] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } };
    for (int i = 0; i < 5; ++i)
        multi.IteratePoint(pts[i][0], pts[i][1], i == 0, i == 4, ept_Line);
    // The fifth point repeats the first and carries the last flag, so it is written as kind 4
    // instead of 3. For the area, 0.25 square inch times 4 x 4 feet per inch gives 4.
    EXPECT_EQ(multiLines(), (QStringList { "1,0,0", "3,100,0", "3,100,100", "3,0,100", "4,0,0" }));
    // 100 x 100 px at 200 dpi is a quarter square inch; a quarter inch to the foot: 4 sq ft.
    EXPECT_NEAR(engine.digArea(), 4, 1e-9);
}

TEST_F(MultiMachine, ALineTakesCurveAndArcKinds)
{
    enterMulti(taContLine);
    multi.IteratePoint(0, 0, true, false, ept_Move);
    multi.IteratePoint(10, 10, false, false, ept_Curve2);
    multi.IteratePoint(20, 10, false, false, ept_Curve3);
    multi.IteratePoint(30, 0, false, false, ept_Curve4);
    multi.IteratePoint(40, 5, false, false, ept_Arc2);
    multi.IteratePoint(50, 0, false, true, ept_Arc3);
    const QStringList l = multiLines();
    // Stops the test here if points are missing, since the indexing below would run past the end.
    ASSERT_EQ(l.size(), 6);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("1,")));
    EXPECT_TRUE(l[1].startsWith(QString::number(int(daBez2)) + QLatin1Char(',')));
    EXPECT_TRUE(l[3].startsWith(QString::number(int(daBez4)) + QLatin1Char(',')));
    EXPECT_TRUE(l[5].startsWith(QString::number(int(daArc3)) + QLatin1Char(',')));
}

TEST_F(MultiMachine, CountsAreTakenPointByPoint)
{
    enterMulti(taCount);
    // A single point is both first and last, and it still gives just one line, of kind 2.
    multi.IteratePoint(7, 8, true, true, ept_Move);
    EXPECT_EQ(multiLines(), (QStringList { "2,7,8" }));
}

TEST_F(MultiMachine, EntitySelectionTakesTheEntityInsteadOfAPoint)
{
    host.selectEntity = true;
    enterMulti(taArea);
    multi.AddTakeoffPoint(false, 10, 10);
    // The click serves only as a trigger: the host is called once and 10,10 does not reach the
    // list.
    EXPECT_EQ(host.entityTakeoffs, 1);
    EXPECT_TRUE(multiLines().isEmpty());
}

TEST_F(MultiMachine, EntitySnapMovesTheClickToTheEntityPointButNotAClosingOne)
{
    host.snap = true;
    enterMulti(taContLine);
    multi.AddTakeoffPoint(false, 10, 10);
    EXPECT_EQ(multiLines(), (QStringList { "1,500,600" }));
    // The first argument marks a closing point. It must come back as 3,4 even with snap on, as
    // moving it to 500,600 would spoil the closure.
    const TKroRealPoint closing = multi.SnapTakeoffPoint(true, taContLine, 3, 4);
    EXPECT_EQ(closing.X, 3);
    EXPECT_EQ(closing.Y, 4);
}

TEST_F(MultiMachine, AngleSnapAppliesPastTheFirstPointWithoutEntitySnap)
{
    enterMulti(taContLine);
    multi.SetRubberBandAnchor({ 0, 0 });
    multi.SnapAngleChanged(3);
    multi.AddTakeoffPoint(false, 0, 0);
    // The anchor is set again after the first click so that the angle is measured from 0,0
    // whatever that click did to it. The second click at 100,7 is then pulled down to y 0.
    multi.SetRubberBandAnchor({ 0, 0 });
    multi.AddTakeoffPoint(false, 100, 7);
    // The point lies on the horizontal through the anchor.
    EXPECT_TRUE(multiLines().last().startsWith(QStringLiteral("3,100")));
    // Together the two checks fix the kind and y but leave any decimals of x open, so a small
    // shift along the horizontal passes.
    EXPECT_TRUE(multiLines().last().endsWith(QStringLiteral(",0")));
}

TEST_F(MultiMachine, CountAndSectionPointsCheckTheTakeoffSize)
{
    enterMulti(taCount);
    multi.AddTakeoffPoint(false, 1, 1);
    enterMulti(taContLine);
    multi.AddTakeoffPoint(false, 1, 1);
    // The total covers both clicks, so a size check in both modes would give 2 and fail.
    EXPECT_EQ(host.sizeChecks, 1);
}

} // namespace
