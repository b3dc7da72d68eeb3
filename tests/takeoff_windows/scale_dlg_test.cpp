/*
 * Drives the scale dialogs and their CAD variants the way a user would and checks what comes back.
 * A test fills a component, arms a callback with whenShown, then calls Execute_Int or Execute_2,
 * which blocks while the callback inspects the form and clicks it shut; the component is read
 * afterwards. The callback has to be armed before the blocking call, and answerNextBox before the
 * click that opens a second box. Handlers such as OnDigitizeScale and OnMessageEvent stand in for
 * the owner program, so measured factors and answers are plain test data. The fixture pins screen
 * and locale for all tests.
 */
#include "takeoff_windows/dlg_adv_get_factor.h"
#include "takeoff_windows/dlg_adv_get_factor_cad.h"
#include "takeoff_windows/dlg_adv_scale.h"
#include "takeoff_windows/dlg_adv_scale_cad.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

using namespace zorvex;

namespace {

// Acts on the scale form once it has appeared and done its after-show work.
template <typename Form>
void whenShown(std::function<void(Form* form)> act)
{
    // act is copied into the lambda because whenShown returns before the box exists. What act
    // itself captures by reference stays valid, since the blocking Execute call runs in the scope
    // that owns those variables.
    test::whenModal([act](QWidget* box) {
        // Delivers events the form posted while showing, so act sees the settled state and not a
        // half-filled form.
        QCoreApplication::sendPostedEvents();
        auto* form = qobject_cast<Form*>(box);
        // ASSERT_NE leaves this lambda only: with a box of another class act is skipped and
        // nothing here closes the box.
        ASSERT_NE(form, nullptr);
        act(form);
    });
}

// Answers the next modal box (the confirmation or a factor dialog) from inside a running handler.
void answerNextBox(std::function<void(QWidget* box)> act)
{
    // A zero timer fires once an event loop runs again, which is the nested loop of the box the
    // handler opens. Call this before the triggering click or signal, because that call does not
    // return until the box is closed.
    QTimer::singleShot(0, qApp, [act] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

// Returns the row texts in list order, so a test can compare the whole list and not only the
// current row.
QStringList items(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

class ScaleDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed screen metrics keep the form layout independent of the machine running the test.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        // Expected labels such as "97.00" need a decimal point; a default locale with a decimal
        // comma could format them differently.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }
    // As members, these are built before SetUp and destroyed after TearDown, so they cover the
    // whole life of the dialogs a test body creates.
    test::ScopedDataHome home;
    test::ModalWatchdog watchdog;
};

// An empty scale together with factor 0 makes the form pick a default for the units, and OK
// carries that default back into the component.
TEST_F(ScaleDlg, AFactorOfZeroShowsTheUnitsDefault)
{
    // The factor for units 3 is the ratio times 12, so 1:20 gives 240. For units 2 it is the ratio
    // itself, 250 for 1:250. For units 1 it is 12 divided by the inches, so 1/8" gives 96.
    const struct {
        int units;
        double factor;
        const char* scale;
    } cases[] = { { 1, 96, "1/8\"" }, { 3, 240, "1:20" }, { 2, 250, "1:250" } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_v2 dialog;
        // SetUnits loads a scale and factor of its own (1:100 and 1200 for units 3), so the scale
        // and factor must be cleared after it, not before.
        dialog.SetUnits(c.units);
        dialog.SetScale(QString());
        dialog.SetFactor(0);
        whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
            EXPECT_DOUBLE_EQ(form->Factor(), c.factor);
            EXPECT_EQ(form->Scale(), QString::fromLatin1(c.scale));
            EXPECT_EQ(form->cmbScale->currentText(), QString::fromLatin1(c.scale));
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Scale"));
            form->btnOK->click();
        });
        EXPECT_EQ(dialog.Execute_Int(), mrOk) << c.units;
        EXPECT_DOUBLE_EQ(dialog.Factor(), c.factor);
        EXPECT_EQ(dialog.Scale(), QString::fromLatin1(c.scale));
        EXPECT_EQ(dialog.Units(), c.units);
        // The form exists only while Execute_Int runs; afterwards Form() is null and the results
        // must be read from the component.
        EXPECT_EQ(dialog.Form(), nullptr);
    }
}

// Factor 97 is near enough to 96 to open on the 1/8" row while keeping its own value. Picking that
// same row would silently turn 97 into 96, so the form asks first.
TEST_F(ScaleDlg, ReChoosingTheEntryScaleAsksBeforeChangingTheFactor)
{
    TKroAdvScaleDlg_v2 dialog;
    dialog.SetUnits(1);
    dialog.SetFactor(97);
    QString question;
    whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
        EXPECT_EQ(form->Scale(), QStringLiteral("1/8\""));
        // A factor handed in shows two decimals; one taken from the list shows four, as 48.0000
        // does below.
        EXPECT_EQ(form->lblFactor->text(), QStringLiteral("97.00"));
        const int entry = form->cmbScale->currentIndex();
        EXPECT_EQ(form->OldIndex(), entry);
        // No comes first and must leave 97 in place. The Yes pass then starts by moving to another
        // scale, which shows that the question belongs to the entry row and not to a first click.
        for (const int answer : { int(mrNo), int(mrYes) }) {
            if (answer == mrYes) {
                // Another scale first; the entry scale is then asked for again.
                const int quarter = form->cmbScale->findText(QStringLiteral("1/4\""));
                form->cmbScale->setCurrentIndex(quarter);
                // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so
                // the test emits it by hand to run the form's handler.
                Q_EMIT form->cmbScale->activated(quarter);
                EXPECT_DOUBLE_EQ(form->Factor(), 48);
                EXPECT_EQ(form->lblFactor->text(), QStringLiteral("48.0000"));
                form->cmbScale->setCurrentIndex(entry);
            }
            // answer is captured by value, the rest by reference; the box closes inside the emit
            // below, while question and form are still in scope.
            answerNextBox([&, answer](QWidget* box) {
                auto* message = qobject_cast<TdlgAdvMessage*>(box);
                ASSERT_NE(message, nullptr);
                question = message->Message();
                message->done(answer);
            });
            // Blocks until the question is answered, so the checks after it see the final factor.
            Q_EMIT form->cmbScale->activated(entry);
            EXPECT_EQ(question, QStringLiteral("Change scale factor to 96.00?"));
            EXPECT_DOUBLE_EQ(form->Factor(), answer == mrNo ? 97 : 96);
        }
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), mrOk);
    EXPECT_DOUBLE_EQ(dialog.Factor(), 96);
}

// A factor of 1500 in units 3 is a ratio of 125 (1500 / 12), too far from a table row to borrow
// its name. The factor is kept and not rounded to a row.
TEST_F(ScaleDlg, AFactorFarFromEveryRowIsNonstandardAndTheListStays)
{
    TKroAdvScaleDlg_v2 dialog;
    dialog.SetUnits(3);
    dialog.SetFactor(1500);
    whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
        EXPECT_EQ(form->Scale(), QStringLiteral("Nonstandard"));
        // The list and Scale() differ here on purpose of the check: the combo stays on 1:100, the
        // row SetUnits(3) selects, while Scale() reports "Nonstandard".
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("1:100"));
        // Choosing "Nonstandard" keeps the factor.
        const int last = form->cmbScale->count() - 1;
        form->cmbScale->setCurrentIndex(last);
        Q_EMIT form->cmbScale->activated(last);
        EXPECT_DOUBLE_EQ(form->Factor(), 1500);
        EXPECT_EQ(form->Scale(), QStringLiteral("Nonstandard"));
        form->btnCancel->click();
    });
    // Cancelling returns 3, and the component still holds the 1500 it was given.
    EXPECT_EQ(dialog.Execute_Int(), 3);
    EXPECT_DOUBLE_EQ(dialog.Factor(), 1500);
}

// The Cancel button, Escape and the window's close box must be indistinguishable to the caller:
// result 3 and no OnChangeScale call.
TEST_F(ScaleDlg, EveryWayOfCancellingAnswersThree)
{
    for (const char* how : { "button", "escape", "close box" }) {
        TKroAdvScaleDlg_v2 dialog;
        dialog.SetUnits(3);
        bool changed = false;
        dialog.OnChangeScale = [&](TSender, const QString&, double, int) { changed = true; };
        whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
            EXPECT_EQ(form->HelpContext(), 263);
            EXPECT_TRUE(form->btnHelp->isVisible());
            const QString way = QString::fromLatin1(how);
            if (way == QLatin1String("button"))
                form->btnCancel->click();
            else if (way == QLatin1String("escape"))
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->close();
        });
        EXPECT_EQ(dialog.Execute_Int(), 3) << how;
        EXPECT_FALSE(changed);
    }
}

// The form is used without its component here, and SetUnits alone fills the list. The rows run
// from the smallest drawing scale to the largest, with "Nonstandard" appended after the table.
TEST_F(ScaleDlg, TheListRunsFromTheTablesLastRowToItsFirst)
{
    const struct {
        int units;
        const char* first;
        const char* lastRow;
    } cases[] = { { 1, "1/512\"", "3\"" }, { 3, "1:10000", "1:10" }, { 2, "1:50000", "1:10" } };
    for (const auto& c : cases) {
        TdlgAdvScale_v2 form;
        form.SetUnits(c.units);
        const QStringList list = items(form.cmbScale);
        // Guards the size() - 2 index below, which is the last table row just ahead of
        // "Nonstandard".
        ASSERT_GE(list.size(), 3);
        EXPECT_EQ(list.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(list[list.size() - 2], QString::fromLatin1(c.lastRow));
        EXPECT_EQ(list.last(), QStringLiteral("Nonstandard"));
        EXPECT_FALSE(list.contains(QString()));
    }
}

// Switching units discards the current scale, factor and skew and loads the defaults of the new
// units: 1:100 with 100 * 12 = 1200 for units 3, then 1:1000 with 1000 for units 2.
TEST_F(ScaleDlg, TheUnitsChoiceAppliesTheUnitsDefaults)
{
    TKroAdvScaleDlg_v2 dialog;
    dialog.SetUnits(1);
    std::vector<int> changes;
    dialog.OnChangeUnits = [&](TSender, int units) { changes.push_back(units); };
    whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
        // A nonzero skew is set first, otherwise the check for 0 after the click would prove
        // nothing.
        form->SetScaleSkew(0.5);
        form->rbEngineering->click();
        EXPECT_EQ(form->Units(), 3);
        EXPECT_EQ(form->Scale(), QStringLiteral("1:100"));
        EXPECT_DOUBLE_EQ(form->Factor(), 1200);
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("1:100"));
        EXPECT_DOUBLE_EQ(form->ScaleSkew(), 0);
        // -1 matches no row, so after a units change there is no entry scale left to ask about.
        EXPECT_EQ(form->OldIndex(), -1);
        // Button indexes are zero-based: Button(1) selects units 2.
        form->rgUnits->Button(1)->click();
        EXPECT_EQ(form->Units(), 2);
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("1:1000"));
        EXPECT_FALSE(form->rbArchitectural->isVisible());
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), mrOk);
    // One call per switch, in click order; the initial SetUnits(1) is not reported because the
    // handler was attached after it.
    EXPECT_EQ(changes, (std::vector<int> { 3, 2 }));
    EXPECT_EQ(dialog.Units(), 2);
    EXPECT_DOUBLE_EQ(dialog.Factor(), 1000);
}

// Both runs of a pair share one set of units, so only the horizontal run may change them. The
// vertical run disables the whole group as well as the architectural button.
TEST_F(ScaleDlg, TheVerticalRunOfAPairCannotChangeTheUnits)
{
    const struct {
        bool second;
        const char* caption;
        bool unitsEnabled;
    } cases[] = { { false, "Horizontal Scale", true }, { true, "Vertical Scale", false } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_v2 dialog;
        dialog.SetUnits(1);
        dialog.SetFactor(50);
        dialog.DualScales = true;
        // XScale chooses the caption, and the matching entry point is chosen below: Execute_Int
        // for the horizontal run, Execute_2 for the vertical one.
        dialog.XScale = !c.second;
        whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
            EXPECT_EQ(form->windowTitle(), QString::fromLatin1(c.caption));
            EXPECT_EQ(form->rgUnits->isEnabled(), c.unitsEnabled);
            EXPECT_EQ(form->rbArchitectural->isEnabled(), c.unitsEnabled);
            // 50 lies close enough to 48 to be named 1/4".
            EXPECT_EQ(form->Scale(), QStringLiteral("1/4\""));
            form->btnCancel->click();
        });
        EXPECT_EQ(c.second ? dialog.Execute_2() : dialog.Execute_Int(), 3);
    }
}

// An answer of 1 from OnDigitizeScale keeps the form open with the measured factor applied.
// Answers 2 and 3 close it at once with -1, and no scale change is reported.
TEST_F(ScaleDlg, AutoScaleStaysOpenOnOneAndClosesWithMinusOneOtherwise)
{
    const struct {
        int answer;
        int result;
    } cases[] = { { 1, mrOk }, { 2, -1 }, { 3, -1 } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_v2 dialog;
        dialog.SetUnits(1);
        std::vector<QString> changes;
        dialog.OnChangeScale = [&](TSender sender, const QString& scale, double factor, int units) {
            // OnChangeScale passes the component as sender, whereas OnDigitizeScale below passes
            // the form.
            EXPECT_EQ(sender, &dialog);
            changes.push_back(scale + QLatin1Char(' ') + QString::number(factor) + QLatin1Char(' ')
                + QString::number(units));
        };
        dialog.OnDigitizeScale = [&](TSender sender) {
            // TSender is an untyped pointer, so the cast must name the class the form was passed
            // as; the comparison with ScaleForm() confirms that it is the same object.
            auto* form = static_cast<TdlgAdvScale_base*>(const_cast<void*>(sender));
            EXPECT_EQ(form, dialog.ScaleForm());
            form->SetAutoScaleFactor(50);
            form->SetScaleSkew(0.25);
            return c.answer;
        };
        whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
            form->btnDigScale->click();
            // For answers 2 and 3 the click has already closed the form, and a click on OK would
            // then be out of place.
            if (form->isVisible()) {
                EXPECT_EQ(form->Scale(), QStringLiteral("1/4\""));
                form->btnOK->click();
            }
        });
        EXPECT_EQ(dialog.Execute_Int(), c.result) << c.answer;
        if (c.result == mrOk) {
            // Exactly one report for the whole run: the name of the nearest row, the measured
            // factor 50 rather than 48, and units 1.
            EXPECT_EQ(changes, (std::vector<QString> { QStringLiteral("1/4\" 50 1") }));
            EXPECT_DOUBLE_EQ(dialog.ScaleSkew, 0.25);
        } else {
            EXPECT_TRUE(changes.empty());
        }
    }
}

// A typed factor is accepted only above zero; 0 and -5 leave 96 and 1/8" alone. 100 is kept as
// typed but still named 1/8", about 4% from 96, while 150 becomes "Nonstandard".
TEST_F(ScaleDlg, AManualFactorOfZeroOrBelowChangesNothing)
{
    const struct {
        const char* typed;
        double factor;
        const char* scale;
    } cases[] = { { "0", 96, "1/8\"" }, { "-5", 96, "1/8\"" }, { "100", 100, "1/8\"" }, { "150", 150, "Nonstandard" } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_v2 dialog;
        dialog.SetUnits(1);
        dialog.SetINISection(QStringLiteral("Scale Test"));
        whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
            answerNextBox([&](QWidget* box) {
                auto* factor = qobject_cast<TdlgAdvGetFactor*>(box);
                ASSERT_NE(factor, nullptr);
                EXPECT_EQ(factor->HelpContext(), 5430);
                // The factor dialog gets a section of its own, the form's section plus " Manual",
                // which keeps the two dialogs' settings apart.
                EXPECT_EQ(factor->INISection(), QStringLiteral("Scale Test Manual"));
                factor->numFactor->setText(QString::fromLatin1(c.typed));
                factor->btnOK->click();
            });
            form->btnManual->click();
            // The handler clears its pointer once the factor dialog has closed, so a later look at
            // it cannot reach a finished dialog.
            EXPECT_EQ(form->dlgAdvGetFactor(), nullptr);
            EXPECT_DOUBLE_EQ(form->Factor(), c.factor);
            EXPECT_EQ(form->Scale(), QString::fromLatin1(c.scale));
            // After a manual entry the list follows the name, even to "Nonstandard"; a far-off
            // factor set before showing leaves the list on the default row instead.
            EXPECT_EQ(form->cmbScale->currentText(), QString::fromLatin1(c.scale));
            form->btnOK->click();
        });
        EXPECT_EQ(dialog.Execute_Int(), mrOk) << c.typed;
        EXPECT_DOUBLE_EQ(dialog.Factor(), c.factor);
    }
}

// With units 2 btnManual opens TdlgAdvGetFactorCAD, where units 1 opens TdlgAdvGetFactor. 480 is
// 4% below 500, so it takes the name 1:500 but comes back as 480.
TEST_F(ScaleDlg, EngineeringAndMetricManualUsesTheFactorAloneDialog)
{
    TKroAdvScaleDlg_v2 dialog;
    dialog.SetUnits(2);
    whenShown<TdlgAdvScale_v2>([&](TdlgAdvScale_v2* form) {
        answerNextBox([&](QWidget* box) {
            auto* factor = qobject_cast<TdlgAdvGetFactorCAD*>(box);
            ASSERT_NE(factor, nullptr);
            factor->numFactor->setText(QStringLiteral("480"));
            factor->btnOK->click();
        });
        form->btnManual->click();
        EXPECT_EQ(form->Scale(), QStringLiteral("1:500"));
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), mrOk);
    EXPECT_DOUBLE_EQ(dialog.Factor(), 480);
    EXPECT_EQ(dialog.Scale(), QStringLiteral("1:500"));
}

// Units outside 1 to 3 fall back to 1 rather than being clamped: 4 gives 1, not 3. SetUnits alone
// also loads the scale and factor, and these differ from the zero-factor defaults, for example
// 1:1000 against 1:250 for units 2.
TEST_F(ScaleDlg, TheComponentKeepsUnitsOneToThree)
{
    const struct {
        int given;
        int units;
        const char* scale;
        double factor;
    } cases[] = { { 0, 1, "1/8\"", 96 }, { 4, 1, "1/8\"", 96 }, { -1, 1, "1/8\"", 96 }, { 2, 2, "1:1000", 1000 },
        { 3, 3, "1:100", 1200 } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_v2 dialog;
        dialog.SetUnits(c.given);
        EXPECT_EQ(dialog.Units(), c.units);
        EXPECT_EQ(dialog.Scale(), QString::fromLatin1(c.scale));
        EXPECT_DOUBLE_EQ(dialog.Factor(), c.factor);
    }
}

// ---------------------------------------------------------------------------------------------

struct Question {
    // Holds the arguments of one OnMessageEvent call; the drawing unit test fills all five fields,
    // so the defaults below never reach a check.
    QString caption;
    QString text;
    TMsgDlgType type = mtWarning;
    TMsgDlgButtons buttons = 0;
    TMsgDlgBtn defaultButton = mbOK;
};

// A measured factor near a known unit raises a question, and only mrYes snaps it to the exact
// unit. With units 1 a foot is 1200 and an inch 1200 / 12 = 100, so 101 asks and becomes 100 on
// Yes, while 104 is too far off and stays "unknown" unasked. Any answer but Yes keeps the measured
// factor.
TEST_F(ScaleDlg, TheCadDialogRecognisesTheDrawingUnit)
{
    // The factor of one metre: the 1200 of a foot times the feet in a metre. The metric labels are
    // this value divided by the measured one, so metre * 5 shows 0.2000.
    const double metre = 1200 * CadMetricFeetPerMetre;
    const struct {
        int units;
        double measured;
        const char* asked; // empty: no question
        int answer;
        const char* scale;
        const char* label;
        double factor;
    } cases[] = {
        { 1, 1200, "a foot", mrYes, "foot", "1.0000", 1200 },
        { 1, 100, "an inch", mrYes, "inch", "0.0833", 100 },
        { 1, 101, "an inch", mrYes, "inch", "0.0833", 100 },
        { 1, 101, "an inch", mrNo, "unknown", "0.0842", 101 },
        { 1, 104, "", 0, "unknown", "0.0867", 104 },
        { 1, 1200, "a foot", 0, "unknown", "1.0000", 1200 },
        { 2, metre / 1000, "a millimeter", mrYes, "millimeter", "1000.0000", 0.001 * 1200 * 3.280833 },
        { 2, metre, "a meter", mrNo, "unknown", "1.0000", metre },
        { 2, metre * 5, "", 0, "unknown", "0.2000", metre * 5 },
    };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_CAD dialog;
        dialog.SetUnits(c.units);
        EXPECT_EQ(dialog.Scale(), QString::fromLatin1(c.units == 2 ? "meter" : "foot"));
        std::vector<Question> questions;
        dialog.OnMessageEvent = [&](const QString& caption, const QString& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons, int, TMsgDlgBtn defaultButton, int& result, TSender) {
            questions.push_back({ caption, text, type, buttons, defaultButton });
            // The answer goes back through result, so no message box opens and answerNextBox is
            // not needed; 0 stands for an answer that is neither Yes nor No.
            result = c.answer;
        };
        dialog.OnDigitizeScale = [&](TSender sender) {
            // Sets the measured factor on the form and returns 1, which makes the form go on to
            // examine it.
            static_cast<TdlgAdvScale_base*>(const_cast<void*>(sender))->SetAutoScaleFactor(c.measured);
            return 1;
        };
        whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("CAD Drawing Unit"));
            EXPECT_FALSE(form->rbArchitectural->isVisible());
            form->btnDigScale->click();
            EXPECT_EQ(form->cmbScale->currentText(), QString::fromLatin1(c.scale));
            EXPECT_EQ(form->lblFactor->text(), QString::fromLatin1(c.label));
            EXPECT_FALSE(form->rbArchitectural->isVisible());
            EXPECT_FALSE(form->rgElevation->isVisible());
            form->btnOK->click();
        });
        EXPECT_EQ(dialog.Execute_Int(), mrOk);
        const QString asked = QString::fromLatin1(c.asked);
        if (asked.isEmpty()) {
            EXPECT_TRUE(questions.empty()) << c.measured;
        } else {
            ASSERT_EQ(questions.size(), 1u) << c.measured;
            EXPECT_EQ(questions[0].caption, QStringLiteral("Set Drawing Unit"));
            EXPECT_EQ(questions[0].text,
                QStringLiteral("The drawing unit appears to be ") + asked
                    + QStringLiteral(". Press \"Yes\" if you want to set the drawing unit to ") + asked
                    + QStringLiteral("."));
            EXPECT_EQ(questions[0].type, mtConfirmation);
            EXPECT_EQ(questions[0].buttons, mbYesNo);
            EXPECT_EQ(questions[0].defaultButton, mbClose);
        }
        EXPECT_EQ(dialog.Scale(), QString::fromLatin1(c.scale));
        // The tolerance is relative because the factors run from about 3.9 to 19685, and metric
        // products can differ in their last bits with the order of multiplication.
        EXPECT_NEAR(dialog.Factor(), c.factor, 1e-9 * c.factor) << c.measured;
        EXPECT_TRUE(dialog.DisplayFeet);
        EXPECT_TRUE(dialog.StandardElevation);
    }
}

// The handed-in value must survive unrounded, without a pass through "millimeter" and back.
TEST_F(ScaleDlg, TheCadFactorWithoutAnAnswerAndTheMillimetreFactor)
{
    // No handler counts as No; a metric factor handed in comes back as it was.
    TKroAdvScaleDlg_CAD dialog;
    dialog.SetUnits(2);
    const double handedIn = 1200 * CadMetricFeetPerMetre * 0.001;
    dialog.OnDigitizeScale = [&](TSender sender) {
        static_cast<TdlgAdvScale_base*>(const_cast<void*>(sender))->SetAutoScaleFactor(handedIn);
        return 1;
    };
    whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
        form->btnDigScale->click();
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("unknown"));
        EXPECT_DOUBLE_EQ(form->Factor(), handedIn);
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), mrOk);
    EXPECT_DOUBLE_EQ(dialog.Factor(), handedIn);
    // Pins the conversion constant: 1200 * 3.280833 * 0.001 = 3.9369996.
    EXPECT_DOUBLE_EQ(dialog.Factor(), 3.9369996);
}

// "feet" is not a row of the CAD list, whose name for that unit is "foot". The form falls back to
// "unknown" for display only, and cancelling leaves the stored text untouched.
TEST_F(ScaleDlg, TheStoredCadScaleFeetShowsUnknown)
{
    TKroAdvScaleDlg_CAD dialog;
    dialog.SetScale(QStringLiteral("feet"));
    dialog.SetFactor(1);
    whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("unknown"));
        form->btnCancel->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), 3);
    EXPECT_EQ(dialog.Scale(), QStringLiteral("feet"));
}

// In the vertical run the factor 1200 is examined as the form appears, without a click on
// btnDigScale.
TEST_F(ScaleDlg, TheCadVerticalRunAsksOnShow)
{
    TKroAdvScaleDlg_CAD dialog;
    dialog.SetUnits(1);
    dialog.SetFactor(1200);
    dialog.DualScales = true;
    dialog.XScale = false;
    QStringList asked;
    dialog.OnMessageEvent = [&](const QString&, const QString& text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                                int& result, TSender) {
        asked << text;
        result = mrYes;
    };
    // The question has already been asked and answered when this callback starts, which is why
    // asked holds one entry here.
    whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("a foot")));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("CAD Drawing Unit (Vertical)"));
        EXPECT_FALSE(form->rgUnits->isEnabled());
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("foot"));
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_2(), mrOk);
    EXPECT_DOUBLE_EQ(dialog.Factor(), 1200);
}

// The CAD form closes with the owner's answer itself, 2 or 3, where the other form turns both into
// -1. An answer of 0 leaves it open until OK.
TEST_F(ScaleDlg, TheCadAutoScalePassesTheOwnersAnswerOn)
{
    const struct {
        int answer;
        int result;
    } cases[] = { { 2, 2 }, { 3, 3 }, { 0, mrOk } };
    for (const auto& c : cases) {
        TKroAdvScaleDlg_CAD dialog;
        dialog.SetUnits(1);
        dialog.OnDigitizeScale = [&](TSender) { return c.answer; };
        whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
            form->btnDigScale->click();
            if (form->isVisible())
                form->btnOK->click();
        });
        EXPECT_EQ(dialog.Execute_Int(), c.result);
    }
}

// The selected row carries over when the units change: foot becomes meter, and later millimeter
// becomes inch. UnitFactor is relative to the foot or meter, so an inch is 1 / 12 and a millimeter
// 0.001.
TEST_F(ScaleDlg, TheCadUnitsAndListChoices)
{
    TKroAdvScaleDlg_CAD dialog;
    dialog.SetUnits(1);
    whenShown<TdlgAdvScale_cad>([&](TdlgAdvScale_cad* form) {
        EXPECT_EQ(items(form->cmbScale), (QStringList { "inch", "foot", "unknown" }));
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("foot"));
        form->rgUnits->Button(1)->click();
        EXPECT_EQ(form->Units(), 2);
        EXPECT_EQ(items(form->cmbScale), (QStringList { "millimeter", "meter", "unknown" }));
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("meter"));
        EXPECT_DOUBLE_EQ(form->UnitFactor(), 1);
        EXPECT_EQ(form->rgElevation->Button(0)->text(), QStringLiteral("Meters"));
        form->cmbScale->setCurrentIndex(0);
        Q_EMIT form->cmbScale->activated(0);
        EXPECT_DOUBLE_EQ(form->UnitFactor(), 0.001);
        EXPECT_EQ(form->lblFactor->text(), QStringLiteral("0.0010"));
        form->rgUnits->Button(0)->click();
        EXPECT_EQ(form->Units(), 1);
        EXPECT_EQ(form->Scale(), QStringLiteral("inch"));
        EXPECT_NEAR(form->UnitFactor(), 1.0 / 12, 1e-12);
        EXPECT_FALSE(form->rbArchitectural->isVisible());
        // Manual: a typed 0 or less changes nothing; 1 is a foot.
        for (const char* typed : { "0", "-2", "1" }) {
            // Armed anew on each pass, since one call answers one box only.
            answerNextBox([typed](QWidget* box) {
                auto* factor = qobject_cast<TdlgAdvGetFactorCAD*>(box);
                ASSERT_NE(factor, nullptr);
                EXPECT_EQ(factor->HelpContext(), 5430);
                factor->numFactor->setText(QString::fromLatin1(typed));
                factor->btnOK->click();
            });
            form->btnManual->click();
        }
        EXPECT_DOUBLE_EQ(form->UnitFactor(), 1);
        // No handler for the question: the unit stays unknown.
        EXPECT_EQ(form->cmbScale->currentText(), QStringLiteral("unknown"));
        form->btnOK->click();
    });
    EXPECT_EQ(dialog.Execute_Int(), mrOk);
    // The typed 1 is a unit factor, and the component returns it as 1 * 1200 although the unit's
    // name stays "unknown".
    EXPECT_DOUBLE_EQ(dialog.Factor(), 1200);
    EXPECT_EQ(dialog.Scale(), QStringLiteral("unknown"));
}

// Saves pictures to be judged by eye; the only check is that each one could be grabbed and
// written.
TEST_F(ScaleDlg, PicturesForAPerson)
{
    TdlgAdvScale_v2 scale;
    scale.SetUnits(1);
    scale.SetScale(QStringLiteral("1/4\""));
    scale.SetFactor(48);
    TdlgAdvScale_v2 metric;
    metric.SetUnits(2);
    metric.SetScale(QString());
    metric.SetFactor(0);
    // These two flags make it the vertical form of a pair, so the locked units show in the
    // picture.
    metric.SetDualScales(true);
    metric.SetPhase_2(true);
    TdlgAdvScale_cad cad;
    cad.SetUnits(1);
    cad.SetScale(QStringLiteral("foot"));
    cad.SetFactor(1200);
    const std::pair<QDialog*, const char*> dialogs[]
        = { { &scale, "scale.png" }, { &metric, "scale_vertical_metric.png" }, { &cad, "scale_cad.png" } };
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        // show() does not block, so pending layout and paint events are run here before the grab.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(test::artefactPath(QStringLiteral("takeoff/") + QLatin1String(name))));
        dialog->hide();
    }
}

} // namespace
