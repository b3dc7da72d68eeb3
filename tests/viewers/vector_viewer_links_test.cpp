/*
 * Drives the layer panel and the drawing cache against a viewer showing a real image, and checks
 * the effects in pixels, the snap grid and the stored visibility string. ShownPdf writes a PDF to
 * a temporary folder, loads it through the library and shows it fitted. A layer click travels from
 * the panel through the viewer's layer interface to the raster. The cache tests store what is
 * shown, load something else into the same image object, and then fetch the stored entry back.
 */
#include "tests/pdf_library_fixtures.h"
#include "tests/test_support.h"
#include "tests/viewers/viewer_fixtures.h"
#include "viewers/pdf_library.h"
#include "viewers/vector_viewer_links.h"

#include <gtest/gtest.h>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A letter page at 72 dpi (pixels are points, y down) with a thick line in each of Walls, Doors
// and Rooms, and an empty layer Notes.
std::string layeredPdf()
{
    OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    pdf.layerNames = { "Walls", "Doors", "Rooms", "Notes" };
    pdf.content = "/OC /L1 BDC 0 G 8 w 100 150 m 300 150 l S EMC "
                  "/OC /L2 BDC 0 G 8 w 100 300 m 500 300 l S EMC "
                  "/OC /L3 BDC 0 G 8 w 400 500 m 500 500 l S EMC";
    return pdf.build();
}

// Where each layer's line is on the raster.
const QPoint wallsPixel(200, 792 - 150);
// PDF y runs up from the bottom and raster rows run down, so the Doors line at y 300 on a page 792
// points high lies on row 492. Both points sit halfway along their lines, well inside the width of
// 8.
const QPoint doorsPixel(300, 792 - 300);

struct ShownPdf {
    // Members are destroyed in reverse order: the viewer goes before the image it shows, the image
    // before the library it points to, and the folder with the PDF last.
    QTemporaryDir dir;
    TKroPDFLibrary library;
    TKroVectorImage image;
    RecordingViewer viewer;
    // Stays false when the load fails, because a constructor has no result to return; tests assert
    // it before they use the page.
    bool loaded = false;

    explicit ShownPdf(const std::string& bytes, const char* name = "layered.pdf")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeBytes(path, bytes);
        image.SetQuickPDF(&library);
        image.SetUsingPDFLibrary(true);
        if (!image.LoadPDFFile(path, 1, -1))
            return;
        image.UpdateDPI(72, 72);
        image.SetPage(1);
        image.SetMaxZoom(800);
        viewer.SetViewerType(tv_Vector);
        showFitted(viewer, &image, 700, 820);
        loaded = true;
    }
    bool dark(const QPoint& p) const { return qGray(image.BitmapHdl().image().pixel(p)) < 128; }
};

// Names are read from the last column, where each row must hold an item; -1 means that no row has
// the name.
int rowOfName(const TKroLayerPanel_II& p, const QString& name)
{
    for (int r = 0; r < p.asgLayers->rowCount(); ++r)
        if (p.asgLayers->item(r, p.asgLayers->columnCount() - 1)->text() == name)
            return r;
    return -1;
}

} // namespace

TEST(VectorViewerLinks, LayerPanelListsAndTogglesTheLayersOfAPdfPage)
{
    ShownPdf shown(layeredPdf());
    ASSERT_TRUE(shown.loaded);
    ASSERT_TRUE(shown.dark(wallsPixel));
    ASSERT_TRUE(shown.dark(doorsPixel));
    TKroPdfLayerViewer& layers = shown.viewer.PdfLayerViewer();
    ASSERT_TRUE(layers.HasImage());

    TKroLayerPanel_II panel;
    QString visibility;
    // The two callbacks share one string, so what a click writes is what the panel reads next and
    // what the test inspects afterwards.
    panel.OnGetLayerVisibility = [&](QString& s, QObject*) { s = visibility; };
    panel.OnUpdateLayerVisibility = [&](const QString& s, QObject*) { visibility = s; };
    panel.Page = 1;
    panel.HandlePDFLayers(&layers, visibility, false, false);

    // The layers with entities, by name; the empty one is left out.
    EXPECT_EQ(panel.ButtonCount(), 3);
    for (const char* name : { "Walls", "Doors", "Rooms" })
        EXPECT_GE(rowOfName(panel, QString::fromLatin1(name)), 0) << name;
    EXPECT_EQ(rowOfName(panel, "Notes"), -1);
    // A copy taken before the clicks; the Walls entry is looked up in it later for its OCG and
    // layer number. Index 0 here goes with Page 1 of the panel.
    const auto pageLayers = layers.PageLayers(0);
    for (const auto& layer : pageLayers) {
        EXPECT_EQ(layers.getLayerName(layer.Layer), layer.Name);
        if (layer.HasEntities) {
            EXPECT_TRUE(layers.getOCGVisible(layer.OCG)) << layer.Name.toStdString();
        }
    }

    // A click on Walls hides it in the viewer: off the page's raster, out of snapping and out of
    // the string.
    shown.viewer.SnapMatrix().SetFindRadius(48);
    const TKroRealPoint wallsEnd { 300, 792 - 150 };
    auto snapNearWallsEnd = [&] {
        // The probe sits 5 pixels right of and 3 above the end of the Walls line, so X comes back
        // as exactly 300 when the point snaps to that end.
        const QPoint s = shown.viewer.PointDrawingToScreen(wallsEnd);
        QString units;
        return shown.viewer.GetDrawingCoords(s.x() + 5, s.y() - 3, units);
    };
    ASSERT_DOUBLE_EQ(snapNearWallsEnd().X, wallsEnd.X);
    ASSERT_TRUE(shown.viewer.SnapMatrixValid());
    panel.ClickCell(rowOfName(panel, "Walls"), 1);
    EXPECT_FALSE(shown.dark(wallsPixel));
    EXPECT_TRUE(shown.dark(doorsPixel));
    // Checked before the next coordinate lookup, since a lookup may make the grid valid again.
    EXPECT_FALSE(shown.viewer.SnapMatrixValid()) << "a hidden layer leaves the snap grid stale";
    EXPECT_NE(snapNearWallsEnd().X, wallsEnd.X);
    EXPECT_EQ(shown.viewer.EntityType(), QStringLiteral("No Entity Selected"));
    int wallsLayer = -1;
    for (const auto& layer : pageLayers)
        if (layer.Name == "Walls") {
            wallsLayer = layer.Layer;
            EXPECT_FALSE(layers.getOCGVisible(layer.OCG));
        }
    ASSERT_GE(wallsLayer, 0);
    EXPECT_FALSE(layer_strings::PDFVisible(visibility, wallsLayer));

    // Clicked again it comes back.
    panel.ClickCell(rowOfName(panel, "Walls"), 1);
    EXPECT_TRUE(shown.dark(wallsPixel));
    EXPECT_TRUE(layer_strings::PDFVisible(visibility, wallsLayer));

    // Hide all through the stored string: every line goes.
    panel.HandlePDFLayers(&layers, visibility, true, false);
    EXPECT_FALSE(shown.dark(wallsPixel));
    EXPECT_FALSE(shown.dark(doorsPixel));
}

TEST(VectorViewerLinks, DrawingCachePutsBackARasterSharingItsPixels)
{
    QTemporaryDir dir;
    auto pngOf = [&](const char* name, QRgb colour) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(QString::fromLatin1(name));
        picture.save(path);
        return path;
    };
    const QString red = pngOf("red.png", qRgb(255, 0, 0));
    const QString blue = pngOf("blue.png", qRgb(0, 0, 255));
    TKroVectorImage image;
    ASSERT_TRUE(image.Load(red, 0, 0, 1));
    image.UpdateDrawingBitmap();
    RecordingViewer viewer;
    showFitted(viewer, &image, 200, 150);

    TKroDrawingCache cache;
    cache.SetVectorViewer(&viewer.CacheViewer());
    int changes = 0;
    cache.OnChangeViewer = [&](QObject*, TKroViewerType) { ++changes; };
    cache.CacheDrawing(red, tv_Raster, 4, 0);
    const TDrawingCacheItem& entry = cache.DrawingCache().Items(0);
    ASSERT_NE(entry.LEADImage(), nullptr);
    // constBits does not detach a shared QImage, so equal addresses show that no pixels were
    // copied.
    EXPECT_EQ(entry.LEADImage()->BitmapHdl().image().constBits(), image.BitmapHdl().image().constBits())
        << "the entry shares the viewer's pixels";
    EXPECT_TRUE(entry.LEADImage()->DrawingBitmap().isNull());

    // Loading another picture into the same image object must leave the entry's red pixels alone.
    // Checking that red is gone from the image makes the later red pixel proof that it was put
    // back.
    ASSERT_TRUE(image.Load(blue, 0, 0, 1));
    image.UpdateDrawingBitmap();
    ASSERT_NE(image.BitmapHdl().image().pixel(1, 1), qRgb(255, 0, 0));
    cache.DeCacheDrawing(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(viewer.LEADImage(), &image) << "put back into the viewer's own image";
    EXPECT_EQ(image.BitmapHdl().image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.BitmapHdl().image().constBits(), entry.LEADImage()->BitmapHdl().image().constBits())
        << "put back without copying the pixels";
    EXPECT_FALSE(image.DrawingBitmap().isNull()) << "the screen bitmap is made again";
}

TEST(VectorViewerLinks, DrawingCachePutsBackAPdfPageWithItsDocumentAndPage)
{
    ShownPdf shown(layeredPdf());
    ASSERT_TRUE(shown.loaded);
    const int document = shown.viewer.PDFDocument();
    ASSERT_GT(document, 0);

    TKroDrawingCache cache;
    cache.SetVectorViewer(&shown.viewer.CacheViewer());
    std::vector<bool> resizeTimer;
    // Runs while the cached page is being put back, so it catches the timer setting at that
    // moment; after the call only the restored value can be seen.
    cache.OnChangeViewer = [&](QObject*, TKroViewerType) { resizeTimer.push_back(shown.viewer.EnableResizeTimer()); };
    cache.CacheDrawing("layered.pdf", tv_Vector, 2, 1);
    EXPECT_EQ(cache.DrawingCache().Items(0).PDFDocument, document);

    // Another document shown in the meantime.
    const QString other = shown.dir.filePath("other.pdf");
    writeBytes(other, pagesPdf({ { "0 G 8 w 50 50 m 60 60 l S" }, { "" } }));
    // Opens the two-page file at page 2, so that both the document number and the page differ from
    // the cached ones.
    ASSERT_TRUE(shown.image.LoadPDFFile(other, 2, -1));
    ASSERT_NE(shown.viewer.PDFDocument(), document);
    shown.viewer.SetSnapMatrixValid(true);
    shown.viewer.SetEnableResizeTimer(true);

    cache.DeCacheDrawing(0);
    EXPECT_EQ(shown.viewer.PDFDocument(), document);
    EXPECT_EQ(shown.image.GetPage(), 1);
    EXPECT_EQ(shown.library.SelectedDocument(), document);
    EXPECT_TRUE(shown.dark(wallsPixel)) << "the cached page is shown";
    EXPECT_FALSE(shown.viewer.SnapMatrixValid());
    EXPECT_EQ(resizeTimer, std::vector<bool> { false }) << "no resize while the page is put back";
    EXPECT_TRUE(shown.viewer.EnableResizeTimer());
}
