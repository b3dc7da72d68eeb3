/*
 * Shows the drawing viewer with its layer panel, its helper windows and the small dialogs, and
 * saves a picture of each. The checks cover only whether a picture could be taken and written; how
 * it looks is left to the viewer of the picture. Each window is filled and shown first, then
 * passed to save, which lets pending events run before it grabs.
 */
#include "platform/cad/cad_loader.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/dlg_adv_line_style.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zorvex;

// Each window as a person sees it, left under test-artefacts/cad_windows for a look.
namespace {

// Handling one event can queue others, such as a layout change that asks for a repaint, so a
// single round may leave a window half drawn.
void settleWindows()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void save(QWidget& w, const QString& name)
{
    settleWindows();
    const QPixmap shot = w.grab();
    // A failed ASSERT returns from this helper only; the calling test goes on to its next window.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(test::artefactPath(QStringLiteral("cad_windows/%1.png").arg(name))));
}

} // namespace

TEST(CadWindowsLook, ViewerWithItsWindowsAndTheLayerPanel)
{
    // Declared before form, so the viewer inside form is destroyed while the folder of its ini
    // file still exists.
    QTemporaryDir dir;
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    // The panel and the viewer are children of form, which deletes them.
    auto* panel = new TKroLayerPanel_II(&form);
    panel->setFixedWidth(180);
    auto* viewer = new TKroAdvDXFViewer(&form);
    layout->addWidget(panel);
    layout->addWidget(viewer, 1);
    form.resize(900, 600);
    viewer->SetININame(dir.filePath("z.ini"));
    viewer->SetSubWindowCaption(QStringLiteral("Zorvex"));
    viewer->Initialize();
    form.show();
    auto doc = std::make_shared<cad::CadDocument>(cad::loadCadFile(test::corpusPath("dxf/us_house-floorplan_ac2004.dxf")));
    // The document is already loaded and is passed along, so house.dxf serves here as a name and
    // not as a path to open.
    viewer->SetFileNamePaged(QStringLiteral("house.dxf"), 0, doc);
    viewer->RestoreToFullSize();
    QString visibility = QStringLiteral("1101");
    panel->HandleCADLayers(viewer, visibility, false, false);
    viewer->SetPanWindowVisible(true);
    viewer->SetMagWindowVisible(true);
    viewer->SetEntitySnap(true);
    settleWindows();
    viewer->KroImage()->AlterScale(2, false, QPoint(300, 250));
    viewer->UpdatePanWindow();
    QTest::mouseClick(viewer->KroImage()->Navigator(), Qt::LeftButton, {}, QPoint(300, 250));
    // Keeps the event loop running for 1.2 seconds, so that timed work can finish before the
    // pictures are taken.
    QTest::qWait(1200);
    settleWindows();
    save(form, QStringLiteral("viewer_and_layer_panel"));
    save(*viewer->KroCPan()->PanWindow(), QStringLiteral("pan_window"));
    save(*viewer->KroCMag()->PanWindow(), QStringLiteral("magnifier"));

    // The timer fires while the dialog is open, takes its picture and rejects it, so no user is
    // needed to close it. Using dlg as the timer's context cancels the shot if the dialog is
    // destroyed first.
    panel->ShowDialog([](TfrmAdvLayers_II& dlg) {
        QTimer::singleShot(50, &dlg, [&dlg] {
            save(dlg, QStringLiteral("layers_dialog"));
            dlg.reject();
        });
    });
    viewer->CloseWindows();
}

TEST(CadWindowsLook, SmallDialogs)
{
    {
        // Each dialog lives in its own block and is gone before the next one is shown.
        TdlgAdvRotate d;
        d.SetUseINI(false);
        d.show();
        d.udHundredths->Step(btNext);
        save(d, QStringLiteral("rotation"));
    }
    {
        TdlgAdvNoFile d;
        d.SetUseINI(false);
        d.SetFileName(QStringLiteral("/home/estimator/plans/level 2 - east wing.tif, Page 3"));
        d.show();
        save(d, QStringLiteral("file_does_not_exist"));
    }
    {
        TdlgAdvSelPageL d;
        d.SetUseINI(false);
        d.FileName = QStringLiteral("/missing.tif");
        d.show();
        d.sePage->setValue(2);
        save(d, QStringLiteral("select_page"));
    }
    {
        TdlgAdvUpdateDrawing d;
        d.SetUseINI(false);
        d.show();
        save(d, QStringLiteral("update_drawing_location"));
    }
    {
        // Declared before the dialog, which keeps a pointer to it and so must be destroyed first.
        TXRefCollection refs { { "site.dwg", "/plans/site.dwg", true }, { "grid.dwg", "/plans/grid.dwg", false } };
        Tdlg_XRefs d;
        d.SetUseINI(false);
        d.setWindowTitle(QStringLiteral("External References"));
        d.XRefCollection = &refs;
        d.show();
        save(d, QStringLiteral("external_references"));
    }
    {
        TdlgAdvLineStyle d;
        d.SetUseINI(false);
        // The comment lines come before the association, since SetAssociatedComment(0) refers to
        // an entry of this list. Colours hold red in the low byte: 255 is red and 16711680 is
        // blue.
        d.SetCommentLines(QStringLiteral("255,Door schedule\r\n16711680,Window W3"));
        d.SetLineStyle(1);
        d.SetLineColor(255);
        d.SetAssociatedComment(0);
        d.SetAssociatedLocation(5);
        d.show();
        save(d, QStringLiteral("arrow_properties"));
    }
}
