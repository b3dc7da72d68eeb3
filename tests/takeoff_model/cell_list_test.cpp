/*
 * Exercises a list of cell lines in which one cell can be current, with its settings held in a
 * parsed record and its points in a list of its own. Looking up a reference or setting an index
 * loads the record, and setters change it and bring the stored line up to date. Most risk lies in
 * keeping index, record, line and point list in step, so the tests rename, delete, purge and copy
 * cells and then read the lines again. Lines with an unnormalised number reveal a rewrite that
 * should not have happened.
 */
#include "takeoff_model/cell_list.h"

#include "takeoff_model/model_exceptions.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zorvex;

namespace {

// A cell line of the given reference and takeoff kind with a deliberately unnormalised number,
// so that a rewrite of the line shows.
QString cellLine(const QString& ref, int tabletAction, const QString& scale = QStringLiteral("1:50"))
{
    // Counted from 0, the takeoff kind lands in field 5, the scale in field 10 and the factor in
    // field 11. The list writes the factor 600.0 as 600, which is the difference the tests look
    // for.
    return ref
        + QStringLiteral("=0,0,0,0,255,%1,0,0,4,0,%2,600.0,2,RFU,,,-1.000,,,,,,0,,0,0,0,1,,1,3,1,FF,,0,0,0,1,0,0,,0,4")
              .arg(tabletAction)
              .arg(scale);
}

void expectCellRefError(const std::function<void()>& call, const QString& message)
{
    try {
        // The whole message is compared. An exception of another type is not caught here and fails
        // the test.
        call();
        ADD_FAILURE() << "no exception";
    } catch (const eCellRefException& e) {
        EXPECT_EQ(e.message(), message);
    }
}

} // namespace

TEST(CellList, FindsCellsWithoutRegardToCase)
{
    TKroCellListOS list;
    EXPECT_EQ(list.FindCellInfo(QStringLiteral("A1")), -1);
    EXPECT_EQ(list.CellIndex(), -1);
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.AddLine(cellLine(QStringLiteral("B2"), taArea));
    list.PointListAt(1)->AddPoint(daMove, { 1, 1 });
    EXPECT_EQ(list.FindCellInfo(QStringLiteral("b2")), 1);
    EXPECT_EQ(list.CellRef(), "B2");
    EXPECT_EQ(list.TabletAction(), taArea);
    EXPECT_EQ(list.pointlist(), list.PointListAt(1));
    // The cursor of the point list is left alone by a lookup.
    EXPECT_EQ(list.pointlist()->Index(), -1);
}

TEST(CellList, AFailedLookupLeavesNoPointListOfAnotherCell)
{
    TKroCellListOS list;
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.FindCellInfo(QStringLiteral("A1"));
    ASSERT_NE(list.pointlist(), nullptr);
    EXPECT_EQ(list.FindCellInfo(QStringLiteral("Z99")), -1);
    // After a failed lookup no cell is current, so the point list and the line are gone at once.
    // If the list of A1 stayed reachable, points meant for Z99 would end up in A1.
    EXPECT_EQ(list.pointlist(), nullptr);
    EXPECT_EQ(list.CellString(), "");
    // The record still answers with its last values.
    EXPECT_EQ(list.Scale(), "1:50");
    // A setter without a current cell rewrites no line.
    list.SetScale(QStringLiteral("1:100"));
    EXPECT_EQ(list.Strings(0), cellLine(QStringLiteral("A1"), taCount));
}

TEST(CellList, CellIndexRange)
{
    TKroCellListOS list;
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.PointListAt(0)->AddPoint(daPoint, { 5, 5 });
    list.SetCellIndex(0);
    // Choosing a cell by index puts the cursor of its points on the first point, while the lookup
    // by reference in the first test left it at -1.
    EXPECT_EQ(list.pointlist()->Index(), 0);
    expectCellRefError([&] { list.SetCellIndex(1); }, QStringLiteral("Invalid Cell List index: 1"));
    expectCellRefError([&] { list.SetCellIndex(-2); }, QStringLiteral("Invalid Cell List index: -2"));
    expectCellRefError([&] { list.Delete(3); }, QStringLiteral("Invalid Cell List index: 3"));
    // The index -1 is accepted and means no current cell, whereas -2 and the line count are
    // refused. Reading the current record then fails with a message of its own.
    list.SetCellIndex(-1);
    EXPECT_EQ(list.CellIndex(), -1);
    EXPECT_EQ(list.pointlist(), nullptr);
    expectCellRefError([&] { list.extractCellInfo(); }, QStringLiteral("Sheet List entry does not exist"));
}

TEST(CellList, ANewCellTakesTheCurrentCellsSettings)
{
    TKroCellListOS list;
    list.newCellInfo(QStringLiteral("C4"));
    list.SetTabletAction(taArea);
    list.SetLineColor(0x00FF00);
    list.SetStyle(6);
    list.setScaleInfo(2, QStringLiteral("1:20"), 20);
    list.setZoomInfo(10.5, 11.5, 2.5);
    list.pointlist()->AddPoint(daMove, { 1, 1 });

    list.newCellInfo(QStringLiteral("C5"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.CellIndex(), 1);
    EXPECT_EQ(list.CellRef(), "C5");
    // The takeoff kind and the points do not carry over from C4, since they describe what was
    // measured there. Scale, style, colour and zoom do.
    EXPECT_EQ(list.TabletAction(), taNone);
    EXPECT_EQ(list.LineColor(), 0x00FF00u);
    EXPECT_EQ(list.Style(), 6);
    EXPECT_EQ(list.Scale(), "1:20");
    EXPECT_EQ(list.Factor(), 20);
    EXPECT_EQ(list.Units(), 2);
    EXPECT_EQ(list.Zoom(), 2.5);
    // Halves go to the even neighbour.
    EXPECT_EQ(list.ZoomOrigin(), QPoint(10, 12));
    ASSERT_NE(list.pointlist(), nullptr);
    EXPECT_EQ(list.pointlist()->Count(), 0);
    EXPECT_NE(list.pointlist(), list.PointListAt(0));
}

TEST(CellList, SettersRewriteTheLineOnlyOnAChange)
{
    TKroCellListOS list;
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.SetCellIndex(0);
    const QString stored = list.Strings(0);
    // The record already holds these values, so nothing may be written. A rewrite would turn 600.0
    // into 600 and change the line.
    list.SetLineColor(255);
    list.SetScale(QStringLiteral("1:50"));
    list.SetFactor(600);
    EXPECT_EQ(list.Strings(0), stored);

    list.SetLineColor(0x00FF00);
    list.SetFactor(601);
    EXPECT_NE(list.Strings(0), stored);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(0))[11], "601");

    // These three always rewrite.
    list.SetCellString(stored);
    // The stored text put back above contains 600.0 again, so the 600 found below proves that this
    // call wrote the line.
    list.SetShowColors(true);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(0))[11], "600");

    // A comma in a scale name would split the stored line.
    list.SetScale(QStringLiteral("1,5"));
    EXPECT_EQ(list.Scale(), "1 5");
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(0)).size(), 43);
}

TEST(CellList, TabletListMarksStyleEditsOnly)
{
    TKroCellList list;
    list.newCellInfo(QStringLiteral("A1"));
    list.SetStyleModified(false);
    // Setting a value that is already there does not count as a style edit; the width raised by
    // one does.
    list.SetLineColor(list.LineColor());
    list.SetFillStyle(list.FillStyle());
    EXPECT_FALSE(list.StyleModified());
    list.SetLineWidth(list.LineWidth() + 1);
    EXPECT_TRUE(list.StyleModified());

    list.SetDrawingIndex(4);
    EXPECT_EQ(list.GetDrawingIndex(), 4);
    list.SetCellRef(QString());
    // With an empty reference the drawing index is not changed: the 9 is ignored and 4 remains.
    // The line itself can still be found under the empty reference, as the check after it shows.
    list.SetDrawingIndex(9);
    EXPECT_EQ(list.GetDrawingIndex(), 4);
    EXPECT_EQ(list.getCellInfo(QStringLiteral("")), list.PointListAt(0));
    EXPECT_EQ(list.getCellInfo(QStringLiteral("Q1")), nullptr);
}

TEST(CellList, PurgePhantomsKeepsTheCurrentCell)
{
    // Lines named ** and lines without a takeoff kind are removed, which leaves only A1. If the
    // current cell is removed, the nearest remaining cell before it becomes current, so both 1 and
    // 2 end at 0. With no current cell it stays -1.
    const struct {
        int current;
        int currentAfter;
    } cases[] = { { 0, 0 }, { 2, 0 }, { 1, 0 }, { -1, -1 } };
    for (const auto& c : cases) {
        TKroCellListOS list;
        list.AddLine(cellLine(QStringLiteral("A1"), taCount));
        list.AddLine(cellLine(QStringLiteral("**"), taCount));
        list.AddLine(cellLine(QStringLiteral("B2"), taNone));
        list.SetCellIndex(c.current);
        list.PurgePhantoms();
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Names(0), "A1");
        EXPECT_EQ(list.CellIndex(), c.currentAfter) << c.current;
    }
    TKroCellListOS firstRemoved;
    firstRemoved.AddLine(cellLine(QStringLiteral("**"), taCount));
    firstRemoved.AddLine(cellLine(QStringLiteral("C3"), taArea));
    // Here no cell remains before the removed one, so the index becomes -1 although C3 is still in
    // the list.
    firstRemoved.SetCellIndex(0);
    firstRemoved.PurgePhantoms();
    EXPECT_EQ(firstRemoved.CellIndex(), -1);
    EXPECT_EQ(firstRemoved.pointlist(), nullptr);
}

TEST(CellList, DeletingTheCurrentCellLeavesNoStaleRecord)
{
    TKroCellListOS list;
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.AddLine(cellLine(QStringLiteral("B2"), taArea));
    list.AddLine(cellLine(QStringLiteral("C3"), taArea));
    list.SetCellIndex(1);
    list.Delete(1);
    EXPECT_EQ(list.CellIndex(), -1);
    EXPECT_EQ(list.pointlist(), nullptr);
    // A setter afterwards must not write the deleted cell over the cell now at its index.
    list.SetFactor(1);
    EXPECT_EQ(list.Strings(1), cellLine(QStringLiteral("C3"), taArea));

    list.SetCellIndex(1);
    TKroPointList* points = list.pointlist();
    list.Delete(0);
    EXPECT_EQ(list.CellIndex(), 0);
    EXPECT_EQ(list.CellRef(), "C3");
    EXPECT_EQ(list.pointlist(), points);
    list.SetFactor(2);
    EXPECT_TRUE(list.Strings(0).startsWith(QStringLiteral("C3=")));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.pointlist(), nullptr);
}

TEST(CellList, AddCellCopiesSettingsAndPointsOfAnotherList)
{
    TKroCellListOS source;
    source.newCellInfo(QStringLiteral("A1"));
    source.SetTabletAction(taContLine);
    source.setScaleInfo(1, QStringLiteral("1/4\""), 48);
    source.pointlist()->AddPoint(daMove, { 1, 2 });
    source.pointlist()->AddPoint(daLine, { 3, 4 });

    TKroCellListOS target;
    target.newCellInfo(QStringLiteral("X1"));
    target.AddCell(source, QStringLiteral("D7"));
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(target.CellRef(), "D7");
    EXPECT_EQ(target.Names(1), "D7");
    EXPECT_EQ(target.TabletAction(), taContLine);
    EXPECT_EQ(target.Scale(), "1/4\"");
    // The new line owns its copy of the points.
    EXPECT_EQ(target.PointListAt(1), target.pointlist());
    EXPECT_EQ(target.pointlist()->Lines(), source.pointlist()->Lines());
    // Points added to the source after the copy must not appear in the target, so its count stays
    // 2.
    source.pointlist()->AddPoint(daClose, { 0, 0 });
    EXPECT_EQ(target.pointlist()->Count(), 2);
    EXPECT_EQ(test::fieldsAfterKey(target.Strings(1))[5], "3");

    expectCellRefError([&] { target.AddCell(target, QStringLiteral("E1")); },
        QStringLiteral("Can not addCell within the same TKroCustomCellList"));
}

TEST(CellList, SetpointlistHandsOverOwnership)
{
    TKroCellListOS list;
    list.newCellInfo(QStringLiteral("A1"));
    // The raw pointer is kept because the unique pointer is empty after the move. It lets the test
    // check that the list took over this very object and did not copy it.
    auto replacement = std::make_unique<TKroPointList>();
    replacement->AddPoint(daPoint, { 7, 7 });
    TKroPointList* raw = replacement.get();
    list.Setpointlist(std::move(replacement));
    EXPECT_EQ(list.pointlist(), raw);
    EXPECT_EQ(list.PointListAt(0), raw);

    list.SetCellIndex(-1);
    // Without a current cell there is no line to attach the new points to, and the list of A1 must
    // not be replaced.
    list.Setpointlist(std::make_unique<TKroPointList>());
    EXPECT_EQ(list.PointListAt(0), raw);
}

TEST(CellList, BoundsFromThePoints)
{
    TKroCellListOS list;
    list.newCellInfo(QStringLiteral("A1"));
    list.pointlist()->AddPoint(daMove, { 10, 20 });
    list.pointlist()->AddPoint(daLine, { -5, 40 });
    list.updateMinMax();
    EXPECT_EQ(list.MinX(), -5);
    EXPECT_EQ(list.MaxX(), 10);
    EXPECT_EQ(list.MinY(), 20);
    EXPECT_EQ(list.MaxY(), 40);
    // The line stores both x bounds first and then both y bounds.
    EXPECT_EQ(test::fieldsAfterKey(list.CellString()).mid(0, 4), (QStringList { "-5", "10", "20", "40" }));
}

TEST(CellList, LayerAndViewSettingsOfTheCurrentCell)
{
    TKroCellListOS list;
    list.newCellInfo(QStringLiteral("A1"));
    list.setCADInfo(false, true, QStringLiteral("1"));
    // The layers start as the single digit "1", so the places up to layer 9 are filled as visible.
    // Layer 9 is the second bit of the second byte, which gives 11111111 10111111, or FFBF.
    list.setLayerVisible(9, false);
    EXPECT_FALSE(list.getLayerVisible(9));
    EXPECT_TRUE(list.getLayerVisible(10));
    EXPECT_EQ(test::fieldsAfterKey(list.CellString())[32], "FFBF");
    list.setSnapInfo(45, 3, true);
    TKroCellListOS reread;
    reread.AddLine(list.CellString());
    reread.SetCellIndex(0);
    EXPECT_EQ(reread.SnapAngle(), 45);
    EXPECT_TRUE(reread.SnapObject());
    EXPECT_FALSE(reread.ShowColors());
    EXPECT_FALSE(reread.getLayerVisible(9));
    EXPECT_TRUE(reread.getLayerVisible(12));
    // The list holds one line, so IsEmpty does not go by the number of lines; this cell has no
    // points.
    EXPECT_TRUE(reread.IsEmpty());
}

namespace {

// The first line keyed Ref as a plain walk over the lines finds it: what the lookups must answer.
int scannedLine(const TKroCustomCellList& list, const QString& ref)
{
    // Uses only Count and Names, so it gives an answer independent of the lookups under test. With
    // A1 and a1 both present, the lower index wins.
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Names(i).compare(ref, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TEST(CellList, LookupsFollowEveryChangeOfTheLines)
{
    // Holds pairs that differ only in case, one of them outside ASCII, as well as the purge name
    // ** and the empty reference. References absent at a given step must give -1.
    const QStringList refs = { "A1", "a1", "B2", "C3", "D4", "Z9", "ÄX1", "äx1", "**", "" };
    TKroCellListOS list;
    // The steps share one list and build on each other, so their order matters: the rename back,
    // for example, needs the cell that the rename before it made current.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        { "load", [&] {
             list.AddLine(cellLine(QStringLiteral("A1"), taCount));
             list.AddLine(cellLine(QStringLiteral("b2"), taArea));
             list.AddLine(cellLine(QStringLiteral("a1"), taArea));
             list.AddLine(cellLine(QStringLiteral("ÄX1"), taArea));
         } },
        { "new cell", [&] { list.newCellInfo(QStringLiteral("C3")); } },
        { "rename the current cell", [&] {
             list.FindCellInfo(QStringLiteral("A1"));
             list.SetCellRef(QStringLiteral("D4"));
         } },
        { "rename it back", [&] { list.SetCellRef(QStringLiteral("a1")); } },
        { "replace the current line", [&] {
             list.SetCellIndex(1);
             list.SetCellString(cellLine(QStringLiteral("Z9"), taCount));
         } },
        { "delete before the current", [&] { list.Delete(0); } },
        { "delete the current", [&] { list.Delete(list.CellIndex()); } },
        { "copy a cell in", [&] {
             TKroCellListOS other;
             other.newCellInfo(QStringLiteral("Q1"));
             list.AddCell(other, QStringLiteral("B2"));
         } },
        { "purge", [&] {
             list.AddLine(cellLine(QStringLiteral("**"), taCount));
             list.AddLine(cellLine(QStringLiteral("D4"), taNone));
             list.AddLine(cellLine(QStringLiteral("äx1"), taArea));
             list.SetCellIndex(0);
             list.PurgePhantoms();
         } },
        { "clear", [&] { list.Clear(); } },
        { "load again", [&] {
             list.AddLine(cellLine(QStringLiteral("C3"), taCount));
             list.AddLine(cellLine(QStringLiteral("c3"), taCount));
         } },
    };
    for (const auto& step : steps) {
        step.change();
        for (const QString& ref : refs) {
            const int expected = scannedLine(list, ref);
            EXPECT_EQ(list.IndexOfCell(ref), expected) << step.what << ": " << qPrintable(ref);
            // FindCellInfo changes the current cell or clears it. The index is put back because
            // later steps, such as deleting the current cell, depend on where the last step left
            // it.
            const int current = list.CellIndex();
            EXPECT_EQ(list.FindCellInfo(ref), expected) << step.what << ": " << qPrintable(ref);
            if (expected >= 0) {
                EXPECT_EQ(list.CellRef(), list.Names(expected)) << step.what;
            }
            list.SetCellIndex(current);
        }
    }
}

TEST(CellList, TheLineIsWrittenOnceButReadsAlwaysCurrent)
{
    TKroCellListOS list;
    list.AddLine(cellLine(QStringLiteral("A1"), taCount));
    list.newCellInfo(QStringLiteral("B2"));
    list.SetTabletAction(taArea);
    list.setScaleInfo(2, QStringLiteral("1:20"), 20);
    // From here on each read follows a setter directly, so a line that is written late must be
    // brought up to date by the read itself. Strings, CellString, CellInfo and Names are tried in
    // turn.
    list.SetMinX(5);
    // Every way of reading the line sees what the setters did.
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1)).mid(0, 1), QStringList { "5" });
    list.SetMaxX(6);
    EXPECT_EQ(test::fieldsAfterKey(list.CellString())[1], "6");
    list.SetMinY(7);
    EXPECT_EQ(test::fieldsAfterKey(list.CellInfo().MakeCellInfoString(4))[2], "7");
    list.SetMaxY(8);
    EXPECT_EQ(list.Names(1), "B2");
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[3], "8");

    // Switching cells writes the cell left behind; parsing the current line again reads it back.
    list.SetFactor(21);
    list.SetCellIndex(0);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[11], "21");
    list.SetCellIndex(1);
    list.SetUnits(3);
    // The record is parsed again from its line, so the pending change has to be written first.
    // Otherwise the units would fall back from 3 to the 2 set earlier.
    list.extractCellInfo();
    EXPECT_EQ(list.Units(), 3);
    list.SetUnits(1);
    EXPECT_EQ(list.FindCellInfo(QStringLiteral("a1")), 0);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[29], "1");

    // A record written directly is not the line: the setter's change before it is, the direct
    // write is not, until the next setter.
    list.SetCellIndex(1);
    list.SetRounding(2);
    // Asking for the record writes the pending rounding of 2 before handing it out. The 3 goes
    // into the record alone, and even leaving the cell does not carry it into the line.
    list.CellInfo().Rounding = 3;
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[9], "2");
    list.SetCellIndex(0);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[9], "2");

    // Copying another list's record does not rewrite the line either.
    TKroCellListOS other;
    other.newCellInfo(QStringLiteral("Q1"));
    other.SetFactor(99);
    list.SetCellIndex(1);
    list.SetFactor(22);
    // The pending factor 22 must reach the line before the record is overwritten with that of Q1.
    // Factor 99 and the name Q1 stay out of the line.
    list.Assign(other);
    EXPECT_EQ(test::fieldsAfterKey(list.Strings(1))[11], "22");
    EXPECT_EQ(list.Names(1), "B2");
}
