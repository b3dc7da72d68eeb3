// The report page's layout, and a project's takeoff printed and exported to PDF through it, read
// back as a person would see the page: its size, its text and where it carries ink.
#include "drawing_manager/frm_print_qr_a_port.h"

#include "foundation/screen_info.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_page_text.h"
#include "platform/pdf/pdf_renderer.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/draw_list_painter.h"
#include "takeoff_model/draw_list_printer.h"
#include "takeoff_model/gkernel.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace zorvex;

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString fixture(const QString& name)
{
    QString text = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/") + name)));
    // The control's marker line is the host's, not the engine's.
    if (text.startsWith(QStringLiteral("//Drawing Data//")))
        text = text.mid(text.indexOf(CRLF) + 2);
    return text;
}

// A page of the report laid out for a printer of 600 dots per inch.
TKroPrinterDescription printer(double widthInches, double lengthInches, int colors = -1)
{
    TKroPrinterDescription d;
    d.PhysicalWidth = static_cast<int>(std::lround(widthInches * 600));
    d.PhysicalHeight = static_cast<int>(std::lround(lengthInches * 600));
    d.Colors = colors;
    return d;
}

// SetupPageSize and FitImageToPage of a page with these content margins on a described printer.
TfrmPrintQR_A_Port laidOut(
    const TKroPrinterDescription& description, bool landscape, double top, double left, double right, double bottom)
{
    struct Page : TfrmPrintQR_A_Port {
        void describe(const TKroPrinterDescription& d) { printer_ = d; }
    };
    Page page;
    page.describe(description);
    page.MarginTop = top;
    page.MarginLeft = left;
    page.MarginRight = right;
    page.MarginBottom = bottom;
    page.SetupPageSize(landscape);
    page.FitImageToPage();
    return page;
}

} // namespace

TEST(ReportPage, RightAndBottomMarginsOfZeroOrLessTakeLeftAndTop)
{
    const TfrmPrintQR_A_Port page = laidOut(printer(8.5, 11), false, 0.4, 0.3, 0, -1);
    EXPECT_DOUBLE_EQ(page.MarginRight, 0.3);
    EXPECT_DOUBLE_EQ(page.MarginBottom, 0.4);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Right, 0.3);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Bottom, 0.4);
}

TEST(ReportPage, LandscapeTurnsOnlyTheMarginsOntoPortraitPaper)
{
    const TfrmPrintQR_A_Port page = laidOut(printer(8.5, 11), true, 0.5, 0.25, 0.75, 1.0);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Top, 0.75);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Left, 0.5);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Bottom, 0.25);
    EXPECT_DOUBLE_EQ(page.ReportMargins.Right, 1.0);
    EXPECT_DOUBLE_EQ(page.PageWidth, 8.5);
    EXPECT_DOUBLE_EQ(page.PageLength, 11);
    // The image keeps the portrait shape of the paper: 7 × 10 inches at 600 dpi.
    EXPECT_EQ(page.ImageRect(), QRect(0, 0, 4200, 6000));
    EXPECT_EQ(page.QRepPPI(), 600);
}

TEST(ReportPage, MarginsAreRaisedToThePrintersUnprintableBandAtEveryEdge)
{
    TKroPrinterDescription d = printer(8.5, 11);
    d.OffsetTop = 120; // 0.2 in
    d.OffsetLeft = 60;
    d.OffsetRight = 180; // 0.3 in
    d.OffsetBottom = 240; // 0.4 in
    const TfrmPrintQR_A_Port portrait = laidOut(d, false, 0.1, 0.05, 0.1, 0.1);
    EXPECT_DOUBLE_EQ(portrait.MarginTop, 0.2);
    EXPECT_DOUBLE_EQ(portrait.MarginLeft, 0.1);
    EXPECT_DOUBLE_EQ(portrait.MarginRight, 0.3);
    EXPECT_DOUBLE_EQ(portrait.MarginBottom, 0.4);
    EXPECT_EQ(portrait.ImageRect(), QRect(0, 0, 5100 - 60 - 180, 6600 - 120 - 240));

    // In landscape the content's margins meet other edges of the paper.
    const TfrmPrintQR_A_Port landscape = laidOut(d, true, 0.1, 0.1, 0.1, 0.1);
    EXPECT_DOUBLE_EQ(landscape.ReportMargins.Top, 0.2);
    EXPECT_DOUBLE_EQ(landscape.ReportMargins.Left, 0.1);
    EXPECT_DOUBLE_EQ(landscape.ReportMargins.Bottom, 0.4);
    EXPECT_DOUBLE_EQ(landscape.ReportMargins.Right, 0.3);
    EXPECT_DOUBLE_EQ(landscape.MarginRight, 0.2);
    EXPECT_DOUBLE_EQ(landscape.MarginBottom, 0.3);
}

TEST(ReportPage, MarginsThatLeaveNoRoomAreRefused)
{
    EXPECT_THROW(laidOut(printer(8.5, 11), false, 6, 1, 1, 6), Exception);
}

namespace {

// A project of one drawing (plan.tif, 200 dpi, 1700 × 2200) with an area with a deduction and an
// arrow (A1, red, hatched) and three counts with a comment (D2, blue), printed by the on-screen
// engine through the Qt report page.
class ProjectPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        const QString project
            = QString::fromUtf8(test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/project.txt"))));
        const QStringList lines = project.mid(project.indexOf(QStringLiteral("//Drawing Data//"))).split(CRLF);
        engine.DrawingListOS().SetPathData(lines[1] + CRLF);
        for (int i = 2; i < lines.size(); ++i) {
            if (!lines[i].isEmpty())
                engine.DrawingListOS().setDrawingInfo(i - 2, lines[i]);
        }
        engine.Append(fixture(QStringLiteral("cell_area_a1.txt")), QStringLiteral("Takeoff!$A$1"));
        engine.Append(fixture(QStringLiteral("cell_count_d2.txt")), QStringLiteral("Takeoff!$D$2"));
        engine.SetSRC(QStringLiteral("Takeoff!$A$1"));
        engine.ApplySettings();
        engine.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                    TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
        engine.OnGetPrinterMargins = [](double& l, double& r, double& t, double& b, TSender) { l = r = t = b = 0.5; };
        engine.Job = QStringLiteral("Tower");
        engine.Location = QStringLiteral("Main Street");
        engine.Measurement = QStringLiteral("Slab");
        engine.ReportTitle1 = QStringLiteral("Job:");
        engine.ReportTitle2 = QStringLiteral("Location:");
        engine.ReportTitle3 = QStringLiteral("Measurement:");
        engine.AppProgram = QStringLiteral("Zorvex 7");
        engine.AllCells = true;
        printerAs(printer(8.5, 11));
    }
    void TearDown() override
    {
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    void printerAs(const TKroPrinterDescription& d, const QString& printToFile = QString())
    {
        engine.ReportPageFactory = TfrmPrintQR_A_Port::Factory([d, printToFile](TfrmPrintQR_A_Port& page) {
            page.PrinterOverride = d;
            page.PrintToFile = printToFile;
        });
    }

    // The drawing printed at its own scale: a drawing unit is 3 printer pixels at 600 dpi.
    void exportTo(const QString& file)
    {
        engine.NewPrint(false, 0, 0, QStringLiteral("1/4\" = 1'-0\""), 48, true, file, -1);
    }

    // The page at dpi, or its top-left corner of size pixels.
    static QImage render(const QString& file, int page = 1, double dpi = 72, QSize size = QSize())
    {
        const auto bytes = std::make_shared<const std::string>(test::readFile(file).toStdString());
        PdfRenderOpen status;
        const std::unique_ptr<PdfRenderer> renderer = PdfRenderer::open(bytes, std::string(), status);
        if (!renderer)
            return QImage();
        const std::unique_ptr<PdfDocument> doc = PdfDocument::openShared(bytes);
        const PdfRect box = doc->page(page).visibleBox(1);
        if (size.isEmpty()) {
            size = QSize(static_cast<int>(std::lround((box.x2 - box.x1) * dpi / 72)),
                static_cast<int>(std::lround((box.y2 - box.y1) * dpi / 72)));
        }
        QImage image;
        QString error;
        if (!renderer->renderPage(page, dpi, size, image, error))
            return QImage();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Pixels darker than a light grey within r.
    static int ink(const QImage& image, const QRect& r)
    {
        int n = 0;
        const QRect area = r & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 235 ? 1 : 0;
        return n;
    }

    // Pixels of a strong blue within r.
    static int blue(const QImage& image, const QRect& r)
    {
        int n = 0;
        const QRect area = r & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100 ? 1 : 0;
            }
        return n;
    }

    // Pixels of a strong red within r.
    static int red(const QImage& image, const QRect& r)
    {
        int n = 0;
        const QRect area = r & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100 ? 1 : 0;
            }
        return n;
    }

    TKroAdvDrawListOS engine;
    TKroDrawListOSPainter painter { engine };
    TKroDrawListPrinter pagePrinter { engine, painter };
    QStringList messages;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProjectPrint, LetterPortraitExportReadsBackWithItsTitleBlockAndInk)
{
    const QString file = dir.filePath(QStringLiteral("plan.pdf"));
    exportTo(file);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    const QByteArray bytes = test::readFile(file);
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(bytes.toStdString());
    ASSERT_EQ(doc->pageCount(), 1);
    const PdfRect media = *doc->page(1).box("/MediaBox");
    EXPECT_NEAR(media.x2 - media.x1, 612, 0.5);
    EXPECT_NEAR(media.y2 - media.y1, 792, 0.5);

    const QString text = PdfPageText(bytes, 1).simplified();
    for (const QString& expected :
        { QStringLiteral("Job: Tower"), QStringLiteral("Location: Main Street"), QStringLiteral("Measurement: Slab"),
            QStringLiteral("Print Scale: 1/4\" = 1'-0\""), QStringLiteral("Zorvex 7"),
            QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in: " << text.toStdString();

    // At 72 dpi a drawing unit is 3/600 in = 0.36 pt; the band starts half an inch (36 pt) in.
    const QImage page = render(file);
    ASSERT_FALSE(page.isNull());
    page.save(test::artefactPath(QStringLiteral("print/letter_portrait.png")));
    QFile::remove(test::artefactPath(QStringLiteral("print/letter_portrait.pdf")));
    QFile::copy(file, test::artefactPath(QStringLiteral("print/letter_portrait.pdf")));
    const auto at = [](double x, double y) { return QPoint(36 + std::lround(x * 0.36), 36 + std::lround(y * 0.36)); };
    // The area's outline (0, 0)–(400, 400) and its hatched inside.
    EXPECT_GT(ink(page, QRect(at(390, 100), at(410, 300))), 3);
    EXPECT_GT(ink(page, QRect(at(200, 250), at(350, 380))), 10);
    // The count symbols of D2 (circles about 7 pt across).
    for (const QPoint p : { at(700, 100), at(900, 100), at(800, 300) })
        EXPECT_GT(ink(page, QRect(p - QPoint(8, 8), p + QPoint(8, 8))), 8);
    EXPECT_EQ(ink(page, QRect(at(500, 150), at(650, 250))), 0);
    // At the printer's resolution the deduction (0, 0)–(100, 200) is white inside its outline, the
    // hatch beside it is not (the band starts at 300 pixels, a drawing unit is 3 pixels).
    const QImage fine = render(file, 1, 600, QSize(1000, 1000));
    ASSERT_FALSE(fine.isNull());
    EXPECT_EQ(ink(fine, QRect(QPoint(306, 306), QPoint(594, 894))), 0);
    EXPECT_GT(ink(fine, QRect(QPoint(606, 306), QPoint(894, 894))), 1000);
    // Nothing in the half-inch margins but nothing missing in the band's title block either.
    EXPECT_EQ(ink(page, QRect(0, 0, 612, 35)), 0);
    EXPECT_EQ(ink(page, QRect(0, 0, 35, 792)), 0);
    EXPECT_EQ(ink(page, QRect(577, 0, 35, 792)), 0);
    EXPECT_EQ(ink(page, QRect(0, 757, 612, 35)), 0);
    EXPECT_GT(ink(page, QRect(36, 684, 540, 72)), 100);
}

TEST_F(ProjectPrint, LandscapeTabloidIsPaintedTurnedOntoPortraitPaper)
{
    printerAs(printer(11, 17));
    engine.PrintLandscape = true;
    const QString file = dir.filePath(QStringLiteral("tabloid.pdf"));
    exportTo(file);

    const QByteArray bytes = test::readFile(file);
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(bytes.toStdString());
    ASSERT_EQ(doc->pageCount(), 1);
    const PdfRect media = *doc->page(1).box("/MediaBox");
    EXPECT_NEAR(media.x2 - media.x1, 792, 0.5);
    EXPECT_NEAR(media.y2 - media.y1, 1224, 0.5);
    const QString text = PdfPageText(bytes, 1).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Print Scale"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tower"))) << text.toStdString();

    const QImage page = render(file);
    ASSERT_FALSE(page.isNull());
    page.save(test::artefactPath(QStringLiteral("print/tabloid_landscape.png")));
    // The content (16 × 10 in) is turned anticlockwise: its top edge runs up the band's left edge,
    // so drawing point (x, y) lands at (36 + y, 1188 - x) in points.
    const auto at = [](double x, double y) { return QPoint(36 + std::lround(y * 0.36), 1188 - std::lround(x * 0.36)); };
    EXPECT_GT(ink(page, QRect(at(350, 250), at(200, 380)).normalized()), 10);
    for (const QPoint p : { at(700, 100), at(900, 100), at(800, 300) })
        EXPECT_GT(ink(page, QRect(p - QPoint(8, 8), p + QPoint(8, 8))), 8);
    EXPECT_EQ(ink(page, QRect(at(650, 150), at(500, 250)).normalized()), 0);
    // The title block lies along the right edge of the band (the content's bottom inch).
    EXPECT_GT(ink(page, QRect(684, 36, 72, 1152)), 100);
    EXPECT_EQ(ink(page, QRect(0, 0, 35, 1224)), 0);
    EXPECT_EQ(ink(page, QRect(757, 0, 35, 1224)), 0);
}

TEST_F(ProjectPrint, UncompressedExportLeavesNoFilterOnAnyContentStream)
{
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    engine.CompressPDF = true;
    exportTo(packed);
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    engine.CompressPDF = false;
    exportTo(plain);

    const auto filters = [](const QString& file) {
        const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(test::readFile(file).toStdString());
        int filtered = 0;
        for (int p = 1; p <= doc->pageCount(); ++p) {
            const PdfObject contents = doc->page(p).attribute("/Contents");
            if (contents.isArray()) {
                for (int i = 0; i < contents.size(); ++i)
                    filtered += contents.at(i).get("/Filter").isNull() ? 0 : 1;
            } else {
                filtered += contents.get("/Filter").isNull() ? 0 : 1;
            }
        }
        return filtered;
    };
    EXPECT_GT(filters(packed), 0);
    EXPECT_EQ(filters(plain), 0);
    // The same page either way.
    EXPECT_EQ(PdfPageText(test::readFile(plain), 1), PdfPageText(test::readFile(packed), 1));
}

TEST_F(ProjectPrint, TheLegendOnAPageOfItsOwnFollowsInTheSameFile)
{
    engine.PrintStyle_2nd = true;
    engine.PrintStyleLegend = true;
    const QString file = dir.filePath(QStringLiteral("two.pdf"));
    // An older file of the same name is replaced, not added to.
    test::writeFile(file, test::readFile(test::sourcePath(QStringLiteral("tests/data/takeoff/project.txt"))));
    TKroCustomStyleSet styles;
    styles.SetList.Lines
        = { QStringLiteral("[Default]=0"), QStringLiteral("  Default=0,0,0,1,1,1"), QStringLiteral("[Trades]=2"),
              QStringLiteral("  Slab edge=255,0,0,2,4,3,"), QStringLiteral("  Door hardware=16711680,3,0,2,0,5,") };
    engine.SetStyleControl(&styles);
    engine.DrawingListOS().celllist()->SetCellIndex(0);
    engine.SetStyle(3);
    engine.DrawingListOS().celllist()->SetCellIndex(1);
    engine.SetStyle(5);
    exportTo(file);
    const QByteArray bytes = test::readFile(file);
    const std::unique_ptr<PdfDocument> doc = PdfDocument::openMemory(bytes.toStdString());
    ASSERT_EQ(doc->pageCount(), 2);
    // The first page has the takeoff and no legend, the second the legend and no takeoff; both
    // have the title block.
    const QString first = PdfPageText(bytes, 1);
    const QString second = PdfPageText(bytes, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Check the door schedule")));
    EXPECT_FALSE(first.contains(QStringLiteral("Slab edge")));
    EXPECT_TRUE(second.contains(QStringLiteral("Slab edge")));
    EXPECT_TRUE(second.contains(QStringLiteral("Door hardware")));
    EXPECT_FALSE(second.contains(QStringLiteral("Check the door schedule")));
    EXPECT_TRUE(second.contains(QStringLiteral("Print Scale")));
    const QImage legend = render(file, 2);
    ASSERT_FALSE(legend.isNull());
    legend.save(test::artefactPath(QStringLiteral("print/legend_page.png")));
    EXPECT_GT(red(legend, QRect(36, 36, 60, 40)), 5);
}

TEST_F(ProjectPrint, ATwoColourPrinterPrintsTheRedAreaBlack)
{
    const QString colour = dir.filePath(QStringLiteral("colour.pdf"));
    printerAs(printer(8.5, 11), colour);
    engine.NewPrint(false, 0, 0, QStringLiteral("1/4\" = 1'-0\""), 48, false, QString(), -1);
    const QString mono = dir.filePath(QStringLiteral("mono.pdf"));
    printerAs(printer(8.5, 11, 2), mono);
    engine.NewPrint(false, 0, 0, QStringLiteral("1/4\" = 1'-0\""), 48, false, QString(), -1);

    const QRect area(QPoint(36, 36), QPoint(36 + 144, 36 + 144));
    const QImage inColour = render(colour);
    const QImage inBlack = render(mono);
    ASSERT_FALSE(inColour.isNull());
    ASSERT_FALSE(inBlack.isNull());
    inBlack.save(test::artefactPath(QStringLiteral("print/two_colour_printer.png")));
    EXPECT_GT(red(inColour, area), 20);
    EXPECT_EQ(red(inBlack, area), 0);
    EXPECT_GT(ink(inBlack, area), 20);
    // The comment of the blue count cell is black too.
    const QRect comment(QPoint(396, 252), QPoint(520, 264));
    EXPECT_GT(blue(inColour, comment), 20);
    EXPECT_EQ(blue(inBlack, comment), 0);
    EXPECT_GT(ink(inBlack, comment), 20);
}

TEST_F(ProjectPrint, AnExportToAFolderThatCannotBeWrittenNamesTheFileAndLeavesNothing)
{
    const QString file = dir.filePath(QStringLiteral("missing/plan.pdf"));
    try {
        exportTo(file);
        FAIL() << "the export succeeded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ProjectPrint, PrintingWithoutAnyPrinterSaysSo)
{
    engine.ReportPageFactory = TfrmPrintQR_A_Port::Factory([](TfrmPrintQR_A_Port& page) { page.PrinterIndex = 1000; });
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    EXPECT_THROW(engine.NewPrint(false, 0, 0, QString(), 48, false, QString(), 1000), Exception);
}
