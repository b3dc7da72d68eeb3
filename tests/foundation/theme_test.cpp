/*
 * Checks theme numbers and colours, first as plain lookups, then as they arrive in real widgets.
 * The lookup test asks ThemeManager directly; the styler test applies styles to a small form and
 * watches the change callback. The last test builds a fresh SampleDialog for each theme number,
 * shows it, compares its palettes with the theme's colours and saves a picture of it. That test
 * replaces the screen metrics, which are shared static state, and has to put them back at the end.
 */
#include "foundation/adv_base_dialog.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "foundation/theme_manager.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>

using namespace zorvex;

namespace {

// A dialog with one control of each kind, for a person to look at in every theme.
struct SampleDialog {
    TdlgAdvBasePanelNP form;
    // Not owned here: Qt deletes the label together with the group box that is its parent.
    QLabel* plainLabel;
    TKroAdvEdit* edit;
    TKroAdvGroupBox* group;

    SampleDialog()
    {
        form.resize(420, 260);
        form.SetDialogCaption(QStringLiteral("Scale"));
        group = new TKroAdvGroupBox(form.pnlDlgMain);
        group->SetCaption(QStringLiteral("Drawing scale"));
        group->setGeometry(8, 8, 300, 236);
        plainLabel = new QLabel(QStringLiteral("Units:"), group);
        plainLabel->setGeometry(12, 24, 80, 20);
        edit = new TKroAdvEdit(group);
        edit->setGeometry(100, 24, 180, 22);
        edit->setText(QStringLiteral("1/4\" = 1'-0\""));
        auto* combo = new TKroAdvComboBox(group);
        combo->addItems({ QStringLiteral("Architectural"), QStringLiteral("Metric") });
        combo->setGeometry(100, 56, 180, 24);
        auto* check = new TKroAdvOfficeCheckBox(QStringLiteral("Dual scale"), group);
        check->setGeometry(12, 90, 200, 22);
        auto* radios = new TKroAdvOfficeRadioGroup(group);
        radios->SetCaption(QStringLiteral("Update"));
        radios->SetItems({ QStringLiteral("This drawing only"), QStringLiteral("All drawings") });
        radios->SetItemIndex(0);
        // The rows are placed by hand: the radio group ends at 120 + 76 = 196, so the result label
        // at 204 clears it and still ends inside the group box's height of 236.
        radios->setGeometry(12, 120, 270, 76);
        auto* result = new TKroAdvNegLabel(group);
        result->setText(QStringLiteral("-125.50 SF"));
        result->SetColor(fromHtmlRgb(0xFF0000));
        result->setGeometry(12, 204, 120, 20);
    }
};

} // namespace

TEST(ThemeManager, NumbersNamesAndTheCustomTheme)
{
    EXPECT_EQ(ThemeManager::themeName(20), QStringLiteral("Windows 10"));
    // Adding 128 to a number still finds a theme; line by line below, 23 and 23 + 128 must also
    // agree on the window colour.
    EXPECT_EQ(ThemeManager::themeName(25 + 128), QStringLiteral("Office 2019 Gray"));
    EXPECT_EQ(ThemeManager::themeName(1), QStringLiteral("Office 2003 Silver"));
    EXPECT_TRUE(ThemeManager::isCustom(8));
    EXPECT_TRUE(ThemeManager::isCustom(99));
    // A custom theme brings no styling of its own: the style sheet is empty and the window colour
    // is the application's.
    EXPECT_TRUE(ThemeManager::styleSheet(8).isEmpty());
    EXPECT_EQ(ThemeManager::palette(8).color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(ThemeManager::palette(23).color(QPalette::Window), ThemeManager::colors(23 + 128).window);
    EXPECT_FALSE(ThemeManager::styleSheet(26).isEmpty());

    // An accent colour other than black marks selections; black leaves the theme's own.
    EXPECT_EQ(ThemeManager::palette(20, fromHtmlRgb(0x2B579A)).color(QPalette::Highlight), QColor(0x2B, 0x57, 0x9A));
    EXPECT_EQ(ThemeManager::palette(20, clBlack).color(QPalette::Highlight), ThemeManager::colors(20).highlight);
}

TEST(FormStyler, GivesEveryStyledControlItsStyleAndReportsTheChange)
{
    QWidget form;
    auto* group = new TKroAdvGroupBox(&form);
    auto* label = new TKroAdvLabel(group);
    TAdvFormStyler styler(&form);
    int changes = 0;
    // The callback captures the counter by reference, so each report shows up in the checks that
    // follow each SetStyle call.
    styler.OnChange = [&](TAdvFormStyler* sender) {
        EXPECT_EQ(sender, &styler);
        ++changes;
    };
    styler.SetStyle(25);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(group->BorderColor(), fromHtmlRgb(0xD4D4D4));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x42, 0x42, 0x42));
    EXPECT_EQ(form.palette().color(QPalette::Window), ThemeManager::colors(25).window);
    styler.SetStyle(25);
    EXPECT_EQ(changes, 1) << "the same style again changes nothing";
    styler.SetStyle(21);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(group->BorderColor(), fromHtmlRgb(0xE2E3E4));
}

TEST(Themes, EachThemeReachesTheWidgetsOfADialog)
{
    // Fixed metrics keep the dialog's layout independent of the screen of the machine running the
    // test.
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
    for (int theme = 0; theme < ThemeManager::ThemeCount; ++theme) {
        // A new dialog each time, so no colour left by the previous theme can satisfy a check.
        SampleDialog sample;
        sample.form.SetTheme(theme);
        sample.form.show();
        const ThemeColors colors = ThemeManager::colors(theme);
        EXPECT_EQ(sample.form.palette().color(QPalette::Window), colors.window) << theme;
        // Group boxes give their contents their own font colour in the two grey Office themes.
        const QColor text = theme == 22 ? toQColor(clWindowText)
            : theme == 25               ? QColor(0x25, 0x24, 0x23)
                                        : colors.windowText;
        // This is a plain QLabel, so its colour shows what reaches a control through its parent
        // group box.
        EXPECT_EQ(sample.plainLabel->palette().color(QPalette::WindowText), text) << theme;
        EXPECT_EQ(sample.edit->palette().color(QPalette::Base), colors.base) << theme;
        EXPECT_EQ(sample.form.CurrentStyle(), theme);

        const QImage image = sample.form.grab().toImage();
        // The point lies near the top right corner, beyond the group box, which spans only x 8 to
        // 308 of its panel.
        EXPECT_EQ(image.pixelColor(sample.form.width() - 3, 3), colors.window)
            << "the window is painted, theme " << theme;
        // The number is padded to two digits so that files sort in theme order: theme 1 gives
        // theme-01-Office-2003-Silver.png.
        const QString name = ThemeManager::themeName(theme).replace(u' ', u'-');
        const QString file
            = test::artefactPath(QStringLiteral("themes/theme-%1-%2.png").arg(theme, 2, 10, QChar(u'0')).arg(name));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        sample.form.close();
    }
    // EXPECT failures do not leave the test, so this reset is still reached after one and later
    // tests do not inherit the metrics.
    ScreenInfo::setOverride(std::nullopt);
}
