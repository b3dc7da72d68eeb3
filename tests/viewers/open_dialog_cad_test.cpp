/*
 * Opens CAD drawings through TdlgShellOpenAdv and follows what happens to external references that
 * cannot be found. The drawings are mostly small DXF texts built here, whose blocks point to files
 * in folders that may not exist. For a missing one the dialog opens a resolver, whose browse step
 * the fixture answers, and the folder chosen then serves later references. Other tests cover
 * repeated loads, ownership of the CAD panel and a drawing with very long texts. The last one
 * calls the loader directly, without a dialog.
 */
#include "tests/viewers/open_dialog_support.h"

#include "foundation/dlg_resolve.h"
#include "platform/cad/cad_loader.h"
#include "tests/foundation/modal_helper.h"
#include "tests/platform/cad_fixtures.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/sg_image.h"

#include <QLabel>
#include <QPointer>

namespace zorvex::test {
namespace {

// DXF text from group codes and values.
class DxfText {
public:
    // DXF is a sequence of pairs, a group code on one line and its value on the next. Returning
    // the object lets the pairs of an entity be chained.
    DxfText& operator()(int code, const QString& value)
    {
        text_ += QString::number(code) + QLatin1Char('\n') + value + QLatin1Char('\n');
        return *this;
    }
    // The closing EOF pair is added to the result and not to the stored text, so callers must not
    // write it themselves.
    QByteArray bytes() const { return (text_ + QStringLiteral("0\nEOF\n")).toUtf8(); }

private:
    QString text_;
};

QByteArray referencedDrawing()
{
    DxfText d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // A single line from 0,0 to 7,3 is enough: codes 10 and 20 hold the start, 11 and 21 the end.
    // The tests ask only whether the reference was loaded.
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("0"))(10, QStringLiteral("0"))(20, QStringLiteral("0"));
    d(11, QStringLiteral("7"))(21, QStringLiteral("3"));
    d(0, QStringLiteral("ENDSEC"));
    return d.bytes();
}

// A drawing with one block per external reference and an insert of each.
QByteArray hostDrawing(const QStringList& references)
{
    DxfText d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    for (int i = 0; i < references.size(); ++i) {
        // Value 4 under code 70 marks the block as an external reference, and code 1 holds its
        // path. The names XR0, XR1 and so on are how the inserts below and referenceLoaded find
        // the blocks again.
        d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("XR%1").arg(i))(70, QStringLiteral("4"));
        d(10, QStringLiteral("0"))(20, QStringLiteral("0"))(1, references[i]);
        d(0, QStringLiteral("ENDBLK"));
    }
    d(0, QStringLiteral("ENDSEC"))(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("0"))(10, QStringLiteral("0"))(20, QStringLiteral("0"));
    d(11, QStringLiteral("10"))(21, QStringLiteral("10"));
    // Inserts are placed 20 units apart, at 0, 20, 40 and so on, so the referenced lines, 7 units
    // wide, do not overlap each other.
    for (int i = 0; i < references.size(); ++i)
        d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("XR%1").arg(i))(
            10, QString::number(i * 20))(20, QStringLiteral("0"));
    d(0, QStringLiteral("ENDSEC"));
    return d.bytes();
}

class OpenDialogCad : public OpenDialogFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because the lines below use its folder and its dialog.
        OpenDialogFixture::SetUp();
        QDir(folder.path()).mkdir(QStringLiteral("xref"));
        writeFile(file(QStringLiteral("xref/Site.dxf")), referencedDrawing());
        writeFile(file(QStringLiteral("xref/Other.dxf")), referencedDrawing());
        // The resolver's file dialog picks the file that is there.
        dialog->ResolverFactory = [this] {
            auto resolver = std::make_unique<TdlgResolve>(dialog.get());
            // Each request is recorded before it is answered, so tests can count the questions.
            // The answer is a path in the xref folder, whether or not such a file is there.
            resolver->OnBrowse = [this](const TResolveBrowseRequest& request) {
                requests.push_back(request);
                return file(QStringLiteral("xref/")) + request.LookupFile;
            };
            return resolver;
        };
    }
    bool referenceLoaded(int index) const
    {
        const auto graphic = dialog->CADGraphic();
        // No drawing, or no block of that name, counts as not loaded, so a test that expects false
        // does not prove that the block exists.
        const int block = graphic ? graphic->blockIndex(QStringLiteral("XR%1").arg(index)) : -1;
        return block >= 0 && graphic->blocks[size_t(block)].xrefLoaded;
    }
    std::vector<TResolveBrowseRequest> requests;
};

TEST_F(OpenDialogCad, TheSameDrawingOpenedTwiceIsReadOnce)
{
    const QString plan = copyCorpus(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"), QStringLiteral("bath.dxf"));
    ASSERT_TRUE(dialog->LoadCAD(plan, 0, false));
    EXPECT_TRUE(dialog->Reloaded());
    EXPECT_EQ(dialog->LastOpen(), fo_CAD);
    // The pointer itself is compared below: the second load must hand back the same document, not
    // an equal one read afresh.
    const auto first = dialog->CADGraphic();
    ASSERT_TRUE(dialog->LoadCAD(plan, 0, false));
    EXPECT_FALSE(dialog->Reloaded());
    EXPECT_EQ(dialog->CADGraphic(), first);
    EXPECT_EQ(dialog->DefaultLayout(), first->modelLayout());
    EXPECT_EQ(dialog->LoadedDrawing(), plan);
}

TEST_F(OpenDialogCad, AMissingReferenceIsLocatedAndItsFolderSearchedForTheNext)
{
    // Both stored paths name a folder that does not exist here, so each reference has to be found
    // by its file name.
    writeFile(file(QStringLiteral("plan.dxf")),
        hostDrawing({ QStringLiteral("C:\\Old\\Site.dxf"), QStringLiteral("C:\\Old\\Other.dxf") }));
    ModalWatchdog watchdog;
    int asked = 0;
    whenModal([&](QWidget* box) {
        ++asked;
        auto* resolver = qobject_cast<TdlgResolve*>(box);
        // A failed ASSERT leaves only this lambda, not the test. It guards the uses of the pointer
        // below.
        ASSERT_NE(resolver, nullptr);
        EXPECT_EQ(resolver->HelpContext(), 7120);
        EXPECT_EQ(resolver->BasePath, QDir::cleanPath(folder.path()) + QLatin1Char('/'));
        resolver->btnOK->click();
    });
    ASSERT_TRUE(dialog->LoadCAD(file(QStringLiteral("plan.dxf")), 0, false));
    EXPECT_EQ(asked, 1);
    // Two references are missing but only one question is asked: once Site.dxf is located, its
    // folder joins the search path and Other.dxf is found there.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].LookupFile, QStringLiteral("Site.dxf"));
    EXPECT_EQ(requests[0].Caption, QStringLiteral("Locate Site.dxf"));
    EXPECT_TRUE(referenceLoaded(0));
    EXPECT_TRUE(referenceLoaded(1)) << "found in the folder of the first without asking";
    EXPECT_EQ(dialog->XRefSearchPath(), QStringList { QDir::cleanPath(file(QStringLiteral("xref"))) });
}

TEST_F(OpenDialogCad, IgnoreAllEndsTheQuestionsOfThisLoad)
{
    writeFile(file(QStringLiteral("plan.dxf")),
        hostDrawing({ QStringLiteral("C:\\Old\\Lost1.dxf"), QStringLiteral("C:\\Old\\Lost2.dxf") }));
    ModalWatchdog watchdog;
    int asked = 0;
    whenModal([&](QWidget* box) {
        ++asked;
        // The answer holds for the references still to come, so Lost2.dxf brings up no second box.
        // The load itself succeeds with both missing.
        qobject_cast<TdlgResolve*>(box)->btnIgnoreAll->click();
    });
    ASSERT_TRUE(dialog->LoadCAD(file(QStringLiteral("plan.dxf")), 0, false));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog->XRefIgnoreAll());
    EXPECT_FALSE(referenceLoaded(0));
    EXPECT_FALSE(referenceLoaded(1));
}

TEST_F(OpenDialogCad, DgnReferencesAreRefusedAndLookupsNeverAsk)
{
    // The ending is in capitals and must still be recognized. Such a reference gets a message
    // instead of the resolver, and the drawing opens without it.
    writeFile(file(QStringLiteral("plan.dxf")), hostDrawing({ QStringLiteral("C:\\Old\\Site.DGN") }));
    ASSERT_TRUE(dialog->LoadCAD(file(QStringLiteral("plan.dxf")), 0, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Unsupported Reference Type"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Zorvex does not support DGN files."));
    EXPECT_EQ(messages[0].type, mtInformation);

    writeFile(file(QStringLiteral("lookup.dxf")), hostDrawing({ QStringLiteral("C:\\Old\\Lost.dxf") }));
    // Lookup mode is set before the dialog is shown and the file selected. The missing reference
    // must then pass silently: no box, no error label, and OK enabled.
    dialog->SetIsLookup(true);
    dialog->SetLookupFile(QStringLiteral("lookup.dxf"));
    showDialog();
    select(file(QStringLiteral("lookup.dxf")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialog->lblLoadError->isHidden());
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_EQ(dialog->Page(), dialog->DefaultLayout());
    // A drawing being opened again is not asked about either.
    EXPECT_TRUE(dialog->LoadCAD(file(QStringLiteral("plan.dxf")), 0, true));
}

TEST_F(OpenDialogCad, TheDialogFreesOnlyTheCadPanelItMade)
{
    auto outside = std::make_unique<TKrosgImage>();
    // A QPointer turns null when its object is deleted, so it can tell afterwards whether the
    // dialog freed its own panel.
    QPointer<TKrosgImage> own = dialog->CADPaintBox();
    ASSERT_FALSE(own.isNull());
    // The panel handed in stays with the caller. It is held by a unique_ptr, so if the dialog
    // deleted it too, it would be freed twice.
    dialog->SetCADPaintBox(outside.get());
    EXPECT_EQ(dialog->CADPaintBox(), outside.get());
    dialog.reset();
    EXPECT_TRUE(own.isNull());
    QPointer<TKrosgImage> handed = outside.get();
    EXPECT_FALSE(handed.isNull());
}

TEST_F(OpenDialogCad, ADrawingWithATenMegabyteTextOpensWholeAndItsLinesAreMeasured)
{
    const QString plain = copyCorpus(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"), QStringLiteral("bath.dxf"));
    const QString path = touch(QStringLiteral("long.dxf"), bathPlanWithLongTexts(readFile(plain), 10'000'000, 200'000));
    ASSERT_TRUE(dialog->LoadCAD(plain, 0, false));
    // The counts must be taken from the plain drawing before the next load replaces it. The long
    // version should differ by exactly one Text and one MText; a smaller count would mean that the
    // huge text had cut the reading short.
    auto expected = dialog->CADGraphic()->countByKind(dialog->DefaultLayout());
    ++expected[size_t(cad::CadEntityKind::Text)];
    ++expected[size_t(cad::CadEntityKind::MText)];

    QElapsedTimer clock;
    // Started after the plain load, so the limit at the end covers loading, showing, zooming and
    // snapping with the long texts.
    clock.start();
    ASSERT_TRUE(dialog->LoadCAD(path, 0, false));
    const std::shared_ptr<cad::CadDocument> doc = dialog->CADGraphic();
    EXPECT_EQ(doc->countByKind(dialog->DefaultLayout()), expected);

    // Shown in the viewer the takeoff window places, first whole, then on the plan.
    TKroAdvDXFViewer v;
    v.SetININame(file(QStringLiteral("zorvex.ini")));
    v.Initialize();
    v.resize(500, 400);
    v.show();
    v.SetFileNamePaged(path, dialog->DefaultLayout(), doc);
    v.RestoreToFullSize();
    // Pending events are handled here so that the full view is really painted, long texts
    // included, before the zoom replaces it.
    QCoreApplication::processEvents();
    v.ZoomProject(TKroRealPoint { 1000, 0 }, TKroRealPoint { 1700, 725 }, 0);
    QCoreApplication::processEvents();
    EXPECT_GT(inkShare(v.grab().toImage()), 0);

    // The cursor locks to the end of a line of the plan, whose points a takeoff follows.
    v.SetEntitySnap(true);
    // The cursor is put two pixels right of the line's end and one above it. The exact coordinates
    // expected below can come only from snapping, since a pixel position is far coarser than 1e-9.
    const QPoint end = v.GetPoint(TFPoint { 1203.2687664032, -392.5, 0 }) + QPoint(2, -1);
    QString units;
    const TFPoint at = v.GetDrawingCoords(end.x(), end.y(), units);
    EXPECT_NEAR(at.X, 1203.2687664032, 1e-9);
    EXPECT_NEAR(at.Y, -392.5, 1e-9);
    EXPECT_EQ(v.EntityType(), QStringLiteral("Line Entity - 0.00"));
    std::vector<TFPoint> points;
    v.OnIteratePoint = [&](const TFPoint& p, bool, bool, int, TSender) { points.push_back(p); };
    // Works on the line the cursor has locked to, so it has to follow GetDrawingCoords. The two
    // points are its ends, at y -392.5 and -332.5.
    v.IterateEntityPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].Y, -332.5, 1e-9);
    // Seconds even with the sanitizers; laying out the whole text took minutes.
    EXPECT_LT(clock.elapsed(), 60'000);
    v.CloseWindows();
}

TEST(CadLoaderMissingReferences, TheHandlerIsAskedOnlyForReferencesNoFolderHolds)
{
    // The three references take three routes: Here.dxf is in a folder searched from the start,
    // There.dxf needs the handler, and Later.dxf is in the folder that the handler adds.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("job/found"));
    QDir(root.path()).mkpath(QStringLiteral("picked"));
    writeFile(QDir(root.path()).filePath(QStringLiteral("job/found/Here.dxf")), referencedDrawing());
    writeFile(QDir(root.path()).filePath(QStringLiteral("picked/There.dxf")), referencedDrawing());
    writeFile(QDir(root.path()).filePath(QStringLiteral("picked/Later.dxf")), referencedDrawing());
    const QString drawing = QDir(root.path()).filePath(QStringLiteral("job/plan.dxf"));
    writeFile(
        drawing, hostDrawing({ QStringLiteral("Here.dxf"), QStringLiteral("There.dxf"), QStringLiteral("Later.dxf") }));
    cad::CadLoadOptions options;
    options.xrefSearchPaths << QDir(root.path()).filePath(QStringLiteral("job/found"));
    QStringList asked;
    options.resolveMissingXRef = [&](const QString& stored, QStringList& searchPaths) {
        asked << stored;
        // Added to the loader's own list, so the folder is still searched for the references after
        // this one.
        searchPaths << QDir(root.path()).filePath(QStringLiteral("picked"));
        // A relative answer with backslashes must work too. It is taken from the drawing's folder,
        // job, and so leads to picked/There.dxf.
        return QStringLiteral(".\\..\\picked\\There.dxf");
    };
    const cad::CadDocument doc = cad::loadCadFile(drawing, options);
    // Only one name may appear, in the form stored in the drawing. A further entry would mean that
    // the handler was asked before the folders were searched.
    EXPECT_EQ(asked, QStringList { QStringLiteral("There.dxf") });
    for (const char* block : { "XR0", "XR1", "XR2" })
        EXPECT_TRUE(doc.blocks[size_t(doc.blockIndex(QString::fromLatin1(block)))].xrefLoaded) << block;
}

} // namespace
} // namespace zorvex::test
