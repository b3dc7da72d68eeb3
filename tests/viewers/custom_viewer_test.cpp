/*
 * Pins down what the viewer base class does by itself: rotation arithmetic, repaint and size
 * notifications, default answers and the exception raised for operations it does not provide.
 * RecordingViewer overrides three hooks and logs them, so the tests can check which hook the base
 * calls, how often and in what order. Event handlers may write to the same log, which puts
 * callbacks and hooks into one sequence.
 */
#include "viewers/custom_viewer.h"

#include <gtest/gtest.h>
#include <QMenu>

#include <functional>
#include <string>
#include <vector>

using namespace zorvex;

namespace {

// A viewer that provides only what these tests watch.
class RecordingViewer : public TKroCustomViewer {
public:
    // Shared by the hooks and by handlers that a test installs, so the order between them can be
    // compared.
    std::vector<std::string> calls;
    std::vector<Qt::KeyboardModifiers> cursorUpdates;

    void InvalidateControl() override { calls.push_back("InvalidateControl"); }
    void UpdatePanWindow() override { calls.push_back("UpdatePanWindow"); }

protected:
    // The base reaches this protected hook from KeyPressed; storing the modifiers shows that they
    // arrive unchanged.
    void UpdateCursor(Qt::KeyboardModifiers m) override { cursorUpdates.push_back(m); }
};

} // namespace

TEST(CustomViewer, AddRotationsStaysWithinHalfATurn)
{
    // Angles are hundredths of a degree, so 18000 is half a turn. 18000 + 9000 = 27000 is brought
    // back by a full turn of 36000 to -9000, while 18000 and -18000 are both kept as they are. The
    // last pair exceeds int when added directly: each value leaves 11647 after whole turns, and
    // 23294 - 36000 = -12706.
    struct Case {
        int a, b, sum;
    } cases[] = { { 9000, 9000, 18000 }, { 18000, 9000, -9000 }, { -9000, -18000, 9000 }, { 0, 0, 0 },
        { -18000, 0, -18000 }, { 18000, 18000, 0 }, { 36000, 36000, 0 }, { 27000, 0, -9000 }, { -45000, 0, -9000 },
        { 2147483647, 2147483647, -12706 } };
    for (const Case& c : cases) {
        const int r = TKroCustomViewer::addRotations(c.a, c.b);
        EXPECT_EQ(r, c.sum) << c.a << " + " << c.b;
        EXPECT_GE(r, -18000);
        EXPECT_LE(r, 18000);
    }
}

TEST(CustomViewer, PaintInhibitRepaintsOnlyWhenPaintingResumes)
{
    RecordingViewer v;
    v.SetPaintInhibit(true);
    // Setting the same state again must do nothing, both here and when painting is already
    // allowed; only the change from inhibited to allowed asks for one repaint.
    v.SetPaintInhibit(true);
    EXPECT_TRUE(v.calls.empty());
    v.SetPaintInhibit(false);
    EXPECT_EQ(v.calls, std::vector<std::string> { "InvalidateControl" });
    v.SetPaintInhibit(false);
    EXPECT_EQ(v.calls.size(), 1u);
}

TEST(CustomViewer, SizeChangeUpdatesThePanWindowFirstAndNeverRaisesOnSizeChange)
{
    RecordingViewer v;
    int sizeChanges = 0;
    // Counts calls that must not happen: the base reports a new size through OnStatusChange
    // instead.
    v.OnSizeChange = [&](TSender) { ++sizeChanges; };
    v.OnStatusChange = [&](TSender sender) {
        EXPECT_EQ(sender, &v);
        v.calls.push_back("OnStatusChange");
    };
    v.SizeChange();
    EXPECT_EQ(v.calls, (std::vector<std::string> { "UpdatePanWindow", "OnStatusChange" }));
    // The zoom, restore and rotation operations of the base report through SizeChange.
    v.calls.clear();
    v.ZoomAt(1, 2, 100);
    v.ZoomCenterScreen(1, 2, 100);
    v.RestoreToFullSize();
    v.doRotate(9000, clWhite);
    // Four operations, each logging the pan window update and the status change, give 8 entries.
    EXPECT_EQ(v.calls.size(), 8u);
    // A real widget resize must leave OnSizeChange unraised as well.
    v.resize(50, 60);
    EXPECT_EQ(sizeChanges, 0);
}

TEST(CustomViewer, DeletedPopupMenuIsForgotten)
{
    RecordingViewer v;
    auto* menu = new QMenu;
    v.SetViewPopupMenu(menu);
    EXPECT_EQ(v.ViewPopupMenu(), menu);
    // The menu has no parent and belongs to the test, so the viewer has to notice the deletion or
    // it would return a dangling pointer.
    delete menu;
    EXPECT_EQ(v.ViewPopupMenu(), nullptr);
}

TEST(CustomViewer, DefaultsOfTheBase)
{
    RecordingViewer v;
    EXPECT_EQ(v.PaletteSize(), 255);
    EXPECT_EQ(v.ViewBufferID(), 0);
    EXPECT_FALSE(v.SupportsEntitySnap() || v.SupportsTrace() || v.SupportsZoomRectangle());
    EXPECT_FALSE(
        v.Allow_Anti_Aliasing() || v.Allow_Dithering() || v.Allow_Deskew() || v.Allow_Rotation() || v.Allow_Save());
    EXPECT_TRUE(v.PanEnable());
    EXPECT_EQ(v.ViewerType(), tv_Default);
    EXPECT_TRUE(v.Anti_Aliasing());
    EXPECT_TRUE(v.AddFileInfo);
    EXPECT_TRUE(v.PanContDisplay());
    EXPECT_TRUE(v.AllowShowHide);
    EXPECT_FALSE(v.EntitySnap() || v.Dithering() || v.PaintInhibit() || v.UseRegistry() || v.DrawingLoaded());
    EXPECT_EQ(v.TakeoffMode(), tm_None);
    EXPECT_EQ(v.Rotation(), 0);
    EXPECT_TRUE(v.getHasEntities(7));
    const TKroRealPoint p { 3.5, -2 };
    EXPECT_EQ(v.GetObjectPoint(p), p);
    // The old text shows that Error clears its argument even when there is no error to report.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(v.Error(error));
    EXPECT_TRUE(error.isEmpty());
    v.resize(120, 80);
    EXPECT_EQ(v.ViewerSize(), QPoint(120, 80));
}

TEST(CustomViewer, WhatAViewerDoesNotProvideRaisesNamingIt)
{
    RecordingViewer v;
    QString text;
    // Pairs each call with the method name that its exception must contain.
    struct Case {
        const char* method;
        std::function<void()> call;
    } cases[] = {
        { "LayerCount", [&] { (void)v.LayerCount(); } },
        { "setFileNamePaged", [&] { v.setFileNamePaged(QStringLiteral("a.dxf"), 1); } },
        { "CloseWindows", [&] { v.CloseWindows(); } },
        { "PointScreenToDrawing", [&] { (void)v.PointScreenToDrawing(QPoint(1, 1)); } },
        { "UpdateLayersVisible", [&] { v.UpdateLayersVisible(text); } },
        { "DrawCanvas", [&] { (void)v.DrawCanvas(); } },
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only if the call returned normally.
            ADD_FAILURE() << c.method << " did not raise";
        } catch (const eInvalidMethod& e) {
            // The message names the base class even though the object is a RecordingViewer, so its
            // prefix does not follow the derived type.
            EXPECT_EQ(e.message(), QStringLiteral("Call to invalid method at TKroCustomViewer.") + c.method);
        }
    }
}

TEST(CustomViewer, KeyChangesReevaluateTheCursor)
{
    RecordingViewer v;
    // Both modifiers must arrive together in a single cursor update.
    v.KeyPressed(Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(v.cursorUpdates.size(), 1u);
    EXPECT_EQ(v.cursorUpdates[0], Qt::ShiftModifier | Qt::ControlModifier);
}
