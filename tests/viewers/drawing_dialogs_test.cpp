/*
 * Tests the drawing dialogs mostly through their public controls: rotation, missing file, page
 * choice, update scope, external references and line style. Values are set by property or by
 * stepping and clicking, then read back from properties, labels and grids. Many checks need no
 * visible window; where a dialog runs modally, a timer queued beforehand presses the button that
 * ends it. Settings files are switched off or placed in a temporary folder.
 */
#include "viewers/dlg_adv_line_style.h"
#include "viewers/drawing_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zorvex;

namespace {

struct Digits {
    int units, tenths, hundredths;
};

// Sets the three digit controls one by one, giving a known start: { 0, 9, 9 } stands for 0.99.
void setDigits(TdlgAdvRotate& d, Digits v)
{
    d.udUnits->SetPosition(v.units);
    d.udTenths->SetPosition(v.tenths);
    d.udHundredths->SetPosition(v.hundredths);
}

} // namespace

TEST(RotateDialog, DigitButtonsCarryAndBorrowAsOneSignedNumber)
{
    struct Case {
        Digits start;
        TUDBtnType button;
        const char* text;
    };
    // The three digits act as one number. A step up from 0.09 carries into 0.10 and from 0.99 into
    // 1.00; a step down from 1.00 borrows twice to 0.99, and from zero the whole number turns
    // negative.
    const Case cases[] = {
        { { 0, 0, 0 }, btNext, "0.01" },
        { { 0, 0, 9 }, btNext, "0.10" },
        { { 0, 9, 9 }, btNext, "1.00" },
        { { 0, 0, 0 }, btPrev, "-0.01" },
        { { 1, 0, 0 }, btPrev, "0.99" },
    };
    for (const Case& c : cases) {
        TdlgAdvRotate d;
        setDigits(d, c.start);
        d.udHundredths->Step(c.button);
        EXPECT_EQ(d.numRotate->text(), c.text);
        // Rotation counts hundredths of a degree, so dropping the point gives the expected value:
        // "1.00" becomes 100 and "-0.01" becomes -1.
        EXPECT_EQ(d.Rotation(), QString::fromLatin1(c.text).remove('.').toInt());
    }
}

TEST(RotateDialog, TypedNumbersAndRefusedText)
{
    struct Case {
        const char* text;
        int rotation;
    };
    // Further decimals are cut off towards zero: 12.345 gives 1234 and -0.019 gives -1. 0.29
    // guards against binary rounding, since 0.29 * 100 comes out just below 29 and plain
    // truncation would give 28.
    for (const Case& c : { Case { "12.345", 1234 }, Case { "-0.019", -1 }, Case { "0.29", 29 }, Case { "-180", -18000 } }) {
        TdlgAdvRotate d;
        d.numRotate->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.Rotation(), c.rotation) << c.text;
    }
    TdlgAdvRotate d;
    QString told;
    // Answers in place of a message box, which would otherwise wait for a user, and keeps the text
    // for checking.
    d.OnMessageEvent = [&](const QString&, const QString& message, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                           int& result, TSender) {
        told = message;
        result = 1;
    };
    d.SetUseINI(false);
    d.show();
    d.numRotate->setText(QStringLiteral("abc"));
    d.accept();
    EXPECT_TRUE(d.isVisible()) << "no number: the dialog stays";
    EXPECT_TRUE(told.contains("abc"));
    d.numRotate->setText(QStringLiteral("45"));
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
}

TEST(NoFileDialog, BlankButtonAndTexts)
{
    TdlgAdvNoFile d;
    EXPECT_TRUE(d.ShowBlank());
    EXPECT_TRUE(d.lblInstructions->text().contains("Press Blank"));
    d.SetShowBlank(false);
    // isHidden reports an explicit hide, so it works although the dialog has not been shown;
    // isVisible would be false either way.
    EXPECT_TRUE(d.btnBlank->isHidden());
    EXPECT_EQ(d.lblInstructions->text(),
        "The drawing file does not exist. Press Browse to locate the file manually. Press Cancel to abort.");
    d.SetFileName(QStringLiteral("/plans/a.tif, Page 2"));
    EXPECT_EQ(d.lblFileName->text(), "/plans/a.tif, Page 2");
    EXPECT_TRUE(d.btnOK->isHidden());
    d.SetUseINI(false);
    // exec blocks, so the click is queued first and runs once the dialog's event loop starts. The
    // result tells the caller which button was pressed: 1 for Browse, 2 for Cancel and 5 for
    // Blank.
    QTimer::singleShot(0, &d, [&d] { d.btnBrowse->click(); });
    EXPECT_EQ(d.exec(), 1);
    QTimer::singleShot(0, &d, [&d] { d.btnCancel->click(); });
    EXPECT_EQ(d.exec(), 2);
    d.SetShowBlank(true);
    QTimer::singleShot(0, &d, [&d] { d.btnBlank->click(); });
    EXPECT_EQ(d.exec(), 5);
}

TEST(SelectPageDialog, AFailedPreviewSaysSo)
{
    TdlgAdvSelPageL d;
    d.FileName = QStringLiteral("/nonexistent/plan.tif");
    d.SetNumPages(3);
    EXPECT_EQ(d.NumPages(), 3);
    // Changing the page triggers the preview at once, and it fails because the file does not
    // exist.
    d.sePage->setValue(2);
    EXPECT_EQ(d.PageNo(), 2);
    EXPECT_FALSE(d.lblPreviewError->isHidden());
    EXPECT_TRUE(d.lblPreviewError->text().startsWith("Page 2 cannot be shown"));
    // A wait cursor set for loading must be taken back on the failing path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UpdateDrawingDialog, ThirdItemFollowsAllDrawings)
{
    TdlgAdvUpdateDrawing d;
    EXPECT_EQ(d.updateType(), 1);
    d.SetAllDrawings(false);
    EXPECT_FALSE(d.AllDrawings());
    // Index 2 needs the third item, which is absent while AllDrawings is false, so the selection
    // stays at 1.
    d.SetupdateType(2);
    EXPECT_EQ(d.updateType(), 1) << "no third item to select";
    d.SetAllDrawings(true);
    // Repeating the call must not add a fourth item.
    d.SetAllDrawings(true);
    EXPECT_EQ(d.rgUpdateType->Items().size(), 3);
    d.SetupdateType(2);
    EXPECT_EQ(d.updateType(), 2);
    d.SetAllDrawings(false);
    EXPECT_EQ(d.rgUpdateType->Items().size(), 2);
    d.SetupdateType(-1);
    EXPECT_EQ(d.rgUpdateType->Items().size(), 2);
}

TEST(XRefsDialog, GridAndTabSeparatedCopy)
{
    TXRefCollection refs { { "site.dwg", "/plans/site.dwg", true }, { "grid.dwg", "/plans/grid.dwg", false } };
    Tdlg_XRefs d;
    // The grid is filled from this pointer, so it has to be set before FillGrid.
    d.XRefCollection = &refs;
    d.FillGrid();
    EXPECT_EQ(d.sgXRefs->item(1, 1)->text(), "No");
    EXPECT_EQ(d.sgXRefs->item(1, 2)->text(), "") << "no path for what was not loaded";
    d.CopyClick();
    // Tabs separate the columns and each row ends in CR LF, the header included. The row for
    // grid.dwg ends with a tab because its path column is empty.
    EXPECT_EQ(QApplication::clipboard()->text(),
        "Filename\tLoaded\tPath\r\nsite.dwg\tYes\t/plans/site.dwg\r\ngrid.dwg\tNo\t\r\n");
}

TEST(XRefsDialog, ColumnWidthsKeptInTheIniFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("x.ini");
    {
        // This dialog is closed and destroyed before the second one is created, so the widths can
        // reach it only through the ini file.
        Tdlg_XRefs d;
        d.SetINIFile(ini);
        d.show();
        d.sgXRefs->setColumnWidth(0, 150);
        d.sgXRefs->setColumnWidth(1, 40);
        d.close();
    }
    Tdlg_XRefs d;
    d.SetINIFile(ini);
    d.show();
    EXPECT_EQ(d.sgXRefs->columnWidth(0), 150);
    EXPECT_EQ(d.sgXRefs->columnWidth(1), 40);
    d.close();
}

TEST(LineStyleDialog, PenValues)
{
    TdlgAdvLineStyle d;
    EXPECT_EQ(d.LineStyle(), 0) << "nothing selected reads solid";
    // Widths 0 and 9 are both refused and leave the width at 2, whereas 5 is taken.
    d.SetLineWidth(0);
    d.SetLineWidth(9);
    EXPECT_EQ(d.LineWidth(), 2);
    d.SetLineWidth(5);
    EXPECT_EQ(d.LineWidth(), 5);
    d.SetLineStyle(3);
    EXPECT_EQ(d.LineStyle(), 3);
    d.SetShowArrow(true);
    EXPECT_EQ(d.windowTitle(), "Arrow Properties");
    EXPECT_EQ(d.HelpCtx(), 6450);
    // Measured with the arrow section shown; hiding it has to lower the minimum height by 190.
    const int before = d.height();
    d.SetShowArrow(false);
    EXPECT_EQ(d.windowTitle(), "Annotation Line Properties");
    EXPECT_EQ(d.HelpCtx(), 6470);
    EXPECT_EQ(d.minimumHeight(), before - 190);
}

TEST(LineStyleDialog, CommentLinesAndAssociation)
{
    TdlgAdvLineStyle d;
    // Each line splits at its first comma into colour and text, so "Wall, north" keeps its own
    // comma. "Window" has no comma and counts as colour only: it reads as colour 0 with an empty
    // label, yet CommentLines returns the line unchanged.
    d.SetCommentLines(QStringLiteral("255,Door\r\nWindow\r\n65280,Wall, north"));
    ASSERT_EQ(d.cmbComment->count(), 3);
    EXPECT_EQ(d.cmbComment->itemText(0), "Door");
    EXPECT_EQ(d.cmbComment->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(d.cmbComment->itemText(1), "") << "no comma: all colour";
    EXPECT_EQ(d.CommentColors()[1], 0u);
    EXPECT_EQ(d.cmbComment->itemText(2), "Wall, north");
    EXPECT_EQ(d.CommentLines(), "255,Door\r\nWindow\r\n65280,Wall, north");
    d.cmbComment->setCurrentIndex(0);
    // Called directly because selecting an entry in code does not close the list. It copies the
    // colour of the chosen comment to the line.
    d.cmbCommentCloseUp();
    EXPECT_EQ(d.LineColor(), 255u);

    // Index 5 is beyond the three comments. The arrow still counts as associated, but with no
    // particular comment, which reads as -1.
    d.SetAssociatedComment(5);
    EXPECT_TRUE(d.AssociatedArrow());
    EXPECT_EQ(d.AssociatedComment(), -1);
    d.SetAssociatedComment(2);
    d.SetAssociatedLocation(4);
    EXPECT_EQ(d.AssociatedComment(), 2);
    EXPECT_FALSE(d.cmbComment->isHidden()) << "an association set by the caller is shown";
    EXPECT_FALSE(d.pbComment->isHidden());
    EXPECT_EQ(d.AssociatedLocation(), 4);

    // With no comments left there is nothing to associate with, so the check box is disabled and
    // the earlier choice of 2 is dropped.
    d.SetCommentLines(QString());
    EXPECT_FALSE(d.cbAssociate->isEnabled());
    EXPECT_EQ(d.AssociatedComment(), -1);
}

TEST(LineStyleDialog, LocationPickAndWrap)
{
    const QRect client(0, 0, 240, 80);
    const QPoint p0 = TKroArrowLocationBox::LocationPoint(client, 0);
    const QPoint p1 = TKroArrowLocationBox::LocationPoint(client, 1);
    EXPECT_EQ(p0, QPoint(12, 12));
    EXPECT_EQ(p1, QPoint(12, 40));
    // Y 26 is 14 away from both location 0 at 12 and location 1 at 40, so the lower index decides.
    EXPECT_EQ(TKroArrowLocationBox::NearestLocation(client, QPoint(12, 26)), 0) << "a tie picks the lower";
    EXPECT_EQ(TKroArrowLocationBox::NearestLocation(client, QPoint(200, 70)), 4);

    TdlgAdvLineStyle d;
    d.SetAssociatedLocation(7);
    // Locations run from 0 to 7 and wrap at both ends: a step up from 7 gives 0 and a step down
    // from 0 gives 7. Pending events are run before each reading so that the step has taken
    // effect.
    d.udComment->Step(btNext);
    QApplication::processEvents();
    EXPECT_EQ(d.AssociatedLocation(), 0);
    d.udComment->Step(btPrev);
    QApplication::processEvents();
    EXPECT_EQ(d.AssociatedLocation(), 7);
}
