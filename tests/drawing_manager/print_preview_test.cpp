// The margins and print options dialogs, and the print preview filled with a project's cells on a
// corpus drawing, previewed and exported to PDF, the PDF read back as a person would see it.
#include "drawing_manager/dlg_adv_margins.h"
#include "drawing_manager/dlg_adv_print_options.h"
#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "drawing_manager/frm_print_qr_a_port.h"
#include "drawing_manager/preview_glyphs.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/lead_image.h"

#include "foundation/screen_info.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_page_text.h"
#include "platform/pdf/pdf_renderer.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace zorvex;

namespace {

// The takeoff data uses this line ending, and both the fixture reader and the project loader cut
// the text on it.
const QString CRLF = QStringLiteral("\r\n");

TEST(MarginsDialog, OffsetsWithholdSizesPerGroup)
{
    TdlgAdvMargins d;
    // Offsets are in dots and sizes in inches, so at 200 dpi the values below are 0.25, 0.75, 1
    // and 0 inches.
    d.PPIX = d.PPIY = 200;
    d.Offset_L = 50; // exactly 1/4 in
    d.OffSet_T = 150; // 3/4 in
    d.Offset_R = 200;
    d.OffSet_B = 0;
    d.SetMargin_L(0.25);
    d.SetMargin_T(0.5);
    d.SetMargin_R(0.5);
    ASSERT_TRUE(d.WithholdSizes());
    EXPECT_FALSE(d.rbLeft_1->isEnabled());
    EXPECT_TRUE(d.rbLeft_1->isChecked());
    EXPECT_DOUBLE_EQ(d.Margin_L(), 0.25);
    EXPECT_FALSE(d.rbTop_1->isEnabled());
    EXPECT_FALSE(d.rbTop_2->isEnabled());
    EXPECT_TRUE(d.rbTop_4->isEnabled());
    // The half inch asked for lies inside the 0.75-inch band, so the check moves on to the
    // one-inch button.
    EXPECT_TRUE(d.rbTop_4->isChecked());
    // Right and bottom share this group, so the one-inch right offset disables all three sizes
    // although the bottom offset is 0.
    for (QRadioButton* b : { d.rbOther_1, d.rbOther_2, d.rbOther_4 })
        EXPECT_FALSE(b->isEnabled());
}

TEST(MarginsDialog, TheRightOffsetIsMeasuredInHorizontalDots)
{
    TdlgAdvMargins d;
    d.PPIX = 400;
    // The two resolutions differ on purpose: at 100 dots per inch the 80 dots would be 0.8 inch,
    // and the quarter-inch button would be disabled.
    d.PPIY = 100;
    d.Offset_L = d.OffSet_T = d.OffSet_B = 0;
    d.Offset_R = 80; // 0.2 in at 400 dots per inch
    d.SetMargin_R(0.25);
    ASSERT_TRUE(d.WithholdSizes());
    EXPECT_TRUE(d.rbOther_1->isEnabled());
    EXPECT_TRUE(d.rbOther_1->isChecked());
}

TEST(MarginsDialog, StoredMarginsShowAsTheirSize)
{
    TdlgAdvMargins d;
    d.SetMargin_L(0.3);
    EXPECT_TRUE(d.rbLeft_4->isChecked());
    // The margin is read from the checked button, so a stored 0.3 comes back as 1.0 and not as it
    // was set.
    EXPECT_DOUBLE_EQ(d.Margin_L(), 1.0);
    d.SetMargin_B(0.25);
    // Setting the bottom margin also changes what the right margin reads, because one group of
    // buttons holds both.
    EXPECT_DOUBLE_EQ(d.Margin_R(), 0.25);
}

TEST(MarginsDialog, ResolutionZeroClosesAtOnceUnchanged)
{
    test::ModalWatchdog watchdog;
    TdlgAdvMargins d;
    // Dots cannot be turned into inches without a resolution, so the dialog cancels itself and
    // leaves the margin and the buttons as they were.
    d.PPIX = 0;
    d.SetMargin_L(0.25);
    EXPECT_EQ(d.exec(), mrCancel);
    EXPECT_DOUBLE_EQ(d.Margin_L(), 0.25);
    EXPECT_TRUE(d.rbLeft_1->isEnabled());
}

TEST(PrintOptionsDialog, DecimalsAreKeptWithinTheirRange)
{
    TdlgAdvPrintOptions d;
    EXPECT_EQ(d.DecimalPlaces(), 1);
    EXPECT_EQ(d.StyleLegendLocation(), 1);
    EXPECT_EQ(d.DecimalSeparator(), 0);
    // Too many decimals are cut to 4 and 0 comes back as 1, so the combo box has a valid entry
    // selected either way.
    d.SetDecimalPlaces(99);
    EXPECT_EQ(d.DecimalPlaces(), 4);
    d.SetDecimalPlaces(0);
    EXPECT_EQ(d.DecimalPlaces(), 1);
    // An unknown separator falls back to the first entry, unlike the decimals, which go to the
    // nearer end of their range.
    d.SetDecimalSeparator(7);
    EXPECT_EQ(d.DecimalSeparator(), 0);
    EXPECT_EQ(d.cmbDecimalSep->toolTip(), QStringLiteral("Select Length Rounding"));
    d.show();
    // The pictures are kept for looking at. The result of saving them is not checked.
    d.grab().save(test::artefactPath(QStringLiteral("print/print_options_dialog.png")));
    TdlgAdvMargins m;
    m.show();
    m.grab().save(test::artefactPath(QStringLiteral("print/margins_dialog.png")));
}

// A 600-dpi Letter printer with no unprintable band.
TKroPrinterDescription letter600()
{
    TKroPrinterDescription d;
    d.ResolutionX = d.ResolutionY = 600;
    d.PhysicalWidth = 5100;
    d.PhysicalHeight = 6600;
    return d;
}

// Drops a leading drawing data heading together with its line end, so the text handed to the
// preview starts with the data itself. Text without the heading is returned whole.
QString fixture(const QString& name)
{
    QString text = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/") + name)));
    if (text.startsWith(QStringLiteral("//Drawing Data//")))
        text = text.mid(text.indexOf(CRLF) + 2);
    return text;
}

// Gives each test a new preview window on a fixed screen and a described printer, with messages
// gathered in a list instead of shown in boxes. The helpers fill the window with a project and
// read an exported PDF back as an image.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry settings are static and outlive a test, so they are reset here and again in
        // TearDown. The tolerance is set after the reset.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        // Fixed before the window is built, so sizes taken from the screen do not depend on the
        // machine running the test.
        ScreenInfo::setOverride(ScreenMetrics { 1600, 1000, 96 });
        preview = std::make_unique<TfrmAdvPrintPrvwOSM>();
        preview->PrinterOverride = letter600();
        // Stores caption and text joined by a bar and answers OK, so a test can compare whole
        // messages and no box waits for a click.
        preview->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                      TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
    }
    void TearDown() override
    {
        // The window goes first, while the screen override is still in place and the message list
        // its handler writes to still exists.
        preview.reset();
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // The project's two drawings with an area (A1) and counts (D2) on the first.
    void fill(int units = 1)
    {
        TKroAdvDrawListN& e = preview->Engine();
        const QString project
            = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/project.txt"))));
        const QStringList lines = project.mid(project.indexOf(QStringLiteral("//Drawing Data//"))).split(CRLF);
        e.DrawingListOS().SetPathData(lines[1] + CRLF);
        for (int i = 2; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                e.DrawingListOS().setDrawingInfo(i - 2, lines[i]);
        preview->PrintClear();
        // Units come before the factor because the engine's adjustment factor is worked out from
        // both when the factor is set.
        preview->SetPrintUnits(units);
        preview->SetPrintScale(QStringLiteral("1/4\""));
        // A quarter inch to the foot is 12 / 0.25 = 48.
        preview->SetPrintFactor(48);
        preview->PrintAppend(fixture(QStringLiteral("cell_area_a1.txt")), QStringLiteral("Takeoff!$A$1"));
        preview->PrintAppend(fixture(QStringLiteral("cell_count_d2.txt")), QStringLiteral("Takeoff!$D$2"));
        // The source cell is named before the settings are applied, and it is one of the two cells
        // just appended.
        e.SetSRC(QStringLiteral("Takeoff!$A$1"));
        e.ApplySettings();
        preview->SetJob(QStringLiteral("Tower"));
        preview->SetLocation(QStringLiteral("Main Street"));
        preview->SetMeasurement(QStringLiteral("Slab"));
        preview->SetReportTitles(QStringLiteral("Job:"), QStringLiteral("Location:"), QStringLiteral("Measurement:"));
        preview->SetAppProgram(QStringLiteral("Zorvex 7"));
    }

    // Draws one page of a PDF, or returns a null image when the file cannot be opened or drawn. At
    // the default 72 dpi one pixel is one point, so the tests can give their rectangles in points.
    static QImage render(const QString& file, int page = 1, double dpi = 72)
    {
        // The renderer and the document read the same bytes, and shared ownership keeps them alive
        // for both without a second copy.
        const auto bytes = std::make_shared<const std::string>(test::readFile(file).toStdString());
        PdfRenderOpen status;
        const std::unique_ptr<PdfRenderer> renderer = PdfRenderer::open(bytes, std::string(), status);
        if (!renderer)
            return QImage();
        const std::unique_ptr<PdfDocument> doc = PdfDocument::openShared(bytes);
        const PdfRect box = doc->page(page).visibleBox(1);
        // A Letter page is 612 by 792 points, which gives as many pixels at 72 dpi and twice as
        // many at 144.
        const QSize size(std::lround((box.x2 - box.x1) * dpi / 72), std::lround((box.y2 - box.y1) * dpi / 72));
        QImage image;
        QString error;
        if (!renderer->renderPage(page, dpi, size, image, error))
            return QImage();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Counts the pixels darker than a light grey of 235, so faint smoothing next to white is not
    // taken for ink.
    static int ink(const QImage& image, const QRect& r)
    {
        int n = 0;
        // Clipping keeps the pixel reads inside the image. A rectangle wholly outside it counts as
        // 0, the same answer as blank paper.
        const QRect area = r & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 235 ? 1 : 0;
        return n;
    }

    static int pages(const QString& file)
    {
        return PdfDocument::openMemory(test::readFile(file).toStdString())->pageCount();
    }

    std::unique_ptr<TfrmAdvPrintPrvwOSM> preview;
    QStringList messages;
    QTemporaryDir dir;
    test::ModalWatchdog watchdog;
};

} // namespace

TEST_F(Preview, FactorsAndTheStatusLineFollowThePrinter)
{
    fill();
    preview->SetPrintFactor(96);
    EXPECT_DOUBLE_EQ(preview->Engine().AdjFactor(), 8);
    // A factor of 0 is kept as 1, so later divisions by the factor stay defined.
    preview->SetPrintFactor(0);
    EXPECT_DOUBLE_EQ(preview->PrintFactor(), 1);
    preview->SetPrintUnits(2);
    preview->SetPrintFactor(100);
    EXPECT_DOUBLE_EQ(preview->Engine().AdjFactor(), 1.0);
    preview->SetPrintUnits(1);
    preview->LayoutPage();
    EXPECT_EQ(preview->StatusPanel1->text(), QStringLiteral("Paper: 8.5 X 11 (Portrait)"));
    // Triggering the button is enough: the page is laid out again and the status text follows
    // without another call to LayoutPage.
    preview->sbPort_Land->trigger();
    EXPECT_EQ(preview->StatusPanel1->text(), QStringLiteral("Paper: 8.5 X 11 (Landscape)"));
}

TEST_F(Preview, AnUnreadableOrDWFDrawingIsReportedNotPrintedBlank)
{
    fill();
    // The file type is set before each load of another kind because the loader goes by it.
    preview->SetFileType(zxft_LEAD);
    EXPECT_FALSE(preview->LoadDrawingFile(dir.filePath(QStringLiteral("missing.tif")), 1, 0));
    preview->SetFileType(zxft_CAD);
    EXPECT_FALSE(preview->LoadDrawingFile(dir.filePath(QStringLiteral("plan.dwf")), 1, 0));
    const QString broken = dir.filePath(QStringLiteral("broken.dxf"));
    // This file does exist, so the refusal comes from its contents and not from a failed open.
    test::writeFile(broken, "not a drawing");
    EXPECT_FALSE(preview->LoadDrawingFile(broken, 1, 0));
}

TEST_F(Preview, RasterSheetIsPreviewedExportedAndReadBack)
{
    fill();
    preview->SetFileType(zxft_LEAD);
    ASSERT_TRUE(preview->LoadDrawingFile(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), 1, 0));
    EXPECT_FALSE(preview->CADPath());
    EXPECT_TRUE(preview->StatusPanel0->text().startsWith(QStringLiteral("Drawing: ")));
    preview->show();
    // Lets the showing and painting queued by the window finish before its state is read.
    QApplication::processEvents();
    EXPECT_FALSE(preview->PrintScale().isEmpty());
    // The export lays the drawing out for the printer, so the scale and the region on screen are
    // noted first and compared afterwards.
    const QString chosen = preview->cmbScale->currentText();
    preview->grab().save(test::artefactPath(QStringLiteral("print/preview_raster.png")));

    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    // Supplies the file name without a save dialog.
    preview->OnSavePDFName = [&] { return file; };
    // Compression is switched off so that the content streams can be checked below for having no
    // filter.
    preview->SetCompressPDF(false);
    const TFRect before = preview->pbCAD->SourceRect();
    preview->sbPDFClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The view comes back at the chosen scale.
    EXPECT_EQ(preview->cmbScale->currentText(), chosen);
    EXPECT_DOUBLE_EQ(preview->pbCAD->SourceRect().Left, before.Left);
    EXPECT_DOUBLE_EQ(preview->pbCAD->SourceRect().Bottom, before.Bottom);

    const QByteArray bytes = test::readFile(file);
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(bytes.toStdString());
    ASSERT_EQ(doc->pageCount(), 1);
    const PdfRect media = *doc->page(1).box("/MediaBox");
    // PDF measures in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NEAR(media.x2 - media.x1, 612, 0.5);
    EXPECT_NEAR(media.y2 - media.y1, 792, 0.5);
    // Runs of white space are collapsed first, so a title and its value match however far apart
    // they are placed on the page.
    const QString text = PdfPageText(bytes, 1).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Job: Tower"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Print Scale: ") + preview->PrintScale())) << text.toStdString();
    // No compressed content stream.
    const PdfObject contents = doc->page(1).attribute("/Contents");
    // A PDF page may hold its content as one stream or as an array of streams, and both forms are
    // checked.
    if (contents.isArray()) {
        for (int i = 0; i < contents.size(); ++i)
            EXPECT_TRUE(contents.at(i).get("/Filter").isNull());
    } else {
        EXPECT_TRUE(contents.get("/Filter").isNull());
    }
    const QImage page = render(file);
    ASSERT_FALSE(page.isNull());
    page.save(test::artefactPath(QStringLiteral("print/preview_raster_export.png")));
    // Ink inside the printable area, none in the half-inch margins.
    EXPECT_GT(ink(page, QRect(36, 36, 540, 640)), 100);
    // Half an inch is 36 points. The strips are 35 wide, so a border drawn on the margin line
    // itself, with its smoothing, is not counted.
    EXPECT_EQ(ink(page, QRect(0, 0, 612, 35)), 0);
    EXPECT_EQ(ink(page, QRect(0, 0, 35, 792)), 0);
    EXPECT_EQ(ink(page, QRect(577, 0, 35, 792)), 0);
    EXPECT_EQ(ink(page, QRect(0, 757, 612, 35)), 0);

    // The legend on a second page.
    preview->SetPrintStyle_2nd(true);
    // The legend page is asked for by three settings together: the second-page option, the use of
    // styles and the checked button.
    preview->SetUseStyles(true);
    preview->sbStyles->setChecked(true);
    const QString two = dir.filePath(QStringLiteral("two.pdf"));
    preview->OnSavePDFName = [&] { return two; };
    preview->sbPDFClick();
    EXPECT_EQ(pages(two), 2);

    // Printing to a PDF-format printer gives the same page.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // The legend is switched off again so that the printed file can be compared with the first,
    // one-page export.
    preview->SetPrintStyle_2nd(false);
    preview->sbStyles->setChecked(false);
    // The engine makes its report page through this factory, and the callback gives the page its
    // own printer and sends the output to a file. The path is captured by copy because the factory
    // is kept by the engine.
    preview->Engine().ReportPageFactory = TfrmPrintQR_A_Port::Factory([printed](TfrmPrintQR_A_Port& p) {
        p.PrinterOverride = letter600();
        p.PrintToFile = printed;
    });
    preview->PrinterOverride.reset();
    preview->sbPrintClick();
    ASSERT_TRUE(QFileInfo::exists(printed)) << messages.join(u'\n').toStdString();
    EXPECT_EQ(pages(printed), 1);
    // Text must match exactly, while the ink may differ by a fiftieth, which leaves room for small
    // differences in drawing.
    EXPECT_EQ(PdfPageText(test::readFile(printed), 1), PdfPageText(bytes, 1));
    const QImage printedPage = render(printed);
    ASSERT_EQ(printedPage.size(), page.size());
    EXPECT_EQ(ink(printedPage, QRect(0, 0, 612, 35)), 0);
    EXPECT_NEAR(ink(printedPage, printedPage.rect()), ink(page, page.rect()), ink(page, page.rect()) / 50);
    preview->close();
}

TEST_F(Preview, ATurnedRasterIsUnturnedOnClose)
{
    fill();
    TKroLEADImage lent;
    // The image belongs to this test and is lent to the viewer by pointer. The preview takes it
    // from there, so turning it in the preview turns this very object.
    ASSERT_TRUE(lent.LoadFile(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), 1));
    TKroAdvVectorViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.SetLEADImage(&lent);
    viewer.RestoreToFullSize();
    // The zoom is compared further down, and a viewer left at 0 would make that comparison say
    // nothing.
    ASSERT_GT(viewer.Scale(), 0);
    preview->SetLEADViewer(&viewer);
    preview->SetFileType(zxft_LEAD);
    // No file of this name is written: the picture comes from the viewer set just above.
    ASSERT_TRUE(preview->LoadDrawingFile(QStringLiteral("lent.tif"), 1, 0));
    preview->show();
    QApplication::processEvents();
    // A new scale takes the takeoff window's zoom for the engine.
    preview->cmbScale->setCurrentIndex(preview->cmbScale->count() - 2);
    preview->cmbScaleClick();
    EXPECT_DOUBLE_EQ(preview->Engine().Zoom, viewer.Scale());
    // The takeoff window's font follows the print font.
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    // Runs in place of the modal dialog. The cast relies on the font button opening a QFontDialog,
    // and accepting it makes the font set here the chosen one.
    preview->OnRunDialog = [&](QDialog& d) {
        static_cast<QFontDialog&>(d).setCurrentFont(font);
        d.accept();
        return int(mrOk);
    };
    preview->sbFontClick();
    EXPECT_EQ(viewer.font().family(), preview->PrintFont().family());
    EXPECT_EQ(viewer.font().pointSize(), 14);
    // A raster point maps as the paint box places it, before and after the turn.
    const TFRect s = preview->pbCAD->SourceRect();
    // The top left of the shown region must land on the top left of the area it is painted into.
    const QPoint corner = preview->pbCAD->PrintDrawingToScreen(TKroRealPoint { s.Left, s.Top }, false);
    EXPECT_EQ(corner, preview->pbCAD->DestRect().topLeft());
    preview->sbRotCCW->trigger();
    EXPECT_TRUE(preview->Rotated());
    // A quarter turn counter-clockwise is recorded as -9000 and swaps the sides, so the width
    // becomes the old height of 3296.
    EXPECT_EQ(preview->RasterRotation(), -9000);
    EXPECT_EQ(lent.BitmapWidth(), 3296);
    preview->grab().save(test::artefactPath(QStringLiteral("print/preview_raster_turned.png")));
    preview->close();
    // The takeoff window goes on using the lent image, so closing has to bring back 2548 by 3296.
    EXPECT_EQ(lent.BitmapWidth(), 2548);
    EXPECT_EQ(lent.BitmapHeight(), 3296);
}

TEST_F(Preview, CADSheetIsExportedWithItsDrawing)
{
    fill();
    preview->SetFileType(zxft_CAD);
    ASSERT_TRUE(preview->LoadDrawingFile(test::corpusPath(QStringLiteral("dxf/qcad_flange_ac2013.dxf")), 1, 0));
    EXPECT_TRUE(preview->CADPath());
    preview->show();
    QApplication::processEvents();
    preview->grab().save(test::artefactPath(QStringLiteral("print/preview_cad.png")));
    // The paint box maps the region's corners onto its destination (Y up), to the pixel.
    const TFRect s = preview->pbCAD->SourceRect();
    const QRect d = preview->pbCAD->DestRect();
    EXPECT_EQ(preview->pbCAD->PrintDrawingToScreen(TKroRealPoint { s.Left, s.Top }, false), d.topLeft());
    const QPoint far = preview->pbCAD->PrintDrawingToScreen(TKroRealPoint { s.Right, s.Bottom }, false);
    // QRect's left plus width is one past its last column, and the tolerance of 2 covers that as
    // well as rounding.
    EXPECT_NEAR(far.x(), d.left() + d.width(), 2);
    EXPECT_NEAR(far.y(), d.top() + d.height(), 2);
    // Proves that the drawing itself reached the paint box, which the corner checks above cannot
    // show.
    EXPECT_GT(ink(preview->pbCAD->grab().toImage(), d), 100);
    const QString file = dir.filePath(QStringLiteral("cad.pdf"));
    preview->OnSavePDFName = [&] { return file; };
    preview->sbPort_Land->trigger();
    preview->sbPDFClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QByteArray bytes = test::readFile(file);
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(bytes.toStdString());
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(PdfPageText(bytes, 1).contains(QStringLiteral("Tower")));
    const QImage page = render(file);
    ASSERT_FALSE(page.isNull());
    page.save(test::artefactPath(QStringLiteral("print/preview_cad_export.png")));
    EXPECT_GT(ink(page, QRect(36, 36, 540, 720)), 100);
    EXPECT_EQ(ink(page, QRect(0, 0, 612, 35)), 0);
    EXPECT_EQ(ink(page, QRect(0, 757, 612, 35)), 0);
    preview->close();
}

TEST_F(Preview, SettingsAreReadBackAndMarginsWrittenWithTwoDecimals)
{
    const QString ini = dir.filePath(QStringLiteral("Zorvex.ini"));
    // The right margin is unreadable and the bottom one is absent, so both take the half-inch
    // default, while the other two are read as written.
    test::writeFile(ini,
        "[Print Preview]\r\nTop Margin=0.25\r\nLeft Margin=1\r\nRight Margin=abc\r\nDecimal Places=3\r\n"
        "Portrait Orientation=0\r\nDraw Borders=0\r\nShow Drawing=0\r\n");
    preview->SetINIFile(ini);
    // File and section must both be named before Initialize, which reads the settings from them.
    preview->SetINISection(QStringLiteral("Print Preview"));
    preview->Initialize();
    EXPECT_DOUBLE_EQ(preview->Margins().Top, 0.25);
    EXPECT_DOUBLE_EQ(preview->Margins().Left, 1.0);
    EXPECT_DOUBLE_EQ(preview->Margins().Right, 0.5);
    EXPECT_DOUBLE_EQ(preview->Margins().Bottom, 0.5);
    EXPECT_EQ(preview->Engine().NumDecimals, 3);
    EXPECT_FALSE(preview->Portrait());
    EXPECT_TRUE(preview->sbPort_Land->isChecked());
    EXPECT_FALSE(preview->sbBorder->isChecked());
    EXPECT_FALSE(preview->sbDrawing->isChecked());
    preview->show();
    // By the time the window has closed its settings are back in the file, including defaults for
    // keys the file did not hold.
    preview->close();
    const QString saved = QString::fromUtf8(test::readFile(ini));
    EXPECT_TRUE(saved.contains(QStringLiteral("Top Margin=0.25"))) << saved.toStdString();
    // The value replaced is the unreadable one, so the default used in its place is now stored.
    EXPECT_TRUE(saved.contains(QStringLiteral("Right Margin=0.50"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Thousands Seperator=0"))) << saved.toStdString();
}

TEST_F(Preview, ATooSmallScaleWarnsAndIsShownAnyway)
{
    fill();
    preview->SetFileType(zxft_LEAD);
    ASSERT_TRUE(preview->LoadDrawingFile(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), 1, 0));
    preview->show();
    QApplication::processEvents();
    // Messages from opening the window are dropped, so the comparison below sees only what the
    // chosen scale causes.
    messages.clear();
    preview->cmbScale->setCurrentIndex(0);
    preview->cmbScaleClick();
    EXPECT_EQ(messages,
        QStringList { QStringLiteral("Invald Scale|Selected scale is too small. Please select a larger scale.") });
    // 1/512 inch to the foot is 12 x 512 = 6144. The region would be 1500 x 6144 / 48 = 192000
    // pixels wide on a sheet of 2548, hence the warning, but the scale is kept.
    EXPECT_DOUBLE_EQ(preview->PrintFactor(), 6144);
    // The project's other drawing has a scale of its own; both printed cells are at 1/4".
    EXPECT_EQ(preview->PrintScale(), QStringLiteral("1/512\""));
    EXPECT_TRUE(preview->sbMeasurements->isEnabled());
    const TFRect r = preview->pbCAD->SourceRect();
    // A region larger than the sheet starts at its corner instead of at a negative position.
    EXPECT_DOUBLE_EQ(r.Left, 0);
    EXPECT_DOUBLE_EQ(r.Top, 0);
    messages.clear();
    preview->cmbScale->setCurrentIndex(preview->cmbScale->count() - 1);
    preview->cmbScaleClick();
    EXPECT_TRUE(messages.isEmpty());
    // The last entry is 3 inches to the foot: 12 / 3 = 4.
    EXPECT_DOUBLE_EQ(preview->PrintFactor(), 4);
    preview->close();
}

TEST_F(Preview, CellsOfThePrintedDrawingAtTwoScalesPrintMultipleWithoutMeasurements)
{
    fill();
    // A copy of D2 as D3 at 1/8".
    const QString d3 = fixture(QStringLiteral("cell_count_d2.txt"))
                           .replace(QStringLiteral("1/4\",48"), QStringLiteral("1/8\",96"))
                           .replace(QStringLiteral("2,D2="), QStringLiteral("2,D3="));
    preview->PrintAppend(d3, QStringLiteral("Takeoff!$D$3"));
    preview->SetFileType(zxft_LEAD);
    ASSERT_TRUE(
        preview->LoadDrawingFile(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), 1, 0));
    preview->show();
    QApplication::processEvents();
    // One sheet cannot carry measurements true to two scales, so the button is both unchecked and
    // disabled.
    EXPECT_FALSE(preview->sbMeasurements->isEnabled());
    EXPECT_FALSE(preview->sbMeasurements->isChecked());
    EXPECT_EQ(preview->PrintScale(), QStringLiteral("Multiple"));
    preview->close();
}

TEST_F(Preview, EveryScaleShowsTheRegionOfItsOwnSizeWhateverWasChosenBefore)
{
    // The cells were taken at 1/4" = 1'-0" (factor 48) on a 200-dpi scan: at a print factor F the
    // 7.5 inches of the sheet show 200 / 600 x 4500 x F / 48 drawing pixels across.
    fill();
    preview->SetFileType(zxft_LEAD);
    ASSERT_TRUE(
        preview->LoadDrawingFile(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), 1, 0));
    preview->show();
    QApplication::processEvents();
    // Reads the region afresh at each call, so it can be used again after every change of scale.
    const auto shownWidth = [&] { return preview->pbCAD->SourceRect().Right - preview->pbCAD->SourceRect().Left; };
    // The scale picked on opening must differ from the takeoff scale, or the check below would
    // hold even if the factor were ignored.
    EXPECT_NE(preview->PrintFactor(), 48);
    EXPECT_DOUBLE_EQ(shownWidth(), std::trunc(1500 * preview->PrintFactor() / 48)) << qPrintable(preview->PrintScale());
    // The factors are 96, 12, 48 and 96, giving widths of 3000, 375, 1500 and 3000 pixels. The
    // first scale returns at the end, so a width that built on the previous choice would show.
    for (const char* scale : { "1/8\"", "1\"", "1/4\"", "1/8\"" }) {
        SCOPED_TRACE(scale);
        const int index = preview->cmbScale->findText(QLatin1String(scale));
        ASSERT_GE(index, 0);
        preview->cmbScale->setCurrentIndex(index);
        preview->cmbScaleClick();
        EXPECT_DOUBLE_EQ(shownWidth(), std::trunc(1500 * preview->PrintFactor() / 48));
    }
    preview->close();
}

TEST_F(Preview, NothingToPrintClosesTheWindowByItself)
{
    preview->SetPrintUnits(1);
    // No cells were appended, so this modal call has to return by itself. If the window stayed
    // open, the test would wait here.
    preview->exec();
    EXPECT_FALSE(preview->isVisible());
    // The engine's "Nothing to print." goes to its own message event, which the preview leaves
    // unbound: the window closes without a box of its own.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Preview, ThePrinterChosenInSetupIsTheOnePrintedTo)
{
    fill();
    // Replaces the system's printer list. PrinterIndex is a position in this list, counted from 0.
    preview->OnListPrinters = [] { return QStringList { QStringLiteral("Alpha"), QStringLiteral("Beta") }; };
    // Cancel, an unknown name and the PDF output (no name) keep the default printer.
    bool sawPrintDialog = false;
    // Notes which dialog was opened and cancels it, so no real print dialog appears.
    preview->OnRunDialog = [&](QDialog& d) {
        sawPrintDialog = qobject_cast<QPrintDialog*>(&d) != nullptr;
        return int(mrCancel);
    };
    preview->sbPrintSetupClick();
    EXPECT_TRUE(sawPrintDialog);
    // -1 stands for no choice made, which leaves the default printer in use.
    EXPECT_EQ(preview->PrinterIndex, -1);
    preview->ChoosePrinter(QStringLiteral("Gamma"));
    preview->ChoosePrinter(QString());
    EXPECT_EQ(preview->PrinterIndex, -1);
    preview->ChoosePrinter(QStringLiteral("Beta"));
    EXPECT_EQ(preview->PrinterIndex, 1);

    // The report page is given that printer.
    struct RecordingPage : TfrmPrintQR_A_Port {
        int* seen = nullptr;
        // Notes the printer index at the moment of printing and then prints through the base
        // class, so the normal path is still run.
        void Print() override
        {
            *seen = PrinterIndex;
            TfrmPrintQR_A_Port::Print();
        }
    };
    // Starts at -2, which is neither a list position nor the -1 of the default printer, so a page
    // that was never printed can be told apart.
    int pageIndex = -2;
    const QString printed = dir.filePath(QStringLiteral("chosen.pdf"));
    preview->Engine().ReportPageFactory = [&]() -> std::unique_ptr<TKroReportPage> {
        auto page = std::make_unique<RecordingPage>();
        page->seen = &pageIndex;
        // The page is laid out from this description and written to a file, so no printer called
        // Beta has to exist.
        page->PrinterOverride = letter600();
        page->PrintToFile = printed;
        return page;
    };
    preview->SetFileType(zxft_CAD);
    ASSERT_TRUE(preview->LoadDrawingFile(test::corpusPath(QStringLiteral("dxf/qcad_flange_ac2013.dxf")), 1, 0));
    preview->show();
    QApplication::processEvents();
    preview->PrinterOverride.reset();
    preview->sbPrintClick();
    EXPECT_EQ(pageIndex, 1) << messages.join(u'\n').toStdString();
    preview->close();
}

TEST_F(Preview, EveryToolButtonShowsItsImageWithItsHint)
{
    for (QAction* a : { preview->sbPrint, preview->sbPDF, preview->sbPrintSetup, preview->sbOptions, preview->sbMargins,
             preview->sbPort_Land, preview->sbFont, preview->sbRotCCW, preview->sbRotCW, preview->sbBorder,
             preview->sbMeasurements, preview->sbStyles, preview->sbDrawing, preview->sbTakeoff, preview->sbHelp,
             preview->sbClose }) {
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
    }
    EXPECT_EQ(preview->sbPDF->toolTip(), QStringLiteral("Print to PDF file."));
    // An unknown button name gives a null image, which is why the loop above can detect a button
    // without a picture of its own.
    EXPECT_TRUE(PreviewGlyph(QStringLiteral("sbUnknown")).isNull());
    preview->show();
    // Enlarged to twice its size to make the small images easier to judge by eye.
    preview->pnlControl->grab().scaled(preview->pnlControl->size() * 2).save(
        test::artefactPath(QStringLiteral("print/preview_tool_bar.png")));
    preview->close();
}
