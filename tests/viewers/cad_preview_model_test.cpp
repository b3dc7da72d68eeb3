/*
 * Checks how a CAD preview picks the layout to open, lists sheets, turns proxy parts into
 * polylines and texts, and finds referenced images. FakeDrawing is an in-memory drawing: the
 * helpers query it and write back through its overrides, and the tests then read its public
 * fields. The look-up tests share a fixture that builds a fresh folder tree for each test, so real
 * files decide what is found. The last test runs the layout choice over a real CadDocument through
 * its adapter.
 */
#include "tests/test_support.h"
#include "viewers/cad_preview_model.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zorvex {
namespace {

using Part = TKroCADProxyPart;

// Both ends lie at height 0, so two lines given the same coordinates meet exactly. The index may
// be left at 0 where a test looks only at geometry.
Part line(double x1, double y1, double x2, double y2, int index = 0)
{
    Part p;
    p.Kind = Part::pkLine;
    p.Start = { x1, y1, 0 };
    p.End = { x2, y2, 0 };
    p.Index = index;
    return p;
}

// No position is set, because the conversion test checks only that a text comes out and which part
// it names.
Part text(const QString& value, int index)
{
    Part p;
    p.Kind = Part::pkText;
    p.Text = value;
    p.Index = index;
    return p;
}

// A drawing with layouts, image definitions and proxies, recording what is done to it.
class FakeDrawing : public TKroCADPreviewModel {
public:
    // Naming only the layout leaves empty false, so the short form { name } describes a layout
    // that has content.
    struct Layout {
        QString name;
        bool empty = false;
    };
    std::vector<Layout> layouts;
    // DefaultCADLayout falls back to this index when no layout is called Model.
    int saved = 0;
    int current = 0;
    // An entry with loaded false is a reference still to be resolved.
    struct Image {
        QString file;
        bool loaded = false;
    };
    std::vector<Image> images;
    // Conversion removes a proxy from this map, so whether an id is still here tells a test if
    // that proxy was replaced. The map also hands the ids out in ascending order.
    std::map<int, std::vector<Part>> proxies;
    // Each addition is kept with the id of the proxy it was made for. An empty list here and in
    // texts proves that nothing was added to the drawing.
    std::vector<std::pair<int, std::vector<TFPoint>>> polylines;
    std::vector<std::pair<int, int>> texts;
    // Starts true so that a test can see ConvertCADProxies switch it off.
    bool autoInsert = true;

    int LayoutCount() const override { return int(layouts.size()); }
    // The index is not checked here or in the other layout and image accessors, so callers must
    // stay below the matching count.
    QString LayoutName(int i) const override { return layouts[size_t(i)].name; }
    bool LayoutEmpty(int i) const override { return layouts[size_t(i)].empty; }
    int SavedLayout() const override { return saved; }
    int CurrentLayout() const override { return current; }
    void SetCurrentLayout(int i) override { current = i; }
    int ImageCount() const override { return int(images.size()); }
    bool ImageLoaded(int i) const override { return images[size_t(i)].loaded; }
    QString ImageFileName(int i) const override { return images[size_t(i)].file; }
    // Replaces the whole entry: giving an image a file name also marks it loaded, without a look
    // at the disk.
    void SetImageFileName(int i, const QString& f) override { images[size_t(i)] = { f, true }; }
    // The ids are returned as a separate list, so a caller can remove proxies while walking it.
    std::vector<int> LayoutProxies() const override
    {
        std::vector<int> ids;
        for (const auto& [id, parts] : proxies)
            ids.push_back(id);
        return ids;
    }
    bool ProxyInLayout(int id) const override { return proxies.count(id) > 0; }
    // at() throws std::out_of_range for an id that is unknown or already removed, so asking about
    // a converted proxy fails the test instead of adding an empty entry, as operator[] would.
    int ProxyPartCount(int id) const override { return int(proxies.at(id).size()); }
    // Returns a copy, which stays valid after RemoveProxy has erased the original.
    std::vector<Part> ProxyParts(int id) const override { return proxies.at(id); }
    void SetAutoInsert(bool on) override { autoInsert = on; }
    void AddProxyPolyline(int id, const std::vector<TFPoint>& points) override { polylines.emplace_back(id, points); }
    void AddProxyText(int id, int part) override { texts.emplace_back(id, part); }
    void RemoveProxy(int id) override { proxies.erase(id); }
};

// Builds a straight chain along the X axis in which each line starts where the previous one ends.
// A count of 3 gives 0-1, 1-2 and 2-3, which is 4 distinct points; a count of 0 gives no parts.
std::vector<Part> connectedLines(int count)
{
    std::vector<Part> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(line(i, 0, i + 1, 0, i));
    return parts;
}

TEST(CadPreviewModel, TheLastLayoutNamedModelOpensWhateverItsBlanksAndCase)
{
    FakeDrawing d;
    d.layouts = { { QStringLiteral("Sheet 1") }, { QStringLiteral(" Model ") } };
    EXPECT_EQ(DefaultCADLayout(d), 1);
    // Indices 0 and 2 both match once case is ignored, and the later one has to win.
    d.layouts = { { QStringLiteral("MODEL") }, { QStringLiteral("A") }, { QStringLiteral("model") } };
    EXPECT_EQ(DefaultCADLayout(d), 2);
    d.layouts = { { QStringLiteral("A") }, { QStringLiteral("Models") } };
    d.saved = 1;
    EXPECT_EQ(DefaultCADLayout(d), 1) << "without a model layout the saved one opens";
}

TEST(CadPreviewModel, SheetSetsListTheirNonEmptyLayoutsAndFallBackToTheFirst)
{
    FakeDrawing d;
    // Only the first layout is empty, so the list has to begin at index 1.
    d.layouts = { { QStringLiteral("Model"), true }, { QStringLiteral("A") }, { QStringLiteral("B") },
        { QStringLiteral("C") } };
    EXPECT_EQ(SheetLayouts(d), (std::vector<int> { 1, 2, 3 }));
    // The page counts from 1 and the result from 0, so page 2 gives entry 1. Pages outside the
    // range, here 5 and 0, give the first entry, while a drawing with no layouts gives -1.
    EXPECT_EQ(SheetLayoutEntry(3, 5), 0) << "page 5 of three layouts";
    EXPECT_EQ(SheetLayoutEntry(3, 2), 1);
    EXPECT_EQ(SheetLayoutEntry(3, 0), 0);
    EXPECT_EQ(SheetLayoutEntry(0, 1), -1);
}

TEST(CadPreviewModel, ConnectedLinesBecomeOnePolylineAndBreaksStartAnother)
{
    std::vector<TKroCADProxyOutput> out;
    // Eleven lines share ten inner ends, and each shared end is stored once: 11 + 1 = 12 points,
    // with X running from 0 to 11.
    ASSERT_TRUE(ConvertProxyParts(connectedLines(11), out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Points.size(), 12u);
    EXPECT_EQ(out[0].Points.front().X, 0);
    EXPECT_EQ(out[0].Points.back().X, 11);

    // out still holds the polyline of the previous call. Expecting exactly two entries shows that
    // the conversion starts its output afresh and does not append.
    ASSERT_TRUE(ConvertProxyParts({ line(0, 0, 1, 0), line(5, 5, 6, 5) }, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Points.size(), 2u);
    EXPECT_EQ(out[1].Points.size(), 2u);
    EXPECT_EQ(out[1].Points[0].X, 5);

    // Ends must meet exactly, height included.
    Part lifted = line(1, 0, 2, 0);
    // A gap of 1e-12 is already enough to split the chain, so the comparison allows no tolerance.
    lifted.Start.Z = 1e-12;
    ASSERT_TRUE(ConvertProxyParts({ line(0, 0, 1, 0), lifted }, out));
    EXPECT_EQ(out.size(), 2u);
}

TEST(CadPreviewModel, TextsCloseTheChainAndEmptyTextsAreDropped)
{
    std::vector<TKroCADProxyOutput> out;
    // The two lines meet at (1, 0), yet the text between them ends the first polyline, so the
    // result keeps the order line, text, line. The empty text yields no output but does not make
    // the conversion fail either.
    ASSERT_TRUE(ConvertProxyParts(
        { line(0, 0, 1, 0, 0), text(QStringLiteral("A1"), 1), line(1, 0, 2, 0, 2), text(QString(), 3) }, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(out[0].IsText);
    EXPECT_TRUE(out[1].IsText);
    EXPECT_EQ(out[1].TextPart, 1);
    EXPECT_FALSE(out[2].IsText);
    EXPECT_EQ(out[2].Points.size(), 2u);
}

TEST(CadPreviewModel, OnlyProxiesOfMoreThanTenPartsAreConverted)
{
    FakeDrawing d;
    // Ten and eleven parts sit on either side of the limit. Proxy 1 stays as it is; proxy 2 is
    // removed and replaced by one polyline of 12 points. The return value counts the converted
    // proxies.
    d.proxies[1] = connectedLines(10);
    d.proxies[2] = connectedLines(11);
    EXPECT_EQ(ConvertCADProxies(d), 1);
    EXPECT_TRUE(d.ProxyInLayout(1));
    EXPECT_FALSE(d.ProxyInLayout(2));
    ASSERT_EQ(d.polylines.size(), 1u);
    EXPECT_EQ(d.polylines[0].first, 2);
    EXPECT_EQ(d.polylines[0].second.size(), 12u);
    EXPECT_FALSE(d.autoInsert);
}

TEST(CadPreviewModel, AProxyThatCannotBeWhollyConvertedStaysWithNothingBesideIt)
{
    FakeDrawing d;
    std::vector<Part> parts = connectedLines(11);
    // The default part cannot be converted and comes after five good lines. A conversion that
    // added its output as it went would already have left a polyline beside the proxy, so
    // everything must be converted before anything is added.
    parts.insert(parts.begin() + 5, Part {});
    d.proxies[7] = parts;
    EXPECT_EQ(ConvertCADProxies(d), 0);
    EXPECT_TRUE(d.ProxyInLayout(7));
    EXPECT_TRUE(d.polylines.empty());
    EXPECT_TRUE(d.texts.empty());
}

// Folders on disk for the reference look-ups.
class References : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its folders.
        ASSERT_TRUE(root.isValid());
        for (const char* sub : { "job", "job/refs", "first", "second", "elsewhere" })
            QDir(root.path()).mkpath(QString::fromLatin1(sub));
    }
    // Only joins the names, so it serves for files yet to be written and for expected results
    // alike.
    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }
    // Belongs to one test's fixture object and deletes the whole tree when that object is
    // destroyed.
    QTemporaryDir root;
};

TEST_F(References, AnImageInTheSecondSearchFolderLoadsWithoutAsking)
{
    test::writeFile(path(QStringLiteral("second/site.png")), "x");
    FakeDrawing d;
    // The stored Windows folder plays no part; only the name site.png is searched for, and it lies
    // in the later of the two search folders.
    d.images = { { QStringLiteral("C:\\Old\\Images\\site.png"), false } };
    QStringList folders { path(QStringLiteral("first")), path(QStringLiteral("second")) };
    bool ignoreAll = false;
    int asked = 0;
    // The callback would be asked for a file nobody can find. Since a search folder holds this
    // one, it must not run at all.
    ResolveCADImages(
        d, path(QStringLiteral("job/plan.dxf")), folders, ignoreAll,
        [&](QString&) {
            ++asked;
            return false;
        },
        LookupInFolder);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(d.images[0].file, path(QStringLiteral("second/site.png")));
}

TEST_F(References, IgnoreAllEndsThePassAtTheFirstImageNoFolderHolds)
{
    test::writeFile(path(QStringLiteral("first/found.png")), "x");
    FakeDrawing d;
    // The order matters: found.png could be loaded from the folder first, so its staying unloaded
    // shows that the pass stopped at lost.png and did not merely skip it.
    d.images = { { QStringLiteral("lost.png"), false }, { QStringLiteral("found.png"), false } };
    QStringList folders { path(QStringLiteral("first")) };
    // Set before the call, so the first missing image ends the pass without a question.
    bool ignoreAll = true;
    int asked = 0;
    ResolveCADImages(
        d, path(QStringLiteral("job/plan.dxf")), folders, ignoreAll,
        [&](QString&) {
            ++asked;
            return false;
        },
        LookupInFolder);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(d.images[0].loaded);
    EXPECT_FALSE(d.images[1].loaded) << "the pass ended before it";
}

TEST_F(References, AnAnswerFromTheUserJoinsTheSearchFoldersAndIgnoreAllStopsTheRest)
{
    test::writeFile(path(QStringLiteral("job/refs/a.png")), "x");
    FakeDrawing d;
    d.images = { { QStringLiteral("a.png"), false }, { QStringLiteral("b.png"), false },
        { QStringLiteral("c.png"), false } };
    // Starts empty and is changed by the call: the folder of an accepted answer is added for the
    // images that follow.
    QStringList folders;
    bool ignoreAll = false;
    QStringList asked;
    ResolveCADImages(
        d, path(QStringLiteral("job/plan.dxf")), folders, ignoreAll,
        [&](QString& name) {
            // Recorded before the answer overwrites it, because name carries the question in and
            // the answer out.
            asked << name;
            if (name == QLatin1String("a.png")) {
                // An answer starting with a dot is taken from the drawing's folder, so this
                // becomes job/refs/a.png.
                name = QStringLiteral(".\\refs\\a.png");
                return true;
            }
            // This is the same variable that was passed to ResolveCADImages, so the change takes
            // effect within the running pass: b.png is the last question and c.png is not reached.
            ignoreAll = true; // the user chose Ignore All
            return false;
        },
        LookupInFolder);
    EXPECT_EQ(asked, (QStringList { QStringLiteral("a.png"), QStringLiteral("b.png") }));
    EXPECT_EQ(d.images[0].file, path(QStringLiteral("job/refs/a.png")));
    EXPECT_EQ(folders, QStringList { path(QStringLiteral("job/refs")) });
    EXPECT_FALSE(d.images[2].loaded);
}

TEST_F(References, NamesFromADrawingResolveOnlyInsideItsFolderAndTheSearchFolders)
{
    // The same name exists in two folders, so the path returned tells which folder was searched.
    test::writeFile(path(QStringLiteral("job/secret.txt")), "x");
    test::writeFile(path(QStringLiteral("elsewhere/secret.txt")), "x");
    test::writeFile(path(QStringLiteral("job/refs/Logo.PNG")), "x");
    const QString drawing = path(QStringLiteral("job/plan.dxf"));
    // The stored folder never counts, only the name.
    EXPECT_EQ(FindDrawingReference(path(QStringLiteral("elsewhere/secret.txt")), drawing, {}, LookupInFolder),
        path(QStringLiteral("job/secret.txt")));
    EXPECT_EQ(FindDrawingReference(QStringLiteral("..\\..\\elsewhere\\secret.txt"), drawing, {}, LookupInFolder),
        path(QStringLiteral("job/secret.txt")));
    // None of these leaves a usable file name once the folder part is cut off, and the answer has
    // to be an empty path.
    for (const char* bad : { "..", ".", "", "refs/" })
        EXPECT_TRUE(FindDrawingReference(QString::fromLatin1(bad), drawing, {}, LookupInFolder).isEmpty()) << bad;
    // Search folders beginning with "." are the drawing's; names differ only in case there.
    EXPECT_EQ(FindDrawingReference(QStringLiteral("logo.png"), drawing, { QStringLiteral(".\\refs") }, LookupInFolder),
        path(QStringLiteral("job/refs/Logo.PNG")));
    // A relative folder that is not the drawing's names nothing here.
    EXPECT_TRUE(FindDrawingReference(QStringLiteral("logo.png"), drawing, { QStringLiteral("refs") }, LookupInFolder)
                    .isEmpty());
    // Whatever a look-up answers, a file outside the folder asked about is not taken.
    const TKroFolderLookup liar
        = [&](const QString&, const QString&) { return path(QStringLiteral("elsewhere/secret.txt")); };
    // The file offered does exist, so it can only be turned down for lying outside the folder that
    // was asked about.
    EXPECT_TRUE(FindDrawingReference(QStringLiteral("secret.txt"), drawing, {}, liar).isEmpty());
}

TEST(CadPreviewModel, AnswersBeginningWithADotAreTakenFromTheDrawingsFolder)
{
    // Backslashes become slashes and ".." is folded away, so "./../b" from /jobs/a gives /jobs/b.
    // An absolute answer comes back unchanged. Nothing here exists on disk, so the result rests on
    // the text alone.
    EXPECT_EQ(AbsoluteReferencePath(QStringLiteral(".\\Xref\\Site.dwg"), QStringLiteral("/jobs/a/plan.dxf")),
        QStringLiteral("/jobs/a/Xref/Site.dwg"));
    EXPECT_EQ(AbsoluteReferencePath(QStringLiteral("./../b/Site.dwg"), QStringLiteral("/jobs/a/plan.dxf")),
        QStringLiteral("/jobs/b/Site.dwg"));
    EXPECT_EQ(AbsoluteReferencePath(QStringLiteral("/other/Site.dwg"), QStringLiteral("/jobs/a/plan.dxf")),
        QStringLiteral("/other/Site.dwg"));
}

TEST(CadPreviewModel, OurDocumentsOfferTheirLayouts)
{
    auto doc = std::make_shared<cad::CadDocument>();
    // Block 0 is left without entities and block 1 gets one, so Layout1, tied to block 0, counts
    // as empty and Model does not.
    doc->blocks.resize(2);
    doc->blocks[1].entities.resize(1);
    doc->layouts = { { QStringLiteral("Layout1"), 0, 1 }, { QStringLiteral("Model"), 1, 0 } };
    doc->currentLayout = 0;
    TKroCadDocumentPreviewModel model(doc);
    EXPECT_EQ(model.LayoutCount(), 2);
    EXPECT_TRUE(model.LayoutEmpty(0));
    EXPECT_FALSE(model.LayoutEmpty(1));
    EXPECT_EQ(DefaultCADLayout(model), 1);
    // The adapter writes into the shared document, which the test reads through its own pointer.
    // An index past the end is ignored and leaves the current layout as it was.
    model.SetCurrentLayout(1);
    EXPECT_EQ(doc->currentLayout, 1);
    model.SetCurrentLayout(7);
    EXPECT_EQ(doc->currentLayout, 1) << "no such layout";
}

} // namespace
} // namespace zorvex
