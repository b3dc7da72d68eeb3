#pragma once

#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "tests/test_support.h"
#include "viewers/custom_viewer.h"
#include "viewers/dlg_shell_open_adv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace zorvex::test {

// Answers every message box that comes up while it lives, keeping the texts and captions.
class MessageCatcher {
public:
    MessageCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<TdlgAdvMessage*>(QApplication::activeModalWidget())) {
                texts.push_back(box->Message());
                captions.push_back(box->windowTitle());
                box->done(mrOk);
            }
        });
        timer_.start();
    }
    QStringList texts;
    QStringList captions;

private:
    QTimer timer_;
};

// A multi-drawing window on a screen, locale and geometry tolerance of its own, with its ini and
// help files in scratch folders: what a test sees does not depend on the machine it runs on.
class MultiWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        ASSERT_TRUE(folder.isValid());
        window.SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
        window.SetINISection(QStringLiteral("Main"));
        window.SetHelpFile(QDir(folder.path()).filePath(QStringLiteral("Zorvex.chm")));
        window.SetOpenDialog(&dialog);
        window.resize(1200, 900);
    }
    void TearDown() override
    {
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // The window's cell: feet at 1/4".
    void startQuarterInchCell()
    {
        TKroAdvDrawListN& engine = window.DrawListN();
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.SetUnits(1);
        engine.SetScale(QStringLiteral("1/4\""));
        engine.SetFactor(48);
    }

    // Runs the window in Mode with Body inside the modal run, points going where the mouse is and
    // not to the nearest drawing entity, then closes it with OK (or Cancel when OK is refused); the
    // run's result.
    int runModal(TTabletAction Mode, const std::function<void()>& Body)
    {
        // Body runs once the window is up and modal: loading may turn the event loop before that.
        QTimer start;
        bool started = false;
        start.setInterval(5);
        QObject::connect(&start, &QTimer::timeout, &window, [&] {
            if (started || !window.isVisible() || QApplication::activeModalWidget() != &window)
                return;
            started = true;
            start.stop();
            // The window's own work once shown comes first.
            QApplication::processEvents();
            window.SetSnapEntityPoint(false);
            if (TKroCustomViewer* viewer = window.SelectedViewer()) {
                viewer->SetEntitySnap(false);
                viewer->SetSelectEntityEnable(false);
            }
            Body();
            if (window.isVisible())
                window.actClose->trigger();
            if (window.isVisible())
                window.actCancel->trigger();
        });
        start.start();
        const int result = window.StartFunction(QStringLiteral("Takeoff"), Mode);
        EXPECT_TRUE(started);
        return result;
    }

    ScopedDataHome home;
    QTemporaryDir folder;
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
};

} // namespace zorvex::test
