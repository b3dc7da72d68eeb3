/*
 * Reads takeoff cells from their text form, writes them back, and looks cells up by worksheet
 * reference. Append and Load turn a text into drawings, cells and points, and compressDrawing
 * writes the current cell, so many tests compare text with text or one snapshot with another. The
 * current drawing and its current cell are shared state: setters and lookups act on them, so the
 * order of the calls in a test matters. The last tests query cells spread over three drawings and
 * push a cell's settings into the engine.
 */
#include "takeoff_model/adv_draw_list_os.h"

#include "takeoff_model/model_exceptions.h"

#include "engine_test_support.h"
#include "model_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The content is compared whole with what compressDrawing writes, so the line endings in the
// stored data are part of the expectation.
QString fixture(const QString& name)
{
    return QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/") + name)));
}

// A version-4 cell line (after "2,") keyed Ref, of takeoff kind Kind, linked to drawing Index.
QString cellText(const QString& ref, int kind, int index, const QString& scale = QStringLiteral("1:100"))
{
    // Each arg call replaces the lowest-numbered marker still present, so the calls must stay in
    // the order kind, scale, index.
    return ref
        + QStringLiteral(
            "=120,560,340,340,255,%1,0,0,4,0,%2,100,2,RFU,,,-1.000,,,,,,0,,0,0,%3,1,,2,3,1,80,,0,0,0,1,0,0,,0,4")
              .arg(kind)
              .arg(scale)
              .arg(index);
}

// A version-1 cell line naming its drawing by path and page.
QString oldCellText(const QString& ref, const QString& path, int page)
{
    // The path is the 14th field. Padding with empty fields up to 24 puts the page in the 25th.
    QStringList fields = { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("255"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5"),
        QStringLiteral("0"), QStringLiteral("1/4\""), QStringLiteral("48"), QStringLiteral("2"), path };
    while (fields.size() < 24)
        fields.append(QString());
    fields.append(QString::number(page));
    return ref + u'=' + fields.join(u',');
}

// Everything a cell text may change: drawings, paths, every cell and every point.
QString snapshot(TKroAdvDrawListOS& engine)
{
    // The index of the current drawing is included, so a refused text that merely moved the
    // selection would show as a difference.
    TKroDrawingListOS& list = engine.DrawingListOS();
    QString s = list.PathData() + QStringLiteral("#") + QString::number(list.DrawingIndex()) + CRLF;
    for (int d = 0; d < list.DrawingCount(); ++d) {
        s += list.getDrawingInfo(d);
        // A drawing may have no cell list, in which case its information alone is recorded.
        if (const TKroCellListOS* cells = list.getCells(d)) {
            for (int c = 0; c < cells->Count(); ++c)
                s += cells->Strings(c) + CRLF + cells->PointListAt(c)->Text();
        }
    }
    return s;
}

class CellText : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it creates the drawing that stays; only its cells are
        // cleared afterwards.
        test::EngineTest::SetUp();
        // The fixture's cell A1 is not wanted here: start from one drawing without cells.
        engine.DrawingListOS().ClearCellLists();
    }
};

} // namespace

// A stored text must come back character for character, because the written form is what is read
// again next time. Sheet name and dollar signs are dropped from the reference: Sheet1!$C$5 becomes
// C5.
TEST_F(CellText, ACellTextReadsIntoItsCellAndWritesBackTheSame)
{
    const QString text = fixture(QStringLiteral("cell_c5.txt"));
    engine.SetFactor(100);
    engine.Append(text, QStringLiteral("Sheet1!$C$5"));
    const TKroCellListOS* cells = engine.DrawingListOS().celllist();
    ASSERT_EQ(cells->Count(), 1);
    EXPECT_EQ(cells->CellRef(), "C5");
    EXPECT_EQ(cells->TabletAction(), taContLine);
    // Each stored line is an action code followed by x and y, here a move and then a line.
    EXPECT_EQ(engine.CurrentList()->Lines(), QStringList({ "1,120,340", "3,560,340" }));
    EXPECT_EQ(engine.Version, 4);
    EXPECT_EQ(engine.compressDrawing(), text);

    // Appending it again refills the same cell; appending it to D7 files it under D7.
    engine.Append(text, QStringLiteral("Sheet1!$C$5"));
    EXPECT_EQ(cells->Count(), 1);
    EXPECT_EQ(engine.CurrentList()->Count(), 2);
    // The reference handed to Append wins over the key inside the text, so the same text makes a
    // second cell and the written line starts with D7.
    engine.Append(text, QStringLiteral("D7"));
    ASSERT_EQ(cells->Count(), 2);
    EXPECT_EQ(cells->CellRef(), "D7");
    EXPECT_TRUE(engine.compressDrawing().contains(QStringLiteral("\r\n2,D7=120,560,")));
    EXPECT_EQ(cells->Names(0), "C5");

    // While the lists are being reloaded every cell text becomes a new cell.
    engine.ListCleared = true;
    // C5 is already in the list, yet the count goes from 2 to 3 because the existing cell is not
    // looked up in this state.
    engine.Append(text, QStringLiteral("Sheet1!$C$5"));
    EXPECT_EQ(cells->Count(), 3);
}

TEST_F(CellText, TheHeaderFactorIsTheCellsWhateverTheEngineHeld)
{
    // Reading a text sets no factor on the engine: the header must still carry the cell's 100.
    const QString text = fixture(QStringLiteral("cell_c5.txt"));
    // Zero stands for an engine with no factor yet and 48 for one left over from another cell;
    // neither may reach the header. The second pass refills the same C5.
    for (const double own : { 0.0, 48.0 }) {
        engine.SetFactor(own);
        engine.Append(text, QStringLiteral("Sheet1!$C$5"));
        EXPECT_EQ(engine.compressDrawing(), text) << own;
    }
}

TEST_F(CellText, AnEmptyTextRemovesTheCell)
{
    engine.Append(fixture(QStringLiteral("cell_c5.txt")), QStringLiteral("C5"));
    // Removing a cell that is not there changes nothing and creates nothing; C5 stays until its
    // own reference comes with an empty text.
    engine.Append(QString(), QStringLiteral("Sheet1!$D$9"));
    EXPECT_EQ(engine.DrawingListOS().celllist()->Count(), 1);
    engine.Append(QString(), QStringLiteral("Sheet1!$C$5"));
    EXPECT_EQ(engine.DrawingListOS().celllist()->Count(), 0);
}

// Append checks the whole text before it changes the project, so a bad last line leaves no trace
// of the good lines before it. The message gives the reference without its sheet, the line number,
// the number of lines and the offending line.
TEST_F(CellText, AMalformedTextIsRefusedWhole)
{
    // A cell is in place beforehand, so damage to existing data would show in the snapshot as well
    // as additions.
    engine.Append(fixture(QStringLiteral("cell_c5.txt")), QStringLiteral("C5"));
    const QString before = snapshot(engine);
    struct Case {
        QString text;
        QString message;
    };
    // The header holds units 2, scale 1:100, factor 100, version 4 and the closing OS mark.
    const QString header = QStringLiteral("1,=2,1:100,100,4,OS");
    const Case cases[] = {
        { header + CRLF + QStringLiteral("3,1,120,340") + CRLF,
            QStringLiteral("Invalid drawing format in cell C5 on line 2 of 2 - \"3,1,120,340\".") },
        // A good group first: nothing of it may stay either.
        { header + CRLF + QStringLiteral("2,") + cellText(QStringLiteral("E1"), 2, 0) + CRLF + QStringLiteral("3,2,1,1")
                + CRLF + CRLF + QStringLiteral("garbage") + CRLF,
            QStringLiteral("Invalid drawing format in cell C5 on line 5 of 5 - \"garbage\".") },
    };
    for (const Case& c : cases) {
        try {
            engine.Append(c.text, QStringLiteral("Sheet1!$C$5"));
            ADD_FAILURE() << "accepted";
        } catch (const eDrawListException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(snapshot(engine), before);
    }
    // Load refuses before it empties anything.
    EXPECT_THROW(engine.Load(cases[0].text), eDrawListException);
    EXPECT_EQ(snapshot(engine), before);
}

TEST_F(CellText, ScaleTextsAndBlankLinesAreNoTakeoff)
{
    const QString before = snapshot(engine);
    // The point line after the scale would be malformed in a takeoff text, but a text that starts
    // with Scale= is passed over as a whole without an exception.
    engine.Append(QStringLiteral("Scale=1/4\"\r\n3,1,1\r\n"), QStringLiteral("C5"));
    EXPECT_EQ(snapshot(engine), before);
    // Blank lines are neither an error nor a new cell.
    engine.Append(QStringLiteral("\r\n\r\n"), QStringLiteral("C5"));
    EXPECT_EQ(snapshot(engine), before);
}

// One text may mix groups of different versions, each read by the version in its own header. A
// version-4 cell links to a drawing by index, while a version-1 cell names a path and page, for
// which a drawing is added when the project has none.
TEST_F(CellText, GroupsCarryTheirOwnVersionAndOldTextsOnlyRecordTheirDrawing)
{
    // Both callbacks feed one counter, because reading old cells may neither ask about the loaded
    // drawing nor switch it.
    int opened = 0;
    engine.OnTestDrawingLoaded = [&](bool&, TSender) { ++opened; };
    engine.OnChangeDrawingFile = [&](TSender) { ++opened; };
    engine.SetFullDrawingFileName(QStringLiteral("C:\\Jobs\\plan.tif"), 1);
    const QString text = QStringLiteral("0,Tower|Main Street|3") + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF
        + QStringLiteral("2,") + cellText(QStringLiteral("A1"), 2, 0) + CRLF + QStringLiteral("3,2,10,10") + CRLF
        + QStringLiteral("1,=1,1/4\",48,1,OS") + CRLF + QStringLiteral("2,")
        + oldCellText(QStringLiteral("B2"), QStringLiteral("\\\\server\\share\\Old Jobs\\plan A.tif"), 3) + CRLF
        + QStringLiteral("3,2,20,20") + CRLF + QStringLiteral("2,")
        + oldCellText(QStringLiteral("B3"), QStringLiteral("\\\\server\\share\\Old Jobs\\plan A.tif"), 3) + CRLF;
    engine.Load(text);
    EXPECT_EQ(engine.Job, "Tower");
    EXPECT_EQ(engine.Location, "Main Street");
    // The version is that of the first group, as the version-1 header further down was not
    // reached.
    EXPECT_EQ(engine.Version, 4);
    EXPECT_EQ(engine.SRC(), "");
    TKroDrawingListOS& list = engine.DrawingListOS();
    // Load emptied the project: the version-4 cell names drawing 0, which is gone, and reading stops.
    EXPECT_EQ(list.DrawingCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Missing Information");

    // Appended to a project that has drawing 0, both groups are read.
    messages.clear();
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    // With an empty reference each cell keeps the key from its own line, here A1, B2 and B3.
    engine.Append(text, QString());
    // B2 and B3 name the same path and page, so they share one added drawing: one before, two
    // after.
    ASSERT_EQ(list.DrawingCount(), 2);
    EXPECT_EQ(list.getCellCount(0), 1);
    EXPECT_EQ(list.getFullDrawingFileName(1), "\\\\server\\share\\Old Jobs\\plan A.tif, Page 3");
    EXPECT_EQ(list.getCellCount(1), 2);
    EXPECT_EQ(list.getCells(1)->Names(0), "B2");
    EXPECT_EQ(list.getCells(1)->PointListAt(0)->Lines(), QStringList({ "2,20,20" }));
    EXPECT_TRUE(messages.empty());
    // The engine now holds the version of the last group read.
    EXPECT_EQ(engine.Version, 1);
    // Recorded only: nothing was loaded, and the loaded file is still the one the window had.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(engine.FullDrawingFileName(), "C:\\Jobs\\plan.tif");
    // Written back, an old cell carries the version-4 link to its drawing.
    list.SetDrawingNo(1);
    list.celllist()->SetCellIndex(0);
    const QString written = engine.compressDrawing();
    EXPECT_TRUE(written.startsWith(QStringLiteral("1,=1,1/4\",")));
    EXPECT_TRUE(written.contains(QStringLiteral(",4,OS\r\n2,B2=")));
    TKroCellInfoOS cell;
    // The second line of the text is the cell line, and mid(2) drops its leading "2," because the
    // cell parser starts at the reference.
    cell.ExtractFromString(4, written.split(CRLF)[1].mid(2));
    EXPECT_EQ(cell.DrawingIndex, 1);
}

// The header then has six fields where five are usual. Counted from the front, the version would
// come out as 1 and the cell line would be read in the old layout; the version is the field just
// before OS, 4.
TEST_F(CellText, AFactorWithADecimalCommaDoesNotShiftTheVersion)
{
    // Written by a program that used the locale's decimal comma: the factor 3,1 is two fields.
    const QString text = QStringLiteral("1,=1,1/4\",3,1,4,OS") + CRLF + QStringLiteral("2,")
        + cellText(QStringLiteral("A1"), 2, 0) + CRLF;
    engine.Append(text, QStringLiteral("A1"));
    EXPECT_EQ(engine.Version, 4);
    EXPECT_EQ(engine.DrawingListOS().DrawingCount(), 1);
    EXPECT_EQ(engine.DrawingListOS().getCellCount(0), 1);
}

// A1 links to drawing 5 in a project that has only drawing 0. Reading stops there, so the valid A2
// after it is not stored either.
TEST_F(CellText, AMissingDrawingIsReportedOncePerProject)
{
    const QString text = QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF + QStringLiteral("2,")
        + cellText(QStringLiteral("A1"), 2, 5) + CRLF + QStringLiteral("2,") + cellText(QStringLiteral("A2"), 2, 0)
        + CRLF;
    engine.Append(text, QStringLiteral("Sheet1!$A$1"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Missing Information");
    // The message carries the reference as it was passed in, with sheet and dollar signs.
    EXPECT_EQ(messages[0].text,
        "The default cell containing drawing information appears to be missing. Zorvex is unable to correctly "
        "process takeoff cell Sheet1!$A$1.");
    EXPECT_EQ(messages[0].type, mtError);
    // Reading stopped at the first cell.
    EXPECT_EQ(engine.DrawingListOS().getCellCount(0), 0);
    // The same fault in the same project stays silent, so a sheet full of broken cells does not
    // raise one box after another.
    engine.Append(text, QStringLiteral("Sheet1!$A$1"));
    EXPECT_EQ(messages.size(), 1u);
    // Empty starts a new project and with it a new report. Drawing 0 is gone too, but A1 comes
    // first and is the cell that triggers the message.
    engine.Empty();
    engine.Append(text, QStringLiteral("Sheet1!$A$1"));
    EXPECT_EQ(messages.size(), 2u);
}

// A factor of 3.1 written with a comma would split into two fields. An engine without a drawing
// writes nothing at all.
TEST_F(CellText, TheHeaderCarriesTheFactorWithAPoint)
{
    TKroAdvDrawListOS fresh;
    EXPECT_EQ(fresh.compressDrawing(), "");
    // The comma locale holds until the end of the test, so it covers the writing below.
    test::ScopedCommaLocale comma;
    // The drawing has no cell here, so the text is the header alone: units and scale come from the
    // drawing and the factor from the engine.
    engine.DrawingListOS().SetUnits(1);
    engine.DrawingListOS().SetScale(QStringLiteral("1/4\""));
    engine.SetFactor(3.1);
    EXPECT_EQ(engine.compressDrawing(), "1,=1,1/4\",3.1,4,OS\r\n");
}

namespace {

// Three drawings: C:\Jobs\A.tif (page 1) holding A1, B.pdf (page 2) holding B1 and an area cell C1
// in C:\Jobs\C.dwg (page 0).
class Addressing : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TKroDrawingListOS& list = engine.DrawingListOS();
        // Dropping the base fixture's drawing makes the three added below take the indexes 0, 1
        // and 2.
        list.Empty();
        list.AddDrawing(QStringLiteral("C:\\Jobs\\A.tif"), 1, 4, 4);
        list.setDescription(0, QStringLiteral("Ground floor"));
        list.celllist()->newCellInfo(QStringLiteral("A1"));
        list.AddDrawing(QStringLiteral("C:\\Jobs\\B.pdf"), 2, 4, 4);
        // Each AddDrawing makes its drawing current, so the setters and new cells that follow
        // belong to that drawing until the next one is added.
        list.SetRotation(9000);
        list.celllist()->newCellInfo(QStringLiteral("B1"));
        list.AddDrawing(QStringLiteral("C:\\Jobs\\C.dwg"), 0, 4, 4);
        list.SetScale(QStringLiteral("1/8\""));
        list.celllist()->newCellInfo(QStringLiteral("C1"));
        list.celllist()->SetTabletAction(taArea);
        // The cell's scale differs from the 1/8" of its drawing, so a query shows which of the two
        // it reports.
        list.celllist()->setScaleInfo(1, QStringLiteral("1/4\""), 48);
        list.celllist()->SetLineColor(0xFF00);
        // The tests start on the first drawing, which makes B1 and C1 cells of drawings that are
        // not current.
        list.SetDrawingNo(0);
    }
};

} // namespace

// ChangeSRC looks through the drawings for the cell and makes the one holding it current. A
// reference found nowhere becomes a new cell of the current drawing, so Z9 lands next to C1 in
// drawing 2.
TEST_F(Addressing, ChangeSRCSelectsTheHoldingDrawingOrCreatesTheCell)
{
    TKroDrawingListOS& list = engine.DrawingListOS();
    engine.ChangeSRC(QStringLiteral("Plan!$C$1"));
    EXPECT_EQ(list.DrawingIndex(), 2);
    EXPECT_EQ(list.celllist()->CellRef(), "C1");
    engine.ChangeSRC(QStringLiteral("Plan!$Z$9"));
    EXPECT_EQ(list.DrawingIndex(), 2);
    EXPECT_EQ(list.getCellCount(2), 2);
    EXPECT_EQ(list.celllist()->CellRef(), "Z9");
    EXPECT_EQ(list.celllist()->GetDrawingIndex(), 2);
    EXPECT_EQ(list.DrawingCount(), 3);

    // Without a current drawing "**" changes nothing; another new cell is filed under the loaded file.
    list.SetDrawingIndex(-1);
    engine.ChangeSRC(QStringLiteral("**"));
    EXPECT_EQ(list.DrawingCount(), 3);
    EXPECT_EQ(list.DrawingIndex(), -1);
    engine.SetFullDrawingFileName(QStringLiteral("D:\\New\\D.tif"), 4);
    // No drawing is current and Q1 exists nowhere, so a fourth drawing is added from the loaded
    // path and page, and the new cell links to index 3.
    engine.ChangeSRC(QStringLiteral("Plan!$Q$1"));
    ASSERT_EQ(list.DrawingCount(), 4);
    EXPECT_EQ(list.getFullDrawingFileName(3), "D:\\New\\D.tif, Page 4");
    EXPECT_EQ(list.ViewerVersion(), 2);
    EXPECT_EQ(list.celllist()->CellRef(), "Q1");
    EXPECT_EQ(list.celllist()->GetDrawingIndex(), 3);
}

// The queries differ in where they look. IsNewCell knows only the current drawing, so it calls C1
// new, while get_CellInfo, get_ScaleInfo and getFileInfo find cells in other drawings too.
TEST_F(Addressing, CellQueries)
{
    EXPECT_TRUE(engine.IsNewCell(QString()));
    EXPECT_FALSE(engine.IsNewCell(QStringLiteral("S!$A$1")));
    EXPECT_TRUE(engine.IsNewCell(QStringLiteral("S!$C$1")));

    const TKroCellInfoSummary area = engine.get_CellInfo(QStringLiteral("S!$C$1"));
    EXPECT_FALSE(area.NewCell);
    EXPECT_EQ(area.Drawing_Index, 2);
    EXPECT_EQ(area.CellType, "Area");
    EXPECT_EQ(area.Scale, "1/4\"");
    EXPECT_EQ(area.LineColor, 0xFF00u);
    EXPECT_EQ(area.DwgFileName, "C:\\Jobs\\C.dwg, Page 0");
    EXPECT_EQ(engine.DrawingIndex(), -1);

    // An unknown cell still gets a complete answer: marked new, with index -1, type None and an
    // empty scale.
    const TKroCellInfoSummary none = engine.get_CellInfo(QStringLiteral("S!$X$1"));
    EXPECT_TRUE(none.NewCell);
    EXPECT_EQ(none.Drawing_Index, -1);
    EXPECT_EQ(none.CellType, "None");
    EXPECT_EQ(none.Scale, "");

    TKroScaleInfoSummary scale;
    // An empty reference is refused by the return value, so callers test that before they use the
    // summary.
    EXPECT_FALSE(engine.get_ScaleInfo(QString(), scale));
    ASSERT_TRUE(engine.get_ScaleInfo(QStringLiteral("S!$C$1"), scale));
    EXPECT_FALSE(scale.NewCell);
    EXPECT_EQ(scale.Scale, "1/4\"");
    EXPECT_EQ(scale.Factor, 48);
    EXPECT_EQ(scale.Units, 1);

    QString name;
    int rotation = -1, page = -1;
    engine.SetFullDrawingFileName(QStringLiteral("C:\\Jobs\\A.tif"), 1);
    engine.getFileInfo(QStringLiteral("S!$B$1"), name, rotation, page);
    EXPECT_EQ(name, "C:\\Jobs\\B.pdf, Page 2");
    EXPECT_EQ(rotation, 9000);
    EXPECT_EQ(page, 2);
    // For an unknown cell the name falls back to the loaded path without a page. Rotation and page
    // are reset to 0 and do not keep the 9000 and 2 of the call before.
    engine.getFileInfo(QStringLiteral("S!$X$1"), name, rotation, page);
    EXPECT_EQ(name, "C:\\Jobs\\A.tif");
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(page, 0);

    // This makes B.pdf the engine's drawing, so unknown cells are now answered with its name and
    // the loaded file name follows as well.
    engine.SetDrawingIndex(1);
    EXPECT_EQ(engine.ExtDrawingName(QStringLiteral("S!$A$1")), "A.tif, Page 1");
    EXPECT_EQ(engine.ExtDrawingName(QStringLiteral("S!$X$1")), "B.pdf, Page 2");
    EXPECT_EQ(engine.getFullDrawingName(QStringLiteral("S!$X$1")), "C:\\Jobs\\B.pdf, Page 2");
    EXPECT_EQ(engine.ExtDescription(QStringLiteral("S!$A$1")), "Ground floor");
    EXPECT_EQ(engine.ExtDescription(QStringLiteral("S!$X$1")), "");
    EXPECT_EQ(engine.FullDrawingFileName(), "C:\\Jobs\\B.pdf");
}

TEST_F(Addressing, ApplySettingsPushesTheCellIntoTheEngine)
{
    TKroDrawingListOS& list = engine.DrawingListOS();
    list.SetDrawingNo(2);
    // Different resolutions across and down would reveal swapped axes.
    list.SetDpiX(300);
    list.SetDpiY(150);
    TKroCellListOS* cells = list.celllist();
    cells->FindCellInfo(QStringLiteral("C1"));
    // Metric factors are divided by 100, so 50 gives 0.5 across and the separate factor of 20
    // gives 0.2 down.
    cells->setScaleInfo(2, QStringLiteral("1:50"), 50);
    cells->setRoundingInfo(3, true);
    cells->SetDualScale(true);
    cells->SetScaleY(QStringLiteral("1:20"));
    cells->SetFactorY(20);
    int changed = 0, styled = 0;
    engine.OnChangeCell = [&](TSender) { ++changed; };
    engine.OnGetStyle = [&](TSender) { ++styled; };
    // While the owner answers that the drawing is not loaded, the settings are applied but neither
    // the cell nor the style callback runs. The lambda holds the flag by reference, so setting it
    // later changes the answer.
    bool loaded = false;
    engine.OnTestDrawingLoaded = [&](bool& answer, TSender) { answer = loaded; };
    engine.ApplySettings();
    EXPECT_EQ(engine.GetUnits(), 2);
    EXPECT_EQ(engine.GetScale(), "1:50");
    EXPECT_EQ(engine.GetFactor(), 50);
    EXPECT_EQ(engine.YScale(), "1:20");
    EXPECT_TRUE(engine.DualScale());
    EXPECT_EQ(engine.GetRounding(), 3);
    EXPECT_TRUE(engine.GetRoundUp());
    EXPECT_EQ(engine.XRes, 300);
    EXPECT_EQ(engine.YRes, 150);
    EXPECT_DOUBLE_EQ(engine.AdjFactor(), 0.5);
    EXPECT_DOUBLE_EQ(engine.AdjFactorY(), 0.2);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(styled, 0);

    // A single-scale imperial cell: both factors Factor / 12, and the owner hears of the cell once the
    // drawing is confirmed.
    cells->SetDualScale(false);
    // For units 1 the factor is divided by 12, so 48 gives 4. With dual scale off the Y values
    // follow the X ones, although 1:20 was set as the Y scale above.
    cells->setScaleInfo(1, QStringLiteral("1/4\""), 48);
    loaded = true;
    engine.ApplySettings();
    EXPECT_DOUBLE_EQ(engine.AdjFactor(), 4);
    EXPECT_DOUBLE_EQ(engine.AdjFactorY(), 4);
    EXPECT_EQ(engine.YScale(), "1/4\"");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(styled, 1);
}
