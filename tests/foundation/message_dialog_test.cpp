/*
 * Checks the message box at two levels. Layout tests set up a TdlgAdvMessage directly and read its
 * geometry, while the others call KroMessageDlg, which blocks until the box is answered. For those
 * a callback is handed to whenModal beforehand; it receives the running box, inspects it and
 * clicks or closes it, and the call then returns the result. Form() points to the running box and
 * is null once the last one has ended.
 */
#include "foundation/adv_message_dialog.h"

#include "foundation/screen_info.h"
#include "tests/foundation/modal_helper.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

using namespace zorvex;

namespace {

// Fixes the screen at 1920 by 1080 so that the expected widths do not depend on the machine. The
// override is global state, so TearDown removes it even when a test has set another one.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 }); }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    test::ModalWatchdog watchdog;
};

// The visible buttons from left to right.
QStringList buttonRow(const TdlgAdvMessage& box)
{
    QList<TKroAdvGlowButton*> shown;
    // The loop relies on the button values being consecutive from mbYes to mbClose. It asks
    // isHidden() because isVisible() is false for every child of a box that has not been shown.
    for (int b = mbYes; b <= mbClose; ++b)
        if (!box.Button(TMsgDlgBtn(b))->isHidden())
            shown.push_back(box.Button(TMsgDlgBtn(b)));
    // The value order is not the order on screen, so the row is sorted by position.
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList captions;
    for (auto* button : shown)
        captions.push_back(button->text());
    return captions;
}

} // namespace

TEST_F(MessageBoxTest, YesNoCancelSitAtTheRightOfAMinimumWidthBox)
{
    TdlgAdvMessage box;
    box.SetButtonSet(mbYesNoCancel);
    box.SetWide(false);
    box.SetMessage(QStringLiteral("Save the changes?"));
    EXPECT_EQ(box.width(), 300);
    EXPECT_EQ(buttonRow(box), (QStringList { QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel") }));
    // Buttons are placed from the right edge: Cancel at 300 - 72 - 16 = 212, then one every 80
    // pixels, 72 for the button and 8 for the gap. That puts No at 132 and Yes at 52.
    EXPECT_EQ(box.btnCancel->geometry(), QRect(300 - 72 - 16, 8, 72, 33));
    EXPECT_EQ(box.btnNo->x(), 300 - 72 - 16 - 80);
    EXPECT_EQ(box.btnYes->x(), 300 - 72 - 16 - 160);
    EXPECT_EQ(box.btnOK->text(), QStringLiteral("OK"));
}

TEST_F(MessageBoxTest, EveryRequestedButtonIsShownAndAnswersItsResult)
{
    struct Case {
        TMsgDlgBtn button;
        const char* caption;
        int result;
    };
    const Case cases[] = {
        { mbOK, "OK", 1 },
        { mbCancel, "Cancel", 2 },
        { mbYes, "Yes", 6 },
        { mbNo, "No", 7 },
        { mbAbort, "Abort", 3 },
        { mbRetry, "Retry", 4 },
        { mbIgnore, "Ignore", 5 },
        { mbAll, "All", 12 },
        { mbNoToAll, "No to All", 13 },
        { mbYesToAll, "Yes to All", 14 },
        { mbClose, "Close", 8 },
    };
    TKroAdvMessageDlg messages;
    for (const Case& c : cases) {
        // The callback must be registered before KroMessageDlg, because that call does not return
        // while the box is open.
        test::whenModal([&](QWidget* w) {
            auto* box = static_cast<TdlgAdvMessage*>(w);
            TKroAdvGlowButton* button = box->Button(c.button);
            EXPECT_TRUE(button->isVisible()) << c.caption;
            EXPECT_EQ(button->text(), QString::fromLatin1(c.caption));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // Help joins each set, so the button under test is also checked with a neighbour that does
        // not end the box.
        EXPECT_EQ(messages.KroMessageDlg(QStringLiteral("Question"), QStringLiteral("Go on?"), mtConfirmation,
                      msgButtons({ c.button, mbHelp }), 0),
            c.result)
            << c.caption;
        EXPECT_EQ(messages.Form(), nullptr) << "each box is gone after its call";
    }
}

TEST_F(MessageBoxTest, ManyButtonsWidenTheBoxSoThatAllCanBeSeen)
{
    TdlgAdvMessage box;
    box.SetButtonSet(msgButtons({ mbYes, mbNo, mbOK, mbCancel, mbAbort }));
    box.SetWide(false);
    // Five buttons need 5 * 80 + 16 = 416 pixels, more than the minimum of 300. The rightmost then
    // starts at 416 - 72 - 16 = 328 and the fifth at 328 - 4 * 80 = 8.
    EXPECT_EQ(box.width(), 5 * 80 + 16);
    EXPECT_EQ(box.Button(mbAbort)->x(), 8);
    EXPECT_EQ(buttonRow(box).size(), 5);
}

TEST_F(MessageBoxTest, DefaultButtonAndTheCloseBox)
{
    TKroAdvMessageDlg messages;
    test::whenModal([](QWidget* w) {
        auto* box = static_cast<TdlgAdvMessage*>(w);
        EXPECT_TRUE(box->btnNo->isDefault());
        EXPECT_FALSE(box->btnYes->isDefault());
        // The key goes to the box, not to a button, so the default button No has to pick it up.
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(messages.KroMessageDlg(
                  QStringLiteral("Delete"), QStringLiteral("Delete the drawing?"), mtWarning, mbYesNo, 0, mbNo),
        mrNo);

    test::whenModal([](QWidget* w) {
        auto* box = static_cast<TdlgAdvMessage*>(w);
        for (int b = mbYes; b <= mbClose; ++b)
            EXPECT_FALSE(box->Button(TMsgDlgBtn(b))->isDefault()) << b;
        box->close();
    });
    EXPECT_EQ(
        messages.KroMessageDlg(QStringLiteral("Delete"), QStringLiteral("Delete?"), mtWarning, mbYesNo, 0), mrCancel)
        << "the short form marks no default; the close box answers Cancel";

    test::whenModal([](QWidget* w) {
        auto* box = static_cast<TdlgAdvMessage*>(w);
        EXPECT_EQ(buttonRow(*box), QStringList { QStringLiteral("Help") });
        QTest::mouseClick(box->Button(mbHelp), Qt::LeftButton);
        EXPECT_TRUE(box->isVisible()) << "Help does not end the box";
        // Help leaves the box running, so it must be closed here, or the call below would not
        // return.
        box->close();
    });
    EXPECT_EQ(messages.KroMessageDlg(
                  QStringLiteral("Note"), QStringLiteral("See help."), mtInformation, msgButtons({ mbHelp }), 0),
        mrCancel);
}

TEST_F(MessageBoxTest, ShortMessagesAreLaidOutOnFourLines)
{
    TdlgAdvMessage box;
    box.SetButtonSet(mbOKOnly);
    box.SetWide(false);
    const int avail = box.pnlDlgMain->contentsRect().width() - 64 - 16;
    const QFontMetrics metrics(box.font());
    QString threeLines;
    // Words are added until the text is just wider than two lines, so that wrapping gives three.
    while (metrics.horizontalAdvance(threeLines) <= 2 * avail)
        threeLines += QStringLiteral("word ");

    struct Case {
        QString message;
        int lines;
        int leadingFeeds;
    };
    // Text shorter than three lines is pushed down with line feeds: "Done." gets two and a
    // two-line text gets one. One spare line is added to the count, so three lines give 4, and the
    // six lines of the last case give 7.
    const Case cases[] = {
        { QStringLiteral("Done."), 4, 2 },
        { QStringLiteral("First\nSecond"), 4, 1 },
        { QStringLiteral("First\n\nThird"), 4, 0 },
        { threeLines, 4, 0 },
        { threeLines + QStringLiteral("\n") + threeLines, 7, 0 },
    };
    for (const Case& c : cases) {
        box.SetMessage(c.message);
        EXPECT_EQ(box.MessageLines(), c.lines) << c.message.toStdString();
        // The feeds are part of the label's text, so code that needs the message itself should not
        // read it from the label.
        EXPECT_EQ(box.Label1->text(), QString(c.leadingFeeds, u'\n') + c.message);
        EXPECT_EQ(box.Label1->height(), metrics.height() * c.lines);
    }
}

TEST_F(MessageBoxTest, WideBoxesAndIcons)
{
    TdlgAdvMessage box;
    box.SetWide(true);
    EXPECT_EQ(box.width(), 750);
    ScreenInfo::setOverride(ScreenMetrics { 640, 480, 96 });
    // The screen is now narrower than the usual 750 pixels, so calling SetWide again limits the
    // box to the screen width of 640.
    box.SetWide(true);
    EXPECT_EQ(box.width(), 640);

    struct Case {
        TMsgDlgType type;
        int icon;
    };
    // Errors and information have icons of their own; the other three types share icon 2.
    for (const Case& c : { Case { mtError, 0 }, Case { mtInformation, 1 }, Case { mtWarning, 2 },
             Case { mtConfirmation, 2 }, Case { mtCustom, 2 } }) {
        box.SetDialogType(c.type);
        EXPECT_EQ(box.IconIndex(), c.icon) << c.type;
        EXPECT_FALSE(box.Image1->pixmap().isNull());
    }
}

TEST_F(MessageBoxTest, AWindowAnswersAMessageEventWithTheBox)
{
    // A busy cursor is set first to show that the box switches to the arrow while it runs and
    // gives the busy cursor back afterwards.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    TKroAdvMessageDlg messages;
    TKroMessageDialogEvent answer = messages.MessageEventHandler();
    test::whenModal([](QWidget* w) {
        auto* box = static_cast<TdlgAdvMessage*>(w);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Polygon Error"));
        EXPECT_EQ(box->Message(), QStringLiteral("The polygon crosses itself."));
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QTest::mouseClick(box->btnOK, Qt::LeftButton);
    });
    // The handler delivers its answer through this reference argument; -1 would show that it was
    // not written.
    int result = -1;
    answer(QStringLiteral("Polygon Error"), QStringLiteral("The polygon crosses itself."), mtWarning, mbOKOnly, 0, mbOK,
        result, nullptr);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Removes the cursor set at the start of the test, since the override stack belongs to the
    // whole application.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(MessageBoxTest, ABoxAskedForWhileAnotherRunsLeavesTheFirstIntact)
{
    TKroAdvMessageDlg messages;
    int inner = -1;
    // The outer box is running when this callback starts. It registers a second callback and opens
    // the inner box from inside the outer one's event loop, so the inner call has to finish first.
    // Form() must then point to the outer box again, and its Yes must still reach the outer call.
    test::whenModal([&](QWidget* outer) {
        test::whenModal([](QWidget* w) { QTest::mouseClick(static_cast<TdlgAdvMessage*>(w)->btnOK, Qt::LeftButton); });
        inner = messages.KroMessageDlg(
            QStringLiteral("Inner"), QStringLiteral("Second question"), mtInformation, mbOKOnly, 0);
        EXPECT_EQ(messages.Form(), outer);
        QTest::mouseClick(static_cast<TdlgAdvMessage*>(outer)->btnYes, Qt::LeftButton);
    });
    EXPECT_EQ(
        messages.KroMessageDlg(QStringLiteral("Outer"), QStringLiteral("First question"), mtConfirmation, mbYesNo, 0),
        mrYes);
    EXPECT_EQ(inner, mrOk);
    EXPECT_EQ(messages.Form(), nullptr);
}
