/*
 * Opens a window of each of the four utilities, fills some with sample values and stores PNG
 * pictures of them. No picture is compared with a reference; the checks are only that a window can
 * be grabbed and its file written. Each form lives in its own block, so it is destroyed before the
 * next one opens.
 */
#include "tests/test_support.h"
#include "utilities/convert/frm_convert.h"
#include "utilities/osmaro/frm_win_ver.h"
#include "utilities/resizo/frm_resize.h"
#include "utilities/updaro/frm_update.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace zorvex {
namespace {

void save(QWidget& window, const QString& name)
{
    window.show();
    // Runs the event loop for a moment so that layout and painting are done before the grab.
    QTest::qWait(50);
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString path = test::artefactPath(QStringLiteral("utilities/") + name + QStringLiteral(".png"));
    // QImage::save does not create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path));
}

TEST(UtilityLook, Windows)
{
    test::ScopedDataHome home;
    {
        TfrmConvert form;
        form.edtSource->setText(QStringLiteral("/data/scans/cpc"));
        form.edtTarget->setText(QStringLiteral("/data/scans/tif"));
        save(form, QStringLiteral("convert"));
    }
    {
        TfrmResize form;
        form.edtSource->setText(QStringLiteral("/data/scans"));
        form.SetFormat(TfrmResize::tfPNG);
        save(form, QStringLiteral("resizo"));
        form.SetTheme(23);
        save(form, QStringLiteral("resizo-office2019black"));
        form.BeginRun(true);
        form.edtOperation->setText(QStringLiteral("Resizing image"));
        QString source, target;
        form.PrepareFile(0, source, target);
        save(form, QStringLiteral("resizo-running"));
        // Set before FinishRun, so that a message raised through this hook is answered with mrOk
        // at once, with nobody there to click.
        form.OnMessage = [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons) { return mrOk; };
        form.FinishRun(true, QStringLiteral("Resizing"), 0);
        form.close();
    }
    {
        Tfrm_WinVer form;
        save(form, QStringLiteral("osmaro"));
        form.close();
    }
    {
        TForm1 form({ QStringLiteral("/u/setup.bin"), QStringLiteral("/tmp/setup.bin"), QStringLiteral("100"),
            QStringLiteral("20"), QStringLiteral("no-host"), QStringLiteral("Zorvex"), QStringLiteral("Excel") });
        form.show();
        QTest::qWait(100);
        save(form, QStringLiteral("updaro"));
        // Called after the picture is stored, so its effect is not in the PNG; this only shows
        // that the call gets through.
        form.ShowStateText();
    }
}

} // namespace
} // namespace zorvex
