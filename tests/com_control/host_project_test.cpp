// The host steers the control between commands, opens the drawing manager and prints, driving the
// control only through Invoke by member name; the manager window is worked by the test.
#include "com_control/zorvex_com_object.h"
#include "com_control/zorvex_if_adv.h"
#include "drawing_manager/dwg_mgr_os.h"
#include "foundation/adv_title_dlg.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "takeoff_model/drawing_list.h"
#include "tests/com_control/form_fixture.h"
#include "tests/foundation/modal_helper.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zorvex;
using namespace zorvex::com;
using zorvex::test::FakeDigitizer;

namespace {

// Project and cell texts are both split and rebuilt with this separator, and the round-trip test
// compares saved text exactly, so a different line end in one place would show up as a difference.
const QString ProjectLineEnd = QStringLiteral("\r\n");

// The takeoff side with a drawing shown and the print hand-over recorded.
class PrintDigitizer : public FakeDigitizer {
public:
    // A copy taken at the moment of the hand-over. The control puts the report titles back after
    // printing, so reading them later gives "Project:" where the print itself saw "Job".
    struct Printed {
        QString title1, title2, title3;
        QStringList cells;
    };
    // False makes digitize_Print answer 2 without reaching Digitize_Print, and leaves the print
    // job open.
    bool loaded = true;
    int printResult = 1;
    std::vector<Printed> printed;
    // Counts calls from the test as well as from the control, so a test that runs several prints
    // has to set it back to 0 in between.
    int terminated = 0;

    // True sends the scale request to the base class instead of the scripted fake. Without a
    // takeoff window that ends in an error, which the manager error test relies on.
    bool windowless = false;
    bool DrawingLoaded() override { return loaded; }
    int RunScaleDialog(TZorvexScaleRequest& Request) override
    {
        return windowless ? TZorvexDigitizer::RunScaleDialog(Request) : FakeDigitizer::RunScaleDialog(Request);
    }
    int Digitize_Print() override
    {
        // The titles and cells are read here, while the job is still running and the print
        // captions are in place.
        printed.push_back({ReportTitle1, ReportTitle2, ReportTitle3, PrintCells()});
        return printResult;
    }
    void PrintTerminate() override
    {
        ++terminated;
        // The base call is what ends the job; with the counter alone, PrintJob() would stay set
        // after a print.
        TZorvexDigitizer::PrintTerminate();
    }
};

// A viewer that shows every drawing it is given.
class ShowingViewer : public TKroDwgMgrViewerSeam {
public:
    // A QPointer turns null when the widget is deleted elsewhere, for instance by a parent window,
    // so the next Widget() call builds a new one instead of handing out a dangling pointer.
    QPointer<QWidget> widget;
    QWidget* Widget() override
    {
        if (!widget)
            widget = new QWidget;
        return widget;
    }
    bool Load(TKroDrawingListOS&, int, bool) override { return true; }
    QString DrawingInfo() const override { return QStringLiteral("shown"); }
};

// The workbook's project: the scanned TIFF (drawing 0) and the flange PDF (drawing 1).
QString workbookProject(bool HideTiff = false)
{
    // A real drawing list produces the path and entry lines, so the text has the format the list
    // itself writes and not a hand-made copy of it.
    TKroDrawingListOS list;
    const QFileInfo tif(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")));
    const QFileInfo pdf(test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")));
    const int p0 = list.AddPath(tif.absolutePath() + u'/');
    // The second argument, 0 here and 1 for the PDF, comes back in the drawing names as "Page 0"
    // and "Page 1".
    list.AddDrawingEntry(tif.fileName(), 0, 300, 300, 2548, 3296, p0);
    // Stands between the two adds so that it marks the TIFF and leaves the PDF visible; moved
    // below the second add, it would no longer follow the entry it is meant for.
    list.SetHide(HideTiff);
    const int p1 = list.AddPath(pdf.absolutePath() + u'/');
    list.AddDrawingEntry(pdf.fileName(), 1, 200, 200, 3308, 2339, p1);
    // Both counts are fixed text. They match the two entries added above and their two folders,
    // raster and pdf, and must change together with them.
    QString text = QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\nDrawingCount=2\r\n"
                                  "PathCount=2\r\n//Drawing Data Part 2//\r\n");
    for (const QString& line : list.PathData().split(ProjectLineEnd, Qt::SkipEmptyParts))
        text += line + ProjectLineEnd;
    // The first line of the answer is the entry itself; value(0) takes that line and yields an
    // empty string, not a failure, if there is none.
    for (int i = 0; i < 2; ++i)
        text += list.getDrawingInfo(i).split(ProjectLineEnd).value(0) + ProjectLineEnd;
    return text;
}

// A measured area cell on a drawing.
QString areaCell(const QString& Cell, int Drawing)
{
    QStringList lines = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/cell_area_a1.txt"))))
                            .split(ProjectLineEnd);
    for (QString& line : lines) {
        // The line with the key "2,<cell>" holds the reference and the measured fields; the other
        // lines of the template pass through unchanged.
        if (!line.startsWith(QLatin1String("2,")))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        QStringList fields = line.mid(eq + 1).split(u',');
        // The drawing index is field 26 counted from 0, so the template line needs at least 27
        // fields. areaCell("B1", 1) gives a line that starts "2,B1=" and has 1 in that field.
        fields[26] = QString::number(Drawing);
        line = QStringLiteral("2,") + Cell + u'=' + fields.join(u',');
    }
    return lines.join(ProjectLineEnd);
}

// The control as a host holds it.
class ProjectHost {
public:
    explicit ProjectHost(std::function<void(TZorvex_IF_Adv&)> Prepare = {})
    {
        auto digitizer = std::make_unique<PrintDigitizer>();
        // The address is taken before the move, which leaves the local pointer empty. The form
        // owns the digitizer from then on, so fake is valid while the control lives.
        fake = digitizer.get();
        auto form = std::make_unique<TZorvex_IF_Adv>(std::move(digitizer));
        // Messages are answered with OK and kept as "Caption|Text" instead of being shown, since a
        // real message box would block the test. Tests compare against that joined form.
        form->MessageAnswer = [this](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& Result, TSender) {
            messages << Caption + u'|' + Text;
            Result = mrOk;
        };
        // Reports success without starting a browser; the address is kept for the WebShell test.
        form->OpenUrl = [this](const QUrl& Url) {
            opened << Url.toString();
            return true;
        };
        form->OnManagerCreated = [this](TdlgAdvDwgMgr_OS& Manager) { Manager.SetViewerSeam(&viewer); };
        // Runs after the hooks above are set, so Prepare can replace them, and before the form is
        // handed to the control.
        if (Prepare)
            Prepare(*form);
        control = new TIZorvex_IF(std::move(form));
    }
    // The destructor body runs before the members are destroyed, so the viewer, the message lists
    // and the data home still exist while the control lets go of the form and its hooks.
    ~ProjectHost() { control->Release(); }
    // The form's hooks capture this, and the reference on control is released once, so a copy
    // would leave hooks pointing at the wrong host and release twice.
    ProjectHost(const ProjectHost&) = delete;
    ProjectHost& operator=(const ProjectHost&) = delete;

    // A way past Invoke for setting up state and checking it. The cast holds because the
    // constructor creates the control as a TIZorvex_IF.
    TZorvex_IF_Adv& form() { return static_cast<TIZorvex_IF*>(control)->Form(); }

    // One call by name; Args in their natural order, the put value last.
    HRESULT invoke(const QString& Name, WORD Flags, std::vector<VARIANT> Args, VARIANT& Result)
    {
        // A named copy, because the names array below points into its buffer until GetIDsOfNames
        // has returned.
        const std::u16string name = Name.toStdU16String();
        const OLECHAR* names[] = {name.c_str()};
        DISPID id = DISPID_UNKNOWN;
        if (control->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id) != S_OK)
            return DISP_E_UNKNOWNNAME;
        // IDispatch expects arguments last to first. XRefSearchPaths put with (1, paths) is passed
        // as {paths, 1}, which also brings the put value to index 0, where the named argument has
        // to be.
        std::reverse(Args.begin(), Args.end());
        DISPPARAMS params;
        params.rgvarg = Args.data();
        params.cArgs = UINT(Args.size());
        DISPID named = DISPID_PROPERTYPUT;
        // Automation requires the new value of a property put to be passed as the named argument
        // DISPID_PROPERTYPUT; a get or a method call has no named arguments.
        if (Flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        EXCEPINFO excep;
        const HRESULT r = control->Invoke(id, IID_NULL, 0x409, Flags, &params, &Result, &excep, nullptr);
        // Replaced on each call that gets as far as Invoke, so a reason left by an earlier failure
        // does not linger. The text is copied before clearExcepInfo frees it.
        lastError = r == DISP_E_EXCEPTION ? fromBSTR(excep.bstrDescription) : QString();
        if (r == DISP_E_EXCEPTION)
            clearExcepInfo(&excep);
        // The caller owns the arguments, so strings are freed here. A by-reference argument points
        // at the test's own variable, which VariantClear leaves alone, so the test can read what
        // the control wrote.
        for (VARIANT& v : Args)
            VariantClear(&v);
        return r;
    }
    VARIANT get(const QString& Name, std::vector<VARIANT> Args = {})
    {
        VARIANT result;
        // A failed call is recorded with the member name and the control's reason, and the test
        // goes on.
        EXPECT_EQ(invoke(Name, DISPATCH_PROPERTYGET, std::move(Args), result), S_OK) << qPrintable(Name + u' ' + lastError);
        return result;
    }
    QString text(const QString& Name, std::vector<VARIANT> Args = {})
    {
        VARIANT v = get(Name, std::move(Args));
        // The string is copied before the variant that owns it is cleared. A result of another
        // type reads as empty text.
        const QString t = v.vt == VT_BSTR ? fromBSTR(v.bstrVal) : QString();
        VariantClear(&v);
        return t;
    }
    // Reads lVal without looking at the type, so it suits members that return a 32-bit integer.
    std::int32_t number(const QString& Name, std::vector<VARIANT> Args = {}) { return get(Name, std::move(Args)).lVal; }
    // VARIANT_TRUE is -1, not 1, hence the comparison with 0.
    bool flag(const QString& Name, std::vector<VARIANT> Args = {}) { return get(Name, std::move(Args)).boolVal != 0; }
    void put(const QString& Name, std::vector<VARIANT> Args)
    {
        VARIANT result;
        EXPECT_EQ(invoke(Name, DISPATCH_PROPERTYPUT, std::move(Args), result), S_OK) << qPrintable(Name + u' ' + lastError);
    }
    VARIANT call(const QString& Name, std::vector<VARIANT> Args = {})
    {
        VARIANT result;
        EXPECT_EQ(invoke(Name, DISPATCH_METHOD, std::move(Args), result), S_OK) << qPrintable(Name + u' ' + lastError);
        return result;
    }

    // The workbook opened: the project read, every cell appended, Cell made current.
    void open(const QString& Project, const std::vector<std::pair<QString, QString>>& Cells, const QString& Cell,
        const QString& Header = {})
    {
        if (!Header.isEmpty())
            put(QStringLiteral("DefaultHeader"), {variantBstr(Header)});
        // The cells refer to drawings by index, so the project goes in before them. SRC comes last
        // because it picks one of the appended cells, or names a new one such as Sheet1!$C$9.
        put(QStringLiteral("DefaultData"), {variantBstr(Project)});
        for (const auto& [src, data] : Cells)
            call(QStringLiteral("Append"), {variantBstr(src), variantBstr(data)});
        put(QStringLiteral("SRC"), {variantBstr(Cell)});
    }

    // The project as the host saves it (its header, path data and entry lines, in the form it reads
    // back), then every drawing's search paths.
    QString save()
    {
        const QStringList paths = text(QStringLiteral("PathData")).split(ProjectLineEnd, Qt::SkipEmptyParts);
        QString header = text(QStringLiteral("DefaultHeader"));
        // PathCount is counted from the lines actually returned, so the header and the lines that
        // follow it agree.
        QString project = header + QStringLiteral("PathCount=") + QString::number(paths.size()) + ProjectLineEnd
            + QStringLiteral("//Drawing Data Part 2//\r\n");
        for (const QString& line : paths)
            project += line + ProjectLineEnd;
        const int count = number(QStringLiteral("DrawingCount"));
        // Collected apart so that the search paths follow the last entry line; the round-trip test
        // can then cut the project off at the first "//XRef//".
        QString references;
        for (int n = 0; n < count; ++n) {
            project += text(QStringLiteral("DrawingInfo"), {variantI4(n)}).split(ProjectLineEnd).value(0) + ProjectLineEnd;
            references += QStringLiteral("//XRef//") + text(QStringLiteral("XRefSearchPaths"), {variantI4(n)}) + ProjectLineEnd;
        }
        return project + references;
    }
    QString text_(const QString& Name, std::vector<VARIANT> Args = {}) { return text(Name, std::move(Args)); }

    // Declared first, so it is in place before the constructor builds the form and is destroyed
    // after the other members.
    test::ScopedDataHome home;
    // Lent to the manager by address; as a member it outlives any manager opened through this
    // host.
    ShowingViewer viewer;
    // Not owned: it points into the form and is used to script answers and read what was recorded.
    PrintDigitizer* fake = nullptr;
    IIZorvex_IF* control = nullptr;
    QStringList messages;
    QStringList opened;
    QString lastError;
};

// Tests pick cells by position: 0 and 1 lie on the TIFF, 2 on the PDF. The first string is the
// address the host uses, the second the cell's data with the short reference.
std::vector<std::pair<QString, QString>> workbookCells()
{
    return {{QStringLiteral("Sheet1!$A$1"), areaCell(QStringLiteral("A1"), 0)},
        {QStringLiteral("Sheet1!$A$2"), areaCell(QStringLiteral("A2"), 0)},
        {QStringLiteral("Sheet1!$B$1"), areaCell(QStringLiteral("B1"), 1)}};
}

// Works the manager window when it shows: Work gets it, then OK (true) or Cancel is pressed.
void whenManagerShows(const std::function<void(TdlgAdvDwgMgr_OS&)>& Work, bool Ok)
{
    // Call this before digitize_ManageDrawings, which does not return until the window closes; the
    // timer fires inside the window's own event loop. Work is captured by value because the
    // caller's temporary function may be gone by then.
    QTimer::singleShot(0, [Work, Ok] {
        auto* m = qobject_cast<TdlgAdvDwgMgr_OS*>(QApplication::activeModalWidget());
        if (!m) {
            ADD_FAILURE() << "the manager is not shown";
            // Closing whatever window is up instead lets the blocked call return, so the test
            // fails rather than hangs.
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // An ASSERT that fails in Work leaves Work alone, so OK or Cancel is still pressed
        // afterwards and the blocked call returns.
        Work(*m);
        (Ok ? m->actOK : m->actCancel)->trigger();
    });
}

} // namespace

// Works the manager through typed text and clicks, then checks the result through the host's
// properties. The first host is gone before the second opens the saved text, so nothing but that
// text carries the state across.
TEST(HostManager, OkAppliesTheTypedDescriptionAndHiddenDrawingAndTheSavedWorkbookComesBackByteForByte)
{
    test::ModalWatchdog watchdog;
    QString saved;
    {
        ProjectHost host;
        host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"));
        whenManagerShows(
            [](TdlgAdvDwgMgr_OS& m) {
                EXPECT_EQ(m.windowTitle(), QStringLiteral("Zorvex Project/Drawing Manager"));
                EXPECT_EQ(m.HelpContextProject(), 5900);
                EXPECT_EQ(m.HelpContextDrawing(), 5910);
                m.pager->setCurrentIndex(1);
                m.SelectRow(0);
                // Typed keys are added to the text already there, so the field is emptied first.
                m.edDescription->clear();
                QTest::keyClicks(m.edDescription, QStringLiteral("Ground floor scan"));
                m.SelectRow(1);
                m.cbHidden->click();
                // Ends on the TIFF, since the PDF in row 1 has just been hidden.
                m.SelectRow(0);
            },
            true);
        EXPECT_EQ(host.call(QStringLiteral("digitize_ManageDrawings"), {variantBool(true)}).boolVal, VARIANT_TRUE);
        EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingCount")), 1);
        EXPECT_TRUE(host.flag(QStringLiteral("Hidden"), {variantI4(1)}));
        EXPECT_FALSE(host.flag(QStringLiteral("Hidden"), {variantI4(0)}));
        EXPECT_EQ(host.text(QStringLiteral("VisibleDescription"), {variantI4(0)}), QStringLiteral("Ground floor scan"));
        EXPECT_EQ(host.text(QStringLiteral("VisibleDrawingName"), {variantI4(0)}),
            QStringLiteral("pillow_pport_g4_scan_2548x3296.tif, Page 0"));
        // Compares the end of the name alone, because the folder before it depends on where the
        // corpus lies.
        EXPECT_TRUE(host.text(QStringLiteral("AbsoluteFullDrawingName"), {variantI4(1)}).endsWith(
            QStringLiteral("/pdf/qcad_flange_A3.pdf, Page 1")));
        saved = host.save();
    }
    ProjectHost again;
    // The search paths are a separate block and not project text, so they are left out of the
    // input, yet the final comparison still covers them.
    const QString project = saved.left(saved.indexOf(QStringLiteral("//XRef//")));
    // The whole project is passed as the header too. The second save can match the first only if
    // DefaultHeader then gives back the header part alone; otherwise the paths and entries would
    // appear twice.
    again.open(project, workbookCells(), QStringLiteral("Sheet1!$A$1"), project);
    EXPECT_EQ(again.save(), saved);
}

TEST(HostManager, OkForAnExistingCellReturnsToTheDrawingCurrentBefore)
{
    test::ModalWatchdog watchdog;
    ProjectHost host;
    // The TIFF hidden first: the PDF is absolute 1, visible 0.
    host.open(workbookProject(true), workbookCells(), QStringLiteral("Sheet1!$B$1"));
    ASSERT_TRUE(host.flag(QStringLiteral("Hidden"), {variantI4(0)}));
    EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingIndex")), 0);
    // Chooses the hidden TIFF, a different drawing from the one B1 lies on, so the index of 1
    // checked below shows a return and not a choice that had no effect.
    whenManagerShows([](TdlgAdvDwgMgr_OS& m) { m.SetDrawingIndex(0); }, true);
    EXPECT_EQ(host.call(QStringLiteral("digitize_ManageDrawings"), {variantBool(false)}).boolVal, VARIANT_TRUE);
    EXPECT_EQ(host.number(QStringLiteral("AbsoluteDrawingIndex")), 1);
    EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingIndex")), 0);
}

TEST(HostManager, OkOnAHiddenDrawingForANewCellIsNoError)
{
    test::ModalWatchdog watchdog;
    ProjectHost host;
    // C9 is not among the appended cells, so there is no earlier drawing to return to and the
    // hidden TIFF chosen in the manager stays current: absolute index 0.
    host.open(workbookProject(true), workbookCells(), QStringLiteral("Sheet1!$C$9"));
    whenManagerShows([](TdlgAdvDwgMgr_OS& m) { m.SetDrawingIndex(0); }, true);
    VARIANT result;
    EXPECT_EQ(host.invoke(QStringLiteral("digitize_ManageDrawings"), DISPATCH_METHOD, {variantBool(true)}, result), S_OK)
        << qPrintable(host.lastError);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(host.number(QStringLiteral("AbsoluteDrawingIndex")), 0);
    EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join(u'\n'));
}

TEST(HostManager, CancelAfterAScaleAndADescriptionEditLeavesEveryEntryAsItWas)
{
    test::ModalWatchdog watchdog;
    ProjectHost host;
    // Only a drawing without takeoffs can be scaled: the TIFF's cells are left out.
    host.open(workbookProject(), {workbookCells()[2]}, QStringLiteral("Sheet1!$B$1"));
    const QString paths = host.text(QStringLiteral("PathData"));
    // Both entries are taken as text before the manager opens and compared whole afterwards, so a
    // change to any field would be noticed.
    const QStringList before = {host.text(QStringLiteral("DrawingInfo"), {variantI4(0)}),
        host.text(QStringLiteral("DrawingInfo"), {variantI4(1)})};
    // The fake answers the scale dialog with these values, and 1:50 is what the manager's entry
    // must show while it is open.
    host.fake->scaleText = QStringLiteral("1:50");
    host.fake->scaleFactor = 50;
    QString during;
    whenManagerShows(
        [&](TdlgAdvDwgMgr_OS& m) {
            m.pager->setCurrentIndex(1);
            m.SelectRow(0);
            ASSERT_TRUE(m.actScaleDrawing->isEnabled());
            m.actScaleDrawing->trigger();
            m.edDescription->clear();
            QTest::keyClicks(m.edDescription, QStringLiteral("changed"));
            // Scaled a second time so that the description edit lies between two scale changes
            // when Cancel comes.
            m.actScaleDrawing->trigger();
            // While it runs the manager answers the host's manager properties.
            during = host.text(QStringLiteral("ManagerDrawingInfo"), {variantI4(0)});
        },
        false);
    EXPECT_EQ(host.call(QStringLiteral("digitize_ManageDrawings"), {variantBool(true)}).boolVal, VARIANT_FALSE);
    EXPECT_FALSE(host.fake->scaleRequests.empty());
    // Shows that the scale did reach the manager's own list. Without this check the unchanged
    // entries below could also mean that the edit never took place.
    EXPECT_TRUE(during.contains(QLatin1String("1:50"))) << qPrintable(during);
    EXPECT_EQ(host.text(QStringLiteral("DrawingInfo"), {variantI4(0)}), before[0]);
    EXPECT_EQ(host.text(QStringLiteral("DrawingInfo"), {variantI4(1)}), before[1]);
    EXPECT_EQ(host.text(QStringLiteral("PathData")), paths);
}

TEST(HostManager, AnErrorInsideTheManagerIsShownThereAndTheManagerGoesOn)
{
    test::ModalWatchdog watchdog;
    ProjectHost host;
    host.open(workbookProject(), {workbookCells()[2]}, QStringLiteral("Sheet1!$B$1"));
    host.fake->windowless = true;
    bool stillOpen = false;
    whenManagerShows(
        [&](TdlgAdvDwgMgr_OS& m) {
            m.pager->setCurrentIndex(1);
            m.SelectRow(0);
            m.actScaleDrawing->trigger();
            // Read right after the error and before Cancel is pressed, so it tells whether the
            // error itself closed the window.
            stillOpen = m.isVisible();
        },
        false);
    EXPECT_EQ(host.call(QStringLiteral("digitize_ManageDrawings"), {variantBool(true)}).boolVal, VARIANT_FALSE);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(QLatin1String("needs the takeoff window"))) << qPrintable(host.messages[0]);
}

TEST(HostManager, ManagerPropertiesWithoutAnOpenManagerAreAnErrorWithAReason)
{
    ProjectHost host;
    host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"));
    for (const char* name : {"ManagerDrawingInfo", "ManagerPathData"}) {
        VARIANT result;
        std::vector<VARIANT> args;
        // ManagerDrawingInfo takes a drawing index, ManagerPathData no argument. With the right
        // arguments for both, the missing manager is the one reason left for the error.
        if (QLatin1String(name) == QLatin1String("ManagerDrawingInfo"))
            args.push_back(variantI4(0));
        EXPECT_EQ(host.invoke(QLatin1String(name), DISPATCH_PROPERTYGET, std::move(args), result), DISP_E_EXCEPTION);
        EXPECT_TRUE(host.lastError.contains(QLatin1String("needs the drawing manager"))) << qPrintable(host.lastError);
    }
    VARIANT result;
    EXPECT_EQ(host.invoke(QStringLiteral("ManagerPathData"), DISPATCH_PROPERTYPUT, {variantBstr(QStringLiteral("x"))}, result),
        DISP_E_EXCEPTION);
    // Kept as hosts read it: the project's count.
    EXPECT_EQ(host.number(QStringLiteral("ManagerDrawingCount")), 2);
}

TEST(HostManager, TheDefaultsRequestTakesTheDualScaleDefaultsFromTheSettings)
{
    test::ModalWatchdog watchdog;
    ProjectHost host;
    host.form().Digitizer().UseDualScaleDefault = true;
    host.form().Digitizer().DualScaleDefault = true;
    host.form().Digitizer().ReportTitle1 = QStringLiteral("Job:");
    host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"));
    bool useDual = false, dual = false;
    QString caption;
    whenManagerShows(
        [&](TdlgAdvDwgMgr_OS& m) {
            // The manager starts with false even though the settings say true, so the later true
            // can be put down to the defaults action.
            EXPECT_FALSE(m.UseDualScaleDefault());
            m.actDefault->trigger();
            // Copied out while the window is open; the manager is not there to ask once the call
            // has returned.
            useDual = m.UseDualScaleDefault();
            dual = m.DualScaleDefault();
            caption = m.PrintCaption1();
        },
        false);
    host.call(QStringLiteral("digitize_ManageDrawings"), {variantBool(true)});
    EXPECT_TRUE(useDual);
    EXPECT_TRUE(dual);
    EXPECT_EQ(caption, QStringLiteral("Job:"));
}

// ---------------------------------------------------------------------------------------------
// Printing

class HostPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Chosen to differ from the header's captions Job, Floor and Trade, so a test can tell
        // which set a print used and whether these came back afterwards.
        host.form().Digitizer().ReportTitle1 = QStringLiteral("Project:");
        host.form().Digitizer().ReportTitle2 = QStringLiteral("Location:");
        host.form().Digitizer().ReportTitle3 = QStringLiteral("Measurement:");
        host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"),
            QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nPrintCaption1=Job\r\n"
                           "PrintCaption2=Floor\r\nPrintCaption3=Trade\r\nShowPrintTitleDialog=1\r\n"));
        // Stands in for the title dialog. It adds three captions per showing, so the list's size
        // divided by 3 is the number of dialogs, and it fills in the titles even when the answer
        // is Cancel.
        host.form().RunTitleDialog = [this](TAdvTitleDlg& d) {
            titleCaptions << d.ProjectCaption << d.LocationCaption << d.MeasurementCaption;
            d.Project = QStringLiteral("Harbour Hall");
            d.Location = QStringLiteral("Level 2");
            d.Measurement = QStringLiteral("Drywall");
            return titleAnswer;
        };
    }
    // Follows the order a host uses: initiate, append the data text of each cell, then print.
    // Cells holds positions in workbookCells(), so {0, 2} mixes the two drawings.
    int print(const std::vector<int>& Cells)
    {
        host.call(QStringLiteral("Print_Initiate"));
        for (int i : Cells)
            host.call(QStringLiteral("Print_Append"), {variantBstr(workbookCells()[std::size_t(i)].second)});
        return host.call(QStringLiteral("digitize_Print")).lVal;
    }
    ProjectHost host;
    QStringList titleCaptions;
    int titleAnswer = mrOk;
};

TEST_F(HostPrint, TwoCellsOfOneDrawingPrintUnderThePrintCaptions)
{
    EXPECT_EQ(print({0, 1}), 1);
    ASSERT_EQ(host.fake->printed.size(), 1u);
    const PrintDigitizer::Printed& p = host.fake->printed[0];
    EXPECT_EQ(p.cells.size(), 2);
    EXPECT_EQ(QStringList({p.title1, p.title2, p.title3}), QStringList({"Job", "Floor", "Trade"}));
    EXPECT_EQ(titleCaptions, QStringList({"Job", "Floor", "Trade"}));
    // The project name typed in the title dialog becomes the job.
    EXPECT_EQ(host.form().Digitizer().Job(), QStringLiteral("Harbour Hall"));
    // The report titles are the takeoff window's again, and the job is over.
    EXPECT_EQ(host.form().Digitizer().ReportTitle1, QStringLiteral("Project:"));
    EXPECT_EQ(host.fake->terminated, 1);
    EXPECT_FALSE(host.fake->PrintJob());
}

TEST_F(HostPrint, TheRulesAroundThePrint)
{
    struct Case {
        const char* what;
        std::vector<int> cells;
        bool loaded;
        int titleAnswer;
        bool onlyNew;
        int result;
        int printed;
        int titleDialogs;
        const char* message;
    };
    // In the third case the job is already "Set" and titles are asked for on new projects only, so
    // the dialog stays away. Its answer is Cancel on purpose: had it appeared, the result would be
    // 2 and not 1.
    const Case cases[] = {
        {"cells of both drawings", {0, 2}, true, mrOk, false, 2, 0, 0,
            "Print Error|Zorvex is unable to print takeoffs from multiple drawings."},
        {"title dialog cancelled", {0}, true, mrCancel, false, 2, 0, 1, nullptr},
        {"only on a new project, job set", {0}, true, mrCancel, true, 1, 1, 0, nullptr},
        {"no drawing loaded", {0}, false, mrOk, false, 2, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One host serves all cases, so records and settings left by the case before are reset
        // here.
        host.fake->printed.clear();
        host.fake->terminated = 0;
        host.messages.clear();
        titleCaptions.clear();
        host.fake->loaded = c.loaded;
        titleAnswer = c.titleAnswer;
        host.fake->OnlyShowTitleNew = c.onlyNew;
        // An empty job stands for a new project, which lets the title dialog appear in the other
        // cases.
        host.form().Digitizer().SetJob(c.onlyNew ? QStringLiteral("Set") : QString());
        EXPECT_EQ(print(c.cells), c.result);
        EXPECT_EQ(int(host.fake->printed.size()), c.printed);
        EXPECT_EQ(titleCaptions.size() / 3, c.titleDialogs);
        // Holds for refused and cancelled prints as well as for finished ones.
        EXPECT_EQ(host.form().Digitizer().ReportTitle1, QStringLiteral("Project:"));
        if (c.message) {
            EXPECT_EQ(host.messages, QStringList(QLatin1String(c.message)));
        }
        if (c.loaded) {
            EXPECT_EQ(host.fake->terminated, 1);
        } else {
            // Untouched: the preview stays and the next initiate reuses it.
            EXPECT_EQ(host.fake->terminated, 0);
            EXPECT_TRUE(host.fake->PrintJob());
            // The control left this job open, so the test ends it and no job is carried over into
            // a later print.
            host.fake->PrintTerminate();
        }
        if (c.titleAnswer == mrCancel && !c.onlyNew) {
            EXPECT_EQ(host.form().Digitizer().Job(), QString());
        }
    }
}

TEST_F(HostPrint, TabletEditionTextsAddNothing)
{
    host.call(QStringLiteral("Print_Initiate"));
    QString tablet = workbookCells()[0].second;
    // Changes the edition mark within otherwise valid cell data, so the mark is the only reason
    // for the cell to be left out.
    tablet.replace(QStringLiteral(",OS"), QStringLiteral(",XL"));
    host.call(QStringLiteral("Print_Append"), {variantBstr(tablet)});
    EXPECT_TRUE(host.fake->PrintCells().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST(HostProperties, CellDrawingAndProjectProperties)
{
    ProjectHost host;
    host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"));
    // A reference to the form's live cell, so the checks below see what each call through the
    // control did to it.
    TKroCellInfoOS& cell = host.form().CurrentCell();

    cell.TabletAction = taDisplay;
    EXPECT_TRUE(host.flag(QStringLiteral("NewCell")));
    cell.TabletAction = taArea;
    EXPECT_FALSE(host.flag(QStringLiteral("NewCell")));

    cell.DualScale = true;
    // The argument goes by reference and may be written back. With a dual-scale cell, 1 matches, 0
    // does not and stays 0, and -1 counts as a match and is replaced by the cell's own value, 1.
    struct ScaleCase {
        std::int32_t in;
        bool result;
        std::int32_t out;
    };
    for (const ScaleCase c : {ScaleCase{1, true, 1}, ScaleCase{0, false, 0}, ScaleCase{-1, true, 1}}) {
        std::int32_t old = c.in;
        EXPECT_EQ(host.flag(QStringLiteral("IsSameScaleType"), {variantRef(&old)}), c.result) << c.in;
        EXPECT_EQ(old, c.out) << c.in;
    }

    // The cell's own drawing: nothing changes, not even the tablet action.
    EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingIndex")), 0);
    host.put(QStringLiteral("VisibleDrawingIndex"), {variantI4(0)});
    EXPECT_EQ(cell.TabletAction, taArea);
    EXPECT_TRUE(cell.DualScale);
    // Another drawing: the cell moves there without a takeoff, keeping its reference.
    host.put(QStringLiteral("VisibleDrawingIndex"), {variantI4(1)});
    EXPECT_EQ(cell.DrawingIndex, 1);
    EXPECT_EQ(cell.TabletAction, taNone);
    EXPECT_EQ(cell.CellRef, QStringLiteral("A1"));
    EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingIndex")), 1);
    // No such visible drawing: refused, the cell stays where it is.
    for (std::int32_t bad : {2, -7, std::numeric_limits<std::int32_t>::max()}) {
        // Visible indexes run from 0 to 1 here, so 2 is the first one past the end; -7 and the
        // largest integer cover values far outside.
        VARIANT result;
        EXPECT_EQ(host.invoke(QStringLiteral("VisibleDrawingIndex"), DISPATCH_PROPERTYPUT, {variantI4(bad)}, result),
            DISP_E_EXCEPTION) << bad;
        EXPECT_EQ(cell.DrawingIndex, 1) << bad;
    }
    cell.TabletAction = taArea;
    host.call(QStringLiteral("ResetTabletAction"));
    EXPECT_EQ(cell.TabletAction, taNone);

    host.call(QStringLiteral("ClearCells"));
    EXPECT_EQ(host.text(QStringLiteral("SRC")), QStringLiteral("**"));
    // The flag stays set from ClearCells until CellsLoaded reports that the host has finished
    // appending.
    EXPECT_TRUE(host.form().Digitizer().Engine().ListCleared);
    host.call(QStringLiteral("CellsLoaded"));
    EXPECT_FALSE(host.form().Digitizer().Engine().ListCleared);

    // The put is accepted without an error, but the value is not kept.
    host.put(QStringLiteral("LastTakeoffInfo"), {variantBstr(QStringLiteral("anything"))});
    EXPECT_EQ(host.text(QStringLiteral("LastTakeoffInfo")), QString());

    EXPECT_EQ(host.number(QStringLiteral("DrawingCount")), 2);
    EXPECT_EQ(host.number(QStringLiteral("VisibleDrawingCount")), 2);
    // Out of range: the list's empty answers, never an error.
    for (std::int32_t i : {-1, 2, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(host.text(QStringLiteral("DrawingInfo"), {variantI4(i)}), QString()) << i;
        EXPECT_EQ(host.text(QStringLiteral("VisibleDescription"), {variantI4(i)}), QString()) << i;
        EXPECT_EQ(host.text(QStringLiteral("AbsoluteFullDrawingName"), {variantI4(i)}), QString()) << i;
        EXPECT_FALSE(host.flag(QStringLiteral("Hidden"), {variantI4(i)})) << i;
    }

    // Starts at -1, which is answered with true; whatever the call leaves in kind is then passed
    // back and must match as well.
    std::int32_t kind = -1;
    EXPECT_TRUE(host.call(QStringLiteral("IsSameDrawingType"), {variantRef(&kind)}).boolVal);
    std::int32_t same = kind;
    EXPECT_TRUE(host.call(QStringLiteral("IsSameDrawingType"), {variantRef(&same)}).boolVal);

    // The index comes first and the value last. The value holds two folders, so the check also
    // covers a line break inside the text.
    host.put(QStringLiteral("XRefSearchPaths"), {variantI4(1), variantBstr(QStringLiteral("/refs/a\r\n/refs/b"))});
    EXPECT_EQ(host.text(QStringLiteral("XRefSearchPaths"), {variantI4(1)}), QStringLiteral("/refs/a\r\n/refs/b"));
}

TEST(HostProperties, WebShellOpensTheConfiguredAddressesOnly)
{
    ProjectHost host;
    // 3 and -1 open nothing, which leaves three addresses from five calls; codes 0, 1 and 2 give
    // the meeting, product and support addresses in that order.
    for (int code : {3, -1, 0, 1, 2})
        host.put(QStringLiteral("WebShell"), {variantI4(code)});
    ASSERT_EQ(host.opened.size(), 3);
    EXPECT_EQ(host.opened[0], QStringLiteral(ZORVEX_WEB_MEETING_URL));
    EXPECT_EQ(host.opened[1], QStringLiteral(ZORVEX_PRODUCT_URL));
    EXPECT_EQ(host.opened[2], QStringLiteral(ZORVEX_SUPPORT_URL));
}

TEST(HostProperties, NewProjectEmptiesTheTakeoffAndTheTitles)
{
    ProjectHost host;
    host.open(workbookProject(), workbookCells(), QStringLiteral("Sheet1!$A$1"));
    host.form().Digitizer().SetJob(QStringLiteral("Harbour Hall"));
    host.call(QStringLiteral("NewProject"));
    EXPECT_EQ(host.form().Digitizer().Job(), QString());
    EXPECT_EQ(host.form().CurrentCell().TabletAction, taNone);
    // A minimum starts from the largest double, so finding MinX there means no point of the old
    // takeoff is left in the cell.
    EXPECT_EQ(host.form().CurrentCell().MinX, std::numeric_limits<double>::max());
}
