// Measuring, scale and drawing-file commands, with the takeoff window's part answered by the test.
#include "tests/com_control/form_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A form with one drawing loaded and the cell Sheet1!$C$5 current.
void loadDrawing(FormFixture& f, bool DualScale = false)
{
    // The order is the one a host keeps: the project first, then the cell address, then that
    // cell's text. Load works on the cell SetSRC made current, and its empty text stands for a
    // cell with nothing stored.
    f.form->SetDefaultHeader(QString());
    f.form->SetDefaultData(projectWithDrawing(QStringLiteral("plan.tif"), 200, DualScale));
    f.form->SetSRC(QStringLiteral("Sheet1!$C$5"));
    f.form->Load(QString());
}

} // namespace

// Without a project the command stops at the load prompt, and cancelling that gives 2. The
// quantity starts at 7.5 rather than 0, so a command that reset it on the way out would be
// noticed.
TEST(ZorvexCommands, NoDrawingAsksToLoadOneAndCancelChangesNothing)
{
    FormFixture f;
    f.form->SetSRC(QStringLiteral("Sheet1!$C$5"));
    f.answers = {mrCancel};
    double area = 7.5;
    EXPECT_EQ(f.form->digitize_Area(area), 2);
    EXPECT_EQ(area, 7.5);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].caption, QStringLiteral("Load Drawing"));
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Please load a drawing before digitizing."));
    EXPECT_EQ(f.form->CellType(), QStringLiteral("None"));
}

// A scale counts as set only when the cell has both a factor and units. The text alone, with
// Factor 0, still brings up the prompt, and so does Factor 96 with Units 0.
TEST(ZorvexCommands, AScaleTextWithoutFactorStillAsksForTheScale)
{
    FormFixture f;
    loadDrawing(f);
    f.form->CurrentCell().Scale = QStringLiteral("1/8\" = 1'-0\"");
    f.form->CurrentCell().Units = 1;
    f.form->CurrentCell().Factor = 0;
    f.answers = {mrCancel};
    double area = 1;
    EXPECT_EQ(f.form->digitize_Area(area), 2);
    EXPECT_EQ(f.captions(), QStringList {QStringLiteral("Set Scale")});
    // The list of messages grows over the whole test, so it is emptied here for the second check
    // to see only its own prompt.
    f.messages.clear();
    f.form->CurrentCell().Factor = 96;
    f.form->CurrentCell().Units = 0;
    f.answers = {mrCancel};
    EXPECT_EQ(f.form->digitize_Area(area), 2);
    EXPECT_EQ(f.captions(), QStringList {QStringLiteral("Set Scale")});
}

// The drawing has no scale yet, so the area command goes through the Set Scale prompt and one
// scale dialog before it measures. The stored text is then checked by line kind: the marker, a
// "1," line ending in ",4,OS", and "3," lines for the points.
TEST(ZorvexCommands, AreaWithTheScaleSetFromThePrompt)
{
    FormFixture f;
    loadDrawing(f);
    double area = 0;
    EXPECT_EQ(f.form->digitize_Area(area), 1);
    EXPECT_EQ(area, 128);
    EXPECT_EQ(f.captions(), QStringList {QStringLiteral("Set Scale")});
    ASSERT_EQ(f.fake->scaleRequests.size(), 1u);
    EXPECT_EQ(f.fake->scaleRequests[0].HelpContext, 121);
    EXPECT_EQ(f.form->CellType(), QStringLiteral("Area"));
    EXPECT_EQ(f.form->Factor(), 96);
    const QString data = f.form->DrawingData();
    EXPECT_TRUE(data.startsWith(QStringLiteral("//Drawing Data//\r\n1,")));
    EXPECT_TRUE(data.contains(QLatin1String(",4,OS\r\n")));
    EXPECT_TRUE(data.contains(QLatin1String("1/8\" = 1'-0\"")));
    EXPECT_TRUE(data.contains(QLatin1String("\r\n3,")));
}

// A kept run of four points comes first, so there is something to lose. The second run returns too
// many points and must give 3 while the caller's quantity, the cell's line and the engine's points
// all stay as they were.
TEST(ZorvexCommands, ATooLargeResultIsRefusedBeforeAnythingIsStored)
{
    FormFixture f;
    loadDrawing(f);
    double area = 0;
    ASSERT_EQ(f.form->digitize_Area(area), 1);
    const QString stored = f.form->DrawingData();
    // Both snapshots are taken before the refused run, since the cell and the engine are checked
    // separately afterwards.
    const QString cellLine = f.form->CurrentCell().MakeCellInfoString(CellInfoStringVersion);
    f.messages.clear();
    f.fake->areaPoints = 3000;
    // A quantity unlike the first one, so that it would show if the refused run let it through to
    // the caller.
    f.fake->areaQuantity = 999;
    double again = area;
    EXPECT_EQ(f.form->digitize_Area(again), 3);
    ASSERT_EQ(f.messages.size(), 1u) << qPrintable(f.dump());
    EXPECT_EQ(f.messages[0].text,
        QStringLiteral("Drawing data is larger than allowed. Try breaking the measurement into several parts"));
    EXPECT_EQ(f.messages[0].help, 376);
    EXPECT_EQ(again, area);
    EXPECT_EQ(f.form->CurrentCell().MakeCellInfoString(CellInfoStringVersion), cellLine);
    // The engine's cell keeps its points.
    const auto points = [](const QString& Data) {
        QStringList lines = Data.split(QStringLiteral("\r\n"));
        lines.removeIf([](const QString& Line) { return !Line.startsWith(QLatin1String("3,")); });
        return lines;
    };
    EXPECT_EQ(points(f.form->DrawingData()), points(stored));
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_EQ(points(stored).size(), 4);
}

// A cancelled run may leave points in the engine, and giving the cell its text again must remove
// them. The four cases combine a new or a stored cell with an immediate return or a detour over
// another cell, since Load may find the cell still current or not.
TEST(ZorvexCommands, ACancelledRunLeavesTheCellAsTheHostsTextHasIt)
{
    const auto points = [](const QString& Data) {
        return Data.split(QStringLiteral("\r\n")).filter(QRegularExpression(QStringLiteral("^3,"))).size();
    };
    const struct {
        const char* name;
        bool stored; // the cell holds an area before the cancelled run
        bool away; // the host works on another cell before it comes back
    } cases[] = {
        { "new cell, next run at once", false, false },
        { "new cell, back from another cell", false, true },
        { "stored cell, next run at once", true, false },
        { "stored cell, back from another cell", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        loadDrawing(f);
        double area = 0;
        QString text;
        if (c.stored) {
            ASSERT_EQ(f.form->digitize_Area(area), 1);
            text = f.form->DrawingData();
        }
        const double before = area;
        // The run to be cancelled places three points from another origin, so its leftovers differ
        // in number and place from the four points of a kept run.
        f.fake->areaResult = 2;
        f.fake->areaPoints = 3;
        f.fake->areaOrigin = 1400;
        ASSERT_EQ(f.form->digitize_Area(area), 2);
        EXPECT_EQ(area, before);
        if (c.away) {
            f.form->SetSRC(QStringLiteral("Sheet1!$C$6"));
            f.form->Load(QString());
        }
        // The host's road: the cell made current, then given its stored text (none for a new cell).
        f.form->SetSRC(QStringLiteral("Sheet1!$C$5"));
        f.form->Load(text);
        if (c.stored) {
            EXPECT_EQ(f.form->DrawingData(), text);
            EXPECT_EQ(f.form->CellType(), QStringLiteral("Area"));
            EXPECT_EQ(QStringLiteral("2,") + f.form->CurrentCell().MakeCellInfoString(CellInfoStringVersion),
                text.split(QStringLiteral("\r\n")).value(2));
        } else {
            EXPECT_EQ(points(f.form->DrawingData()), 0) << qPrintable(f.form->DrawingData());
            EXPECT_EQ(f.form->CellType(), QStringLiteral("None"));
            EXPECT_TRUE(f.form->NewCell());
        }
        // The next run starts from the stored points alone.
        f.fake->areaResult = 1;
        f.fake->areaPoints = 4;
        f.fake->areaOrigin = 400;
        ASSERT_EQ(f.form->digitize_Area(area), 1);
        // A stored cell has its four points plus four new ones, 8 in all, and a new cell just its
        // 4. Three points left over from the cancelled run would make these 11 and 7.
        EXPECT_EQ(points(f.form->DrawingData()), c.stored ? 8 : 4) << qPrintable(f.form->DrawingData());
    }
}

// Under dual scale a second question follows the scale prompt. No means one scale for both
// directions: a single dialog runs, the vertical scale and factor are copied from the horizontal
// ones, and the cell's dual flag is switched off.
TEST(ZorvexCommands, DualScaleAnsweredNoRunsOneDialog)
{
    FormFixture f;
    loadDrawing(f);
    f.form->CurrentCell().DualScale = true;
    // The answers are used in the order the prompts appear: OK for Set Scale, No for Multiple
    // Scales.
    f.answers = {mrOk, mrNo};
    double count = 0;
    EXPECT_EQ(f.form->digitize_Area(count), 1);
    EXPECT_EQ(f.captions(), (QStringList {QStringLiteral("Set Scale"), QStringLiteral("Multiple Scales")}));
    EXPECT_EQ(f.fake->scaleRequests.size(), 1u);
    EXPECT_EQ(f.form->ScaleY(), f.form->Scale());
    EXPECT_EQ(f.form->FactorY(), f.form->Factor());
    EXPECT_FALSE(f.form->CurrentCell().DualScale);

    f.form->CurrentCell().DualScale = true;
    // The first run left the cell scaled. Clearing the factor brings the scale prompt back, and
    // this time the second question is cancelled, which ends the command with 2.
    f.form->CurrentCell().Factor = 0;
    f.answers = {mrOk, mrCancel};
    EXPECT_EQ(f.form->digitize_Area(count), 2);
}

// Cancelling the dialog itself is reported as 3, unlike a cancelled prompt before a measurement,
// which gives 2.
TEST(ZorvexCommands, ScaleDialogCancelledGivesThree)
{
    FormFixture f;
    loadDrawing(f);
    f.form->Digitizer().DrawingList().SetDualScale(false);
    f.fake->scaleResult = 3;
    EXPECT_EQ(f.form->digitize_Scale(), 3);
}

// The steps run on one form and build on each other: each answer becomes the last scale, which the
// next step may or may not be offered. Reordering the rows changes the expected proposals.
TEST(ZorvexCommands, TheScaleDialogIsProposedAFactorOnlyUnderTheUnitsItWasMadeIn)
{
    // Three rasters and a CAD drawing, none scaled yet, in a project of architectural units.
    TKroDrawingListOS list;
    const int path = list.AddPath(QStringLiteral("/drawings/"));
    const QStringList files { QStringLiteral("a.tif"), QStringLiteral("b.tif"), QStringLiteral("c.tif"),
        QStringLiteral("d.dxf") };
    // The project text is put together by hand. DrawingCount=4 and PathCount=1 have to agree with
    // the one folder line and the four drawing lines appended after the part-2 marker.
    QString project = QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nProjectUnits=1\r\n"
                                     "LastDrawing=0\r\nDrawingCount=4\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
        + list.PathData().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).value(0) + QStringLiteral("\r\n");
    for (const QString& file : files) {
        list.AddDrawingEntry(file, 0, 200, 200, 17000, 22000, path);
        // Only the first line of each drawing's info goes in, because the project text has one
        // line per drawing.
        project += list.getDrawingInfo(list.DrawingCount() - 1).split(QStringLiteral("\r\n")).value(0)
            + QStringLiteral("\r\n");
    }
    FormFixture f;
    f.form->SetDefaultHeader(project);
    f.form->SetDefaultData(project);
    // The drawing is chosen after the cell is made current and before Load, so that the new cell
    // opens on that drawing.
    const auto scaleCell = [&](const QString& Ref, int Drawing) {
        f.form->SetSRC(Ref);
        f.form->SetVisibleDrawingIndex(Drawing);
        f.form->Load(QString());
        return f.form->digitize_Scale();
    };
    // The answer columns are what the fake dialog returns. The last three are what the dialog must
    // have been offered when it opened, so 1:50 answered for C5 appears as the proposal for C6.
    const struct {
        const char* ref;
        int drawing;
        int answerUnits;
        const char* answerScale;
        double answerFactor;
        int units;
        const char* scale;
        double factor;
    } steps[] = {
        // Nothing to propose yet; the drawing is calibrated in metres.
        { "Sheet1!$C$5", 0, 2, "1:50", 50, 1, "", 0 },
        // A new cell of that drawing opens on its metric scale, not under the project's feet.
        { "Sheet1!$C$6", 0, 2, "1:50", 50, 2, "1:50", 50 },
        // Another drawing: the last scale was metric, so nothing is proposed in feet.
        { "Sheet1!$C$7", 1, 1, "1/4\"", 48, 1, "", 0 },
        // The last scale, made in the project's units on a raster, is proposed for the next raster ...
        { "Sheet1!$C$8", 2, 1, "1/4\"", 48, 1, "1/4\"", 48 },
        // ... but not for a CAD drawing.
        { "Sheet1!$C$9", 3, 1, "foot", 1200, 1, "", 0 },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ref);
        f.fake->scaleUnits = s.answerUnits;
        f.fake->scaleText = QString::fromUtf8(s.answerScale);
        f.fake->scaleFactor = s.answerFactor;
        // Emptied for each step, so that exactly one request has to come from this command.
        f.fake->scaleRequests.clear();
        ASSERT_EQ(scaleCell(QString::fromUtf8(s.ref), s.drawing), 1) << qPrintable(f.dump());
        ASSERT_EQ(f.fake->scaleRequests.size(), 1u);
        const TZorvexScaleRequest& r = f.fake->scaleRequests[0];
        EXPECT_EQ(r.Cad, s.drawing == 3);
        EXPECT_EQ(r.Units, s.units);
        EXPECT_EQ(r.Scale, QString::fromUtf8(s.scale));
        EXPECT_EQ(r.Factor, s.factor);
        // The cell takes the answer with its own units.
        EXPECT_EQ(f.form->Units(), s.answerUnits);
        EXPECT_EQ(f.form->Factor(), s.answerFactor);
        // Setting a scale alone does not turn the cell into a takeoff.
        EXPECT_EQ(f.form->CellType(), QStringLiteral("None"));
    }
}

// A cell without a drawing asks for one, and the file picked is already in the project. The loaded
// drawing is then reused: the cell gets index 0 and the command goes on to the scale prompt, whose
// cancel gives 2.
TEST(ZorvexCommands, AnAlreadyLoadedDrawingIsMadeCurrentAndGivenToTheCell)
{
    FormFixture f;
    loadDrawing(f);
    f.form->SetSRC(QStringLiteral("Sheet1!$C$9"));
    // An index of -1 means no drawing, which is what brings up the load prompt although the
    // project has one.
    f.form->CurrentCell().DrawingIndex = -1;
    f.fake->browseResult = 1;
    f.fake->browseFile = QStringLiteral("/drawings/plan.tif");
    f.fake->alreadyOpened = 0;
    f.answers = {mrOk, mrOk, mrCancel};
    double area = 3;
    EXPECT_EQ(f.form->digitize_Area(area), 2);
    EXPECT_EQ(f.captions(),
        (QStringList {QStringLiteral("Load Drawing"), QStringLiteral("Already Loaded"), QStringLiteral("Set Scale")}))
        << qPrintable(f.dump());
    EXPECT_EQ(f.messages[1].text, QStringLiteral("/drawings/plan.tif, Page 0 is already open."));
    EXPECT_EQ(f.form->CurrentCell().DrawingIndex, 0);
    EXPECT_TRUE(f.form->digitize_OpenDwgFile());
}

// The new file is added behind the first drawing and becomes current, a PDF being shown by the
// raster viewer. Its folder, with the closing slash, becomes the default path. A dismissed file
// dialog gives false.
TEST(ZorvexCommands, OpeningANewDrawingGivesItTheProjectDefaults)
{
    FormFixture f;
    loadDrawing(f);
    f.fake->browseResult = 1;
    f.fake->browseFile = QStringLiteral("/drawings/second.pdf");
    EXPECT_TRUE(f.form->digitize_OpenDwgFile());
    TKroDrawingListOS& list = f.form->Digitizer().DrawingList();
    EXPECT_EQ(list.DrawingCount(), 2);
    EXPECT_EQ(list.DrawingIndex(), 1);
    EXPECT_EQ(list.ViewerType(), tv_Raster);
    EXPECT_EQ(f.form->Digitizer().DefaultDrawingFilePath, QStringLiteral("/drawings/"));
    f.fake->browseResult = 0;
    EXPECT_FALSE(f.form->digitize_OpenDwgFile());
}

// The sheet name and the dollar signs are dropped, also for a quoted name with a space in it, and
// the order of selection is kept: "'Q1 Plan'!$AA$100" becomes "AA100".
TEST(ZorvexCommands, TheHostsSelectedCellsReachTheEngineAsCellAddresses)
{
    FormFixture f;
    loadDrawing(f);
    for (const char* ref : {"Sheet1!$C$5", "Takeoff!B12", "$D$7", "E9", "'Q1 Plan'!$AA$100"})
        f.form->AddSelectedCell(QLatin1String(ref));
    EXPECT_EQ(f.fake->Engine().CellSelection, QStringList({"C5", "B12", "D7", "E9", "AA100"}));
}

TEST(ZorvexCommands, CommandsThatNeedTheWindowSayWhy)
{
    FormFixture f(std::make_unique<FakeDigitizer>());
    loadDrawing(f);
    // Scale, units and factor are all filled in, since a missing factor or unit would bring up the
    // scale prompt before the command reached the takeoff window.
    f.form->CurrentCell().Scale = QStringLiteral("1");
    f.form->CurrentCell().Units = 1;
    f.form->CurrentCell().Factor = 1;
    double length = 4;
    EXPECT_EQ(f.form->digitize_ContLen(length), 3);
    EXPECT_EQ(length, 4);
    ASSERT_FALSE(f.messages.empty());
    EXPECT_TRUE(f.messages.back().text.contains(QLatin1String("needs the takeoff window")));
    EXPECT_TRUE(f.form->digitize_OpenRefFile());
    EXPECT_TRUE(f.form->digitize_BrowseRefFile());
    // This command has no result to carry a failure, so the exception reaches the caller.
    EXPECT_THROW(f.form->ReplaceDrawing(), eNoTakeoffWindow);
}
