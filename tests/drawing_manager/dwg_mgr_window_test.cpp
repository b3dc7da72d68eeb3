/*
 * Drives the real drawing manager dialog through clicks, key presses, actions and setters, then
 * checks its widgets, its drawing list and its INI file. The tests get their dialog from the
 * fixture's make(), which wires it to a temporary folder, a fake viewer and callbacks that answer
 * in place of modal questions. Settings travel through the INI file: a test writes it before
 * make(), and done() saves it for reading back. List rows and drawing numbers are separate indexes
 * that differ once hidden drawings are left out, so several tests check both.
 */
#include "drawing_manager/dwg_mgr_list_rules.h"
#include "drawing_manager/dwg_mgr_os.h"

#include "foundation/image_list_box.h"
#include "platform/core/ini_file.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "foundation/screen_info.h"
#include "foundation/shortcut_text.h"
#include "platform/help/help_system.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/drawing_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace zorvex;

namespace {

// A viewer that shows every drawing whose file exists, and remembers what it was asked.
class FakeViewer : public TKroDwgMgrViewerSeam {
public:
    // The manager owns the widget it shows.
    QPointer<QWidget> widget;
    // Drawing numbers in call order. Failed loads are recorded too, because Load() appends before
    // it looks at fail.
    std::vector<int> loads;
    bool fail = false;
    QWidget* Widget() override
    {
        // The guarded pointer turns null when a dialog deletes the widget, so this one viewer can
        // serve several dialogs in a row, as the Default Tab loop needs. A plain pointer would
        // dangle on the second round.
        if (!widget)
            widget = new QWidget;
        return widget;
    }
    bool Load(TKroDrawingListOS&, int Drawing, bool) override
    {
        loads.push_back(Drawing);
        return !fail;
    }
    QString DrawingInfo() const override { return QStringLiteral("fake"); }
};

class Manager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed screen of 96 dpi keeps sizes and positions independent of the machine running
        // the tests.
        ScreenInfo::setOverride(ScreenMetrics{ 1920, 1080, 96 });
        // The C locale fixes the decimal point, which expected texts such as "Factor: 20.0000"
        // depend on.
        QLocale::setDefault(QLocale::c());
        // This is just a path; no file is there until writeIni() or a closing dialog creates it.
        ini = dir.filePath(QStringLiteral("Zorvex.ini"));
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // The caller's order: settings, events, project page, drawings, index.
    std::unique_ptr<TdlgAdvDwgMgr_OS> make(int drawings, const std::vector<int>& hidden = {}, int index = 0)
    {
        auto m = std::make_unique<TdlgAdvDwgMgr_OS>();
        m->SetINIFile(ini);
        m->SetINISection(QStringLiteral("Drawing Manager"));
        m->SetUseINI(true);
        // The dialog gets a bare pointer, so the viewer must outlive it. As a fixture member it
        // does, since the dialogs are locals of the test body.
        m->SetViewerSeam(&viewer);
        // The manager's own dialogs are replaced where a test answers them.
        m->AskMissingFile = nullptr;
        m->AskUpdateLocation = nullptr;
        m->EditLineStyle = nullptr;
        // Each message is logged as "Caption|Text" and answered with the value answer holds at
        // that moment, so a test can switch from No to Yes between two triggers.
        m->MessageFunction = [this](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons, int,
                                 TMsgDlgBtn) {
            messages << Caption + QStringLiteral("|") + Text;
            return answer;
        };
        // One folder per CRLF-ended line, with a trailing slash. The entries below refer to this
        // first folder by PathIdx 0.
        m->SetPathData(QDir(dir.path()).absolutePath() + QStringLiteral("/\r\n"));
        m->ClearDrawingList();
        for (int i = 0; i < drawings; ++i) {
            // entry() also creates the file on disk, so drawings made here exist until a test
            // removes them.
            m->setDrawingInfo(i, entry(QStringLiteral("d%1.tif").arg(i), std::count(hidden.begin(), hidden.end(), i) > 0));
            // Zero means no takeoffs on the drawing; a count above zero protects it from Hide All.
            m->SetCellCount(i, 0);
        }
        m->SetDrawingIndex(index);
        return m;
    }

    // Creates a one-byte file and returns the text the dialog stores for it: the entry line, CRLF,
    // then the comments. The file matters because a drawing whose file is absent takes the
    // "missing file" path instead of being loaded.
    QString entry(const QString& name, bool hide, const QString& comments = {})
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        TKroDrawingEntry e;
        e.FileName = name;
        e.Page = 1;
        e.PathIdx = 0;
        e.Hide = hide;
        e.Scale = QStringLiteral("1:100");
        e.Factor = 100;
        e.Units = 1;
        return MakeDrawingEntryLine(e, 0) + QStringLiteral("\r\n") + comments;
    }

    // Returns void because ASSERT_TRUE needs a function without a result. A failed assertion
    // leaves this helper but not the calling test. The file is closed on return, so a dialog made
    // next reads the complete text.
    void writeIni(const QString& text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QString iniValue(const QString& key)
    {
        IniFile file(ini);
        return file.readString(QStringLiteral("Drawing Manager"), key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    QString ini;
    FakeViewer viewer;
    QStringList messages;
    int answer = mrYes;
    test::ModalWatchdog watchdog;
};

} // namespace

TEST_F(Manager, CaptionFieldsRenameTheirValueLabels)
{
    auto m = make(0);
    m->Edit4->clear();
    // Key events take the path of a typing user. Edit4 feeds Label1 although their numbers differ,
    // and PrintCaption1() must give the same text.
    QTest::keyClicks(m->Edit4, QStringLiteral("Area:"));
    EXPECT_EQ(m->Label1->text(), "Area:");
    EXPECT_EQ(m->PrintCaption1(), "Area:");
    // The same link from the other side: a caption set by code has to reach its label too.
    m->SetPrintCaption3(QStringLiteral("By:"));
    EXPECT_EQ(m->Label3->text(), "By:");
}

TEST_F(Manager, ProjectChoicesReadBack)
{
    auto m = make(0);
    m->SetDualScaleDefault(false);
    EXPECT_FALSE(m->DualScaleDefault());
    m->SetDefaultUnits(2);
    EXPECT_EQ(m->DefaultUnits(), 2);
    m->SetDefaultLengthRounding(3);
    EXPECT_EQ(m->DefaultLengthRounding(), 3);
    // Switching off the use of the default must also disable the group that chooses it.
    m->SetUseDualScaleDefault(false);
    EXPECT_FALSE(m->rgDualScales->isEnabled());
}

TEST_F(Manager, SavedRectangleFollowsTheScreenDpi)
{
    writeIni(QStringLiteral("[Drawing Manager]\r\nTop=10\r\nLeft=20\r\nWidth=800\r\nHeight=700\r\n"
                            "Last Screen Pixels per Inch=96\r\nWindowState=0\r\n"));
    // Set after the INI file is written and before the dialog is built, so a rectangle saved at 96
    // dpi meets a 144 dpi screen. The factor is 144 / 96 = 1.5: width 800 becomes 1200, height 700
    // becomes 1050 and left 20 becomes 30.
    ScreenInfo::setOverride(ScreenMetrics{ 2560, 1600, 144 });
    auto m = make(0);
    m->show();
    const TRect r = m->FormPosSaver1->WindowPlacement.rcNormalPosition;
    EXPECT_EQ(r.width(), 1200);
    EXPECT_EQ(r.height(), 1050);
    EXPECT_EQ(r.Left, 30);
    // Code 2 is the Cancel result, and the settings are saved all the same. The new dpi must be
    // stored so that the next opening scales from the right base.
    m->done(2);
    EXPECT_EQ(iniValue(QStringLiteral("Last Screen Pixels per Inch")), "144");
}

TEST_F(Manager, TabDisplayWinsOverVisibleTab)
{
    struct Case {
        int defaultTab;
        int visibleTab;
        int page;
    };
    // A stored Default Tab of 1 or 2 picks page 0 or 1 and overrides the caller's tab. With 0 the
    // caller's VisibleTab decides, and a value without a page, such as 7, falls back to page 0.
    for (const Case c : { Case{ 2, 0, 1 }, Case{ 1, 1, 0 }, Case{ 0, 1, 1 }, Case{ 0, 0, 0 }, Case{ 0, 7, 0 } }) {
        writeIni(QStringLiteral("[Drawing Manager]\r\nDefault Tab=%1\r\n").arg(c.defaultTab));
        auto m = make(2);
        m->SetVisibleTab(c.visibleTab);
        m->show();
        EXPECT_EQ(m->pager->currentIndex(), c.page) << c.defaultTab << " " << c.visibleTab;
        m->done(1);
        // Showing a page must not alter the preference: the case { 0, 1, 1 } ends on page 1 yet
        // still saves 0.
        EXPECT_EQ(iniValue(QStringLiteral("Default Tab")), QString::number(c.defaultTab));
    }
}

TEST_F(Manager, SetToTakeoffWindowTakesTheKeyFromItsOtherHolder)
{
    auto m = make(0);
    // Both actions start with Alt+S. Qt treats a key shared by two active actions as ambiguous and
    // triggers neither, so one has to give it up.
    EXPECT_EQ(m->actScaleDrawing->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(m->actZoomSel->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    QStringList asked;
    // Plays the takeoff window: Alt+S for actZoomSel and 0, no shortcut, for the other names. The
    // dialog asks for seven actions in a fixed order, and actScaleDrawing is not among them; it
    // loses its key because actZoomSel takes it.
    m->OnGetShortcut = [&](const QString& name, int& shortcut, TSender) {
        asked << name;
        shortcut = name == QLatin1String("actZoomSel") ? ShortCut('S', false, false, true) : 0;
    };
    m->mnuSetToTakeoff->trigger();
    EXPECT_EQ(asked, QStringList({ "actZoomMax", "actZoomSel", "actAnnotate", "actSelectObject", "actHighlight",
                         "actClose", "actCancel" }));
    EXPECT_TRUE(m->actScaleDrawing->shortcut().isEmpty());
    EXPECT_EQ(m->actZoomSel->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

TEST_F(Manager, ShortcutsAreSavedUnderTheCaptionAndRestored)
{
    // The key is the action's caption, dots included, followed by " Shortcut", and the value is
    // the numeric shortcut code. Changing a caption would therefore orphan the saved setting.
    writeIni(QStringLiteral("[Drawing Manager]\r\nScale... Shortcut=%1\r\n").arg(ShortCut('K', false, true, false)));
    auto m = make(0);
    m->show();
    EXPECT_EQ(m->actScaleDrawing->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    // A missing key keeps the designed shortcut.
    EXPECT_EQ(m->actRotateDrawing->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
    // Closing writes the designed Alt+R as well, although the file held no entry for it.
    m->done(1);
    EXPECT_EQ(iniValue(QStringLiteral("Rotate... Shortcut")), QString::number(ShortCut('R', false, false, true)));
}

TEST_F(Manager, HelpModeOpensTheTopicAndUndoesTheClick)
{
    QFile page(dir.filePath(QStringLiteral("6510.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QStringList opened;
    // The opener records the page and reports success, so no browser starts.
    HelpSystem::setOpener([&](const QUrl& url) {
        opened << url.fileName();
        return true;
    });
    auto m = make(0);
    m->SetHelpFile(dir.path());
    m->show();
    const bool before = m->cbRoundUp->isChecked();
    m->SetHelpMode(true);
    // The first click is spent on help: it opens the topic, leaves the box as it was and ends help
    // mode. The second click then toggles the box as usual.
    QTest::mouseClick(m->cbRoundUp, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{ "6510.html" });
    EXPECT_EQ(m->cbRoundUp->isChecked(), before);
    EXPECT_FALSE(m->HelpMode());
    QTest::mouseClick(m->cbRoundUp, Qt::LeftButton);
    EXPECT_NE(m->cbRoundUp->isChecked(), before);
    // The opener is static and its lambda refers to a local list, so it must be removed before
    // that list goes away.
    HelpSystem::setOpener(nullptr);
}

TEST_F(Manager, HiddenDrawingsLeftOutOfTheList)
{
    writeIni(QStringLiteral("[Drawing Manager]\r\nShow All Drawings=0\r\n"));
    // With drawing 2 hidden, rows 0, 1, 2 and 3 stand for drawings 0, 1, 3 and 4. Row 2 therefore
    // carries object 3, and selecting it must make drawing 3 current.
    auto m = make(5, { 2 });
    m->show();
    EXPECT_FALSE(m->actShowHidden->isChecked());
    ASSERT_EQ(m->lbDrawings->count(), 4);
    EXPECT_EQ(m->lbDrawings->Object(2), 3);
    m->SelectRow(2);
    EXPECT_EQ(m->DrawingList().DrawingNo(), 3);
    EXPECT_EQ(m->DrawingFileName(), QDir(dir.path()).absolutePath() + "/d3.tif");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m->ListRules().RowImage(r), 0);
    m->actShowHidden->trigger();
    EXPECT_EQ(m->lbDrawings->count(), 5);
    // Drawing 2 is back in the list, which pushes drawing 3 from row 2 to row 3. The selection
    // follows the drawing, not the row number.
    EXPECT_EQ(m->CurrentRow(), 3);
    EXPECT_EQ(m->ListRules().RowImage(2), 1);
    m->done(1);
    EXPECT_EQ(iniValue(QStringLiteral("Show All Drawings")), "1");
}

TEST_F(Manager, AClickedRowIsShownOnceWithTheToolsOfOneRow)
{
    auto m = make(3);
    // make() created this file; removing it leaves an entry whose drawing is missing.
    QFile::remove(dir.filePath(QStringLiteral("d2.tif")));
    int asked = 0;
    m->AskMissingFile = [&](const QString&) {
        ++asked;
        return false;
    };
    m->show();
    m->pager->setCurrentIndex(1);
    // A click reports the new row while the old one is still selected, then the selection.
    const auto click = [&](int row) {
        // Item views receive mouse input on their viewport, so the click goes there, at the centre
        // of the row, and runs the genuine selection sequence.
        QTest::mouseClick(m->lbDrawings->viewport(), Qt::LeftButton, {},
            m->lbDrawings->visualItemRect(m->lbDrawings->item(row)).center());
    };
    // Drops whatever was loaded while the dialog opened, so the next check counts the click alone.
    viewer.loads.clear();
    click(1);
    EXPECT_EQ(viewer.loads, std::vector<int>{ 1 });
    EXPECT_EQ(m->SelectedRows(), std::vector<int>{ 1 });
    for (QAction* a : { m->actDrawingInfo, m->actFitInWindow, m->actZoomInOut, m->actRotateDrawing, m->actAddArrow })
        EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());
    EXPECT_TRUE(m->atbAnnotate->isEnabled());

    // The missing file must be asked about once, not once per signal, and must not reach the
    // viewer: loads still holds just drawing 1.
    click(2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(viewer.loads, std::vector<int>{ 1 });
    EXPECT_TRUE(m->atbAnnotate->isEnabled());
}

TEST_F(Manager, HideAllAsksAndKeepsDrawingsWithTakeoffs)
{
    auto m = make(5);
    m->SetCellCount(0, 4);
    m->SetCellCount(3, 1);
    m->show();
    // A refused question changes nothing but is still logged, hence the two messages after the
    // second trigger.
    answer = mrNo;
    m->actDeleteAll->trigger();
    EXPECT_FALSE(m->DrawingList().getHidden(1));
    answer = mrYes;
    m->actDeleteAll->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "Hide All|This action will check (hide) all shown drawings. Do you want to hide all drawings?");
    // Drawings 0 and 3 have takeoffs and stay shown; 1, 2 and 4 become hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m->DrawingList().getHidden(i), i != 0 && i != 3) << i;
    m->actUndeleteAll->trigger();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(m->DrawingList().getHidden(i)) << i;
}

TEST_F(Manager, LoadGivesNewDrawingsTheProjectDefaultsAndShowsTheFirst)
{
    auto m = make(4);
    m->SetDefaultUnits(2);
    m->SetDefaultLengthRounding(2);
    m->SetDefaultRoundUp(true);
    m->SetUseDualScaleDefault(true);
    m->SetDualScaleDefault(false);
    m->SetDefaultCADBonW(false);
    // The handler stands in for the caller and adds entries 4 and 5 without setting their cell
    // counts. The dialog has to notice the new entries, give them the defaults above, and show the
    // first one, 4, rather than the last.
    m->OnOpenDrawing = [&](TSender) {
        m->setDrawingInfo(4, entry(QStringLiteral("n4.tif"), false));
        m->setDrawingInfo(5, entry(QStringLiteral("n5.tif"), false));
    };
    m->show();
    m->actOpenDrawing->trigger();
    EXPECT_EQ(m->GetCellCount(4), 0);
    EXPECT_EQ(m->GetCellCount(5), 0);
    EXPECT_EQ(m->DrawingIndex(), 4);
    EXPECT_EQ(m->LastDrawing(), 4);
    EXPECT_EQ(m->CurrentRow(), 4);
    for (int i : { 4, 5 }) {
        const QStringList fields = m->getDrawingInfo(i).section(QStringLiteral("\r\n"), 0, 0).split(u',');
        TKroDrawingListOS& list = m->DrawingList();
        // The getters below read the list's current drawing, so it has to be moved first.
        list.SetDrawingNo(i);
        EXPECT_EQ(list.GetUnits(), 2) << i;
        EXPECT_EQ(list.GetRounding(), 2) << i;
        EXPECT_TRUE(list.GetRoundUp()) << i;
        EXPECT_FALSE(list.DualScale()) << i;
        EXPECT_FALSE(list.WhiteBackground_Dwg()) << i;
    }
}

TEST_F(Manager, FactorLabelsAndDescriptionEdits)
{
    auto m = make(2);
    TKroDrawingEntry e;
    e.FileName = QStringLiteral("plan.dxf");
    e.Page = 1;
    e.PathIdx = 0;
    e.Factor = 24000;
    e.Units = 1;
    e.Scale = QStringLiteral("1/4\" = 1'");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(dir.filePath(QStringLiteral("plan.dxf"))).open(QIODevice::WriteOnly);
    m->setDrawingInfo(2, MakeDrawingEntryLine(e, 0) + QStringLiteral("\r\n"));
    m->SetCellCount(2, 0);
    m->show();
    m->pager->setCurrentIndex(1);
    m->SetDrawingIndex(2);
    EXPECT_EQ(m->lblFactor->text(), "Factor: 20.0000");
    EXPECT_EQ(m->lblScale->text(), "Scale: 1/4\" = 1'");
    // Changing units converts the displayed factor by 0.3048, the metres in a foot: 20.0000 x
    // 0.3048 = 6.0960.
    m->bgUnits_Dwg->button(2)->click();
    EXPECT_EQ(m->lblFactor->text(), "Factor: 6.0960");

    m->SetDrawingIndex(1);
    m->edDescription->setFocus();
    // Commas separate the fields of an entry line, so a description must not contain one. Pasted
    // commas are dropped silently, while a typed comma is dropped with a message: "abc" plus "d,e"
    // gives "abcde" and one message.
    QApplication::clipboard()->setText(QStringLiteral("a,b,c"));
    m->edDescription->paste();
    EXPECT_EQ(m->edDescription->text(), "abc");
    EXPECT_TRUE(messages.isEmpty());
    QTest::keyClicks(m->edDescription, QStringLiteral("d,e"));
    EXPECT_EQ(m->edDescription->text(), "abcde");
    EXPECT_EQ(messages, QStringList{ "Description|Commas are not allowed in the description." });
    EXPECT_EQ(m->DrawingList().getDescription(1), "abcde");
    EXPECT_EQ(m->DrawingList().getDescription(0), "");
}

TEST_F(Manager, MultiRowEditsReachEverySelectedDrawingAndTheDescriptionOnlyTheShownOne)
{
    auto m = make(4);
    m->show();
    m->pager->setCurrentIndex(1);
    // Row 3 and then Ctrl+clicks on 2 and 1 leave three rows selected with row 1 current. Row 0
    // stays out as the control.
    m->SelectRow(3);
    for (int row : { 2, 1 })
        QTest::mouseClick(m->lbDrawings->viewport(), Qt::LeftButton, Qt::ControlModifier,
            m->lbDrawings->visualItemRect(m->lbDrawings->item(row)).center());
    ASSERT_EQ(m->SelectedRows().size(), 3u);
    m->cbRoundUp_Dwg->click();
    TKroDrawingListOS& list = m->DrawingList();
    // Applying the edit visits several drawings, but the current one must be 1 again afterwards.
    // The file names are compared to show that no entry was written over another.
    EXPECT_EQ(m->CurrentRow(), 1);
    EXPECT_EQ(list.DrawingNo(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m->getDrawingInfo(i).section(u',', 0, 0), QStringLiteral("d%1.tif").arg(i));
    list.SetDrawingNo(0);
    EXPECT_FALSE(list.GetRoundUp());
    list.SetDrawingNo(2);
    EXPECT_TRUE(list.GetRoundUp());
    list.SetDrawingNo(3);
    EXPECT_TRUE(list.GetRoundUp());
    list.SetDrawingNo(1);
    EXPECT_TRUE(list.GetRoundUp());
    // Several rows selected: no annotation action, no "Rotate...".
    EXPECT_FALSE(m->actAddArrow->isEnabled());
    EXPECT_FALSE(m->actRotateDrawing->isEnabled());
    // Unlike the round-up box, the description goes to the shown drawing 1 alone, even with three
    // rows selected.
    QTest::keyClicks(m->edDescription, QStringLiteral("x"));
    EXPECT_EQ(list.getDescription(1), "x");
    EXPECT_EQ(list.getDescription(3), "");
    m->SelectRow(1);
    EXPECT_TRUE(m->actAddArrow->isEnabled());
    EXPECT_TRUE(m->actRotateDrawing->isEnabled());
}

TEST_F(Manager, AFailedLoadKeepsNoAnnotationsOfTheDrawingBefore)
{
    auto m = make(0);
    m->setDrawingInfo(0, entry(QStringLiteral("a.tif"), false, QStringLiteral("A,1,daAnnotateStart")));
    m->setDrawingInfo(1, entry(QStringLiteral("b.tif"), false));
    m->SetCellCount(0, 0);
    m->SetCellCount(1, 0);
    m->SetDrawingIndex(0);
    m->show();
    TArrowInfo arrow;
    arrow.PointList = { { 0, 0 }, { 5, 5 } };
    m->Annotation1.AddArrow(arrow);
    // The text is captured before the row changes, because the switch must store it under drawing
    // 0 and then empty Annotation1, even though loading drawing 1 fails.
    const QString notes = m->Annotation1.Text();
    viewer.fail = true;
    m->SelectRow(1);
    EXPECT_EQ(m->LastDrawing(), -1);
    EXPECT_EQ(m->Annotation1.Count(), 0);
    EXPECT_EQ(m->DrawingList().getDrawingComments(0), notes);
    // Going back and closing are further moments at which annotations are stored; drawing 1 must
    // still end up without comments. The viewer is still failing here, so drawing 0 does not load
    // either.
    m->SelectRow(0);
    m->done(1);
    EXPECT_TRUE(m->DrawingList().getDrawingComments(1).isEmpty());
}

TEST_F(Manager, DwgEntriesAreKeptAndSaidToBeUnsupported)
{
    auto m = make(0);
    TKroDrawingEntry e;
    e.FileName = QStringLiteral("house.dwg");
    e.Page = 1;
    e.PathIdx = 0;
    e.Factor = 48;
    // The file exists, so the panel shown below is due to the file type and not to a missing file.
    QFile(dir.filePath(QStringLiteral("house.dwg"))).open(QIODevice::WriteOnly);
    const QString line = MakeDrawingEntryLine(e, 0) + QStringLiteral("\r\n");
    m->setDrawingInfo(0, line);
    m->SetCellCount(0, 0);
    // Taken from the list after storing, so the final comparison shows that opening and closing
    // the dialog leaves the entry unchanged.
    const QString stored = m->getDrawingInfo(0);
    m->SetDrawingIndex(0);
    m->show();
    EXPECT_EQ(m->pnlViewer->currentWidget(), m->pnlNoFile);
    EXPECT_TRUE(m->pnlNoFile->text().contains(QStringLiteral("not supported")));
    EXPECT_TRUE(viewer.loads.empty());
    m->done(1);
    EXPECT_EQ(m->getDrawingInfo(0), stored);
}

TEST_F(Manager, CancelGivesTwoAndOkOne)
{
    auto m = make(1);
    m->show();
    m->actCancel->trigger();
    // Cancel gives 2, which is not QDialog::Rejected (0), so a caller must not test for that
    // value. OK gives 1, the same as QDialog::Accepted.
    EXPECT_EQ(m->result(), 2);
    auto n = make(1);
    n->show();
    n->actOK->trigger();
    EXPECT_EQ(n->result(), 1);
}

TEST_F(Manager, PageCaptionsAndFileButtonFollowTheStyle)
{
    auto m = make(0);
    struct Case {
        int style;
        const char* file;
        const char* drawings;
        QColor color;
    };
    // Capitals and colour vary independently: style 20 shares the capitals of 18 but the colour of
    // 13.
    for (const Case& c : { Case{ 13, "File", "Drawings", QColor(0, 114, 198) },
             Case{ 18, "FILE", "DRAWINGS", QColor(33, 115, 70) }, Case{ 20, "FILE", "DRAWINGS", QColor(0, 114, 198) } }) {
        m->SetStyle(c.style);
        EXPECT_EQ(m->btnFile->text(), QString::fromLatin1(c.file)) << c.style;
        EXPECT_EQ(m->pager->tabText(1), QString::fromLatin1(c.drawings)) << c.style;
        EXPECT_EQ(m->FileButtonColor(), c.color) << c.style;
    }
}

TEST_F(Manager, HelpModeOnThePropertyPanelChangesNoDrawing)
{
    for (const char* page : { "6070.html", "6560.html" })
        QFile(dir.filePath(QString::fromLatin1(page))).open(QIODevice::WriteOnly);
    QStringList opened;
    HelpSystem::setOpener([&](const QUrl& url) {
        opened << url.fileName();
        return true;
    });
    // With hidden drawings left out, hiding one would shorten the list, so the row count reveals
    // whether a help click took effect even briefly.
    writeIni(QStringLiteral("[Drawing Manager]\r\nShow All Drawings=0\r\n"));
    auto m = make(3);
    m->SetHelpFile(dir.path());
    m->show();
    m->pager->setCurrentIndex(1);
    m->SelectRow(1);
    const QString before = m->getDrawingInfo(1);
    m->SetHelpMode(true);
    m->cbHidden->click();
    // Help mode ends with the click it answers, so it is switched on again for the second control.
    m->SetHelpMode(true);
    m->cbRoundUp_Dwg->click();
    EXPECT_EQ(opened, QStringList({ "6070.html", "6560.html" }));
    EXPECT_FALSE(m->cbHidden->isChecked());
    EXPECT_EQ(m->getDrawingInfo(1), before);
    EXPECT_EQ(m->lbDrawings->count(), 3);
    // The same click outside help mode does hide drawing 1, and the list drops from 3 rows to 2.
    m->cbHidden->click();
    EXPECT_TRUE(m->DrawingList().getHidden(1));
    EXPECT_EQ(m->lbDrawings->count(), 2);
    HelpSystem::setOpener(nullptr);
}

TEST_F(Manager, AMissingDrawingIsLocatedAndRepointed)
{
    auto m = make(2);
    QFile::remove(dir.filePath(QStringLiteral("d1.tif")));
    QDir(dir.path()).mkdir(QStringLiteral("moved"));
    const QString moved = dir.filePath(QStringLiteral("moved/d1.tif"));
    const QString renamed = dir.filePath(QStringLiteral("moved/plan.tif"));
    for (const QString& f : { moved, renamed }) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList asked;
    bool lookFor = false;
    QString chosen;
    int update = 0;
    m->AskMissingFile = [&](const QString& file) {
        asked << QFileInfo(file).fileName();
        return lookFor;
    };
    // Stands in for the file dialog: an empty choice reports 0, and a path reports 1 and replaces
    // the file name.
    m->OnBrowseDrawingFile = [&](QString& file, int& page, int& result, bool single, bool manager, TSender) {
        EXPECT_TRUE(single && manager);
        EXPECT_EQ(page, 1);
        file = chosen;
        result = chosen.isEmpty() ? 0 : 1;
    };
    QList<bool> allowAll;
    m->AskUpdateLocation = [&](bool all) {
        allowAll << all;
        return update;
    };
    m->show();
    m->pager->setCurrentIndex(1);

    // Not looked for: the panel says so and nothing is shown.
    m->SelectRow(1);
    EXPECT_EQ(m->LastDrawing(), -1);
    EXPECT_EQ(m->pnlViewer->currentWidget(), m->pnlNoFile);
    EXPECT_TRUE(m->pnlNoFile->text().startsWith(QStringLiteral("File Does Not Exist")));

    // The same name in another folder: asked where to update, then shown from there.
    lookFor = true;
    chosen = moved;
    // Row 1 is already current, so the selection has to leave it and return before the dialog
    // looks for the file again.
    m->SelectRow(0);
    m->SelectRow(1);
    EXPECT_EQ(allowAll, QList<bool>{ true });
    EXPECT_EQ(m->LastDrawing(), 1);
    EXPECT_EQ(m->DrawingList().getDrawingAndPath(1), moved);
    // Both drawings started in the same folder. Answer 0 moves drawing 1 alone, so the shared path
    // must stay as it was for drawing 0.
    EXPECT_EQ(m->DrawingList().getDrawingAndPath(0), dir.filePath(QStringLiteral("d0.tif")));

    // Another name: re-pointed without the question.
    QFile::remove(moved);
    chosen = renamed;
    m->SelectRow(0);
    m->SelectRow(1);
    // The count stays at 1 from the earlier step, which shows that a different file name skips the
    // location question.
    EXPECT_EQ(allowAll.size(), 1);
    EXPECT_EQ(m->DrawingList().getDrawingAndPath(1), renamed);
    EXPECT_EQ(m->lbDrawings->item(1)->text(), "plan.tif, Page 1");
    EXPECT_EQ(asked, QStringList({ "d1.tif", "d1.tif", "d1.tif" }));
}

namespace {

// Records the tools the manager gives the viewer.
class ToolViewer : public FakeViewer {
public:
    // One element per call, in order, so back() is the state the viewer was last told to take.
    std::vector<std::array<int, 4>> tools;
    std::vector<bool> rectangles;
    int fits = 0;
    void SetMouseTools(int a, int b, int c, int d) override { tools.push_back({ a, b, c, d }); }
    void SetZoomRectangle(bool on) override { rectangles.push_back(on); }
    void FitToWindow() override { ++fits; }
};

} // namespace

TEST_F(Manager, ZoomToolsExcludeEachOtherAndSetTheViewersTools)
{
    // Declared before the dialog, so it is destroyed after it; the dialog keeps a pointer to it.
    ToolViewer tools;
    auto m = make(2);
    m->SetViewerSeam(&tools);
    m->show();
    m->pager->setCurrentIndex(1);
    m->SetDrawingIndex(1);
    // Triggering a disabled action does nothing, so the checks below would mean little if this did
    // not hold.
    ASSERT_TRUE(m->actPan->isEnabled());
    m->actPan->trigger();
    EXPECT_TRUE(m->actPan->isChecked());
    EXPECT_EQ(m->MouseAction(), osm_Pan);
    ASSERT_FALSE(tools.tools.empty());
    EXPECT_EQ(tools.tools.back(), (std::array<int, 4>{ 3, 3, 3, 3 }));
    m->actZoomSel->trigger();
    EXPECT_FALSE(m->actPan->isChecked());
    EXPECT_TRUE(m->actZoomSel->isChecked());
    EXPECT_EQ(m->MouseAction(), osm_ZoomSel);
    EXPECT_EQ(tools.tools.back(), (std::array<int, 4>{ 2, 2, 2, 2 }));
    EXPECT_EQ(tools.rectangles.back(), true);
    // Fitting is a single step, not a mode: it clears the active zoom tool, restores the default
    // set { 0, 1, 3, 1 }, turns the rectangle off and fits exactly once.
    m->actFitInWindow->trigger();
    EXPECT_FALSE(m->actZoomSel->isChecked());
    EXPECT_EQ(m->MouseAction(), osm_None);
    EXPECT_EQ(tools.tools.back(), (std::array<int, 4>{ 0, 1, 3, 1 }));
    EXPECT_EQ(tools.rectangles.back(), false);
    EXPECT_EQ(tools.fits, 1);
}
