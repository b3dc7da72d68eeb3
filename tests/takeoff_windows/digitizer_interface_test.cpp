/*
 * Drives the digitizer interface through Google Test cases and checks what it answers, reports and
 * hands on to its window, print preview and setup dialog. Those three come from factories given to
 * the interface, so the tests supply fakes: a window whose runs return a preset answer, a preview
 * that writes to a log outliving it, and a dialog that edits its values as a user would. The
 * fixture's make() wires them together, calls Loaded() and leaves raw access to the window in a
 * member. A later window subclass goes back to the real modal runs and feeds them mouse events
 * queued on a timer. Tests that loop over a case table build a fresh interface for each case, so
 * nothing carries over between rows.
 */
#include "takeoff_windows/kro_adv_digif_osm.h"

#include "foundation/screen_info.h"
#include "foundation/shortcut_text.h"
#include "takeoff_model/adv_style_set.h"
#include "tests/foundation/modal_helper.h"
#include "tests/takeoff_windows/plain_viewer.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace zorvex;

namespace {

// The on-screen window with the multi-drawing side the interface asks for; its runs are scripted.
class ScriptedWindow : public TfrmAdvOSTakeoff_Base, public IKroOSMTakeoffWindow {
public:
    // One object is both the form and the multi-drawing side, so what a test sets on the form's
    // actions and settings is what the interface sees through Form().
    TfrmAdvOSTakeoff_Base& Form() override { return *this; }
    QString FileName() const override { return fileName; }
    int Page() const override { return page; }
    int Rotation() const override { return 0; }
    void SetFileNamePaged(const QString& Name, int P) override
    {
        fileName = Name;
        page = P;
        ++pagedCalls;
    }
    void SetSuppressLoadMessages(bool Value) override { suppressLoadMessages = Value; }
    // Hands out the scripted cells in order and uses them up, so a second pass over the same
    // window finds none. When the list is empty it returns false and leaves both output strings as
    // they were.
    bool GetNextPrintCell(QString& Buffer, QString& Cell) override
    {
        if (printCells.isEmpty())
            return false;
        Cell = printCells.takeFirst();
        Buffer = QStringLiteral("takeoff of ") + Cell;
        return true;
    }
    QRect DrawingRectangle() const override { return QRect(0, 0, 100, 50); }
    bool UseVector() const override { return useVector; }
    void SetUseVector(bool Value) override { useVector = Value; }
    bool ShowLayerPanel() const override { return showLayerPanel; }
    void SetShowLayerPanel(bool Value) override { showLayerPanel = Value; }
    bool EnableAutoScroll() const override { return autoScroll; }
    void SetEnableAutoScroll(bool Value) override { autoScroll = Value; }
    int RubberBandWidth() const override { return bandWidth; }
    void SetRubberBandWidth(int Value) override { bandWidth = Value; }
    void SaveWindowSettings() override { ++saves; }

    // Stands in for the modal run: it returns at once with the preset answer. A test does the work
    // of the user in onRun, for example by setting an area on the drawing list, before the
    // interface reads the results.
    int StartFunction(const QString& sCaption, TTabletAction tAction) override
    {
        runs.push_back({ sCaption, tAction });
        // The shortcuts are captured before onRun is called, so they are on record even when onRun
        // throws. Index 0 is actDeleteLast and index 1 is actCloseArea_EndLine; the shortcut test
        // relies on that order.
        shortcutsDuringRun = { actDeleteLast->shortcut(), actCloseArea_EndLine->shortcut() };
        if (onRun)
            onRun(tAction);
        return answer;
    }
    bool HasDrawing() override { return hasDrawing; }
    // A refused load leaves fileName and page untouched. A successful one changes them without
    // raising pagedCalls, which counts calls to SetFileNamePaged alone.
    bool LoadDrawingFile(const QString& Name, int P, bool) override
    {
        if (!loadable)
            return false;
        fileName = Name;
        page = P;
        return true;
    }

    struct Run {
        QString caption;
        TTabletAction mode;
    };
    // Each run is appended here, so an empty vector proves that a command returned without
    // starting one.
    std::vector<Run> runs;
    std::function<void(TTabletAction)> onRun;
    int answer = mrOk;
    bool hasDrawing = true;
    bool loadable = true;
    QString fileName = QStringLiteral("/jobs/plan.tif");
    int page = 1;
    int pagedCalls = 0;
    bool suppressLoadMessages = true;
    QStringList printCells;
    bool useVector = false;
    bool showLayerPanel = false;
    bool autoScroll = false;
    int bandWidth = 1;
    int saves = 0;
    std::vector<QKeySequence> shortcutsDuringRun;
};

// Lives in the fixture and not in the preview, because the interface destroys its preview before a
// test gets to look. The difference between created and destroyed is the number of previews still
// alive.
struct PreviewLog {
    int created = 0;
    int destroyed = 0;
    int shown = 0;
    QStringList appended;
    TKroPreviewReport report;
    TKroPreviewScale scale;
};

// Construction and destruction are counted in the log, which lets a test prove ownership without
// holding the object. The log is kept by reference and must outlive each preview made on it.
class FakePreview : public IKroPrintPreview {
public:
    explicit FakePreview(PreviewLog& log)
        : log_(log)
    {
        ++log_.created;
    }
    ~FakePreview() override { ++log_.destroyed; }
    void Configure(const TKroPreviewSetup&) override { }
    void Initialize() override { }
    void PrintClear() override { log_.appended.clear(); }
    void SetPrintScale(const TKroPreviewScale& Scale) override { log_.scale = Scale; }
    // Stored as cell, equals sign, buffer: the scripted cell Sheet1!$A$1 is logged as
    // "Sheet1!$A$1=takeoff of Sheet1!$A$1".
    void PrintAppend(const QString& Buffer, const QString& Cell) override { log_.appended << Cell + QLatin1Char('=') + Buffer; }
    void CopyDrawingInfo(const TKroDrawingListOS&) override { }
    void SetStyleControl(TKroAdvStyleSet*) override { }
    void SetReport(const TKroPreviewReport& Report) override { log_.report = Report; }
    int DwfViewerType() const override { return 0; }
    bool LoadDrawing(const QString&, int, int) override { return loadable; }
    void SetDrawingRectangle(const QRect&) override { }
    int ShowModal() override
    {
        ++log_.shown;
        return mrOk;
    }
    bool CompressPDF() const override { return true; }
    bool PrintStyle_2nd() const override { return false; }
    bool NothingToPrint() const override { return empty; }
    // Both flags are read when the interface prints, so a test has to change them after
    // PrintInitiate() has made the preview and before Digitize_Print() uses it up.
    bool loadable = true;
    bool empty = false;

private:
    PreviewLog& log_;
};

class FakeSetup : public IKroSetupDialog {
public:
    TKroSetupValues& Values() override { return values; }
    // The copy to seen comes before onShow, so it holds what the interface put in and not what the
    // pretend user changed. The edits are made whatever the answer is, which is how a test can
    // check that Cancel drops them.
    int ShowModal() override
    {
        if (seen)
            *seen = values;
        if (onShow)
            onShow(values);
        return answer;
    }
    bool StylesChanged() const override { return false; }
    TKroSetupValues values;
    TKroSetupValues* seen = nullptr;
    std::function<void(TKroSetupValues&)> onShow;
    int answer = mrOk;
};

struct Message {
    QString caption;
    QString text;
    TMsgDlgType type;
};

class DigitizerInterface : public ::testing::Test {
protected:
    // A fixed screen and the C locale keep layout and number texts the same on each machine; the
    // scale label, for instance, is compared with "48.00", which needs a decimal point.
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // An interface on a scripted window, its drawing list holding one drawing.
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> make(TKroSetupDialogFactory setup = {})
    {
        TKroOSMFactories factories;
        // The factory gives ownership to the interface and keeps a raw pointer for the test. That
        // pointer dies with the interface, and each further call of make() points it at the newest
        // window.
        factories.Window = [this](TKroAdvDigitizer_InterfaceOSM&) {
            auto w = std::make_unique<ScriptedWindow>();
            window = w.get();
            // Settings go to a file below the temporary home, so a test neither reads nor changes
            // the settings of the person running it.
            w->SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
            w->SetINISection(QStringLiteral("Main"));
            w->DrawListN().DrawingListOS().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 200, 200);
            return w;
        };
        factories.Preview = [this](TKroAdvDigitizer_InterfaceOSM&) { return std::make_unique<FakePreview>(previews); };
        // With the default argument this factory is empty, which is the "no setup dialog" case
        // where Digitize_Setup() is expected to answer 3.
        factories.Setup = std::move(setup);
        auto digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>(nullptr, factories);
        // Messages are collected instead of shown, so a test can compare caption, text and type.
        // The int reference is left as it came in.
        digitizer->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type,
                                        TMsgDlgButtons, int, TMsgDlgBtn, int&, TSender) {
            messages.push_back({ caption, text, type });
        };
        digitizer->Loaded();
        return digitizer;
    }

    test::ScopedDataHome home;
    // Not owned. It is null until make() has run and must not be used after the interface that
    // owns the window is gone.
    ScriptedWindow* window = nullptr;
    PreviewLog previews;
    std::vector<Message> messages;
    test::ModalWatchdog watchdog;
};

// With empty factories there is no window, and each call has to fall back to a fixed answer
// instead of reaching for one. The numbers are part of the contract with callers: 3 from the
// measuring and scale commands, -1 for the drawing count and index, 200 for the resolution.
TEST_F(DigitizerInterface, WithoutAWindowEveryPropertyIsNeutral)
{
    TKroAdvDigitizer_InterfaceOSM digitizer(nullptr, TKroOSMFactories {});
    std::vector<Message> got;
    digitizer.OnMessageEvent = [&](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons, int,
                                   TMsgDlgBtn, int&, TSender) { got.push_back({ caption, text, type }); };
    EXPECT_FALSE(digitizer.Digitize_Test());
    EXPECT_EQ(digitizer.DrawingCount(), -1);
    EXPECT_EQ(digitizer.Units(), 1);
    EXPECT_EQ(digitizer.Rounding(), 0);
    EXPECT_DOUBLE_EQ(digitizer.Factor(), 1.0);
    EXPECT_EQ(digitizer.Style(), 8);
    EXPECT_EQ(digitizer.SelectionColor(), TColor(0xFFFF00));
    EXPECT_EQ(digitizer.DPI(), 200);
    EXPECT_EQ(digitizer.DrawingIndex(), -1);
    EXPECT_EQ(digitizer.PathCount(), 0);
    EXPECT_TRUE(digitizer.compressDrawing().isEmpty());
    EXPECT_FALSE(digitizer.UseAcrobat());
    EXPECT_FALSE(digitizer.EnableAcrobat());
    EXPECT_EQ(digitizer.Handle(), quintptr(0));
    EXPECT_TRUE(digitizer.DrawingData().isEmpty());
    EXPECT_FALSE(digitizer.CADScaling());
    // Setters for things the window holds are dropped without a window: auto scale still reads
    // false afterwards, and the scale text set further down still reads empty.
    digitizer.SetUseAutoScale(true);
    EXPECT_FALSE(digitizer.UseAutoScale());
    EXPECT_EQ(digitizer.OpenDialog(), nullptr);
    EXPECT_EQ(digitizer.SelectColorDlg(), nullptr);
    // The hint setting is kept for a window to come.
    digitizer.SetShowHint(true);
    EXPECT_TRUE(digitizer.ShowHint());
    digitizer.SetScale(QStringLiteral("1/4\""));
    EXPECT_TRUE(digitizer.Scale().isEmpty());
    double count = 7;
    // The argument must keep its 7. A caller's quantity is not to be cleared by a command that
    // could not run.
    EXPECT_EQ(digitizer.Digitize_Count(count), 3);
    EXPECT_DOUBLE_EQ(count, 7);
    int units = 1;
    QString scale;
    double factor = 0, skew = 0;
    EXPECT_EQ(digitizer.Digitize_Scale_N(units, scale, factor, skew), 3);
    EXPECT_DOUBLE_EQ(digitizer.Digitize_ChangeScale(), 0);
    // Just one message is expected from all the calls so far, the one from Digitize_ChangeScale().
    // The count and scale commands above it fail without a word and tell the caller through their
    // answer of 3.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].caption, QStringLiteral("ChangeScale"));
    EXPECT_EQ(got[0].text, QStringLiteral("Digitize Test failed."));
    EXPECT_EQ(got[0].type, mtInformation);
    // A try block is used instead of EXPECT_THROW because the message text is checked as well;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        digitizer.PrintSetup();
        ADD_FAILURE() << "PrintSetup without a preview";
    } catch (const eInvalidCall& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Preview form not created"));
    }
    // Starts empty, so if Digitize_Scale() did not throw, the comparison below would fail.
    QString refused;
    try {
        digitizer.Digitize_Scale();
    } catch (const eInvalidCall& e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, QStringLiteral("Entry Digitize_Scale has been replaced by Digitize_Scale_N"));
}

TEST_F(DigitizerInterface, SettingTheScaleLooksUpTheUnitsTable)
{
    auto digitizer = make();
    TKroAdvDrawListN& e = window->DrawListN();
    digitizer->SetUnits(1);
    digitizer->SetScale(QStringLiteral("1/4\""));
    EXPECT_EQ(e.GetScale(), QStringLiteral("1/4\""));
    // With dual scale off, the vertical scale follows the horizontal one.
    EXPECT_EQ(e.YScale(), QStringLiteral("1/4\""));
    EXPECT_DOUBLE_EQ(digitizer->Factor(), 48);
    EXPECT_DOUBLE_EQ(e.AdjFactor(), 4.0);
    EXPECT_EQ(window->Label3->text(), QStringLiteral("48.00"));

    digitizer->SetUnits(2);
    // 1:123 has no entry in the table. The text is kept as typed, but the factor stays at the 48
    // set before, so a scale text and its factor need not agree.
    digitizer->SetScale(QStringLiteral("1:123"));
    EXPECT_EQ(digitizer->Scale(), QStringLiteral("1:123"));
    EXPECT_DOUBLE_EQ(digitizer->Factor(), 48);

    // Without dual scale the vertical factor is not the interface's to set.
    digitizer->SetFactorY(500);
    EXPECT_NE(digitizer->FactorY(), 500);

    // Once dual scale is on, the two directions are independent: setting 1:100 for the horizontal
    // must leave the 1:50 set just before it for the vertical.
    digitizer->SetDualScale(true);
    digitizer->SetScaleY(QStringLiteral("1:50"));
    digitizer->SetScale(QStringLiteral("1:100"));
    EXPECT_EQ(digitizer->ScaleY(), QStringLiteral("1:50"));
    EXPECT_DOUBLE_EQ(digitizer->Factor(), 100);
    EXPECT_DOUBLE_EQ(digitizer->FactorY(), 50);
    digitizer->SetFactorY(500);
    EXPECT_DOUBLE_EQ(digitizer->FactorY(), 500);
    EXPECT_DOUBLE_EQ(e.AdjFactorY(), 5);
}

// The answer of the run is passed straight to the caller, but the quantity is copied out just for
// mrOk. The script sets an area of 12.5 in each run, so for the answers 2 and 3 a value exists and
// must still be held back.
TEST_F(DigitizerInterface, AMeasuringRunCopiesTheQuantityOnlyOnOne)
{
    auto digitizer = make();
    EXPECT_EQ(digitizer->Caption(), QStringLiteral("Digitizer Control "));
    window->onRun = [&](TTabletAction) { window->DrawListN().SetdigArea(12.5); };
    const struct {
        int answer;
        double area;
    } cases[] = { { 2, -1 }, { mrOk, 12.5 }, { 3, -1 } };
    for (const auto& c : cases) {
        window->answer = c.answer;
        // The area is set to -1 again for each case; a value left from the mrOk case would hide a
        // wrong copy in the next one.
        double area = -1;
        EXPECT_EQ(digitizer->Digitize_Area(area), c.answer);
        EXPECT_DOUBLE_EQ(area, c.area);
        EXPECT_EQ(window->runs.back().caption, QStringLiteral("Digitizer Control (Area)"));
        EXPECT_EQ(window->runs.back().mode, taArea);
    }
    double length = 0;
    window->answer = mrOk;
    // The default caption ends in a space and the kind of takeoff follows in brackets, which gives
    // "Digitizer Control (Count)" with a single space.
    digitizer->Digitize_ContLength(length);
    EXPECT_EQ(window->runs.back().caption, QStringLiteral("Digitizer Control (Continuous Length)"));
    digitizer->Digitize_SecLength(length);
    EXPECT_EQ(window->runs.back().caption, QStringLiteral("Digitizer Control (Section Length)"));
    digitizer->Digitize_Count(length);
    EXPECT_EQ(window->runs.back().caption, QStringLiteral("Digitizer Control (Count)"));
}

// The check for a drawing comes before any run: the answer is 2, the caller's 3 stays as it was,
// and no run is recorded.
TEST_F(DigitizerInterface, AMeasuringCommandWithoutADrawingAnswersTwoAndShowsNothing)
{
    auto digitizer = make();
    window->hasDrawing = false;
    double value = 3;
    EXPECT_EQ(digitizer->Digitize_Count(value), 2);
    EXPECT_EQ(digitizer->Digitize_SecLength(value), 2);
    EXPECT_EQ(digitizer->Digitize_ContLength(value), 2);
    EXPECT_EQ(digitizer->Digitize_Area(value), 2);
    EXPECT_DOUBLE_EQ(value, 3);
    EXPECT_TRUE(window->runs.empty());
}

// A measured factor is rarely exact, so it is given the name of a standard scale when close
// enough. 1/8" stands for 96: 100.8 is 5 percent above and is taken for it, while 110.4 is 15
// percent above and gets "Nonstandard". With units 3 the factor is twelve times the ratio, so 1:75
// is 900, and 930 lies about 3 percent above it.
TEST_F(DigitizerInterface, TheScaleRunNamesTheNearestStandardScale)
{
    const struct {
        int units;
        double factor;
        const char* scale;
    } cases[] = { { 1, 100.8, "1/8\"" }, { 1, 110.4, "Nonstandard" }, { 3, 930, "1:75" }, { 2, 1000, "1:1000" },
        { 3, 1200, "1:100" } };
    for (const auto& c : cases) {
        auto digitizer = make();
        window->onRun = [&](TTabletAction mode) {
            // ASSERT_EQ returns from this lambda and not from the test, which is why the callback
            // has to be void; a wrong mode would leave the factor and skew unset and show up in
            // the checks below.
            ASSERT_EQ(mode, taScale);
            window->DrawListN().SetFactor(c.factor);
            window->SetSkew(0.125);
        };
        int units = c.units;
        // A text that is no scale name, so the comparison proves that the run wrote to it.
        QString scale = QStringLiteral("untouched");
        double factor = 0, skew = 0;
        EXPECT_EQ(digitizer->Digitize_Scale_N(units, scale, factor, skew), mrOk);
        EXPECT_EQ(scale, QString::fromLatin1(c.scale)) << c.factor;
        EXPECT_DOUBLE_EQ(factor, c.factor);
        EXPECT_DOUBLE_EQ(skew, 0.125);
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(window->runs.back().caption, QStringLiteral("Digitizer Control (Scale)"));
        // The cell is left at "no cell".
        EXPECT_EQ(digitizer->SRC(), QStringLiteral("**"));
        EXPECT_EQ(window->fileName, QStringLiteral("/jobs/plan.tif"));
    }
}

// During a scale run both actions must be without a shortcut, and afterwards both must have the
// old one back, even when the run throws. Forgetting the exception path would leave the window
// without these keys for the rest of its life.
TEST_F(DigitizerInterface, TheScaleRunGivesBothShortcutsBackHoweverItEnds)
{
    const struct {
        const char* how;
        int answer;
    } cases[] = { { "ok", mrOk }, { "cancel", mrCancel }, { "throw", 0 } };
    for (const auto& c : cases) {
        auto digitizer = make();
        const QKeySequence backspace = window->actDeleteLast->shortcut();
        const QKeySequence enter = window->actCloseArea_EndLine->shortcut();
        // If the shortcuts were empty from the start, the checks for "empty during the run" and
        // "back afterwards" would pass without proving anything.
        ASSERT_FALSE(backspace.isEmpty());
        ASSERT_FALSE(enter.isEmpty());
        const bool raise = QLatin1String(c.how) == QLatin1String("throw");
        window->answer = c.answer;
        window->onRun = [&](TTabletAction) {
            if (raise)
                throw Exception(QStringLiteral("Units not set"));
        };
        int units = 1;
        QString scale;
        const double before = -1;
        double factor = before, skew = 0;
        if (raise) {
            EXPECT_THROW(digitizer->Digitize_Scale_N(units, scale, factor, skew), Exception);
        } else {
            EXPECT_EQ(digitizer->Digitize_Scale_N(units, scale, factor, skew), c.answer);
            // Compares two conditions: the factor still holds -1 exactly when the run was not
            // answered with mrOk.
            EXPECT_EQ(factor == before, c.answer != mrOk);
        }
        EXPECT_TRUE(window->shortcutsDuringRun[0].isEmpty()) << c.how;
        EXPECT_TRUE(window->shortcutsDuringRun[1].isEmpty()) << c.how;
        EXPECT_EQ(window->actDeleteLast->shortcut(), backspace) << c.how;
        EXPECT_EQ(window->actCloseArea_EndLine->shortcut(), enter) << c.how;
    }
}

// The file is loaded first, and a run asking the user to accept it follows only when it is needed.
// In the first row the run is suppressed, so the scripted Cancel plays no part and the result is
// true; in the second the load fails, so the scripted OK cannot rescue it. In the last row the run
// takes place and its Cancel makes the result false.
TEST_F(DigitizerInterface, OpeningADrawing)
{
    const struct {
        bool loadable;
        bool suppressAccept;
        bool deskew;
        int answer;
        bool result;
        const char* caption; // empty: no run
    } cases[] = {
        { true, true, false, mrCancel, true, "" },
        { false, false, false, mrOk, false, "" },
        { true, false, false, mrOk, true, "Digitizer Control  (Open Drawing)" },
        { true, false, true, mrCancel, false, "Digitizer Control  (Rotate/Deskew Drawing)" },
    };
    for (const auto& c : cases) {
        auto digitizer = make();
        window->loadable = c.loadable;
        window->OSSettings().SuppressAcceptDrawing = c.suppressAccept;
        window->answer = c.answer;
        EXPECT_EQ(digitizer->Digitize_OpenDrawingFile(QStringLiteral("/jobs/b.pdf"), 2, c.deskew), c.result);
        if (QLatin1String(c.caption).isEmpty()) {
            EXPECT_TRUE(window->runs.empty());
        } else {
            ASSERT_EQ(window->runs.size(), 1u);
            EXPECT_EQ(window->runs[0].caption, QString::fromLatin1(c.caption));
            // Accepting a drawing is a run with taNone, so it measures nothing; deskewing has a
            // mode of its own.
            EXPECT_EQ(window->runs[0].mode, c.deskew ? taRotateDeskew : taNone);
        }
    }
}

// The title dialog is an event of the owner, with its result starting at 0. Without a handler, or
// with any result tried here other than 1, nothing is shown.
TEST_F(DigitizerInterface, PrintingFromTheWindowNeedsTheTitleDialogsOne)
{
    const struct {
        bool handler;
        int answer;
        int shown;
    } cases[] = { { false, 0, 0 }, { true, 0, 0 }, { true, 2, 0 }, { true, 1, 1 } };
    for (const auto& c : cases) {
        // The log belongs to the fixture and would carry its counts into the next row. Resetting
        // it here is sound because the previous row destroyed its interface, and with it the
        // preview.
        previews = PreviewLog {};
        auto digitizer = make();
        digitizer->SetReportTitle1(QStringLiteral("Job"));
        digitizer->SetReportTitle2(QStringLiteral("Bid"));
        digitizer->SetReportTitle3(QStringLiteral("Area"));
        window->printCells = { QStringLiteral("Sheet1!$A$1"), QStringLiteral("Sheet1!$A$2") };
        if (c.handler) {
            digitizer->OnExecuteTitleDialog = [&](int& result, TSender sender) {
                EXPECT_EQ(sender, digitizer.get());
                EXPECT_EQ(result, 0);
                digitizer->SetReportTitle1(QStringLiteral("For this print"));
                result = c.answer;
            };
        }
        window->OnPrint();
        EXPECT_EQ(previews.shown, c.shown);
        // Both cells are appended in all four rows, so the preview is filled even when the title
        // dialog then stops the print.
        EXPECT_EQ(previews.appended.size(), 2);
        if (c.shown) {
            EXPECT_EQ(previews.report.ReportTitle1, QStringLiteral("For this print"));
        }
        // The title entered in the handler is meant for one print: the preview receives "For this
        // print", and the interface reads "Job" again afterwards, whether or not anything was
        // shown.
        EXPECT_EQ(digitizer->ReportTitle1(), QStringLiteral("Job"));
        EXPECT_EQ(digitizer->ReportTitle2(), QStringLiteral("Bid"));
        EXPECT_EQ(digitizer->ReportTitle3(), QStringLiteral("Area"));
        EXPECT_EQ(previews.created, 1);
        // Printed or not, the preview exists until it is printed, terminated or the interface goes.
        EXPECT_EQ(previews.destroyed, c.shown);
        digitizer.reset();
        EXPECT_EQ(previews.destroyed, 1);
    }
}

// Follows one preview slot through its life by the counts in the log. Two PrintInitiate() calls
// make one preview, a print destroys it, and terminating again does nothing. The second preview
// ends by PrintTerminate() and the third with the interface, so the test finishes at three created
// and three destroyed.
TEST_F(DigitizerInterface, ThePreviewHasOneOwner)
{
    auto digitizer = make();
    QStringList cells;
    // Reported to the user, and not taken for a print.
    EXPECT_EQ(digitizer->Digitize_Print(cells), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Internal Error"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Preview form not created."));
    EXPECT_EQ(messages[0].type, mtError);

    digitizer->PrintInitiate();
    digitizer->PrintInitiate();
    EXPECT_EQ(previews.created, 1);
    digitizer->PrintSetup();
    EXPECT_EQ(digitizer->Digitize_Print(cells), 1);
    EXPECT_EQ(previews.shown, 1);
    EXPECT_EQ(previews.destroyed, 1);
    // After a print the pointer is null, not left pointing at the destroyed preview; the
    // PrintTerminate() that follows depends on this to avoid a second delete.
    EXPECT_EQ(digitizer->Preview(), nullptr);
    digitizer->PrintTerminate();
    EXPECT_EQ(previews.destroyed, 1);

    digitizer->PrintInitiate();
    digitizer->PrintTerminate();
    digitizer->PrintTerminate();
    EXPECT_EQ(previews.destroyed, 2);
    digitizer->PrintInitiate();
    digitizer.reset();
    EXPECT_EQ(previews.created, 3);
    EXPECT_EQ(previews.destroyed, 3);
}

TEST_F(DigitizerInterface, APreviewThatCannotLoadTheDrawingIsReported)
{
    auto digitizer = make();
    digitizer->PrintInitiate();
    // The cast holds because the fixture's factory makes nothing but FakePreview objects. The
    // pointer is not kept, since Digitize_Print() destroys the preview.
    static_cast<FakePreview*>(digitizer->Preview())->loadable = false;
    QStringList cells;
    // A failed load answers 3 before the preview is shown, and the preview is used up all the
    // same, so a caller has to initiate again before another try.
    EXPECT_EQ(digitizer->Digitize_Print(cells), 3);
    EXPECT_EQ(previews.shown, 0);
    EXPECT_EQ(previews.destroyed, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Print"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Unable to load drawing file - /jobs/plan.tif."));
}

TEST_F(DigitizerInterface, APreviewWithNothingToPrintIsReportedAndNotTakenForAPrint)
{
    auto digitizer = make();
    digitizer->PrintInitiate();
    static_cast<FakePreview*>(digitizer->Preview())->empty = true;
    QStringList cells;
    EXPECT_EQ(digitizer->Digitize_Print(cells), 2);
    // Unlike a failed load, this case is found after the preview has been shown: shown is 1, yet
    // the answer is 2 and not the 1 of a real print.
    EXPECT_EQ(previews.shown, 1);
    EXPECT_EQ(previews.destroyed, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Print Error"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Nothing to print."));
}

// Runs the dialog once with OK and once with Cancel, making the same edits both times. Each row
// pairs a setter for the dialog's value with a getter for its final place; the getter's text has
// to differ from the one before on OK and be equal on Cancel. A new setting needs a row whose
// value differs from its starting value, or the OK pass fails.
TEST_F(DigitizerInterface, SetupWritesTheAnswersBackOnOkOnly)
{
    // Each answer the dialog gives, and where it must land after OK.
    using Get = std::function<QString(TKroAdvDigitizer_InterfaceOSM&, ScriptedWindow&)>;
    using Set = std::function<void(TKroSetupValues&)>;
    // Turns a flag into "0" or "1", so that flags, numbers and texts can all be compared as
    // strings through one getter type.
    const auto b = [](bool v) { return QString::number(int(v)); };
    const std::vector<std::tuple<const char*, Set, Get>> answers = {
        { "ReportTitle1", [](auto& v) { v.ReportTitle1 = "Estimator"; }, [](auto& d, auto&) { return d.ReportTitle1(); } },
        { "ReportTitle3", [](auto& v) { v.ReportTitle3 = "Bid"; }, [](auto& d, auto&) { return d.ReportTitle3(); } },
        { "DefaultUnits", [](auto& v) { v.DefaultUnits = 3; }, [](auto& d, auto&) { return QString::number(d.DefaultUnits()); } },
        { "DefaultLengthRounding", [](auto& v) { v.DefaultLengthRounding = 4; },
            [](auto& d, auto&) { return QString::number(d.DefaultLengthRounding()); } },
        { "DefaultRoundUp", [](auto& v) { v.DefaultRoundUp = true; }, [&](auto& d, auto&) { return b(d.DefaultRoundUp()); } },
        { "UseDualScaleDefault", [](auto& v) { v.UseDualScaleDefault = true; },
            [&](auto& d, auto&) { return b(d.UseDualScaleDefault()); } },
        { "DualScaleDefault", [](auto& v) { v.DualScaleDefault = true; }, [&](auto& d, auto&) { return b(d.DualScaleDefault()); } },
        { "SetupTheme", [](auto& v) { v.SetupTheme = 6; }, [](auto& d, auto&) { return QString::number(d.SetupTheme()); } },
        { "AutoConvert", [](auto& v) { v.AutomaticV5Conversion = true; }, [&](auto& d, auto&) { return b(d.AutoConvert()); } },
        { "ShowAll", [](auto& v) { v.ShowAll = false; v.TakeoffCurrent = true; }, [&](auto& d, auto&) { return b(d.AllCells()); } },
        { "FastMode", [](auto& v) { v.FastMode = true; }, [&](auto& d, auto&) { return b(d.FastMode()); } },
        { "OnlyShowTitleNew", [](auto& v) { v.OnlyShowTitleNew = true; }, [&](auto& d, auto&) { return b(d.OnlyShowTitleNew()); } },
        { "SelectionColor", [](auto& v) { v.SelectionColor = 0x0000FF; },
            [](auto& d, auto&) { return QString::number(d.SelectionColor()); } },
        { "ShowStylePanel", [](auto& v) { v.ShowStylePanel = true; }, [&](auto&, auto& w) { return b(w.ShowStylePalette()); } },
        { "CompressPDF", [](auto& v) { v.CompressPDF = true; }, [&](auto&, auto& w) { return b(w.Settings().CompressPDF); } },
        { "AlwaysSave", [](auto& v) { v.AlwaysSave = true; }, [&](auto&, auto& w) { return b(w.AlwaysSaveChanges()); } },
        { "ShowSave", [](auto& v) { v.ShowSave = false; }, [&](auto&, auto& w) { return b(w.ShowClosePrompt()); } },
        { "ScalePrompt", [](auto& v) { v.ScalePrompt = false; }, [&](auto&, auto& w) { return b(w.ScalePrompt()); } },
        { "MultiPreview", [](auto& v) { v.MultiPreview = true; }, [&](auto&, auto& w) { return b(w.OSSettings().MultiPreview); } },
        { "SuppressAcceptDrawing", [](auto& v) { v.SuppressAcceptDrawing = true; },
            [&](auto&, auto& w) { return b(w.OSSettings().SuppressAcceptDrawing); } },
        { "SuppressPrintScale", [](auto& v) { v.SuppressPrintScale = true; },
            [&](auto&, auto& w) { return b(w.OSSettings().SuppressScaleMessage); } },
        { "ShowSnapToolbar", [](auto& v) { v.ShowSnapToolbar = true; }, [&](auto&, auto& w) { return b(w.ShowSnapToolbar()); } },
        { "DefaultCADBonW", [](auto& v) { v.DefaultCADBonW = true; }, [&](auto& d, auto&) { return b(d.DefaultCADBonW); } },
        { "DefaultCADColor", [](auto& v) { v.DefaultCADColor = true; }, [&](auto& d, auto&) { return b(d.DefaultCADColor); } },
        { "ShowLayerPanel", [](auto& v) { v.ShowLayerPanel = true; }, [&](auto&, auto& w) { return b(w.showLayerPanel); } },
        { "ShowViewToolbar", [](auto& v) { v.ShowViewToolbar = false; }, [&](auto&, auto& w) { return b(w.ShowViewToolbar()); } },
        { "UseVector", [](auto& v) { v.UseVector = true; }, [&](auto&, auto& w) { return b(w.useVector); } },
        { "EnableAutoScroll", [](auto& v) { v.EnableAutoScroll = true; }, [&](auto&, auto& w) { return b(w.autoScroll); } },
        { "SoundFile", [](auto& v) { v.SoundFile = "/sounds/click.wav"; }, [](auto&, auto& w) { return w.SoundFile(); } },
        { "RubberBandWidth", [](auto& v) { v.RubberBandWidth = 3; }, [](auto&, auto& w) { return QString::number(w.bandWidth); } },
        { "SuppressAutoscale", [](auto& v) { v.SuppressAutoscale = true; }, [&](auto& d, auto&) { return b(d.SuppressAutoscale); } },
    };
    for (const int answer : { int(mrOk), int(mrCancel) }) {
        TKroSetupValues seen;
        bool created = false;
        auto digitizer = make([&](TKroAdvDigitizer_InterfaceOSM&) {
            auto d = std::make_unique<FakeSetup>();
            created = true;
            d->seen = &seen;
            d->answer = answer;
            d->onShow = [&](TKroSetupValues& v) {
                // All rows are applied in a single dialog run, so no row may undo the value set by
                // another.
                for (const auto& [name, set, get] : answers)
                    set(v);
                // These two edits have no row in the table because they must not be written back,
                // not even on OK. The checks after the run expect the default theme to be 1 still
                // and PrintMetaFiles to be false.
                v.DefaultTheme = 5;
                v.PrintMetaFiles = true;
            };
            return d;
        });
        // Some rows switch a setting off, so those settings have to start switched on. This must
        // happen before the texts are collected into before.
        window->OSSettings().PromptForScale = true;
        window->SetShowClosePrompt(true);
        window->SetShowViewToolbar(true);
        digitizer->SetDefaultTheme(1);
        std::vector<QString> before;
        for (const auto& [name, set, get] : answers)
            before.push_back(get(*digitizer, *window));
        TKroAdvStyleSet* styles = digitizer->StyleSetControl();
        ASSERT_NE(styles, nullptr);
        // Loading first makes stored the list as it was read. The line added afterwards is an edit
        // not yet saved, which Cancel has to throw away along with the dialog's answers.
        styles->LoadStyleSets();
        const QStringList stored = styles->SetList.Lines;
        styles->SetList.Lines << QStringLiteral("an edit not saved");

        EXPECT_EQ(digitizer->Digitize_Setup(), answer);
        ASSERT_TRUE(created);
        EXPECT_EQ(seen.INISection, QStringLiteral("Setup"));
        EXPECT_FALSE(seen.PrintMetaFiles);
        EXPECT_FALSE(seen.UseAcrobat);
        EXPECT_FALSE(seen.EnableAcrobat);
        const bool ok = answer == mrOk;
        std::size_t i = 0;
        for (const auto& [name, set, get] : answers) {
            const QString now = get(*digitizer, *window);
            if (ok)
                EXPECT_NE(now, before[i]) << name << " not written back";
            else
                EXPECT_EQ(now, before[i]) << name << " written on Cancel";
            ++i;
        }
        EXPECT_EQ(digitizer->DefaultTheme(), 1);
        EXPECT_FALSE(window->DrawList().PrintMetaFiles);
        // OK is expected to save the window settings exactly twice and Cancel not at all, so an
        // extra or missing save shows up here.
        EXPECT_EQ(window->saves, ok ? 2 : 0);
        if (!ok) {
            EXPECT_EQ(styles->SetList.Lines, stored);
        }
        EXPECT_EQ(digitizer->SetupDialog(), nullptr);
    }
}

// The dialog gets pointers to the window's own colour dialog and image lists, so addresses are
// compared and not contents. The hint setting is handed over afresh for each dialog, hence the two
// passes.
TEST_F(DigitizerInterface, TheSetupDialogBorrowsTheWindowsColourDialogImagesAndHints)
{
    TKroSetupValues seen;
    auto digitizer = make([&](TKroAdvDigitizer_InterfaceOSM&) {
        auto d = std::make_unique<FakeSetup>();
        d->seen = &seen;
        return d;
    });
    const QList<QPixmap> tree { QPixmap(16, 16), QPixmap(16, 16) };
    const QList<QPixmap> samples { QPixmap(24, 24) };
    window->KroStyleSet1->Images = &tree;
    window->KroStyleSet1->StyleImages = &samples;
    for (const bool hints : { true, false }) {
        digitizer->SetShowHint(hints);
        EXPECT_EQ(digitizer->Digitize_Setup(), mrOk);
        EXPECT_EQ(seen.SelectColorDialog, window->SelectColorDlg1.get());
        EXPECT_NE(seen.SelectColorDialog, nullptr);
        EXPECT_EQ(seen.StyleTreeImages, &tree);
        EXPECT_EQ(seen.StyleImages, &samples);
        EXPECT_EQ(seen.ShowHint, hints);
    }
    // The lists are locals declared after the interface and are destroyed before it. Clearing the
    // pointers keeps the window from holding addresses of lists that are gone while it is torn
    // down.
    window->KroStyleSet1->Images = nullptr;
    window->KroStyleSet1->StyleImages = nullptr;
}

TEST_F(DigitizerInterface, TheWindowShowsHintsOnlyAsTheInterfaceSays)
{
    auto digitizer = make();
    window->show();
    // A tool button of the window, and one added after the setting was made.
    auto* early = new QToolButton(window);
    early->setToolTip(QStringLiteral("early"));
    early->show();
    // Sends the tooltip event directly, so no pointer has to hover over the button. Being visible
    // is not enough: the text must match this button's own, or a tip left by another button would
    // count.
    const auto tipShown = [](QToolButton* button) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() && QToolTip::text() == button->toolTip();
    };
    int round = 0;
    // Goes off, on and off again, so both directions of the switch are tried, and the interface's
    // setting is off when the checks below the loop begin.
    for (const bool hints : { false, true, false }) {
        SCOPED_TRACE(hints);
        digitizer->SetShowHint(hints);
        EXPECT_EQ(digitizer->ShowHint(), hints);
        // Each button has a text of its own: a tip hidden a moment ago may still be on screen.
        auto* later = new QToolButton(new QWidget(window));
        later->setToolTip(QStringLiteral("later %1").arg(++round));
        early->setToolTip(QStringLiteral("early %1").arg(round));
        later->show();
        EXPECT_EQ(tipShown(early), hints);
        EXPECT_EQ(tipShown(later), hints);
    }
    // The window's own setting is read back, and every run hands it the interface's again.
    TKroHintSwitch::Of(*window).SetShowHint(true);
    EXPECT_TRUE(digitizer->ShowHint());
    // Starts as true, so the check for false can pass only if the run took place and found the
    // hints off.
    bool duringRun = true;
    window->onRun = [&](TTabletAction) { duringRun = TKroHintSwitch::Of(*window).ShowHint(); };
    double count = 0;
    EXPECT_EQ(digitizer->Digitize_Count(count), mrOk);
    EXPECT_FALSE(duringRun);
    TKroHintSwitch::Of(*window).SetShowHint(true);
    int units = 1;
    QString scale;
    double factor = 0, skew = 0;
    digitizer->Digitize_Scale_N(units, scale, factor, skew);
    EXPECT_FALSE(duringRun);
    // A tip still on screen would reach into the next test, since QToolTip is shared by the whole
    // application.
    QToolTip::hideText();
}

TEST_F(DigitizerInterface, DrawingDataIsTheDrawingListsEntryLines)
{
    auto digitizer = make();
    TKroDrawingListOS& list = window->DrawListN().DrawingListOS();
    list.AddDrawing(QStringLiteral("/jobs/elevations.pdf"), 3, 200, 200);
    ASSERT_EQ(list.DrawingCount(), 2);
    const QString data = digitizer->DrawingData();
    // Each entry is followed by CR LF, the last one included. That is why the split below skips
    // empty parts; otherwise the piece after the final line end would count as a third entry.
    EXPECT_EQ(data, list.getDrawingInfo(0) + QStringLiteral("\r\n") + list.getDrawingInfo(1) + QStringLiteral("\r\n"));
    // The lines read back into another list give the same entries.
    TKroDrawingListOS copy;
    // The paths travel apart from the entry lines, so a caller copying a drawing list has to carry
    // over both.
    copy.SetPathData(list.PathData());
    const QStringList lines = data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i)
        copy.setDrawingInfo(i, lines[i]);
    ASSERT_EQ(copy.DrawingCount(), 2);
    EXPECT_EQ(copy.getDrawing_Page(1), list.getDrawing_Page(1));
    EXPECT_EQ(copy.getDrawingInfo(0), list.getDrawingInfo(0));
    list.Empty();
    EXPECT_TRUE(digitizer->DrawingData().isEmpty());
}

// Two causes lead to the same answer of 3: no factory at all, and a factory that throws. The
// exception must not reach the host.
TEST_F(DigitizerInterface, SetupWithoutADialogOrWithAFailureAnswersThree)
{
    auto digitizer = make();
    EXPECT_EQ(digitizer->Digitize_Setup(), 3);
    auto failing = make([](TKroAdvDigitizer_InterfaceOSM&) -> std::unique_ptr<IKroSetupDialog> {
        throw Exception(QStringLiteral("no setup"));
    });
    EXPECT_EQ(failing->Digitize_Setup(), 3);
}

// Walks through the calls a host makes around one cell: choosing it, naming its drawing, copying
// drawing entries and asking for shortcuts. The steps depend on each other, as the entry text read
// from the first drawing is used later to restore it.
TEST_F(DigitizerInterface, CellTextsAndDrawingsGoThroughTheEngine)
{
    auto digitizer = make();
    EXPECT_EQ(digitizer->DrawingCount(), 1);
    EXPECT_EQ(digitizer->DrawingIndex(), 0);
    // Set to true so that the change to false by SetSRC() can be seen.
    window->suppressLoadMessages = true;
    std::vector<TSender> changes;
    digitizer->OnSheetChange = [&](TSender s) { changes.push_back(s); };
    digitizer->SetSRC(QStringLiteral("Sheet1!$B$2"));
    EXPECT_FALSE(window->suppressLoadMessages);
    EXPECT_EQ(digitizer->SRC(), QStringLiteral("Sheet1!$B$2"));
    // Choosing a cell fires the event exactly once, with the interface itself as the sender and
    // not the window.
    EXPECT_EQ(changes, (std::vector<TSender> { digitizer.get() }));
    // Both "(None)" and an empty name mean no drawing. They must stop at the interface, so the
    // window's count of calls is still 0.
    digitizer->SetFileNamePaged(QStringLiteral("(None)"), 3);
    digitizer->SetFileNamePaged(QString(), 3);
    EXPECT_EQ(window->pagedCalls, 0);
    digitizer->SetFileNamePaged(QStringLiteral("/jobs/c.tif"), 3);
    EXPECT_EQ(window->fileName, QStringLiteral("/jobs/c.tif"));
    const QString info = digitizer->getDrawingInfo(0);
    EXPECT_FALSE(info.isEmpty());
    digitizer->InitDrawingData();
    EXPECT_EQ(digitizer->DrawingCount(), 0);
    // Writing entry 0 into an emptied list has to create the entry, and its text must come back
    // unchanged.
    digitizer->setDrawingInfo(0, info);
    EXPECT_EQ(digitizer->getDrawingInfo(0), info);
    EXPECT_EQ(digitizer->GetShortCut(QStringLiteral("actDeleteLast")),
        KeySequenceToShortCut(window->actDeleteLast->shortcut()));
    EXPECT_NE(digitizer->GetShortCut(QStringLiteral("actCloseArea_EndLine")), 0);
    // Action names are matched with regard to case; an unknown name gives 0.
    EXPECT_EQ(digitizer->GetShortCut(QStringLiteral("actdeletelast")), 0);
}

} // namespace

namespace {

// The owner may translate a style file path into one that works on this machine. With a handler
// the mapped path is used, without one the path stays as given; either way the interface and its
// style set control must agree on it.
TEST_F(DigitizerInterface, AnotherStyleFileIsMappedByTheOwnerOrKeptAsItIs)
{
    const struct {
        bool handler;
        const char* internal;
    } cases[] = { { false, "//server/share/styles.ini" }, { true, "/mnt/share/styles.ini" } };
    for (const auto& c : cases) {
        auto digitizer = make();
        if (c.handler) {
            digitizer->OnMapRedirect = [&](const QString& redirect, QString& mapped, TSender sender) {
                EXPECT_EQ(sender, digitizer.get());
                EXPECT_EQ(redirect, QStringLiteral("//server/share/styles.ini"));
                mapped = QStringLiteral("/mnt/share/styles.ini");
            };
        }
        // The stale line shows that the caller's list is replaced and not added to: afterwards it
        // must equal the control's own lines.
        QStringList setList { QStringLiteral("stale") };
        digitizer->ChangeStyleFileHandler(QStringLiteral("//server/share/styles.ini"), setList);
        // The window loads its style sets from the mapped path.
        EXPECT_EQ(digitizer->InternalStyleFile(), QString::fromLatin1(c.internal));
        EXPECT_EQ(digitizer->StyleSetControl()->StyleFile, QString::fromLatin1(c.internal));
        EXPECT_EQ(setList, digitizer->StyleSetControl()->SetList.Lines);
    }
}

} // namespace

namespace {

// The interface passes help handlers to the window and reads them back from there, so the window's
// menu and the host share one handler. Setting the index handler must leave the about handler
// unset.
TEST_F(DigitizerInterface, TheHelpMenuHandlersAreTheWindows)
{
    auto digitizer = make();
    int calls = 0;
    digitizer->SetOnHelpIndex([&](TSender) { ++calls; });
    ASSERT_TRUE(bool(window->OnHelpIndex));
    window->OnHelpIndex(window);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bool(digitizer->OnHelpIndex()));
    EXPECT_FALSE(bool(digitizer->OnHelpAbout()));
    EXPECT_EQ(digitizer->FormStyler(), window->afsTakeoff);

    TKroAdvDigitizer_InterfaceOSM bare(nullptr, TKroOSMFactories {});
    // With no window there is nowhere to keep the handler: it is dropped without an error and
    // reads back as empty.
    bare.SetOnHelpContents([&](TSender) { ++calls; });
    EXPECT_FALSE(bool(bare.OnHelpContents()));
    EXPECT_EQ(bare.FormStyler(), nullptr);
}

} // namespace

namespace {

// The on-screen window with a plain viewer: its runs are real modal runs driven by mouse events.
class ViewerWindow : public ScriptedWindow {
public:
    ViewerWindow()
    {
        viewer = new test::PlainViewer(pnlTakeoff);
        // Without mouse tracking Qt delivers a move only while a button is held, and the moves
        // sent by mouse() have none held.
        viewer->setMouseTracking(true);
        auto* layout = new QVBoxLayout(pnlTakeoff);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewer);
        SetSelectedViewer(viewer);
        // The viewer raises events and the form does the takeoff work, so the three handlers pass
        // press, move and release on. All of them capture this, which is sound because the viewer
        // is a child widget of the form.
        viewer->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) {
            ViewerMouseDown(b, m, x, y);
        };
        viewer->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y, TSender) { ViewerMouseMove(m, x, y); };
        viewer->OnMouseUp
            = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) { ViewerMouseUp(b, m, x, y); };
    }
    // Skips the scripted version and calls the form's own, so a run blocks in a modal loop until
    // an action ends it. The preset answer, onRun and the list of runs play no part in this class.
    int StartFunction(const QString& sCaption, TTabletAction tAction) override
    {
        return TfrmAdvOSTakeoff_Base::StartFunction(sCaption, tAction);
    }
    bool HasDrawing() override { return TfrmAdvOSTakeoff_Base::HasDrawing(); }
    test::PlainViewer* viewer = nullptr;
};

void mouse(QWidget* viewer, QEvent::Type type, QPoint at)
{
    // Qt wants the button that caused the event and, apart from it, those held afterwards. A move
    // has no causing button, and after a release none is held, so Qt::LeftButton is in the held
    // set for the press alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, at, viewer->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewer, &e);
}

// The move comes first, as with a real mouse, so the form knows the position before the button
// goes down.
void click(QWidget* viewer, QPoint at)
{
    mouse(viewer, QEvent::MouseMove, at);
    mouse(viewer, QEvent::MouseButtonPress, at);
    mouse(viewer, QEvent::MouseButtonRelease, at);
}

TEST_F(DigitizerInterface, AnAreaTakeoffThroughTheInterfaceGivesTheQuantityAndTheCellText)
{
    ViewerWindow* viewerWindow = nullptr;
    TKroOSMFactories factories;
    // Written out instead of using make(), which builds the scripted window. The pointer is set by
    // this factory and belongs to the interface, as it does there.
    factories.Window = [&](TKroAdvDigitizer_InterfaceOSM&) {
        auto w = std::make_unique<ViewerWindow>();
        viewerWindow = w.get();
        w->SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
        w->SetINISection(QStringLiteral("Main"));
        w->DrawListN().DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        return w;
    };
    TKroAdvDigitizer_InterfaceOSM digitizer(nullptr, factories);
    digitizer.Loaded();
    digitizer.SetSRC(QStringLiteral("Sheet1!$A$1"));
    digitizer.SetUnits(1);
    digitizer.SetScale(QStringLiteral("1/4\""));
    ASSERT_DOUBLE_EQ(digitizer.Factor(), 48);

    double area = -1;
    // The timer has to be started before the call, because Digitize_Area() does not return until
    // the run ends; the timer then fires inside the run's own event loop. Cancelling gives 2 and
    // leaves the area at -1.
    QTimer::singleShot(0, viewerWindow, [&] { viewerWindow->actCancel->trigger(); });
    EXPECT_EQ(digitizer.Digitize_Area(area), 2);
    EXPECT_DOUBLE_EQ(area, -1);

    QString caption;
    QTimer::singleShot(0, viewerWindow, [&] {
        // Read inside the run, since that is when the title shows the kind of takeoff.
        caption = viewerWindow->windowTitle();
        QWidget* v = viewerWindow->viewer;
        click(v, { 10, 10 });
        click(v, { 210, 10 });
        click(v, { 210, 210 });
        viewerWindow->actClose->trigger();
    });
    EXPECT_EQ(digitizer.Digitize_Area(area), mrOk);
    EXPECT_EQ(caption, QStringLiteral("Digitizer Control (Area)"));
    // 200 px at 200 dpi, a quarter inch to the foot: 4 ft by 4 ft, half of it.
    EXPECT_DOUBLE_EQ(area, 8);
    const QString text = digitizer.compressDrawing();
    // Three clicks give four points: the run closes the outline by adding the starting point 10,10
    // again with the code 4. The first point carries the code 1, the ones between carry 3.
    EXPECT_TRUE(text.contains(QStringLiteral("3,1,10,10\r\n3,3,210,10\r\n3,3,210,210\r\n3,4,10,10"))) << text.toStdString();
    // The host reads the quantity back later through the interface.
    digitizer.SetSRC(QStringLiteral("Sheet1!$A$1"));
    // Choosing the cell again and recomputing must give the 8 that the run measured, which shows
    // that the stored text is enough to rebuild the quantity.
    EXPECT_DOUBLE_EQ(digitizer.Digitize_ChangeScale(), 8);
}

} // namespace

namespace {

// Feeds stored cell texts that differ in the kind field alone. Kind 3 has to give a quantity above
// zero, while 48 and -7, one too high and one negative, must come out as exactly 0 without an
// error.
TEST_F(DigitizerInterface, ACellOfAnUnknownKindRecomputesToNothing)
{
    const struct {
        const char* kind;
        bool measured;
    } cases[] = { { "3", true }, { "48", false }, { "-7", false } };
    for (const auto& c : cases) {
        auto digitizer = make();
        TKroAdvDrawListN& e = window->DrawListN();
        // The resolution is set by hand because the text is appended directly, without a drawing
        // run. The two points are 440 pixels apart, which at 200 per inch is 2.2 inches on paper
        // before the scale of 100 is applied.
        e.XRes = 200;
        e.YRes = 200;
        const QString text = QStringLiteral("1,=2,1:100,100,4,OS\r\n2,C5=120,560,340,340,255,") + QLatin1String(c.kind)
            + QStringLiteral(",0,0,4,0,1:100,100,2,RFU,,,-1.000,,,,,,0,,0,0,0,1,,2,3,1,80,,0,0,0,1,0,0,,0,4\r\n"
                             "3,1,120,340\r\n3,3,560,340\r\n");
        digitizer->Append(text, QStringLiteral("Sheet1!$C$5"));
        // The cell has to be appended before it is chosen, and the units and factor are set after
        // choosing it, so the recomputation uses the values given here.
        digitizer->SetSRC(QStringLiteral("Sheet1!$C$5"));
        digitizer->SetUnits(2);
        digitizer->SetFactor(100);
        const double quantity = digitizer->Digitize_ChangeScale();
        if (c.measured)
            EXPECT_GT(quantity, 0) << c.kind;
        else
            EXPECT_EQ(quantity, 0) << c.kind;
    }
}

} // namespace
