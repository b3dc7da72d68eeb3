/*
 * Checks the dialogs that set a drawing's scale and the prompt that offers to save it: what they
 * calculate, which controls they show and what they return. Calculations are tested by setting box
 * texts on a dialog that is never shown. Visibility, keys and buttons need a running dialog, so
 * those tests queue their steps first and then call exec, which blocks until a step closes the
 * dialog.
 */
#include "takeoff_windows/dlg_adv_get_factor.h"
#include "takeoff_windows/dlg_adv_get_factor_cad.h"
#include "takeoff_windows/dlg_adv_save_drawing.h"
#include "takeoff_windows/dlg_adv_scale_dist.h"

#include "foundation/screen_info.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace zorvex;

namespace {

class ScaleDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        // The C locale fixes the decimal point, on which the expected texts and the refusal of
        // "12,5" depend.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }
    test::ModalWatchdog watchdog;
};

TEST_F(ScaleDialogs, FactorFromInchesAndFeetWithTheFractionCalculator)
{
    TdlgAdvGetFactor dialog;
    // The factor is feet times 12 over inches, so one inch to one foot starts at 12.
    dialog.SetUnits(1);
    EXPECT_EQ(dialog.numFactor->text(), QStringLiteral("12.0000"));
    EXPECT_EQ(dialog.lblInches->text(), QStringLiteral("in"));
    EXPECT_EQ(dialog.lblFeet->text(), QStringLiteral("ft"));
    dialog.numDenominator->setText(QStringLiteral("8"));
    // The inches box shows an eighth rounded; the factor uses it whole.
    EXPECT_EQ(dialog.numInches->text(), QStringLiteral("0.13"));
    // 12 / 0.125 is 96; working from the rounded 0.13 would give about 92.3.
    EXPECT_EQ(dialog.numFactor->text(), QStringLiteral("96.0000"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 96);

    dialog.numInches->setText(QStringLiteral("0.25"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 48);
    // Zero inches cannot be divided by, so the last good factor of 48 stays, even when the feet
    // change after it.
    dialog.numInches->setText(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 48);
    dialog.numFeet->setText(QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 48);
    // A zero denominator is ignored and leaves the inches box as it was.
    dialog.numDenominator->setText(QStringLiteral("0"));
    EXPECT_EQ(dialog.numInches->text(), QStringLiteral("0"));
    dialog.numFactor->setText(QStringLiteral("123.5"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 123.5);
}

TEST_F(ScaleDialogs, MetricFactorFromCentimetresAndMetres)
{
    TdlgAdvGetFactor dialog;
    dialog.SetUnits(2);
    EXPECT_EQ(dialog.lblInches->text(), QStringLiteral("cm"));
    EXPECT_EQ(dialog.lblFeet->text(), QStringLiteral("m"));
    // In metric units the factor is metres times 100 over centimetres, so 2 cm to 1 m gives 50.
    EXPECT_DOUBLE_EQ(dialog.Factor(), 100);
    dialog.numInches->setText(QStringLiteral("1"));
    dialog.numFeet->setText(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 100);
    dialog.numInches->setText(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(dialog.Factor(), 50);
}

TEST_F(ScaleDialogs, TheCADFactorDialogTakesFractions)
{
    TdlgAdvGetFactor factor;
    // Each dialog has an ini section of its own, so the settings of one do not overwrite those of
    // the other.
    EXPECT_EQ(factor.INISection(), QStringLiteral("Scale Factor Dialog"));
    TdlgAdvGetFactorCAD cad;
    EXPECT_EQ(cad.INISection(), QStringLiteral("CAD Scale Factor Dialog"));
    EXPECT_EQ(cad.numFactor->text(), QStringLiteral("0.0000"));
    cad.numFactor->setText(QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(cad.Factor(), 0.5);
}

TEST_F(ScaleDialogs, EnterAfterTheTypedFactorPressesOk)
{
    TdlgAdvGetFactor plain;
    plain.SetUnits(1);
    TdlgAdvGetFactorCAD cad;
    // The CAD dialog has no scale group, so its third entry is null and the first half of the key
    // test is skipped.
    const struct {
        TdlgAdvBaseNP* dialog;
        TKroAdvNumberBox* factor;
        TKroAdvNumberBox* other;
    } cases[] = { { &plain, plain.numFactor, plain.numInches }, { &cad, cad.numFactor, nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        EXPECT_TRUE(c.dialog->btnOK->isDefault());
        EXPECT_FALSE(c.dialog->btnCancel->isDefault());
        int result = -1;
        QTimer::singleShot(0, c.dialog, [&] {
            // Enter in a box of the scale group only works the factor out.
            if (c.other) {
                c.other->setFocus();
                QTest::keyClick(c.other, Qt::Key_Return);
                EXPECT_TRUE(c.dialog->isVisible());
                c.factor->setFocus();
            }
            // Selecting the old text makes the typed digits replace it; otherwise 64 would be
            // inserted into the number already there.
            c.factor->selectAll();
            QTest::keyClicks(c.factor, QStringLiteral("64"));
            QTest::keyClick(c.factor, Qt::Key_Return);
        });
        result = c.dialog->exec();
        EXPECT_EQ(result, mrOk);
        EXPECT_DOUBLE_EQ(c.factor->Value(), 64);
    }
}

TEST_F(ScaleDialogs, DistanceInFeetTakesInchesFromTheFraction)
{
    TdlgAdvScaleDist dialog;
    dialog.SetUnits(1);
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_EQ(dialog.numDenominator->text(), QStringLiteral("12"));
    dialog.numDistance->setText(QStringLiteral("24.75"));
    // The numerator replaces the decimals instead of adding to them: 24.75 keeps its 24 whole feet
    // and gains 3/12, giving 24.25.
    dialog.numNumerator->setText(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(dialog.Distance(), 24.25);
    EXPECT_EQ(dialog.numDistance->text(), QStringLiteral("24.2500"));
    dialog.numDenominator->setText(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(dialog.Distance(), 24.25);
    dialog.numDistance->setText(QStringLiteral("12,5"));
    EXPECT_FALSE(dialog.DistanceValid());
    // The dialog only judges whether the text is a number. Refusing zero and negative distances is
    // left to the machine that asks for them.
    dialog.numDistance->setText(QStringLiteral("-3"));
    EXPECT_TRUE(dialog.DistanceValid());
    EXPECT_DOUBLE_EQ(dialog.Distance(), -3);
}

TEST_F(ScaleDialogs, TheInstructionAndControlsFollowTheUnits)
{
    // Units 1 and 3 measure in feet and offer the fraction. The choice between metres and
    // millimetres needs both units 2 and the permission, so the first row allows it and still does
    // not show it.
    const struct {
        int units;
        bool millimetres;
        const char* instruction;
        bool fraction;
        bool unitsGroup;
    } cases[] = {
        { 1, true, "Enter the distance in feet.", true, false },
        { 3, false, "Enter the distance in feet.", true, false },
        { 2, true, "Enter the distance in meters or millimeters.", false, true },
        { 2, false, "Enter the distance in meters.", false, false },
    };
    for (const auto& c : cases) {
        TdlgAdvScaleDist dialog;
        dialog.SetUnits(c.units);
        dialog.SetAllowMillimeters(c.millimetres);
        // Queued before exec because isVisible on a child is true only while the dialog itself is
        // shown.
        test::whenModal([&](QWidget*) {
            EXPECT_EQ(dialog.Instruction(), QString::fromLatin1(c.instruction));
            EXPECT_EQ(dialog.pnlFraction->isVisible(), c.fraction);
            EXPECT_EQ(dialog.rgUnits->isVisible(), c.unitsGroup);
            dialog.done(mrCancel);
        });
        dialog.exec();
    }
}

TEST_F(ScaleDialogs, MillimetresAreTurnedIntoMetres)
{
    TdlgAdvScaleDist dialog;
    dialog.SetUnits(2);
    dialog.SetAllowMillimeters(true);
    dialog.numDistance->setText(QStringLiteral("2500"));
    EXPECT_DOUBLE_EQ(dialog.Distance(), 2500);
    // Item 1 reads the box as millimetres: 2500 / 1000 is 2.5 m.
    dialog.rgUnits->SetItemIndex(1);
    EXPECT_DOUBLE_EQ(dialog.Distance(), 2.5);
    // Without the permission the number counts as metres again, although the group still has item
    // 1 selected.
    dialog.SetAllowMillimeters(false);
    EXPECT_DOUBLE_EQ(dialog.Distance(), 2500);
}

TEST_F(ScaleDialogs, TheSavePromptsSecondBoxFollowsTheFirst)
{
    // The first box is the reverse of ShowAgain, and the second can be used only while the first
    // is ticked. AlwaysSave keeps its value even when its box is disabled, as the third row shows.
    const struct {
        bool showAgain;
        bool alwaysSave;
        bool first;
        bool secondEnabled;
    } cases[] = { { false, false, true, true }, { false, true, true, true }, { true, true, false, false },
        { true, false, false, false } };
    for (const auto& c : cases) {
        Tdlg_AdvSaveDrawing dialog;
        dialog.SetAlwaysSave(c.alwaysSave);
        dialog.SetShowAgain(c.showAgain);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Drawing Changes"));
        test::whenModal([&](QWidget*) {
            EXPECT_EQ(dialog.CheckBox1->isChecked(), c.first);
            EXPECT_EQ(dialog.CheckBox2->isEnabled(), c.secondEnabled);
            EXPECT_EQ(dialog.AlwaysSave(), c.alwaysSave);
            // One click flips both ShowAgain and the second box's enabled state, whichever way the
            // row began.
            dialog.CheckBox1->click();
            EXPECT_EQ(dialog.CheckBox2->isEnabled(), !c.secondEnabled);
            EXPECT_EQ(dialog.ShowAgain(), !c.showAgain);
            dialog.btnOK->click();
        });
        // The OK button carries the Yes answer, so exec returns mrYes and not mrOk.
        EXPECT_EQ(dialog.exec(), mrYes);
    }
}

TEST_F(ScaleDialogs, TheSavePromptAnswersYesNoOrNeither)
{
    // Closing the prompt is an answer of its own, different from No: the machine then keeps the
    // takeoff window open instead of closing it unsaved.
    const struct {
        const char* how;
        int result;
    } cases[] = { { "yes", mrYes }, { "no", mrNo }, { "close", mrCancel } };
    for (const auto& c : cases) {
        Tdlg_AdvSaveDrawing dialog;
        EXPECT_TRUE(dialog.lblMessage->text().contains(QStringLiteral("changes  makes")));
        EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("&Yes"));
        EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&No"));
        EXPECT_TRUE(dialog.btnOK->isDefault());
        test::whenModal([&](QWidget*) {
            const QString how = QString::fromLatin1(c.how);
            if (how == QStringLiteral("yes"))
                dialog.btnOK->click();
            else if (how == QStringLiteral("no"))
                dialog.btnCancel->click();
            else
                dialog.close();
        });
        EXPECT_EQ(dialog.exec(), c.result) << c.how;
    }
}

// Only the writing of each picture is checked here; how the dialogs look is left to whoever opens
// the files.
TEST_F(ScaleDialogs, PicturesForAPerson)
{
    TdlgAdvGetFactor factor;
    factor.SetUnits(1);
    factor.numDenominator->setText(QStringLiteral("8"));
    TdlgAdvGetFactorCAD cad;
    TdlgAdvScaleDist distance;
    distance.SetUnits(1);
    Tdlg_AdvSaveDrawing save;
    save.SetShowAgain(false);
    const std::pair<QDialog*, const char*> dialogs[] = { { &factor, "get_factor.png" }, { &cad, "get_factor_cad.png" },
        { &distance, "scale_distance.png" }, { &save, "save_drawing.png" } };
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(test::artefactPath(QStringLiteral("takeoff/") + QLatin1String(name))));
        dialog->hide();
    }
}

} // namespace
