/*
 * Runs comments, arrows and highlights through an annotation object: records built by small
 * helpers are added, written out as coded text lines and read into a second object for comparison.
 * Other tests feed it cut-off or broken text and check that a refusal leaves the earlier content
 * in place. The rest drive the selection, which hit testing sets, deletion acts on and adding a
 * record resets. Event counts add up within a test, so the order of the calls is part of what is
 * checked.
 */
#include "foundation/screen_info.h"
#include "takeoff_model/annotation.h"
#include "tests/takeoff_model/model_test_support.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

// Text that ends with CR LF splits into one extra empty element, so "22\r\n" gives "22" and "".
// That last element is dropped before lines are compared.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    return lines;
}

TKroFont arialTen()
{
    TKroFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 10;
    font.Color = 0x00FF00;
    return font;
}

TCommentInfo comment(double x, double y, const QStringList& text)
{
    TCommentInfo c;
    c.X = x;
    c.Y = y;
    c.Font = arialTen();
    c.Comment = text;
    return c;
}

// An association of -1 ties the arrow to no comment; otherwise it is the index of a comment in the
// same annotation, which deleting comments has to keep up to date.
TArrowInfo arrow(std::vector<TKroRealPoint> points, int associated = -1, int position = 0)
{
    TArrowInfo a;
    a.PointList = std::move(points);
    a.Associated = associated;
    a.AssociatedPosition = position;
    return a;
}

THighlightInfo highlight(TDrawAction kind, std::vector<TKroRealPoint> points)
{
    THighlightInfo h;
    h.Action = kind;
    h.PointList = std::move(points);
    return h;
}

// Counts the selection events of an annotation.
struct EventCounter {
    // The handler holds the address of this counter, so the counter must not be moved or copied
    // and must outlive the last event. A second counter on the same annotation would replace this
    // handler.
    explicit EventCounter(TAnnotation& a)
    {
        a.OnSelectionChange = [this, &a](TSender sender) {
            EXPECT_EQ(sender, &a);
            ++count;
        };
    }
    int count = 0;
};

} // namespace

TEST(AnnotationText, OneLineCommentIsWrittenAndReadBack)
{
    TAnnotation a;
    TCommentInfo c = comment(100, 200, { QStringLiteral("Hello") });
    a.AddComment(c);
    const QString text = a.GetText();
    // Code 20 carries x, y, width and style, 27 the font, 21 one line of text, and 22 ends the
    // comment. Width 2 and style 0 are the defaults, since the helper does not set them.
    EXPECT_EQ(linesOf(text),
        (QStringList { QStringLiteral("20,100,200,2,0"), QStringLiteral("27,0,0,") + FontToString(c.Font),
            QStringLiteral("21,0,0,Hello"), QStringLiteral("22") }));

    TAnnotation b;
    b.SetText(text);
    ASSERT_EQ(b.CommentCount(), 1);
    const TCommentInfo& back = b.getCommentInfo(0);
    EXPECT_EQ(back.X, 100);
    EXPECT_EQ(back.Y, 200);
    EXPECT_EQ(back.Width, 2);
    EXPECT_EQ(back.Style, 0);
    EXPECT_EQ(back.Font, c.Font);
    EXPECT_EQ(back.Comment, c.Comment);
    EXPECT_EQ(b.GetText(), text);
}

TEST(AnnotationText, CommentLinesKeepTheirCommasAndCannotSplitTheRecord)
{
    TAnnotation a;
    // Only the first three commas of a 21 line separate fields; what follows is text and may be
    // empty. A line break inside it would start a new coded line, so CR and LF each become a
    // space, hence the two spaces expected below.
    a.AddComment(comment(1, 2, { QStringLiteral("a, b,,c,"), QString(), QStringLiteral("two\r\nlines") }));
    TAnnotation b;
    b.SetText(a.GetText());
    ASSERT_EQ(b.CommentCount(), 1);
    EXPECT_EQ(b.getCommentInfo(0).Comment,
        (QStringList { QStringLiteral("a, b,,c,"), QString(), QStringLiteral("two  lines") }));
}

TEST(AnnotationText, ArrowsWriteOneLinePerPointAndDefaultMissingFields)
{
    TAnnotation a;
    TArrowInfo arr = arrow({ { 1, 2 }, { 3.5, 4 }, { 5, -6.25 } }, 0, 3);
    arr.Color = 0x112233;
    arr.Width = 4;
    arr.Style = 2;
    a.AddArrow(arr);
    // The first point shares the 28 line with width 4, style 2, colour 0x112233 (1122867 in
    // decimal), comment index 0 and position 3. Later points get a 29 line each, and 30 closes the
    // arrow.
    EXPECT_EQ(linesOf(a.GetText()),
        (QStringList { QStringLiteral("28,1,2,4,2,1122867,0,3"), QStringLiteral("29,3.5,4,"),
            QStringLiteral("29,5,-6.25,"), QStringLiteral("30") }));

    TAnnotation b;
    b.SetText(QStringLiteral("28,10,20\r\n29,30,40,\r\n30\r\n"));
    ASSERT_EQ(b.ArrowCount(), 1);
    const TArrowInfo& back = b.getArrowInfo(0);
    EXPECT_EQ(back.PointList, (std::vector<TKroRealPoint> { { 10, 20 }, { 30, 40 } }));
    EXPECT_EQ(back.Width, 2);
    EXPECT_EQ(back.Style, 0);
    EXPECT_EQ(back.Color, 255u);
    EXPECT_EQ(back.Associated, -1);
    EXPECT_EQ(back.AssociatedPosition, 0);

    // Unreadable fields take the same defaults.
    b.SetText(QStringLiteral("28,x,2,w,s,c,a,p\r\n29,1,1,\r\n30\r\n"));
    // Each field falls back on its own: the unreadable x becomes 0 while the 2 beside it is still
    // used as y.
    EXPECT_EQ(b.getArrowInfo(0).PointList.front(), (TKroRealPoint { 0, 2 }));
    EXPECT_EQ(b.getArrowInfo(0).Width, 2);
    EXPECT_EQ(b.getArrowInfo(0).Color, 255u);
    EXPECT_EQ(b.getArrowInfo(0).Associated, -1);
}

TEST(AnnotationText, EveryHighlightKindRoundTrips)
{
    // After the first point come width, style, colour and fill style; 16711680 is clBlue, with
    // blue in the high byte. Circles and rectangles have a code for each of their three points. A
    // polygon varies in length, so it repeats 24 for the middle points and marks the last with 25.
    const struct {
        TDrawAction kind;
        std::vector<TKroRealPoint> points;
        QStringList lines;
    } cases[] = {
        { daCircle1, { { 0, 0 }, { 10, 0.5 }, { 5, 5 } }, { "8,0,0,1,3,16711680,255", "9,10,0.5", "10,5,5" } },
        { daRect1, { { 1, 1 }, { 9, 1 }, { 9, 7 } }, { "11,1,1,1,3,16711680,255", "12,9,1", "13,9,7" } },
        { daCircleCtr, { { 4, 4 }, { 8, 4 } }, { "31,4,4,1,3,16711680,255", "32,8,4" } },
        { daHighlightStart, { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } },
            { "23,0,0,1,3,16711680,255", "24,4,0,", "24,4,4,", "25,0,4" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TAnnotation a;
        THighlightInfo h = highlight(c.kind, c.points);
        h.Color = clBlue;
        h.Width = 1;
        h.Style = 3;
        a.AddHighlight(h);
        EXPECT_EQ(linesOf(a.GetText()), c.lines);
        TAnnotation b;
        b.SetText(a.GetText());
        ASSERT_EQ(b.HighlightCount(), 1);
        EXPECT_EQ(b.getHighlightInfo(0).Action, c.kind);
        EXPECT_EQ(b.getHighlightInfo(0).PointList, c.points);
        EXPECT_EQ(b.getHighlightInfo(0).Color, clBlue);
        EXPECT_EQ(b.getHighlightInfo(0).FillStyle, 255);
    }
}

TEST(AnnotationText, WritesCommentsThenArrowsThenHighlightsWithDecimalPoints)
{
    // Stays in force for both writing and reading. With a decimal comma, a number converted
    // through the locale would turn 7.75 into 7,75 and shift the fields after it.
    test::ScopedCommaLocale comma;
    TAnnotation a;
    a.AddHighlight(highlight(daCircleCtr, { { 0.25, 0 }, { 1, 1 } }));
    a.AddArrow(arrow({ { 1.5, 2 }, { 3, 4 } }));
    a.AddComment(comment(7.75, -8.5, { QStringLiteral("x") }));
    const QStringList lines = linesOf(a.GetText());
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("20,7.75,-8.5,")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("28,1.5,2,")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("31,0.25,0,")));

    TAnnotation b;
    b.SetText(a.GetText());
    EXPECT_EQ(b.getCommentInfo(0).X, 7.75);
    EXPECT_EQ(b.getArrowInfo(0).PointList[0].X, 1.5);
    EXPECT_EQ(b.getHighlightInfo(0).PointList[0].X, 0.25);
}

TEST(AnnotationText, ReadsRecordsCutOffByTheEndAndSkipsForeignLines)
{
    TAnnotation a;
    // Between records even a line without a numeric code is passed over. Inside a record a foreign
    // number such as 7 or 99 is skipped too, but a line without a number is refused, as the next
    // test shows.
    a.SetText(QStringLiteral("3,1,1\r\n"
                             "junk line\r\n"
                             "20,5,6,3,1\r\n"
                             "27,0,0,1,255,-13,Courier New,0,0,14,1,0,0,0\r\n"
                             "7,0,0\r\n" // other codes inside a comment are ignored
                             "21,0,0,first\r\n"
                             "22\r\n"
                             "23,0,0\r\n"
                             "99,1,1\r\n"
                             "24,1,0,\r\n"
                             "24,1,1,")); // no end line: the polygon ends with the text
    ASSERT_EQ(a.CommentCount(), 1);
    EXPECT_EQ(a.getCommentInfo(0).Comment, QStringList { QStringLiteral("first") });
    EXPECT_EQ(a.getCommentInfo(0).Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(a.getCommentInfo(0).Font.Size, 14);
    EXPECT_TRUE(a.getCommentInfo(0).Font.Style.Bold);
    EXPECT_EQ(a.getCommentInfo(0).Width, 3);
    EXPECT_EQ(a.getCommentInfo(0).Style, 1);
    ASSERT_EQ(a.HighlightCount(), 1);
    // The point on the 23 line counts as well: (0,0), (1,0) and (1,1).
    EXPECT_EQ(a.getHighlightInfo(0).PointList.size(), 3u);
    EXPECT_EQ(a.ArrowCount(), 0);

    // A comment without its end line runs to the end of the text.
    a.SetText(QStringLiteral("20,1,1\r\n21,0,0,only"));
    ASSERT_EQ(a.CommentCount(), 1);
    EXPECT_EQ(a.getCommentInfo(0).Comment, QStringList { QStringLiteral("only") });
    EXPECT_EQ(a.getCommentInfo(0).Width, 2);

    a.SetText(QString());
    EXPECT_EQ(a.Count(), 0);
}

TEST(AnnotationText, RefusesBrokenRecordsWholeAndKeepsWhatWasThere)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        { "28,1,1\r\n30\r\n", "line 1: An annotation arrow needs at least 2 points; it has 1." },
        { "20,0,0\r\n22\r\n28,1,1", "line 3: An annotation arrow needs at least 2 points" },
        { "8,0,0\r\n9,1,1\r\n", "line 1: An annotation circle highlight needs at least 3 points; it has 2." },
        { "11,0,0\r\n13,1,1\r\n", "rectangle highlight needs at least 3 points; it has 2." },
        { "31,0,0\r\n", "centre and radius highlight needs at least 2 points; it has 1." },
        { "20,1,1\r\n21,0,0,ok\r\nx21,0,0,bad\r\n22\r\n", "line 3 has no numeric code: \"x21,0,0,bad\"" },
        { "28,0,0\r\n\r\n29,1,1,\r\n30\r\n", "line 2 has no numeric code" },
        { "23,0,0\r\n2.5,1,1\r\n", "line 2 has no numeric code" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TAnnotation a;
        // Existing records make a partial load visible. In the second case a complete comment
        // precedes the broken arrow, and it must be dropped along with the arrow.
        a.AddComment(comment(1, 1, { QStringLiteral("kept") }));
        a.AddArrow(arrow({ { 0, 0 }, { 5, 5 } }));
        const QString before = a.GetText();
        try {
            a.SetText(QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const eAnnotationException& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.error))) << e.message().toStdString();
        }
        EXPECT_EQ(a.GetText(), before);
    }
}

TEST(AnnotationRecords, AddingAndReplacingRefuseShapesThatCannotBeDrawn)
{
    TAnnotation a;
    EventCounter events(a);
    EXPECT_THROW(a.AddArrow(arrow({ { 1, 1 } })), eAnnotationException);
    EXPECT_THROW(a.AddHighlight(highlight(daCircle1, { { 1, 1 }, { 2, 2 } })), eAnnotationException);
    EXPECT_THROW(a.AddHighlight(highlight(daLine, { { 1, 1 }, { 2, 2 } })), eAnnotationException);
    EXPECT_THROW(a.AddHighlight(highlight(daHighlightStart, {})), eAnnotationException);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(events.count, 0);

    a.AddArrow(arrow({ { 1, 1 }, { 2, 2 } }));
    // A replacement is checked before it is stored, so the refused one-point arrow leaves the two
    // old points in place.
    EXPECT_THROW(a.setArrowInfo(0, arrow({ { 3, 3 } })), eAnnotationException);
    EXPECT_EQ(a.getArrowInfo(0).PointList.size(), 2u);
    a.setArrowInfo(0, arrow({ { 3, 3 }, { 4, 4 }, { 5, 5 } }));
    EXPECT_EQ(a.getArrowInfo(0).PointList.size(), 3u);

    for (int index : { -1, 1 }) {
        EXPECT_THROW(a.getArrowInfo(index), eAnnotationException);
        EXPECT_THROW(a.getCommentInfo(index), eAnnotationException);
        EXPECT_THROW(a.setHighlightInfo(index, highlight(daCircleCtr, { { 0, 0 }, { 1, 1 } })), eAnnotationException);
    }
    try {
        a.getCommentInfo(3);
    } catch (const eAnnotationException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (3)"));
    }
}

TEST(AnnotationSelection, ArrowsWinOverCommentAnchorsAndHighlights)
{
    TAnnotation a;
    // The radius applies to x and y separately: (48, 52) is 2 away from (50, 50) on both axes and
    // counts as a hit, although the straight distance is about 2.83.
    a.SelectionRadius = 2;
    a.AddComment(comment(50, 50, { QStringLiteral("c") }));
    a.AddHighlight(highlight(daHighlightStart, { { 0, 0 }, { 50, 50 }, { 80, 80 } }));
    a.AddArrow(arrow({ { 10, 10 }, { 30, 30 } }));
    a.AddArrow(arrow({ { 90, 90 }, { 51, 51 } }));
    EventCounter events(a);

    // Kind decides before distance: (50, 50) lies exactly on the comment anchor, yet arrow 1 wins
    // with its point (51, 51), which is 1 away.
    const struct {
        TKroRealPoint at;
        TAnnotationSelection kind;
        int index;
        int point;
    } cases[] = {
        { { 50, 50 }, ats_Arrow, 1, 1 }, // arrow point and comment anchor: the arrow
        { { 48, 52 }, ats_Comment, 0, 0 }, // exactly the radius away: still a hit, before the highlight
        { { 80, 81 }, ats_Highlight, 0, 2 },
        { { 31, 28 }, ats_Arrow, 0, 1 },
        { { 47, 47.9 }, ats_None, -1, -1 },
    };
    for (const auto& c : cases) {
        a.TestSelection(c.at, { 0, 0 });
        EXPECT_EQ(a.Selected(), c.kind) << c.at.X << "," << c.at.Y;
        EXPECT_EQ(a.SelectedIndex(), c.index);
        EXPECT_EQ(a.SelectedPoint(), c.point);
    }
    EXPECT_EQ(events.count, 5);

    // The same item again is no change: no event, and the first hit point stays.
    a.TestSelection({ 30, 30 }, {});
    EXPECT_EQ(events.count, 6);
    // This is point 0 of the arrow already selected. Only kind and index decide whether the
    // selection changed, so the stored point stays 1.
    a.TestSelection({ 10, 10 }, {});
    EXPECT_EQ(a.SelectedPoint(), 1);
    EXPECT_EQ(events.count, 6);
    a.TestSelection({ -40, -40 }, {});
    a.TestSelection({ -40, -40 }, {});
    EXPECT_EQ(events.count, 7);
}

TEST(AnnotationSelection, AddingClearsItClearAndSetTextKeepIt)
{
    TAnnotation a;
    a.SelectionRadius = 1;
    EventCounter events(a);
    a.AddHighlight(highlight(daCircleCtr, { { 0, 0 }, { 5, 0 } }));
    // A successful add raises an event even when nothing was selected before; a refused one raises
    // none.
    EXPECT_EQ(events.count, 1);
    a.TestSelection({ 5, 0 }, {});
    EXPECT_EQ(a.Selected(), ats_Highlight);
    a.SetText(a.GetText());
    // Neither call touches the selection, so it now names a highlight that is gone. Code that uses
    // the selected index has to allow for this.
    a.Clear();
    EXPECT_EQ(a.Selected(), ats_Highlight);
    EXPECT_EQ(a.SelectedPoint(), 1);
    a.AddComment(comment(0, 0, {}));
    EXPECT_EQ(a.Selected(), ats_None);
    EXPECT_EQ(a.SelectedIndex(), -1);
    EXPECT_EQ(a.SelectedPoint(), -1);
    EXPECT_EQ(events.count, 3);
    a.TestSelection({ 0, 0 }, {});
    // ClearSelection raises no event of its own; the fourth event comes from the hit just before
    // it.
    a.ClearSelection();
    EXPECT_EQ(a.Selected(), ats_None);
    EXPECT_EQ(events.count, 4);
}

TEST(AnnotationDelete, ACommentTakesItsArrowsAndLaterArrowsAreRenumbered)
{
    TAnnotation a;
    a.SelectionRadius = 0.5;
    a.AddComment(comment(0, 0, { QStringLiteral("zero") }));
    a.AddComment(comment(100, 0, { QStringLiteral("one") }));
    // Arrows 0 and 3 belong to comment 0, arrow 1 to comment 1 and arrow 2 to none. Deleting
    // comment 0 removes arrows 0 and 3. Comment 1 then moves to index 0, so the association of its
    // arrow must drop from 1 to 0, while -1 stays -1.
    a.AddArrow(arrow({ { 10, 10 }, { 20, 20 } }, 0, 1));
    a.AddArrow(arrow({ { 110, 10 }, { 120, 20 } }, 1, 2));
    a.AddArrow(arrow({ { 210, 10 }, { 220, 20 } }, -1));
    a.AddArrow(arrow({ { 30, 10 }, { 40, 20 } }, 0, 5));
    EventCounter events(a);

    a.TestSelection({ 0, 0 }, {});
    ASSERT_EQ(a.Selected(), ats_Comment);
    a.DeleteSelected();
    EXPECT_EQ(a.Selected(), ats_None);
    EXPECT_EQ(events.count, 2);
    ASSERT_EQ(a.CommentCount(), 1);
    EXPECT_EQ(a.getCommentInfo(0).Comment.first(), QStringLiteral("one"));
    ASSERT_EQ(a.ArrowCount(), 2);
    EXPECT_EQ(a.getArrowInfo(0).PointList[0].X, 110);
    EXPECT_EQ(a.getArrowInfo(0).Associated, 0);
    EXPECT_EQ(a.getArrowInfo(0).AssociatedPosition, 2);
    EXPECT_EQ(a.getArrowInfo(1).Associated, -1);

    a.TestSelection({ 220, 20 }, {});
    a.DeleteSelected();
    EXPECT_EQ(a.ArrowCount(), 1);
    a.AddHighlight(highlight(daCircleCtr, { { 500, 500 }, { 510, 500 } }));
    a.TestSelection({ 510, 500 }, {});
    a.DeleteSelected();
    EXPECT_EQ(a.HighlightCount(), 0);

    const int before = events.count;
    a.DeleteSelected(); // nothing selected
    EXPECT_EQ(events.count, before);
    EXPECT_EQ(a.Count(), 2);
}

TEST(AnnotationArrowStart, PicksCornersAndMiddlesOfTheBox)
{
    TAnnotation a;
    TCommentInfo c = comment(0, 0, {});
    c.Box = TRect { 10, 20, 31, 41 };
    a.AddComment(c);
    // Positions run from the top left corner down the left side, along the bottom, up the right
    // side and back along the top. Middles are cut to whole numbers: (10 + 31) / 2 gives 20 and
    // (20 + 41) / 2 gives 30. Other positions give (0, 0).
    const struct {
        int position;
        QPoint start;
    } cases[] = {
        { 0, { 10, 20 } },
        { 1, { 10, 30 } },
        { 2, { 10, 41 } },
        { 3, { 20, 41 } },
        { 4, { 31, 41 } },
        { 5, { 31, 30 } },
        { 6, { 31, 20 } },
        { 7, { 20, 20 } },
        { 8, { 0, 0 } },
        { -1, { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.getArrowStart(0, c.position), c.start) << c.position;
    EXPECT_THROW(a.getArrowStart(1, 0), eAnnotationException);
}

TEST(AnnotationCommentLines, GiveFontColourAndFirstLine)
{
    TAnnotation a;
    a.AddComment(comment(0, 0, { QStringLiteral("first, line"), QStringLiteral("second") }));
    TCommentInfo empty = comment(0, 0, {});
    // Colours are written as signed numbers, so 0xFF000008 appears as -16777208. A comment without
    // text still gets a line, with nothing after the comma.
    empty.Font.Color = clSystemColor | 8;
    a.AddComment(empty);
    EXPECT_EQ(a.CommentLines(), QStringLiteral("65280,first, line\r\n-16777208,\r\n"));
}

TEST(AnnotationArrowHead, GrowsWithScaleAndDrawingResolution)
{
    // Pins the screen at 96 dpi, because the size depends on drawing resolution relative to the
    // screen. The expected values follow 25 * Scale / 100 * DpiX / 96 with a floor of 6: 300 dpi
    // at scale 50 gives 12.5 * 3.125 = 39.0625, while 96 dpi at scale 10 gives 2.5 and is raised
    // to 6.
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
    TAnnotation a;
    const struct {
        int dpi;
        double scale;
        double size;
    } cases[] = {
        { 96, 10, 6 },
        { 96, 100, 25 },
        { 96, 0, 6 },
        { 192, 100, 50 },
        { 300, 50, 39.0625 },
        { 0, 100, 6 },
    };
    for (const auto& c : cases) {
        a.DpiX = c.dpi;
        a.Scale = c.scale;
        EXPECT_DOUBLE_EQ(a.ArrowHeadSize(), c.size) << c.dpi << " " << c.scale;
    }
    // The override outlives the test unless it is taken back here. The loop uses EXPECT rather
    // than ASSERT, so a failed case still reaches this line.
    ScreenInfo::setOverride(std::nullopt);
}
