// What the estimator sees of a takeoff in the multi-drawing window: a takeoff closed from the menu is
// painted without waiting for the mouse, and every column of a shown drawing takes a click.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/screen_info.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/custom_nav.h"
#include "viewers/dlg_shell_open_adv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zorvex;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* Target)
        : target_(Target)
    {
        Target->installEventFilter(this);
    }
    ~PaintCounter() override { target_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QWidget* target_;
};

class ClickPaint : public test::MultiWindowFixture {
protected:
    void SetUp() override
    {
        MultiWindowFixture::SetUp();
        window.resize(800, 800);
        startQuarterInchCell();
    }

    // Where the viewer takes the mouse: the raster and PDF viewer's paint box, the CAD navigator.
    QWidget* mouseTarget() const
    {
        if (window.SelectedViewer() == window.LEADViewer)
            return window.LEADViewer->PaintBox();
        return window.DXFViewer->findChild<TKroCustomNav*>();
    }
    void mouse(QWidget* Target, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
    {
        const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, At, Target->mapToGlobal(At), button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Target, &e);
    }
    // A person's click at a point of the window: the widget under it gets the move, press and release.
    void clickWindowAt(QPoint At)
    {
        QWidget* target = window.childAt(At);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(&window, At);
        mouse(target, QEvent::MouseMove, local, Qt::NoButton);
        mouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
        mouse(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    }
    int points() const
    {
        const TKroPointList* list = window.DrawListN().CurrentList();
        return list ? list->Count() : 0;
    }

    test::ModalWatchdog watchdog { 180000 };
};

TEST_F(ClickPaint, ClosingAnAreaOrEndingALineFromTheMenuPaintsTheTakeoffWithoutAMouseMove)
{
    ASSERT_TRUE(window.LoadDrawingFile(test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")), 1, false));
    const struct {
        TTabletAction mode;
        int clicks;
        const char* cell;
    } cases[] = { { taArea, 3, "Sheet1!$B$1" }, { taContLine, 2, "Sheet1!$B$2" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        window.DrawListN().SetSRC(QString::fromLatin1(c.cell));
        int painted = -1;
        int added = 0;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            QWidget* box = mouseTarget();
            const QPoint at[] = { { 150, 160 }, { 420, 170 }, { 300, 380 } };
            for (int i = 0; i < c.clicks; ++i) {
                mouse(box, QEvent::MouseMove, at[i], Qt::NoButton);
                mouse(box, QEvent::MouseButtonPress, at[i], Qt::LeftButton);
                mouse(box, QEvent::MouseButtonRelease, at[i], Qt::NoButton);
            }
            // The mouse goes to the menu: it leaves the drawing, and what that repaints is done.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(box, &leave);
            QCoreApplication::processEvents();
            const int before = points();
            PaintCounter counter(box);
            window.actCloseArea_EndLine->trigger();
            added = points() - before;
            QCoreApplication::processEvents();
            painted = counter.count;
            window.actClose->trigger();
        });
        EXPECT_EQ(window.StartFunction(QStringLiteral("Takeoff"), c.mode), mrOk);
        // An area gains its closing point, a line only its end.
        EXPECT_EQ(added, c.mode == taArea ? 1 : 0);
        EXPECT_GT(painted, 0);
    }
}

TEST_F(ClickPaint, RemovingPointsPaintsTheTakeoffWithoutAMouseMove)
{
    enum class Edit { Backspace, DeleteAll, DeleteSelected };
    const struct {
        const char* file;
        TTabletAction mode;
        Edit edit;
        int removed;
    } cases[] = {
        { "pdf/qcad_flange_A3.pdf", taContLine, Edit::Backspace, 1 },
        { "raster/pillow_pport_g4_scan_2548x3296.tif", taArea, Edit::Backspace, 1 },
        { "dxf/qcad_bath-plan_ac2010.dxf", taContLine, Edit::Backspace, 1 },
        { "pdf/qcad_flange_A3.pdf", taCount, Edit::DeleteAll, 3 },
        { "raster/pillow_pport_g4_scan_2548x3296.tif", taCount, Edit::DeleteAll, 3 },
        { "raster/pillow_pport_g4_scan_2548x3296.tif", taCount, Edit::DeleteSelected, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " mode " << int(c.mode) << " edit " << int(c.edit));
        test::MessageCatcher messages;
        ASSERT_TRUE(window.LoadDrawingFile(test::corpusPath(QString::fromLatin1(c.file)), 1, false));
        window.DrawListN().SetSRC(QStringLiteral("Sheet1!$C$%1").arg(&c - cases + 1));
        int painted = -1;
        int removed = 0;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            // The clicks themselves, not the entity ends near them.
            window.SelectedViewer()->SetEntitySnap(false);
            QWidget* box = mouseTarget();
            const QPoint at[] = { { 150, 160 }, { 420, 170 }, { 300, 380 } };
            for (QPoint p : at) {
                mouse(box, QEvent::MouseMove, p, Qt::NoButton);
                mouse(box, QEvent::MouseButtonPress, p, Qt::LeftButton);
                mouse(box, QEvent::MouseButtonRelease, p, Qt::NoButton);
            }
            if (c.edit == Edit::DeleteSelected) {
                // The second point chosen under the mouse, then the view menu's item.
                window.actSelectObject->trigger();
                mouse(box, QEvent::MouseMove, at[1] + QPoint(2, 1), Qt::NoButton);
                mouse(box, QEvent::MouseMove, at[1], Qt::NoButton);
                Q_EMIT window.popView->aboutToShow();
                EXPECT_TRUE(window.actToDelSelObj->isEnabled());
            }
            // The mouse goes to the menu or rests while a key is pressed: what leaving the
            // drawing repaints is done first.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(box, &leave);
            QCoreApplication::processEvents();
            const int before = points();
            PaintCounter counter(box);
            switch (c.edit) {
            case Edit::Backspace:
                QTest::keyClick(&window, Qt::Key_Backspace);
                break;
            case Edit::DeleteAll:
                window.actDeleteAll->trigger();
                break;
            case Edit::DeleteSelected:
                window.actToDelSelObj->trigger();
                break;
            }
            removed = before - points();
            QCoreApplication::processEvents();
            painted = counter.count;
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Takeoff"), c.mode);
        EXPECT_EQ(removed, c.removed);
        EXPECT_GT(painted, 0);
    }
}

TEST_F(ClickPaint, TheLastColumnOfAShownDrawingBeforeTheScrollBarTakesAClick)
{
    // Both fill the width of an 800 by 800 window: the A3 sheet and the bath plan lie on their side.
    for (const char* file : { "pdf/qcad_flange_A3.pdf", "dxf/qcad_bath-plan_ac2010.dxf" }) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(window.LoadDrawingFile(test::corpusPath(QString::fromLatin1(file)), 1, false));
        int before = -1;
        int after = -1;
        TKroRealPoint expected {};
        QString kept;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            // The click itself, not the entity end near it.
            window.SelectedViewer()->SetEntitySnap(false);
            QWidget* box = mouseTarget();
            const QPoint last(box->width() - 1, box->height() / 2);
            const QPoint onWindow = box->mapTo(&window, last);
            // Right of it is the viewer's scroll bar or the window's edge, not the drawing.
            EXPECT_NE(window.childAt(onWindow + QPoint(1, 0)), box);
            expected = window.ScreenToDrawing(last);
            before = points();
            clickWindowAt(onWindow);
            after = points();
            if (after > 0)
                kept = window.DrawListN().CurrentList()->Lines().last();
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Count"), taCount);
        EXPECT_EQ(after, before + 1);
        const QStringList f = kept.split(u',');
        EXPECT_NEAR(f.value(1).toDouble(), expected.X, 1e-3) << qPrintable(kept);
        EXPECT_NEAR(f.value(2).toDouble(), expected.Y, 1e-3) << qPrintable(kept);
    }
}

} // namespace

// Select Object: the vertex under the mouse marks every point of its figure with a red cross, in a
// line and in an area alike, once the mouse rests there and once it has clicked there.
TEST_F(ClickPaint, ASelectedVertexMarksEveryPointOfItsFigureInRed)
{
    ASSERT_TRUE(window.LoadDrawingFile(test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")), 1, false));
    const QPoint square[] = { { 120, 100 }, { 280, 100 }, { 280, 240 }, { 120, 240 } };
    // Pure red within a few pixels of P, where a cross is centred.
    const auto redAt = [](const QImage& picture, QPoint p) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (picture.pixelColor(p + QPoint(dx, dy)) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    const struct {
        TTabletAction mode;
        const char* cell;
    } cases[] = { { taArea, "Sheet1!$E$1" }, { taContLine, "Sheet1!$E$2" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        window.DrawListN().SetSRC(QString::fromLatin1(c.cell));
        QImage rested;
        QImage clicked;
        int selected = -2;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            QWidget* box = mouseTarget();
            for (const QPoint p : square) {
                mouse(box, QEvent::MouseMove, p, Qt::NoButton);
                mouse(box, QEvent::MouseButtonPress, p, Qt::LeftButton);
                mouse(box, QEvent::MouseButtonRelease, p, Qt::NoButton);
            }
            window.actCloseArea_EndLine->trigger();
            window.actSelectObject->trigger();
            mouse(box, QEvent::MouseMove, square[2] + QPoint(20, 20), Qt::NoButton);
            QCoreApplication::processEvents();
            mouse(box, QEvent::MouseMove, square[2], Qt::NoButton);
            QCoreApplication::processEvents();
            rested = box->grab().toImage();
            mouse(box, QEvent::MouseButtonPress, square[2], Qt::LeftButton);
            mouse(box, QEvent::MouseButtonRelease, square[2], Qt::NoButton);
            QCoreApplication::processEvents();
            clicked = box->grab().toImage();
            selected = window.DrawListN().SelectedPoint;
            window.actClose->trigger();
        });
        EXPECT_EQ(window.StartFunction(QStringLiteral("Takeoff"), c.mode), mrOk);
        EXPECT_GE(selected, 0);
        for (const QPoint p : square) {
            EXPECT_TRUE(redAt(rested, p)) << "resting, no red mark at " << p.x() << "," << p.y();
            EXPECT_TRUE(redAt(clicked, p)) << "clicked, no red mark at " << p.x() << "," << p.y();
        }
    }
}
