/*
 * Exercises the styled controls: number edits, labels, group boxes, combo and list boxes, toolbar,
 * up-down, radio group and tree combo. Most tests set properties on a control and read back its
 * state, or paint it into an image and sample single pixels. Others send mouse and key input and
 * record what the event callbacks report, so the order of events and the events that must not come
 * are checked too. Default locale and screen metrics are shared by the whole process, so tests
 * that change them put them back for the tests that follow.
 */
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_group_box.h"
#include "foundation/adv_label.h"
#include "foundation/adv_toolbar.h"
#include "foundation/adv_tree_combo.h"
#include "foundation/adv_up_down.h"
#include "foundation/base_const.h"
#include "foundation/image_list_box.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"
#include "tests/foundation/window_click.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QWidget>

using namespace zorvex;

namespace {

const QColor kWindowText = toQColor(clWindowText);
const QColor kDarkText(0x25, 0x24, 0x23);

QColor textColor(const QWidget& w)
{
    return w.palette().color(QPalette::WindowText);
}

// Pixels of a painted image that have exactly this colour.
int countPixels(const QImage& image, const QColor& color)
{
    int n = 0;
    // The alpha channel plays no part, as rgb() reports each colour as opaque. Smoothed glyph
    // edges have mixed colours and are not counted, which is why callers ask for more than zero
    // pixels and not for an exact number.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    return n;
}

// Changes the default locale for the length of a block and restores it on leaving, also when a
// failed assertion returns early. A control that reads the default locale sees the change at once.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(old_); }

private:
    // Member initialisers run before the constructor body, so this copies the previous default
    // before setDefault() replaces it.
    QLocale old_ = QLocale();
};

} // namespace

TEST(AdvEdit, MinMaxCheckAcceptsTheRangeBothEndsIncluded)
{
    TKroAdvEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(8);
    edit.SetMinMaxEnable(true);
    struct Case {
        const char* text;
        bool valid;
    };
    // With the range check on, text must be a number even though no edit type was set: "abc" and
    // the empty text fail along with 9 and 0.5.
    for (const Case& c : { Case { "8", true }, Case { "1.5", true }, Case { "1", true }, Case { "9", false },
             Case { "0.5", false }, Case { "abc", false }, Case { "", false } })
        EXPECT_EQ(edit.IsValidText(QString::fromLatin1(c.text)), c.valid) << c.text;

    edit.SetMinMaxEnable(false);
    EXPECT_TRUE(edit.IsValidText(QStringLiteral("9")));
    EXPECT_TRUE(edit.IsValidText(QStringLiteral("abc"))) << "a text field with the check off takes any text";
    // The range check is still off here, so it is the edit type alone that refuses "abc", and the
    // missing sign permission that refuses "-2".
    edit.SetEditType(etFloat);
    EXPECT_FALSE(edit.IsValidText(QStringLiteral("abc")));
    EXPECT_FALSE(edit.IsValidText(QStringLiteral("-2"))) << "unsigned";
    edit.SetSigned(true);
    EXPECT_TRUE(edit.IsValidText(QStringLiteral("-2")));
}

TEST(AdvEdit, NumbersTakeTheLocaleSeparatorAndThePoint)
{
    TKroAdvEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(8);
    edit.SetMinMaxEnable(true);
    {
        ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_TRUE(edit.IsValidText(QStringLiteral("1,5")));
        EXPECT_TRUE(edit.IsValidText(QStringLiteral("1.5")));
        // The comma is read as a decimal separator and the range still applies: 0,5 lies below the
        // minimum of 1.
        EXPECT_FALSE(edit.IsValidText(QStringLiteral("0,5")));
        edit.setText(QStringLiteral("2,25"));
        EXPECT_DOUBLE_EQ(edit.FloatValue(), 2.25);
        edit.SetPrecision(2);
        // 1234.5 is far above the maximum of 8, yet it is shown unchanged: setting a value from
        // code neither clamps nor refuses it. The precision of 2 adds the trailing zero.
        edit.SetFloatValue(1234.5);
        EXPECT_EQ(edit.text(), QStringLiteral("1234,50")) << "shown in the locale, without thousands separators";
    }
    // The German locale was restored at the end of its block, so the two scopes do not nest. In
    // this locale the comma is the thousands separator, and "1,5" must be refused, not read as 15.
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(edit.IsValidText(QStringLiteral("1.5")));
    EXPECT_FALSE(edit.IsValidText(QStringLiteral("1,5"))) << "no thousands separators";
}

TEST(AdvEdit, TypingMarksAnInvalidTextAndRaisesOnChange)
{
    TKroAdvEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(8);
    edit.SetMinMaxEnable(true);
    std::vector<QString> seen;
    // The handler reads the text back from the edit, which proves that the new text is already in
    // place when OnChange is raised.
    edit.OnChange = [&](TSender sender) {
        EXPECT_EQ(sender, &edit);
        seen.push_back(edit.text());
    };
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_TRUE(edit.ErrorShown());
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("7"));
    EXPECT_FALSE(edit.ErrorShown());
    // The empty text left by Backspace is reported as a change of its own, between the 9 and the
    // 7.
    EXPECT_EQ(seen, (std::vector<QString> { QStringLiteral("9"), QString(), QStringLiteral("7") }));
}

TEST(NegLabel, DrawsYellowWhileItsColourIsTheNegativeColour)
{
    TKroNegLabel label;
    label.setText(QStringLiteral("-12.50 SF"));
    label.resize(120, 24);
    label.SetFontColor(Qt::blue);
    // The background colour alone decides, not the minus sign: the text stays "-12.50 SF"
    // throughout, yet is drawn in the normal font colour once the background is white.
    label.SetColor(fromHtmlRgb(0xFF0000));
    EXPECT_EQ(label.TextColor(), QColor(Qt::yellow));
    const QImage negative = label.grab().toImage();
    EXPECT_GT(countPixels(negative, Qt::yellow), 0);
    // The blue font colour is kept while yellow is shown, and comes back below without being set
    // again.
    EXPECT_EQ(countPixels(negative, Qt::blue), 0);

    label.SetColor(clWhite);
    EXPECT_EQ(label.TextColor(), QColor(Qt::blue));
    label.SetFontColor(Qt::darkGreen);
    EXPECT_EQ(label.TextColor(), QColor(Qt::darkGreen)) << "a later font colour is the positive colour";
    const QImage positive = label.grab().toImage();
    EXPECT_EQ(countPixels(positive, Qt::yellow), 0);
    EXPECT_GT(countPixels(positive, Qt::darkGreen), 0);
}

TEST(CustomLabel, ChangeScaleRescalesFromTheRememberedHeight)
{
    TKroCustomLabel label;
    const int start = label.CurrentFontHeight();
    ASSERT_GT(start, 0);
    label.ChangeScale(120, 96);
    // 120/96 is a factor of 1.25, and halves go to the even neighbour: a start height of 10 gives
    // 12.5 and so 12, while 14 gives 17.5 and so 18.
    const int scaled = roundHalfEvenInt(start * 1.25);
    EXPECT_EQ(label.font().pixelSize(), scaled);
    EXPECT_EQ(label.CurrentFontHeight(), scaled);
    // Scaling builds on the rounded result. From a start height of 10 the label is now at 12 and
    // goes to 24, not to the 20 that twice the start height would give.
    label.ChangeScale(2, 1);
    EXPECT_EQ(label.font().pixelSize(), 2 * scaled) << "each change starts from the last height";
}

TEST(ThemeColours, LabelsAndGroupBoxesTakeTheirColourPerStyle)
{
    struct Case {
        int style;
        QColor label;
        QColor negLabel;
    };
    // Style 22 is the one where the two label classes differ. Adding 128 to 25 changes nothing for
    // labels, whereas the group box below treats 153 as a style without a font colour of its own.
    const Case cases[] = {
        { 21, QColor(0x50, 0x50, 0x50), QColor(0x50, 0x50, 0x50) },
        { 24, QColor(0x50, 0x50, 0x50), QColor(0x50, 0x50, 0x50) },
        { 22, kWindowText, QColor(0x42, 0x42, 0x42) },
        { 25, QColor(0x42, 0x42, 0x42), QColor(0x42, 0x42, 0x42) },
        { 23, QColor(0xA6, 0xA6, 0xA6), QColor(0xA6, 0xA6, 0xA6) },
        { 26, QColor(0xA6, 0xA6, 0xA6), QColor(0xA6, 0xA6, 0xA6) },
        { 20, kWindowText, kWindowText },
        { 25 + 128, QColor(0x42, 0x42, 0x42), QColor(0x42, 0x42, 0x42) },
    };
    for (const Case& c : cases) {
        TKroAdvLabel label;
        label.SetComponentStyle(c.style);
        EXPECT_EQ(textColor(label), c.label) << c.style;
        TKroAdvNegLabel negLabel;
        negLabel.SetComponentStyle(c.style);
        EXPECT_EQ(negLabel.TextColor(), c.negLabel) << c.style;
    }

    QWidget parent;
    parent.setPalette(QPalette(Qt::magenta));
    // The parent owns the group box and deletes it at the end of the test, so there is no delete
    // here.
    auto* group = new TKroAdvGroupBox(&parent);
    group->SetComponentStyle(22);
    EXPECT_EQ(group->FontColor(), kWindowText);
    group->SetComponentStyle(25);
    EXPECT_EQ(group->FontColor(), kDarkText);
    EXPECT_EQ(group->BorderColor(), fromHtmlRgb(0xD4D4D4));
    // Coming straight from style 25, the dark font colour must be dropped actively for the
    // parent's colour to show; the border colour stays that of style 25.
    group->SetComponentStyle(25 + 128);
    EXPECT_EQ(group->FontColor(), textColor(parent)) << "group boxes compare the whole style number";
    EXPECT_EQ(group->BorderColor(), fromHtmlRgb(0xD4D4D4));
    group->SetComponentStyle(21);
    EXPECT_EQ(group->FontColor(), textColor(parent));
    EXPECT_EQ(group->BorderColor(), fromHtmlRgb(0xE2E3E4));
}

TEST(ThemeColours, ComboBoxesAndButtons)
{
    QWidget parent;
    parent.setPalette(QPalette(QColor(0x11, 0x22, 0x33)));
    auto* combo = new TKroAdvComboBox(&parent);
    combo->SetComponentStyle(25);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(0xBE, 0xBB, 0xB8));
    EXPECT_EQ(combo->palette().color(QPalette::Text), kDarkText);
    EXPECT_EQ(combo->LabelFontColor(), kDarkText);
    EXPECT_EQ(combo->BorderColor(), fromHtmlRgb(0xD4D4D4));
    combo->SetFlat(true);
    // The style is applied again after SetFlat(), and the checks read the palette only then. A
    // flat combo box in style 25 takes the parent's window colour as its base.
    combo->SetComponentStyle(25);
    EXPECT_EQ(combo->palette().color(QPalette::Base), parent.palette().color(QPalette::Window));
    // The box is still flat, but style 22 brings a base colour of its own instead of the parent's.
    combo->SetComponentStyle(22);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(0xB2, 0xB2, 0xB2));
    EXPECT_EQ(combo->palette().color(QPalette::Text), kWindowText);

    TKroAdvOfficeCheckBox check;
    check.SetComponentStyle(25);
    EXPECT_EQ(textColor(check), kDarkText);

    TKroAdvTreeCombo tree;
    tree.SetComponentStyle(25);
    EXPECT_EQ(tree.BorderColor(), clNone) << "only SetStyle colours the tree combo";
    tree.SetStyle(25);
    EXPECT_EQ(tree.BorderColor(), StyleBorderColor(25));
    EXPECT_EQ(tree.ButtonColor(), StyleButtonColor(25));
}

TEST(StyleComboBox, CustomItemsHaveNoImage)
{
    // The box is given a pointer to this list. Declared before the box, the list is destroyed
    // after it and stays valid as long as the box can use it.
    const QList<QPixmap> images = [] {
        QPixmap blue(16, 16);
        blue.fill(Qt::blue);
        return QList<QPixmap> { blue, blue };
    }();
    TKroAdvStyleComboBox box;
    // A tab splits each item into the caption and a second part. The list holds a picture for both
    // rows, so the missing one in row 1 is due to the item being "Custom", not to a lack of
    // images.
    box.addItems({ QStringLiteral("Walls\t1"), QStringLiteral("Custom\t2") });
    box.SetImageList(&images);
    EXPECT_EQ(TKroAdvStyleComboBox::ItemCaption(QStringLiteral("Walls\t1")), QStringLiteral("Walls"));

    const QRect item(0, 0, 120, 20);
    for (int index : { 0, 1 }) {
        QImage canvas(item.size(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        box.DrawItem(p, index, item, false);
        p.end();
        // Samples x = 112, inside the picture at the right end of the 120 pixel wide row.
        const bool image = canvas.pixelColor(item.width() - 8, 10) == QColor(Qt::blue);
        EXPECT_EQ(image, index == 0) << index;
        // The square image is centred vertically and as high as the picture.
        if (index == 0) {
            // A picture 16 pixels high, centred in a row of 20, covers rows 2 to 17, so row 1
            // shows the base colour. Column 103 lies just left of the 16 columns at the right
            // edge.
            EXPECT_EQ(canvas.pixelColor(item.width() - 8, 1), box.palette().color(QPalette::Base));
            EXPECT_EQ(canvas.pixelColor(item.width() - 17, 10), box.palette().color(QPalette::Base));
        }
    }
}

TEST(ImageListBox, AnUnknownImageLeavesABlankSpaceBeforeTheText)
{
    const QList<QPixmap> images = [] {
        QPixmap red(16, 16);
        red.fill(Qt::red);
        return QList<QPixmap> { red };
    }();
    TKroImageListBox box;
    box.AddItem(QStringLiteral("Plan A"), 7);
    box.AddItem(QStringLiteral("Plan B"), 9);
    box.SetImageList(&images);
    // Only row 0 sets an image index. Row 1 leaves the argument as it was passed in, which has to
    // mean "no image" and not the first one.
    box.OnGetImageIndex = [](int index, int& imageIndex, QObject*) {
        if (index == 0)
            imageIndex = 0;
    };
    EXPECT_EQ(box.Object(1), 9);

    const QRect row(0, 0, 160, 20);
    const QColor base = box.palette().color(QPalette::Base);
    for (int index : { 0, 1 }) {
        QImage canvas(row.size(), QImage::Format_ARGB32);
        // Green appears in neither the images nor the expected colours, so a part of the row that
        // DrawItem() leaves unpainted would show up.
        canvas.fill(Qt::green);
        QPainter p(&canvas);
        box.DrawItem(p, index, row, false);
        p.end();
        EXPECT_EQ(canvas.pixelColor(0, 10), base) << "the row is filled";
        EXPECT_EQ(canvas.pixelColor(8, 10), index == 0 ? QColor(Qt::red) : base) << index;
        EXPECT_EQ(countPixels(canvas, QColor(0xFF, 0x00, 0xFF)), 0) << "the transparent colour never shows";
        // Looks for the first column holding a pixel that differs from the base, skipping columns
        // up to 17 so that the red image is not taken for text. If no text is drawn the value
        // stays -1, and the check below fails as well.
        int firstInk = -1;
        for (int x = 0; x < row.width() && firstInk < 0; ++x)
            for (int y = 0; y < row.height(); ++y)
                if (x > 17 && canvas.pixelColor(x, y) != base) {
                    firstInk = x;
                    break;
                }
        EXPECT_GE(firstInk, 16 + 5) << "the text starts after the image space";
    }
    box.SetSelected(0, true);
    box.SetSelected(1, true);
    EXPECT_EQ(box.SelCount(), 2);
}

TEST(AdvToolbar, CaptionAndButtonRectangles)
{
    const QRect client(0, 0, 200, 40);
    struct Case {
        TToolBarState state;
        TToolBarDockPosition position;
        int captionPosition;
        bool show;
        QRect caption;
    };
    // A floating bar has its caption even when show is false, a docked one only when it is true.
    // Caption position 1 moves it to the far side: top 25 is 40 - 15, and left 185 is 200 - 15.
    // Bars docked left or right have an upright caption, 15 wide and 40 high.
    const Case cases[] = {
        { tsFloating, dpNone, 0, false, QRect(0, 0, 200, 15) },
        { tsDocked, dpTop, 0, true, QRect(0, 0, 200, 15) },
        { tsFixed, dpBottom, 1, true, QRect(0, 25, 200, 15) },
        { tsDocked, dpLeft, 0, true, QRect(0, 0, 15, 40) },
        { tsDocked, dpRight, 1, true, QRect(185, 0, 15, 40) },
        { tsDocked, dpTop, 0, false, QRect() },
    };
    for (const Case& c : cases) {
        const QRect caption = toolbarCaptionRect(client, c.state, c.position, c.captionPosition, c.show, 15);
        EXPECT_EQ(caption, c.caption) << c.state << " " << c.position;
        const QRect buttons = toolbarButtonRect(client, caption, c.position, c.captionPosition, c.state);
        EXPECT_FALSE(buttons.intersects(caption));
        // Without overlap, equal areas mean that no space is lost: a caption of 200 x 15 leaves
        // 200 x 25, and 3000 + 5000 is 8000. An empty caption counts as 0, so the buttons then get
        // the whole client area.
        EXPECT_EQ(buttons.width() * buttons.height() + caption.width() * caption.height(), 200 * 40);
    }

    // Fixes the screen metrics before the bar is built, so that its sizes do not depend on the
    // machine. The override outlives the bar and is therefore removed as soon as the image is
    // taken.
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
    TKroAdvToolbar bar(QStringLiteral("Drawings"));
    bar.resize(200, 40);
    bar.SetBarColor(fromHtmlRgb(0xFF0000));
    const QImage image = bar.grab().toImage();
    ScreenInfo::setOverride(std::nullopt);
    const QRect buttons = bar.ButtonRect();
    // The fill ends one pixel short of the right edge of the button rectangle: the last but one
    // column is red, the last is not.
    EXPECT_EQ(image.pixelColor(buttons.left() + buttons.width() - 2, 20), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(buttons.left() + buttons.width() - 1, 20), QColor(Qt::red));
}

TEST(AdvUpDown, ClicksStepThroughTheChangingEvents)
{
    TKroAdvUpDown updown;
    updown.SetMin(-1);
    updown.SetMax(10);
    updown.resize(16, 24);
    std::vector<int> asked;
    updown.OnChangingEx = [&](QObject* sender, bool& allow, int newValue, TUpDownDirection) {
        EXPECT_EQ(sender, &updown);
        asked.push_back(newValue);
        // Refuses the step to 10 although it lies within the maximum, so the refusal comes from
        // the handler and not from the range.
        allow = newValue != 10;
    };
    int clicks = 0;
    updown.OnClick = [&](QObject*, TUDBtnType) { ++clicks; };

    // In a control 24 pixels high, y = 4 falls in the upper half and steps up, y = 20 in the lower
    // half and steps down. The position starts at 0.
    QTest::mouseClick(&updown, Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(updown.Position(), 1);
    QTest::mouseClick(&updown, Qt::LeftButton, {}, QPoint(8, 20));
    QTest::mouseClick(&updown, Qt::LeftButton, {}, QPoint(8, 20));
    EXPECT_EQ(updown.Position(), -1);
    updown.SetPosition(9);
    QTest::mouseClick(&updown, Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(updown.Position(), 9) << "a refused step keeps the position";
    // SetPosition(9) does not appear here: the handler is asked about clicks, not about positions
    // set from code. OnClick, on the other hand, comes for the refused step too, which makes four.
    EXPECT_EQ(asked, (std::vector<int> { 1, 0, -1, 10 }));
    EXPECT_EQ(clicks, 4);

    updown.SetStyle(25);
    EXPECT_EQ(updown.BorderColor(), fromHtmlRgb(0xD4D4D4));
    const QImage image = updown.grab().toImage();
    EXPECT_EQ(image.pixelColor(15, 12), QColor(0xD4, 0xD4, 0xD4)) << "outlined at Right - 1";
}

TEST(RadioGroup, ItemsAndSelection)
{
    TKroAdvOfficeRadioGroup group;
    group.SetCaption(QStringLiteral("Update"));
    group.SetItems({ QStringLiteral("This drawing only"), QStringLiteral("All drawings with the same path") });
    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    int clicks = 0;
    // Attached after SetItemIndex(1), so the count covers the mouse click and the later changes
    // from code. It is compared right after the click.
    group.OnClick = [&](TSender) { ++clicks; };
    group.resize(240, 100);
    group.show();
    QTest::mouseClick(group.Button(0), Qt::LeftButton, {}, QPoint(6, group.Button(0)->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    // -1 clears the selection. It is a case of its own, since Qt does not let the checked button
    // of an exclusive group simply be unchecked.
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    // New items do not select anything by themselves, and the button of a dropped item is gone:
    // asking for an index past the end gives null.
    group.SetItems({ QStringLiteral("One") });
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.Button(1), nullptr);
}

TEST(TreeCombo, SelectsANestedItem)
{
    TKroAdvTreeCombo combo;
    auto* root = new QStandardItem(QStringLiteral("Job"));
    root->appendRow(new QStandardItem(QStringLiteral("Level 2")));
    // appendRow() hands the item and its children over to the tree, which deletes them; the test
    // keeps the pointer just to find indexes.
    combo.Tree()->appendRow(root);
    int changes = 0;
    combo.OnChange = [&](TSender) { ++changes; };
    combo.SelectItem(root->child(0)->index());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Level 2"));
    EXPECT_EQ(combo.SelectedItem(), root->child(0)->index());
    EXPECT_EQ(changes, 1);
}

TEST(TreeCombo, ARowChosenInTheDropDownIsSelected)
{
    TKroAdvTreeCombo combo;
    auto* root = new QStandardItem(QStringLiteral("Job"));
    root->appendRow(new QStandardItem(QStringLiteral("Level 1")));
    root->appendRow(new QStandardItem(QStringLiteral("Level 2")));
    combo.Tree()->appendRow(root);
    // A row under a collapsed parent has no rectangle in the view, so the clicks aimed with
    // visualRect() below would miss it.
    combo.TreeView()->expandAll();
    QStringList heard;
    combo.OnChange = [&](TSender) { heard << combo.SelectedItem().data().toString(); };
    combo.show();
    // With the mouse, and with the keyboard.
    combo.showPopup();
    // Item views receive the mouse on their viewport, and visualRect() is in viewport coordinates
    // as well, so the centre can be passed on as it is.
    QWidget* rows = combo.TreeView()->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, combo.TreeView()->visualRect(root->child(1)->index()).center());
    EXPECT_EQ(combo.SelectedItem(), root->child(1)->index());
    EXPECT_EQ(combo.currentText(), "Level 2");
    combo.showPopup();
    // Moving the current row only highlights it; it is the Return key that makes the choice.
    combo.TreeView()->setCurrentIndex(root->child(0)->index());
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_EQ(combo.SelectedItem(), root->child(0)->index());
    // The row already selected, chosen again, is told again: the owner acts on every choice.
    combo.showPopup();
    QTest::mouseClick(rows, Qt::LeftButton, {}, combo.TreeView()->visualRect(root->child(0)->index()).center());
    EXPECT_EQ(heard, QStringList({ "Level 2", "Level 1", "Level 1" }));
    // Selecting from code tells only a change.
    combo.SelectItem(root->child(0)->index());
    EXPECT_EQ(heard.size(), 3);
}

// Clicks as the window system delivers them, so that the drop-down takes them while it is open.
TEST(TreeCombo, AClickOpensTheListAndASecondClickChooses)
{
    QWidget top;
    top.resize(320, 240);
    auto* combo = new TKroAdvTreeCombo(&top);
    combo->setGeometry(20, 100, 220, 26);
    auto* root = new QStandardItem(QStringLiteral("Walls"));
    root->appendRow(new QStandardItem(QStringLiteral("Blue Wall")));
    root->appendRow(new QStandardItem(QStringLiteral("Red Wall")));
    root->appendRow(new QStandardItem(QStringLiteral("Green Wall")));
    combo->Tree()->appendRow(root);
    combo->TreeView()->expandAll();
    // Done before OnChange is attached, so the starting selection is not in the list of heard
    // choices.
    combo->SelectItem(root->child(0)->index());
    QStringList heard;
    combo->OnChange = [&](TSender) { heard << combo->SelectedItem().data().toString(); };
    top.show();
    // The clicks go through the window, so it has to be on screen before the first one is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

    // The top-level window around the tree view is the drop-down itself; its visibility tells
    // whether the list is open.
    QWidget* list = combo->TreeView()->window();
    const auto clickBox = [&] { test::clickThroughWindow(combo, combo->rect().center()); };
    // The rectangle is worked out at each click, when the list is open and its rows have been laid
    // out.
    const auto clickRow = [&](int row) {
        QTreeView* view = combo->TreeView();
        test::clickThroughWindow(view->viewport(), view->visualRect(root->child(row)->index()).center());
    };
    // Each time the list opens with the style shown under the mouse, where the click's release lands.
    for (const int row : { 1, 2, 0 }) {
        SCOPED_TRACE(row);
        clickBox();
        // Stops the test here, as a click on a row of a closed list would say nothing about
        // choosing.
        ASSERT_TRUE(list->isVisible()) << "the list closed on the release of the click that opened it";
        clickRow(row);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(combo->SelectedItem(), root->child(row)->index());
    }
    EXPECT_EQ(heard, QStringList({ "Red Wall", "Green Wall", "Blue Wall" }));
}
