/*
 * Exercises a takeoff drawing list through its public calls and compares the stored text with
 * exact strings. A drawing is kept as one entry line, whose key is file name, page and position in
 * a shared directory pool, followed by 43 comma-separated values; its cells and annotation text
 * are kept beside that line. Most tests change the list through a setter, then read the entry line
 * back by field number, so they depend on field order as well as on values. Several deselect and
 * reselect a drawing, so that the values checked come from the stored line and not from the
 * working copy.
 */
#include "takeoff_model/drawing_list.h"

#include "takeoff_model/model_exceptions.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zorvex;

namespace {

// Drawing texts, the directory pool and annotations are compared byte for byte, so expected
// strings need CR LF and not a bare line feed.
const QString ListLineEnd = QStringLiteral("\r\n");

// Returns the values behind the key, counted from 0. The end of the key comes from
// DrawingEntryKeyEnd, because a file name may itself hold a comma or an equals sign. In
// P1.tif,0,0=0,200,... field 0 is the drawing's number and field 1 is 200.
QStringList listEntryFields(const QString& line)
{
    return test::fieldsAfterKey(line, DrawingEntryKeyEnd(line));
}

// A version-4 drawing text for file `name`, page, pool position, hidden flag and annotations.
QString drawingText(const QString& name, int page, int path, bool hidden = false, const QString& annotations = {})
{
    TKroDrawingEntry e;
    e.FileName = name;
    e.Page = page;
    e.PathIdx = path;
    e.Hide = hidden;
    e.Scale = QStringLiteral("1:100");
    e.Factor = 100;
    e.Units = 2;
    e.LayersVisible = QStringLiteral("11111111");
    // The annotations are appended as given, so a caller must end each annotation line with its
    // own CR LF.
    return MakeDrawingEntryLine(e, 0) + ListLineEnd + annotations;
}

// Builds a cell line whose field 10 is the scale; the 50 and 2 after it are the factor and units.
// The arg call binds to the literal alone, so a percent sign in the reference would not be
// replaced.
QString cellLine(const QString& ref, const QString& scale)
{
    return ref
        + QStringLiteral("=0,0,0,0,255,2,0,0,4,0,%1,50,2,RFU,,,-1.000,,,,,,0,,0,0,0,1,,2,3,1,FF,,0,0,0,1,0,0,,0,4")
              .arg(scale);
}

} // namespace

TEST(DrawingList, ANewListHasNoDrawingAndTheNewDrawingDefaults)
{
    // Nothing is selected yet, so these getters answer from the list's own defaults, with -1
    // standing for no drawing.
    TKroDrawingListOS list;
    EXPECT_EQ(list.DrawingIndex(), -1);
    EXPECT_EQ(list.Zoom(), -1);
    EXPECT_EQ(list.GetUnits(), 1);
    EXPECT_EQ(list.LineWidth(), 0);
    EXPECT_EQ(list.celllist(), nullptr);
    EXPECT_EQ(list.DrawingCount(), 0);
    EXPECT_EQ(list.VisibleDrawingCount(), 0);
    EXPECT_EQ(list.LastDrawingIndex(), -1);
    EXPECT_EQ(list.DefaultMultiplier(), -1);
    EXPECT_EQ(list.LayersVisible(), "11111111");
    EXPECT_EQ(list.FileName(), "(None)");
    // With no drawing selected, the default line width is what LineWidth() reports.
    list.SetDefaultLineWidth(3);
    EXPECT_EQ(list.LineWidth(), 3);
    // Setters without a current drawing store the value and write no entry.
    list.SetScale(QStringLiteral("1:10"));
    EXPECT_EQ(list.Scale(), "1:10");
    EXPECT_EQ(list.DrawingCount(), 0);
}

TEST(DrawingList, AddDrawingPoolsTheDirectoryAndCountsIndexes)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\Jobs\\A\\P1.tif"), 0, 4, 4);
    // The key reads file name, page 0, pool position 0. The directory is absent from the entry
    // line and is found only through that position.
    EXPECT_EQ(list.Strings(0),
        "P1.tif,0,0=0,200,200,1700,2200,0,1,,0.0,1,0,0,0,0,0,0,0,0,3,1,FF,-1,-1,0,0,4,0,-1,0,4,,**,0,"
        "0.0,,0.0,1,200,200,0,10.0,0,1");
    EXPECT_EQ(list.PathData(), "C:\\Jobs\\A\\" + ListLineEnd);
    EXPECT_EQ(list.DrawingIndex(), 0);
    EXPECT_EQ(list.FileName(), "C:\\Jobs\\A\\P1.tif");
    // Directories are matched without regard to case, so no second pool entry appears and both
    // drawings share position 0. The full names below show the spelling that was pooled first,
    // C:\Jobs\A\, not the one passed here.
    list.AddDrawing(QStringLiteral("c:\\jobs\\a\\P2.tif"), 2, 4, 2);
    EXPECT_EQ(listEntryFields(list.Strings(1))[0], "1");
    EXPECT_EQ(list.getPath(1), 0);
    EXPECT_EQ(list.getPage(1), 2);
    EXPECT_EQ(list.ViewerVersion(), 2);
    EXPECT_EQ(list.getFullDrawingFileName(1), "C:\\Jobs\\A\\P2.tif, Page 2");
    EXPECT_EQ(list.getDrawing_Page(1), "P2.tif, Page 2");
    EXPECT_EQ(list.getDrawingFilePathName(1), "C:\\Jobs\\A\\P2.tif");

    // Pool position -1 means the drawing has no directory: its path name is empty and the combined
    // name is just the file name. Adding it also makes it current, which is why DpiX() gives 72.
    list.AddDrawingEntry(QStringLiteral("loose.pdf"), 1, 72, 72, 612, 792, -1);
    EXPECT_EQ(list.getDrawingFilePathName(2), "");
    EXPECT_EQ(list.getDrawingAndPath(2), "loose.pdf");
    EXPECT_EQ(list.DpiX(), 72);
    EXPECT_EQ(list.getXRefSearchPaths(2), "");
}

TEST(DrawingList, SetDrawingInfoAppendsUpToTheIndex)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\a\\one.pdf"), 1, 4, 4);
    const QString text = drawingText(QStringLiteral("four.pdf"), 4, 0, false, QStringLiteral("20|1|2|3|0") + ListLineEnd);
    list.setDrawingInfo(3, text);
    EXPECT_EQ(list.DrawingCount(), 4);
    EXPECT_EQ(list.DrawingIndex(), 3);
    EXPECT_EQ(list.getDrawingInfo(3), text);
    // A blank line inside the list gives its CR LF, while an index outside the list gives an empty
    // string. A caller can tell the two apart.
    EXPECT_EQ(list.getDrawingInfo(1), ListLineEnd);
    EXPECT_EQ(list.getDrawingInfo(4), "");
    EXPECT_EQ(list.getDrawingInfo(-1), "");
    EXPECT_EQ(list.getDrawingComments(3), "20|1|2|3|0" + ListLineEnd);
    EXPECT_EQ(list.Scale(), "1:100");

    // Without annotations: the entry line and one CR LF.
    const QString bare = drawingText(QStringLiteral("bare.pdf"), 0, 0);
    // An index already in the list overwrites that drawing's text in place, and the count does not
    // grow.
    list.setDrawingInfo(0, bare);
    EXPECT_EQ(list.getDrawingInfo(0), bare);
    EXPECT_TRUE(bare.endsWith(ListLineEnd));
    EXPECT_FALSE(bare.endsWith(ListLineEnd + ListLineEnd));
}

TEST(DrawingList, AHugeDrawingIndexFromAHostTextIsRefused)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\a\\one.pdf"), 1, 4, 4);
    // The limit has to be checked before any line is added or the selection moves; the count of 1
    // and index of 0 below prove that the failed calls left nothing behind.
    EXPECT_THROW(list.setDrawingInfo(10000000, drawingText(QStringLiteral("x.pdf"), 0, 0)), eDrawingListException);
    EXPECT_THROW(list.SetDrawingCount(std::numeric_limits<int>::max()), eDrawingListException);
    EXPECT_THROW(list.SetPathCount(std::numeric_limits<int>::max()), eDrawingListException);
    EXPECT_EQ(list.DrawingCount(), 1);
    EXPECT_EQ(list.DrawingIndex(), 0);
    // Negative positions change nothing.
    list.setDrawingInfo(-5, QStringLiteral("x"));
    EXPECT_EQ(list.DrawingCount(), 1);
}

TEST(DrawingList, AbsoluteAndVisibleIndexes)
{
    TKroDrawingListOS list;
    // Drawings 1 and 2 are hidden, so the visible ones are 0, 3 and 4. Absolute index 3 is
    // therefore visible index 1, and visible index 1 maps back to 3.
    for (int i = 0; i < 5; ++i)
        list.AddDrawingString(drawingText(QStringLiteral("d%1.pdf").arg(i), 0, 0, i == 1 || i == 2));
    EXPECT_EQ(list.VisibleDrawingCount(), 3);
    EXPECT_EQ(list.AbsoluteToVisible(3), 1);
    EXPECT_EQ(list.AbsoluteToVisible(0), 0);
    EXPECT_EQ(list.AbsoluteToVisible(-1), -1);
    EXPECT_EQ(list.VisibleToAbsolute(1), 3);
    EXPECT_EQ(list.VisibleToAbsolute(0), 0);
    // A visible index beyond the last visible drawing comes back unchanged; the largest int also
    // shows that the search neither overflows nor runs on.
    EXPECT_EQ(list.VisibleToAbsolute(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_TRUE(list.getHidden(2));
    EXPECT_FALSE(list.getHidden(9));
}

TEST(DrawingList, DeleteKeepsTheLineSoNoIndexChanges)
{
    TKroDrawingListOS list;
    for (int i = 0; i < 3; ++i) {
        list.AddDrawing(QStringLiteral("C:\\p\\d%1.pdf").arg(i), 0, 4, 4);
        list.celllist()->AddLine(cellLine(QStringLiteral("A%1").arg(i + 1), QStringLiteral("1:1")));
        list.setDrawingComments(i, QStringLiteral("20|0|0|1|0") + ListLineEnd);
    }
    // Drawing 2 is current while drawing 1 is deleted, so the checks below cover a deletion away
    // from the selection and the drawing that follows it.
    list.SetDrawingNo(2);
    list.Delete(1);
    ASSERT_EQ(list.DrawingCount(), 3);
    EXPECT_EQ(list.getDrawingFileName(2), "d2.pdf");
    EXPECT_EQ(listEntryFields(list.Strings(2))[0], "2");
    EXPECT_EQ(list.FindDrawingNo(QStringLiteral("A3")), 2);
    // Field 17 is the deleted flag. The line stays, but its cells and annotations go, so cell A2
    // can no longer be found while A3 still leads to drawing 2.
    EXPECT_EQ(listEntryFields(list.Strings(1))[17], "1");
    EXPECT_EQ(list.getCellCount(1), 0);
    EXPECT_EQ(list.getDrawingComments(1), "");
    EXPECT_EQ(list.FindDrawingNo(QStringLiteral("A2")), -1);

    list.SetDrawingNo(0);
    // Deleting the current drawing must also update the working state: Deleted() turns true, and
    // the cell list is still there to ask but empty.
    list.Delete(0);
    EXPECT_TRUE(list.Deleted());
    EXPECT_EQ(list.celllist()->Count(), 0);
    // An index past the end is ignored.
    list.Delete(7);
    EXPECT_EQ(list.DrawingCount(), 3);

    // Shrinking the count truncates at the end only.
    list.SetDrawingCount(2);
    EXPECT_EQ(list.DrawingCount(), 2);
    EXPECT_EQ(list.getDrawingFileName(1), "d1.pdf");
    list.SetDrawingCount(4);
    EXPECT_EQ(list.Strings(3), "");
    // Lines added by raising the count are blank and have no cell list, so code that walks all
    // drawings must expect a null pointer here.
    EXPECT_EQ(list.getCells(3), nullptr);
}

TEST(DrawingList, LoadingTheSameKeyReplacesTheDrawing)
{
    TKroDrawingListOS list;
    // The pool is filled first because the drawing texts carry only a pool position, here 0.
    list.SetPathData(QStringLiteral("C:\\Jobs\\") + ListLineEnd);
    list.LoadDrawingInfo_V3(drawingText(QStringLiteral("Plan.pdf"), 3, 0));
    list.celllist()->AddLine(cellLine(QStringLiteral("A1"), QStringLiteral("1:1")));
    // File name, page and pool position decide whether a drawing is the same, and case in the name
    // does not count. The new line and annotations replace the old ones, including the spelling
    // plan.PDF, but the cell added before is kept.
    list.LoadDrawingInfo_V3(drawingText(QStringLiteral("plan.PDF"), 3, 0, false, QStringLiteral("22") + ListLineEnd));
    EXPECT_EQ(list.DrawingCount(), 1);
    EXPECT_EQ(list.getDrawingFileName(0), "plan.PDF");
    EXPECT_EQ(list.getDrawingComments(0), "22" + ListLineEnd);
    EXPECT_EQ(list.getCellCount(0), 1);
    // Only the page differs, 4 instead of 3, which is enough to make it a new drawing.
    list.LoadDrawingInfo_V3(drawingText(QStringLiteral("Plan.pdf"), 4, 0));
    EXPECT_EQ(list.DrawingCount(), 2);
    EXPECT_EQ(list.DrawingIndex(), 1);
    EXPECT_EQ(list.FileName(), "C:\\Jobs\\Plan.pdf");

    // A text without a file name is kept under an invalid key, not refused.
    list.LoadDrawingInfo_V3(QStringLiteral(",0,0=0,1,1"));
    EXPECT_EQ(list.DrawingCount(), 3);
    EXPECT_EQ(list.getDrawingFileName(2), "Invalid Drawing 2");
    // getPathString() adds an equals sign and the pool position to the directory, so the ending 1
    // is the position of the stand-by directory and not part of its name.
    EXPECT_EQ(list.getPathString(list.getPath(2)), "C:\\Invalid Path\\=1");
    EXPECT_EQ(list.DrawingIndex(), 2);
}

TEST(DrawingList, TheOlderTextNamesTheFullPath)
{
    TKroDrawingListOS list;
    // The key here is full path and page, with no pool position. Loading splits off the directory,
    // pools it and rewrites the key in the newer form Plan.pdf,3,0.
    list.LoadDrawingInfo(QStringLiteral("C:\\Jobs\\Plan.pdf,3=0,200,200,1700,2200,0,1,1:1,1"));
    EXPECT_EQ(list.PathData(), "C:\\Jobs\\" + ListLineEnd);
    EXPECT_EQ(DrawingEntryKey(list.Strings(0)), QStringLiteral("Plan.pdf,3,0"));
    EXPECT_EQ(list.Page(), 3);
    // The split path gives the same key as before, so the first drawing is replaced and its
    // resolution goes from 200 to 300.
    list.LoadDrawingInfo(QStringLiteral("C:\\Jobs\\Plan.pdf,3=0,300,300,1700,2200,0,1,1:1,1"));
    EXPECT_EQ(list.DrawingCount(), 1);
    EXPECT_EQ(list.DpiX(), 300);
    // With no page in the key the page becomes 0, and the new directory takes pool position 1.
    list.LoadDrawingInfo(QStringLiteral("D:\\x.tif=0"));
    EXPECT_EQ(DrawingEntryKey(list.Strings(1)), QStringLiteral("x.tif,0,1"));
}

TEST(DrawingList, DirectoryPool)
{
    TKroDrawingListOS list;
    // Loading keeps the text as it stands: the blank line holds position 3 and the repeated
    // directory position 5. Dropping either would shift later positions, and drawings refer to
    // directories by position.
    list.SetPathData(
        QStringLiteral("a\\") + ListLineEnd + "b\\" + ListLineEnd + "C:\\D\\" + ListLineEnd + ListLineEnd + "e\\" + ListLineEnd + "c:\\d\\" + ListLineEnd);
    EXPECT_EQ(list.PathCount(), 6);
    // Adding a directory that is already pooled returns its first position, 2, and not the later
    // duplicate at 5.
    EXPECT_EQ(list.AddPath(QStringLiteral("C:\\d\\")), 2);
    // The search runs backwards and starts just before the given position, with -1 meaning from
    // the end. Feeding each result back in gives 5, then 2, then -1 when no match is left.
    EXPECT_EQ(list.FindPath(QStringLiteral("C:\\D\\"), -1), 5);
    EXPECT_EQ(list.FindPath(QStringLiteral("C:\\D\\"), 5), 2);
    EXPECT_EQ(list.FindPath(QStringLiteral("C:\\D\\"), 2), -1);
    EXPECT_EQ(list.FindPath(QStringLiteral("nowhere"), -1), -1);
    EXPECT_EQ(list.AddPath(QStringLiteral("f\\")), 6);
    EXPECT_EQ(list.getPathString(1), "b\\=1");
    EXPECT_EQ(list.getPathString(7), "");
    // LoadPath overwrites an existing position and ignores one outside the pool, such as 99,
    // whereas LoadPathInfo appends.
    list.LoadPath(QStringLiteral("B2\\"), 1);
    list.LoadPath(QStringLiteral("nope"), 99);
    list.LoadPathInfo(QStringLiteral("g\\"));
    EXPECT_EQ(list.PathData(),
        "a\\" + ListLineEnd + "B2\\" + ListLineEnd + "C:\\D\\" + ListLineEnd + ListLineEnd + "e\\" + ListLineEnd + "c:\\d\\" + ListLineEnd + "f\\" + ListLineEnd + "g\\"
            + ListLineEnd);
    list.SetPathCount(2);
    EXPECT_EQ(list.PathData(), "a\\" + ListLineEnd + "B2\\" + ListLineEnd);
}

TEST(DrawingList, UpdateDrawingPaths)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\one\\a.pdf"), 1, 4, 4);
    list.AddDrawing(QStringLiteral("C:\\two\\b.pdf"), 2, 4, 4);
    list.AddDrawing(QStringLiteral("C:\\one\\c.pdf"), 3, 4, 4);

    list.SetDrawingNo(1);
    // Mode 0 changes the current drawing alone and takes the directory, file name and page from
    // the arguments.
    list.UpdateDrawingPaths(QStringLiteral("E:\\new\\b2.pdf"), 5, 0);
    EXPECT_EQ(list.getFullDrawingFileName(1), "E:\\new\\b2.pdf, Page 5");
    EXPECT_EQ(list.FileName(), "E:\\new\\b2.pdf");
    EXPECT_EQ(list.DrawingIndex(), 1);

    list.SetDrawingNo(0);
    list.UpdateDrawingPaths(QStringLiteral("F:\\moved\\ignored.pdf"), 0, 1);
    EXPECT_EQ(list.getFullDrawingFileName(2), "F:\\moved\\c.pdf, Page 3");

    // Mode 2 moves all the drawings to one directory and keeps their file names. The pool shrinks
    // to that single entry, so the positions in the keys must be rewritten to 0 as well.
    list.UpdateDrawingPaths(QStringLiteral("G:\\all\\x.pdf"), 0, 2);
    EXPECT_EQ(list.PathCount(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.getPath(i), 0);
    EXPECT_EQ(list.getDrawingAndPath(1), "G:\\all\\b2.pdf");
    EXPECT_EQ(list.FileName(), "G:\\all\\a.pdf");
}

TEST(DrawingList, GettersFollowTheCurrentCellOrTheDrawing)
{
    TKroDrawingListOS list;
    list.AddDrawingString(drawingText(QStringLiteral("p.pdf"), 0, -1));
    TKroCellListOS* cells = list.celllist();
    cells->AddLine(cellLine(QStringLiteral("A1"), QStringLiteral("1:20")));
    cells->SetCellIndex(0);
    // Set while the cell is selected, then read after deselecting it, to show that the style stays
    // in the working record.
    cells->SetPointStyle(vokpsBox);
    cells->SetCellIndex(-1);
    // Rule A: no current cell, the drawing's scale. Rule B: the working record answers.
    EXPECT_EQ(list.Scale(), "1:100");
    EXPECT_EQ(list.PointStyle(), vokpsBox);
    EXPECT_EQ(list.GetUnits(), 2);
    cells->SetCellIndex(0);
    EXPECT_EQ(list.Scale(), "1:20");
    EXPECT_EQ(list.Factor(), 50);
    EXPECT_EQ(list.Scale_Dwg(), "1:100");

    // Setters store the drawing's value, the current cell's value and rewrite both lines.
    list.SetScale(QStringLiteral("1:5, metric"));
    // A comma would split the entry into an extra field, so it is stored as a space. With the
    // space already there, the text ends up with two.
    EXPECT_EQ(list.getDrawingScale(0), "1:5  metric");
    EXPECT_EQ(cells->Scale(), "1:5  metric");
    EXPECT_EQ(test::fieldsAfterKey(cells->CellString())[10], "1:5  metric");
    list.SetZoom(2.5);
    EXPECT_EQ(cells->Zoom(), 2.5);
    EXPECT_EQ(listEntryFields(list.Strings(0))[22], "2.5");
    // The fraction is not kept: 10.5 reads back as 10. Field 23 of the entry line still holds 0.
    list.SetOriginX(10.5);
    EXPECT_EQ(list.OriginX(), 10);
    EXPECT_EQ(listEntryFields(list.Strings(0))[23], "0");
}

TEST(DrawingList, DescriptionsAndTheirEvent)
{
    TKroDrawingListOS list;
    list.AddDrawingString(drawingText(QStringLiteral("p.pdf"), 0, -1));
    const QStringList before = listEntryFields(list.Strings(0));
    int events = 0;
    QString seen;
    TSender sender = nullptr;
    list.OnDescriptionChange = [&](int drawing, const QString& description, TSender s) {
        ++events;
        EXPECT_EQ(drawing, 0);
        seen = description;
        sender = s;
    };
    list.setDescription(0, QStringLiteral("East wing, level 2"));
    // The same text again raises no event, even though its comma was stored as a space; index 4
    // has no drawing and raises none either. That leaves one event from three calls.
    list.setDescription(0, QStringLiteral("East wing, level 2"));
    list.setDescription(4, QStringLiteral("none"));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(seen, "East wing  level 2");
    EXPECT_EQ(sender, &list);
    const QStringList after = listEntryFields(list.Strings(0));
    ASSERT_EQ(after.size(), 43);
    // Only field 30, the description, may differ, so the fields before and after it are compared
    // as two blocks.
    EXPECT_EQ(after.mid(31), before.mid(31));
    EXPECT_EQ(after.mid(0, 30), before.mid(0, 30));
    EXPECT_EQ(list.getDescription(0), "East wing  level 2");
    // The list-level description is untouched until the drawing is parsed again.
    EXPECT_EQ(list.Description(), "");
}

TEST(DrawingList, ReplacingTheFileKeepsTheNewKeyWhenTheViewerChanges)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\jobs\\scan.pdf"), 2, 4, 4);
    list.SetViewerType(5);
    list.ReplaceDrawingFileInfo(QStringLiteral("D:\\out\\scan.png"), 1, 1);
    EXPECT_EQ(list.getFullDrawingFileName(0), "D:\\out\\scan.png, Page 1");
    EXPECT_EQ(list.ViewerType(), 1);
    // Saving rewrites size and resolution in the entry, and must do so under the key set by the
    // replacement, not the earlier scan.pdf key.
    list.UpdateAfterSave(3000, 2000, 300, 300, 1, 1, 0);
    EXPECT_EQ(list.getFullDrawingFileName(0), "D:\\out\\scan.png, Page 1");
    EXPECT_EQ(list.SizeX(), 3000);
    EXPECT_EQ(list.Acrobat_Multiplier(), 1);
    // Deselecting and selecting again reloads the working values from the entry line, so the
    // checks below prove that they were stored.
    list.SetDrawingIndex(-1);
    list.SetDrawingNo(0);
    EXPECT_EQ(list.FileName(), "D:\\out\\scan.png");
    EXPECT_EQ(list.DpiY(), 300);
}

TEST(DrawingList, LayersOfTheCurrentDrawing)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\cad\\a.dwg"), 0, 4, 4);
    EXPECT_EQ(list.LayerCount(), 8);
    // Layers count from 0 and eight fill one hex byte, leftmost first. Layer 9 is the second bit
    // of the second byte, so the mask grows to 16 layers and reads FF, then 10111111, which is BF.
    list.setLayerVisible(9, false);
    EXPECT_EQ(listEntryFields(list.Strings(0))[20], "FFBF");
    // The text 01 is padded with zeros to 01000000, which is hex 40.
    list.SetLayersFrozen(QStringLiteral("01"));
    EXPECT_EQ(listEntryFields(list.Strings(0))[41], "40");
    list.SetDrawingIndex(-1);
    list.SetDrawingNo(0);
    EXPECT_FALSE(list.getLayerVisible(9));
    EXPECT_TRUE(list.getLayerVisible(10));
    // A layer beyond the stored mask counts as visible.
    EXPECT_TRUE(list.getLayerVisible(40));
    EXPECT_EQ(list.LayersFrozen(), "01000000");
}

TEST(DrawingList, ProjectTextsRoundTripByteForByte)
{
    TKroDrawingListOS source;
    // The comma in this name and the equals sign in scan=1.tif are the characters that also
    // separate the key's parts, so a reader that stopped at the first of either would cut the name
    // short.
    source.AddDrawing(QStringLiteral("C:\\Jobs\\A\\plan, rev 2.pdf"), 3, 4, 4);
    source.SetScale(QStringLiteral("1/4\""));
    source.SetFactor(48);
    source.SetDescription(QStringLiteral("ignored until setDescription"));
    source.setDescription(0, QStringLiteral("Ground"));
    source.setDrawingComments(0,
        QStringLiteral("20|10|20|2|0") + ListLineEnd + QStringLiteral("27|0|0|1,255,-13,Arial,0,0,10,1,0,0,0") + ListLineEnd
            + QStringLiteral("22") + ListLineEnd);
    source.AddDrawing(QStringLiteral("/home/est/scan=1.tif"), 0, 4, 4);
    source.SetHide(true);
    source.SetLayersVisible(QStringLiteral("1101"));
    source.SetAcrobat_Multiplier(1.36);
    source.AddDrawing(QStringLiteral("C:\\Jobs\\A\\detail.dwg"), 1, 4, 4);
    source.SetZoom(0.75);

    TKroDrawingListOS target;
    // The pool goes across before the drawings, since their keys hold positions that mean nothing
    // without it.
    target.SetPathData(source.PathData());
    for (int i = 0; i < source.DrawingCount(); ++i)
        target.LoadDrawingInfo_V3(source.getDrawingInfo(i));
    ASSERT_EQ(target.DrawingCount(), 3);
    EXPECT_EQ(target.PathData(), source.PathData());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.getDrawingInfo(i), source.getDrawingInfo(i)) << i;
    EXPECT_EQ(target.getDrawingFileName(1), "scan=1.tif");
    EXPECT_EQ(target.getFullDrawingFileName(0), "C:\\Jobs\\A\\plan, rev 2.pdf, Page 3");

    // Selecting and rewriting each entry changes no byte.
    for (int i = 0; i < 3; ++i) {
        target.SetDrawingNo(i);
        target.UpdateDrawingEntry();
        EXPECT_EQ(target.getDrawingInfo(i), source.getDrawingInfo(i)) << i;
    }

    TKroDrawingListOS copy;
    // The entry lines are copied, but the annotations are not.
    source.CopyDrawingInfo(copy);
    EXPECT_EQ(copy.DrawingCount(), 3);
    EXPECT_EQ(copy.Strings(2), source.Strings(2));
    EXPECT_EQ(copy.getDrawingComments(0), "");
}

TEST(DrawingList, CellsOfTheCurrentDrawing)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\a\\one.pdf"), 0, 4, 4);
    list.AddDrawing(QStringLiteral("C:\\a\\two.pdf"), 0, 4, 4);
    TKroCellListOS* cells = list.celllist();
    cells->AddLine(cellLine(QStringLiteral("B1"), QStringLiteral("1:20")));
    cells->AddLine(cellLine(QStringLiteral("B2"), QStringLiteral("1:20")));
    EXPECT_FALSE(list.HavePoints());
    // B2 gets points while B1 stays without, so HavePoints() must look beyond the first cell.
    cells->PointListAt(1)->AddPoint(daMove, { 5, -5 });
    cells->PointListAt(1)->AddPoint(daLine, { 50, 7 });
    EXPECT_TRUE(list.HavePoints());
    cells->SetCellIndex(0);
    EXPECT_FALSE(list.MultipleScales());
    cells->SetCellIndex(1);
    cells->SetScale(QStringLiteral("1:50"));
    cells->SetCellIndex(0);
    // Comparing scales has to visit the other cells, yet the current cell is still 0 afterwards.
    EXPECT_TRUE(list.MultipleScales());
    EXPECT_EQ(cells->CellIndex(), 0);

    double minX = 0, maxX = 10, minY = 0, maxY = 10;
    // The ranges passed in are widened, never narrowed. The points (5, -5) and (50, 7) push the
    // largest X to 50 and the smallest Y to -5, while 0 and 10 stay as they were.
    list.MinMax(minX, maxX, minY, maxY);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 50);
    EXPECT_EQ(minY, -5);
    EXPECT_EQ(maxY, 10);

    // The cell is found without regard to case and becomes current, but field 31 keeps the
    // reference as typed, b2.
    list.SetLastTakeoffCell(QStringLiteral("b2"));
    EXPECT_TRUE(list.LastTakeoffCellInfo().startsWith(QStringLiteral("B2=")));
    EXPECT_EQ(cells->CellIndex(), 1);
    EXPECT_EQ(listEntryFields(list.Strings(1))[31], "b2");

    EXPECT_EQ(list.FindDrawingNo(QStringLiteral("B1")), 1);
    EXPECT_EQ(list.FindDrawingNo(QStringLiteral("Q1")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("TWO.pdf"), 0, 0), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("two.pdf"), 1, 0), -1);
    EXPECT_EQ(list.IndexOfDrawingIndex(1), 1);
    EXPECT_EQ(list.IndexOfDrawingIndex(5), -1);

    // Both cells survive the purge, including B1, which has no points.
    list.PurgePhantoms();
    EXPECT_EQ(list.getCellCount(1), 2);
    list.ClearCellLists();
    EXPECT_EQ(list.getCellCount(1), 0);
}

TEST(DrawingList, ReferenceSearchPathsAndEmptying)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\a\\one.dwg"), 0, 4, 4);
    // A list parted by semicolons is stored with one path and a CR LF per line; a single path, as
    // further below, is stored without a line end.
    list.setXRefSearchPaths(0, QStringLiteral("C:\\x;D:\\y"));
    list.setXRefSearchPaths(3, QStringLiteral("ignored"));
    EXPECT_EQ(list.getXRefSearchPaths(0), "C:\\x" + ListLineEnd + "D:\\y" + ListLineEnd);
    list.setXRefSearchPaths(0, QStringLiteral("C:\\only"));
    EXPECT_EQ(list.getXRefSearchPaths(0), "C:\\only");

    list.Empty();
    EXPECT_EQ(list.DrawingCount(), 0);
    EXPECT_EQ(list.PathCount(), 0);
    EXPECT_EQ(list.LastDrawingIndex(), -1);
    EXPECT_EQ(list.DrawingIndex(), -1);
    EXPECT_EQ(list.getXRefSearchPaths(0), "");
    list.AddDrawing(QStringLiteral("C:\\a\\again.dwg"), 0, 4, 4);
    // Numbering starts again at 0 after emptying.
    EXPECT_EQ(listEntryFields(list.Strings(0))[0], "0");
}

TEST(DrawingList, AcrobatMultiplierFallsBackToTheLastOneSet)
{
    TKroDrawingListOS list;
    list.AddDrawing(QStringLiteral("C:\\a\\one.pdf"), 0, 4, 4);
    list.SetAcrobat_Multiplier(2.5);
    list.AddDrawing(QStringLiteral("C:\\a\\two.pdf"), 0, 4, 4);
    EXPECT_EQ(list.Acrobat_Multiplier(), -1);
    // The second drawing has no multiplier of its own, shown by -1, so the 2.5 set on the first is
    // used. Field 27 of its entry line holds that 2.5 too.
    EXPECT_EQ(list.getAcrobatMultiplier(), 2.5);
    EXPECT_EQ(listEntryFields(list.Strings(1))[27], "2.5");
}
