/*
 * Drives the style widgets and dialogs with real clicks and keystrokes, then checks pixels, list
 * lines and files. Most of the data is text: a bracketed line opens a group and the indented lines
 * below it are its styles, and the palette, menu, combo, tree and editor are built from those
 * lines. Dialog tests register a callback before the dialog opens, because opening it blocks until
 * that callback clicks a closing button. The fixtures pin the screen to 96 dpi, since the expected
 * symbol and sample sizes are given in pixels. The later tests read styles back through cells in
 * the legend and cover the comment dialog.
 */
#include "foundation/adv_color_lookup.h"
#include "foundation/adv_tree_combo.h"
#include "foundation/draw_primitives.h"
#include "foundation/hatch_patterns.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "foundation/select_color_dlg.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/adv_fill_style_lookup.h"
#include "takeoff_model/adv_style_legend_dlg.h"
#include "takeoff_model/adv_style_palette.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/dlg_adv_style_set.h"
#include "takeoff_model/style_example.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zorvex;

namespace {

// Pins the screen metrics so that pixel expectations do not depend on the machine running the
// test. The override is static state of ScreenInfo, so TearDown has to remove it or it would leak
// into later tests. A derived fixture with its own SetUp must call this one first.
class Dpi96 : public ::testing::Test {
protected:
    void SetUp() override { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 }); }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }
    test::ModalWatchdog watchdog;
};

// The image starts out black, a colour the callers do not expect, so a pixel that FillStyleRect
// leaves unpainted makes the comparison fail instead of passing for background.
QImage filled(int fill, TColor color)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    FillStyleRect(p, image.rect(), fill, color);
    return image;
}

// Whether every pixel is the tile's colour where the pattern is set and white elsewhere.
bool matchesHatch(const QImage& image, int hatch, QRgb fore)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A pattern is an 8 by 8 tile with one byte per row, and the highest bit is the
            // leftmost pixel. For x = 9 the column is 9 % 8 = 1, so the byte is shifted right by
            // 6. The tile is anchored at the image's origin, not at any other offset.
            const bool set = (HatchPatterns[std::size_t(hatch)][std::size_t(y % 8)] >> (7 - x % 8)) & 1;
            if (image.pixel(x, y) != (set ? fore : qRgb(255, 255, 255)))
                return false;
        }
    return true;
}

// After the name a style line holds colour, point style, line style, width, fill, style number, a
// seventh field and the point text. In this list every number equals the line's own index, so Tile
// is both style 7 and row 7. Tests that must tell the two apart put another line in front. The
// Default style stops after six fields, which shows that short lines are accepted.
const QStringList ThreeGroups
    = { "[Default]=0", "  Default=0,0,0,1,2,1", "[Walls]=2", "  Interior Wall Type A=255,0,0,1,4,3,4,",
          "  Exterior=65280,1,0,3,10,4,4,", "[Floors]=5", "  Slab=16711680,12,0,2,0,6,4,SL", "  Tile=0,3,2,1,9,7,4," };

} // namespace

// Fill 0 is solid and fill 1 paints white. The checked numbers do not map to tiles by one fixed
// offset: 2 gives tile 0 and 9 gives tile 7, but 10 gives tile 9 and 53 gives tile 52. Tile 8,
// skipped in between, is reached through 255.
TEST(FillStyleRect, FillsWithThePatternItsNumberNames)
{
    const QRgb red = qRgb(255, 0, 0);
    for (QRgb pixel : { filled(1, 255).pixel(0, 0), filled(1, 255).pixel(31, 31) })
        EXPECT_EQ(pixel, qRgb(255, 255, 255));
    EXPECT_EQ(filled(0, 255).pixel(13, 7), red);
    EXPECT_TRUE(matchesHatch(filled(9, 255), 7, red));
    EXPECT_TRUE(matchesHatch(filled(10, 255), 9, red));
    EXPECT_TRUE(matchesHatch(filled(255, 255), 8, red));
    EXPECT_TRUE(matchesHatch(filled(2, 255), 0, red));
    EXPECT_TRUE(matchesHatch(filled(53, 255), 52, red));
}

TEST_F(Dpi96, TheFillGridMapsCellsToPatternsAndClampsTheStrips)
{
    TdlgAdvFillStyle dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select Fill Pattern");
    EXPECT_EQ(dialog.INISection(), "Fill Style Dialog");
    dialog.show();
    TKroFillPatternGrid* grid = dialog.grdPatterns;
    // Eight columns of 40 and seven rows of 30 leave a remainder of 5 pixels on the right and 4 at
    // the bottom. Those are the strips that the clicks below aim at.
    grid->resize(8 * 40 + 5, 7 * 30 + 4);
    const struct {
        QPoint at;
        int pattern;
    } clicks[] = {
        { { 5, 5 }, 1 }, // top left: no fill
        { { 45, 5 }, 2 }, // right of it
        { { 5 * 40 + 5, 6 * 30 + 5 }, 0 }, // row 7, column 6: solid
        { { 8 * 40 + 2, 5 }, 8 }, // the right strip belongs to the last column of its row
        { { 5, 7 * 30 + 2 }, 49 }, // the bottom strip to the last row
        { { 8 * 40 + 2, 15 }, 8 },
    };
    for (const auto& c : clicks) {
        // Resetting to -1 before each click means that a click which selects nothing cannot pass
        // by leaving the previous answer in place.
        dialog.SetFillPattern(-1);
        QTest::mouseClick(grid, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(dialog.FillPattern(), c.pattern) << c.at.x() << "," << c.at.y();
    }
    dialog.SetFillPattern(17);
    // Row index 6 and column index 7 make cell 6 * 8 + 7 = 55. Solid sits in cell 53, and the
    // cells after it have no pattern, so the earlier selection of 17 has to survive the click.
    QTest::mouseClick(grid, Qt::LeftButton, {}, { 7 * 40 + 5, 6 * 30 + 5 });
    EXPECT_EQ(dialog.FillPattern(), 17) << "the empty cells select nothing";
    EXPECT_EQ(TKroFillPatternGrid::CellPattern(54), -1);
}

TEST_F(Dpi96, TheFillLookupTakesTypedOneToFiftyTwo)
{
    TKroAdvFillStyleLookup lookup;
    int changes = 0;
    lookup.OnChange = [&](TSender) { ++changes; };
    // Selecting from code must not raise OnChange, whereas changing the text does. The final count
    // relies on that difference.
    lookup.SetSelection(5);
    EXPECT_EQ(changes, 0);
    for (const char* typed : { "12", "52", "1" }) {
        lookup.setText(QString::fromLatin1(typed));
        EXPECT_EQ(lookup.SelectedFill(), QString::fromLatin1(typed).toInt());
    }
    // Text outside 1 to 52 reads as fill 1, the no-fill pattern. That includes 255, which
    // FillStyleRect itself can draw, and text that is not a number.
    for (const char* typed : { "0", "53", "x", "255" }) {
        lookup.setText(QString::fromLatin1(typed));
        EXPECT_EQ(lookup.SelectedFill(), 1) << typed;
    }
    // Three accepted texts plus four refused ones: OnChange also fires when the text does not name
    // a valid fill.
    EXPECT_EQ(changes, 7);
}

namespace {

// Stands between the sample and its symbol painting to record what it was asked to draw. The font
// size is taken before the base class paints, so it is the size the caller set on the canvas.
class RecordingExample : public TKroStyleExample {
public:
    using TKroStyleExample::TKroStyleExample;
    std::vector<std::pair<int, int>> symbols; // half-size, point size of the canvas font
    using TKroStyleExample::PaintPointSymbol;

protected:
    void PaintPointSymbol(QPainter& Canvas, QPoint Centre, int S) override
    {
        symbols.emplace_back(S, Canvas.font().pointSize());
        TKroStyleExample::PaintPointSymbol(Canvas, Centre, S);
    }
};

} // namespace

TEST_F(Dpi96, TheSampleGrowsItsSymbolAndTextWithTheLineWidth)
{
    QWidget parent;
    // The example is created as a child and takes its font from the parent, so fixing the parent
    // at 8 points gives the text size a known starting value.
    QFont font = parent.font();
    font.setPointSize(8);
    parent.setFont(font);
    RecordingExample example(&parent);
    example.resize(112, 66);
    for (int width : { 1, 4 }) {
        example.SetLineWidth(width);
        // Only the paint caused by grab() should be counted, so records from any earlier repaint
        // are dropped. The assertion on one entry also shows that the symbol is drawn once per
        // paint.
        example.symbols.clear();
        example.grab();
        ASSERT_EQ(example.symbols.size(), 1u);
        // The half-size follows the line width: 6 at width 1 and 15 at width 4. Together with the
        // 12 expected at width 3 in the palette test, these values fit 3 * width + 3 at 96 dpi.
        EXPECT_EQ(example.symbols[0].first, width == 1 ? 6 : 15);
        EXPECT_EQ(example.symbols[0].second, width == 1 ? 8 : 14);
    }
}

TEST_F(Dpi96, ThePrintedLineSampleIsOnlyALine)
{
    TKroPrintStyleExample example;
    example.SetLineColor(255);
    // Solid fill is chosen on purpose: if the printed sample also drew an area, red would appear
    // outside the line's row and the loop below would catch it.
    example.SetFillStyle(0);
    example.TOType = 1;
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // The target rectangle is 29 high and covers rows 0 to 28, which puts the line on the middle
    // row, 14. The corner pixel checked at the end shows that the black background is painted over
    // with white.
    example.PaintExample(p, QRect(0, 0, 59, 29), image.rect());
    p.end();
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                ++red;
                EXPECT_EQ(y, 14);
            }
    EXPECT_GT(red, 50);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(Dpi96, ThePaletteOpensOneGroupAtATime)
{
    TKroAdvStyleSet set;
    set.SetList.Lines = ThreeGroups;
    TKroADVStylePalette palette;
    palette.resize(200, 400);
    set.CreatePalette(&palette);
    ASSERT_EQ(palette.RowCount(), 8);
    // Collects the captions of the rows that are not hidden, trimmed so that the indentation of
    // style names does not matter to the comparisons.
    const auto visible = [&] {
        QStringList rows;
        for (int r = 0; r < palette.RowCount(); ++r)
            if (!palette.RowHidden(r))
                rows << palette.RowCaption(r).trimmed();
        return rows;
    };
    EXPECT_EQ(visible(), QStringList({ "[Default]", "Default", "[Walls]", "[Floors]" }));
    std::vector<int> picked;
    int groups = 0;
    palette.OnStyleSelect = [&](int index, const void*) { picked.push_back(index); };
    palette.OnGroupSelect = [&](const void*) { ++groups; };

    // Selecting from code opens the style's group, closes the one that was open and makes the row
    // current, all without raising OnStyleSelect. A number that no style has, such as 99 below,
    // leaves the palette as it was.
    palette.SetSelectedStyle(7);
    EXPECT_EQ(visible(), QStringList({ "[Default]", "[Walls]", "[Floors]", "Slab", "Tile" }));
    EXPECT_EQ(palette.sgStyles->currentRow(), 7);
    EXPECT_TRUE(picked.empty());
    palette.SetSelectedStyle(99);
    EXPECT_EQ(visible(), QStringList({ "[Default]", "[Walls]", "[Floors]", "Slab", "Tile" }));

    // Row 2 is the Walls header. Clicking it reports a group, opens Walls and closes Floors, and
    // the style callback stays silent.
    palette.ClickRow(2);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(visible(), QStringList({ "[Default]", "[Walls]", "Interior Wall Type A", "Exterior", "[Floors]" }));
    palette.ClickRow(3);
    // The second click on the row already selected is not reported, so picked still holds a single
    // 3.
    palette.ClickRow(3);
    EXPECT_EQ(picked, std::vector<int>({ 3 }));
    // After the program selects another style, a click on the same row selects again.
    palette.SetSelectedStyle(4);
    palette.ClickRow(3);
    EXPECT_EQ(picked, std::vector<int>({ 3, 3 }));
}

TEST_F(Dpi96, ThePaletteSampleHasHalfSizeSixAtWidthOneAndTwelveAtThree)
{
    // The drawn cross must agree with these half-sizes: width 1 gives 6, which is the arm length
    // probed in the picture below.
    EXPECT_EQ(StyleSymbolHalfSize(96, 1), 6);
    EXPECT_EQ(StyleSymbolHalfSize(96, 3), 12);
    TKroADVStylePalette palette;
    TKroStyleInfo info;
    info.LineColor = 255;
    info.FillStyle = 1;
    info.PointStyle = vokpsCross;
    const QImage picture = palette.StylePicture(info).toImage();
    ASSERT_EQ(picture.size(), QSize(60, 32));
    const QRect r(QPoint(0, 0), QPoint(59, 31));
    // For the 60 by 32 picture the symbol's centre is x = 0 + 60 / 4 = 15 and y = (0 + 31) / 2 =
    // 15. The right arm therefore still covers x = 21 and is gone by x = 23.
    const QPoint centre(r.left() + r.width() / 4, (r.top() + r.bottom()) / 2);
    EXPECT_EQ(picture.pixel(centre.x() + 6, centre.y()), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(centre.x() + 8, centre.y()), qRgb(255, 255, 255));
    const QRect shape = StyleAreaShapeRect(r);
    EXPECT_EQ(picture.pixel(shape.center()), qRgb(255, 255, 255)) << "fill 1 leaves the area white";
    EXPECT_EQ(picture.pixel(shape.left(), shape.center().y()), qRgb(255, 0, 0)) << "outlined in the style's line";
}

TEST(StyleSetBuilders, TheDefaultSetMakesAMenuOfDefaultSeparatorAndChangeStyles)
{
    TKroAdvStyleSet set;
    set.LoadStyleSets();
    QMenu menu;
    set.CreateMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({ "Default", "-", "Change Styles..." }));
    EXPECT_EQ(set.DefaultStyleIndex, 1);

    // An action that was already in the menu has to survive a rebuild. The second CreateMenu
    // replaces the entries of the first instead of adding to them, and puts its own entries and a
    // separator in front of Close.
    menu.addAction(QStringLiteral("Close"));
    set.SetList.Lines = ThreeGroups;
    set.CreateMenu(&menu);
    texts.clear();
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({ "Default", "Walls", "Floors", "-", "Change Styles...", "-", "Close" }));
    // Index 2 is Floors, because the Default style sits directly in the menu while the other
    // groups become submenus. Each style action carries its style number as data, here 7 for Tile.
    QMenu* floors = menu.actions()[2]->menu();
    ASSERT_NE(floors, nullptr);
    EXPECT_EQ(floors->actions()[1]->data().toInt(), 7);
    int clicked = -1;
    set.OnStyleMenuClick = [&](int index, TSender) { clicked = index; };
    floors->actions()[1]->trigger();
    EXPECT_EQ(clicked, 7);
    // Triggering the action also selects the style in the set. The name keeps the two leading
    // spaces it has in the list line.
    EXPECT_EQ(set.StyleName, "  Tile");
}

TEST(StyleSetBuilders, PaletteWidthSplitsTheLongestSpacedName)
{
    // A name with spaces can be split, so the 20 characters of Interior Wall Type A need a width
    // of 11. A name without spaces counts in full, which is why the 12 letters in the next case
    // win over that 11.
    EXPECT_EQ(TKroAdvStyleSet::PaletteWidthInCharacters({ "Default", "Interior Wall Type A" }), 11);
    EXPECT_EQ(TKroAdvStyleSet::PaletteWidthInCharacters({ "Interior Wall Type A", "ABCDEFGHIJKL" }), 12);
    EXPECT_EQ(TKroAdvStyleSet::PaletteWidthInCharacters({ "Slab" }), 4);
}

TEST_F(Dpi96, BlankFieldsReadAsDefaultsInThePalette)
{
    TKroAdvStyleSet set;
    // Odd leaves colour, point style, line style, width and fill blank, gives 3 as its number and
    // ends without the last two fields. Building the palette must neither throw nor drop the row.
    set.SetList.Lines = { "[Default]=0", "  Default=0,0,0,1,2,1", "[G]=2", "  Odd=,,,,,3" };
    TKroADVStylePalette palette;
    EXPECT_NO_THROW(set.CreatePalette(&palette));
    EXPECT_EQ(palette.RowCount(), 4);
}

TEST(StyleSetBuilders, ListsAndTrees)
{
    TKroAdvStyleSet set;
    // The extra line in front shifts every row by one, so numbers and positions no longer
    // coincide: Walls is entry 3 with number 2, and Tile is entry 8 with number 7. Brackets and
    // indentation are stripped from the entry text.
    set.SetList.Lines = QStringList({ "  Loose=1,0,0,1,4,9,4," }) + ThreeGroups;
    std::vector<TStyleListEntry> list;
    set.CreateList(list);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0].Text, "Loose");
    EXPECT_EQ(list[3].Text, "Walls");
    EXPECT_EQ(list[3].Number, 2);
    QComboBox combo;
    set.CreateListEx(&combo);
    EXPECT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.itemData(8).toInt(), 7);
    TKroAdvTreeCombo tree;
    set.CreateListTree(&tree);
    ASSERT_EQ(tree.Tree()->rowCount(), 2) << "the root and the style above every group";
    EXPECT_EQ(tree.Tree()->item(0)->text(), "Style Sets");
    EXPECT_EQ(tree.Tree()->item(1)->text(), "Loose");
    EXPECT_EQ(tree.Tree()->item(0)->rowCount(), 3);
    // Child 2 of the root is Floors and its first child is Slab. The node carries the parsed
    // fields in Qt::UserRole, so the point text SL can be read without parsing the line again.
    EXPECT_EQ(tree.Tree()->item(0)->child(2)->child(0)->data(Qt::UserRole).value<TStyleNodeFields>().PointText, "SL");
}

namespace {

// Gives each test its own style file in a temporary directory and a set whose messages are
// recorded and answered with OK, so no message box waits for a user. The set is declared after the
// directory and is therefore destroyed before it.
class StyleEditor : public Dpi96 {
protected:
    void SetUp() override
    {
        Dpi96::SetUp();
        file = dir.filePath(QStringLiteral("StyleSets.ini"));
        set.StyleFile = file;
        set.OnMessage = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                            TMsgDlgBtn, int& result, TSender) {
            said << caption + ": " + text;
            result = mrOk;
        };
    }

    // The callback has to be registered before Execute, which does not return until the dialog
    // closes. It must end by closing the dialog itself. The cast is unchecked, so the first modal
    // window to appear has to be the style editor. The result is true for OK and false when the
    // dialog is cancelled or the save is refused.
    bool run(std::function<void(TdlgAdvStyleSet*)> act)
    {
        test::whenModal([act](QWidget* box) { act(static_cast<TdlgAdvStyleSet*>(box)); });
        return set.Execute();
    }

    test::ScopedDataHome home;
    QTemporaryDir dir;
    QString file;
    TKroAdvStyleSet set;
    QStringList said;
};

// Walks the tree from the top with each parent before its children and returns the first match, or
// null. Default is the name of both a group and a style, so asking for it yields the group.
TStyleNode* nodeNamed(TfrmAdvStyleSet* frame, const QString& name)
{
    for (QTreeWidgetItemIterator it(frame->tvStyles); *it; ++it)
        if ((*it)->text(0) == name)
            return static_cast<TStyleNode*>(*it);
    return nullptr;
}

} // namespace

TEST_F(StyleEditor, NewStylesAreRedAndNumberedAfterTheHighest)
{
    // Style 12 lies outside the sequence, so the next numbers must be 13 and 14 and not 8, the
    // first free one.
    test::writeFile(file, ThreeGroups.join("\r\n").toLatin1() + "\r\n  Twelve=0,0,0,1,4,12,4,\r\n");
    set.LoadStyleSets();
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) {
        TfrmAdvStyleSet* f = d->StyleFrame();
        EXPECT_EQ(d->windowTitle(), "Style Sets");
        f->SelectNode(nodeNamed(f, "Tile"));
        QTest::mouseClick(f->btnAddStyle, Qt::LeftButton);
        QTest::mouseClick(f->btnAddStyle, Qt::LeftButton);
        TStyleNode* added = f->SelectedNode();
        EXPECT_EQ(added->StyleIndex, 14);
        EXPECT_EQ(added->LineColor, 255u);
        EXPECT_EQ(added->FillStyle, 3);
        f->edCaption->selectAll();
        QTest::keyClicks(f->edCaption, "Sheet");
        // Entry 12 is the point style drawn from custom text, and choosing it reveals the text
        // field. That field holds three characters, so the D of ABCD is lost.
        f->cmbPointStyle->setCurrentIndex(12);
        EXPECT_TRUE(f->edCustomText->isVisibleTo(f));
        QTest::keyClicks(f->edCustomText, "ABCD");
        EXPECT_EQ(added->PointText, "ABC");
        // These characters have a meaning in the list lines: = ends the name, brackets mark a
        // group and a comma separates fields. Refusing them while typing keeps a name from
        // breaking the line it is stored in.
        QTest::keyClicks(f->edCaption, "=[x]");
        EXPECT_EQ(added->text(0), "Sheetx") << "=, [ and ] are refused in names";
        f->edCustomText->clear();
        QTest::keyClicks(f->edCustomText, "A,B");
        EXPECT_EQ(added->PointText, "AB") << "a comma is refused in the point text";
        d->btnOK->click();
    }));
    EXPECT_TRUE(set.SetList.Lines.contains("  New=255,0,0,1,3,13,4,"));
    EXPECT_TRUE(set.SetList.Lines.contains("  Sheetx=255,12,0,1,3,14,4,AB"));
    // The custom text point style is 12 in memory but is written to the file as -1, so the two
    // forms of the same line differ in that field.
    EXPECT_TRUE(test::readFile(file).contains("  Sheetx=255,-1,0,1,3,14,4,AB\r\n"));
    EXPECT_EQ(set.StyleIndex(), 14);
}

TEST_F(StyleEditor, OkWithoutEditsDoesNotWriteAndCancelLeavesTheSet)
{
    test::writeFile(file, "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[G]=2\r\n  A=5,0,0,1,4,3\r\n");
    set.LoadStyleSets();
    const QByteArray before = test::readFile(file);
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) { d->btnOK->click(); }));
    // The bytes on disk must stay the same even though the list in memory is rewritten: style A,
    // stored with six fields, gains a 4 and an empty point text.
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(set.SetList[3], "  A=5,0,0,1,4,3,4,") << "OK writes every style line with its eight fields";
    const QStringList kept = set.SetList.Lines;
    EXPECT_FALSE(run([](TdlgAdvStyleSet* d) {
        d->StyleFrame()->SelectNode(nodeNamed(d->StyleFrame(), "A"));
        QTest::mouseClick(d->StyleFrame()->btnDelete, Qt::LeftButton);
        d->btnCancel->click();
    }));
    EXPECT_EQ(set.SetList.Lines, kept);
}

TEST_F(StyleEditor, AMovedGroupKeepsItsNumberAndStyles)
{
    set.SetList.Lines = ThreeGroups;
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) {
        TfrmAdvStyleSet* f = d->StyleFrame();
        f->SelectNode(nodeNamed(f, "Floors"));
        // The first click moves Floors above Walls. The second would take it above Default, and
        // the expected list shows that the Default group stays first.
        QTest::mouseClick(f->btnMoveUp, Qt::LeftButton);
        QTest::mouseClick(f->btnMoveUp, Qt::LeftButton);
        f->SelectNode(nodeNamed(f, "Default"));
        EXPECT_FALSE(f->btnDelete->isEnabled());
        EXPECT_TRUE(f->edCaption->isReadOnly());
        d->btnOK->click();
    }));
    EXPECT_EQ(set.SetList.Lines,
        QStringList({ "[Default]=0", "  Default=0,0,0,1,2,1,4,", "[Floors]=5", "  Slab=16711680,12,0,2,0,6,4,SL",
            "  Tile=0,3,2,1,9,7,4,", "[Walls]=2", "  Interior Wall Type A=255,0,0,1,4,3,4,",
            "  Exterior=65280,1,0,3,10,4,4," }));
}

TEST_F(StyleEditor, AStyleAboveEveryGroupSurvivesOk)
{
    set.SetList.Lines = QStringList({ "  Loose=1,0,0,1,4,9,4," }) + ThreeGroups;
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) { d->btnOK->click(); }));
    EXPECT_EQ(set.SetList[0], "  Loose=1,0,0,1,4,9,4,");
    EXPECT_EQ(set.SetList.Count(), 9);
}

TEST_F(StyleEditor, ASharedSetThatMayNotBeWrittenSaysTheEditsWereNotSaved)
{
    test::writeFile(file, "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n");
    set.ShareStyles = true;
    set.LoadStyleSets();
    EXPECT_FALSE(run([](TdlgAdvStyleSet* d) {
        TfrmAdvStyleSet* f = d->StyleFrame();
        f->SelectNode(nodeNamed(f, "Default"));
        // An ASSERT in a lambda leaves just the lambda. If this one fails, the clicks below,
        // including the one that closes the dialog, are not made.
        ASSERT_TRUE(f->SelectedNode()->IsGroup);
        QTest::mouseClick(f->btnAddGroup, Qt::LeftButton);
        d->btnOK->click();
    }));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("Save Style Sets: ")) << said[0].toStdString();
    // The refused save also undoes the edit in memory: the group added in the dialog is gone and
    // the two original lines remain.
    EXPECT_EQ(set.SetList.Count(), 2);
}

TEST_F(StyleEditor, RestoreReloadsTheTree)
{
    test::writeFile(file, "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n");
    set.LoadStyleSets();
    // The backup file lives below the scoped data directory, whose subfolders have to exist before
    // the file can be written. Its extra group Saved is what distinguishes the restored tree from
    // the loaded one.
    QDir().mkpath(home.path() + "/Kelvane/Zorvex");
    test::writeFile(TKroCustomStyleSet::BackupFileName(), "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[Saved]=2\r\n");
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) {
        QTest::mouseClick(d->btnRestore, Qt::LeftButton);
        EXPECT_NE(nodeNamed(d->StyleFrame(), "Saved"), nullptr);
        d->btnOK->click();
    }));
    EXPECT_EQ(set.SetList.Lines, QStringList({ "[Default]=0", "  Default=0,0,0,1,2,1,4,", "[Saved]=2" }));
    EXPECT_TRUE(said.last().startsWith("Restore Styles: Styles have been restored from "));
}

namespace {

// #0000FF as a Windows colour (0x00BBGGRR).
constexpr TColor Blue = 16711680;

// The button an edit-with-button shows for its action.
QToolButton* buttonOf(QLineEdit* edit)
{
    QToolButton* button = edit->findChild<QToolButton*>();
    EXPECT_NE(button, nullptr);
    return button;
}

// Whether any pixel of the widget as it paints now is exactly that colour.
bool paints(QWidget* widget, TColor color)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = toQColor(color).rgb();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == wanted)
                return true;
    return false;
}

} // namespace

TEST_F(StyleEditor, AColourPickedInTheColourDialogIsKeptDrawnAndWritten)
{
    TSelectColorDlg colours;
    // Points the colour dialog at a settings file in the temporary directory, so the test neither
    // reads nor changes the user's own settings.
    colours.SetINIFile(dir.filePath(QStringLiteral("Zorvex.ini")));
    colours.SetINISection(QStringLiteral("Color Lookup"));
    set.SelectColorDialog = &colours;
    test::writeFile(file, "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[Walls]=2\r\n  Stud=0,0,0,1,4,3,4,\r\n");
    set.LoadStyleSets();
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) {
        TfrmAdvStyleSet* f = d->StyleFrame();
        f->SelectNode(nodeNamed(f, "Walls"));
        QTest::mouseClick(f->btnAddStyle, Qt::LeftButton);
        TStyleNode* added = f->SelectedNode();
        ASSERT_EQ(added->LineColor, TColor(255));
        // The picker opens inside the editor's own modal run. Its callback has to be in place
        // before the click on the button, because that click returns only once the picker has
        // closed.
        test::whenModal([](QWidget* box) {
            auto* picker = static_cast<Tdlg_SelectColor*>(box);
            ASSERT_EQ(picker->windowTitle(), "Select Color");
            // Blue: fourth column, second row of the standard colours.
            QTest::mouseClick(picker->grdStandard, Qt::LeftButton, {}, picker->grdStandard->CellRect(3, 1).center());
            ASSERT_EQ(picker->SelectedColorName(), "Blue");
            picker->btnOK->click();
        });
        QTest::mouseClick(buttonOf(f->cmbColor), Qt::LeftButton);
        EXPECT_EQ(f->cmbColor->text(), "Blue");
        EXPECT_EQ(added->LineColor, Blue);
        EXPECT_EQ(f->pnlExample->LineColor(), Blue);
        EXPECT_EQ(f->cmbFillStyle->FillColor(), Blue);
        EXPECT_TRUE(paints(f->pnlExample, Blue));
        EXPECT_FALSE(paints(f->pnlExample, 255)) << "the sample still shows the red of a new style";
        EXPECT_TRUE(paints(f->cmbFillStyle, Blue));
        EXPECT_FALSE(paints(f->cmbFillStyle, 255));
        EXPECT_TRUE(d->grab().save(test::artefactPath(QStringLiteral("styles/editor_colour_picked.png"))));
        // Another node and back: the node keeps the colour, not only the controls.
        f->SelectNode(nodeNamed(f, "Stud"));
        f->SelectNode(added);
        EXPECT_EQ(f->cmbColor->SelectedColor(), Blue);
        d->btnOK->click();
    }));
    // With the group Walls selected, the new style goes in after Stud and takes number 4, one
    // above Stud's 3. The picked blue replaces the red in the first field.
    EXPECT_EQ(set.SetList[4], "  New=16711680,0,0,1,3,4,4,");
    EXPECT_TRUE(test::readFile(file).contains("\r\n  New=16711680,0,0,1,3,4,4,\r\n"));
    EXPECT_EQ(set.LineColor(), Blue) << "the style chosen in the editor is the set's style";
}

TEST_F(StyleEditor, EachStyleControlChangesTheNodeTheSampleAndTheFile)
{
    test::writeFile(file, "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[Walls]=2\r\n  Stud=255,0,0,1,4,3,4,\r\n");
    set.LoadStyleSets();
    EXPECT_TRUE(run([](TdlgAdvStyleSet* d) {
        TfrmAdvStyleSet* f = d->StyleFrame();
        TStyleNode* stud = nodeNamed(f, "Stud");
        f->SelectNode(stud);
        // Point style Diamond (5), line style Dot (2), width 3, through the keyboard as a person would.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(f->cmbPointStyle, Qt::Key_Down);
        QTest::keyClick(f->cmbLineStyle, Qt::Key_Down);
        QTest::keyClick(f->cmbLineStyle, Qt::Key_Down);
        QTest::keyClick(f->seWidth, Qt::Key_Up);
        QTest::keyClick(f->seWidth, Qt::Key_Up);
        // Fill pattern 2 from the fill dialog: the cell right of the top-left one.
        test::whenModal([](QWidget* box) {
            auto* fills = static_cast<TdlgAdvFillStyle*>(box);
            TKroFillPatternGrid* grid = fills->grdPatterns;
            // One eighth of the grid's width plus 3 lands just inside the second column, and y = 3
            // is in the first row. That is cell 1, which holds pattern 2.
            const QPoint at(grid->width() / 8 + 3, 3);
            QTest::mouseMove(grid, at);
            QTest::mouseClick(grid, Qt::LeftButton, {}, at);
            ASSERT_EQ(fills->FillPattern(), 2);
            fills->btnOK->click();
        });
        QTest::mouseClick(buttonOf(f->cmbFillStyle), Qt::LeftButton);
        EXPECT_EQ(stud->PointStyle, 5);
        EXPECT_EQ(stud->LineStyle, 2);
        EXPECT_EQ(stud->LineWidth, 3);
        EXPECT_EQ(stud->FillStyle, 2);
        const TKroStyleSample& sample = f->pnlExample->Sample();
        EXPECT_EQ(sample.PointStyle, 5);
        EXPECT_EQ(sample.LineStyle, 2);
        EXPECT_EQ(sample.LineWidth, 3);
        EXPECT_EQ(sample.FillStyle, 2);
        EXPECT_EQ(sample.LineColor, TColor(255));
        d->btnOK->click();
    }));
    // Read in order, the fields are colour 255, point style 5, line style 2, width 3, fill 2 and
    // style number 3. The edits leave the style number alone.
    EXPECT_TRUE(test::readFile(file).contains("\r\n  Stud=255,5,2,3,2,3,4,\r\n"));
}

TEST_F(StyleEditor, TheTreeNeedsASetList)
{
    TfrmAdvStyleSet frame;
    EXPECT_THROW(frame.Initialize(), eStyleSetException);
}

TEST_F(Dpi96, TheLegendListsEachUsedStyleOnceInCellOrder)
{
    TKroCustomStyleSet styles;
    styles.SetList.Lines = ThreeGroups;
    TKroCellListOS cells;
    // Style 3 occurs twice, so a legend that listed cells instead of styles would show four
    // entries. The expected order 3, 7, 1 is that of first use, not of style number.
    for (int style : { 3, 7, 3, 1 }) {
        cells.newCellInfo(QStringLiteral("A%1").arg(cells.Count() + 1));
        cells.SetStyle(style);
    }
    // Building the legend has to visit the cells and look up their styles. Cell 1 and style 4 are
    // set here as markers to show that both selections are restored afterwards.
    cells.SetCellIndex(1);
    styles.SetStyleIndex(4);
    TAdvStyleLegendDlg legend;
    legend.StyleLegendRefresh(&cells);
    EXPECT_FALSE(legend.LegendVisible());
    legend.StyleLegendOpen(&cells);
    ASSERT_TRUE(legend.LegendVisible());
    EXPECT_EQ(legend.Legend()->EntryCount(), 0) << "without a style set nothing is added";
    legend.StyleLegendClose();
    EXPECT_FALSE(legend.LegendVisible());

    legend.SetStyleset(&styles);
    legend.StyleLegendOpen(&cells);
    TdlgAdvStyleLegend* window = legend.Legend();
    EXPECT_EQ(window->windowTitle(), "Style Legend");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->Shown, std::vector<int>({ 3, 7, 1 }));
    EXPECT_EQ(window->EntryName(0), "Interior Wall Type A");
    EXPECT_EQ(window->EntryName(2), "Default");
    EXPECT_EQ(cells.CellIndex(), 1) << "the current cell comes back";
    EXPECT_EQ(styles.StyleIndex(), 4) << "so does the selected style";
    // Refreshing an open legend rebuilds the entries instead of appending, so the count stays at
    // 3. Before the legend was opened, the same call did not make it visible.
    legend.StyleLegendRefresh(&cells);
    EXPECT_EQ(window->EntryCount(), 3);
    legend.StyleLegendClear();
    EXPECT_EQ(window->EntryCount(), 0);
    legend.StyleLegendRefresh(&cells);
    EXPECT_EQ(window->EntryCount(), 3);
    legend.StyleLegendHide();
    EXPECT_FALSE(legend.LegendVisible());
}

namespace {

// The counterpart of the style editor's fixture: the callback must close the dialog, and Execute's
// answer tells whether the values were accepted.
class CommentDialog : public Dpi96 {
protected:
    bool run(std::function<void(TdlgAdvAnnotate*)> act)
    {
        test::whenModal([act](QWidget* box) { act(static_cast<TdlgAdvAnnotate*>(box)); });
        return component.Execute();
    }
    TKroAdvAnnotateDlg component;
};

} // namespace

TEST_F(CommentDialog, WidthsOutsideOneToEightShowTwoAndClearShowsSolid)
{
    component.Append(QStringLiteral("Note"));
    for (const auto& c : std::vector<std::pair<int, int>> { { 0, 2 }, { 9, 2 }, { 8, 8 }, { 3, 3 } }) {
        component.LineWidth = c.first;
        run([&](TdlgAdvAnnotate* d) {
            EXPECT_EQ(d->seLineWidth->value(), c.second);
            d->btnCancel->click();
        });
    }
    // The dialog shows a clear line as Solid, and pressing OK writes psSolid back, so the
    // component's style changes although the user touched nothing.
    component.LineStyle = psClear;
    EXPECT_TRUE(run([](TdlgAdvAnnotate* d) {
        EXPECT_EQ(d->windowTitle(), "Comment Properties");
        EXPECT_EQ(d->cmbLineStyle->currentText(), "Solid");
        d->btnOK->click();
    }));
    EXPECT_EQ(component.LineStyle, psSolid);
}

TEST_F(CommentDialog, AnEmptyMemoIsACancelThatKeepsTheValues)
{
    component.Append(QStringLiteral("Keep me"));
    component.LineWidth = 4;
    component.LineColor = 255;
    EXPECT_FALSE(run([](TdlgAdvAnnotate* d) {
        d->memAnnotate->clear();
        // The changed width must be discarded together with the emptied text: OK on an empty memo
        // returns false and the component keeps its width of 4.
        d->seLineWidth->setValue(6);
        d->btnOK->click();
    }));
    EXPECT_EQ(component.Text(), "Keep me");
    EXPECT_EQ(component.LineWidth, 4);
    EXPECT_TRUE(run([](TdlgAdvAnnotate* d) {
        d->memAnnotate->setPlainText(QStringLiteral("Two\nlines"));
        d->btnOK->click();
    }));
    EXPECT_EQ(component.Lines, QStringList({ "Two", "lines" }));
}

TEST_F(CommentDialog, ATakeoffCellsCommentHasNoColourOfItsOwn)
{
    component.Append(QStringLiteral("Cell"));
    component.TakeoffCell = true;
    component.LineColor = RGB(0, 128, 0);
    EXPECT_TRUE(run([](TdlgAdvAnnotate* d) {
        EXPECT_FALSE(d->lblColor->isVisible());
        EXPECT_FALSE(d->cmbLineColor->isVisible());
        // The size of the chosen font is taken over, but the red passed with it must not reach
        // LineColor, whose controls are hidden for a takeoff cell.
        d->FontChosen(QFont(QStringLiteral("DejaVu Sans"), 14), RGB(255, 0, 0));
        d->btnOK->click();
    }));
    EXPECT_EQ(component.LineColor, RGB(0, 128, 0));
    EXPECT_EQ(component.AnnotationFont.Size, 14);
}

TEST_F(CommentDialog, AnUnusableFontIsRefusedWithAMessage)
{
    component.Append(QStringLiteral("Text"));
    component.AnnotationFont.Name = QStringLiteral("DejaVu Sans");
    QStringList said;
    component.OnMessageEvent = [&](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                   TMsgDlgBtn, int& result, TSender) {
        said << caption + ": " + text;
        result = mrOk;
    };
    EXPECT_TRUE(run([](TdlgAdvAnnotate* d) {
        // The face does not exist, so the dialog reports it and keeps the old font. The dialog
        // stays usable, and OK still succeeds.
        d->FontChosen(QFont(QStringLiteral("No Such Face 123")), 255);
        d->btnOK->click();
    }));
    EXPECT_EQ(said, QStringList({ "Annotation Font: The selected font is not supported. Select a different font." }));
    EXPECT_EQ(component.AnnotationFont.Name, "DejaVu Sans");
}

TEST_F(CommentDialog, ThePlacementBoxIsTheDrawnCommentsBox)
{
    component.Append(QStringLiteral("Measure"));
    component.AnnotationFont.Name = QStringLiteral("DejaVu Sans");
    component.AnnotationFont.Size = 10;
    component.LineWidth = 2;
    component.Zoom = 2;
    ASSERT_TRUE(run([](TdlgAdvAnnotate* d) { d->btnOK->click(); }));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Size 10 at zoom 2 is a font 20 pixels high. The box around the measured text grows on each
    // side by line width 2 plus 2, hence -4 on the left and top.
    font.setPixelSize(20);
    const QRectF text = QFontMetricsF(font).boundingRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, "Measure");
    const QRect box = component.AnnotateRect();
    EXPECT_EQ(box.left(), -4) << "grown once by the width and 2";
    EXPECT_EQ(box.top(), -4);
    EXPECT_EQ(box.right(), qRound(text.width()) + 4);
    EXPECT_EQ(box.bottom(), qRound(text.height()) + 4);
}
