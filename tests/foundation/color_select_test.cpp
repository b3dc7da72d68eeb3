/*
 * Drives the colour picker from its plain functions up to its dialogs: name lookup, HSV
 * conversion, the standard colour grid and the close-colour search first, then whole dialogs and
 * the lookup edit field. A dialog test registers a callback with whenModal, then opens the dialog
 * with a call that blocks, and the callback clicks the real widgets and finally closes it. The
 * fixture records the component's messages in a list instead of showing them, so tests can check
 * which selections spoke up. Settings go to an INI file in a temporary folder, which is how one
 * test passes saved colours from one component to another.
 */
#include "foundation/adv_color_lookup.h"
#include "foundation/color_names.h"
#include "foundation/frm_close_colors.h"
#include "foundation/hsv_library.h"
#include "foundation/screen_info.h"
#include "foundation/select_color_dlg.h"
#include "platform/core/ini_file.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zorvex;

namespace {

// One message raised by the component, kept in the order it came so that a test can count the
// messages and compare their wording.
struct Said {
    QString caption;
    QString text;
};

// Shared setup for tests that open the dialog. The screen is fixed at 1920 by 1080 and 96 DPI, so
// the pixel positions and heights used below do not depend on the machine.
class ColorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        iniPath = dir.filePath(QStringLiteral("Zorvex.ini"));
        component.SetINIFile(iniPath);
        component.SetINISection(QStringLiteral("Select Color Dialog"));
        // Answers a message at once with mrOk. The dialog under test can then go on without
        // another box that somebody would have to close.
        component.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                       TMsgDlgBtn, int& result, TSender) {
            said.push_back({ caption, text });
            result = mrOk;
        };
    }
    // The override is static and outlives the fixture, so it has to be cleared or later tests
    // would run with this screen.
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // Runs the dialog, acting on it once it shows.
    bool run(std::function<void(Tdlg_SelectColor*)> act)
    {
        // The callback must be registered before Execute, which returns only after the dialog has
        // closed. For the same reason act has to end by pressing a button. The cast is unchecked,
        // so the first modal window to appear must be the colour dialog.
        test::whenModal([act](QWidget* box) { act(static_cast<Tdlg_SelectColor*>(box)); });
        return component.Execute();
    }

    QTemporaryDir dir;
    QString iniPath;
    TSelectColorDlg component;
    std::vector<Said> said;
    test::ModalWatchdog watchdog;
};

} // namespace

TEST(ColorNames, NamesAndColours)
{
    // A TColor keeps red in its low byte, so 255 is pure red. fromHtmlRgb takes the opposite
    // order, 0xRRGGBB.
    EXPECT_EQ(ColorToName(255), "Red");
    // A colour without a name in the table gets a text made from its three components.
    EXPECT_EQ(ColorToName(RGB(1, 2, 3)), "RGB: 1, 2, 3");
    EXPECT_EQ(NameToColor(QStringLiteral("alice blue")), fromHtmlRgb(0xF0F8FF));
    // The value for an unknown name is above 0xFFFFFF, so it cannot be mistaken for a plain RGB
    // colour.
    EXPECT_EQ(NameToColor(QStringLiteral("Not A Colour")), TColor(536870911));
    // Name and colour must convert back and forth without loss for a colour that is in the table.
    EXPECT_EQ(NameToColor(ColorToName(fromHtmlRgb(0x6495ED))), fromHtmlRgb(0x6495ED));
}

TEST(HSVLibrary, ConvertsBetweenHSVAndRGB)
{
    using namespace HSVLibrary;
    // Hue is in degrees, saturation and value run from 0 to 255. Hue 360 wraps to 0, and with
    // saturation 0 the hue has no effect, so 90, 0, 200 is a plain grey. At hue 30 green is
    // halfway up: 255 * 30 / 60 = 127.5, which rounds to 128.
    const struct {
        int h, s, v;
        TRGBTriple rgb;
    } cases[] = {
        { 0, 255, 255, MakeRGBTriple(255, 0, 0) },
        { 120, 255, 255, MakeRGBTriple(0, 255, 0) },
        { 240, 255, 255, MakeRGBTriple(0, 0, 255) },
        { 360, 255, 255, MakeRGBTriple(255, 0, 0) },
        { 90, 0, 200, MakeRGBTriple(200, 200, 200) },
        { 30, 255, 255, MakeRGBTriple(255, 128, 0) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HSVToRGBTriple(c.h, c.s, c.v), c.rgb) << c.h << "," << c.s << "," << c.v;
    int h = 0, s = 0, v = 0;
    // This number has red in the high byte, unlike a TColor. Red 255, green 128 and blue 0 give 60
    // * 128 / 255 = 30.1, so hue 30.
    RGBToHSV(0xFF8000, h, s, v);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(s, 255);
    EXPECT_EQ(v, 255);
    // Half a step of the multiply-divide rounds away from zero: Δ = 1, V = 6 gives S 43.
    RGBToHSV(0x060505, h, s, v);
    EXPECT_EQ(s, 43);
    EXPECT_EQ(ColorToRGBTriple(RGB(1, 2, 3)), MakeRGBTriple(1, 2, 3));
}

TEST(HSVLibrary, TheWheelHasRedAtTheRightAndHue90AtTheTop)
{
    // An odd size gives the wheel an exact centre pixel: with 129 the centre is 64 and the rim
    // lies at 0 and 128. The last argument fills the area outside the circle, such as the corner
    // (0, 0), which is about 90 pixels from the centre.
    const QImage wheel = HSVLibrary::CreateHueSatWheel(129, 255, RGB(10, 20, 30));
    EXPECT_EQ(wheel.pixelColor(128, 64), QColor(255, 0, 0));
    EXPECT_EQ(wheel.pixelColor(64, 64), QColor(255, 255, 255)) << "no saturation at the centre";
    EXPECT_EQ(wheel.pixelColor(64, 0), QColor(128, 255, 0)) << "hue 90 at the top";
    EXPECT_EQ(wheel.pixelColor(0, 64), QColor(0, 255, 255)) << "hue 180 at the left";
    EXPECT_EQ(wheel.pixelColor(0, 0), QColor(10, 20, 30));
    const QImage gradient = HSVLibrary::CreateValueGradient(128, 2);
    EXPECT_EQ(gradient.pixelColor(0, 1), QColor(0, 0, 0));
    // 127 * 255 / 128 is 253, so the last of the 128 columns stays just short of full white.
    EXPECT_EQ(gradient.pixelColor(127, 0), QColor(253, 253, 253));
}

TEST(StandardColors, TheGridShowsTheTableColumnByColumn)
{
    // StandardColorIndexAt takes column, then row, and gives an index into StandardColors. For a
    // cell outside the grid it gives -1, which must be ruled out before the cast to size_t, where
    // it would become a huge index.
    EXPECT_STREQ(StandardColors[std::size_t(StandardColorIndexAt(5, 2))].Name, "Red");
    EXPECT_STREQ(StandardColors[std::size_t(StandardColorIndexAt(2, 1))].Name, "Auqamarine");
    EXPECT_STREQ(StandardColors[std::size_t(StandardColorIndexAt(6, 3))].Name, "Fuschia");
    EXPECT_EQ(StandardColors[std::size_t(StandardColorIndexAt(1, 4))].Color, fromHtmlRgb(0xC0DCC0));
    EXPECT_EQ(StandardColorIndexAt(8, 0), -1);
}

TEST(CloseColors, AtMostSixNearestFirstWithinSixtyThree)
{
    EXPECT_TRUE(FindCloseColors(RGB(88, 248, 88)).empty());
    const std::vector<TCloseColor> red = FindCloseColors(RGB(250, 10, 10));
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].ColorName, "Red");
    // The distance is the sum of the component differences: from (250, 10, 10) to (255, 0, 0) that
    // is 5 + 10 + 10 = 25.
    EXPECT_EQ(red[0].Distance, 25);
    const std::vector<TCloseColor> grey = FindCloseColors(RGB(128, 128, 128));
    ASSERT_LE(grey.size(), 6u);
    ASSERT_FALSE(grey.empty());
    // Neighbours may be equally far away, so the order is checked with "less or equal".
    for (std::size_t i = 1; i < grey.size(); ++i)
        EXPECT_LE(grey[i - 1].Distance, grey[i].Distance);
    // A named colour counts as close to itself, and its distance of 0 puts it first.
    EXPECT_EQ(grey[0].Distance, 0);
}

TEST_F(ColorDialog, PureRedOnTheWheelSelectsTheStandardRed)
{
    component.Expanded = true;
    component.SelectedColor = RGB(0, 128, 255);
    run([](Tdlg_SelectColor* f) {
        ASSERT_TRUE(f->pnlWheel->isVisible());
        // The wheel's centre is at (72, 72) within the image. 64 pixels to the right is the rim at
        // hue 0, where saturation is full.
        QTest::mouseClick(f->imgWheel, Qt::LeftButton, {}, QPoint(72 + 64, 72));
        EXPECT_EQ(f->SelectedColor(), RGB(255, 0, 0));
        EXPECT_EQ(f->SelectedColorName(), "Red");
        // Column 5, row 2 is the cell that holds Red in the standard grid. A standard colour
        // cannot be added to the additional ones, so the button is off.
        EXPECT_EQ(f->grdStandard->Col(), 5);
        EXPECT_EQ(f->grdStandard->Row(), 2);
        EXPECT_FALSE(f->btnAddAdditional->isEnabled());
        // Outside the circle and with the right button nothing happens.
        QTest::mouseClick(f->imgWheel, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(f->imgWheel, Qt::RightButton, {}, QPoint(72, 72));
        EXPECT_EQ(f->SelectedColorName(), "Red");
        // Straight above the centre is hue 90, where green is highest and red lies midway between
        // green and blue. Being inside the rim, the colour is paler and no longer a standard one,
        // so the add button comes on.
        QTest::mouseClick(f->imgWheel, Qt::LeftButton, {}, QPoint(72, 72 - 40));
        EXPECT_EQ(GetGValue(f->SelectedColor()), 255) << "a pale yellow green above the centre";
        EXPECT_GT(GetRValue(f->SelectedColor()), GetBValue(f->SelectedColor()));
        EXPECT_TRUE(f->btnAddAdditional->isEnabled());
        EXPECT_EQ(f->seGreen->value(), GetGValue(f->SelectedColor()));
        f->btnOK->click();
    });
    // One message in total: the click on red caused it, while the ignored clicks and the unnamed
    // colour caused none.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Select Color");
    EXPECT_EQ(said[0].text, "This color is in the standard color array.");
}

TEST_F(ColorDialog, AFullAdditionalGridCannotTakeMore)
{
    // Makes 128 different colours by letting red run from 0 to 127, each in the stored form of
    // decimal colour number, comma and name.
    QStringList lines;
    for (int i = 0; i < 128; ++i)
        lines << QStringLiteral("%1, Colour %2").arg(RGB(std::uint8_t(i), 7, 9)).arg(i);
    // Without settings the component's colours are the dialog's (stored ones would replace them).
    component.SetINIFile(QString());
    component.AdditionalColors = lines;
    component.Expanded = true;
    run([](Tdlg_SelectColor* f) {
        EXPECT_EQ(f->Additional().size(), 128u);
        // 128 colours in 16 rows means 8 to a row.
        EXPECT_EQ(f->grdAdditional->Rows(), 16);
        // This colour is not among the 128, so the disabled button can only be explained by the
        // full grid and not by a duplicate.
        EXPECT_TRUE(f->TrySelect(RGB(200, 1, 2)));
        EXPECT_FALSE(f->btnAddAdditional->isEnabled());
        f->btnCancel->click();
    });
}

TEST_F(ColorDialog, AdditionalColoursSurviveOkAndAreLostOnCancel)
{
    EXPECT_TRUE(run([](Tdlg_SelectColor* f) {
        f->TrySelect(RGB(1, 2, 3));
        ASSERT_TRUE(f->btnAddAdditional->isEnabled());
        QTest::mouseClick(f->btnAddAdditional, Qt::LeftButton);
        f->btnOK->click();
    }));
    // The stored line begins with the decimal colour number: 1 + 2 * 256 + 3 * 65536 = 197121,
    // followed by the generated name.
    EXPECT_EQ(component.AdditionalColors, QStringList({ QStringLiteral("%1, RGB: 1, 2, 3").arg(RGB(1, 2, 3)) }));
    // "Alternate Colors" holds the number of stored colours. The default of -1 tells a missing key
    // from a stored 0.
    EXPECT_EQ(
        IniFile(iniPath).readInteger(QStringLiteral("Select Color Dialog"), QStringLiteral("Alternate Colors"), -1), 1);

    // A new component on the same INI file shows that the colours come from storage and not from
    // the first component's memory.
    TSelectColorDlg second;
    second.SetINIFile(iniPath);
    second.SetINISection(QStringLiteral("Select Color Dialog"));
    second.AdditionalColors = { QStringLiteral("5, ignored") };
    test::whenModal([](QWidget* box) {
        auto* f = static_cast<Tdlg_SelectColor*>(box);
        ASSERT_EQ(f->Additional().size(), 1u) << "the stored colours replace the component's";
        EXPECT_EQ(f->Additional()[0].Color, RGB(1, 2, 3));
        f->TrySelect(RGB(4, 5, 6));
        f->AddToAdditional();
        EXPECT_EQ(f->Additional().size(), 2u);
        f->btnCancel->click();
    });
    EXPECT_FALSE(second.Execute());
    // The dialog held two colours when it was cancelled, yet the file still counts one.
    EXPECT_EQ(
        IniFile(iniPath).readInteger(QStringLiteral("Select Color Dialog"), QStringLiteral("Alternate Colors"), -1), 1);
}

TEST_F(ColorDialog, DeletingTheLastAdditionalColourMakesTheFirstCellCurrent)
{
    component.SetINIFile(QString());
    component.AdditionalColors = { "1, A", "2, B", "3, C" };
    run([](Tdlg_SelectColor* f) {
        // Cell (2, 0) is the third colour, the last in the list, so deleting it leaves the current
        // cell without a colour.
        QTest::mouseClick(f->grdAdditional, Qt::LeftButton, {}, f->grdAdditional->CellRect(2, 0).center());
        EXPECT_EQ(f->SelectedColorName(), "C");
        QTest::mouseClick(f->btnDeleteAdditional, Qt::LeftButton);
        EXPECT_EQ(f->Additional().size(), 2u);
        EXPECT_EQ(f->grdAdditional->Col(), 0);
        EXPECT_EQ(f->grdAdditional->Row(), 0);
        // The selection went to the first cell and not to the neighbour B, so this second delete
        // removes A and B is left.
        QTest::mouseClick(f->btnDeleteAdditional, Qt::LeftButton);
        EXPECT_EQ(f->AdditionalColors(), QStringList({ "2, B" }));
        f->btnCancel->click();
    });
}

TEST_F(ColorDialog, TheNumberFieldsSelectOnceAfterAShortPause)
{
    component.Expanded = true;
    run([this](Tdlg_SelectColor* f) {
        // The three calls run without returning to the event loop, so the timer cannot fire
        // between them and the old colour is still selected afterwards.
        f->seRed->setValue(12);
        f->seGreen->setValue(34);
        f->seBlue->setValue(56);
        EXPECT_TRUE(f->RGBTimer()->isActive());
        EXPECT_NE(f->SelectedColor(), RGB(12, 34, 56));
        // qWaitFor runs the event loop, which lets the timer fire. The 30000 milliseconds are an
        // upper limit for slow machines and not a fixed delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->SelectedColor() == RGB(12, 34, 56); }, 30000));
        EXPECT_EQ(f->SelectedColorName(), "RGB: 12, 34, 56");
        f->seRed->setValue(255);
        f->seGreen->setValue(0);
        f->seBlue->setValue(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->SelectedColorName() == QStringLiteral("Red"); }, 30000));
        // Red, green and blue were changed one after another, but the pause joined them into one
        // selection and so into one message.
        EXPECT_EQ(said.size(), 1u);
        f->btnOK->click();
    });
}

TEST_F(ColorDialog, CloseColoursOfferTheNearestNamedColours)
{
    component.Expanded = true;
    component.SelectedColor = RGB(88, 248, 88);
    run([this](Tdlg_SelectColor* f) {
        // No named colour is near enough to this green, so the button gives a message instead of
        // opening the list.
        f->TrySelect(RGB(88, 248, 88));
        QTest::mouseClick(f->btnShowClose, Qt::LeftButton);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].text, "No close colors found.");
        f->TrySelect(RGB(250, 10, 10));
        // Registered before the click, because that click opens a second modal dialog inside the
        // first and returns only when it is closed. The list starts on its first entry, the
        // nearest colour, so OK alone takes Red.
        test::whenModal([](QWidget* box) {
            auto* close = static_cast<Tfrm_CloseColors*>(box);
            EXPECT_EQ(close->windowTitle(), "Select Alternate Color");
            EXPECT_EQ(close->ItemIndex(), 0);
            EXPECT_EQ(close->AlternateColorName(), "Red");
            EXPECT_EQ(close->lblSelectedName->text(), "RGB: 250, 10, 10");
            close->btnOK->click();
        });
        QTest::mouseClick(f->btnShowClose, Qt::LeftButton);
        EXPECT_EQ(f->SelectedColor(), RGB(255, 0, 0));
        EXPECT_EQ(said.back().text, "This color is in the standard color array.");
        f->btnOK->click();
    });
}

TEST_F(ColorDialog, TheOpenPanelIsRememberedWithItsHeight)
{
    run([](Tdlg_SelectColor* f) {
        EXPECT_FALSE(f->pnlWheel->isVisible());
        const int closed = f->height();
        QTest::mouseClick(f->btnMoreColors, Qt::LeftButton);
        EXPECT_TRUE(f->pnlWheel->isVisible());
        // The open panel adds 200 pixels at the fixture's 96 DPI.
        EXPECT_EQ(f->height(), closed + 200);
        f->btnOK->click();
    });
    // On OK the panel's state goes back to the component and also into the INI file.
    EXPECT_TRUE(component.Expanded);
    EXPECT_TRUE(
        IniFile(iniPath).readBool(QStringLiteral("Select Color Dialog"), QStringLiteral("Was Expanded"), false));
    // Lives outside the callbacks, so the height measured in the second dialog can be compared
    // with the third one after it opens closed.
    int openHeight = 0;
    run([&](Tdlg_SelectColor* f) {
        EXPECT_TRUE(f->pnlWheel->isVisible());
        openHeight = f->height();
        QTest::mouseClick(f->btnMoreColors, Qt::LeftButton);
        EXPECT_EQ(f->height(), openHeight - 200);
        f->btnOK->click();
    });
    EXPECT_FALSE(component.Expanded);
    run([&](Tdlg_SelectColor* f) {
        EXPECT_FALSE(f->pnlWheel->isVisible());
        EXPECT_EQ(f->height(), openHeight - 200);
        f->btnCancel->click();
    });
}

TEST(ColorLookup, TypedNamesSelectAndLeavingShowsTheName)
{
    TKroAdvColorLookup lookup;
    int changes = 0, exits = 0;
    lookup.OnChange = [&](TSender) { ++changes; };
    lookup.OnExit = [&](TSender) { ++exits; };
    lookup.SetSelection(255, QString());
    EXPECT_EQ(lookup.text(), "Red");
    EXPECT_EQ(changes, 0) << "SetSelection does no change handling";
    lookup.setText(QStringLiteral("alice blue"));
    EXPECT_EQ(lookup.SelectedColor(), fromHtmlRgb(0xF0F8FF));
    EXPECT_EQ(lookup.text(), "Alice Blue") << "a found name takes the table's spelling at once";
    EXPECT_EQ(lookup.SelectedColorName(), "Alice Blue");
    // Text that matches no name leaves the last found colour selected while the typed letters stay
    // as they are.
    lookup.setText(QStringLiteral("alice bl"));
    EXPECT_EQ(lookup.text(), "alice bl");
    EXPECT_EQ(lookup.SelectedColor(), fromHtmlRgb(0xF0F8FF));
    // One change for each setText, even though the second left the colour alone. Putting in the
    // table's spelling did not count as another.
    EXPECT_EQ(changes, 2);
    QFocusEvent out(QEvent::FocusOut);
    // Sent straight to the widget, so the test needs no real keyboard focus. Leaving the field
    // replaces the unfinished text with the name of the selected colour.
    QApplication::sendEvent(&lookup, &out);
    EXPECT_EQ(lookup.text(), "Alice Blue");
    EXPECT_EQ(exits, 1);
}

TEST(ColorLookup, ANameTypedKeyByKeyBecomesTheTablesName)
{
    TKroAdvColorLookup lookup;
    lookup.SetSelection(255, QString());
    QStringList seen;
    lookup.OnChange = [&](TSender) { seen << lookup.text(); };
    // With the old text selected, the first key replaces "Red" instead of adding to it.
    lookup.selectAll();
    QTest::keyClicks(&lookup, QStringLiteral("dark RED"));
    EXPECT_EQ(lookup.text(), "Dark Red");
    EXPECT_EQ(lookup.SelectedColor(), NameToColor(QStringLiteral("Dark Red")));
    // One change per key; the owner sees the table's spelling as soon as the name is whole.
    ASSERT_EQ(seen.size(), 8);
    EXPECT_EQ(seen.back(), "Dark Red");
    // A name that begins a longer one: typing goes on after it.
    lookup.selectAll();
    QTest::keyClicks(&lookup, QStringLiteral("orange red"));
    // Four keys follow "orange", so the fifth entry from the end is the text after its last
    // letter. The spelling was corrected there, and the cursor must stay at the end for " red" to
    // be added correctly.
    EXPECT_EQ(seen[seen.size() - 5], "Orange");
    EXPECT_EQ(lookup.text(), "Orange Red");
    EXPECT_EQ(lookup.SelectedColor(), fromHtmlRgb(0xFF4500));
}

TEST_F(ColorDialog, ALookupsPickTellsTheOwnerOnlyWhenTheColourChanged)
{
    TKroAdvColorLookup lookup;
    lookup.SetSelectColorDialog(&component);
    lookup.SetSelection(255, QString());
    QList<TColor> heard;
    lookup.OnChange = [&](TSender) { heard << lookup.SelectedColor(); };
    // Opens the dialog through the lookup's own button, clicks one standard cell and closes with
    // OK or Cancel. The inner callback copies its values and must be registered before the click,
    // which blocks.
    const auto pick = [&](int col, int row, bool ok) {
        test::whenModal([=](QWidget* box) {
            auto* f = static_cast<Tdlg_SelectColor*>(box);
            QTest::mouseClick(f->grdStandard, Qt::LeftButton, {}, f->grdStandard->CellRect(col, row).center());
            (ok ? f->btnOK : f->btnCancel)->click();
        });
        QTest::mouseClick(lookup.findChild<QToolButton*>(), Qt::LeftButton);
    };
    lookup.show();
    pick(3, 1, true); // Blue
    ASSERT_EQ(heard, QList<TColor>({ fromHtmlRgb(0x0000FF) }));
    EXPECT_EQ(lookup.text(), "Blue");
    EXPECT_EQ(lookup.SelectedColorName(), "Blue");
    pick(5, 2, false); // Red, cancelled
    // Blue again is the real check on the cancel: had the cancelled Red been taken over, this pick
    // would be a change and be heard.
    pick(3, 1, true); // Blue again
    EXPECT_EQ(heard.size(), 1) << "a cancelled dialog or the same colour tells nothing";
    EXPECT_EQ(lookup.SelectedColor(), fromHtmlRgb(0x0000FF));
}

TEST(ColorLookup, TheOwnersButtonHandlerReplacesTheDialogAndAFreedDialogIsForgotten)
{
    TKroAdvColorLookup lookup;
    // Held by pointer so that the dialog can be destroyed while the lookup that refers to it lives
    // on.
    auto dialog = std::make_unique<TSelectColorDlg>();
    lookup.SetSelectColorDialog(dialog.get());
    EXPECT_EQ(lookup.SelectColorDialog(), dialog.get());
    int clicks = 0;
    lookup.OnButtonClick = [&](TSender) { ++clicks; };
    // No modal callback is registered here, so the test relies on the handler running in place of
    // the dialog.
    lookup.ButtonClick();
    EXPECT_EQ(clicks, 1);
    dialog.reset();
    EXPECT_EQ(lookup.SelectColorDialog(), nullptr);
    lookup.OnButtonClick = nullptr;
    // With neither handler nor dialog, the click must simply return.
    lookup.ButtonClick();
}
