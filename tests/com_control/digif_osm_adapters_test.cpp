// The digitizer interface driving the real setup dialog and the real print preview.
#include "com_control/digif_osm_adapters.h"

#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "foundation/screen_info.h"
#include "platform/pdf/pdf_document.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/dlg_adv_setup_os_v4.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/lead_image.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QTreeWidget>

#include <tuple>

using namespace zorvex;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The on-screen window with the multi-drawing side the interface asks for.
class PlainWindow : public TfrmAdvOSTakeoff_Base, public IKroOSMTakeoffWindow {
public:
    TfrmAdvOSTakeoff_Base& Form() override { return *this; }
    QString FileName() const override { return fileName; }
    int Page() const override { return 1; }
    int Rotation() const override { return 0; }
    // The page is dropped, in keeping with Page(), which answers 1 whatever was set.
    void SetFileNamePaged(const QString& Name, int) override { fileName = Name; }
    void SetSuppressLoadMessages(bool) override { }
    // Hands out the queued cells in order and removes each one as it goes, so a queue serves a
    // single print. An empty queue answers false and leaves both outputs untouched.
    bool GetNextPrintCell(QString& Buffer, QString& Cell) override
    {
        if (printCells.empty())
            return false;
        // The pair is copied into the two outputs before the erase destroys it. Its order is cell
        // data first, cell reference second, and the tests must queue their cells that way.
        std::tie(Buffer, Cell) = printCells.front();
        printCells.erase(printCells.begin());
        return true;
    }
    // A fixed rectangle, whatever drawing is named.
    QRect DrawingRectangle() const override { return QRect(0, 0, 100, 50); }
    bool UseVector() const override { return useVector; }
    void SetUseVector(bool Value) override { useVector = Value; }
    bool ShowLayerPanel() const override { return showLayerPanel; }
    void SetShowLayerPanel(bool Value) override { showLayerPanel = Value; }
    bool EnableAutoScroll() const override { return autoScroll; }
    void SetEnableAutoScroll(bool Value) override { autoScroll = Value; }
    int RubberBandWidth() const override { return bandWidth; }
    void SetRubberBandWidth(int Value) override { bandWidth = Value; }
    // Nothing is stored; what the setup writes stays in the members below, where the tests read
    // it.
    void SaveWindowSettings() override { }
    // True even when the named file does not exist, so a print of a missing drawing gets as far as
    // the preview.
    bool HasDrawing() override { return true; }

    // These members are public so that a test can prepare the window and inspect it without going
    // through the interface.
    QString fileName;
    std::vector<std::pair<QString, QString>> printCells;
    // The switches start false and the width at 1. The setup test sets true and 3, so each of them
    // visibly changes.
    bool useVector = false;
    bool showLayerPanel = false;
    bool autoScroll = false;
    int bandWidth = 1;
};

// Reads a takeoff fixture as a cell's data. When the file opens with the drawing data marker, that
// first line is cut off together with its two-character line end; other text is returned whole.
QString fixture(const QString& name)
{
    QString text = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/") + name)));
    if (text.startsWith(QStringLiteral("//Drawing Data//")))
        text = text.mid(text.indexOf(CRLF) + 2);
    return text;
}

class Adapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry state is shared by the whole process, so it is reset before and after each
        // test, and the tolerance is set again after the reset.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        // A fixed screen and the C locale keep sizes and decimal points the same on every machine.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        // The copy must be taken before the registration changes the shared defaults; TearDown
        // puts it back so that later tests find them as they were.
        saved_ = TKroOSMFactories::Defaults();
        RegisterOSMDialogAdapters();
    }
    void TearDown() override
    {
        TKroOSMFactories::Defaults() = saved_;
        // The hook is shared too, and the tests give it closures that refer to their own local
        // variables. It is emptied here because those variables are gone by now.
        TKroOSMPrintPreviewAdapter::OnCreated() = {};
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Builds a digitizer on the registered setup and preview factories, with a PlainWindow in
    // place of a real takeoff window. The digitizer's window is recorded in the window member as a
    // plain pointer, which is valid only while the returned digitizer lives. Each call points it
    // at the newest window.
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> make()
    {
        // This is a copy, so setting Window here leaves the shared defaults without one.
        TKroOSMFactories factories = TKroOSMFactories::Defaults();
        factories.Window = [this](TKroAdvDigitizer_InterfaceOSM&) {
            auto w = std::make_unique<PlainWindow>();
            window = w.get();
            // The settings file lies in the test's own data folder, which keeps a user's settings
            // out of the run.
            w->SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
            w->SetINISection(QStringLiteral("Main"));
            return w;
        };
        auto digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>(nullptr, factories);
        // Messages are collected as "caption|text" and answered with OK, so no message box has to
        // be closed. The handler is in place before Loaded() so that messages raised there are
        // collected as well.
        digitizer->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons,
                                        int, TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
        digitizer->Loaded();
        return digitizer;
    }

    // The drawings of the project fixture in the window's drawing list, for the cells to print.
    void loadProject()
    {
        // The list belongs to the current window, so make() must have run first.
        TKroDrawingListOS& list = window->DrawListN().DrawingListOS();
        const QString project
            = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/project.txt"))));
        const QStringList lines = project.mid(project.indexOf(QStringLiteral("//Drawing Data//"))).split(CRLF);
        list.SetPathData(lines[1] + CRLF);
        for (int i = 2; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                list.setDrawingInfo(i - 2, lines[i]);
    }

    test::ScopedDataHome home;
    test::ModalWatchdog watchdog;
    PlainWindow* window = nullptr;
    QStringList messages;
    TKroOSMFactories saved_;
};

} // namespace

TEST_F(Adapters, RegisteringMakesThemTheDefaults)
{
    // Emptying the defaults first shows that the registration fills them, since SetUp has already
    // registered once.
    TKroOSMFactories::Defaults() = TKroOSMFactories {};
    RegisterOSMDialogAdapters();
    auto digitizer = make();
    EXPECT_TRUE(TKroOSMFactories::Defaults().Setup);
    EXPECT_TRUE(TKroOSMFactories::Defaults().Preview);
    // The registration supplies no window factory; whoever creates a digitizer brings the window,
    // as make() does.
    EXPECT_FALSE(TKroOSMFactories::Defaults().Window);
    std::unique_ptr<IKroSetupDialog> setup = TKroOSMFactories::Defaults().Setup(*digitizer);
    // The factories return interfaces, so the cast is what tells that the real adapter stands
    // behind them.
    EXPECT_NE(dynamic_cast<TKroOSSetupDialogAdapter*>(setup.get()), nullptr);
    std::unique_ptr<IKroPrintPreview> preview = TKroOSMFactories::Defaults().Preview(*digitizer);
    EXPECT_NE(dynamic_cast<TKroOSMPrintPreviewAdapter*>(preview.get()), nullptr);
}

TEST_F(Adapters, SetupThroughTheDialogWritesBackOnOkAndReloadsTheStylesOnCancel)
{
    // What the user changes in the dialog, and where it must land after OK.
    using Set = std::function<void(TdlgAdvOSSetup_V4&)>;
    using Get = std::function<QString(TKroAdvDigitizer_InterfaceOSM&, PlainWindow&)>;
    // Every setting is compared as text, which lets one table hold switches, numbers and titles:
    // true becomes "1" and false "0".
    const auto b = [](bool v) { return QString::number(int(v)); };
    // Each row names a setting, changes it in the dialog and reads it back from where it must
    // land, either the interface or the window. A new row needs a value that differs from the
    // starting one, or the OK round fails: the band width, for instance, goes from 1 to 3.
    const std::vector<std::tuple<const char*, Set, Get>> answers = {
        { "ReportTitle1", [](auto& d) { d.SetReportTitle1("Estimator"); }, [](auto& i, auto&) { return i.ReportTitle1(); } },
        { "ReportTitle3", [](auto& d) { d.SetReportTitle3("Bid"); }, [](auto& i, auto&) { return i.ReportTitle3(); } },
        { "DefaultUnits", [](auto& d) { d.SetDefaultUnits(2); }, [](auto& i, auto&) { return QString::number(i.DefaultUnits()); } },
        { "DefaultRoundUp", [](auto& d) { d.SetDefaultRoundUp(true); }, [&](auto& i, auto&) { return b(i.DefaultRoundUp()); } },
        { "UseDualScaleDefault", [](auto& d) { d.SetUseDualScaleDefault(true); },
            [&](auto& i, auto&) { return b(i.UseDualScaleDefault()); } },
        { "SetupTheme", [](auto& d) { d.SetSetupTheme(14); }, [](auto& i, auto&) { return QString::number(i.SetupTheme()); } },
        { "AutoConvert", [](auto& d) { d.SetAutomaticV5Conversion(true); }, [&](auto& i, auto&) { return b(i.AutoConvert()); } },
        { "FastMode", [](auto& d) { d.SetFastMode(true); }, [&](auto& i, auto&) { return b(i.FastMode()); } },
        { "OnlyShowTitleNew", [](auto& d) { d.SetOnlyShowTitleNew(true); }, [&](auto& i, auto&) { return b(i.OnlyShowTitleNew()); } },
        { "ShowStylePanel", [](auto& d) { d.SetShowStylePanel(true); }, [&](auto&, auto& w) { return b(w.ShowStylePalette()); } },
        { "CompressPDF", [](auto& d) { d.SetCompressPDF(true); }, [&](auto&, auto& w) { return b(w.Settings().CompressPDF); } },
        { "AlwaysSave", [](auto& d) { d.SetAlwaysSave(true); }, [&](auto&, auto& w) { return b(w.AlwaysSaveChanges()); } },
        { "MultiPreview", [](auto& d) { d.SetMultiPreview(true); }, [&](auto&, auto& w) { return b(w.OSSettings().MultiPreview); } },
        { "SuppressAcceptDrawing", [](auto& d) { d.SetSuppressAcceptDrawing(true); },
            [&](auto&, auto& w) { return b(w.OSSettings().SuppressAcceptDrawing); } },
        { "SuppressPrintScale", [](auto& d) { d.SetSuppressPrintScale(true); },
            [&](auto&, auto& w) { return b(w.OSSettings().SuppressScaleMessage); } },
        { "ShowSnapToolbar", [](auto& d) { d.SetShowSnapToolbar(true); }, [&](auto&, auto& w) { return b(w.ShowSnapToolbar()); } },
        { "DefaultCADBonW", [](auto& d) { d.SetDefaultCADBonW(true); }, [&](auto& i, auto&) { return b(i.DefaultCADBonW); } },
        { "ShowLayerPanel", [](auto& d) { d.SetShowLayerPanel(true); }, [&](auto&, auto& w) { return b(w.showLayerPanel); } },
        { "UseVector", [](auto& d) { d.SetUseVector(true); }, [&](auto&, auto& w) { return b(w.useVector); } },
        { "EnableAutoScroll", [](auto& d) { d.SetEnableAutoScroll(true); }, [&](auto&, auto& w) { return b(w.autoScroll); } },
        { "RubberBandWidth", [](auto& d) { d.SetRubberbandWidth(3); }, [](auto&, auto& w) { return QString::number(w.bandWidth); } },
        { "SuppressAutoscale", [](auto& d) { d.SetSuppressAutoscale(true); }, [&](auto& i, auto&) { return b(i.SuppressAutoscale); } },
    };
    // Each round has its own digitizer and window. The starting values are read anew as well, so
    // the Cancel round is compared with its own start and not with what the OK round left.
    for (const bool ok : { true, false }) {
        auto digitizer = make();
        std::vector<QString> before;
        for (const auto& [name, set, get] : answers)
            before.push_back(get(*digitizer, *window));
        TKroAdvStyleSet* styles = digitizer->StyleSetControl();
        ASSERT_NE(styles, nullptr);
        // The sets are loaded before the copy is taken, so that the copy holds the stored state.
        // The line added afterwards exists only in memory, and a reload on Cancel must make it
        // disappear.
        styles->LoadStyleSets();
        const QStringList stored = styles->SetList.Lines;
        styles->SetList.Lines << QStringLiteral("an edit not saved");

        // The checks inside the callback count for nothing if no dialog opens; this flag makes
        // that case fail.
        bool shown = false;
        // The callback has to be arranged beforehand, because Digitize_Setup returns only after
        // the dialog has closed.
        test::whenModal([&](QWidget* box) {
            auto* d = qobject_cast<TdlgAdvOSSetup_V4*>(box);
            // A failed assertion leaves just the callback, not the test.
            ASSERT_NE(d, nullptr);
            shown = true;
            // The dialog shows what the interface filled in.
            EXPECT_EQ(d->INISection(), QStringLiteral("Setup"));
            // The width comes from the window's bandWidth, which starts at 1, so this also shows
            // that the dialog was filled from the window.
            EXPECT_EQ(d->RubberbandWidth(), 1);
            for (const auto& [name, set, get] : answers)
                set(*d);
            if (ok)
                d->btnOKClick();
            else
                d->reject();
        });
        EXPECT_EQ(digitizer->Digitize_Setup(), ok ? int(mrOk) : int(mrCancel)) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(shown);
        std::size_t i = 0;
        // The table is walked in the same order as when the starting values were taken, so index i
        // pairs each row with its own value.
        for (const auto& [name, set, get] : answers) {
            const QString now = get(*digitizer, *window);
            if (ok)
                EXPECT_NE(now, before[i]) << name << " not written back";
            else
                EXPECT_EQ(now, before[i]) << name << " written on Cancel";
            ++i;
        }
        // The style list is compared after Cancel only; the OK round makes no statement about the
        // added line.
        if (!ok) {
            EXPECT_EQ(styles->SetList.Lines, stored);
        }
    }
}

TEST_F(Adapters, TheSetupDialogShowsTheWindowsStyleImagesAndColourDialog)
{
    auto digitizer = make();
    // Two plain colours make the icons easy to tell apart: the first picture of the list is for
    // groups, the second for styles.
    QPixmap group(16, 16);
    group.fill(Qt::red);
    QPixmap style(16, 16);
    style.fill(Qt::blue);
    const QList<QPixmap> tree { group, style };
    const QList<QPixmap> samples { QPixmap(24, 24) };
    // The style set keeps the addresses of these local lists, so they must stay alive while the
    // dialog is open.
    window->KroStyleSet1->Images = &tree;
    window->KroStyleSet1->StyleImages = &samples;
    for (const bool hints : { true, false }) {
        // Cancel reloads the sets from the file, so the editor's tree is given again each time.
        window->KroStyleSet1->SetList.Lines = { "[Walls]=0", "  Exterior=255,0,0,1,2,1" };
        digitizer->SetShowHint(hints);
        bool shown = false;
        test::whenModal([&](QWidget* box) {
            auto* d = qobject_cast<TdlgAdvOSSetup_V4*>(box);
            ASSERT_NE(d, nullptr);
            shown = true;
            // Comparing addresses shows that the dialog uses the window's own colour dialog and
            // picture lists and not copies of them.
            EXPECT_EQ(d->SelectColorDialog(), window->SelectColorDlg1.get());
            EXPECT_EQ(d->Images(), &tree);
            EXPECT_EQ(d->StyleImages(), &samples);
            EXPECT_EQ(d->ShowHints(), hints);
            ASSERT_NE(TKroHintSwitch::Find(*d), nullptr);
            EXPECT_EQ(TKroHintSwitch::Find(*d)->ShowHint(), hints);
            // The styles page is brought up before its tree is examined and the picture is taken.
            d->SetActivePage(TdlgAdvSetup_Base::pgStyles);
            // Groups and styles of the editor's tree carry the window's icons.
            QTreeWidget* tv = d->frmStyleSet1->tvStyles;
            ASSERT_GT(tv->topLevelItemCount(), 0);
            // The tree has three levels: a root, then the group Walls, then the style Exterior,
            // matching the two lines given above.
            QTreeWidgetItem* root = tv->topLevelItem(0);
            ASSERT_GT(root->childCount(), 0);
            QTreeWidgetItem* firstGroup = root->child(0);
            ASSERT_GT(firstGroup->childCount(), 0);
            const auto colour = [](QTreeWidgetItem* item) {
                // The centre pixel of the 16 by 16 icon is enough, since each picture is filled
                // with one colour.
                return item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
            };
            EXPECT_EQ(colour(firstGroup), QColor(Qt::red));
            EXPECT_EQ(colour(firstGroup->child(0)), QColor(Qt::blue));
            // The picture is saved for a person to look at; nothing compares it.
            d->grab().save(test::artefactPath(QStringLiteral("setup/digitizer_setup_styles_page.png")));
            d->reject();
        });
        EXPECT_EQ(digitizer->Digitize_Setup(), int(mrCancel));
        EXPECT_TRUE(shown);
    }
    // The digitizer was declared before the lists and is destroyed after them, so its window must
    // let go of their addresses first.
    window->KroStyleSet1->Images = nullptr;
    window->KroStyleSet1->StyleImages = nullptr;
}

TEST_F(Adapters, APrintThroughThePreviewExportsOnePage)
{
    auto digitizer = make();
    // A DXF drawing sends the preview down its CAD path, which is checked below; no viewer is
    // needed for it.
    window->fileName = test::corpusPath(QStringLiteral("dxf/qcad_flange_ac2013.dxf"));
    // The cells' data is printed with the drawings of the project, so the list is filled before
    // the cells are queued.
    loadProject();
    window->printCells = { { fixture(QStringLiteral("cell_area_a1.txt")), QStringLiteral("Takeoff!$A$1") },
        { fixture(QStringLiteral("cell_count_d2.txt")), QStringLiteral("Takeoff!$D$2") } };
    digitizer->SetReportTitle1(QStringLiteral("Job:"));
    // The title dialog is answered here with 1 instead of being shown, so the only window to
    // handle is the preview.
    digitizer->OnExecuteTitleDialog = [](int& result, TSender) { result = 1; };

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sheet.pdf"));
    TfrmAdvPrintPrvwOSM* seen = nullptr;
    // The hook reaches the form before it is shown, which is the moment to replace everything that
    // would depend on the machine or ask the user.
    TKroOSMPrintPreviewAdapter::OnCreated() = [&](TfrmAdvPrintPrvwOSM& form) {
        seen = &form;
        // The page is described in dots: 5100 / 600 = 8.5 inches wide and 6600 / 600 = 11 inches
        // high. With it the layout does not depend on an installed printer.
        TKroPrinterDescription letter;
        letter.ResolutionX = letter.ResolutionY = 600;
        letter.PhysicalWidth = 5100;
        letter.PhysicalHeight = 6600;
        form.PrinterOverride = letter;
        // The file name is given by this handler, so the export does not wait for a file dialog.
        // It is captured by value.
        form.OnSavePDFName = [pdf] { return pdf; };
        form.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
    };
    bool pressed = false;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TfrmAdvPrintPrvwOSM*>(box);
        ASSERT_NE(form, nullptr);
        // The window on screen must be the very form the hook prepared, or the settings above
        // would not apply to it.
        EXPECT_EQ(form, seen);
        EXPECT_TRUE(form->CADPath());
        form->grab().save(test::artefactPath(QStringLiteral("print/digitizer_preview_cad.png")));
        form->sbPDF->trigger();
        pressed = true;
        // Closing the form ends its modal loop and lets OnPrint return.
        form->close();
    });
    window->OnPrint();
    EXPECT_TRUE(pressed);
    // Messages are checked before the file, so a failed export shows its reason first.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(test::readFile(pdf).toStdString());
    ASSERT_NE(doc, nullptr);
    // Two cells were queued but a single page is expected: both go onto the same sheet.
    EXPECT_EQ(doc->pageCount(), 1);
}

TEST_F(Adapters, ARasterPrintPaintsTheWindowsViewerAndGivesItBackUnturned)
{
    auto digitizer = make();
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    window->fileName = scan;
    loadProject();
    TKroLEADImage image;
    // The image is loaded by the test and lent to the viewer, so its size can be watched while the
    // preview works on it.
    ASSERT_TRUE(image.LoadFile(scan, 1));
    TKroAdvVectorViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.SetLEADImage(&image);
    viewer.RestoreToFullSize();
    // For a raster drawing the preview paints through the window's selected viewer, so one has to
    // be set before printing.
    window->SetSelectedViewer(&viewer);
    window->printCells = { { fixture(QStringLiteral("cell_area_a1.txt")), QStringLiteral("Takeoff!$A$1") } };
    digitizer->OnExecuteTitleDialog = [](int& result, TSender) { result = 1; };

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("scan.pdf"));
    TKroOSMPrintPreviewAdapter::OnCreated() = [&](TfrmAdvPrintPrvwOSM& form) {
        TKroPrinterDescription letter;
        letter.ResolutionX = letter.ResolutionY = 600;
        letter.PhysicalWidth = 5100;
        letter.PhysicalHeight = 6600;
        form.PrinterOverride = letter;
        // With the scale message suppressed, the message list can be expected to stay empty.
        form.SuppressScaleMessage = true;
        form.OnSavePDFName = [pdf] { return pdf; };
        form.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
    };
    bool pressed = false;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TfrmAdvPrintPrvwOSM*>(box);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->CADPath());
        EXPECT_EQ(form->LEADViewer(), &viewer);
        // A quarter turn swaps the sides of the 2548 by 3296 scan. The new width shows up in the
        // test's own image, which proves that the preview turns the window's image and not a copy.
        form->sbRotCCW->trigger();
        EXPECT_EQ(image.BitmapWidth(), 3296);
        form->grab().save(test::artefactPath(QStringLiteral("print/digitizer_preview_raster.png")));
        form->sbPDF->trigger();
        pressed = true;
        form->close();
    });
    window->OnPrint();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // After the preview has closed, the turn must be undone, or the takeoff window would go on
    // with a rotated drawing. Both sides are checked against the original size.
    EXPECT_EQ(image.BitmapWidth(), 2548);
    EXPECT_EQ(image.BitmapHeight(), 3296);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(PdfDocument::openMemory(test::readFile(pdf).toStdString())->pageCount(), 1);
    // The viewer is a local variable that is destroyed before the digitizer and its window, so the
    // window must not keep its address.
    window->SetSelectedViewer(nullptr);
}

TEST_F(Adapters, ADrawingThePreviewCannotReadIsReportedAndNotTakenForAPrint)
{
    auto digitizer = make();
    // The path lies in the test's own folder and the file is not created, so loading it has to
    // fail.
    const QString gone = QDir(home.path()).filePath(QStringLiteral("gone.dxf"));
    window->fileName = gone;
    loadProject();
    // The form's messages go into the same list as the digitizer's, so a failure reported by both
    // would be noticed below.
    TKroOSMPrintPreviewAdapter::OnCreated() = [&](TfrmAdvPrintPrvwOSM& form) {
        form.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
    };
    // The preview is created by these two calls, ahead of the print itself; the drawing is read
    // later, which is why the preview still exists here.
    digitizer->PrintInitiate();
    digitizer->PrintSetup();
    ASSERT_NE(digitizer->Preview(), nullptr);
    QStringList cells;
    // The result 3 tells the caller that nothing was printed. No modal callback is arranged, since
    // the preview is not expected to open.
    EXPECT_EQ(digitizer->Digitize_Print(cells), 3);
    // The whole list is compared, so exactly one message with the full path is required.
    EXPECT_EQ(messages, QStringList { QStringLiteral("Print|Unable to load drawing file - ") + gone + u'.' });
    // The failed print also releases the preview, so none is left over for the next one.
    EXPECT_EQ(digitizer->Preview(), nullptr);
}
