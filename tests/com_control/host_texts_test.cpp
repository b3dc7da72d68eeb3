// The texts the control exchanges with its host: project header and data, cell texts, SRC.
#include "com_control/zorvex_host_texts.h"

#include "tests/com_control/form_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// The expected texts below are joined and split on this CR LF pair, so a bare LF written by the
// control would make the comparisons fail.
const QString TextsLineEnd = QStringLiteral("\r\n");

// Builds a two-line cell text: the token ends the first line and the second holds nothing but
// separators. Commas is the number of commas, so 42 gives 43 empty fields after "2,C5=".
QString cellText(const QString& Token, int Commas)
{
    return QStringLiteral("//Drawing Data//\r\n1,Sheet1=1,1/8,96,4,") + Token + TextsLineEnd + QStringLiteral("2,C5=")
        + QString(Commas, u',') + TextsLineEnd;
}

} // namespace

TEST(HostTexts, StripDrawingDataHeaderKeepsTheLinesAfterTheMarker)
{
    // Everything up to and including the marker line goes, "xx" too. The empty line and the line
    // of two spaces are dropped, and the last line gains the CR LF it lacked.
    EXPECT_EQ(StripDrawingDataHeader(QStringLiteral("xx//Drawing Data//\r\n1,a\r\n\r\n  \r\n2,b")),
        QStringLiteral("1,a\r\n2,b\r\n"));
    // Without the marker the answer is empty; the input is not handed back as it came.
    EXPECT_EQ(StripDrawingDataHeader(QStringLiteral("1,a\r\n2,b")), QString());
}

TEST(HostTexts, ZorvexCellsAreToldByTheirSourceToken)
{
    FormFixture f;
    struct Case {
        QString text;
        bool mine;
        QString type;
    };
    // The token and the number of fields decide together. OS passes with 30 commas, XL fails even
    // with 42, and QX passes with 42 but fails with 24. The last two texts carry OS yet fail, one
    // for having no second line and one for having its lines in the wrong order. An empty text
    // counts as the control's own.
    const Case cases[] = {
        {QString(), true, QStringLiteral("None")},
        {cellText(QStringLiteral("OS"), 30), true, QStringLiteral("None")},
        {cellText(QStringLiteral("XL"), 42), false, QStringLiteral("untouched")},
        {cellText(QStringLiteral("QX"), 42), true, QStringLiteral("None")},
        {cellText(QStringLiteral("QX"), 24), false, QStringLiteral("untouched")},
        {QStringLiteral("//Drawing Data//\r\n1,Sheet1=1,1/8,96,4,OS\r\n"), false, QStringLiteral("untouched")},
        {QStringLiteral("//Drawing Data//\r\n2,C5=1\r\n1,Sheet1=1,1/8,96,4,OS\r\n"), false,
            QStringLiteral("untouched")},
    };
    for (const Case& c : cases) {
        // The values 77 and "untouched" are there to be noticed: a refused text must leave the
        // caller's variables as they were, while an accepted one overwrites the type with "None".
        int drawing = 77;
        QString scale = QStringLiteral("untouched"), factor = QStringLiteral("untouched");
        QString type = QStringLiteral("untouched");
        bool isNew = false;
        EXPECT_EQ(f.form->IsZorvexCell(c.text, drawing, scale, factor, type, isNew), c.mine) << qPrintable(c.text);
        EXPECT_EQ(type, c.type) << qPrintable(c.text);
        // An accepted text may set the drawing number, so it is checked for refused texts only.
        if (!c.mine) {
            EXPECT_EQ(drawing, 77);
        }
    }
    // An empty text is also reported as a new cell, a flag the loop above does not look at.
    int drawing = 0;
    QString scale, factor, type;
    bool isNew = false;
    ASSERT_TRUE(f.form->IsZorvexCell(QString(), drawing, scale, factor, type, isNew));
    EXPECT_TRUE(isNew);
}

TEST(HostTexts, SrcDropsTheSheet)
{
    FormFixture f;
    f.form->SetSRC(QStringLiteral("Sheet1!$B$7"));
    EXPECT_EQ(f.form->SRC(), QStringLiteral("B7"));
    // The same address on another sheet comes down to B7 again, so the current cell must survive
    // the second SetSRC with its data. This scale would be lost if the cell were started afresh.
    f.form->CurrentCell().Scale = QStringLiteral("kept");
    f.form->SetSRC(QStringLiteral("Sheet2!$B$7"));
    EXPECT_EQ(f.form->SRC(), QStringLiteral("B7"));
    EXPECT_EQ(f.form->CurrentCell().Scale, QStringLiteral("kept"));
}

TEST(HostTexts, DualScaleFactorString)
{
    // The default locale belongs to the whole process. It is copied here and put back at the end;
    // the checks in between are EXPECTs, so a failing one does not skip the restore.
    const QLocale old;
    QLocale::setDefault(QLocale::c());
    FormFixture f;
    TKroCellInfoOS& cell = f.form->CurrentCell();
    cell.Factor = 96;
    cell.FactorY = 48;
    // With DualScale set, both texts join the X and the Y value with a hyphen. The factors get
    // four decimals and the decimal sign of the default locale, hence the comma under German
    // below.
    cell.DualScale = true;
    cell.Scale = QStringLiteral("1/8");
    cell.ScaleY = QStringLiteral("1/4");
    EXPECT_EQ(f.form->FactorString(), QStringLiteral("96.0000-48.0000"));
    EXPECT_EQ(f.form->CellScale(), QStringLiteral("1/8-1/4"));
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(f.form->FactorString(), QStringLiteral("96,0000-48,0000"));
    QLocale::setDefault(old);
}

TEST(HostTexts, HeaderWithoutCaptionsAsksForTheTitleDialog)
{
    TZorvexProjectHeader h;
    h.Job = QStringLiteral("Job 1");
    h.CreatedWithVersion = QStringLiteral("9.1.6.0");
    h.UpdatedWithVersion = QStringLiteral("9.1.6.0");
    h.ShowPrintTitleDialog = false;
    const QStringList lines = h.text().split(TextsLineEnd);
    EXPECT_EQ(lines.value(0), QStringLiteral("//Drawing Data//"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Source=OS"));
    EXPECT_EQ(lines.value(5), QStringLiteral("Version=3"));
    EXPECT_EQ(lines.value(17), QStringLiteral("DefaultRound Up=0"));
    EXPECT_EQ(lines.value(20), QStringLiteral("ShowPrintTitleDialog=1"));
    EXPECT_EQ(lines.value(21), QString());
    EXPECT_FALSE(h.text().contains(QLatin1String("PrintCaption")));
    // One caption is enough to have all three lines written, the empty ones included, and the
    // dialog flag then follows the field again.
    h.PrintCaption2 = QStringLiteral("Where:");
    EXPECT_TRUE(h.text().endsWith(QStringLiteral("PrintCaption1=\r\nPrintCaption2=Where:\r\nPrintCaption3=\r\n"
                                                 "ShowPrintTitleDialog=0\r\n")));
}

TEST(HostTexts, HeaderReadBackAndOldProjects)
{
    FormFixture f;
    f.form->digitize_setVersion(QString(), false);
    // The keys are matched without regard to case, as printcaption1 shows. The empty creation
    // version is replaced by a text for old projects, which is also what the header writes back.
    f.form->SetDefaultHeader(QStringLiteral("//Drawing Data//\r\nSource=OS\r\nJob=Tower\r\nVersion=2\r\n"
                                            "Created With Version=\r\nprintcaption1=\r\nDualScale=1\r\n"));
    EXPECT_EQ(f.form->CreationVersionText(), QStringLiteral("Earlier than 9.0.1.14"));
    EXPECT_TRUE(f.form->UpdateRequired());
    const QString header = f.form->DefaultHeader();
    EXPECT_TRUE(header.contains(QLatin1String("\r\nJob=Tower\r\n")));
    EXPECT_TRUE(header.contains(QLatin1String("\r\nDualScale=1\r\n")));
    EXPECT_TRUE(header.contains(QLatin1String("Created With Version=Earlier than 9.0.1.14\r\n")));
    // PrintCaption1 was present and empty; the others come from the report titles.
    EXPECT_TRUE(header.contains(QLatin1String("PrintCaption1=\r\nPrintCaption2=")));

    // A text without the marker still resets the header: the job "Tower" read above must not stay
    // behind.
    f.form->SetDefaultHeader(QStringLiteral("no marker"));
    EXPECT_TRUE(f.form->DefaultHeader().contains(QLatin1String("\r\nJob=\r\nLocation=\r\n")));
}

TEST(HostTexts, ProjectDataLoadsItsDrawings)
{
    FormFixture f;
    const QString project = QStringLiteral("host part\r\n") + projectWithDrawing(QStringLiteral("plan.tif"));
    f.form->SetDefaultData(project);
    // The text in front of the drawing data is kept for the host, while the drawings move into the
    // digitizer's list.
    EXPECT_EQ(f.form->DefaultData(), QStringLiteral("host part\r\n"));
    EXPECT_EQ(f.form->Digitizer().DrawingList().DrawingCount(), 1);
    EXPECT_EQ(f.form->Digitizer().DrawingIndex(), 0);
    EXPECT_FALSE(f.form->UpdateRequired());
}

TEST(HostTexts, DamagedProjectDataIsRefusedWhole)
{
    FormFixture f;
    // A good project is loaded first, so that a refused one has something it could damage.
    f.form->SetDefaultData(projectWithDrawing(QStringLiteral("plan.tif")));
    const QString good = projectWithDrawing(QStringLiteral("other.tif"));
    // QString::replace changes the string it is called on, so each case edits a copy and differs
    // from the good text in one place only.
    const QString cases[] = {
        // Counts that run past the lines.
        QString(good).replace(QStringLiteral("DrawingCount=1"), QStringLiteral("DrawingCount=5")),
        // Drawings without the part-2 block.
        QString(good).replace(QStringLiteral("//Drawing Data Part 2//"), QStringLiteral("Part two")),
    };
    for (const QString& text : cases) {
        EXPECT_THROW(f.form->SetDefaultData(text), Exception) << qPrintable(text);
        // After the throw the earlier project must still stand, with its one drawing and its empty
        // host part.
        EXPECT_EQ(f.form->Digitizer().DrawingList().DrawingCount(), 1);
        EXPECT_EQ(f.form->DefaultData(), QString());
    }
}
