/*
 * Tests the base that the magnifier and pan windows share, using a small descendant that makes its
 * form on showing and frees it on hiding. The tests separate three ways for a window to go: hidden
 * by the program, closed by the program with its size kept, and closed by the user, which alone
 * signals the owner. The rest cover the form's own layout, its resize timer and its window flags.
 */
#include "foundation/screen_info.h"
#include "tests/test_support.h"
#include "viewers/adv_mag_pan_base.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace zorvex;

namespace {

// A magnifier or pan window as the concrete ones make theirs: a fresh form each time it is shown,
// closed and freed when hidden.
class TestMagPan : public TKroAdvMagPan_Base {
public:
    using TKroAdvMagPan_Base::TKroAdvMagPan_Base;
    // Hides the window here because the base destructor could no longer reach this override. The
    // qualified name says which version runs.
    ~TestMagPan() override { TestMagPan::HideWindow(); }

    void ShowWindow() override
    {
        // A form made earlier by a descendant is kept, and a new one is made only when there is
        // none.
        if (!PanWindow())
            SetPanForm(std::make_unique<TfrmAdvMagPan_Base>());
        TKroAdvMagPan_Base::ShowWindow();
        PanWindow()->show();
    }
    void HideWindow() override
    {
        TKroAdvMagPan_Base::HideWindow();
        // There may be no form, as when the window was hidden before or is destroyed without ever
        // being shown. Otherwise the form is closed while still owned, then released and deleted.
        if (TfrmAdvMagPan_Base* form = PanWindow()) {
            form->close();
            ReleaseForm().reset();
        }
    }
};

// Sets the screen metrics for one scope and clears them in the destructor, even when a failed
// ASSERT returns early.
class Screen96 {
public:
    Screen96() { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 }); }
    ~Screen96() { ScreenInfo::setOverride(std::nullopt); }
};

} // namespace

TEST(MagPanBase, OnlyTheUsersCloseTellsTheOwner)
{
    test::ScopedDataHome home;
    TestMagPan window;
    QSignalSpy closes(&window, &TKroAdvMagPan_Base::UserClosed);
    window.SetAllowCloseButton(true);

    // The program hides it, or closes it keeping its size: nobody is told.
    window.SetVisible(true);
    ASSERT_TRUE(window.Visible());
    EXPECT_TRUE(window.HaveShown());
    window.SetVisible(false);
    EXPECT_FALSE(window.Visible());
    window.SetVisible(true);
    window.CloseWindow();
    EXPECT_EQ(closes.count(), 0);

    // The user closes it with the title bar's button, or with Escape: the owner is told once.
    window.SetVisible(false);
    // A closed form still exists and is only out of sight. Hiding the window first frees it, so
    // this showing starts with a fresh form.
    window.SetVisible(true);
    window.PanWindow()->close();
    EXPECT_EQ(closes.count(), 1);
    // The user's close hides the form without deleting it, so it can still be asked here.
    EXPECT_FALSE(window.PanWindow()->isVisible());
    window.SetVisible(false);
    window.SetVisible(true);
    QTest::keyClick(window.PanWindow(), Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 2);
    EXPECT_FALSE(window.PanWindow()->isVisible());
    window.SetVisible(false);
    // Hiding after the user's close must not signal a second time.
    EXPECT_EQ(closes.count(), 2);
}

namespace {
// A descendant that makes its form before the window is shown.
class EarlyForm : public TestMagPan {
public:
    using TestMagPan::TestMagPan;
    void makeForm() { SetPanForm(std::make_unique<TfrmAdvMagPan_Base>()); }
};
} // namespace

TEST(MagPanBase, ClosingAFormNeverShownTellsNobody)
{
    EarlyForm window;
    QSignalSpy closes(&window, &TKroAdvMagPan_Base::UserClosed);
    window.makeForm();
    // Visible is already true once a form exists, even if it was never on the screen. HaveShown
    // tells the two apart.
    ASSERT_TRUE(window.Visible());
    EXPECT_FALSE(window.HaveShown());
    window.SetVisible(false);
    EXPECT_EQ(closes.count(), 0);
}

TEST(MagPanBase, SizeIsKeptOnlyOnceClosed)
{
    test::ScopedDataHome home;
    TestMagPan window;
    EXPECT_EQ(window.SavedWidth(), -1);
    EXPECT_EQ(window.SavedHeight(), -1);
    window.SetVisible(true);
    window.PanWindow()->resize(300, 210);
    window.SetVisible(false);
    // Hiding alone drops the 300 x 210, so nothing is kept.
    EXPECT_EQ(window.SavedWidth(), -1);
    EXPECT_EQ(window.SavedHeight(), -1);

    window.SetVisible(true);
    EXPECT_EQ(window.PanWindow()->KeptWidth(), -1);
    window.PanWindow()->resize(310, 220);
    // CloseWindow is what keeps the size. The hiding after it frees the form, and the 310 x 220
    // must outlive it.
    window.CloseWindow();
    window.SetVisible(false);
    EXPECT_EQ(window.SavedWidth(), 310);
    EXPECT_EQ(window.SavedHeight(), 220);
    // The next showing takes the kept size.
    window.SetVisible(true);
    EXPECT_EQ(window.PanWindow()->size(), QSize(310, 220));
}

TEST(MagPanBase, TrackBarTicksFollowThePanelsWidth)
{
    // Stands before the form is built, so the pixel gaps below are checked at 96 dpi.
    Screen96 screen;
    TfrmAdvMagPan_Base form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zorvex Pan Window"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Zoom:"));
    // The tick spacing changes at a panel width of 240: 239 still gives 10, and 240 gives 5.
    for (const auto& [width, ticks] : { std::pair { 239, 10 }, { 240, 5 }, { 400, 5 } }) {
        form.Panel1->resize(width, form.Panel1->height());
        // Called by hand because Qt holds back resize events for a form that is not shown.
        form.Panel1Resize();
        EXPECT_EQ(form.TrackBar1->tickInterval(), ticks) << width;
        EXPECT_EQ(form.TrackBar1->x(), form.Label1->width() + 16);
        // The bar starts 16 px more than the label's width from the left and ends 8 px short of
        // the panel's right edge.
        EXPECT_EQ(form.TrackBar1->width(), width - form.TrackBar1->x() - 8);
    }
    form.TrackBar1->setValue(7);
    EXPECT_EQ(form.TrackBar1->toolTip(), QStringLiteral("Pos: 7"));
    form.SetShowTrackBar(false);
    EXPECT_FALSE(form.ShowTrackBar());
}

TEST(MagPanBase, ResizeRestartsTheOneSecondTimer)
{
    TfrmAdvMagPan_Base form;
    form.show();
    // Stopped first, so a timer left running by the showing cannot pass for one started by the
    // resize.
    form.timResize->stop();
    form.resize(280, 230);
    QApplication::processEvents();
    EXPECT_TRUE(form.timResize->isActive());
    EXPECT_EQ(form.timResize->interval(), 1000);
}

TEST(MagPanBase, CloseButtonAndWindowStateWithoutAWindow)
{
    TestMagPan window;
    // Nothing to minimise or restore yet.
    window.Minimize();
    window.Restore();
    EXPECT_FALSE(window.Visible());
    window.SetVisible(true);
    EXPECT_FALSE(window.PanWindow()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    window.SetAllowCloseButton(true);
    EXPECT_TRUE(window.PanWindow()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Qt hides a window when its flags change, so it has to be shown again after the close button
    // is added.
    EXPECT_TRUE(window.PanWindow()->isVisible());
    EXPECT_TRUE(window.PanWindow()->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window.PanWindow()->isModal());
    window.Minimize();
    EXPECT_TRUE(window.PanWindow()->windowState().testFlag(Qt::WindowMinimized));
    window.Restore();
    EXPECT_FALSE(window.PanWindow()->windowState().testFlag(Qt::WindowMinimized));
}
