/*
 * Drives the about, credits and title dialogs the way a user would and checks what they show,
 * where their controls sit and what they hand back. A modal box blocks its caller, so a test first
 * queues a callback with test::whenModal and then calls Execute or Execute_Int. The callback reads
 * the open form, copies what it needs into locals and closes the box, and the checks after the
 * call use those copies. The fixture supplies fixed screen metrics, an INI path in a temporary
 * folder and a list of the messages raised.
 */
#include "foundation/adv_about_box.h"
#include "foundation/adv_credits_dlg.h"
#include "foundation/adv_title_dlg.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "platform/help/help_system.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace zorvex;

namespace {

// One message as a dialog raised it; collect() drops the buttons and the other arguments.
struct AboutMessage {
    QString caption;
    QString text;
    TMsgDlgType type;
};

// GoogleTest builds a new fixture for each test, so every test has its own folder and INI path and
// no saved setting passes from one test to the next.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout checks count exact pixels, so the screen size and the 96 dpi are fixed here.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        // This only forms the path. No file is there until a test or a dialog writes one.
        iniPath = dir.filePath(QStringLiteral("Zorvex.ini"));
    }
    // The override is static and would outlast the test, so it is taken back here.
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // Returns a handler that records the message and answers mrOk at once, as if the user had
    // pressed OK. It captures this, so it must not be called after the fixture is gone.
    TKroMessageDialogEvent collect()
    {
        return [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons, int, TMsgDlgBtn,
                   int& result, TSender) {
            messages.push_back({ caption, text, type });
            result = mrOk;
        };
    }

    QTemporaryDir dir;
    QString iniPath;
    std::vector<AboutMessage> messages;
    test::ModalWatchdog watchdog;
};

// Holds both the expected and the observed lines of the about box. The shown flags start as false,
// which is also the expectation for a box without names.
struct VersionLines {
    QString version;
    QString name1, value1, name2, value2;
    bool shown1 = false, shown2 = false;
};

// Copies the label texts while the box is open, so the result stays usable once the form is gone.
// A box of another type gives empty lines, which then fail the version check, as each case expects
// a non-empty version. isHidden() tells whether the label itself was hidden, whatever the state of
// its parents.
VersionLines readLines(QWidget* box)
{
    auto* form = qobject_cast<TVokAdvAbout_Dlg*>(box);
    if (!form)
        return {};
    return { form->lblVersion->text(), form->lblVersionName1->text(), form->lblVersionValue1->text(),
        form->lblVersionName2->text(), form->lblVersionValue2->text(), !form->lblVersionName1->isHidden(),
        !form->lblVersionName2->isHidden() };
}

} // namespace

TEST_F(DialogsTest, AboutShowsTheAddInAndControlVersions)
{
    const QString control = dir.filePath(QStringLiteral("libZorvex.so"));
    test::writeFile(control, "library");
    test::writeFile(control + QStringLiteral(".version"), "FileVersion=4.1.0.9\nProductVersion=4.1\n");
    const QString program = dir.filePath(QStringLiteral("x.exe"));
    test::writeFile(program, "program");
    test::writeFile(program + QStringLiteral(".version"), "FileVersion=2.5.0.7\n");
    const QString build = TKroGetVersionInfo().InstanceVerNum();
    const QString bits = sizeof(void*) == 8 ? QStringLiteral(" (64bit)") : QStringLiteral(" (32bit)");

    struct Case {
        const char* what;
        QString xlaName;
        QString exeName;
        VersionLines expected;
    };
    // The extension of XLAName picks the first line: .xlam and .xla give "XLAM Version:" and "XLA
    // Version:" with the XLAVersion passed in, while a program gives its file name and the version
    // found beside it, or "unknown" if the file is missing. It also decides whether the second
    // line says "SO Version:" or names the control file. Empty names hide both lines.
    const Case cases[] = {
        { "an add-in workbook", QStringLiteral("C:\\Add-ins\\x.xlam"), control,
            { QStringLiteral("4.1") + bits, QStringLiteral("XLAM Version:"), QStringLiteral("7.2.0.1"),
                QStringLiteral("SO Version:"), build, true, true } },
        { "a program file", program, control,
            { QStringLiteral("4.1") + bits, QStringLiteral("x.exe Ver:"), QStringLiteral("2.5.0.7"),
                QStringLiteral("libZorvex.so Ver:"), build, true, true } },
        { "a missing program file", dir.filePath(QStringLiteral("gone.exe")), control,
            { QStringLiteral("4.1") + bits, QStringLiteral("gone.exe Ver:"), QStringLiteral("unknown"),
                QStringLiteral("libZorvex.so Ver:"), build, true, true } },
        { "a missing control file", QStringLiteral("x.xla"), dir.filePath(QStringLiteral("missing.so")),
            { QStringLiteral("unknown") + bits, QStringLiteral("XLA Version:"), QStringLiteral("7.2.0.1"),
                QStringLiteral("SO Version:"), build, true, true } },
        { "no names", QString(), QString(), { QStringLiteral("unknown") + bits, {}, {}, {}, {}, false, false } },
    };
    for (const Case& c : cases) {
        TVokAdvAboutBox about;
        about.SetINIFile(iniPath);
        about.XLAName = c.xlaName;
        about.XLAVersion = QStringLiteral("7.2.0.1");
        about.ExeName = c.exeName;
        VersionLines seen;
        QString caption;
        // Queued before Execute, which does not return until the box closes. The locals captured
        // by reference are declared outside the callback so that they can be checked afterwards.
        test::whenModal([&](QWidget* box) {
            seen = readLines(box);
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The box was closed with Escape, and Execute still answers true.
        EXPECT_TRUE(about.Execute()) << c.what;
        EXPECT_EQ(caption, QStringLiteral("About")) << c.what;
        EXPECT_EQ(seen.version, c.expected.version) << c.what;
        EXPECT_EQ(seen.shown1, c.expected.shown1) << c.what;
        EXPECT_EQ(seen.shown2, c.expected.shown2) << c.what;
        // Only the flag is checked for a hidden line, as its text does not matter.
        if (c.expected.shown1) {
            EXPECT_EQ(seen.name1, c.expected.name1) << c.what;
            EXPECT_EQ(seen.value1, c.expected.value1) << c.what;
        }
        if (c.expected.shown2) {
            EXPECT_EQ(seen.name2, c.expected.name2) << c.what;
            EXPECT_EQ(seen.value2, c.expected.value2) << c.what;
        }
    }
}

// The form is built directly and shown without a modal loop, so its geometry can be read in the
// test body without a callback.
TEST_F(DialogsTest, AboutLaysOutItsPanelAndButtons)
{
    TVokAdvAbout_Dlg form;
    form.SetCopyRight(QStringLiteral("2004-2024"));
    form.show();
    EXPECT_EQ(form.size(), QSize(367, 531));
    EXPECT_EQ(form.lblCopyright->text(), QStringLiteral("Copyright \u00A9 Kelvane 2004-2024"));
    const QRect panel = form.pnlAbout->geometry();
    EXPECT_EQ(panel.center().x(), form.pnlDlgMain->rect().center().x());
    // QRect::right() is the last column inside the rectangle (left + width - 1), so equal values
    // mean that both edges end on the same pixel.
    EXPECT_EQ(form.btnCancel->geometry().right(), panel.right());
    // The button ends 4 pixels left of the panel's middle. For a panel at x = 10 that is 300 wide,
    // the first column after the button would be 10 + 150 - 4 = 156 and right() would be 155.
    EXPECT_EQ(form.btnOK->geometry().right() + 1, panel.left() + panel.width() / 2 - 4);
    // With the height of 531 checked above, the last row of the button is 531 - 1 - 8 = 522, which
    // leaves rows 523 to 530 free below it.
    EXPECT_EQ(form.btnOK->geometry().bottom(), form.height() - 1 - 8);
    EXPECT_EQ(form.btnCancel->y(), form.btnOK->y());
    EXPECT_TRUE(panel.contains(form.btnOK->geometry()) == false) << "buttons below the panel";
    // Everything in the panel stays inside it.
    for (QWidget* w : { static_cast<QWidget*>(form.imgLogo), static_cast<QWidget*>(form.lblVersionValue2) })
        EXPECT_TRUE(form.pnlAbout->rect().contains(w->geometry())) << w->objectName().toStdString();

    form.grab().save(test::artefactPath(QStringLiteral("dialogs/about.png")));
    form.close();
}

TEST_F(DialogsTest, TheLogoIsDrawnForAnySize)
{
    for (const QSize size : { AboutLogoDesignSize(), AboutLogoDesignSize() * 2 }) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // The image starts fully transparent, so an alpha of 0 in the corner means the logo
        // painted nothing there.
        image.fill(Qt::transparent);
        QPainter p(&image);
        PaintAboutLogo(p, QRectF(QPointF(0, 0), QSizeF(size)));
        // Painting is ended before the pixels are read back.
        p.end();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corners";
        EXPECT_EQ(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
        // Every third pixel in both directions is enough to tell a shaded picture from a fill of a
        // few colours, and keeps the doubled size quick.
        std::set<QRgb> colours;
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 50u) << "a picture, not a plain fill";
        image.save(test::artefactPath(QStringLiteral("dialogs/logo_%1.png").arg(size.width())));
    }
}

// Two modal boxes are nested here. The double click reaches OnDoubleClick, which runs the credits
// box, so the click does not return until the inner callback has pressed OK there. Only then does
// the outer callback press OK in the about box.
TEST_F(DialogsTest, ADoubleClickOnTheLogoOpensTheCredits)
{
    TKroAdvCreditsDlg credits;
    credits.SetINIFile(iniPath);
    credits.Credits = { QStringLiteral("Design: the Zorvex team"), QStringLiteral("Rendering: poppler"),
        QStringLiteral("Raster files: libtiff") };
    TVokAdvAboutBox about;
    about.SetINIFile(iniPath);
    // Execute can only give 0 or 1 here, so -1 shows that the handler never ran.
    int creditsResult = -1;
    about.OnDoubleClick = [&](TSender sender) {
        EXPECT_EQ(sender, &about);
        creditsResult = credits.Execute();
    };
    QString memo;
    // Both flags start as the opposite of what is expected, so a callback that never ran fails the
    // test.
    bool readOnly = false;
    bool cancelShown = true;
    int okCentre = -1;
    int panelCentre = -2;
    QString caption;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TKroAdvAbout_Base_Dlg*>(box);
        ASSERT_NE(form, nullptr);
        // The inner callback has to be queued before the double click, because that call blocks
        // while the credits box is open.
        test::whenModal([&](QWidget* inner) {
            auto* c = qobject_cast<Tdlg_AdvCredits*>(inner);
            ASSERT_NE(c, nullptr);
            caption = c->windowTitle();
            memo = c->memCredits->toPlainText();
            readOnly = c->memCredits->isReadOnly();
            cancelShown = !c->btnCancel->isHidden();
            okCentre = c->btnOK->geometry().center().x();
            panelCentre = c->pnlButtons->rect().center().x();
            EXPECT_GE(c->width(), 500);
            EXPECT_EQ(c->minimumSize(), QSize(500, 400));
            c->grab().save(test::artefactPath(QStringLiteral("dialogs/credits.png")));
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
        });
        QTest::mouseDClick(form->imgLogo, Qt::LeftButton);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(about.Execute());
    EXPECT_EQ(creditsResult, 0) << "the credits box answers false";
    EXPECT_EQ(caption, QStringLiteral("Credits"));
    EXPECT_EQ(memo, QStringLiteral("Design: the Zorvex team\nRendering: poppler\nRaster files: libtiff"));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(cancelShown);
    // QRect::center() rounds to whole pixels, so widths of different parity can put the two
    // centres one pixel apart.
    EXPECT_LE(std::abs(okCentre - panelCentre), 1);
}

// Both passes make the same edits and differ only in the button pressed, so any difference in the
// result comes from OK or Cancel.
TEST_F(DialogsTest, TitleOkTakesTheValuesAndCancelLeavesThem)
{
    struct Case {
        const char* what;
        bool ok;
    };
    for (const Case& c : { Case { "OK", true }, Case { "Cancel", false } }) {
        TAdvTitleDlg title;
        title.SetINIFile(iniPath);
        title.SetINISection(QStringLiteral("Title Dialog"));
        title.Project = QStringLiteral("Harbour School");
        title.Location = QStringLiteral("Block B");
        title.Measurement = QStringLiteral("J. Smith");
        title.OnlyShowNew = false;
        test::whenModal([&](QWidget* box) {
            auto* form = qobject_cast<TfrmAdvTitle*>(box);
            // A failed ASSERT returns from this callback only; the test body goes on after
            // Execute_Int.
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->edProject->text(), QStringLiteral("Harbour School"));
            EXPECT_FALSE(form->cbOnlyNew->isChecked());
            form->edProject->setText(QStringLiteral("Harbour School 2"));
            form->edLocation->setText(QStringLiteral("Block C"));
            form->edMeasurement->clear();
            form->cbOnlyNew->setChecked(true);
            QTest::mouseClick(c.ok ? form->btnOK : form->btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(title.Execute_Int(), c.ok ? mrOk : mrCancel) << c.what;
        EXPECT_EQ(title.Project, c.ok ? QStringLiteral("Harbour School 2") : QStringLiteral("Harbour School"))
            << c.what;
        EXPECT_EQ(title.Location, c.ok ? QStringLiteral("Block C") : QStringLiteral("Block B")) << c.what;
        // The cleared field comes back empty on OK. Qt treats a null and an empty QString as
        // equal, so either passes.
        EXPECT_EQ(title.Measurement, c.ok ? QString() : QStringLiteral("J. Smith")) << c.what;
        EXPECT_EQ(title.OnlyShowNew, c.ok) << c.what;
        // No form is held once the call has returned, so its widgets may only be used inside the
        // callback.
        EXPECT_EQ(title.Form(), nullptr);
    }
}

// The same title object is opened twice. The first run starts from a stored 0 and the second from
// the 1 that the first run left in the INI file, which shows that the choice is both saved and
// read again.
TEST_F(DialogsTest, TitleWithoutPreviousValuesOpensEmptyAndKeepsTheChoice)
{
    // Written before the dialog opens, under the same section name that SetINISection is given
    // below.
    test::writeFile(iniPath, "[Title Dialog]\nUse Previous Values=0\n");
    TAdvTitleDlg title;
    title.SetINIFile(iniPath);
    title.SetINISection(QStringLiteral("Title Dialog"));
    title.Project = QStringLiteral("Harbour School");
    title.Location = QStringLiteral("Block B");
    title.Measurement = QStringLiteral("J. Smith");
    QStringList fields;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TfrmAdvTitle*>(box);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->cbUsePrevious->isChecked());
        fields = { form->edProject->text(), form->edLocation->text(), form->edMeasurement->text() };
        form->cbUsePrevious->setChecked(true);
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(title.Execute_Int(), mrCancel);
    // Three empty strings are expected, not an empty list, so a callback that never ran would fail
    // here.
    EXPECT_EQ(fields, (QStringList { QString(), QString(), QString() }));
    EXPECT_EQ(title.Project, QStringLiteral("Harbour School"));
    // The check box is saved even though the box was closed with Cancel, while Project keeps its
    // value.
    EXPECT_EQ(
        IniFile(iniPath).readString(QStringLiteral("Title Dialog"), QStringLiteral("Use Previous Values"), QString()),
        QStringLiteral("1"));

    // Checked again, the values are offered; unchecked on closing, "0" is written.
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TfrmAdvTitle*>(box);
        ASSERT_NE(form, nullptr);
        fields = { form->edProject->text(), form->edLocation->text(), form->edMeasurement->text() };
        form->cbUsePrevious->setChecked(false);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(title.Execute_Int(), mrOk);
    EXPECT_EQ(fields,
        (QStringList { QStringLiteral("Harbour School"), QStringLiteral("Block B"), QStringLiteral("J. Smith") }));
    EXPECT_EQ(
        IniFile(iniPath).readString(QStringLiteral("Title Dialog"), QStringLiteral("Use Previous Values"), QString()),
        QStringLiteral("0"));
}

// A bar in the project or the location keeps the box open, raises one error and puts the focus on
// the field at fault. The measurement may contain a bar.
TEST_F(DialogsTest, TitleRefusesTheBarInProjectAndLocation)
{
    struct Case {
        const char* what;
        const char* project;
        const char* location;
        const char* measurement;
        // A null message marks a case that is accepted at the first OK.
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        { "project", "Job|1", "Site", "Me", "The drawing title can not contain the \"|\" character.", "edProject" },
        { "location", "Job", "North|South", "Me", "The location can not contain the \"|\" character.", "edLocation" },
        { "measurement may hold it", "Job", "Site", "A|B", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture and would otherwise carry the previous case's message
        // into this one.
        messages.clear();
        TAdvTitleDlg title;
        title.SetINIFile(iniPath);
        title.OnMessageEvent = collect();
        bool stayedOpen = false;
        QString focused;
        test::whenModal([&](QWidget* box) {
            auto* form = qobject_cast<TfrmAdvTitle*>(box);
            ASSERT_NE(form, nullptr);
            form->edProject->setText(QLatin1String(c.project));
            form->edLocation->setText(QLatin1String(c.location));
            form->edMeasurement->setText(QLatin1String(c.measurement));
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
            // The click is handled before mouseClick returns, so the message has been answered and
            // the box has either closed or stayed open by now.
            stayedOpen = form->isVisible();
            if (form->focusWidget())
                focused = form->focusWidget()->objectName();
            // A refused box has to be closed with valid values, or Execute_Int would not return.
            // This is why mrOk is expected in every case.
            if (stayedOpen) {
                form->edProject->setText(QStringLiteral("Job"));
                form->edLocation->setText(QStringLiteral("Site"));
                QTest::mouseClick(form->btnOK, Qt::LeftButton);
            }
        });
        EXPECT_EQ(title.Execute_Int(), mrOk) << c.what;
        EXPECT_EQ(stayedOpen, c.message != nullptr) << c.what;
        if (c.message) {
            // Exactly one message means that the second OK, with the corrected values, raised
            // none.
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_EQ(messages[0].caption, QStringLiteral("Title Error"));
            EXPECT_EQ(messages[0].text, QLatin1String(c.message));
            EXPECT_EQ(messages[0].type, mtError);
            EXPECT_EQ(focused, QLatin1String(c.focus)) << c.what;
            EXPECT_EQ(title.Project, QStringLiteral("Job"));
        } else {
            EXPECT_TRUE(messages.empty()) << c.what;
            EXPECT_EQ(title.Measurement, QStringLiteral("A|B"));
        }
    }
}

TEST_F(DialogsTest, TitleCaptionsHelpAndLayout)
{
    std::vector<QUrl> opened;
    // Records the address in place of opening it and reports success.
    HelpSystem::setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    test::writeFile(dir.filePath(QStringLiteral("help/index.html")), "<html/>");
    test::writeFile(dir.filePath(QStringLiteral("help/310.html")), "<html/>");
    // Both passes check the layout, but only the one with the help button clicks it, so one
    // address is expected in total.
    for (const bool showHelp : { true, false }) {
        TAdvTitleDlg title;
        title.SetINIFile(iniPath);
        title.HelpFile = dir.filePath(QStringLiteral("help"));
        title.HelpContext = 310;
        title.ProjectCaption = QStringLiteral("Job:");
        title.LocationCaption = QStringLiteral("Site:");
        title.MeasurementCaption = QStringLiteral("Estimator name:");
        title.ShowHelpButton = showHelp;
        test::whenModal([&](QWidget* box) {
            auto* form = qobject_cast<TfrmAdvTitle*>(box);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Title Block Entries"));
            EXPECT_EQ(form->lblMeasurement->text(), QStringLiteral("Estimator name:"));
            EXPECT_EQ(form->btnHelp->isHidden(), !showHelp);
            EXPECT_EQ(form->minimumSize(), QSize(555, 227));
            // "Estimator name:" is the longest of the three captions and sets the column for all
            // the edits. If the labels began at x = 8 and it were 90 pixels wide, each edit would
            // start at 8 + 90 + 11 = 109.
            const int widest = form->lblMeasurement->fontMetrics().horizontalAdvance(form->lblMeasurement->text());
            for (TKroAdvEdit* e : { form->edProject, form->edLocation, form->edMeasurement }) {
                EXPECT_EQ(e->x(), form->lblProject->x() + widest + 11);
                EXPECT_EQ(e->geometry().right(), form->pnlDlgMain->width() - 1 - 8);
            }
            EXPECT_EQ(form->cbUsePrevious->x(), form->pnlDlgMain->width() / 2);
            // This box ends 16 pixels before the middle, where the other one begins, so the gap
            // between them is 16 pixels.
            EXPECT_EQ(form->cbOnlyNew->geometry().right() + 1, form->pnlDlgMain->width() / 2 - 16);
            EXPECT_EQ(form->btnHelp->x(), 8);
            EXPECT_EQ(form->btnCancel->geometry().right(), form->width() - 1 - 8);
            // right() + 1 is the first column after OK, so 8 free columns lie between it and
            // Cancel.
            EXPECT_EQ(form->btnOK->geometry().right() + 8 + 1, form->btnCancel->x());
            if (showHelp) {
                QTest::mouseClick(form->btnHelp, Qt::LeftButton);
                form->grab().save(test::artefactPath(QStringLiteral("dialogs/title.png")));
            }
            QTest::keyClick(form, Qt::Key_Escape);
        });
        EXPECT_EQ(title.Execute_Int(), mrCancel);
    }
    ASSERT_EQ(opened.size(), 1u);
    // HelpContext 310 leads to the page 310.html in the help folder, not to index.html.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/310.html"))));
    // The opener refers to the local vector, so it must not stay installed after the test.
    HelpSystem::setOpener(nullptr);
}
