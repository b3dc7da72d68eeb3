/*
 * Checks how the control sorts and hands on the drawing text that a host stores, with a recording
 * fake in place of the takeoff side. A text goes in through the object under test, which looks for
 * the marker, judges the lines after it and forwards what it accepts; the fake's call log shows
 * exactly what arrived and in which order. Exceptions from the takeoff side must end as messages,
 * which the fixture collects.
 */
#include "com_control/zorvex_drawing_data.h"

#include "takeoff_model/model_exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace zorvex;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Marker = QStringLiteral("//Drawing Data//");

// Records what the control hands to the takeoff side.
class FakeTakeoff : public TZorvexTakeoffCells {
public:
    void Load(const QString& Text) override
    {
        // Logged before the failure is raised, so a call that throws still shows in the list.
        calls << QStringLiteral("Load:") + Text;
        if (fail)
            throw eDrawListException(QStringLiteral("broken"));
    }
    void Append(const QString& Text, const QString& Address) override
    {
        calls << QStringLiteral("Append:") + Address + u':' + Text;
        if (fail)
            throw eDrawListException(QStringLiteral("broken"));
    }
    QString compressDrawing() override { return QStringLiteral("1,=1,,0,4,OS\r\n"); }
    void ClearCells() override { calls << QStringLiteral("ClearCells"); }
    void SetListCleared(bool Value) override { listCleared = Value; }
    void SetVersion(int Value) override { version = Value; }
    // C5 is the one address the fake treats as already stored.
    bool IsNewCell(const QString& Address) override { return Address != QLatin1String("C5"); }

    QStringList calls;
    bool fail = false;
    bool listCleared = false;
    // Starts at -1, so that a version of 0 passed on by the control can be told from none passed
    // at all.
    int version = -1;
};

// Builds a cell line with the given number of commas after the "=": cellLine(3) is "2,A1=0,0,0,0".
// The tests vary the length because acceptance can depend on it.
QString cellLine(int commas)
{
    QString line = QStringLiteral("2,A1=0");
    for (int i = 0; i < commas; ++i)
        line += QStringLiteral(",0");
    return line;
}

class DrawingData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each message must be an error with only an OK button; the text is kept as
        // "caption|text".
        data.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type,
                                  TMsgDlgButtons buttons, int, TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            EXPECT_EQ(type, mtError);
            EXPECT_EQ(buttons, mbOKOnly);
            result = mrOk;
        };
    }

    // Declared before the object under test, which is constructed from it and must not outlive it.
    FakeTakeoff takeoff;
    TZorvexDrawingData data { takeoff };
    QStringList messages;
};

} // namespace

TEST_F(DrawingData, TellsItsOwnCellTextsFromOthers)
{
    const QString os = Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF + cellLine(5) + CRLF;
    struct Case {
        QString text;
        bool accepted;
    };
    // A text without the marker passes, and blank lines are skipped. After the marker a "1," line
    // and then a "2," line are required. The source at the end of the first line decides the rest:
    // OS passes even with a short cell line, XL is refused at any length tried, and for ZZ 25
    // commas are enough while 24 are not.
    const Case cases[] = {
        { QStringLiteral("abc"), true },
        { os, true },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,XL") + CRLF + cellLine(42) + CRLF, false },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF, false },
        { Marker + CRLF + QStringLiteral("\r\n  \r\n1,=1,1/4\",48,4,OS") + CRLF + CRLF + cellLine(3), true },
        { Marker + CRLF + QStringLiteral("2,=1,1/4\",48,4,OS") + CRLF + cellLine(3), false },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF + QStringLiteral("3,1,1,1"), false },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,ZZ") + CRLF + cellLine(25), true },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,ZZ") + CRLF + cellLine(24), false },
        { Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4") + CRLF + cellLine(30), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.IsZorvexCell(c.text), c.accepted) << c.text.toStdString();
}

TEST_F(DrawingData, SummarisesAnAcceptedCell)
{
    const QString text = Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF
        + QStringLiteral(
            "2,C5=0,0,0,0,255,5,0,0,4,0,1/4\",48,2,RFU,,,-1.000,,,,,,0,,0,0,3,1,,1,3,1,80,,0,0,0,1,1,0,1/8\",96,4")
        + CRLF;
    TZorvexCellSummary summary;
    // A value found nowhere in the text, so the 3 read below must come from the cell.
    summary.DrawingNo = 77;
    ASSERT_TRUE(data.IsZorvexCell(text, summary));
    EXPECT_EQ(summary.DrawingNo, 3);
    EXPECT_FALSE(summary.NewCell);
    EXPECT_EQ(summary.CellType, "Area");
    // The two scales differ, so both are shown, joined by a dash; the factors follow the same
    // pattern with four decimals.
    EXPECT_EQ(summary.CellScale, "1/4\"-1/8\"");
    EXPECT_EQ(summary.FactorString, "48.0000-96.0000");
    // A refused text leaves the summary alone.
    EXPECT_FALSE(data.IsZorvexCell(Marker + CRLF + QStringLiteral("1,=1,,0,4,XL") + CRLF + cellLine(3), summary));
    EXPECT_EQ(summary.DrawingNo, 3);
}

// Blank lines are dropped and each remaining line ends in CRLF, including a last line that came
// without one. Load passes on an empty text when there is no marker, whereas Append then makes no
// call, nor does it for a refused cell. Five calls therefore leave three entries.
TEST_F(DrawingData, LoadAndAppendPassOnlyTheLinesAfterTheMarker)
{
    data.Load(Marker + CRLF + QStringLiteral("\r\n  \r\n1,a\r\n2,b"));
    data.Load(QStringLiteral("no marker"));
    const QString os = Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,OS") + CRLF + cellLine(3) + CRLF;
    data.Append(QStringLiteral("Sheet 1!$C$5"), os);
    data.Append(QStringLiteral("Sheet1!$D$5"), QStringLiteral("no marker"));
    data.Append(QStringLiteral("Sheet1!$D$5"),
        Marker + CRLF + QStringLiteral("1,=1,1/4\",48,4,XL") + CRLF + cellLine(30) + CRLF);
    EXPECT_EQ(takeoff.calls,
        QStringList({ "Load:1,a\r\n2,b\r\n", "Load:", "Append:C5:1,=1,1/4\",48,4,OS\r\n" + cellLine(3) + "\r\n" }));
    EXPECT_EQ(data.DrawingData(), Marker + CRLF + QStringLiteral("1,=1,,0,4,OS\r\n"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DrawingData, ReadingFailuresAreReportedNotThrown)
{
    takeoff.fail = true;
    data.Load(Marker + CRLF + QStringLiteral("1,x"));
    // An acceptable cell text is needed here, as a refused one would never reach the failing
    // takeoff side.
    data.Append(QStringLiteral("S!$A$1"), Marker + CRLF + QStringLiteral("1,=1,,0,4,OS") + CRLF + cellLine(3));
    EXPECT_EQ(messages, QStringList({ "|broken", "|broken" }));
}

// Clearing sets the current reference to "**" and raises the cleared flag, which stays up until
// CellsLoaded. For the project text, only the part before the marker is kept.
TEST_F(DrawingData, ClearingCellsAndTheProjectVersion)
{
    data.SetCurrentCellRef(QStringLiteral("B4"));
    data.ClearCells();
    EXPECT_EQ(data.CurrentCellRef(), "**");
    EXPECT_EQ(takeoff.calls, QStringList({ "ClearCells" }));
    EXPECT_TRUE(takeoff.listCleared);
    data.CellsLoaded();
    EXPECT_FALSE(takeoff.listCleared);

    data.SetDefaultData(QStringLiteral("Job=A\r\nVersion=3\r\n") + Marker + CRLF + QStringLiteral("PathCount=0"));
    EXPECT_EQ(takeoff.version, 3);
    EXPECT_EQ(data.DefaultData(), "Job=A\r\nVersion=3\r\n");
    // A version that is not a number is passed on as 0, while a text with no version line at all,
    // as below, gives 4.
    data.SetDefaultData(QStringLiteral("Job=A\r\nVersion=x\r\n") + Marker);
    EXPECT_EQ(takeoff.version, 0);
    data.SetDefaultData(QStringLiteral("Job=New"));
    EXPECT_EQ(takeoff.version, 4);
}
