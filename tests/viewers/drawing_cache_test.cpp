/*
 * Checks the cache that keeps recently shown drawings and puts them back into the CAD viewer or
 * the raster and PDF viewer. The fixture connects a real cache to both viewers and writes each
 * cache event and each recorded viewer call into one log. A test caches what a viewer shows, shows
 * something else, calls DeCacheDrawing and compares the log and the viewer's state. The order in
 * the log is part of what is tested, since the cache must prepare a viewer before announcing it.
 */
#include "platform/cad/cad_loader.h"
#include "tests/test_support.h"
#include "viewers/drawing_cache.h"
#include "viewers/dxf_viewer_base.h"
#include "viewers/vector_image.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace zorvex;

namespace {

// The raster and PDF viewer's side, recorded.
class FakeVectorViewer : public TKroCacheVectorViewer {
public:
    // A real image object, so that entries can share its raster and restore it.
    TKroVectorImage image;
    // The number reported as the open PDF document; a test sets it before caching.
    int document = 0;
    // Points to the fixture's log and is used without a check, so it must be set before the cache
    // calls either setter below.
    std::vector<std::string>* log = nullptr;
    TKroVectorImage* LEADImage() override { return &image; }
    int PDFDocument() const override { return document; }
    void SetEnableResizeTimer(bool v) override { log->push_back(v ? "ResizeTimerOn" : "ResizeTimerOff"); }
    void SetSnapMatrixValid(bool v) override { log->push_back(v ? "SnapValid" : "SnapStale"); }
};

// The result of saving is not checked here; a file that could not be written shows up when the
// fixture's show asserts that it loads.
QString writePng(const QTemporaryDir& dir, const QString& name, int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

struct Fixture {
    TKroDrawingCache cache;
    FakeVectorViewer vector;
    TKroDXFViewer_Base cad;
    std::vector<std::string> log;
    QTemporaryDir dir;

    Fixture()
    {
        // The viewer keeps a pointer to this object's log and the handlers below capture this, so
        // a Fixture must stay where it was built and not be copied.
        vector.log = &log;
        cache.SetCADViewer(&cad);
        cache.SetVectorViewer(&vector);
        cache.OnStartLoad = [this](QObject* s, TKroViewerType) { record(s, "StartLoad"); };
        cache.OnChangeViewer = [this](QObject* s, TKroViewerType) { record(s, "ChangeViewer"); };
        cache.OnHandleCADToolbar = [this](QObject* s, TKroViewerType) { record(s, "HandleCADToolbar"); };
        cache.OnHandlePDFToolbar = [this](QObject* s, TKroViewerType) { record(s, "HandlePDFToolbar"); };
        cache.OnUpdateLayout = [this](QObject* s) { record(s, "UpdateLayout"); };
        cache.OnFinishLoad = [this](QObject* s, int i) { record(s, "FinishLoad " + std::to_string(i)); };
    }
    // Every event has to name the cache itself as its sender, not the viewer it concerns.
    void record(QObject* sender, const std::string& what)
    {
        EXPECT_EQ(sender, &cache);
        log.push_back(what);
    }
    void show(const QString& name, QRgb colour)
    {
        ASSERT_TRUE(vector.image.LoadFile(writePng(dir, name, 40, 20, colour), 1));
        // Creates the screen bitmap, which lets the raster test show that an entry leaves it out.
        vector.image.UpdateDrawingBitmap();
    }
};

} // namespace

TEST(DrawingCache, LimitEvictsTheEarliestAndRecachingEvictsNothing)
{
    Fixture f;
    f.cache.MaxCacheCount = 2;
    f.show("a.png", qRgb(255, 0, 0));
    f.cache.CacheDrawing("a.png", tv_Raster, 1, 0);
    f.cache.CacheDrawing("b.png", tv_Raster, 2, 0);
    // Caching a again moves it behind b without adding an entry. The order is now b, a, so c
    // pushes out b and leaves a at 0 and c at 1.
    f.cache.CacheDrawing("a.png", tv_Raster, 1, 0);
    ASSERT_EQ(f.cache.DrawingCache().Count(), 2);
    f.cache.CacheDrawing("c.png", tv_Raster, 3, 0);
    ASSERT_EQ(f.cache.DrawingCache().Count(), 2);
    EXPECT_EQ(f.cache.IsInCache("b.png", 0), -1) << "b was cached before a's refresh";
    EXPECT_EQ(f.cache.IsInCache("a.png", 0), 0);
    EXPECT_EQ(f.cache.IsInCache("c.png", 0), 1);
    // Ten more drawings pass through a full cache, and the count must hold at the limit.
    for (int i = 0; i < 10; ++i)
        f.cache.CacheDrawing(QStringLiteral("n%1.png").arg(i), tv_Raster, 10 + i, 0);
    EXPECT_EQ(f.cache.DrawingCache().Count(), 2);
}

TEST(DrawingCache, KeysAndLimits)
{
    Fixture f;
    f.cache.MaxCacheCount = 0;
    for (int i = 0; i < 5; ++i)
        f.cache.CacheDrawing(QStringLiteral("p%1.tif").arg(i), tv_Raster, i, 0);
    EXPECT_EQ(f.cache.DrawingCache().Count(), 5) << "limit 0 never evicts";
    f.cache.Clear();
    // Name and page together identify an entry, and case counts: Plan.pdf page 1, plan.pdf page 1
    // and plan.pdf page 2 are three entries. The drawing with id -1 is not stored.
    f.cache.CacheDrawing("Plan.pdf", tv_Vector, 1, 1);
    f.cache.CacheDrawing("plan.pdf", tv_Vector, 1, 1);
    f.cache.CacheDrawing("plan.pdf", tv_Vector, 1, 2);
    f.cache.CacheDrawing("x.pdf", tv_Vector, -1, 1);
    EXPECT_EQ(f.cache.DrawingCache().Count(), 3);
    // This look-up goes by drawing id. All three entries carry id 1, and the first one is
    // returned.
    EXPECT_EQ(f.cache.DrawingCache().IsInCache(1), 0);
    // A name that is not cached is passed over without an error. The next call finds its entry,
    // which takes the new name and page and keeps its place at 0.
    f.cache.UpdateDrawingInfo("nothing.pdf", "y.pdf", 1, 1);
    f.cache.UpdateDrawingInfo("Plan.pdf", "Moved.pdf", 1, 4);
    EXPECT_EQ(f.cache.IsInCache("Moved.pdf", 4), 0);
    f.cache.DeleteEntry("plan.pdf", 2);
    f.cache.RemoveEntry("plan.pdf", 1);
    EXPECT_EQ(f.cache.DrawingCache().Count(), 1);
    // An index past the end throws before StartLoad is raised, so listeners are not left waiting
    // for a FinishLoad. Index -1, the answer for "not cached", is quietly ignored.
    EXPECT_THROW(f.cache.DeCacheDrawing(7), std::out_of_range);
    EXPECT_TRUE(f.log.empty()) << "a bad index raises no event";
    f.cache.DeCacheDrawing(-1);
    EXPECT_TRUE(f.log.empty());
}

TEST(DrawingCache, RasterEntrySharesOneRasterAndPutsItBack)
{
    Fixture f;
    f.show("a.png", qRgb(255, 0, 0));
    f.cache.CacheDrawing("a.png", tv_Raster, 4, 0);
    const TDrawingCacheItem& entry = f.cache.DrawingCache().Items(0);
    ASSERT_NE(entry.LEADImage(), nullptr);
    EXPECT_TRUE(entry.LEADImage()->DrawingBitmap().isNull()) << "no screen bitmap kept";
    EXPECT_EQ(entry.LEADImage()->BitmapWidth(), 40);
    // The viewer now shows blue, so the red pixel checked at the end can only come from the cached
    // raster.
    f.show("b.png", qRgb(0, 0, 255));
    f.cache.DeCacheDrawing(0);
    EXPECT_EQ(f.log, (std::vector<std::string> { "StartLoad", "ChangeViewer", "HandlePDFToolbar", "FinishLoad 4" }));
    EXPECT_EQ(f.vector.image.Bitmap().pixel(1, 1), qRgb(255, 0, 0));
}

TEST(DrawingCache, VectorEntryReselectsDocumentAndPageAndSnapsAgain)
{
    Fixture f;
    f.show("a.png", qRgb(255, 0, 0));
    f.vector.document = 7;
    f.cache.CacheDrawing("plan.pdf", tv_Vector, 2, 3);
    // Moves the image to another document, so finding document 7 and page 3 afterwards proves that
    // the entry selected both again.
    f.vector.image.SelectDocument(9);
    f.cache.DeCacheDrawing(0);
    // The resize timer is off while the viewer changes and on again before FinishLoad. The snap
    // matrix is marked stale because it belonged to the drawing shown before.
    EXPECT_EQ(f.log,
        (std::vector<std::string> { "StartLoad", "ResizeTimerOff", "SnapStale", "ChangeViewer", "HandlePDFToolbar",
            "ResizeTimerOn", "FinishLoad 2" }));
    EXPECT_EQ(f.vector.image.PDFDocument(), 7);
    EXPECT_EQ(f.vector.image.GetPage(), 3);
}

TEST(DrawingCache, CadEntriesShareTheDocumentAndDwfSkipsTheLayoutUpdate)
{
    Fixture f;
    auto doc = std::make_shared<cad::CadDocument>(cad::loadCadFile(test::corpusPath("dxf/qcad_flange_ac2013.dxf")));
    f.cad.SetFileNamePaged("flange.dxf", 0, doc);
    f.cache.CacheDrawing("flange.dxf", tv_CAD, 1, 0);
    // The same document is cached under a second name ending in .dwf. The two logs then differ
    // only in UpdateLayout, which is not raised for this one.
    f.cache.CacheDrawing("flange.dwf", tv_CAD, 2, 0);
    std::weak_ptr<cad::CadDocument> weak = doc;
    // The viewer and then the test give up the document, which leaves the cache entries as its
    // only owners.
    f.cad.SetFileNamePaged("other.dxf", 0, nullptr);
    doc.reset();
    ASSERT_FALSE(weak.expired()) << "the entries keep the document";

    f.cache.DeCacheDrawing(0);
    EXPECT_EQ(f.log, (std::vector<std::string> { "StartLoad", "UpdateLayout", "HandleCADToolbar", "ChangeViewer", "FinishLoad 1" }));
    EXPECT_EQ(f.cad.CADGraphic(), weak.lock());
    // Painting must be allowed again once the drawing is back, or the viewer would stay frozen.
    EXPECT_FALSE(f.cad.PaintInhibit());
    f.log.clear();
    f.cache.DeCacheDrawing(1);
    EXPECT_EQ(f.log, (std::vector<std::string> { "StartLoad", "HandleCADToolbar", "ChangeViewer", "FinishLoad 2" }));
    // Restoring gave the viewer a share of the document again, so it has to let go before clearing
    // the cache can free it.
    f.cad.SetFileNamePaged("other.dxf", 0, nullptr);
    f.cache.Clear();
    EXPECT_TRUE(weak.expired()) << "nothing leaks once the cache lets go";
}
