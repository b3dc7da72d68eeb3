/*
 * Puts real drawings through the open dialog and checks that the preview shows something, using
 * picture grabs instead of stored reference images. The usual path is to copy a corpus file into
 * the fixture's folder, select it in the list so the posted preview runs, then compare the
 * dialog's page count and error label with what the raster, PDF or CAD reader reports for the same
 * file. A preview counts as drawn when inkShare() finds at least one pixel unlike the bottom right
 * one. The first test also saves the dialog as pictures for a person to look at.
 */
#include "tests/viewers/open_dialog_support.h"

#include "tests/pdf_text_builder.h"

#include "foundation/adv_edit.h"
#include "platform/cad/cad_loader.h"
#include "platform/imaging/raster_file.h"
#include "viewers/pdf_library.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace zorvex::test {
namespace {

class OpenDialogLook : public OpenDialogFixture {
protected:
    // On a real display (an X server such as Xvfb) the whole screen is kept too, window frame and all.
    void saveScreen(const QString& name)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Exposure only tells that the window has reached the screen, so the extra 300 ms leaves
        // time for painting before the whole screen is grabbed.
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(artefactPath(QStringLiteral("screen-") + name));
    }
};

// Each kind of preview, as a person sees the dialog: left as pictures among the test artefacts.
TEST_F(OpenDialogLook, EachKindOfPreviewShows)
{
    struct Case {
        const char* corpus;
        const char* name;
        const char* artefact;
    };
    const Case cases[] = {
        { "raster/pillow_pport_g4_scan_2548x3296.tif", "scan.tif", "open-dialog-raster.png" },
        { "pdf/qcad_flange_A3.pdf", "flange.pdf", "open-dialog-pdf.png" },
        { "dxf/us_house-floorplan_ac2004.dxf", "house.dxf", "open-dialog-cad.png" },
        { "raster/pillow_g4-multi_3pages_3307x4677.tiff", "three.tif", "open-dialog-pages.png" },
    };
    for (const Case& c : cases)
        copyCorpus(QString::fromLatin1(c.corpus), QString::fromLatin1(c.name));
    // touch() writes a single "x", which no CAD reader can take as a drawing. This file gives the
    // last picture, the one with the error label showing.
    touch(QStringLiteral("site.dwg"));
    QDir(folder.path()).mkdir(QStringLiteral("Xref"));
    // The files and the folder are made before showing, so the first listing already holds them
    // and select() need not refresh the list.
    showDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(file(QString::fromLatin1(c.name)));
        // isHidden() reports the label's own hidden state. isVisible() would also depend on
        // whether its parents are showing.
        EXPECT_TRUE(dialog->lblLoadError->isHidden());
        QCoreApplication::processEvents();
        dialog->grab().save(artefactPath(QString::fromLatin1(c.artefact)));
        saveScreen(QString::fromLatin1(c.artefact));
    }
    select(file(QStringLiteral("site.dwg")));
    EXPECT_FALSE(dialog->lblLoadError->isHidden());
    dialog->grab().save(artefactPath(QStringLiteral("open-dialog-unable.png")));
    saveScreen(QStringLiteral("open-dialog-unable.png"));
}

QStringList corpusFiles(const QString& folder)
{
    // Full paths of the files directly in one corpus folder. Subfolders are not entered, and the
    // sort is needed because QDirIterator promises no order, so that a run goes through the files
    // in the same sequence.
    QStringList files;
    QDirIterator it(corpusPath(folder), QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Every corpus raster previews with its page count, except one whose two resolutions differ
// (the fax at 204 x 196 dpi): that is refused, as measuring on it would be wrong.
TEST_F(OpenDialogLook, EveryCorpusRasterPreviewsWithItsPageCount)
{
    dialog->LEADImage1->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type,
                                             TMsgDlgButtons, int, TMsgDlgBtn, int& result, TSender) {
        messages.push_back({ caption, text, type });
        result = mrOk;
    };
    showDialog();
    const QStringList files = corpusFiles(QStringLiteral("raster"));
    // Without this check an empty corpus folder would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(files.isEmpty());
    int refused = 0;
    for (const QString& source : files) {
        SCOPED_TRACE(source.toStdString());
        const QString name = QFileInfo(source).fileName();
        const QString copy = copyCorpus(QStringLiteral("raster/") + name, name);
        RasterFileInfo info;
        // The header is read apart from the dialog, so the expected page count and resolutions do
        // not come from the code under test.
        ASSERT_EQ(readRasterFileInfo(copy, 1, info), 1);
        // Messages gather over the whole loop, so they are cleared for the size check below to
        // count this file's alone.
        messages.clear();
        select(copy);
        // A refusal has to show in two ways: the error label appears and exactly one message is
        // raised. The page and ink checks are then skipped, as there is no preview to measure.
        if (info.XResolution != info.YResolution) {
            ++refused;
            EXPECT_FALSE(dialog->lblLoadError->isHidden());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("This drawing has a horizontal resolution of ")));
            continue;
        }
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(dialog->lblLoadError->isHidden());
        EXPECT_FALSE(dialog->LEADImage1->isHidden());
        EXPECT_GT(inkShare(dialog->LEADImage1->grab().toImage()), 0);
        // A reader that reports 0 pages still means one page to the dialog. With 3 pages the count
        // is 3 and the page panel shows; with 0 or 1 the count is 1 and the panel stays hidden.
        EXPECT_EQ(dialog->PageCount(), std::max(info.TotalPages, 1));
        EXPECT_EQ(dialog->pnlPage->isHidden(), info.TotalPages <= 1);
    }
    EXPECT_LE(refused, 1);
}

// The page count comes from a TKroPDFLibrary opened separately on the same copy. The last page is
// reached through the page box, and a one-page file skips that step because its only page was
// checked on selection.
TEST_F(OpenDialogLook, EveryCorpusPdfPreviewsItsFirstAndLastPage)
{
    showDialog();
    for (const QString& source : corpusFiles(QStringLiteral("pdf"))) {
        SCOPED_TRACE(source.toStdString());
        const QString name = QFileInfo(source).fileName();
        const QString copy = copyCorpus(QStringLiteral("pdf/") + name, name);
        TKroPDFLibrary library;
        ASSERT_EQ(library.LoadFromFile(copy), 1);
        const int pages = library.PageCount();
        waitListed();
        select(copy);
        EXPECT_TRUE(dialog->lblLoadError->isHidden());
        EXPECT_EQ(dialog->PageCount(), pages);
        EXPECT_GT(inkShare(dialog->LEADImage1->grab().toImage()), 0);
        // No page is drawn larger than the automatic resolution allows, however large its pictures.
        EXPECT_LE(std::max(dialog->LEADImage1->BitmapWidth(), dialog->LEADImage1->BitmapHeight()), 10000);
        if (pages > 1) {
            dialog->sePage->setValue(pages);
            // Changing the page box does not load the page at once, so the event loop has to run
            // for a while before LoadedPageVector() can be read.
            QTest::qWait(200);
            EXPECT_EQ(dialog->LoadedPageVector(), pages);
            EXPECT_GT(inkShare(dialog->LEADImage1->grab().toImage()), 0);
        }
    }
}

// Builds its own PDF so that the pages are known to differ. Had they looked alike, a preview stuck
// on page 1 could not be told from a correct page 3.
TEST_F(OpenDialogLook, ALaterPageOfAPdfPreviewsWhenChosen)
{
    // Three letter pages, each with a stroke of its own.
    PdfTextBuilder b;
    // The catalog and page tree numbers are reserved first because every page names the tree as
    // its parent, while the tree can only be written once the page numbers are known.
    const int catalog = b.reserve();
    const int tree = b.reserve();
    std::string kids;
    for (int i = 1; i <= 3; ++i) {
        const int contents = b.addStream("4 w 36 36 m " + std::to_string(100 * i) + " 700 l S");
        kids += PdfTextBuilder::ref(b.add("<< /Type /Page /Parent " + PdfTextBuilder::ref(tree) + " /Contents "
                    + PdfTextBuilder::ref(contents) + " /Resources << >> /MediaBox [0 0 612 792] >>"))
            + " ";
    }
    // The count of 3 has to agree with the loop above, which adds one reference to kids on each
    // turn.
    b.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>");
    b.set(catalog, "<< /Type /Catalog /Pages " + PdfTextBuilder::ref(tree) + " >>");
    const std::string bytes = b.build(catalog);
    writeFile(file(QStringLiteral("sheets.pdf")), QByteArray(bytes.data(), qsizetype(bytes.size())));
    showDialog();
    select(file(QStringLiteral("sheets.pdf")));
    EXPECT_EQ(dialog->PageCount(), 3);
    EXPECT_FALSE(dialog->pnlPage->isHidden());
    const QImage first = dialog->LEADImage1->grab().toImage();
    EXPECT_GT(inkShare(first), 0);
    dialog->sePage->setValue(3);
    QTest::qWait(200);
    EXPECT_EQ(dialog->LoadedPageVector(), 3);
    const QImage third = dialog->LEADImage1->grab().toImage();
    EXPECT_GT(inkShare(third), 0);
    EXPECT_NE(first, third);
}

// Layouts are numbered from 0, unlike raster and PDF pages, which start at 1. The dialog should
// open on the model layout, or on layout 0 when modelLayout() is negative. The page panel stays
// hidden however many layouts there are, and the drawing appears in CADPaintBox, not in
// LEADImage1.
TEST_F(OpenDialogLook, EveryCorpusDxfPreviewsItsDefaultLayout)
{
    showDialog();
    for (const QString& source : corpusFiles(QStringLiteral("dxf"))) {
        SCOPED_TRACE(source.toStdString());
        const QString name = QFileInfo(source).fileName();
        const QString copy = copyCorpus(QStringLiteral("dxf/") + name, name);
        const cad::CadDocument doc = cad::loadCadFile(copy);
        waitListed();
        select(copy);
        EXPECT_TRUE(dialog->lblLoadError->isHidden());
        // An ASSERT, as the lines below use the pointer.
        ASSERT_TRUE(dialog->CADGraphic());
        EXPECT_EQ(dialog->CADGraphic()->layouts.size(), doc.layouts.size());
        EXPECT_EQ(dialog->Page(), doc.modelLayout() >= 0 ? doc.modelLayout() : 0);
        EXPECT_TRUE(dialog->pnlPage->isHidden());
        EXPECT_GT(inkShare(dialog->CADPaintBox()->grab().toImage()), 0);
    }
}

} // namespace
} // namespace zorvex::test
