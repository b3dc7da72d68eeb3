/*
 * Checks the TIFF resizing utility, mostly by running the real program and looking at its exit
 * code, its printed messages and the files it leaves. ResizoProgram gives each test its own
 * source, target and home folders, runResizo starts the program in them without a display, and the
 * helpers before it draw pages whose content can be recognised after resizing. Exit code 0 stands
 * for a run without errors, 1 for a run that had errors or could not begin, and 2 for arguments
 * that are not accepted. The --answer option replies to the prompts, so several tests run the same
 * folder once with "no" and once with "yes". A few tests use TfrmResize directly, for names,
 * defaults and the question before a source is replaced.
 */
#include "platform/imaging/raster_file.h"
#include "platform/imaging/tiff_writer.h"
#include "tests/test_support.h"
#include "utilities/resizo/frm_resize.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace zorvex {
namespace {

// A white two-level page with a black frame, as a Group 4 TIFF.
void writeG4(const QString& path, int w, int h)
{
    // One bit per pixel, where a pixel holds an index into the colour table: 0 is white and 1 is
    // black. The table must be set before the page is filled and drawn.
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    // Draws the first and the last row over the full width.
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, 1);
        image.setPixel(x, h - 1, 1);
    }
    QByteArray bytes;
    // A fatal check leaves only this helper, not the test that called it, which then goes on
    // without the file. Such checks also need a function that returns void.
    ASSERT_EQ(writeTiff(RasterBitmap(image, 1, 200, 200), bytes), 1);
    test::writeFile(path, bytes);
}

// A two-level page, white, with a black band from the left edge: a band of (page + 1) tenths of
// the width tells the pages apart.
QImage bandedPage(int w, int h, int page)
{
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    // The product is taken before the division, so the width need not be a multiple of ten: 12000
    // * 2 / 10 gives 2400 black columns for page 1. Pages count from 0, and page 9 would be black
    // all over, with no edge left to find.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * (page + 1) / 10; ++x)
            image.setPixel(x, y, 1);
    return image;
}

// A Group 4 TIFF of pageCount such pages.
void writeBandedPages(const QString& path, int w, int h, int pageCount)
{
    QByteArray bytes;
    // The writer is told the page count at the start and must then get that many pages. finish()
    // comes before the bytes are saved, as the file is complete only then.
    TiffPageWriter writer(bytes, pageCount);
    for (int page = 0; page < pageCount; ++page)
        ASSERT_EQ(writer.addPage(RasterBitmap(bandedPage(w, h, page), 1, 300, 300)), 1);
    ASSERT_EQ(writer.finish(), 1);
    test::writeFile(path, bytes);
}

// The band of a page read back: page p is black to (p + 1) tenths of its width, white after.
void expectBand(const RasterBitmap& bitmap, int page, const std::string& label)
{
    // For page 1 of a 9600 wide image the edge is at 9600 * 2 / 10 = 1920, and the pixels read are
    // at 1917 and 1922. The gap keeps clear of the grey that resizing leaves along an edge, and
    // the limits 64 and 192 allow for shades near black and white.
    const QImage& image = bitmap.image();
    const int edge = image.width() * (page + 1) / 10;
    const int y = image.height() / 2;
    EXPECT_LT(qGray(image.pixel(edge - 3, y)), 64) << label;
    EXPECT_GT(qGray(image.pixel(edge + 2, y)), 192) << label;
}

void copyCorpus(const QString& name, const QString& folder, const QString& as = {})
{
    // QFile::copy() does not overwrite, so copying to a name that is already there fails the
    // check.
    ASSERT_TRUE(QFile::copy(
        test::corpusPath(QStringLiteral("raster/") + name), QDir(folder).filePath(as.isEmpty() ? name : as)));
}

// What a run leaves behind: its exit code and its standard output. The code is -1 until a run has
// filled it in, which is none of the codes the tests expect.
struct ProgramRun {
    int exitCode = -1;
    QString out;
};

// Runs the program as on a machine without a display: a run needs none.
ProgramRun runResizo(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program at a home inside the test's folder, so a run neither reads nor changes
    // what the user has saved.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RESIZO_PROGRAM), args);
    // Waits up to four minutes, as large pages take time. The check is not fatal because a fatal
    // one cannot be used in a function that returns a value.
    EXPECT_TRUE(p.waitForFinished(240000));
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()) };
}

// Source and target are separate folders and both start empty. The home folder is only named here,
// not made, so the program starts as for a new user.
class ResizoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = QDir(dir_.path()).filePath(QStringLiteral("in"));
        target_ = QDir(dir_.path()).filePath(QStringLiteral("out"));
        home_ = QDir(dir_.path()).filePath(QStringLiteral("home"));
        QDir().mkpath(source_);
        QDir().mkpath(target_);
    }
    // in() and out() build paths and create nothing, so they also serve to name files that must
    // not exist.
    QString in(const QString& name) const { return QDir(source_).filePath(name); }
    QString out(const QString& name) const { return QDir(target_).filePath(name); }
    QTemporaryDir dir_;
    QString source_, target_, home_;
};

TEST_F(ResizoProgram, ShrinksLargePagesAndBringsAllToEightBits)
{
    // One page below the size limit, one file of three pages, and one with its name in capitals,
    // which shows that the extension is matched whatever its case. The page drawn next is large
    // enough to be shrunk.
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_);
    copyCorpus(QStringLiteral("pillow_g4-multi_3pages_3307x4677.tiff"), source_);
    copyCorpus(QStringLiteral("pillow_g4-fillorder-test.tif"), source_, QStringLiteral("FILLORDER.TIF"));
    writeG4(in(QStringLiteral("big.tif")), 10000, 8000);
    // Must be passed over in silence: it gives no target, and the run still ends with exit code 0.
    test::writeFile(in(QStringLiteral("notes.txt")), "not a picture");

    const ProgramRun run = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("png"), QStringLiteral("--run") });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Resizing completed successfully."))) << run.out.toStdString();

    // A width of 0 means that the size is not checked, only the format and the depth.
    struct Expect {
        const char* name;
        int width;
        int height;
    };
    // 10000 x 8000 is shrunk by 0.9 on both sides to 9000 x 7200, so the shape is kept. Pages of
    // 2548 x 3296 and 3307 x 4677 keep their size, but still go from one bit per pixel to eight.
    const Expect expected[] = {
        { "big.png", 9000, 7200 },
        { "pillow_pport_g4_scan_2548x3296.png", 2548, 3296 },
        { "pillow_g4-multi_3pages_3307x4677 - Page 1.png", 3307, 4677 },
        { "pillow_g4-multi_3pages_3307x4677 - Page 2.png", 3307, 4677 },
        { "pillow_g4-multi_3pages_3307x4677 - Page 3.png", 3307, 4677 },
        { "FILLORDER.png", 0, 0 },
    };
    for (const Expect& e : expected) {
        RasterFileInfo info;
        ASSERT_EQ(readRasterFileInfo(out(QString::fromLatin1(e.name)), 1, info), 1) << e.name;
        EXPECT_EQ(info.Format, RasterFormat::PNG) << e.name;
        EXPECT_EQ(info.BitsPerPixel, 8) << e.name;
        if (e.width) {
            EXPECT_EQ(info.Width, e.width) << e.name;
            EXPECT_EQ(info.Height, e.height) << e.name;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("notes.png"))));
    // A file of several pages gives only numbered files, with no extra one under the plain name.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("pillow_g4-multi_3pages_3307x4677.png"))));
}

// Every page of a file is kept and resized alike: in one TIFF file, or as PNG one file per page.
TEST_F(ResizoProgram, EveryPageOfAFileIsKept)
{
    // 12000 x 600 at 300 dots per inch is scaled by 0.8 to 9600 x 480. The resolution goes down
    // alike, to 240, so the printed size stays the same.
    writeBandedPages(in(QStringLiteral("set.tif")), 12000, 600, 3);

    const ProgramRun tiff = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("tiff"), QStringLiteral("--run") });
    EXPECT_EQ(tiff.exitCode, 0) << tiff.out.toStdString();
    EXPECT_TRUE(tiff.out.contains(QStringLiteral("Resizing completed successfully."))) << tiff.out.toStdString();
    // Files count their pages from 1 and the bands from 0, hence page - 1 below. The band tells a
    // page in the wrong place, or one page written three times, from a correct file, which the
    // page count alone would not.
    for (int page = 1; page <= 3; ++page) {
        const std::string label = "tif page " + std::to_string(page);
        RasterBitmap bitmap;
        RasterFileInfo info;
        ASSERT_EQ(loadRasterFile(out(QStringLiteral("set.tif")), page, bitmap, &info), 1) << label;
        EXPECT_EQ(info.TotalPages, 3) << label;
        EXPECT_EQ(info.BitsPerPixel, 8) << label;
        EXPECT_EQ(info.Width, 9600) << label;
        EXPECT_EQ(info.Height, 480) << label;
        EXPECT_EQ(info.XResolution, 240) << label;
        expectBand(bitmap, page - 1, label);
    }

    // Same source and same target folder as before. set.tif from the first run lies there already
    // and does not get in the way, as the PNG names differ.
    const ProgramRun png = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("png"), QStringLiteral("--run") });
    EXPECT_EQ(png.exitCode, 0) << png.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("set.png"))));
    for (int page = 1; page <= 3; ++page) {
        const QString name = QStringLiteral("set - Page %1.png").arg(page);
        RasterBitmap bitmap;
        RasterFileInfo info;
        ASSERT_EQ(loadRasterFile(out(name), 1, bitmap, &info), 1) << name.toStdString();
        EXPECT_EQ(info.Format, RasterFormat::PNG);
        EXPECT_EQ(info.BitsPerPixel, 8);
        EXPECT_EQ(info.Width, 9600);
        expectBand(bitmap, page - 1, name.toStdString());
    }
}

TEST(Resizo, PageFilesSortInPageOrder)
{
    // The page number is filled with zeros to as many digits as the page count has: page 2 of 3
    // stays "2", page 2 of 12 becomes "02" and page 7 of 100 becomes "007". Without the zeros,
    // page 12 would sort before page 2.
    struct Case {
        int page, count;
        const char* name;
    };
    for (const Case& c : { Case { 2, 3, "/out/plan - Page 2.png" }, Case { 2, 12, "/out/plan - Page 02.png" },
             Case { 12, 12, "/out/plan - Page 12.png" }, Case { 7, 100, "/out/plan - Page 007.png" } })
        EXPECT_EQ(
            TfrmResize::PageTargetPath(QStringLiteral("/out/plan.png"), c.page, c.count), QString::fromLatin1(c.name));
}

// A file whose pages could not all be written is an error naming it, never a success.
TEST_F(ResizoProgram, APageThatCannotBeWrittenIsAnErrorOfItsFile)
{
    // Small pages that need no shrinking, as only the writing matters here.
    writeBandedPages(in(QStringLiteral("set.tif")), 400, 300, 3);
    // A folder where a page's file or the whole TIFF file should go: it cannot be written.
    QDir().mkpath(out(QStringLiteral("set - Page 2.png")));
    const ProgramRun png = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("png"), QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("yes") });
    // The message names both the target that failed and the source with its page, "page 2 of 3".
    // The file counts as one error, whatever became of its other pages.
    EXPECT_EQ(png.exitCode, 1) << png.out.toStdString();
    EXPECT_TRUE(png.out.contains(QStringLiteral(" saving file ") + out(QStringLiteral("set - Page 2.png"))))
        << png.out.toStdString();
    EXPECT_TRUE(png.out.contains(in(QStringLiteral("set.tif")) + QStringLiteral(" (page 2 of 3)\r\n")))
        << png.out.toStdString();
    EXPECT_TRUE(png.out.contains(QStringLiteral("Resizing completed with 1 errors."))) << png.out.toStdString();
    EXPECT_FALSE(png.out.contains(QStringLiteral("completed successfully"))) << png.out.toStdString();

    // With TIFF the three pages go into one target, so blocking that single name fails the whole
    // file, and the message names set.tif instead of a page file.
    QDir().mkpath(out(QStringLiteral("set.tif")));
    const ProgramRun tiff = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("tiff"), QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("yes") });
    EXPECT_EQ(tiff.exitCode, 1) << tiff.out.toStdString();
    EXPECT_TRUE(tiff.out.contains(QStringLiteral(" saving file ") + out(QStringLiteral("set.tif"))))
        << tiff.out.toStdString();
    EXPECT_TRUE(tiff.out.contains(QStringLiteral("Resizing completed with 1 errors."))) << tiff.out.toStdString();
}

TEST_F(ResizoProgram, WritesTiffTargets)
{
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_);
    // The source is given as a file here. Its target has the same name but lies in another folder,
    // so it does not replace the source, and the run needs no --answer.
    const ProgramRun run = runResizo(home_,
        { QStringLiteral("--source"), in(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif")),
            QStringLiteral("--target"), target_, QStringLiteral("--format"), QStringLiteral("tiff"),
            QStringLiteral("--run") });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    RasterFileInfo info;
    ASSERT_EQ(readRasterFileInfo(out(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif")), 1, info), 1);
    EXPECT_EQ(info.Format, RasterFormat::TIF);
    EXPECT_EQ(info.BitsPerPixel, 8);
    EXPECT_EQ(info.Width, 2548);
}

TEST_F(ResizoProgram, BrokenFileIsOneErrorAndAbortingStillReportsIt)
{
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("b.tif"));
    // Starts with the mark of a TIFF file but holds no pages. The name sorts before b.tif, so the
    // broken file comes first and the test can tell stopping from going on.
    test::writeFile(in(QStringLiteral("a.tif")), "II*\0garbage that is no TIFF");
    // "no" answers Cancel at the error prompt: the run stops after the broken first file.
    const ProgramRun run = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("png"), QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("no") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("A file info error occurred caused by:"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Unable to process file.\r\n") + in(QStringLiteral("a.tif"))
        + QStringLiteral("\r\n\r\nPress \"OK\" to continue with next file. Press \"Cancel\" to abort resizing.")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Resizing completed with 1 errors."))) << run.out.toStdString();
    // b.tif is a good file, so a missing b.png means that the run stopped before it. It also means
    // that the b.png looked for after the second run can only come from that run.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("b.png"))));

    // "yes" answers OK: the next file is done and the error still counts.
    const ProgramRun goOn = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("png"), QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("yes") });
    EXPECT_EQ(goOn.exitCode, 1);
    EXPECT_TRUE(goOn.out.contains(QStringLiteral("Resizing completed with 1 errors.")));
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("b.png"))));
}

// A first run with nothing but a source: PNG files beside the sources, every TIFF of the folder
// of the file given.
TEST_F(ResizoProgram, FirstRunWithTheDefaultsWritesEveryFileOfTheFolder)
{
    // Two spellings of the extension in one folder. Only b.TIFF is named as the source, yet a.tif
    // must be resized as well.
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("a.tif"));
    copyCorpus(QStringLiteral("pillow_g4-fillorder-test.tif"), source_, QStringLiteral("b.TIFF"));
    const ProgramRun run
        = runResizo(home_, { QStringLiteral("--source"), in(QStringLiteral("b.TIFF")), QStringLiteral("--run") });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Resizing completed successfully."))) << run.out.toStdString();
    for (const char* name : { "a.png", "b.png" }) {
        RasterFileInfo info;
        ASSERT_EQ(readRasterFileInfo(in(QString::fromLatin1(name)), 1, info), 1) << name;
        EXPECT_EQ(info.Format, RasterFormat::PNG) << name;
        EXPECT_EQ(info.BitsPerPixel, 8) << name;
    }
}

// The CMP format can be chosen, but no file is written in it: each source gives an error of its
// own, and "yes" carries the run on to the next one.
TEST_F(ResizoProgram, CmpIsRefusedFileByFileNamingEachFile)
{
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("a.tif"));
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("b.tif"));
    const ProgramRun run = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--format"),
            QStringLiteral("cmp"), QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("yes") });
    EXPECT_EQ(run.exitCode, 1);
    // Each refusal names the file it could not write and the file it came from, and no other.
    const QStringList refusals = run.out.split(QStringLiteral("Kelvane Tiff Resize Utility: Error "));
    // Splitting at the start of each message leaves the output before the first one as part 0, so
    // two refusals make three parts and refusal i is part i + 1.
    ASSERT_EQ(refusals.size(), 3) << run.out.toStdString();
    const char* names[] = { "a", "b" };
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        // With two names, 1 - i picks the one that is not being looked at.
        const QString other = QString::fromLatin1(names[1 - i]);
        const QString& text = refusals[i + 1];
        EXPECT_TRUE(text.contains(QStringLiteral(" saving file ") + out(name + QStringLiteral(".cmp"))
            + QStringLiteral(" - format not supported.\r\n\r\n") + in(name + QStringLiteral(".tif"))
            + QStringLiteral("\r\n")))
            << text.toStdString();
        // Searches for "/b." and not for a bare "b", which would also turn up inside ordinary
        // words of the message.
        EXPECT_FALSE(text.contains(QLatin1Char('/') + other + QLatin1Char('.'))) << text.toStdString();
    }
    EXPECT_TRUE(run.out.contains(QStringLiteral("Resizing completed with 2 errors.")));
    // A refused file leaves nothing behind, not even an empty target.
    EXPECT_TRUE(QDir(target_).entryList(QDir::Files).isEmpty());
}

TEST_F(ResizoProgram, ArgumentAndFolderErrors)
{
    // The source folder exists but is empty, which is an error and not a run that succeeded with
    // nothing to do.
    const ProgramRun empty = runResizo(
        home_, { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--run") });
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.out.contains(
        QStringLiteral("No files of selected type (tif or tiff) found in folder ") + source_ + QLatin1Char('.')));
    // A source that is not there is named, never taken for a file in the folder above it.
    for (const QString& missing :
        { QDir(dir_.path()).filePath(QStringLiteral("no/such/folder")), in(QStringLiteral("gone.tif")) }) {
        // One path lacks its folders, the other is a missing file in a folder that does exist.
        // Both must give the same message, with the path as it was typed.
        const ProgramRun gone = runResizo(home_, { QStringLiteral("--source"), missing, QStringLiteral("--run") });
        EXPECT_EQ(gone.exitCode, 1);
        EXPECT_TRUE(gone.out.contains(QStringLiteral("Source path ") + missing + QStringLiteral(" does not exist.")))
            << gone.out.toStdString();
    }
    const ProgramRun noSource = runResizo(home_, { QStringLiteral("--run") });
    EXPECT_EQ(noSource.exitCode, 1);
    EXPECT_TRUE(noSource.out.contains(QStringLiteral("Please select a source file.")));
    // This run also lacks a source, which alone would give 1. The code 2 shows that the unknown
    // format is refused first.
    EXPECT_EQ(
        runResizo(home_, { QStringLiteral("--format"), QStringLiteral("gif"), QStringLiteral("--run") }).exitCode, 2);
    EXPECT_EQ(runResizo(home_, { QStringLiteral("--bogus") }).exitCode, 2);
}

// Nothing but a regular file is read or written: a pipe or a link that leads nowhere in the
// folder, a pipe given as the source and a pipe where a target goes are each named as an error of
// their file, and the run goes on (yes) or ends (no) as it does at any error.
TEST_F(ResizoProgram, OnlyRegularFilesAreReadOrWritten)
{
    copyCorpus(QStringLiteral("pillow_g4-fillorder-test.tif"), source_, QStringLiteral("a.tif"));
    copyCorpus(QStringLiteral("pillow_g4-fillorder-test.tif"), source_, QStringLiteral("b.tif"));
    const QString pipe = in(QStringLiteral("pipe.tif"));
    // A named pipe with nobody at the other end blocks a program that simply opens it. A slip here
    // would therefore show as a run that hangs until runResizo gives up waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The link's target is never created, so the name shows up in the folder but leads to no file.
    ASSERT_TRUE(QFile::link(in(QStringLiteral("nowhere")), in(QStringLiteral("gone.tif"))));
    // One blocked target for each format: b.png for the PNG runs and a.tif for the TIFF run. Each
    // run thus has one good source that can be written and one that cannot.
    for (const char* name : { "b.png", "a.tif" })
        ASSERT_EQ(::mkfifo(QFile::encodeName(out(QString::fromLatin1(name))).constData(), 0600), 0);

    // Added to the expected texts so that each must run right up to the prompt, with nothing more
    // said in between.
    const QString press = QStringLiteral("\r\n\r\nPress \"OK\" to continue");
    // When the source itself is at fault, the message names it once. When the target is at fault,
    // pipeTarget below expects the source first, then a blank line, then the target.
    const QString pipeSource = QStringLiteral("Unable to process file.\r\nFile ") + pipe
        + QStringLiteral(" is not a regular file: it is a named pipe.") + press;
    const QString goneSource = QStringLiteral("Unable to process file.\r\nFile ") + in(QStringLiteral("gone.tif"))
        + QStringLiteral(" is not a regular file: it is a link that leads nowhere.") + press;
    auto pipeTarget = [&](const QString& source, const QString& target) {
        return QStringLiteral("Unable to process file.\r\n") + in(source) + QStringLiteral("\r\n\r\nFile ")
            + out(target) + QStringLiteral(" is not a regular file: it is a named pipe.") + press;
    };
    // One run: told must appear in its output, untold must not, and written is the file it must
    // leave, empty where none is expected.
    struct Case {
        const char* label;
        QStringList args;
        QStringList told;
        QStringList untold;
        QString written;
    };
    const QString png = QStringLiteral("png"), tiff = QStringLiteral("tiff"), yes = QStringLiteral("yes"),
                  no = QStringLiteral("no");
    auto args = [&](const QString& source, const QString& format, const QString& answer) {
        return QStringList { QStringLiteral("--source"), source, QStringLiteral("--target"), target_,
            QStringLiteral("--format"), format, QStringLiteral("--run"), QStringLiteral("--answer"), answer };
    };
    // Files are taken in the order a, b, gone, pipe. With PNG and "yes", a.png is written and the
    // other three fail, so 3 errors. With "no" the run ends at b.tif, after a.png was written, so
    // 1 error and nothing said of gone or pipe. With the pipe itself as the source the run does
    // not start, so no line about completing appears.
    const Case cases[] = {
        { "png, going on", args(source_, png, yes),
            { pipeTarget(QStringLiteral("b.tif"), QStringLiteral("b.png")), goneSource, pipeSource,
                QStringLiteral("Resizing completed with 3 errors.") },
            {}, out(QStringLiteral("a.png")) },
        { "png, ending at the first error", args(source_, png, no),
            { pipeTarget(QStringLiteral("b.tif"), QStringLiteral("b.png")),
                QStringLiteral("Resizing completed with 1 errors.") },
            { goneSource, pipeSource }, out(QStringLiteral("a.png")) },
        { "tiff, going on", args(source_, tiff, yes),
            { pipeTarget(QStringLiteral("a.tif"), QStringLiteral("a.tif")), goneSource, pipeSource,
                QStringLiteral("Resizing completed with 3 errors.") },
            {}, out(QStringLiteral("b.tif")) },
        { "the pipe given as the source", args(pipe, png, yes),
            { QStringLiteral("File ") + pipe + QStringLiteral(" is not a regular file: it is a named pipe.") },
            { QStringLiteral("completed") }, QString() },
    };
    // The two files that a case may write are removed first, so that finding one proves this run
    // wrote it. Removing a file that is not there does no harm.
    for (const Case& c : cases) {
        for (const char* name : { "a.png", "b.tif" })
            QFile::remove(out(QString::fromLatin1(name)));
        const ProgramRun run = runResizo(home_, c.args);
        EXPECT_EQ(run.exitCode, 1) << c.label << run.out.toStdString();
        for (const QString& text : c.told)
            EXPECT_TRUE(run.out.contains(text)) << c.label << "\n"
                                                << text.toStdString() << "\n"
                                                << run.out.toStdString();
        for (const QString& text : c.untold)
            EXPECT_FALSE(run.out.contains(text)) << c.label << "\n" << text.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.written).isFile()) << c.label;
        }
    }
    // After four runs the pipes must still be pipes, neither deleted nor replaced by a regular
    // file.
    for (const char* name : { "b.png", "a.tif" }) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(out(QString::fromLatin1(name))).constData(), &st), 0) << name;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
    }
}

TEST(Resizo, SourceIsNeverReplacedWithoutAsking)
{
    test::ScopedDataHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("scans"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("plan.tif"));
    ASSERT_TRUE(QFile::copy(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), file));
    // Kept to compare the whole file byte for byte, so even a small change to the source after a
    // No is noticed.
    const QByteArray before = test::readFile(file);
    // No must come first: the Yes round changes the file, and the comparison with before would no
    // longer hold.
    for (int answer : { mrNo, mrYes }) {
        TfrmResize form;
        std::vector<QString> texts;
        form.OnMessage = [&](const QString&, const QString& t, TMsgDlgType, TMsgDlgButtons b) {
            texts.push_back(t);
            // Only a box with a Yes button is the question. The closing message has none and gets
            // OK.
            return hasButton(b, mbYes) ? answer : mrOk;
        };
        // Choosing the source also sets the target to its folder. Together with the TIFF format
        // this makes the target path the same as the source path, which is what brings up the
        // question.
        form.SetFormat(TfrmResize::tfTIFF);
        form.ChooseSourceFile(file);
        EXPECT_EQ(form.edtTarget->text(), folder);
        form.DoIt();
        // At least the question and the closing message, so both the first and the last text can
        // be read below.
        ASSERT_GE(texts.size(), 2u);
        EXPECT_TRUE(texts[0].contains(QStringLiteral("is the source file"))) << texts[0].toStdString();
        // A file skipped was not resized: the run is no success.
        if (answer == mrNo) {
            EXPECT_EQ(texts.back(), QStringLiteral("Resizing completed with 1 errors."));
            EXPECT_FALSE(form.LastRunSucceeded());
            EXPECT_EQ(test::readFile(file), before);
        } else {
            EXPECT_EQ(texts.back(), QStringLiteral("Resizing completed successfully."));
            EXPECT_TRUE(form.LastRunSucceeded());
            EXPECT_NE(test::readFile(file), before);
        }
    }
}

// TIFF targets in the source folder would be the sources themselves: --answer no keeps them, and
// the run then ends with an error for each file kept.
TEST_F(ResizoProgram, SourcesKeptAtNoAreNoSuccess)
{
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("a.tif"));
    copyCorpus(QStringLiteral("pillow_g4-fillorder-test.tif"), source_, QStringLiteral("b.tif"));
    const QByteArray before = test::readFile(in(QStringLiteral("a.tif")));
    // Without --target the files go to the source folder.
    const ProgramRun kept = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--format"), QStringLiteral("tiff"),
            QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("no") });
    EXPECT_EQ(kept.exitCode, 1) << kept.out.toStdString();
    // Asked once for each file: "no" here skips one file and goes on, unlike "no" at an error
    // prompt, which ends the run.
    EXPECT_EQ(kept.out.count(QStringLiteral(" is the source file. Do you want to replace it?")), 2)
        << kept.out.toStdString();
    EXPECT_TRUE(kept.out.contains(QStringLiteral("Resizing completed with 2 errors."))) << kept.out.toStdString();
    EXPECT_FALSE(kept.out.contains(QStringLiteral("completed successfully"))) << kept.out.toStdString();
    EXPECT_EQ(test::readFile(in(QStringLiteral("a.tif"))), before);

    const ProgramRun replaced = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--format"), QStringLiteral("tiff"),
            QStringLiteral("--run"), QStringLiteral("--answer"), QStringLiteral("yes") });
    EXPECT_EQ(replaced.exitCode, 0) << replaced.out.toStdString();
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("Resizing completed successfully.")));
    RasterFileInfo info;
    // The source had one bit per pixel, so eight bits under the same name show that it was really
    // replaced.
    ASSERT_EQ(readRasterFileInfo(in(QStringLiteral("a.tif")), 1, info), 1);
    EXPECT_EQ(info.BitsPerPixel, 8);
}

// An existing target is overwritten whatever the answer, and the help says so.
TEST_F(ResizoProgram, AnExistingTargetIsOverwrittenAsTheHelpSays)
{
    copyCorpus(QStringLiteral("pillow_pport_g4_scan_2548x3296.tif"), source_, QStringLiteral("a.tif"));
    // Plain text under a PNG name: if the file can be read as a PNG afterwards, it was replaced.
    test::writeFile(out(QStringLiteral("a.png")), "an older a.png");
    // Run with "no" on purpose, so that a question about the old file would have kept it and
    // failed the test.
    const ProgramRun run = runResizo(home_,
        { QStringLiteral("--source"), source_, QStringLiteral("--target"), target_, QStringLiteral("--run"),
            QStringLiteral("--answer"), QStringLiteral("no") });
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("already exists"))) << run.out.toStdString();
    RasterFileInfo info;
    ASSERT_EQ(readRasterFileInfo(out(QStringLiteral("a.png")), 1, info), 1);
    EXPECT_EQ(info.Format, RasterFormat::PNG);

    const ProgramRun help = runResizo(home_, { QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    // Cuts the help down to the part from the --answer option onwards, so that words in the text
    // before it cannot satisfy or fail the checks.
    const QString answer = help.out.mid(help.out.indexOf(QStringLiteral("  --answer yes|no")));
    EXPECT_TRUE(answer.contains(QStringLiteral("an existing target file is overwritten without a question")))
        << help.out.toStdString();
    EXPECT_FALSE(answer.contains(QStringLiteral("is kept"))) << help.out.toStdString();
}

TEST(Resizo, TargetNamesFollowTheFormat)
{
    test::ScopedDataHome home;
    TfrmResize form;
    // Read before SetFormat() is called, so this is the format a new form starts with.
    EXPECT_EQ(form.Format(), TfrmResize::tfPNG);
    struct Case {
        TfrmResize::TargetFormat format;
        const char* ext;
    };
    // The extension is asked for after each change on the same form, so it must follow the current
    // format. TIFF targets end in ".tif", though sources ending in ".tiff" are accepted too.
    for (const Case c : { Case { TfrmResize::tfCMP, ".cmp" }, Case { TfrmResize::tfPNG, ".png" },
             Case { TfrmResize::tfTIFF, ".tif" } }) {
        form.SetFormat(c.format);
        EXPECT_EQ(form.TargetExtension(), QString::fromLatin1(c.ext));
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kelvane Tiff Resize Utility"));
    EXPECT_EQ(form.btnConvert->text(), QStringLiteral("Resize"));
}

} // namespace
} // namespace zorvex
