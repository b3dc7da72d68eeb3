/*
 * Opens rasters and PDF pages through TdlgShellOpenAdv and checks what the dialog records about
 * its buffers: file, page, resolution, the kind opened last and whether the page was really read.
 * A request for the page already held must succeed without reading. Resizing, cancelling and
 * failed loads must leave this record consistent with the picture. PDF pages come either from the
 * library or from Acrobat, for which a fake bridge and registry entries are set up. Size and
 * version rules are tested as plain functions, without a dialog.
 */
#include "tests/viewers/open_dialog_support.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/busy_dialog.h"
#include "foundation/kro_registry.h"
#include "tests/foundation/modal_helper.h"
#include "viewers/pdf_library.h"
#include "viewers/vector_image.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>

namespace zorvex::test {
namespace {

const char* const kThreePageTiff = "raster/pillow_g4-multi_3pages_3307x4677.tiff";
const char* const kPdf = "pdf/qcad_flange_A3.pdf";

// A grey picture of that size and resolution, written as PNG.
QString writePicture(const QString& path, int width, int height, int xdpi, int ydpi)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(200);
    // Black pixels along the middle row keep the picture from being one flat grey.
    for (int x = 0; x < width; x += 7)
        image.setPixel(x, height / 2, qRgb(0, 0, 0));
    // Qt holds the resolution in whole pixels per metre, so 300 dpi becomes 11811. That reads back
    // as 299.9994 dpi, which is why a reader has to round to get 300 again.
    image.setDotsPerMeterX(qRound(xdpi / 0.0254));
    image.setDotsPerMeterY(qRound(ydpi / 0.0254));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

class OpenDialogBuffers : public OpenDialogFixture { };

TEST(OpenDialogResize, OversizedRastersShrinkByTheFirstFactorThatFitsElseByHalving)
{
    // A multiplier of -1 means that no factor is stored and one has to be worked out.
    struct Case {
        int width, height;
        double multiplier;
        double factor;
        int targetWidth, targetHeight;
    };
    // A width of 10000 is already too large, but a result may be exactly 10000. For 12000, 0.9
    // gives 10800 and 0.8 gives 9600, which fits. The steps end at 0.3: 33334 just passes with
    // 10000.2, rounded to 10000, while 40000 would still be 12000, so halving takes over with 0.5
    // and then 0.25. Sizes are rounded, not cut: 9000.9 becomes 9001.
    const Case cases[] = {
        { 12000, 8000, -1, 0.8, 9600, 6400 }, { 40000, 30000, -1, 0.25, 10000, 7500 },
        { 10000, 5000, -1, 0.9, 9000, 4500 }, { 10001, 100, -1, 0.9, 9001, 90 }, { 33334, 100, -1, 0.3, 10000, 30 },
        { 12000, 8000, 0.5, 0.5, 6000, 4000 }, // a stored factor is used as it is
    };
    for (const Case& c : cases) {
        const TKroResizeTarget t = TdlgShellOpenAdv::ResizeTarget(c.width, c.height, c.multiplier);
        EXPECT_DOUBLE_EQ(t.Factor, c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(t.Width, c.targetWidth) << c.width << "x" << c.height;
        EXPECT_EQ(t.Height, c.targetHeight) << c.width << "x" << c.height;
    }
}

TEST_F(OpenDialogBuffers, ResizeTIFShrinksOnceAndKeepsThePhysicalSize)
{
    // Ten rows are enough to test the width and keep the picture small.
    writePicture(file(QStringLiteral("wide.png")), 12000, 10, 300, 300);
    // A width of 9999 is the largest that stays as it is. The height is a whole-number division
    // and comes to 99.
    writePicture(file(QStringLiteral("small.png")), 9999, 9999 / 100, 200, 200);
    ASSERT_TRUE(dialog->LoadLead(file(QStringLiteral("wide.png")), 1));
    // The factor is passed in and out: -1 asks for a new one, and the one applied comes back in
    // the same variable.
    double multiplier = -1;
    EXPECT_TRUE(dialog->ResizeTIF(multiplier, false));
    EXPECT_DOUBLE_EQ(multiplier, 0.8);
    // Pixels and resolution shrink together: 12000 at 300 dpi and 9600 at 240 dpi are both 40
    // inches wide, so measurements on the drawing still hold.
    EXPECT_EQ(dialog->LEADImage1->BitmapWidth(), 9600);
    EXPECT_EQ(dialog->LEADImage1->BitmapHeight(), 8);
    EXPECT_EQ(dialog->DPI(), 240);
    EXPECT_EQ(dialog->LEADImage1->BitmapYRes(), 240);
    // Again with the factor applied last: nothing.
    EXPECT_TRUE(dialog->ResizeTIF(multiplier, false));
    EXPECT_EQ(dialog->LEADImage1->BitmapWidth(), 9600);
    EXPECT_EQ(dialog->DPI(), 240);

    ASSERT_TRUE(dialog->LoadLead(file(QStringLiteral("small.png")), 1));
    multiplier = -1;
    EXPECT_TRUE(dialog->ResizeTIF(multiplier, false));
    // A picture that needs no shrinking reports the factor 1, which tells it apart from the -1 of
    // one not yet examined.
    EXPECT_DOUBLE_EQ(multiplier, 1);
    EXPECT_EQ(dialog->LEADImage1->BitmapWidth(), 9999);
}

TEST_F(OpenDialogBuffers, ACancelledResizeLeavesSizeResolutionsAndFactorAsTheyWere)
{
    writePicture(file(QStringLiteral("wide.png")), 12000, 10, 300, 300);
    ASSERT_TRUE(dialog->LoadLead(file(QStringLiteral("wide.png")), 1));
    // This has to be set before the run, since the handler below clicks the Cancel button of the
    // busy form.
    dialog->SetShowResizeCancel(true);
    double multiplier = -1;
    ModalWatchdog watchdog;
    QString caption;
    // The handler must be registered before ResizeTIF, which does not return until its box has
    // closed.
    whenModal([&](QWidget* box) {
        caption = box->windowTitle();
        dialog->BusyDialog1()->BusyForm()->Core.btnCancelRun->click();
    });
    EXPECT_FALSE(dialog->ResizeTIF(multiplier, true));
    EXPECT_EQ(caption, QStringLiteral("Resizing Image"));
    EXPECT_TRUE(dialog->ResizeCancelled());
    // The factor stays at -1, so the next attempt works it out afresh instead of taking the
    // picture for one already shrunk.
    EXPECT_DOUBLE_EQ(multiplier, -1);
    EXPECT_EQ(dialog->LEADImage1->BitmapWidth(), 12000);
    EXPECT_EQ(dialog->DPI(), 300);
    EXPECT_EQ(dialog->LEADImage1->BitmapYRes(), 300);
    // Without Cancel on offer the same run completes, with its status shown.
    dialog->SetShowResizeCancel(false);
    QString status;
    whenModal([&](QWidget*) { status = dialog->BusyDialog1()->GetStatusMessage(); });
    EXPECT_TRUE(dialog->ResizeTIF(multiplier, true));
    // The mark left by the cancelled run must be cleared by a new one, or a caller would take this
    // success for a cancellation.
    EXPECT_FALSE(dialog->ResizeCancelled());
    EXPECT_DOUBLE_EQ(multiplier, 0.8);
    EXPECT_EQ(dialog->LEADImage1->BitmapWidth(), 9600);
}

TEST_F(OpenDialogBuffers, ARasterWithTwoResolutionsIsRefused)
{
    writePicture(file(QStringLiteral("odd.png")), 300, 200, 300, 200);
    std::vector<QString> texts;
    // The image control reports the refusal through its own event, so the handler is set there.
    // Filling in the result answers the message without a box on screen.
    dialog->LEADImage1->OnMessageEvent = [&](const QString& caption, const QString& text, TMsgDlgType type,
                                             TMsgDlgButtons, int, TMsgDlgBtn, int& result, TSender) {
        EXPECT_EQ(caption, QStringLiteral("Error Opening Drawing"));
        EXPECT_EQ(type, mtError);
        texts.push_back(text);
        result = mrOk;
    };
    EXPECT_FALSE(dialog->LoadLead(file(QStringLiteral("odd.png")), 1));
    ASSERT_EQ(texts.size(), 1u);
    // The text is compared character by character, including the two spaces after "does".
    EXPECT_EQ(texts[0],
        QStringLiteral("This drawing has a horizontal resolution of 300 dpi and a vertical resolution of 200 dpi. "
                       "Zorvex does  not support drawings with different horizontal and vertical resolutions."));
    EXPECT_TRUE(dialog->LoadedFileLEAD().isEmpty());
}

TEST_F(OpenDialogBuffers, ReloadedTellsWhetherAPageWasRead)
{
    const QString three = copyCorpus(QString::fromLatin1(kThreePageTiff), QStringLiteral("three.tif"));
    ASSERT_TRUE(dialog->LoadLead(three, 1));
    EXPECT_TRUE(dialog->Reloaded());
    // The same file and page again still counts as a success; only Reloaded shows that nothing was
    // read.
    ASSERT_TRUE(dialog->LoadLead(three, 1));
    EXPECT_FALSE(dialog->Reloaded());
    ASSERT_TRUE(dialog->LoadLead(three, 2));
    EXPECT_TRUE(dialog->Reloaded());
    EXPECT_EQ(dialog->LoadedPage(), 2);
    EXPECT_EQ(dialog->LEADImage1->Page(), 2);
    EXPECT_TRUE(dialog->MultiplePage());
    int dpi = 0, width = 0, height = 0;
    // The figures come back for page 1 although page 2 is in the buffer. They are returned in the
    // order dpi, width, height.
    ASSERT_TRUE(dialog->GetLEADInfo(dpi, width, height, three, 1));
    EXPECT_EQ(width, 3307);
    EXPECT_EQ(height, 4677);
    EXPECT_EQ(dpi, 400);
}

TEST_F(OpenDialogBuffers, LoadVectorWithoutAPageOpensTheFileOnly)
{
    const QString pdf = copyCorpus(QString::fromLatin1(kPdf), QStringLiteral("flange.pdf"));
    // LoadVector returns the page it holds, so -1 is the right answer when no page was asked for.
    // Success shows in the recorded file name.
    EXPECT_EQ(dialog->LoadVector(pdf, -1, 72), -1);
    EXPECT_EQ(dialog->LoadedFileVector(), pdf);
    EXPECT_EQ(dialog->LoadedPageVector(), -1);
    EXPECT_EQ(dialog->LastOpen(), fo_Vector);
    EXPECT_EQ(dialog->LoadVector(pdf, 1, 72), 1);
    EXPECT_TRUE(dialog->Reloaded());
    EXPECT_EQ(dialog->DPI(), 72);
    EXPECT_EQ(dialog->LoadVector(pdf, 1, 72), 1);
    EXPECT_FALSE(dialog->Reloaded()) << "the page in the buffer is not read again";
    // Writing the loaded page while a vector page is shown sets the vector page.
    dialog->SetLoadedPage(-1);
    EXPECT_EQ(dialog->LoadedPageVector(), -1);
    EXPECT_EQ(dialog->LoadedPage(), -1);
    // With the page cleared the buffer no longer counts as holding page 1, so the same request
    // reads it again.
    EXPECT_EQ(dialog->LoadVector(pdf, 1, 72), 1);
    EXPECT_TRUE(dialog->Reloaded());
}

TEST_F(OpenDialogBuffers, APdfFromAStreamIsRecordedAsStream)
{
    QFile source(corpusPath(QString::fromLatin1(kPdf)));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The whole PDF is handed over from memory. There is no path to record, so the word "Stream"
    // takes the place of the file name, also in error messages.
    QBuffer stream;
    stream.setData(source.readAll());
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dialog->LoadVectorStream(stream, 1, 72));
    EXPECT_EQ(dialog->LoadedFileVector(), QStringLiteral("Stream"));
    EXPECT_EQ(dialog->LoadedPageVector(), 1);
    EXPECT_EQ(dialog->LastOpen(), fo_Vector);
    QBuffer junk;
    junk.setData("not a pdf");
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_FALSE(dialog->LoadVectorStream(junk, 1, 72));
    // This must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("Stream")));
}

TEST_F(OpenDialogBuffers, APdfWithoutVectorContentFailsWhereItWasOnceTakenForSuccess)
{
    const QString pdf = copyCorpus(QString::fromLatin1(kPdf), QStringLiteral("flange.pdf"));
    // The setter opens the file without switching the image to the library; this page holds no
    // layers, so there is no vector content to show.
    dialog->LEADImage1->SetUsingPDFLibrary(false);
    dialog->SetLoadedFileVector(pdf);
    // The setter returns nothing, so the failure can be seen only in the empty file name, the
    // buffer contents and the message.
    EXPECT_TRUE(dialog->LoadedFileVector().isEmpty());
    EXPECT_NE(dialog->LEADBufferContents(), fo_Vector);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Error Opening Drawing"));
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Error 100002 occurred opening the drawing file")));
}

TEST_F(OpenDialogBuffers, ConvertToRasterTakesOverTheBufferWithoutReading)
{
    const QString pdf = copyCorpus(QString::fromLatin1(kPdf), QStringLiteral("flange.pdf"));
    ASSERT_EQ(dialog->LoadVector(pdf, 1, 72), 1);
    // The test creates no such TIFF. The call passes the picture already in the buffer from the
    // vector record to the raster record under the new name and page.
    dialog->ConvertToRaster(file(QStringLiteral("flange - Page 1.tif")), 1);
    EXPECT_TRUE(dialog->LoadedFileVector().isEmpty());
    EXPECT_EQ(dialog->LoadedFileLEAD(), file(QStringLiteral("flange - Page 1.tif")));
    EXPECT_EQ(dialog->LoadedPageLEAD(), 1);
    EXPECT_EQ(dialog->LastOpen(), fo_LEAD);
    EXPECT_EQ(dialog->LEADBufferContents(), fo_LEAD);
    EXPECT_EQ(dialog->AcrobatMultiplier(), 1);
}

TEST_F(OpenDialogBuffers, WithoutAcrobatLoadPDFFailsWithAFileOpenError)
{
    const QString pdf = copyCorpus(QString::fromLatin1(kPdf), QStringLiteral("flange.pdf"));
    EXPECT_FALSE(dialog->AcrobatEnabled());
    EXPECT_FALSE(dialog->LoadPDF(pdf, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("File Open Error"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Error opening document ") + pdf + QLatin1Char('.'));
    EXPECT_TRUE(dialog->LoadedFilePDF().isEmpty());
    // A size of -1 by -1 stands for no page.
    EXPECT_EQ(dialog->PDFSize(), QPointF(-1, -1));
}

TEST(OpenDialogAcrobat, TheRenderFactorFollowsThePageAreaUpToThree)
{
    // Sizes are in points, 72 to the inch, and -1 asks for a factor from the page area. Factor
    // 1.36 gives zoom 136 and 72 * 1.36 = 97.92, rounded to 98 dpi. The smaller letter page
    // reaches the upper limit of 3 and so 216 dpi. Sharpening falls as the factor grows: 750 at
    // 1.36, 500 at 2, 250 at 3.
    const TKroAcrobatRender sheet = TdlgShellOpenAdv::AcrobatRender(2592, 1728, -1);
    EXPECT_DOUBLE_EQ(sheet.Factor, 1.36);
    EXPECT_EQ(sheet.Zoom, 136);
    EXPECT_EQ(sheet.DPI, 98);
    EXPECT_EQ(sheet.Sharpen, 750);
    const TKroAcrobatRender letter = TdlgShellOpenAdv::AcrobatRender(612, 792, -1);
    EXPECT_DOUBLE_EQ(letter.Factor, 3);
    EXPECT_EQ(letter.DPI, 216);
    EXPECT_EQ(letter.Sharpen, 250);
    EXPECT_EQ(TdlgShellOpenAdv::AcrobatRender(612, 792, 2).Sharpen, 500);
    EXPECT_EQ(TdlgShellOpenAdv::AcrobatRender(612, 792, 1.2).Factor, 1.2) << "a factor in force stays";
}

TEST(OpenDialogAcrobat, OnlyAFullAcrobatOfVersionSevenOrLaterIsUsable)
{
    struct Case {
        const char* curVer;
        const char* command;
        bool usable;
    };
    // Both entries must agree: the version has to be high enough and the command has to start
    // Acrobat itself. Quotes, capitals and a folder in front make no difference. AcroRd32.exe is
    // refused whatever its version, and so is an entry with no version at its end.
    const Case cases[] = {
        { "AcroExch.Document.DC", "\"C:\\Program Files\\Adobe\\Acrobat.exe\" \"%1\"", true },
        { "AcroExch.Document.11", "C:\\ACROBAT.EXE /u \"%1\"", true },
        { "AcroExch.Document.6", "acrobat.exe", false },
        { "AcroExch.Document.DC", "AcroRd32.exe \"%1\"", false },
        { "AcroExch.Document", "acrobat.exe", false },
        { "", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(acrobatRegistrationUsable(QString::fromLatin1(c.curVer), QString::fromLatin1(c.command), QString()),
            c.usable)
            << c.curVer << " " << c.command;
    // DC carries no number, so it is given one above the numbered versions and passes the same
    // comparison. An ending that cannot be read counts as 0 and fails it.
    EXPECT_EQ(acrobatVersion(QStringLiteral("AcroExch.Document.DC")), 600);
    EXPECT_EQ(acrobatVersion(QStringLiteral("AcroExch.Document.x")), 0);
}

// An Acrobat that answers: pages of a fixed size, drawn as a grey sheet at the zoom asked for.
class FakeAcrobat : public AcrobatBridge {
public:
    QSizeF pageSize { 2592, 1728 };
    int pages = 2;
    bool open = false;
    int page = -1;
    // Zoom and rectangle of each CopyPage call are kept, so that tests can check both the values
    // and how often a page was drawn.
    QList<int> zooms;
    QList<QRect> rects;

    bool CreateTest() override { return true; }
    // The result is stored and returned in one step. Only the ending is looked at, so tests can
    // use paths that do not exist.
    bool Open(const QString& file) override { return open = file.endsWith(QLatin1String(".pdf")); }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    int PageCount() const override { return open ? pages : 0; }
    // Pages count from 0 here. An index past the end, or a closed document, leaves no page held,
    // so a page acquired earlier is lost as well.
    bool AcquirePage(int index) override
    {
        page = open && index < pages ? index : -1;
        return page >= 0;
    }
    void ReleasePage() override { page = -1; }
    bool HasPage() const override { return page >= 0; }
    QSizeF PageSize() const override { return page >= 0 ? pageSize : QSizeF(-1, -1); }
    // The sheet has the size of the rectangle; the zoom is only recorded and does not scale it.
    bool CopyPage(const QRect& rect, int zoom, QImage& image) override
    {
        zooms << zoom;
        rects << rect;
        image = QImage(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        return true;
    }
};

class OpenDialogWithAcrobat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries are written before the dialog is built, so it finds an Acrobat registered
        // whenever it looks.
        TKroRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("AcroExch.Document\\CurVer"), true));
        registry.WriteString(QString(), QStringLiteral("AcroExch.Document.DC"));
        registry.CloseKey();
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("AcroExch.Document\\shell\\open\\command"), true));
        registry.WriteString(QString(), QStringLiteral("\"C:\\Program Files\\Adobe\\Acrobat.exe\" \"%1\""));
        registry.CloseKey();
        auto bridge = std::make_unique<FakeAcrobat>();
        // The plain pointer is taken before the bridge is moved into the dialog, which owns it
        // from then on. It is valid only as long as the dialog lives.
        acrobat = bridge.get();
        dialog = std::make_unique<TdlgShellOpenAdv>(nullptr, std::move(bridge));
        dialog->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                     TMsgDlgBtn, int& result, TSender) {
            messages << caption + QStringLiteral(": ") + text;
            result = mrOk;
        };
    }
    // Members are destroyed in reverse order, so declaring this first keeps the data home in place
    // until the dialog is gone.
    ScopedDataHome home;
    FakeAcrobat* acrobat = nullptr;
    std::unique_ptr<TdlgShellOpenAdv> dialog;
    QStringList messages;
};

TEST_F(OpenDialogWithAcrobat, AnAcrobatPageRendersAtTheFactorOfItsSize)
{
    ASSERT_TRUE(dialog->AcrobatEnabled());
    ASSERT_TRUE(dialog->LoadPDF(QStringLiteral("/jobs/sheet.pdf"), 1));
    EXPECT_EQ(acrobat->zooms, QList<int> { 136 });
    // The rectangle is the page size times the factor: 2592 * 1.36 = 3525.12 and 1728 * 1.36 =
    // 2350.08, both rounded.
    EXPECT_EQ(acrobat->rects.value(0), QRect(0, 0, 3525, 2350));
    EXPECT_DOUBLE_EQ(dialog->AcrobatMultiplier(), 1.36);
    EXPECT_EQ(dialog->DPI(), 98);
    EXPECT_EQ(dialog->LastOpen(), fo_Acrobat);
    EXPECT_EQ(dialog->LEADBufferContents(), fo_Acrobat);
    EXPECT_EQ(dialog->PDFSize(), QPointF(2592, 1728));
    EXPECT_TRUE(dialog->MultiplePage());
    // The same page again is not drawn again; a page Acrobat does not have fails with its index.
    ASSERT_TRUE(dialog->LoadPDF(QStringLiteral("/jobs/sheet.pdf"), 1));
    EXPECT_FALSE(dialog->Reloaded());
    EXPECT_EQ(acrobat->zooms.size(), 1);
    EXPECT_FALSE(dialog->LoadPDF(QStringLiteral("/jobs/sheet.pdf"), 4));
    // The message counts pages from 0 as the bridge does, so asking for page 4 names page 3.
    EXPECT_EQ(messages.value(0), QStringLiteral("File Open Error: Error opening page 3 of /jobs/sheet.pdf."));
    // A re-render to a given width sets the factor from it.
    dialog->SetPDFReload(true);
    // Only the width is given: 1296 of 2592 is a factor of 0.5, hence zoom 50 below. The height of
    // 0 plays no part in it.
    dialog->SetPDFSize(QPointF(2592 / 2, 0));
    ASSERT_TRUE(dialog->LoadPDF(QStringLiteral("/jobs/sheet.pdf"), 2));
    EXPECT_EQ(acrobat->zooms.last(), 50);
    // Releasing the buffers lets the document go.
    dialog->SetLoadedFilePDF(QString());
    EXPECT_FALSE(acrobat->open);
    EXPECT_EQ(dialog->LoadedPagePDF(), -1);
}

TEST_F(OpenDialogWithAcrobat, TheVectorRecommendationComesWhenTheCountdownRunsOut)
{
    int changed = 0;
    EXPECT_FALSE(dialog->AskAcrobatRecommendation()) << "nobody to tell: never asked";
    dialog->OnChangeToVector = [&](TSender) { ++changed; };
    // From 2, the first call only counts down to 1 and the second one asks.
    dialog->SetAcrobatNagCount(2);
    EXPECT_FALSE(dialog->AskAcrobatRecommendation());
    EXPECT_EQ(dialog->AcrobatNagCount(), 1);
    ModalWatchdog watchdog;
    // Registered before the call that opens the box. Answering Yes is what fires OnChangeToVector
    // and makes the call return true.
    whenModal([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Open Drawing"));
        static_cast<QDialog*>(box)->done(mrYes);
    });
    EXPECT_TRUE(dialog->AskAcrobatRecommendation());
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(dialog->AcrobatNagShown());
    // The new countdown can be any value from 5 to 10, so only its range is checked.
    EXPECT_GE(dialog->AcrobatNagCount(), 5);
    EXPECT_LE(dialog->AcrobatNagCount(), 10);
    const int count = dialog->AcrobatNagCount();
    // Once the question has been shown, a further call neither asks nor counts down.
    EXPECT_FALSE(dialog->AskAcrobatRecommendation()) << "once a showing";
    EXPECT_EQ(dialog->AcrobatNagCount(), count);
}

} // namespace
} // namespace zorvex::test
