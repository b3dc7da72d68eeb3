/*
 * Drives the wizard button with simulated mouse and keyboard input, and queries its geometry,
 * hints and painted pixels directly. The query tests work on a button that is not shown, while the
 * input tests share a fixture that shows it in an active window and records what its callbacks
 * report. Click positions come from the button's own part rectangles, whose pixel numbers the
 * geometry test pins. Clicks arrive in the recorder as back or forward codes, and openings of the
 * menu are counted apart from them.
 */
#include "foundation/aero_wizard_button.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace zorvex;

namespace {

// A button on a parent (the drop-down needs one), shown and focused, with its clicks recorded.
struct Fixture {
    // Declared first and so destroyed last. It owns the button as its child, which is why the
    // button is a plain pointer without a delete.
    QWidget parent;
    TAeroWizardButton* button = new TAeroWizardButton(&parent);
    QMenu menu;
    std::vector<TWizButton> clicks;
    int dropDowns = 0;

    Fixture()
    {
        parent.resize(200, 80);
        button->move(10, 10);
        button->SetDropDownMenu(&menu);
        menu.addAction(QStringLiteral("C:\\Jobs"));
        // The callbacks capture this, so a Fixture has to stay where it was built: a copy would
        // still record into the original.
        button->OnClick = [this](TSender sender, TWizButton b) {
            EXPECT_EQ(sender, button);
            clicks.push_back(b);
        };
        button->OnDropDown = [this](TSender) { ++dropDowns; };
        parent.show();
        parent.activateWindow();
        // Key events and focus depend on an active window, so the wait has to come before setFocus
        // and before a test sends keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&parent));
        button->setFocus();
    }
    // A test may end with the popup open; it is hidden while the button and the recorder still
    // exist.
    ~Fixture() { menu.hide(); }

    // Asks the button afresh on each call, so the point stays right after a change of type or
    // size. Back at 0, 0, 27, 27 gives 13, 13.
    QPoint centre(TButtonPart part) const { return button->PartRect(part).center(); }
};

} // namespace

TEST(AeroWizardButton, PartGeometry)
{
    TAeroWizardButton button;
    // The width of 76 is shared out: 27 for Back, 1 for the gap, 27 for Forward and 19 for the
    // drop-down make 74. The height is one more than the circle, 28.
    EXPECT_EQ(button.width(), 76);
    EXPECT_EQ(button.ButtonType(), btBackForward);
    EXPECT_EQ(button.PartRect(bpBack), QRect(0, 0, 27, 27));
    EXPECT_EQ(button.PartRect(bpForward), QRect(28, 0, 27, 27)) << "a gap of 1";
    EXPECT_EQ(button.PartRect(bpDropDown), QRect(55, 2, 19, 22));
    EXPECT_EQ(button.height(), 28);

    // Without the drop-down the circles grow to fill the width: 37 + 2 + 37 = 76, and the height
    // follows to 38.
    button.SetDropDownButton(false);
    EXPECT_EQ(button.PartRect(bpBack), QRect(0, 0, 37, 37));
    EXPECT_EQ(button.PartRect(bpForward), QRect(39, 0, 37, 37));
    EXPECT_TRUE(button.PartRect(bpDropDown).isEmpty());
    EXPECT_EQ(button.height(), 38);

    // A single circle next to the drop-down takes 43 and leaves 31 for the arrow, with no gap
    // between them.
    button.SetButtonType(btForward);
    button.SetDropDownButton(true);
    EXPECT_TRUE(button.PartRect(bpBack).isEmpty());
    EXPECT_EQ(button.PartRect(bpForward), QRect(0, 0, 43, 43));
    EXPECT_EQ(button.PartRect(bpDropDown), QRect(43, 3, 31, 36));

    button.SetButtonType(btBack);
    button.SetDropDownButton(false);
    // With automatic height off, the given height is kept and limits the circle: 30 - 1 = 29,
    // although the width of 40 would allow more.
    button.SetAutoHeight(false);
    button.resize(40, 30);
    EXPECT_EQ(button.PartRect(bpBack), QRect(0, 0, 29, 29));
    EXPECT_EQ(button.height(), 30);
}

TEST(AeroWizardButton, HitTestAndHints)
{
    TAeroWizardButton button;
    button.setToolTip(QStringLiteral("Navigation"));
    EXPECT_EQ(button.PartAt(QPoint(13, 13)), bpBack);
    // Back covers x 0 to 26 and Forward starts at 28, so x 27 belongs to neither.
    EXPECT_EQ(button.PartAt(QPoint(27, 13)), bpNone) << "the gap";
    EXPECT_EQ(button.PartAt(QPoint(40, 13)), bpForward);
    EXPECT_EQ(button.PartAt(QPoint(60, 13)), bpDropDown);
    // The drop-down starts at y 2, so a point above it misses although its x is in range.
    EXPECT_EQ(button.PartAt(QPoint(60, 1)), bpNone);
    EXPECT_EQ(button.HintAt(QPoint(13, 13)), QStringLiteral("Back"));
    EXPECT_EQ(button.HintAt(QPoint(40, 13)), QStringLiteral("Forward"));
    EXPECT_EQ(button.HintAt(QPoint(60, 13)), QStringLiteral("Recent Pages"));
    // Outside the parts the hint falls back to the widget's own tool tip.
    EXPECT_EQ(button.HintAt(QPoint(75, 27)), QStringLiteral("Navigation"));
}

TEST(AeroWizardButton, ClicksNeedPressAndReleaseOnOneEnabledPart)
{
    Fixture f;
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpBack));
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpForward));
    EXPECT_EQ(f.clicks, (std::vector<TWizButton> { wbBack, wbForward }));

    QTest::mousePress(f.button, Qt::LeftButton, {}, f.centre(bpBack));
    EXPECT_EQ(f.button->DownPart(), bpBack);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, f.centre(bpForward));
    EXPECT_EQ(f.button->DownPart(), bpNone);
    EXPECT_EQ(f.clicks.size(), 2u) << "released over another part";

    f.button->SetBackEnabled(false);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpBack));
    EXPECT_EQ(f.clicks.size(), 2u);
    // Forward itself is still enabled here; disabling the whole widget is enough to stop its
    // click.
    f.button->setEnabled(false);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpForward));
    EXPECT_EQ(f.clicks.size(), 2u);
}

TEST(AeroWizardButton, KeysClickMoveFocusAndDropDown)
{
    Fixture f;
    ASSERT_TRUE(f.button->hasFocus());
    EXPECT_EQ(f.button->FocusedPart(), bpBack);
    // Return clicks the focused part, as Space does further down; the arrow keys in between move
    // the focus without adding a click.
    QTest::keyClick(f.button, Qt::Key_Return);
    QTest::keyClick(f.button, Qt::Key_Right);
    EXPECT_EQ(f.button->FocusedPart(), bpForward);
    QTest::keyClick(f.button, Qt::Key_Space);
    // Down on Forward leaves the focus there: the movement stops at the last part instead of
    // wrapping round to Back.
    QTest::keyClick(f.button, Qt::Key_Down);
    EXPECT_EQ(f.button->FocusedPart(), bpForward);
    QTest::keyClick(f.button, Qt::Key_Up);
    EXPECT_EQ(f.button->FocusedPart(), bpBack);
    EXPECT_EQ(f.clicks, (std::vector<TWizButton> { wbBack, wbForward }));

    QTest::keyClick(f.button, Qt::Key_F4);
    EXPECT_EQ(f.dropDowns, 1);
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_EQ(f.button->DownPart(), bpDropDown) << "shown pressed while the menu is open";
    f.menu.hide();
    EXPECT_EQ(f.button->DownPart(), bpNone);

    // A click on a Back part that is not focused moves the focus there.
    QTest::keyClick(f.button, Qt::Key_Right);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpBack));
    EXPECT_EQ(f.button->FocusedPart(), bpBack);
}

TEST(AeroWizardButton, DropDownOnlyWhileBackOrForwardIsEnabled)
{
    Fixture f;
    // The press alone opens the menu; unlike Back and Forward, this part does not wait for the
    // release.
    QTest::mousePress(f.button, Qt::LeftButton, {}, f.centre(bpDropDown));
    EXPECT_EQ(f.dropDowns, 1);
    EXPECT_TRUE(f.menu.isVisible());
    f.menu.hide();

    // One enabled direction is enough to keep the drop-down available; it takes both being off to
    // block the mouse and F4.
    f.button->SetBackEnabled(false);
    EXPECT_TRUE(f.button->DropDownAvailable());
    f.button->SetForwardEnabled(false);
    EXPECT_FALSE(f.button->DropDownAvailable());
    QTest::mouseClick(f.button, Qt::LeftButton, {}, f.centre(bpDropDown));
    QTest::keyClick(f.button, Qt::Key_F4);
    EXPECT_EQ(f.dropDowns, 1);
    EXPECT_FALSE(f.menu.isVisible());

    // A Back-only button ignores Forward's state.
    f.button->SetButtonType(btBack);
    f.button->SetForwardEnabled(true);
    EXPECT_FALSE(f.button->DropDownAvailable());
    f.button->SetBackEnabled(true);
    EXPECT_TRUE(f.button->DropDownAvailable());
}

TEST(AeroWizardButton, PaintsEachStateOverTheParentBackground)
{
    struct Case {
        const char* name;
        bool back;
        bool forward;
    };
    QImage sheet(4 * 90, 40, QImage::Format_ARGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    int column = 0;
    for (const Case& c :
        { Case { "enabled", true, true }, Case { "back_off", false, true }, Case { "both_off", false, false } }) {
        TAeroWizardButton button;
        button.SetBackEnabled(c.back);
        button.SetForwardEnabled(c.forward);
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the window background, so unpainted pixels keep
        // alpha 0. The pixel at 75, 0 lies right of the drop-down, which ends at x 73.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Outside the parts nothing is painted: the parent shows through.
        EXPECT_EQ(qAlpha(image.pixel(75, 0)), 0) << c.name;
        // The lower half of Back glows blue when enabled and is nearly clear when not.
        const QColor middle = image.pixelColor(13, 22);
        if (c.back) {
            EXPECT_GT(middle.blue(), middle.red() + 40) << c.name;
        } else {
            EXPECT_LT(middle.alpha(), 100) << c.name;
        }
        // Each image of 76 x 28 sits 5 pixels inside its cell of 90 x 40, at x 5, 95 and 185. The
        // temporary painter ends with the statement, which frees the sheet for the next one.
        QPainter(&sheet).drawImage(column++ * 90 + 5, 5, image);
    }
    // Four times the size, so that a person can judge the shapes.
    sheet.scaled(sheet.size() * 4).save(test::artefactPath(QStringLiteral("foundation/aero_wizard_button.png")));
}

// Its height follows its width: a layout that stretched it would blow the circles up.
TEST(AeroWizardButton, LayoutsKeepItsSize)
{
    QWidget parent;
    auto* layout = new QHBoxLayout(&parent);
    auto* button = new TAeroWizardButton;
    // The layout is already installed on the parent, so adding the button also hands its ownership
    // to the parent.
    layout->addWidget(button);
    parent.resize(400, 200);
    parent.show();
    // Forces the layout to run now, so the size is checked after it had 400 x 200 to give away.
    layout->activate();
    EXPECT_EQ(button->size(), QSize(76, 28));
}
