// zorvex-host: its workbook, and the whole road through the registered library by name.
#include "com_control/host/host_script.h"
#include "com_control/host/host_workbook.h"
#include "com_control/host/host_workbook_file.h"

#include "foundation/base_const.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/dxf_reader.h"
#include "platform/core/exception.h"
#include "platform/core/ini_file.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_page_text.h"
#include "platform/pdf/pdf_renderer.h"
#include "takeoff_model/cell_info.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/drawing_entry.h"
#include "tests/pdf_text_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace zorvex;
using namespace zorvex::host;

namespace {

TZorvexWorkbook sampleBook(int Cells, const QString& Tag)
{
    TZorvexWorkbook book;
    book.Project = QStringLiteral("//Drawing Data//\r\nSource=OS\r\nJob=Ü ") + Tag + QStringLiteral("\r\n");
    for (int i = 0; i < Cells; ++i)
        book.Cells[QStringLiteral("Sheet1!$C$%1").arg(i + 5)]
            = TZorvexWorkbookCell {QStringLiteral("Area"), 128.5 + i, QStringLiteral("//Drawing Data//\r\n1,=1,1/8\" = 1'-0\",96,4,OS\r\n") + Tag};
    return book;
}

QString hostProgram()
{
    return QStringLiteral(ZORVEX_BUILD_DIR "/com_control/host/zorvex-host");
}

QString controlLibrary()
{
    return QStringLiteral(ZORVEX_BUILD_DIR "/com_control/libZorvex.so");
}

enum class Screen { Offscreen, None };

// Runs a program with its data under DataHome, drawing off screen or on no screen at all; its
// output, both channels. One that has not ended within TimeoutMs is killed, with Code -1 and
// Finished, when asked for, false.
QString runProgram(const QString& Program, const QStringList& Args, const QString& DataHome, int& Code,
    Screen Where = Screen::Offscreen, int TimeoutMs = 240000, bool* Finished = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    if (Where == Screen::Offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Args);
    const bool finished = process.waitForFinished(TimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    if (Finished)
        *Finished = finished;
    Code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

QString runHost(const QStringList& Args, const QString& DataHome, int& Code, Screen Where = Screen::Offscreen)
{
    return runProgram(hostProgram(), Args, DataHome, Code, Where);
}

} // namespace

TEST(HostWorkbook, TextsComeBackByteForByte)
{
    TZorvexWorkbook book = sampleBook(3, QStringLiteral("a\r\n\tb"));
    book.Annotations = QStringList { QString(), QStringLiteral("28,1.5,2,2,0,255,-1,0\r\n29,3,4,\r\n30\r\n") };
    const TZorvexWorkbook back = TZorvexWorkbook::fromBytes(book.toBytes());
    EXPECT_EQ(back.Project, book.Project);
    EXPECT_EQ(back.Annotations, book.Annotations);
    ASSERT_EQ(back.Cells.size(), 3u);
    EXPECT_EQ(back.Cells.at(QStringLiteral("Sheet1!$C$6")).Text, book.Cells.at(QStringLiteral("Sheet1!$C$6")).Text);
    EXPECT_EQ(back.Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, 129.5);
    for (const char* bad : { "", "[]", "{\"format\":\"zorvex-workbook/1\"}",
             "{\"format\":\"zorvex-workbook/1\",\"project\":\"\",\"cells\":{\"A1\":{\"text\":1}}}",
             "{\"format\":\"other\",\"project\":\"\"}", "{\"format\":\"zorvex-workbook/1\",\"project\":\"x\"",
             "{\"format\":\"zorvex-workbook/1\",\"project\":\"\",\"annotations\":\"28\"}",
             "{\"format\":\"zorvex-workbook/1\",\"project\":\"\",\"annotations\":[28]}" })
        EXPECT_THROW(TZorvexWorkbook::fromBytes(QByteArray(bad)), Exception) << bad;
}

TEST(HostWorkbook, ProjectTextCarriesTheHostsBlock)
{
    const QString project = TZorvexWorkbook::composeProject(
        QStringLiteral("//Drawing Data//\r\nSource=OS\r\nDrawingCount=0\r\nDefaultCADColor=1\r\n"),
        {QStringLiteral("/d/=0")}, {QStringLiteral("entry")});
    EXPECT_EQ(project, QStringLiteral("//Drawing Data//\r\nSource=OS\r\nDrawingCount=1\r\nDefaultCADColor=1\r\n"
                                      "PathCount=1\r\n//Drawing Data Part 2//\r\n/d/=0\r\nentry\r\n"));
    EXPECT_EQ(TZorvexWorkbook::projectHeader(project),
        QStringLiteral("//Drawing Data//\r\nSource=OS\r\nDrawingCount=1\r\nDefaultCADColor=1\r\n"));
}

TEST(HostWorkbook, ProjectLinesAreTheFoldersAndDrawingsTheHeaderCounts)
{
    const QString project = TZorvexWorkbook::composeProject(
        QStringLiteral("//Drawing Data//\r\nLastDrawing=0\r\n"), {QStringLiteral("/d/"), QStringLiteral("/e/")},
        {QStringLiteral("a.tif,0,0=0"), QStringLiteral("b.pdf,1,1=1")});
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(project + QStringLiteral("trailing\r\n"), paths, drawings);
    EXPECT_EQ(paths, QStringList({QStringLiteral("/d/"), QStringLiteral("/e/")}));
    EXPECT_EQ(drawings, QStringList({QStringLiteral("a.tif,0,0=0"), QStringLiteral("b.pdf,1,1=1")}));
    // A header value is replaced where it stands, or appended.
    const QString header = TZorvexWorkbook::projectHeader(project);
    EXPECT_EQ(TZorvexWorkbook::withHeaderValue(header, QStringLiteral("LastDrawing"), QStringLiteral("1")),
        QStringLiteral("//Drawing Data//\r\nLastDrawing=1\r\nDrawingCount=2\r\n"));
    EXPECT_EQ(TZorvexWorkbook::withHeaderValue(QStringLiteral("//Drawing Data//"), QStringLiteral("Job"), QStringLiteral("x")),
        QStringLiteral("//Drawing Data//\r\nJob=x\r\n"));
    // Without the part-2 line there are none.
    TZorvexWorkbook::projectLines(header, paths, drawings);
    EXPECT_TRUE(paths.isEmpty() && drawings.isEmpty());
}

TEST(HostWorkbook, AQuantityReadsWithItsUnitAndThreeSignificantDigits)
{
    const struct {
        int action;
        int units;
        double quantity;
        const char* shown;
    } cases[] = {
        {taContLine, 1, 24, "24.00 ft"},
        {taSecLine, 3, 1234.5678, "1234.57 ft"},
        {taContLine, 2, 3.5, "3.50 m"},
        {taArea, 1, 0.0312345, "0.0312 sq ft"},
        {taArea, 3, 0.5, "0.500 sq ft"},
        {taArea, 2, 128, "128.00 m²"},
        {taArea, 2, 0.000125, "0.000125 m²"},
        {taCount, 1, 4, "4 each"},
    };
    for (const auto& c : cases) {
        TKroCellInfoOS info(c.units);
        info.Units = c.units;
        info.TabletAction = c.action;
        info.CellRef = QStringLiteral("C5");
        const TZorvexWorkbookCell cell {QStringLiteral("x"), c.quantity,
            QStringLiteral("//Drawing Data//\r\n1,=1,1/8\",96,4,OS\r\n2,") + info.MakeCellInfoString(CellInfoStringVersion)
                + QStringLiteral("\r\n")};
        EXPECT_EQ(cell.quantityText(), QString::fromUtf8(c.shown)) << c.shown;
    }
    // A text that is not a cell's shows the bare number.
    EXPECT_EQ((TZorvexWorkbookCell {QStringLiteral("x"), 2.5, QString()}).quantityText(), QStringLiteral("2.5"));
}

TEST(HostWorkbook, AHostKilledMidSaveLeavesAWholeWorkbook)
{
    test::ScopedDataHome home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("book.zxwb"));
    const TZorvexWorkbook a = sampleBook(400, QStringLiteral("A"));
    const TZorvexWorkbook b = sampleBook(600, QStringLiteral("B"));
    a.save(file);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                (i % 2 ? a : b).save(file);
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const TZorvexWorkbook back = TZorvexWorkbook::load(file);
        EXPECT_TRUE(back.Cells.size() == 400u || back.Cells.size() == 600u);
    }
}

TEST(HostWorkbook, AWorkbookHeldByAnotherHostCanBeReadButNotSaved)
{
    test::ScopedDataHome home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
    sampleBook(3, QStringLiteral("A")).save(file);
    const QByteArray bytes = test::readFile(file);
    auto first = std::make_unique<TZorvexWorkbookFile>();
    first->attach(file);
    ASSERT_FALSE(first->readOnly());
    EXPECT_TRUE(QFileInfo::exists(TZorvexWorkbookFile::lockFileName(file)));

    TZorvexWorkbookFile second;
    second.attach(file);
    ASSERT_TRUE(second.readOnly());
    // The person is told which program, process and machine hold it.
    for (const QString& part : { QCoreApplication::applicationName(),
             QString::number(QCoreApplication::applicationPid()), QSysInfo::machineHostName(), file })
        EXPECT_TRUE(second.heldBy().contains(part)) << qPrintable(part) << "\n" << qPrintable(second.heldBy());
    EXPECT_EQ(second.read().Cells.size(), 3u);
    try {
        second.write(sampleBook(4, QStringLiteral("B")));
        ADD_FAILURE() << "a held workbook was saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), second.heldBy());
    }
    EXPECT_EQ(test::readFile(file), bytes);

    // Given back, it is the next host's to save.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(TZorvexWorkbookFile::lockFileName(file)));
    second.attach(file);
    EXPECT_FALSE(second.readOnly());
    second.read();
    second.write(sampleBook(4, QStringLiteral("B")));
    EXPECT_EQ(TZorvexWorkbook::load(file).Cells.size(), 4u);
}

TEST(HostWorkbook, ASaveNeverReplacesAReadOnlyFileOrOneChangedOnDisk)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> meddle;
        const char* refusal;
    } cases[] = {
        { "no write permission",
            [](const QString& F) { QFile::setPermissions(F, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
            "is read-only" },
        { "written over in place",
            [](const QString& F) {
                QFile f(F);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.seek(f.size());
                f.write("\n");
            },
            "was changed on disk" },
        { "replaced by another file", [](const QString& F) { sampleBook(7, QStringLiteral("C")).save(F); },
            "was changed on disk" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedDataHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
        sampleBook(3, QStringLiteral("A")).save(file);
        TZorvexWorkbookFile held;
        held.attach(file);
        held.read();
        held.write(sampleBook(4, QStringLiteral("A")));
        c.meddle(file);
        const QByteArray bytes = test::readFile(file);
        EXPECT_TRUE(held.refusal().contains(QLatin1String(c.refusal))) << qPrintable(held.refusal());
        EXPECT_THROW(held.write(sampleBook(5, QStringLiteral("B"))), Exception);
        EXPECT_EQ(test::readFile(file), bytes);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(HostProgram, DrivesTheRegisteredControlByName)
{
    test::ScopedDataHome home;
    int code = -1;
    QString out = runHost({QStringLiteral("--register"), controlLibrary()}, home.path(), code);
    ASSERT_EQ(code, 0) << qPrintable(out);
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString script = QDir(home.path()).filePath(QStringLiteral("road.txt"));
    test::writeFile(script,
        QStringLiteral("create\n"
                       "put ExcelVersion i:16\n"
                       "invoke digitize_setVersion s:7.0.0 b:1\n"
                       "invoke ExcelVersion\nexpect 16\n"
                       "new-workbook %1 %2 200\n"
                       "cell Sheet1!$C$5\n"
                       "invoke SRC\nexpect C5\n"
                       "invoke CellType\nexpect None\n"
                       "invoke digitize_OpenRefFile\nexpect True\n"
                       "invoke DrawingCount\nexpect 1\n"
                       "invoke VisibleDrawingName i:0\nexpect pillow_pport_g4_scan_2548x3296.tif, Page 0\n"
                       "put XRefSearchPaths i:0 s:/refs/a\n"
                       "invoke ManagerPathData\nexpect-error needs the drawing manager\n"
                       "answer 2\n"
                       "measure Sheet1!$C$6 Area\nexpect 2 0\n"
                       "save\n")
            .arg(book, drawing)
            .toUtf8());
    out = runHost({QStringLiteral("--script"), script}, home.path(), code);
    EXPECT_EQ(code, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("script passed"))) << qPrintable(out);

    // A fresh host reads the workbook back and gives the control the same project.
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    EXPECT_TRUE(saved.Project.contains(QLatin1String("pillow_pport_g4_scan_2548x3296.tif")));
    EXPECT_EQ(saved.References, QStringList(QStringLiteral("/refs/a")));
    const QByteArray savedBytes = test::readFile(book);
    test::writeFile(script,
        QStringLiteral("create\ninvoke digitize_setVersion s:7.0.0 b:1\nworkbook %1\n"
                       "invoke UpdateRequired\nexpect False\ncell Sheet1!$C$6\nsave\n")
            .arg(book)
            .toUtf8());
    out = runHost({QStringLiteral("--script"), script}, home.path(), code);
    EXPECT_EQ(code, 0) << qPrintable(out);
    EXPECT_EQ(TZorvexWorkbook::load(book).Project, saved.Project);
    EXPECT_EQ(test::readFile(book), savedBytes);
}

namespace {

// A script run in a fresh host; its output on failure.
bool runScript(const QString& Home, const QString& Text, QString& Out)
{
    const QString script = QDir(Home).filePath(QStringLiteral("script.txt"));
    test::writeFile(script, Text.toUtf8());
    int code = -1;
    Out = runHost({QStringLiteral("--script"), script}, Home, code);
    return code == 0 && Out.contains(QLatin1String("script passed"));
}

// The host's opening: the control registered, created and started for a spreadsheet of version 16.
// A first start shows no window: the style set installed with the control is in place, so a
// warning about it would go unanswered and fail the script.
QString opening()
{
    return QStringLiteral("register %1\ncreate\nput ExcelVersion i:16\n"
                          "invoke digitize_setVersion s:7.0.0 b:1\n")
        .arg(controlLibrary());
}

// The three clicks of the length and the four corners of the area, at drawing points.
const QString lengthClicks = QStringLiteral("click-drawing 400 400\nclick-drawing 800 400\nclick-drawing 800 600\n");
const QString areaClicks = lengthClicks + QStringLiteral("click-drawing 400 600\n");

// Clicks at the drawing points that are the points times Scale.
QString clicksAt(const std::vector<QPointF>& Points, double Scale)
{
    QString text;
    for (const QPointF& p : Points)
        text += QStringLiteral("click-drawing %1 %2\n").arg(p.x() * Scale, 0, 'f', 0).arg(p.y() * Scale, 0, 'f', 0);
    return text;
}

// A new workbook on the scan, Sheet1!$C$5 measured as a length and Sheet1!$C$6 as an area. At
// 200 dpi and 1/8" = 1'-0" (factor 96) a drawing pixel is 0.48 inch: 400 + 200 pixels are 16 + 8
// feet, and the rectangle is 16 by 8 feet.
QString measuredScan(const QString& Book)
{
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    return opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(Book, drawing)
        + QStringLiteral("# Sheet1!$C$5: no scale yet, so the scale is asked for first\n"
                         "answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n")
        + lengthClicks
        + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 24\n"
                         "invoke CellType\nexpect Cont. Ln.\ninvoke Factor\nexpect 96\n"
                         "invoke Scale\nexpect 1/8\"\n")
        + areaClicks
        + QStringLiteral("action actCloseArea_EndLine\naction actClose\nmeasure Sheet1!$C$6 Area\nexpect 1 128\n"
                         "invoke CellType\nexpect Area\ninvoke CellScale\nexpect 1/8\"\n");
}

} // namespace

TEST(HostProgram, TakesALengthAndAnAreaOffTheScanByClicksAndAFreshHostReadsThemBack)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);

    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    const struct {
        const char* ref;
        const char* kind;
        double quantity;
        QStringList points;
    } cells[] = {
        {"Sheet1!$C$5", "Cont. Ln.", 24, {"400,400", "800,400", "800,600"}},
        {"Sheet1!$C$6", "Area", 128, {"400,400", "800,400", "800,600", "400,600"}},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        ASSERT_EQ(saved.Cells.count(QLatin1String(c.ref)), 1u);
        const TZorvexWorkbookCell& cell = saved.Cells.at(QLatin1String(c.ref));
        EXPECT_EQ(cell.Kind, QLatin1String(c.kind));
        EXPECT_DOUBLE_EQ(cell.Quantity, c.quantity);
        const QStringList lines = cell.Text.split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("//Drawing Data//"));
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("1,"))) << qPrintable(lines[1]);
        EXPECT_TRUE(lines[1].endsWith(QLatin1String(",1/8\",96,4,OS"))) << qPrintable(lines[1]);
        QStringList points;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("3,")))
                points << line.section(u',', 2, 3);
        }
        for (const QString& p : c.points)
            EXPECT_TRUE(points.contains(p)) << qPrintable(p + QStringLiteral(" in ") + points.join(u' '));
        // The new drawing's style: blue (FF0000), fill pattern 5, a hatch that leaves the drawing
        // under an area in sight, not a solid black fill.
        const QString cellLine = lines.filter(QRegularExpression(QStringLiteral("^2,"))).value(0);
        const QStringList fields = cellLine.mid(cellLine.indexOf(u'=') + 1).split(u',');
        ASSERT_GT(fields.size(), 8) << qPrintable(cellLine);
        EXPECT_EQ(fields[4], QStringLiteral("16711680")) << qPrintable(cellLine);
        EXPECT_EQ(fields[8], QStringLiteral("5")) << qPrintable(cellLine);
    }

    // A fresh host reopening the workbook gives each cell's text to the control and reads the
    // same text back, byte for byte.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\n"
                             "cell Sheet1!$C$5\ninvoke DrawingData\nexpect-cell Sheet1!$C$5\n"
                             "invoke CellType\nexpect Cont. Ln.\n"
                             "cell Sheet1!$C$6\ninvoke DrawingData\nexpect-cell Sheet1!$C$6\n"
                             "invoke CellType\nexpect Area\n"
                             "invoke Factor\nexpect 96\n")
                  .arg(book),
        out))
        << qPrintable(out);
}

TEST(HostProgram, AutoScaleFromAKnownDistanceSticksAndTheNextLengthFollowsIt)
{
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString pdf = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    const QString dxf = test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"));
    // On the scan and the PDF the known dimension from (400, 400) to (800, 400) is two inches of
    // the sheet at 200 dpi; the length then runs along it and 200 drawing points on, one and a half
    // times its distance. On the bath plan the known dimension is the top wall, 1700 units from
    // (1000, 0) to (2700, 0); the length runs along it and down the right wall, 2425 units.
    const QString sheetKnown = QStringLiteral("click-drawing 400 400\nclick-drawing 800 400\n");
    const QString planKnown = QStringLiteral("click-drawing 1000 0\nclick-drawing 2700 0\n");
    const QString planLength = planKnown + QStringLiteral("click-drawing 2700 -725\n");
    const struct {
        QString drawing;
        const char* units;
        QString known;
        const char* distance;
        const char* check;
        QString path;
        const char* length;
        const char* question = "";
    } cases[] = {
        { scan, "", sheetKnown, "10", "invoke Units\nexpect 1\ninvoke Scale\nexpect 3/16\"\ninvoke Factor\nexpect 60\n",
            lengthClicks, "15" },
        { scan, "push rbMetric\n", sheetKnown, "2.54",
            "invoke Units\nexpect 2\ninvoke Scale\nexpect 1:50\ninvoke Factor\nexpect 50\n", lengthClicks, "3.81" },
        { pdf, "", sheetKnown, "10", "invoke Units\nexpect 1\n", lengthClicks, "15" },
        { pdf, "push rbMetric\n", sheetKnown, "2.54", "invoke Units\nexpect 2\n", lengthClicks, "3.81" },
        // A hundredth of a foot to the unit (the CAD factor counts in hundredths of an inch).
        { dxf, "", planKnown, "17", "invoke Units\nexpect 1\ninvoke Scale\nexpect unknown\ninvoke Factor\nexpect 12\n",
            planLength, "24.25" },
        // A millimetre to the unit: asked, and answered No.
        { dxf, "push rbMetric\n", planKnown, "1.7", "invoke Units\nexpect 2\ninvoke Scale\nexpect unknown\n",
            planLength, "2.425", "answer 7 Set Drawing Unit\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QFileInfo(c.drawing).fileName() + QLatin1String(c.units)));
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QString out;
        EXPECT_TRUE(runScript(home.path(),
            opening() + QStringLiteral("new-workbook %1 %2 200\ncell Sheet1!$C$5\n").arg(book, c.drawing)
                + QLatin1String(c.units)
                + QStringLiteral("push btnDigScale\n"
                                 "# \"Digitize 2 points a known distance apart.\"\n"
                                 "ok\n")
                + c.known + QStringLiteral("type numDistance %1\npush btnOK\n").arg(QLatin1String(c.distance))
                + QLatin1String(c.question)
                + QStringLiteral("# the scale dialog, showing the measured scale\n"
                                 "push btnOK\ninvoke digitize_Scale\nexpect 1\n")
                + QLatin1String(c.check) + c.path
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 %1\n")
                      .arg(QLatin1String(c.length)),
            out))
            << qPrintable(out);
    }
}

namespace {

// A host started on a script of its own, left running.
std::unique_ptr<QProcess> startHost(const QString& Home, const QString& Name, const QString& Text)
{
    const QString script = QDir(Home).filePath(Name);
    test::writeFile(script, Text.toUtf8());
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(hostProgram(), { QStringLiteral("--script"), script });
    return process;
}

bool waitFor(const std::function<bool()>& Done, int Ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!Done() && waited.elapsed() < Ms)
        QThread::msleep(20);
    return Done();
}

// Until Host holds Book: its lock names it. A lock only just created is still empty, and a holder
// it does not name yet cannot be told to another host.
bool waitForHold(const QProcess& Host, const QString& Book)
{
    const QString lock = Book + QStringLiteral(".lock");
    const QByteArray holder = QByteArray::number(Host.processId()) + '\n';
    return waitFor(
        [&] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly) && file.readAll().startsWith(holder);
        },
        60000);
}

// Ten lengths of 24 ft down Column, each saved as it is measured.
QString tenLengths(const QString& Book, char Column)
{
    QString text = opening() + QStringLiteral("workbook %1\n").arg(Book);
    for (int row = 5; row < 15; ++row)
        text += lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$%1$%2 ContLen\nexpect 1 24\n")
                  .arg(QLatin1Char(Column))
                  .arg(row);
    return text;
}

} // namespace

TEST(HostProgram, OfTwoHostsOnOneWorkbookTheSecondReadsItButMayNotSaveIt)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    // The first host measures and then holds the workbook until the second has ended, however
    // slowly either runs: the second starts once the first holds it.
    const QString release = QDir(home.path()).filePath(QStringLiteral("release"));
    const auto first = startHost(home.path(), QStringLiteral("first.txt"),
        tenLengths(book, 'E') + QStringLiteral("wait-for %1\n").arg(release));
    const qint64 firstPid = first->processId();
    ASSERT_TRUE(waitForHold(*first, book));
    const auto second = startHost(home.path(), QStringLiteral("second.txt"), tenLengths(book, 'F'));
    ASSERT_TRUE(second->waitForFinished(240000));
    // The first ends only now, so that it exits 0 only when the two overlapped.
    test::writeFile(release, QByteArray());
    ASSERT_TRUE(first->waitForFinished(240000));
    const QString firstOut = QString::fromUtf8(first->readAll());
    const QString secondOut = QString::fromUtf8(second->readAll());

    // Every host that passed has every one of its cells in the file.
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    for (const auto& [process, output, column] :
        { std::tuple { first.get(), firstOut, 'E' }, { second.get(), secondOut, 'F' } }) {
        if (process->exitCode() != 0)
            continue;
        for (int row = 5; row < 15; ++row) {
            const auto cell = saved.Cells.find(QStringLiteral("Sheet1!$%1$%2").arg(QLatin1Char(column)).arg(row));
            ASSERT_NE(cell, saved.Cells.end()) << column << row << qPrintable(output);
            EXPECT_EQ(cell->second.Quantity, 24);
        }
    }
    EXPECT_EQ(first->exitCode(), 0) << qPrintable(firstOut);
    // The second was told who holds the workbook, and its save was refused.
    EXPECT_EQ(second->exitCode(), 1) << qPrintable(secondOut);
    EXPECT_FALSE(secondOut.contains(QLatin1String("script passed"))) << qPrintable(secondOut);
    const QString holder
        = QStringLiteral("is in use by zorvex-host (process %1) on %2").arg(firstPid).arg(QSysInfo::machineHostName());
    EXPECT_TRUE(secondOut.contains(QStringLiteral("read-only: The workbook ") + book + u' ' + holder))
        << qPrintable(secondOut);
    EXPECT_TRUE(
        secondOut.contains(QStringLiteral("measure Sheet1!$F$5 ContLen failed: The workbook ") + book + u' ' + holder))
        << qPrintable(secondOut);
    EXPECT_FALSE(QFileInfo::exists(book + QStringLiteral(".lock")));
}

TEST(HostProgram, AWorkbookLeftLockedByAKilledHostIsTakenOver)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    // Killed while its takeoff window waits for the person.
    const auto killed = startHost(home.path(), QStringLiteral("killed.txt"),
        opening() + QStringLiteral("workbook %1\nmeasure Sheet1!$E$5 ContLen\n").arg(book));
    ASSERT_TRUE(waitForHold(*killed, book));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(book + QStringLiteral(".lock")));
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("workbook %1\n").arg(book) + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$E$5 ContLen\nexpect 1 24\n"),
        out))
        << qPrintable(out);
    EXPECT_EQ(TZorvexWorkbook::load(book).Cells.size(), 3u);
}

TEST(HostProgram, AReadOnlyWorkbookIsNotSavedOverAndItsScriptFails)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    ASSERT_TRUE(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = test::readFile(book);
    for (const QString& step : { lengthClicks + QStringLiteral("action actClose\nmeasure Sheet1!$C$7 ContLen\n"),
             QStringLiteral("cell Sheet1!$C$5\nsave\n") }) {
        const QString script = QDir(home.path()).filePath(QStringLiteral("read-only.txt"));
        test::writeFile(script, (opening() + QStringLiteral("workbook %1\n").arg(book) + step).toUtf8());
        int code = -1;
        out = runHost({ QStringLiteral("--script"), script }, home.path(), code);
        EXPECT_EQ(code, 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(book + QStringLiteral(" is read-only: the workbook is not saved.")))
            << qPrintable(out);
        EXPECT_EQ(test::readFile(book), bytes);
    }
}

namespace {

// Fields 2 to 4 of a stored cell text's line 1: units, scale and factor.
QString storedScale(const TZorvexWorkbookCell& Cell)
{
    const QString line = Cell.Text.split(QStringLiteral("\r\n")).value(1);
    return line.mid(line.indexOf(u'=') + 1).section(u',', 0, 2);
}

// The point lines of a stored cell text.
QStringList storedPoints(const TZorvexWorkbookCell& Cell)
{
    QStringList points = Cell.Text.split(QStringLiteral("\r\n"));
    points.removeIf([](const QString& Line) { return !Line.startsWith(QLatin1String("3,")); });
    return points;
}

// The shipped default style draws takeoffs black, like the drawings under them: printed without
// styles, each cell keeps its own line colour (blue), which tells its ink from the drawing's.
void printWithoutStyles(const QString& Home)
{
    const QString ini = QDir(Home).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Main]\r\nUse Styles=0\r\n");
}

// Page 1 of an exported PDF at Dpi, also left for a person to look at under Artefact.
QImage exportedPage(const QByteArray& Pdf, const QString& Artefact, int Dpi = 100)
{
    PdfRenderOpen status;
    const auto renderer = PdfRenderer::open(std::make_shared<const std::string>(Pdf.toStdString()), {}, status);
    QImage page;
    QString error;
    if (!renderer || !renderer->renderPage(1, Dpi, QSize(Dpi * 17 / 2, Dpi * 11), page, error)) {
        ADD_FAILURE() << "the page cannot be rendered: " << qPrintable(error);
        return {};
    }
    page = page.convertToFormat(QImage::Format_RGB32);
    page.save(test::artefactPath(Artefact));
    return page;
}

// The takeoffs are printed in their cells' colour, blue; the drawings under them are black and white.
bool isTakeoffInk(QRgb Pixel)
{
    return qBlue(Pixel) - std::max(qRed(Pixel), qGreen(Pixel)) > 40;
}

bool takeoffInkNear(const QImage& Page, QPointF At, int Radius)
{
    for (int y = int(At.y()) - Radius; y <= int(At.y()) + Radius; ++y) {
        for (int x = int(At.x()) - Radius; x <= int(At.x()) + Radius; ++x) {
            if (Page.valid(x, y) && isTakeoffInk(Page.pixel(x, y)))
                return true;
        }
    }
    return false;
}

// The share of points along A to B (ends left out) that have takeoff ink within two pixels.
double inkedShareOf(const QImage& Page, QPointF A, QPointF B)
{
    const int steps = 40;
    int inked = 0;
    for (int i = 1; i < steps; ++i)
        inked += takeoffInkNear(Page, A + (B - A) * (double(i) / steps), 2);
    return double(inked) / (steps - 1);
}

} // namespace

TEST(HostProgram, ACalibratedDrawingsScaleReachesItsNewCellsInTheSessionAndAfterTheWorkbookIsReopened)
{
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString pdf = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    // On the scan a known dimension of 2000 pixels and a length of 2700 along the sheet; on the
    // PDF 400 and 600 drawing points. Each project's units are the other system's.
    const QString scanKnown = QStringLiteral("click-drawing 300 300\nclick-drawing 2300 300\n");
    const QString scanLength = QStringLiteral("click-drawing 300 300\nclick-drawing 300 3000\n");
    const QString pdfKnown = QStringLiteral("click-drawing 400 400\nclick-drawing 800 400\n");
    const QString pdfLength = QStringLiteral("click-drawing 400 400\nclick-drawing 400 1000\n");
    const struct {
        QString drawing;
        const char* units;
        int projectUnits;
        QString known;
        const char* distance;
        QString length;
        const char* quantity;
    } cases[] = {
        { scan, "2", 1, scanKnown, "2.5", scanLength, "3.375" },
        { scan, "1", 2, scanKnown, "25", scanLength, "33.75" },
        { pdf, "2", 1, pdfKnown, "2.5", pdfLength, "3.75" },
        { pdf, "1", 2, pdfKnown, "10", pdfLength, "15" },
    };
    for (const auto& c : cases) {
        const bool metric = QLatin1String(c.units) == QLatin1String("2");
        SCOPED_TRACE(qPrintable(
            QFileInfo(c.drawing).fileName() + (metric ? QLatin1String(" metric") : QLatin1String(" imperial"))));
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        // A length measured on Ref, which must need no scale prompt: one would go unanswered.
        const auto measured = [&](const char* Ref) {
            return c.length
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$%1 ContLen\nexpect 1 %2\n")
                      .arg(QLatin1String(Ref), QLatin1String(c.quantity));
        };
        // The scale dialog of a new cell, answered OK as it opens.
        const auto scaledAsShown = [&](const char* Ref) {
            return QStringLiteral("push btnOK\nscale Sheet1!$C$%1\nexpect 1\ninvoke Units\nexpect %2\n")
                .arg(QLatin1String(Ref), QLatin1String(c.units));
        };
        QString out;
        ASSERT_TRUE(
            runScript(home.path(), opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, c.drawing), out))
            << qPrintable(out);
        // The project's units are the other system's.
        TZorvexWorkbook fresh = TZorvexWorkbook::load(book);
        QStringList paths, drawings;
        TZorvexWorkbook::projectLines(fresh.Project, paths, drawings);
        fresh.Project = TZorvexWorkbook::composeProject(
            TZorvexWorkbook::withHeaderValue(TZorvexWorkbook::projectHeader(fresh.Project),
                QStringLiteral("ProjectUnits"), QString::number(c.projectUnits)),
            paths, drawings);
        fresh.save(book);

        ASSERT_TRUE(runScript(home.path(),
            opening() + QStringLiteral("workbook %1\n# C5 calibrated from the known dimension\n").arg(book)
                + QLatin1String(metric ? "push rbMetric\n" : "push rbEnglish\n")
                + QStringLiteral("push btnDigScale\nok\n") + c.known
                + QStringLiteral("type numDistance %1\npush btnOK\npush btnOK\nscale Sheet1!$C$5\nexpect 1\n")
                      .arg(QLatin1String(c.distance))
                + measured("5") + scaledAsShown("6") + measured("6") + measured("7"),
            out))
            << qPrintable(out);
        ASSERT_TRUE(runScript(home.path(),
            opening() + QStringLiteral("workbook %1\n").arg(book) + scaledAsShown("8") + measured("8") + measured("9"),
            out))
            << qPrintable(out);

        const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
        ASSERT_EQ(saved.Cells.size(), 5u);
        const QString scale = storedScale(saved.Cells.at(QStringLiteral("Sheet1!$C$5")));
        EXPECT_TRUE(scale.startsWith(QLatin1String(c.units) + u',')) << qPrintable(scale);
        for (const auto& [ref, cell] : saved.Cells) {
            SCOPED_TRACE(qPrintable(ref));
            EXPECT_EQ(storedScale(cell), scale);
            const double quantity = QString::fromLatin1(c.quantity).toDouble();
            EXPECT_NEAR(cell.Quantity, quantity, quantity * 1e-12);
            EXPECT_EQ(storedPoints(cell).size(), 2);
        }
    }
}

TEST(HostProgram, TheBathPlansDefaultUnitMeasuresInFeetAndAMeasuredMillimetreIsAskedAbout)
{
    const QString dxf = test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"));
    // The top wall, 1700 units from (1000, 0) to (2700, 0).
    const QString wall = QStringLiteral("click-drawing 1000 0\nclick-drawing 2700 0\n");
    const QString question = QStringLiteral(
        "message Set Drawing Unit: The drawing unit appears to be a millimeter. Press \"Yes\" if you want to set the "
        "drawing unit to a millimeter.");
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, dxf)
            + QStringLiteral("# the unit the CAD dialog opens on, as it shows it\n"
                             "answer 1 Set Scale\npush btnOK\n")
            + wall
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 1700\n"
                             "invoke CellScale\nexpect foot\ninvoke FactorString\nexpect 1.0000\n"
                             "invoke Factor\nexpect 1200\n"
                             "# the wall measured as 1.7 m: a unit is a millimetre, and Yes makes it one\n"
                             "push rbMetric\npush btnDigScale\nok\n")
            + wall
            + QStringLiteral("type numDistance 1.7\npush btnOK\nanswer 6 Set Drawing Unit\npush btnOK\n"
                             "scale Sheet1!$C$6\nexpect 1\ninvoke CellScale\nexpect millimeter\n")
            + wall + QStringLiteral("action actClose\nmeasure Sheet1!$C$6 ContLen\n"),
        out))
        << qPrintable(out);
    EXPECT_EQ(out.count(question), 1) << qPrintable(out);
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    EXPECT_EQ(storedScale(saved.Cells.at(QStringLiteral("Sheet1!$C$5"))), QStringLiteral("1,foot,1200"));
    // The millimetre's factor carries the product's own feet to the metre (3.280833).
    EXPECT_NEAR(saved.Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, 1.7, 1.7 * 1e-5);
}

TEST(HostProgram, AScaleOnAnEmptyCellAfterACountLeavesItWithoutTakeoffAndItsLengthIsItsOwn)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, drawing)
            + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n"
                             "click-drawing 300 300\nclick-drawing 300 3000\naction actClose\n"
                             "measure Sheet1!$C$5 Count\nexpect 1 2\n"
                             "push btnOK\nscale Sheet1!$C$6\nexpect 1\ninvoke CellType\nexpect None\n"
                             "# a length on C6 asks nothing about a count\n"
                             "click-drawing 300 300\nclick-drawing 300 3000\naction actClose\n"
                             "measure Sheet1!$C$6 ContLen\nexpect 1 108\n"
                             "cell Sheet1!$C$5\ninvoke DrawingData\nexpect-cell Sheet1!$C$5\n"),
        out))
        << qPrintable(out);
    EXPECT_FALSE(out.contains(QLatin1String("Invalid Cell"))) << qPrintable(out);
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    const TZorvexWorkbookCell& c5 = saved.Cells.at(QStringLiteral("Sheet1!$C$5"));
    const TZorvexWorkbookCell& c6 = saved.Cells.at(QStringLiteral("Sheet1!$C$6"));
    EXPECT_EQ(c5.Kind, QStringLiteral("Count"));
    EXPECT_EQ(c6.Kind, QStringLiteral("Cont. Ln."));
    EXPECT_EQ(storedPoints(c6), QStringList({ QStringLiteral("3,1,300,300"), QStringLiteral("3,3,300,3000") }));
}

TEST(HostProgram, AScaleDialogCancelledAfterAChangeOfUnitsOrAnAutoScaleLeavesTheDrawingsScale)
{
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString length = QStringLiteral("click-drawing 300 300\nclick-drawing 1300 300\n");
    const QString cases[] = {
        QStringLiteral("push rbMetric\npush btnCancel\n"),
        QStringLiteral("push rbMetric\npush btnDigScale\nok\n") + length
            + QStringLiteral("type numDistance 2.5\npush btnOK\npush btnCancel\n"),
    };
    for (const QString& dialog : cases) {
        SCOPED_TRACE(qPrintable(dialog));
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QString out;
        // 1000 pixels at 1/8": 40 ft, before the dialog and after it was cancelled.
        ASSERT_TRUE(runScript(home.path(),
            opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, drawing)
                + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n") + length
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 40\n") + dialog
                + QStringLiteral("scale Sheet1!$C$6\nexpect 3\n") + length
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$6 ContLen\nexpect 1 40\n"
                                 "invoke Units\nexpect 1\ninvoke Factor\nexpect 96\n"),
            out))
            << qPrintable(out);
        QStringList paths, drawings;
        TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
        ASSERT_EQ(drawings.size(), 1);
        EXPECT_TRUE(drawings[0].contains(QLatin1String(",0,1,1/8\",96,"))) << qPrintable(drawings[0]);
    }
}

TEST(HostProgram, AScaleSetOnAWorkbookWithoutCellsAndAChangedScaleAreKeptInTheWorkbook)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    QString out;
    // The demo's Scale on a new workbook, then a fresh host: a new cell takes the drawing's scale.
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, drawing)
            + QStringLiteral("choose cmbScale 1/4\"\npush btnOK\nscale Sheet1!$C$5\nexpect 1\n"),
        out))
        << qPrintable(out);
    QStringList paths, drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 1);
    EXPECT_TRUE(drawings[0].contains(QLatin1String(",1/4\",48,"))) << qPrintable(drawings[0]);

    // A 1000-pixel length at 1/8" (40 ft) changed to 1/4": 20 ft, kept in the workbook.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ncell Sheet1!$C$6\ninvoke CellScale\nexpect 1/4\"\n"
                             "push btnOK\nscale Sheet1!$C$7\n"
                             "choose cmbScale 1/8\"\npush btnOK\nscale Sheet1!$C$7\nexpect 1\n"
                             "click-drawing 300 300\nclick-drawing 1300 300\naction actClose\n"
                             "measure Sheet1!$C$7 ContLen\nexpect 1 40\n"
                             "change-scale Sheet1!$C$7 1 1/4\" 1/4\" 48 48\nexpect 20\n"
                             "invoke CellScale\nexpect 1/4\"\n")
                  .arg(book),
        out))
        << qPrintable(out);
    const TZorvexWorkbookCell c7 = TZorvexWorkbook::load(book).Cells.at(QStringLiteral("Sheet1!$C$7"));
    EXPECT_EQ(c7.Quantity, 20);
    EXPECT_EQ(storedScale(c7), QStringLiteral("1,1/4\",48"));
    EXPECT_EQ(storedPoints(c7).size(), 2);
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ncell Sheet1!$C$7\ninvoke CellScale\nexpect 1/4\"\n"
                             "invoke DrawingData\nexpect-cell Sheet1!$C$7\n"
                             "# the measured cell scaled anew: its quantity follows\n"
                             "choose cmbScale 1/2\"\npush btnOK\nscale Sheet1!$C$7\nexpect 1\n")
                  .arg(book),
        out))
        << qPrintable(out);
    const TZorvexWorkbookCell rescaled = TZorvexWorkbook::load(book).Cells.at(QStringLiteral("Sheet1!$C$7"));
    EXPECT_EQ(rescaled.Quantity, 10);
    EXPECT_EQ(storedScale(rescaled), QStringLiteral("1,1/2\",24"));
    EXPECT_EQ(storedPoints(rescaled), storedPoints(c7));
}

TEST(HostProgram, HelpListsEveryScriptCommandWithoutADisplay)
{
    test::ScopedDataHome home;
    int code = -1;
    const QString out = runHost({ QStringLiteral("--help") }, home.path(), code, Screen::None);
    EXPECT_EQ(code, 0) << qPrintable(out);
    EXPECT_TRUE(out.startsWith(QLatin1String("usage: zorvex-host --register LIBRARY\n"))) << qPrintable(out);
    for (const TZorvexScriptCommand& c : scriptCommands()) {
        const QString usage
            = QLatin1String(c.Name) + (*c.Arguments ? u' ' + QString::fromLatin1(c.Arguments) : QString());
        EXPECT_TRUE(out.contains(QStringLiteral("\n  ") + usage + u'\n')) << qPrintable(usage);
    }
    // A command the list does not hold is refused, with the way to the list.
    QString script;
    EXPECT_FALSE(runScript(home.path(), QStringLiteral("measur Sheet1!$C$5 Area\n"), script));
    EXPECT_TRUE(script.contains(QLatin1String("unknown command measur (zorvex-host --help lists them)")))
        << qPrintable(script);
}

TEST(HostProgram, AFailedCallEndsTheScriptInWordsUnlessTheNextLineExpectsIt)
{
    test::ScopedDataHome home;
    const struct {
        const char* line;
        const char* words;
    } cases[] = {
        { "invoke Banana", "The control has no member named Banana." },
        { "put CellType s:x", "CellType cannot be written: the control has no property of that name to set." },
        { "invoke DrawingInfo s:abc", "Argument 1 of DrawingInfo has the wrong type." },
        { "invoke VisibleDrawingName i:0 s:x", "VisibleDrawingName does not take 2 argument(s)." },
        { "measure Sheet1!$C$5 Banana", "measure knows no kind Banana (Count, ContLen, SecLen or Area)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString script = QDir(home.path()).filePath(QStringLiteral("failing.txt"));
        test::writeFile(
            script, (opening() + QLatin1String(c.line) + QStringLiteral("\ninvoke DrawingCount\n")).toUtf8());
        int code = -1;
        QString out = runHost({ QStringLiteral("--script"), script }, home.path(), code);
        EXPECT_EQ(code, 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(
            QStringLiteral("script failed: line 5: %1 failed: %2").arg(QLatin1String(c.line), QLatin1String(c.words))))
            << qPrintable(out);
        EXPECT_FALSE(out.contains(QLatin1String("DrawingCount →"))) << qPrintable(out);
        // Expected, the error lets the script go on, past a comment.
        test::writeFile(script,
            (opening() + QLatin1String(c.line) + QStringLiteral("\n# as it should\nexpect-error ")
                + QLatin1String(c.words) + QStringLiteral("\ninvoke DrawingCount\nexpect 0\n"))
                .toUtf8());
        out = runHost({ QStringLiteral("--script"), script }, home.path(), code);
        EXPECT_EQ(code, 0) << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String("script passed"))) << qPrintable(out);
    }
}

TEST(HostProgram, PrintsTwoCellsOfTheScanOnOnePdfPageUnderTheProjectsCaptions)
{
    test::ScopedDataHome home;
    printWithoutStyles(home.path());
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("takeoff.pdf"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        measuredScan(book)
            + QStringLiteral("invoke Print_Initiate\ninvoke Print_Setup\n"
                             "print-cell Sheet1!$C$5\nprint-cell Sheet1!$C$6\n"
                             "# the title block entries, then the preview exported to a PDF file\n"
                             "type edProject Harbour Hall\ntype edLocation Level 2\ntype edMeasurement Drywall\n"
                             "push btnOK\naction sbPDF\nfile %1\n"
                             "action sbClose\n"
                             "invoke digitize_Print\nexpect 1\n")
                  .arg(pdf),
        out))
        << qPrintable(out);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << qPrintable(out);
    const QByteArray bytes = test::readFile(pdf);
    EXPECT_EQ(PdfDocument::openMemory(bytes.toStdString())->pageCount(), 1);
    const QString text = PdfPageText(bytes, 1);
    // Each cell's label states its quantity at its own scale, though the page is printed at 7/16".
    for (const char* expected : { "Project: Harbour Hall", "Location: Level 2", "Estimator: Drywall",
             "Print Scale: 7/16\"", "24.00", "128.00" })
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(text);

    // The length runs along the top and right of the area (400 by 200 drawing pixels): the longest
    // straight runs of takeoff ink are the rectangle's top and bottom, twice as long as it is high,
    // and all four sides are inked.
    const QImage page = exportedPage(bytes, QStringLiteral("host/print_two_cells_of_the_scan.png"));
    ASSERT_FALSE(page.isNull());
    struct Run {
        int y = -1, from = 0, length = 0;
    };
    std::vector<Run> runs;
    for (int y = 0; y < page.height(); ++y) {
        Run best { y };
        for (int x = 0, start = -1; x <= page.width(); ++x) {
            const bool ink = x < page.width() && isTakeoffInk(page.pixel(x, y));
            if (ink && start < 0)
                start = x;
            if (!ink && start >= 0) {
                if (x - start > best.length)
                    best = { y, start, x - start };
                start = -1;
            }
        }
        runs.push_back(best);
    }
    const int longest = std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return a.length < b.length;
    })->length;
    ASSERT_GT(longest, 20);
    std::vector<Run> sides;
    std::copy_if(
        runs.begin(), runs.end(), std::back_inserter(sides), [&](const Run& r) { return r.length > longest * 0.9; });
    const QRectF r(QPointF(sides.front().from, sides.front().y),
        QPointF(sides.front().from + sides.front().length - 1, sides.back().y));
    EXPECT_NEAR(r.width() / r.height(), 2.0, 0.15) << r.width() << " by " << r.height();
    for (const auto& [a, b] : { std::pair { r.topLeft(), r.topRight() }, { r.topRight(), r.bottomRight() },
             { r.bottomRight(), r.bottomLeft() }, { r.bottomLeft(), r.topLeft() } })
        EXPECT_GT(inkedShareOf(page, a, b), 0.7) << a.x() << "," << a.y() << " to " << b.x() << "," << b.y();
}

TEST(HostProgram, PrintsALengthAnAreaAndACountOnOnePageEachWhereItWasTaken)
{
    test::ScopedDataHome home;
    printWithoutStyles(home.path());
    // A white sheet of 2000 by 2000 pixels at 200 dpi with two black squares to find its place on
    // the page by: a drawing pixel is 0.48 inch at 1/8" = 1'-0".
    const QPoint markA(1450, 350);
    const QPoint markB(1550, 1450);
    const QString sheet = QDir(home.path()).filePath(QStringLiteral("sheet.png"));
    {
        QImage image(2000, 2000, QImage::Format_Grayscale8);
        image.fill(255);
        for (const QPoint& m : { markA, markB }) {
            for (int y = m.y() - 12; y < m.y() + 12; ++y)
                std::fill_n(image.scanLine(y) + m.x() - 12, 24, uchar(0));
        }
        image.setDotsPerMeterX(qRound(200 / 0.0254));
        image.setDotsPerMeterY(qRound(200 / 0.0254));
        ASSERT_TRUE(image.save(sheet));
    }
    const std::vector<QPointF> length { { 300, 300 }, { 1300, 300 } };
    const std::vector<QPointF> area { { 300, 500 }, { 1300, 500 }, { 1300, 1500 }, { 300, 1500 } };
    const std::vector<QPointF> count { { 1700, 500 }, { 1700, 1000 }, { 1700, 1500 } };
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("three.pdf"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("new-workbook %1 %2 200\nanswer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n")
                  .arg(book, sheet)
            + clicksAt(length, 1) + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 40\n")
            + clicksAt(area, 1)
            + QStringLiteral("action actCloseArea_EndLine\naction actClose\nmeasure Sheet1!$C$6 Area\nexpect 1 1600\n")
            + clicksAt(count, 1)
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$7 Count\nexpect 1 3\n"
                             "invoke Print_Initiate\ninvoke Print_Setup\n"
                             "print-cell Sheet1!$C$5\nprint-cell Sheet1!$C$6\nprint-cell Sheet1!$C$7\n"
                             "push btnOK\naction sbPDF\nfile %1\naction sbClose\n"
                             "invoke digitize_Print\nexpect 1\n")
                  .arg(pdf),
        out))
        << qPrintable(out);
    const QByteArray bytes = test::readFile(pdf);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(out);
    // Lengths and areas are labelled with their quantities; counts are not.
    const QString text = PdfPageText(bytes, 1);
    for (const char* label : { "40.00", "1600.00" })
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label << "\n" << qPrintable(text);

    const QImage page = exportedPage(bytes, QStringLiteral("host/print_length_area_count.png"));
    ASSERT_FALSE(page.isNull());
    // The two marks: black squares a few pixels wide, the only filled black on the page.
    std::vector<QPointF> marks;
    const auto black = [&](int x, int y) {
        const QRgb p = page.pixel(x, y);
        return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
    };
    for (int y = 2; y + 2 < page.height(); ++y) {
        for (int x = 2; x + 2 < page.width(); ++x) {
            bool filled = true;
            for (int dy = -2; dy <= 2 && filled; ++dy)
                for (int dx = -2; dx <= 2 && filled; ++dx)
                    filled = black(x + dx, y + dy);
            const bool seen = std::any_of(marks.begin(), marks.end(),
                [&](const QPointF& m) { return std::abs(m.x() - x) < 15 && std::abs(m.y() - y) < 15; });
            if (filled && !seen)
                marks.emplace_back(x + 2, y + 2);
        }
    }
    ASSERT_EQ(marks.size(), 2u);
    const double scale = (marks[1].y() - marks[0].y()) / (markB.y() - markA.y());
    EXPECT_NEAR((marks[1].x() - marks[0].x()) / (markB.x() - markA.x()), scale, scale * 0.1);
    const auto onPage = [&](QPointF Drawing) { return marks[0] + (Drawing - QPointF(markA)) * scale; };

    // Every side of the length and the area is inked along most of its run (the labels' white boxes
    // cover a little), each count point has its symbol, and the area is hatched inside.
    EXPECT_GT(inkedShareOf(page, onPage(length[0]), onPage(length[1])), 0.7) << "length";
    for (std::size_t i = 0; i < area.size(); ++i)
        EXPECT_GT(inkedShareOf(page, onPage(area[i]), onPage(area[(i + 1) % area.size()])), 0.7) << "area side " << i;
    for (const QPointF& p : count)
        EXPECT_TRUE(takeoffInkNear(page, onPage(p), 3)) << "count at " << p.x() << "," << p.y();
    // The hatch (thinned to grey at this resolution) covers the area's inside, not the sheet beside it.
    const auto markedShare = [&](QPointF From, QPointF To) {
        const QRect box = QRectF(onPage(From), onPage(To)).toRect();
        int marked = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                marked += page.pixel(x, y) != qRgb(255, 255, 255);
        return double(marked) / (box.width() * box.height());
    };
    EXPECT_GT(markedShare({ 400, 600 }, { 800, 900 }), 0.1) << "hatch";
    EXPECT_EQ(markedShare({ 1350, 600 }, { 1650, 900 }), 0) << "beside the area";
    // Nowhere else.
    EXPECT_FALSE(takeoffInkNear(page, onPage({ 1500, 900 }), 10));
}

namespace {

// The darkness of the scan at a drawing point: the share of black among the 3 by 3 pixels around
// it, about what one pixel of the page rendered at 3/32" covers.
double scanDarknessAt(const QImage& Scan, QPointF At)
{
    int black = 0;
    int all = 0;
    for (int y = qRound(At.y()) - 1; y <= qRound(At.y()) + 1; ++y) {
        for (int x = qRound(At.x()) - 1; x <= qRound(At.x()) + 1; ++x) {
            if (Scan.valid(x, y)) {
                ++all;
                black += qGray(Scan.pixel(x, y)) < 128;
            }
        }
    }
    return all > 0 ? double(black) / all : 0;
}

// Where the page shows the scan around a drawing point best: the shift of the drawing (along x and
// along y, in steps of 4 drawing pixels up to 40) at which the page's darkness correlates most with
// the scan's where OnPage places the points. The takeoff's ink and its tinted fill are left out.
template <typename Place> QPointF bestDrawingShift(const QImage& Page, const QImage& Scan, Place OnPage, QPointF At)
{
    std::vector<std::pair<QPointF, double>> samples;
    for (double y = At.y() - 150; y <= At.y() + 150; y += 3)
        for (double x = At.x() - 150; x <= At.x() + 150; x += 3)
            samples.emplace_back(QPointF(x, y), scanDarknessAt(Scan, QPointF(x, y)));
    const auto agreement = [&](QPointF Shift) {
        double n = 0, sp = 0, ss = 0, spp = 0, sss = 0, sps = 0;
        for (const auto& [d, s] : samples) {
            const QPoint q = OnPage(d + Shift).toPoint();
            if (!Page.valid(q) || takeoffInkNear(Page, q, 1))
                continue;
            const QRgb pixel = Page.pixel(q);
            if (qBlue(pixel) > std::max(qRed(pixel), qGreen(pixel)) + 8)
                continue;
            const double p = 1 - qGray(pixel) / 255.0;
            n += 1;
            sp += p;
            ss += s;
            spp += p * p;
            sss += s * s;
            sps += p * s;
        }
        if (n == 0)
            return 0.0;
        const double vp = spp - sp * sp / n;
        const double vs = sss - ss * ss / n;
        return vp > 0 && vs > 0 ? (sps - sp * ss / n) / std::sqrt(vp * vs) : 0.0;
    };
    QPointF best;
    for (const QPointF axis : { QPointF(1, 0), QPointF(0, 1) }) {
        double most = -2;
        for (int s = -40; s <= 40; s += 4) {
            const double a = agreement(axis * s);
            if (a > most) {
                most = a;
                best = axis.x() != 0 ? QPointF(s, best.y()) : QPointF(best.x(), s);
            }
        }
    }
    return best;
}

// The two ends of a label's text through At, Along the way it is written (one pixel a step): the
// takeoff ink in a band across the text's middle, the gaps between glyphs bridged.
std::pair<QPoint, QPoint> labelEnds(const QImage& Page, QPoint At, QPoint Along)
{
    const QPoint across(Along.y(), Along.x());
    const auto inked = [&](QPoint p) {
        for (int k = -2; k <= 2; ++k)
            if (Page.valid(p + across * k) && isTakeoffInk(Page.pixel(p + across * k)))
                return true;
        return false;
    };
    const auto end = [&](QPoint Step) {
        QPoint last = At;
        for (QPoint p = At; Page.valid(p) && (p - last).manhattanLength() <= 8; p += Step)
            if (inked(p))
                last = p;
        return last;
    };
    return { end(-Along), end(Along) };
}

} // namespace

TEST(HostProgram, PrintsBothCellsOfTheScanAndTheirLabelsInsideTheFrameAtTheScaleChosen)
{
    // A length and an area on the scan at 200 dpi, measured at 1/8" = 1'-0": together 65.6 by 90.8
    // feet, which fit a Letter sheet at 3/32" = 1'-0" (6.2 by 8.5 inches) and not at 1/8".
    const QString scanFile = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QImage scan(scanFile);
    ASSERT_EQ(scan.size(), QSize(2548, 3296));
    const std::vector<QPointF> length { { 794, 744 }, { 2055, 744 }, { 2055, 2005 } };
    const std::vector<QPointF> area { { 416, 2005 }, { 1929, 2005 }, { 1929, 3014 }, { 416, 3014 } };
    const QPointF centre = QRectF(QPointF(416, 744), QPointF(2055, 3014)).center();
    // The engine centres a quantity on the middle of the length's second run and of the area.
    const std::vector<std::pair<const char*, QPointF>> labels { { "100.88", { 2055, 1374.5 } },
        { "2442.59", QRectF(area[0], area[2]).center() } };
    // Rendered at 100 dpi, a drawing pixel is 0.375 page pixels at 3/32"; the frame is the sheet
    // inside half-inch margins, its last inch the title block. A landscape sheet is painted upright
    // and turned a quarter turn anticlockwise onto the portrait paper; the drawing turned on the
    // sheet is turned the same way.
    const QRect frame(50, 50, 750, 1000);
    const struct {
        const char* name;
        const char* steps;
        bool landscape;
        bool turned;
    } sheets[] = {
        { "portrait", "", false, false },
        { "landscape, turned", "action sbPort_Land\naction sbRotCCW\n", true, true },
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        test::ScopedDataHome home;
        printWithoutStyles(home.path());
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("two.pdf"));
        QString out;
        ASSERT_TRUE(runScript(home.path(),
            opening()
                + QStringLiteral("new-workbook %1 %2 200\nanswer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n")
                      .arg(book, scanFile)
                + clicksAt(length, 1)
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 100.88\n") + clicksAt(area, 1)
                + QStringLiteral("action actCloseArea_EndLine\naction actClose\nmeasure Sheet1!$C$6 Area\n"
                                 "expect 1 2442.5872\ninvoke Print_Initiate\ninvoke Print_Setup\n"
                                 "print-cell Sheet1!$C$5\nprint-cell Sheet1!$C$6\npush btnOK\n")
                + QLatin1String(sheet.steps)
                + QStringLiteral("action sbPDF\nfile %1\naction sbClose\ninvoke digitize_Print\nexpect 1\n").arg(pdf),
            out))
            << qPrintable(out);
        const QByteArray bytes = test::readFile(pdf);
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(out);
        const QString text = PdfPageText(bytes, 1);
        for (const char* expected : { "Print Scale: 3/32\"", "100.88", "2442.59" })
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(text);
        const QImage page = exportedPage(
            bytes, QStringLiteral("host/print_length_and_area_%1.png").arg(sheet.landscape ? "landscape" : "portrait"));
        ASSERT_FALSE(page.isNull());

        // The sheet's view is centred on the cells.
        const auto turn = [&](QPointF d) { return sheet.turned ? QPointF(d.y(), scan.width() - 1 - d.x()) : d; };
        const QPointF viewCentre = sheet.landscape ? QPointF(500, 325) : QPointF(375, 450);
        const auto onPage = [&](QPointF d) {
            const QPointF painted = viewCentre + (turn(d) - turn(centre)) * 0.375;
            return sheet.landscape ? QPointF(frame.left() + painted.y(), frame.bottom() + 1 - painted.x())
                                   : QPointF(frame.topLeft()) + painted;
        };
        // Every point of both cells is inked inside the frame over the drawing that lies under it on
        // the scan, and every side is inked.
        for (const auto& [cell, closed] : { std::pair { &length, false }, std::pair { &area, true } }) {
            for (std::size_t i = 0; i < cell->size(); ++i) {
                const QPointF p = (*cell)[i];
                SCOPED_TRACE(qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
                EXPECT_TRUE(frame.adjusted(2, 2, -2, -2).contains(onPage(p).toPoint()));
                EXPECT_TRUE(takeoffInkNear(page, onPage(p), 3));
                const QPointF shift = bestDrawingShift(page, scan, onPage, p);
                EXPECT_TRUE(std::abs(shift.x()) <= 8 && std::abs(shift.y()) <= 8) << shift.x() << "," << shift.y();
                if (i + 1 < cell->size() || closed) {
                    EXPECT_GT(inkedShareOf(page, onPage(p), onPage((*cell)[(i + 1) % cell->size()])), 0.7);
                }
            }
        }
        // Each label is written whole, centred on its place, inside the frame.
        const QPoint along = sheet.landscape ? QPoint(0, -1) : QPoint(1, 0);
        for (const auto& [label, at] : labels) {
            SCOPED_TRACE(label);
            const QPoint middle = onPage(at).toPoint();
            const auto [first, last] = labelEnds(page, middle, along);
            EXPECT_GT((last - first).manhattanLength(), 20);
            EXPECT_LE(((first + last) / 2 - middle).manhattanLength(), 4);
            EXPECT_TRUE(frame.contains(first) && frame.contains(last))
                << first.x() << "," << first.y() << " to " << last.x() << "," << last.y();
        }
    }
}

TEST(HostProgram, PrintingACellWithoutATakeoffSaysSoAndFails)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    // The preview finds nothing to print and closes by itself; should the script see it first, it
    // is closed as a person would.
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan)
            + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n") + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 24\n"
                             "cell Sheet1!$C$9\ninvoke Print_Initiate\ninvoke Print_Setup\n"
                             "push btnOK\nanswer 2 \"Zorvex Print Preview\"\nanswer 1 \"Print Error\"\n"
                             "invoke digitize_Print\nexpect 2\n"),
        out))
        << qPrintable(out);
    EXPECT_EQ(out.count(QStringLiteral("message Print Error: Nothing to print.\ndigitize_Print → 2")), 1)
        << qPrintable(out);
}

TEST(HostProgram, AnExportOntoAnExistingFileAsksWhetherToReplaceItAndAScriptThatDoesNotAnswerEnds)
{
    // The file dialog's question whether to replace the file comes while its step acts. Cancelled
    // unanswered, it left the dialog open for the step to try again, which asked again: for ever.
    const struct {
        const char* name;
        const char* answer;
        bool replaced;
    } cases[] = {
        { "unanswered", "", false },
        { "answered Yes", "answer 6 \"PDF Output File\"\n", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("EXISTING.pdf"));
        test::writeFile(pdf, "kept");
        QString out;
        const bool passed = runScript(home.path(),
            measuredScan(book)
                + QStringLiteral("invoke Print_Initiate\ninvoke Print_Setup\nprint-cell Sheet1!$C$5\n"
                                 "push btnOK\naction sbPDF\nfile %1\n")
                      .arg(pdf)
                + QLatin1String(c.answer) + QStringLiteral("action sbClose\ninvoke digitize_Print\nexpect 1\n"),
            out);
        EXPECT_EQ(passed, c.replaced) << qPrintable(out);
        EXPECT_TRUE(out.contains(QStringLiteral("message PDF Output File: EXISTING.pdf already exists.\n"
                                                "  Do you want to replace it?")))
            << qPrintable(out);
        EXPECT_EQ(out.contains(QStringLiteral("a window nobody answered was cancelled: PDF Output File: "
                                              "EXISTING.pdf already exists. Do you want to replace it?")),
            !c.replaced)
            << qPrintable(out);
        const QByteArray written = test::readFile(pdf);
        EXPECT_EQ(written.startsWith("%PDF"), c.replaced);
        EXPECT_EQ(written == "kept", !c.replaced);
    }
}

TEST(HostProgram, PrintingTheHostsSelectedCellsFromTheTakeoffWindowPutsExactlyThoseOnThePage)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("selection.pdf"));
    QString out;
    // Beside the length (C5) and the area (C6), a square of 8 by 8 feet (C7). The host selects C5
    // and C7 by their whole references; a count run shows the selection and prints it.
    ASSERT_TRUE(runScript(home.path(),
        measuredScan(book)
            + QStringLiteral("click-drawing 400 400\nclick-drawing 600 400\nclick-drawing 600 600\n"
                             "click-drawing 400 600\naction actCloseArea_EndLine\naction actClose\n"
                             "measure Sheet1!$C$7 Area\nexpect 1 64\n"
                             "invoke AddSelectedCell s:Sheet1!$C$5\ninvoke AddSelectedCell s:Sheet1!$C$7\n"
                             "action actViewTakeoffSelection\naction actFilePrint\n"
                             "type edProject Harbour Hall\npush btnOK\naction sbPDF\nfile %1\naction sbClose\n"
                             "action actClose\nmeasure Sheet1!$C$8 Count\n")
                  .arg(pdf),
        out))
        << qPrintable(out);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << qPrintable(out);
    const QString text = PdfPageText(test::readFile(pdf), 1);
    EXPECT_TRUE(text.contains(QLatin1String("64.00"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("24.00"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("128.00"))) << qPrintable(text);
}

namespace {

// A plan set in Folder, "plans.pdf": three pages of different sizes (portrait letter, a sheet
// twice as wide, landscape letter), each with a frame.
void writePlanSet(const QString& Folder)
{
    const std::string frame = "2 w 20 20 m 400 20 l 400 400 l 20 400 l h S";
    test::writeFile(QDir(Folder).filePath(QStringLiteral("plans.pdf")),
        QByteArray::fromStdString(test::pagesPdf({ { frame, "/MediaBox [0 0 612 792]" },
            { frame, "/MediaBox [0 0 1224 792]" }, { frame, "/MediaBox [0 0 792 612]" } })));
}

} // namespace

TEST(HostProgram, PageTwoOfATypedPdfOpensAndItsTakeoffKeepsThePageAfterSaveAndReopen)
{
    test::ScopedDataHome home;
    // The size the drawing's entry records says which page was shown.
    writePlanSet(home.path());
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString lengthOnPage = QStringLiteral("click-drawing 100 100\nclick-drawing 300 100\naction actClose\n");
    // The folder typed opens it, the name typed then selects and previews the file; the page box
    // shows for its three pages.
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan)
            + QStringLiteral("type FilenameEd %1/\ntype FilenameEd plans.pdf\ntype sePage 2\npush btnOK\n"
                             "action actClose\n"
                             "invoke digitize_OpenDwgFile\nexpect True\n"
                             "invoke VisibleDrawingName i:1\nexpect plans.pdf, Page 2\n"
                             "cell Sheet1!$C$5\nput VisibleDrawingIndex i:1\n")
                  .arg(home.path())
            + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/4\"\npush btnOK\n") + lengthOnPage
            + QStringLiteral("measure Sheet1!$C$5 ContLen\nsave\n"),
        out))
        << qPrintable(out);
    ASSERT_TRUE(out.contains(QStringLiteral("measure Sheet1!$C$5 → 1 "))) << qPrintable(out);

    // A fresh host: the cell is on page 2, and measuring on again shows page 2.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ncell Sheet1!$C$5\ninvoke AbsoluteDrawingIndex\nexpect 1\n"
                             "invoke VisibleDrawingName i:1\nexpect plans.pdf, Page 2\n")
                  .arg(book)
            + QStringLiteral("cell Sheet1!$C$6\nput VisibleDrawingIndex i:1\n") + lengthOnPage
            + QStringLiteral("measure Sheet1!$C$6 ContLen\nexpect 1 ")
            + QString::number(TZorvexWorkbook::load(book).Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, 'g', 15)
            + QStringLiteral("\nsave\n"),
        out))
        << qPrintable(out);
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 2);
    EXPECT_TRUE(drawings[1].startsWith(QLatin1String("plans.pdf,2,"))) << qPrintable(drawings[1]);
    const double width = DrawingEntryField(drawings[1], 4).toDouble();
    const double height = DrawingEntryField(drawings[1], 5).toDouble();
    ASSERT_GT(height, 0) << qPrintable(drawings[1]);
    EXPECT_NEAR(width / height, 1224.0 / 792, 0.01) << qPrintable(drawings[1]);
}

TEST(HostProgram, EveryPageOfAFileOpenedIsKeptInTheWorkbookBeforeAnyTakeoff)
{
    test::ScopedDataHome home;
    writePlanSet(home.path());
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    // A cancelled open, then every page of the typed file by the dialog's Pages button; no takeoff
    // and no save follow.
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan)
            + QStringLiteral("cancel\nopen Sheet1!$C$5\nexpect False\n"
                             "type FilenameEd %1/\ntype FilenameEd plans.pdf\npush OpenPagesBtn\n"
                             "open Sheet1!$C$5\nexpect True\n")
                  .arg(home.path()),
        out))
        << qPrintable(out);
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 4) << qPrintable(drawings.join(u'\n'));
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(drawings[page].startsWith(QStringLiteral("plans.pdf,%1,").arg(page))) << qPrintable(drawings[page]);

    // A fresh host offers them.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ninvoke VisibleDrawingName i:3\nexpect plans.pdf, Page 3\n").arg(book),
        out))
        << qPrintable(out);
}

namespace {

// A writable copy of the corpus scan in Folder, under Name.
QString scanCopy(const QString& Folder, const QString& Name)
{
    const QString copy = QDir(Folder).filePath(Name);
    EXPECT_TRUE(QFile::copy(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The open dialog answered as a person does: the folder typed, then the file's name, then OK.
QString typedInOpenDialog(const QString& File)
{
    return QStringLiteral("type FilenameEd %1/\ntype FilenameEd %2\npush btnOK\n")
        .arg(QFileInfo(File).absolutePath(), QFileInfo(File).fileName());
}

} // namespace

TEST(HostProgram, AScanTurnedAndSavedAsPngIsItsDrawingsFileFromThenOn)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString first = scanCopy(home.path(), QStringLiteral("first.tif"));
    const QString scan = scanCopy(home.path(), QStringLiteral("scan.tif"));
    const QString png = QDir(home.path()).filePath(QStringLiteral("turned.png"));
    // Opened, turned a quarter clockwise, and kept as a PNG when the window closes with OK.
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, first) + typedInOpenDialog(scan)
            + QStringLiteral("action actRotCW90\naction actClose\nanswer 6 \"Save Drawing Changes\"\nfile %1\n"
                             "invoke digitize_OpenDwgFile\nexpect True\nsave\n")
                  .arg(png),
        out))
        << qPrintable(out);
    EXPECT_EQ(QImageReader(png).size(), QSize(3296, 2548));
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 2) << qPrintable(drawings.join(u'\n'));
    EXPECT_TRUE(drawings[1].startsWith(QLatin1String("turned.png,"))) << qPrintable(drawings[1]);
    for (const auto& [field, value] : { std::pair { 4, "3296" }, { 5, "2548" }, { 6, "0" } })
        EXPECT_EQ(DrawingEntryField(drawings[1], field), QLatin1String(value))
            << field << " of " << qPrintable(drawings[1]);

    // A fresh host measures on the turned sheet: 400 pixels across it are 16 feet at 1/8".
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ncell Sheet1!$C$5\nput VisibleDrawingIndex i:1\n"
                             "answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n"
                             "click-drawing 3000 400\nclick-drawing 3000 800\naction actClose\n"
                             "measure Sheet1!$C$5 ContLen\nexpect 1 16\nsave\n")
                  .arg(book),
        out))
        << qPrintable(out);
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 2);
    EXPECT_TRUE(drawings[1].startsWith(QLatin1String("turned.png,"))) << qPrintable(drawings[1]);
}

TEST(HostProgram, AScanOfTheProjectOpenedAgainIsAlreadyLoaded)
{
    // The host names a raster's first page 0, the open dialog 1: the same sheet either way, not a
    // second drawing whose changes would miss the cells' drawing. The dialog marks the sheet as
    // opened and keeps OK off, so the OK pressed never acts and the dialog is left unanswered.
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString scan = scanCopy(home.path(), QStringLiteral("scan.tif"));
    QString out;
    EXPECT_FALSE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan) + typedInOpenDialog(scan)
            + QStringLiteral("invoke digitize_OpenDwgFile\n"),
        out));
    EXPECT_TRUE(out.contains(QStringLiteral("digitize_OpenDwgFile → False"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Open Drawing File (push btnOK did not act)"))) << qPrintable(out);
}

TEST(HostProgram, ANewWorkbookNamesTheDrawingsFirstPage)
{
    // PDF pages count from 1, raster pages from 0.
    const struct {
        const char* drawing;
        const char* name;
    } cases[] = {
        {"raster/pillow_pport_g4_scan_2548x3296.tif", "pillow_pport_g4_scan_2548x3296.tif, Page 0"},
        {"pdf/qcad_flange_A3.pdf", "qcad_flange_A3.pdf, Page 1"},
    };
    test::ScopedDataHome home;
    QString script = opening();
    for (const auto& c : cases) {
        script += QStringLiteral("new-workbook %1 %2 200\ninvoke VisibleDrawingName i:0\nexpect %3\n")
                      .arg(QDir(home.path()).filePath(QStringLiteral("book.zxwb")),
                          test::corpusPath(QLatin1String(c.drawing)), QLatin1String(c.name));
    }
    QString out;
    EXPECT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
}

namespace {

// A workbook of the scan (drawing 0) and the flange PDF (drawing 1).
QString twoDrawings(const QString& Book)
{
    return opening()
        + QStringLiteral("new-workbook %1 %2 200 %3\n")
              .arg(Book, test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")),
                  test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")));
}

} // namespace

TEST(HostProgram, APrintCarriesItsQuantitiesUnlessThePrintedDrawingsCellsDifferInScale)
{
    // C5 is 1000 scan pixels at 1/8" (40 ft). In a bid the other drawings have scales of their
    // own or none yet: the flange PDF here has none. Only cells of the printed drawing at
    // different scales (C6 at 1/4") make the print's scale "Multiple".
    const QString c5 = QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n"
                                      "click-drawing 300 300\nclick-drawing 1300 300\naction actClose\n"
                                      "measure Sheet1!$C$5 ContLen\nexpect 1 40\n");
    const QString c6 = QStringLiteral("choose cmbScale 1/4\"\npush btnOK\nscale Sheet1!$C$6\nexpect 1\n"
                                      "click-drawing 300 600\nclick-drawing 1300 600\naction actClose\n"
                                      "measure Sheet1!$C$6 ContLen\nexpect 1 20\n");
    const struct {
        const char* name;
        QString cells;
        QStringList printed;
        const char* scale;
        bool quantities;
    } cases[] = {
        { "a cell of the scan beside an unscaled PDF", c5, { QStringLiteral("Sheet1!$C$5") }, "1/8\"", true },
        { "two cells of the scan at two scales", c5 + c6,
            { QStringLiteral("Sheet1!$C$5"), QStringLiteral("Sheet1!$C$6") }, "Multiple", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedDataHome home;
        printWithoutStyles(home.path());
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("print.pdf"));
        QString printing = QStringLiteral("invoke Print_Initiate\ninvoke Print_Setup\n");
        for (const QString& ref : c.printed)
            printing += QStringLiteral("print-cell ") + ref + u'\n';
        printing
            += QStringLiteral("push btnOK\naction sbPDF\nfile %1\naction sbClose\ninvoke digitize_Print\nexpect 1\n")
                   .arg(pdf);
        QString out;
        ASSERT_TRUE(runScript(home.path(), twoDrawings(book) + c.cells + printing, out)) << qPrintable(out);
        const QString text = PdfPageText(test::readFile(pdf), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("Print Scale: ") + QLatin1String(c.scale))) << qPrintable(text);
        EXPECT_EQ(text.contains(QLatin1String("40.00")), c.quantities) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String("20.00"))) << qPrintable(text);
    }
}

namespace {

// The factor of the print scale the page names ("Print Scale: 1/8\""), in the table of Units.
double namedPrintFactor(const QString& PageText, int Units)
{
    const QString name = QRegularExpression(QStringLiteral("Print Scale: (\\S+)")).match(PageText).captured(1);
    for (const TScaleInfo& row : ScaleTableForUnits(Units)) {
        if (!row.Scale.isEmpty() && row.Scale == name)
            return row.Factor;
    }
    ADD_FAILURE() << "no scale named " << qPrintable(name) << " in\n" << qPrintable(PageText);
    return 0;
}

// The ends of the straight run of takeoff ink that has the most of it along a row (or, Vertical, a
// column) of the page, its label included; Line is that row (column).
std::pair<int, int> longestInkRun(const QImage& Page, bool Vertical, int& Line)
{
    const int lines = Vertical ? Page.width() : Page.height();
    const int along = Vertical ? Page.height() : Page.width();
    const auto inked
        = [&](int l, int a) { return Vertical ? isTakeoffInk(Page.pixel(l, a)) : isTakeoffInk(Page.pixel(a, l)); };
    int most = -1;
    for (int l = 0; l < lines; ++l) {
        int n = 0;
        for (int a = 0; a < along; ++a)
            n += inked(l, a);
        if (n > most) {
            most = n;
            Line = l;
        }
    }
    int first = along;
    int last = -1;
    for (int l = std::max(0, Line - 1); l <= std::min(lines - 1, Line + 1); ++l) {
        for (int a = 0; a < along; ++a) {
            if (inked(l, a)) {
                first = std::min(first, a);
                last = std::max(last, a);
            }
        }
    }
    return { first, last };
}

} // namespace

TEST(HostProgram, EachCellPrintsAtTheScaleItsPageNamesWhicheverCellWasCurrentAtTheSetup)
{
    // A bid of three drawings at three factors: C5 is 1000 pixels of the scan at 1/8" (40 feet), C6
    // a length on the flange PDF at 1:50, measured after C5, and C7 the house plan's outer wall in
    // inches. Each print is set up while another drawing's cell is current. A person who scales the
    // printed length off the page at the scale it names reads the cell's quantity; the scan under it
    // is placed at 200 x 96 / (the print factor) pixels per inch.
    const QString scanFile = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString planFile = test::corpusPath(QStringLiteral("dxf/us_house-floorplan_ac2004.dxf"));
    const QImage scan(scanFile);
    ASSERT_FALSE(scan.isNull());
    test::ScopedDataHome home;
    printWithoutStyles(home.path());
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const auto pdfOf = [&](int Row) { return QDir(home.path()).filePath(QStringLiteral("C%1.pdf").arg(Row)); };
    const struct {
        int printed; // the cell's row in column C
        int current; // the row made current before the print is set up; 0: C6, measured last
        int units;
        bool vertical;
        const char* steps; // the plan's own blue lines would pass for takeoff ink: it is left out
    } prints[] = {
        { 5, 0, 1, false, "" },
        { 6, 7, 2, false, "" },
        { 7, 6, 1, true, "action sbDrawing\n" },
    };
    QString script = opening()
        + QStringLiteral("new-workbook %1 %2 200 %3 %4\n")
              .arg(book, scanFile, test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")), planFile)
        + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n"
                         "click-drawing 300 300\nclick-drawing 1300 300\naction actClose\n"
                         "measure Sheet1!$C$5 ContLen\nexpect 1 40\n"
                         "cell Sheet1!$C$7\nput VisibleDrawingIndex i:2\n"
                         "answer 1 Set Scale\nchoose cmbScale inch\npush btnOK\n"
                         "click-drawing -648.773 -12.633\nclick-drawing -648.773 347.367\naction actClose\n"
                         "measure Sheet1!$C$7 ContLen\nexpect 1 30.3333333333333\n"
                         "cell Sheet1!$C$6\nput VisibleDrawingIndex i:1\n"
                         "answer 1 Set Scale\npush rbMetric\nchoose cmbScale 1:50\npush btnOK\n"
                         "click-drawing 300 300\nclick-drawing 700 300\naction actClose\n"
                         "measure Sheet1!$C$6 ContLen\nsave\n");
    for (const auto& p : prints) {
        if (p.current)
            script += QStringLiteral("cell Sheet1!$C$%1\n").arg(p.current);
        script += QStringLiteral("invoke Print_Initiate\ninvoke Print_Setup\nprint-cell Sheet1!$C$%1\npush btnOK\n%2"
                                 "action sbPDF\nfile %3\naction sbClose\ninvoke digitize_Print\nexpect 1\n")
                      .arg(QString::number(p.printed), QLatin1String(p.steps), pdfOf(p.printed));
    }
    QString out;
    ASSERT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);

    for (const auto& p : prints) {
        SCOPED_TRACE(p.printed);
        const QString ref = QStringLiteral("Sheet1!$C$%1").arg(p.printed);
        ASSERT_EQ(saved.Cells.count(ref), 1u);
        const double quantity = saved.Cells.at(ref).Quantity;
        const QByteArray bytes = test::readFile(pdfOf(p.printed));
        ASSERT_FALSE(bytes.isEmpty());
        const double factor = namedPrintFactor(PdfPageText(bytes, 1), p.units);
        ASSERT_GT(factor, 0);
        // Feet at an architectural scale, metres at a metric one.
        const double paperInches = p.units == 2 ? quantity / factor / 0.0254 : quantity * 12 / factor;
        const QImage page = exportedPage(bytes, QStringLiteral("host/print_at_its_scale_C%1.png").arg(p.printed));
        ASSERT_FALSE(page.isNull());
        int line = 0;
        const auto [first, last] = longestInkRun(page, p.vertical, line);
        EXPECT_NEAR((last - first) / 100.0, paperInches, 0.03) << "printed at factor " << factor;

        if (p.printed == 5) {
            // The scan lies under the length where the page's scale puts it.
            const double pagePerScan = 100 / (200 * 96 / factor);
            const auto onPage = [&](QPointF d) { return QPointF(first, line) + (d - QPointF(300, 300)) * pagePerScan; };
            for (const QPointF end : { QPointF(300, 300), QPointF(1300, 300) }) {
                const QPointF shift = bestDrawingShift(page, scan, onPage, end);
                EXPECT_TRUE(std::abs(shift.x()) <= 8 && std::abs(shift.y()) <= 8)
                    << "at " << end.x() << ": " << shift.x() << "," << shift.y();
            }
        }
    }
}

TEST(HostProgram, ALabelOfATakeoffAtTheEdgeOfTheSheetIsPrintedWholeInsideTheFrame)
{
    // The house plan in inches: C5 the garage (inside its walls), C6 a section length on the outer
    // wall. At 1/8", the largest scale at which both fit, the wall lies a sixth of an inch inside the
    // frame's left edge, less than half the width of its label "30.33".
    const QString planFile = test::corpusPath(QStringLiteral("dxf/us_house-floorplan_ac2004.dxf"));
    const std::vector<QPointF> garage { { -212.773, -210.633 }, { 41.227, -210.633 }, { 41.227, 39.367 },
        { -212.773, 39.367 } };
    const std::vector<QPointF> wall { { -648.773, -12.633 }, { -648.773, 347.367 } };
    test::ScopedDataHome home;
    printWithoutStyles(home.path());
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("plan.pdf"));
    QString script = opening()
        + QStringLiteral("new-workbook %1 %2 200\nanswer 1 Set Scale\nchoose cmbScale inch\npush btnOK\n")
              .arg(book, planFile);
    for (const QPointF& p : garage)
        script += QStringLiteral("click-drawing %1 %2\n").arg(p.x()).arg(p.y());
    script += QStringLiteral("action actCloseArea_EndLine\naction actClose\nmeasure Sheet1!$C$5 Area\n");
    for (const QPointF& p : wall)
        script += QStringLiteral("click-drawing %1 %2\n").arg(p.x()).arg(p.y());
    // The plan's own blue lines would pass for takeoff ink: it is left off the page.
    script += QStringLiteral("action actClose\nmeasure Sheet1!$C$6 SecLen\nexpect 1 30.3333333333333\n"
                             "invoke Print_Initiate\ninvoke Print_Setup\n"
                             "print-cell Sheet1!$C$5\nprint-cell Sheet1!$C$6\npush btnOK\n"
                             "action sbDrawing\naction sbPDF\nfile %1\naction sbClose\n"
                             "invoke digitize_Print\nexpect 1\n")
                  .arg(pdf);
    QString out;
    ASSERT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
    const QByteArray bytes = test::readFile(pdf);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(out);
    const QString text = PdfPageText(bytes, 1);
    for (const char* expected : { "Print Scale: 1/8\"", "30.33", "440.88" })
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(text);

    // At 300 dpi the frame is the sheet inside half-inch margins; its last inch is the title block.
    const QImage page = exportedPage(bytes, QStringLiteral("host/print_label_at_the_frame.png"), 300);
    ASSERT_FALSE(page.isNull());
    const QRect sheet(QPoint(151, 151), QPoint(2398, 2848));
    // Every takeoff and label is inked inside the frame.
    int outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            outside += isTakeoffInk(page.pixel(x, y)) && !sheet.contains(x, y);
    EXPECT_EQ(outside, 0);
    // The wall's label is written whole across the wall, a little off its middle.
    int wallX = 0;
    int most = 0;
    for (int x = sheet.left(); x < sheet.left() + 300; ++x) {
        int n = 0;
        for (int y = sheet.top(); y <= sheet.bottom(); ++y)
            n += isTakeoffInk(page.pixel(x, y));
        if (n > most) {
            most = n;
            wallX = x;
        }
    }
    int top = page.height();
    int bottom = 0;
    for (int y = 0; y < page.height(); ++y) {
        if (isTakeoffInk(page.pixel(wallX, y))) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The section's 30 1/3 feet at 1/8" = 1'-0".
    ASSERT_NEAR((bottom - top) / 300.0, 30.3333333333333 * 12 / 96, 0.02);
    const int middle = (top + bottom) / 2;
    const auto labelInk = [&](int x) {
        for (int y = middle - 12; y <= middle + 12; ++y)
            if (isTakeoffInk(page.pixel(x, y)))
                return true;
        return false;
    };
    const auto end = [&](int Step) {
        int last = wallX;
        for (int x = wallX; x >= 0 && x < page.width() && std::abs(x - last) <= 20; x += Step)
            if (labelInk(x))
                last = x;
        return last;
    };
    const int left = end(-1);
    const int right = end(1);
    // "30.33" is about 26 points wide.
    EXPECT_GT(right - left, 90);
    EXPECT_LT(left, wallX);
    EXPECT_GT(right, wallX);
    EXPECT_GT(left, sheet.left()) << left;
}

TEST(HostProgram, SetupsDefaultsAreForNewProjectsAndLeaveTheOpenOneAsItIs)
{
    test::ScopedDataHome home;
    const QString ini = QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    // Setup's defaults: metric, "Project:", rounding to 50 cm, dual scales in use.
    test::writeFile(ini, "[Main]\r\nDefault Units=2\r\nDefault Length Rounding=2\r\nDefault Use Dual Scale=1\r\n");
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan), out))
        << qPrintable(out);
    // An imperial project with a caption typed in the manager.
    TZorvexWorkbook imperial = TZorvexWorkbook::load(book);
    QStringList paths, drawings;
    TZorvexWorkbook::projectLines(imperial.Project, paths, drawings);
    QString header = TZorvexWorkbook::projectHeader(imperial.Project);
    for (const auto& [key, value] : { std::pair { "ProjectUnits", "1" }, { "PrintCaption1", "Job No:" },
             { "DefaultLengthRounding", "0" }, { "DefaultUseDualScale", "0" } })
        header = TZorvexWorkbook::withHeaderValue(header, QLatin1String(key), QLatin1String(value));
    imperial.Project = TZorvexWorkbook::composeProject(header, paths, drawings);
    imperial.save(book);
    const auto storedHeader = [&] { return TZorvexWorkbook::projectHeader(TZorvexWorkbook::load(book).Project); };

    // Setup OK, then the project saved: its header is as it was, and a new cell's scale dialog
    // still proposes feet.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\npush btnOK\ninvoke digitize_Setup\nexpect 1\ncell Sheet1!$C$5\nsave\n"
                             "push btnOK\nscale Sheet1!$C$5\nexpect 1\ninvoke Units\nexpect 1\n")
                  .arg(book),
        out))
        << qPrintable(out);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Main"), QStringLiteral("Default Units"), QString()),
        QStringLiteral("2"));
    const QString after = storedHeader();
    for (const char* line : { "ProjectUnits=1\r\n", "PrintCaption1=Job No:\r\n", "DefaultLengthRounding=0\r\n",
             "DefaultUseDualScale=0\r\n" })
        EXPECT_TRUE(after.contains(QLatin1String(line))) << line << qPrintable(after);

    // A fresh host reads it so; a new project there takes Setup's defaults.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\npush btnOK\ninvoke digitize_Setup\nexpect 1\n"
                             "push btnOK\nscale Sheet1!$C$6\nexpect 1\ninvoke Units\nexpect 1\n"
                             "invoke NewProject\nsave\n")
                  .arg(book),
        out))
        << qPrintable(out);
    const QString fresh = storedHeader();
    for (const char* line : { "ProjectUnits=2\r\n", "PrintCaption1=Project:\r\n", "DefaultLengthRounding=2\r\n",
             "DefaultUseDualScale=1\r\n" })
        EXPECT_TRUE(fresh.contains(QLatin1String(line))) << line << qPrintable(fresh);
}

TEST(HostProgram, TheManagerWorkedThroughItsWindowAndTheWorkbookSavedAgainByAFreshHost)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    // A measured cell on each drawing, then the scan described and the PDF hidden in the manager.
    ASSERT_TRUE(runScript(home.path(),
        twoDrawings(book)
            + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n") + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 24\n"
                             "cell Sheet1!$C$7\nput VisibleDrawingIndex i:1\n"
                             "answer 1 Set Scale\nchoose cmbScale 1/4\"\npush btnOK\n")
            + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$7 ContLen\nexpect 1 4.16666666666667\n"
                             "tab pager 1\nrow lbDrawings 0\ntype edDescription Ground floor scan\n"
                             "row lbDrawings 1\npush cbHidden\nrow lbDrawings 0\naction actOK\n"
                             "invoke digitize_ManageDrawings b:1\nexpect True\n"
                             "invoke VisibleDrawingCount\nexpect 1\ninvoke Hidden i:1\nexpect True\n"
                             "invoke Hidden i:0\nexpect False\n"
                             "invoke VisibleDescription i:0\nexpect Ground floor scan\n"
                             "# the header names the current cell's drawing\ncell Sheet1!$C$5\nsave\n"),
        out))
        << qPrintable(out);
    const QByteArray first = test::readFile(book);
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    EXPECT_TRUE(saved.Project.contains(QLatin1String("Ground floor scan"))) << qPrintable(saved.Project);
    EXPECT_EQ(saved.Cells.size(), 2u);

    // Reopened and saved by a fresh host: the same bytes.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ninvoke VisibleDrawingCount\nexpect 1\ncell Sheet1!$C$5\nsave\n").arg(book),
        out))
        << qPrintable(out);
    EXPECT_EQ(test::readFile(book), first);
}

TEST(HostProgram, AnArrowAndARectanglePlacedInTheManagerAreKeptByTheWorkbookAndAFreshHost)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    // Presses at points of the manager's window that lie on its viewer: two and End for the
    // arrow, three for the rectangle, each after its style dialog is answered OK.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("new-workbook %1 %2 200\n")
                  .arg(book, test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")))
            + QStringLiteral("tab pager 1\nrow lbDrawings 0\naction actAddArrow\nok\n"
                             "click 640 300\nclick 760 360\naction actClose\n"
                             "action actAddHighlightRectangle\nok\nclick 620 420\nclick 740 420\nclick 740 480\n"
                             "action actOK\ninvoke digitize_ManageDrawings b:1\nexpect True\nsave\n"),
        out))
        << qPrintable(out);
    const QByteArray first = test::readFile(book);
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    ASSERT_EQ(saved.Annotations.size(), 1);
    const QStringList lines = saved.Annotations[0].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const auto count = [&lines](const char* Code) {
        return lines.filter(QRegularExpression(QLatin1String("^") + QLatin1String(Code) + QLatin1String(","))).size();
    };
    EXPECT_EQ(count("28"), 1) << qPrintable(saved.Annotations[0]); // the arrow's first point
    EXPECT_EQ(count("29"), 1) << qPrintable(saved.Annotations[0]); // its head
    EXPECT_EQ(count("11"), 1) << qPrintable(saved.Annotations[0]); // the rectangle
    // The project text keeps one line per drawing.
    EXPECT_FALSE(saved.Project.contains(QLatin1String("\r\n28,")));

    // A fresh host gives them back to the control: the manager offers them for selection, and the
    // workbook saved again is the same.
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ntab pager 1\nrow lbDrawings 0\naction actSelectObject\naction actCancel\n"
                             "invoke digitize_ManageDrawings b:1\nexpect False\n"
                             "# the header names the current cell's drawing\ncell Sheet1!$C$5\nsave\n")
                  .arg(book),
        out))
        << qPrintable(out);
    EXPECT_EQ(test::readFile(book), first);
}

TEST(HostProgram, CancellingTheManagerAfterAScaleAndADescriptionKeepsTheProject)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), twoDrawings(book) + QStringLiteral("save\n"), out)) << qPrintable(out);
    const QByteArray before = test::readFile(book);
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\n"
                             "tab pager 1\nrow lbDrawings 0\naction actScaleDrawing\n"
                             "choose cmbScale 1/4\"\npush btnOK\n"
                             "type edDescription changed\naction actCancel\n"
                             "invoke digitize_ManageDrawings b:1\nexpect False\nsave\n")
                  .arg(book),
        out))
        << qPrintable(out);
    EXPECT_EQ(test::readFile(book), before);
}

TEST(HostProgram, AScaleSetInTheManagerAfterACancelledOneIsStoredInTheDrawingsEntry)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), twoDrawings(book) + QStringLiteral("save\n"), out)) << qPrintable(out);
    QStringList paths;
    QStringList before;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, before);
    ASSERT_EQ(before.size(), 2);
    const QString managerScale = QStringLiteral("tab pager 1\nrow lbDrawings 0\naction actScaleDrawing\n"
                                                "choose cmbScale 1/4\"\npush btnOK\n");
    // The first session is cancelled; the second sets the same scale again and closes with OK.
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("workbook %1\n").arg(book) + managerScale
            + QStringLiteral("action actCancel\ninvoke digitize_ManageDrawings b:1\nexpect False\n") + managerScale
            + QStringLiteral("type edDescription Ground floor\naction actOK\n"
                             "invoke digitize_ManageDrawings b:1\nexpect True\nsave\n"),
        out))
        << qPrintable(out);
    QStringList after;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, after);
    ASSERT_EQ(after.size(), 2);
    const struct {
        int field;
        const char* value;
    } stored[] = { { 8, "1/4\"" }, { 9, "48" }, { 31, "Ground floor" }, { 35, "1/4\"" } };
    for (const auto& f : stored)
        EXPECT_EQ(DrawingEntryField(after[0], f.field), QString::fromUtf8(f.value))
            << f.field << " in " << qPrintable(after[0]);
    // A drawing without dual scale takes the vertical scale text but keeps its vertical factor: the
    // digitizer interface sets that factor only under dual scale.
    EXPECT_EQ(DrawingEntryField(after[0], 36).toDouble(), DrawingEntryField(before[0], 36).toDouble())
        << qPrintable(after[0]);
    EXPECT_EQ(after[1], before[1]);
}

namespace {

// A sheet that shows how it was turned: white, 300 by 200 pixels at 200 dpi, with a black block in
// its top left corner.
QString cornerSheet(const QString& Folder, const QString& Name)
{
    QImage sheet(300, 200, QImage::Format_Grayscale8);
    sheet.fill(255);
    for (int y = 0; y < 40; ++y)
        std::fill_n(sheet.scanLine(y), 60, uchar(0));
    sheet.setDotsPerMeterX(qRound(200 / 0.0254));
    sheet.setDotsPerMeterY(qRound(200 / 0.0254));
    const QString file = QDir(Folder).filePath(Name);
    EXPECT_TRUE(sheet.save(file, "PNG"));
    return file;
}

// The corners of an image that are black: top left, top right, bottom right, bottom left.
QString blackCorners(const QImage& Image)
{
    QString corners;
    const int r = Image.width() - 10;
    const int b = Image.height() - 10;
    for (const QPoint at : { QPoint(10, 10), QPoint(r, 10), QPoint(r, b), QPoint(10, b) })
        corners += qGray(Image.pixel(at)) < 128 ? u'X' : u'.';
    return corners;
}

// The manager's session on drawing 0: Rotate... a quarter turn clockwise, then Exit (OK), the
// offer to save answered with Answer (6 yes, 7 no) and the save dialog with Png.
QString turnedInTheManager(int Answer, const QString& Png)
{
    return QStringLiteral("tab pager 1\nrow lbDrawings 0\naction actRotateDrawing\naction actRotCW90\naction actClose\n"
                          "action actOK\nanswer %1 \"Save Drawing Changes\"\n%2"
                          "invoke digitize_ManageDrawings b:1\nexpect True\nsave\n")
        .arg(Answer)
        .arg(Answer == 6 ? QStringLiteral("file %1\n").arg(Png) : QString());
}

} // namespace

TEST(HostProgram, ARasterTurnedInTheManagerIsSavedTurnedAndItsEntryFollows)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString sheet = cornerSheet(home.path(), QStringLiteral("sheet.png"));
    const QString png = QDir(home.path()).filePath(QStringLiteral("turned.png"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, sheet) + turnedInTheManager(6, png), out))
        << qPrintable(out);
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull()) << qPrintable(out);
    // A quarter turn clockwise takes the top left corner to the top right.
    EXPECT_EQ(saved.size(), QSize(200, 300));
    EXPECT_EQ(blackCorners(saved), QStringLiteral(".X.."));
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 1);
    EXPECT_TRUE(drawings[0].startsWith(QLatin1String("turned.png,1,"))) << qPrintable(drawings[0]);
    for (const auto& [field, value] : { std::pair { 4, "200" }, { 5, "300" }, { 6, "0" } })
        EXPECT_EQ(DrawingEntryField(drawings[0], field), QLatin1String(value))
            << field << " of " << qPrintable(drawings[0]);
}

TEST(HostProgram, ARasterLeftTurnedIsTurnedOnFromWhereItStands)
{
    // The first session keeps the turn in the entry only; the next turns the sheet a quarter more.
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString sheet = cornerSheet(home.path(), QStringLiteral("sheet.png"));
    const QString png = QDir(home.path()).filePath(QStringLiteral("turned.png"));
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, sheet) + turnedInTheManager(7, png), out))
        << qPrintable(out);
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 1);
    EXPECT_TRUE(drawings[0].startsWith(QLatin1String("sheet.png,"))) << qPrintable(drawings[0]);
    EXPECT_EQ(DrawingEntryField(drawings[0], 6), QStringLiteral("-9000")) << qPrintable(drawings[0]);
    EXPECT_FALSE(QFileInfo::exists(png));

    ASSERT_TRUE(
        runScript(home.path(), opening() + QStringLiteral("workbook %1\n").arg(book) + turnedInTheManager(6, png), out))
        << qPrintable(out);
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull()) << qPrintable(out);
    EXPECT_EQ(saved.size(), QSize(300, 200));
    EXPECT_EQ(blackCorners(saved), QStringLiteral("..X."));
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    ASSERT_EQ(drawings.size(), 1);
    EXPECT_TRUE(drawings[0].startsWith(QLatin1String("turned.png,1,"))) << qPrintable(drawings[0]);
    for (const auto& [field, value] : { std::pair { 4, "300" }, { 5, "200" }, { 6, "0" } })
        EXPECT_EQ(DrawingEntryField(drawings[0], field), QLatin1String(value))
            << field << " of " << qPrintable(drawings[0]);
}

namespace {

double pathLength(const std::vector<QPointF>& Points)
{
    double length = 0;
    for (std::size_t i = 1; i < Points.size(); ++i)
        length += std::hypot(Points[i].x() - Points[i - 1].x(), Points[i].y() - Points[i - 1].y());
    return length;
}

double polygonArea(const std::vector<QPointF>& Points)
{
    double twice = 0;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const QPointF& a = Points[i];
        const QPointF& b = Points[(i + 1) % Points.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twice) / 2;
}

// The answer to the scale the first takeoff on a drawing asks for: 1/4" = 1'-0".
const QString quarterInchScale = QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/4\"\npush btnOK\n");

// A length along Path into Sheet1!$C$5 and an area of Shape into Sheet1!$C$6 on the workbook's
// drawing, whose scale is set; each point times Scale is a drawing point.
QString lengthAndArea(const std::vector<QPointF>& Path, const std::vector<QPointF>& Shape, double Scale)
{
    return clicksAt(Path, Scale) + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\n")
        + clicksAt(Shape, Scale)
        + QStringLiteral("action actCloseArea_EndLine\naction actClose\nmeasure Sheet1!$C$6 Area\n");
}

// The quantities the workbook stored for the length and the area.
void expectLengthAndArea(const QString& Book, double Feet, double SquareFeet)
{
    const TZorvexWorkbook saved = TZorvexWorkbook::load(Book);
    ASSERT_EQ(saved.Cells.count(QStringLiteral("Sheet1!$C$5")), 1u);
    ASSERT_EQ(saved.Cells.count(QStringLiteral("Sheet1!$C$6")), 1u);
    EXPECT_NEAR(saved.Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, Feet, Feet * 1e-9);
    EXPECT_NEAR(saved.Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, SquareFeet, SquareFeet * 1e-9);
}

} // namespace

TEST(HostProgram, MeasuresALengthAndAnAreaOnAPdfPageInItsUserUnits)
{
    // A path and a shape in the page's user units (1/72 inch) on the flange's A3 page of 1191 by
    // 842. At 1/4" = 1'-0" a user unit is 48/72 inch: 1/18 foot.
    const std::vector<QPointF> path {{150, 120}, {600, 120}, {600, 420}, {930, 641}};
    const std::vector<QPointF> shape {{200, 150}, {700, 150}, {700, 500}, {451, 700}, {200, 500}};
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString pdf = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    // The control opens a page at a resolution of its choosing and keeps it in the drawing's entry:
    // a first, cancelled takeoff sets the scale and opens the page, and saving stores the entry.
    QString out;
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2\n").arg(book, pdf) + quarterInchScale
            + QStringLiteral("action actCancel\nmeasure Sheet1!$C$5 ContLen\nexpect 2 0\nsave\n"),
        out))
        << qPrintable(out);
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(TZorvexWorkbook::load(book).Project, paths, drawings);
    const double dpi = DrawingEntryField(drawings.value(0), 2).toDouble();
    ASSERT_GT(dpi, 0) << qPrintable(drawings.value(0));

    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("workbook %1\n").arg(book) + lengthAndArea(path, shape, dpi / 72), out))
        << qPrintable(out);
    expectLengthAndArea(book, pathLength(path) / 18, polygonArea(shape) / (18 * 18));
}

TEST(HostProgram, MeasuresALengthAndAnAreaOnARasterAtItsOwnResolution)
{
    // Pixels of the 300 dpi scan of the adapter plate; its resolution as the file gives it.
    const QString scan = test::corpusPath(QStringLiteral("raster/edocr2_Adapterplatte_300dpi.jpg"));
    const double dpi = QImage(scan).dotsPerMeterX() * 0.0254;
    ASSERT_NEAR(dpi, 300, 0.5);
    const std::vector<QPointF> path {{1000, 800}, {2500, 800}, {2500, 1700}, {3700, 2600}};
    const std::vector<QPointF> shape {{1200, 900}, {3000, 900}, {3000, 2100}, {2100, 2900}, {1200, 2100}};
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    // The workbook's entry says 200 dpi; the control takes the file's own resolution.
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, scan) + quarterInchScale
            + lengthAndArea(path, shape, 1),
        out))
        << qPrintable(out);
    // At 1/4" = 1'-0" an inch of paper is four feet.
    const double feetPerPixel = 4 / std::round(dpi);
    expectLengthAndArea(book, pathLength(path) * feetPerPixel, polygonArea(shape) * feetPerPixel * feetPerPixel);
}

TEST(HostProgram, MeasuresALengthAndAnAreaOnACadDrawingAtItsEntitiesPoints)
{
    // The bath plan's outer walls, read from the file: the lines of model space whose ends both lie
    // on the edge of everything drawn, one running on from the other. The length follows three of
    // them and the area is what all four enclose. Their ends fall between screen pixels: the
    // window's entity snap takes each click to the end.
    const QString dxf = test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"));
    const cad::CadDocument doc = cad::readDxf(test::readFile(dxf));
    const int model = doc.modelLayout();
    ASSERT_GE(model, 0);
    const cad::CadBox box = doc.extents(model);
    const auto onEdge = [&](const cad::CadVertex& v) {
        return v.x == box.minX || v.x == box.maxX || v.y == box.minY || v.y == box.maxY;
    };
    std::vector<std::pair<QPointF, QPointF>> walls;
    for (const cad::CadEntity& e : doc.blocks[size_t(doc.layouts[size_t(model)].block)].entities) {
        if (e.kind == cad::CadEntityKind::Line && onEdge(e.points[0]) && onEdge(e.points[1]))
            walls.emplace_back(QPointF(e.points[0].x, e.points[0].y), QPointF(e.points[1].x, e.points[1].y));
    }
    ASSERT_EQ(walls.size(), 4u);
    std::vector<QPointF> corners;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        ASSERT_EQ(walls[i].second, walls[(i + 1) % walls.size()].first);
        corners.push_back(walls[i].first);
    }
    const std::vector<QPointF> path(corners.begin(), corners.end());
    const double units = pathLength(path);
    const double enclosed = polygonArea(corners);

    const struct {
        const char* unit;
        const char* choice;
        double perUnit; // feet or metres
        double tolerance;
    } cases[] = {
        {"inch", "choose cmbScale inch\n", 1.0 / 12, 1e-12},
        // The metric factor carries the product's own feet to the metre (3.280833), a little
        // short of the true one.
        {"millimeter", "push rbMetric\nchoose cmbScale millimeter\n", 0.001, 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QString out;
        ASSERT_TRUE(runScript(home.path(),
            opening() + QStringLiteral("new-workbook %1 %2 200\nanswer 1 Set Scale\n").arg(book, dxf)
                + QLatin1String(c.choice) + QStringLiteral("push btnOK\n") + lengthAndArea(path, corners, 1),
            out))
            << qPrintable(out);
        const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
        ASSERT_EQ(saved.Cells.count(QStringLiteral("Sheet1!$C$5")), 1u);
        ASSERT_EQ(saved.Cells.count(QStringLiteral("Sheet1!$C$6")), 1u);
        const double length = units * c.perUnit;
        const double area = enclosed * c.perUnit * c.perUnit;
        EXPECT_NEAR(saved.Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, length, length * c.tolerance);
        EXPECT_NEAR(saved.Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, area, area * c.tolerance);
    }
}

TEST(HostProgram, ARunCancelledOrDiscardedAtTheCloseBoxLeavesNothingForTheCellsNextRun)
{
    // Three points of each drawing: pixels of the scan at 1/8" = 1'-0" (0.04 foot each), and
    // corners of the bath plan's walls in its default unit, the foot (the entity snap holds them).
    // A run that is not kept places A and B; a kept count is A, a kept length runs from B to C and
    // a kept area is the triangle A, B, C.
    const struct {
        QString drawing;
        QString scale;
        QPointF a, b, c;
        double feet; // per drawing unit
    } drawings[] = {
        { test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")),
            QStringLiteral("choose cmbScale 1/8\"\npush btnOK\n"), { 400, 400 }, { 800, 400 }, { 800, 600 }, 0.04 },
        { test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf")), QStringLiteral("push btnOK\n"),
            { 1000, 0 }, { 2700, 0 }, { 2700, -725 }, 1 },
    };
    struct Kind {
        const char* name; // the command's
        const char* type; // the cell's
        const char* closing;
    };
    const Kind count { "Count", "Count", "action actClose\n" };
    const Kind length { "ContLen", "Cont. Ln.", "action actClose\n" };
    const Kind area { "Area", "Area", "action actCloseArea_EndLine\naction actClose\n" };
    const struct {
        const char* name;
        const char* steps;
    } ways[] = {
        { "Exit (Cancel)", "action actCancel\n" },
        { "close box answered No", "close\nanswer 7 Close Takeoff Window\n" },
    };
    struct Row {
        QString cell;
        Kind cancelled;
        Kind kept;
        int way;
        bool stored; // the cell holds its kept run before the run that is not kept
    };
    std::vector<Row> rows;
    for (const bool stored : { false, true }) {
        for (int way = 0; way < 2; ++way) {
            for (const Kind& kind : { count, length, area })
                rows.push_back({ QStringLiteral("Sheet1!$C$%1").arg(rows.size() + 5), kind, kind, way, stored });
        }
    }
    // A count not kept, then a length: nothing asks about a count.
    rows.push_back({ QStringLiteral("Sheet1!$C$%1").arg(rows.size() + 5), count, length, 0, false });
    const QString question = QStringLiteral("message Close Takeoff Window: ");

    for (const auto& d : drawings) {
        SCOPED_TRACE(qPrintable(QFileInfo(d.drawing).fileName()));
        // The points of a kept run, its clicks and its quantity.
        const auto keptPoints = [&](const Kind& K) {
            if (QLatin1String(K.name) == QLatin1String("Count"))
                return std::vector<QPointF> { d.a };
            if (QLatin1String(K.name) == QLatin1String("ContLen"))
                return std::vector<QPointF> { d.b, d.c };
            return std::vector<QPointF> { d.a, d.b, d.c };
        };
        const auto keptRun = [&](const Kind& K) { return clicksAt(keptPoints(K), 1) + QLatin1String(K.closing); };
        const auto keptQuantity = [&](const Kind& K) {
            const std::vector<QPointF> points = keptPoints(K);
            if (points.size() == 1)
                return 1.0;
            if (points.size() == 2)
                return pathLength(points) * d.feet;
            return polygonArea(points) * d.feet * d.feet;
        };
        // The stored point lines' coordinates: an area's run closes on its first point.
        const auto keptLines = [&](const Kind& K) {
            std::vector<QPointF> points = keptPoints(K);
            if (points.size() > 2)
                points.push_back(points.front());
            QStringList lines;
            for (const QPointF& p : points)
                lines << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
            return lines;
        };

        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QString script = opening() + QStringLiteral("new-workbook %1 %2 200\n").arg(book, d.drawing) + d.scale
            + QStringLiteral("scale Sheet1!$B$1\nexpect 1\n");
        for (const Row& r : rows) {
            if (r.stored)
                script += keptRun(r.kept) + QStringLiteral("measure %1 %2\n").arg(r.cell, QLatin1String(r.kept.name));
        }
        QString out;
        ASSERT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
        const TZorvexWorkbook before = TZorvexWorkbook::load(book);

        // A fresh host: every run not kept first, then each cell's next run (a stored cell's with
        // no new point), so that the host comes back to each cell from another.
        script = opening() + QStringLiteral("workbook %1\n").arg(book);
        for (const Row& r : rows) {
            script += clicksAt({ d.a, d.b }, 1) + QLatin1String(ways[r.way].steps)
                + QStringLiteral("measure %1 %2\nexpect 2 0\n").arg(r.cell, QLatin1String(r.cancelled.name));
        }
        for (const Row& r : rows) {
            script += (r.stored ? QStringLiteral("action actClose\n") : keptRun(r.kept))
                + QStringLiteral("measure %1 %2\n").arg(r.cell, QLatin1String(r.kept.name));
        }
        ASSERT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
        EXPECT_EQ(out.count(question), std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.way == 1; }))
            << qPrintable(out);

        const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
        for (const Row& r : rows) {
            SCOPED_TRACE(qPrintable(r.cell + u' ' + QLatin1String(r.cancelled.name) + u' '
                + QLatin1String(ways[r.way].name) + (r.stored ? QStringLiteral(", stored") : QString())));
            ASSERT_EQ(saved.Cells.count(r.cell), 1u);
            const TZorvexWorkbookCell& cell = saved.Cells.at(r.cell);
            if (r.stored) {
                const TZorvexWorkbookCell& was = before.Cells.at(r.cell);
                EXPECT_EQ(cell.Text, was.Text);
                EXPECT_EQ(cell.Quantity, was.Quantity);
            } else {
                QStringList points = storedPoints(cell);
                for (QString& p : points)
                    p = p.section(u',', 2, 3);
                EXPECT_EQ(points, keptLines(r.kept));
            }
            EXPECT_EQ(cell.Kind, QLatin1String(r.kept.type));
            const double quantity = keptQuantity(r.kept);
            EXPECT_NEAR(cell.Quantity, quantity, quantity * 1e-9);
        }
    }
}

namespace {

// Field No of the stored entry line of File in the project text (the fields after "=" count from 1).
QString entryField(const QString& Project, const QString& File, int No)
{
    for (const QString& line : Project.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(File + u','))
            return line.section(u'=', 1).split(u',').value(No - 1);
    }
    return QString();
}

} // namespace

TEST(HostProgram, ACadCellMeasuredInAnEarlierSessionGoesOnInANewHost)
{
    // The bath plan's top wall from its outer corner is 1700 inches, its right wall 725.
    const QString dxf = test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf"));
    const QString scan = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString topWall = QStringLiteral("click-drawing 1000 0\nclick-drawing 2700 0\n");
    const QString rightWall = QStringLiteral("click-drawing 2700 0\nclick-drawing 2700 -725\n");
    const struct {
        const char* name;
        bool withScan; // the scan is drawing 0 and its cell is taken first in each session
    } cases[] = { { "the plan alone", false }, { "after a raster cell", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedDataHome home;
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QString first = opening();
        if (c.withScan) {
            first += QStringLiteral("new-workbook %1 %2 200 %3\n").arg(book, scan, dxf)
                + QStringLiteral("answer 1 Set Scale\nchoose cmbScale 1/8\"\npush btnOK\n") + lengthClicks
                + QStringLiteral("action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 24\n"
                                 "cell Sheet1!$C$6\nput VisibleDrawingIndex i:1\n");
        } else {
            first += QStringLiteral("new-workbook %1 %2 200\ncell Sheet1!$C$6\n").arg(book, dxf);
        }
        first += QStringLiteral("answer 1 Set Scale\nchoose cmbScale inch\npush btnOK\n") + topWall
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$6 ContLen\nexpect 1 141.666666666667\nsave\n");
        QString out;
        ASSERT_TRUE(runScript(home.path(), first, out)) << qPrintable(out);
        // The plan's entry keeps the view it was measured in.
        const QString zoom
            = entryField(TZorvexWorkbook::load(book).Project, QStringLiteral("qcad_bath-plan_ac2010.dxf"), 23);
        ASSERT_FALSE(zoom.isEmpty());
        EXPECT_NE(zoom, QStringLiteral("-1"));

        // A new host reopens the workbook and goes on with the cells: no message, result 1.
        QString next = opening() + QStringLiteral("workbook %1\n").arg(book);
        if (c.withScan)
            next += QStringLiteral("cell Sheet1!$C$5\nclick-drawing 400 600\nclick-drawing 800 600\n"
                                   "action actClose\nmeasure Sheet1!$C$5 ContLen\nexpect 1 40\n");
        next += QStringLiteral("cell Sheet1!$C$6\n") + rightWall
            + QStringLiteral("action actClose\nmeasure Sheet1!$C$6 ContLen\nexpect 1 202.083333333333\nsave\n");
        ASSERT_TRUE(runScript(home.path(), next, out)) << qPrintable(out);
        EXPECT_FALSE(out.contains(QLatin1String("message "))) << qPrintable(out);
        EXPECT_NEAR(TZorvexWorkbook::load(book).Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, 2425.0 / 12, 1e-9);
    }
}

TEST(HostProgram, ADrawingThatCannotBeReadIsRefusedWithItsReasonBeforeAnythingIsAsked)
{
    test::ScopedDataHome home;
    // A PDF cut off half way, a TIFF whose only page claims 100000 by 100000 grey pixels, and a
    // ".dxf" of plain words.
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("cut.pdf"));
    const QByteArray whole = test::readFile(test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")));
    test::writeFile(pdf, whole.left(whole.size() / 2));
    const QString tif = QDir(home.path()).filePath(QStringLiteral("huge.tif"));
    {
        QByteArray bytes("II*\0\x08\0\0\0", 8);
        const auto put = [&](quint32 v, int size) {
            for (int i = 0; i < size; ++i)
                bytes.append(char(v >> (8 * i) & 0xFF));
        };
        // Width and height, 8 bits, no compression, black is zero, one sample, all rows in one strip
        // of 16 bytes right after the directory. Type 3 is a short, 4 a long.
        const struct {
            int tag, type;
            quint32 value;
        } tags[] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 122},
            {277, 3, 1}, {278, 4, 100000}, {279, 4, 16}};
        put(quint32(std::size(tags)), 2);
        for (const auto& t : tags) {
            put(quint32(t.tag), 2);
            put(quint32(t.type), 2);
            put(1, 4);
            put(t.value, 4);
        }
        put(0, 4);
        bytes.append(16, '\0');
        test::writeFile(tif, bytes);
    }
    const QString dxf = QDir(home.path()).filePath(QStringLiteral("words.dxf"));
    test::writeFile(dxf, "This is no drawing,\nonly a few words.\n");

    const struct {
        QString drawing;
        const char* title;
        QStringList says;
    } cases[] = {
        {pdf, "PDF Error", {"damaged"}},
        {tif, "Error Opening Drawing", {"opening the drawing file", tif, "No memory"}},
        {dxf, "Open Drawing", {"Unable to Load Drawing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QFileInfo(c.drawing).fileName()));
        const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
        QFile::remove(book);
        // Only the refusal may come up: a step for a window of its title is dropped by any other
        // window, which is then left unanswered and fails the script. Measuring and scaling alike.
        QString out;
        EXPECT_TRUE(runScript(home.path(),
            opening()
                + QStringLiteral("new-workbook %1 %2 200\nanswer 1 \"%3\"\nmeasure Sheet1!$C$5 ContLen\nexpect 3 0\n"
                                 "answer 1 \"%3\"\ninvoke digitize_Scale\nexpect 3\n")
                      .arg(book, c.drawing, QLatin1String(c.title)),
            out))
            << qPrintable(out);
        // Once for each command, before its result; a text of several lines goes on indented.
        ASSERT_EQ(out.count(QRegularExpression(QStringLiteral("(^|\n)message "))), 2) << qPrintable(out);
        const qsizetype from = out.indexOf(QLatin1String("message "));
        const QString shown = out.mid(from, out.indexOf(QLatin1String("\nmeasure "), from) - from);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("message %1: ").arg(QLatin1String(c.title)))) << qPrintable(shown);
        for (const QString& part : c.says)
            EXPECT_TRUE(shown.contains(part)) << qPrintable(part + QStringLiteral(" in ") + shown);
    }
}

TEST(HostProgram, RegistersAndTakesOffWithoutADisplayButTheDemoNeedsOne)
{
    test::ScopedDataHome home;
    int code = -1;
    QString out = runHost({QStringLiteral("--register"), controlLibrary()}, home.path(), code, Screen::None);
    ASSERT_EQ(code, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("registered "))) << qPrintable(out);

    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    const QString script = QDir(home.path()).filePath(QStringLiteral("script.txt"));
    test::writeFile(script, measuredScan(book).toUtf8());
    out = runHost({QStringLiteral("--script"), script}, home.path(), code, Screen::None);
    EXPECT_EQ(code, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("script passed"))) << qPrintable(out);

    const QString demoBook = QDir(home.path()).filePath(QStringLiteral("demo.zxwb"));
    out = runHost({QStringLiteral("--demo"), test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")),
                      demoBook},
        home.path(), code, Screen::None);
    EXPECT_EQ(code, 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("needs a display"))) << qPrintable(out);
    EXPECT_FALSE(QFileInfo::exists(demoBook));
}

TEST(HostProgram, AFirstStartFindsTheInstalledStyleSetAndKeepsAPersonsOwn)
{
    test::ScopedDataHome home;
    const QByteArray shipped = test::readFile(test::sourcePath(QStringLiteral("share/StyleSets.ini")));
    // The style set is installed beside the control, where the control looks for it.
    EXPECT_EQ(test::readFile(QFileInfo(controlLibrary()).absolutePath() + QStringLiteral("/StyleSets.ini")), shipped);

    // No window at the first start (an unanswered one fails the script), and the shared style file
    // is the installed one, which the style-set reader takes as the default set.
    QString out;
    ASSERT_TRUE(runScript(home.path(), opening(), out)) << qPrintable(out);
    const QString shared = QDir(home.path()).filePath(QStringLiteral("Kelvane/Public/Kelvane/Zorvex/StyleSets.ini"));
    EXPECT_EQ(test::readFile(shared), shipped);
    TKroCustomStyleSet set;
    set.StyleFile = shared;
    set.LoadStyleSets();
    EXPECT_EQ(set.SetList.Lines, QStringList({QStringLiteral("[Default]=0"), QStringLiteral("  Default=0,0,0,1,2,1")}));

    // A style set of the person's own is never written over.
    const QByteArray own("[Mine]=0\r\n  Walls=255,0,0,2,5,1\r\n");
    test::writeFile(shared, own);
    ASSERT_TRUE(runScript(home.path(), opening(), out)) << qPrintable(out);
    EXPECT_EQ(test::readFile(shared), own);
}

TEST(HostProgram, ADamagedWorkbookIsRefusedByTheDemoAndAScriptAndKeepsItsBytes)
{
    test::ScopedDataHome home;
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    const QString book = QDir(home.path()).filePath(QStringLiteral("book.zxwb"));
    const QByteArray whole = sampleBook(3, QStringLiteral("A")).toBytes();
    const struct {
        const char* what;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2), "damaged at character"},
        {"another format", R"({"format":"zorvex-workbook/2","project":""})", "not a Zorvex workbook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(book, c.bytes);
        int code = -1;
        QString out = runHost({QStringLiteral("--demo"), drawing, book}, home.path(), code);
        EXPECT_EQ(code, 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String(c.why))) << qPrintable(out);
        EXPECT_EQ(test::readFile(book), c.bytes);

        EXPECT_FALSE(runScript(home.path(), opening() + QStringLiteral("workbook %1 %2\n").arg(book, drawing), out));
        EXPECT_TRUE(out.contains(QLatin1String(c.why))) << qPrintable(out);
        EXPECT_EQ(test::readFile(book), c.bytes);
    }
}

TEST(HostProgram, AWorkbookOfAnotherDrawingKeepsEveryCellAndGainsTheDrawing)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    const TZorvexWorkbook before = TZorvexWorkbook::load(book);

    // Made ready for the flange PDF, as the demo does: the PDF is drawing 1, a new cell goes on it,
    // and the scan's cells come back from the control byte for byte.
    const QString pdf = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1 %2\n"
                             "cell Sheet1!$C$9\ninvoke VisibleDrawingIndex\nexpect 1\n"
                             "invoke DrawingCount\nexpect 2\n"
                             "invoke VisibleDrawingName i:0\nexpect pillow_pport_g4_scan_2548x3296.tif, Page 0\n"
                             "invoke VisibleDrawingName i:1\nexpect qcad_flange_A3.pdf, Page 1\n"
                             "cell Sheet1!$C$5\ninvoke DrawingData\nexpect-cell Sheet1!$C$5\n"
                             "cell Sheet1!$C$6\ninvoke DrawingData\nexpect-cell Sheet1!$C$6\n")
                  .arg(book, pdf),
        out))
        << qPrintable(out);
    const TZorvexWorkbook after = TZorvexWorkbook::load(book);
    ASSERT_EQ(after.Cells.size(), before.Cells.size());
    for (const auto& [ref, cell] : before.Cells) {
        SCOPED_TRACE(qPrintable(ref));
        ASSERT_EQ(after.Cells.count(ref), 1u);
        EXPECT_EQ(after.Cells.at(ref).Text, cell.Text);
        EXPECT_EQ(after.Cells.at(ref).Kind, cell.Kind);
        EXPECT_EQ(after.Cells.at(ref).Quantity, cell.Quantity);
    }
    QStringList paths;
    QStringList drawingsBefore;
    QStringList drawingsAfter;
    TZorvexWorkbook::projectLines(before.Project, paths, drawingsBefore);
    TZorvexWorkbook::projectLines(after.Project, paths, drawingsAfter);
    ASSERT_EQ(drawingsAfter.size(), 2);
    EXPECT_EQ(drawingsAfter[0], drawingsBefore.value(0));
    EXPECT_TRUE(drawingsAfter[1].startsWith(QLatin1String("qcad_flange_A3.pdf,1,"))) << qPrintable(drawingsAfter[1]);

    // Made ready for the same drawing again, the workbook keeps every byte.
    const QByteArray bytes = test::readFile(book);
    ASSERT_TRUE(runScript(home.path(), opening() + QStringLiteral("workbook %1 %2\n").arg(book, pdf), out))
        << qPrintable(out);
    EXPECT_EQ(test::readFile(book), bytes);
}

TEST(HostProgram, TheMainJobRunsWithoutADisplayAndKeepsThePersonsWorkbook)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex/Demo.zxwb"));
    const QStringList job {test::sourcePath(QStringLiteral("scripts/main-job.sh")), hostProgram(), controlLibrary(),
        test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"))};
    static const QRegularExpression printed(QStringLiteral("measure Sheet1!\\$C\\$5 → 1 ([0-9.]+)\n"));

    // The first run prints the quantity it took and starts the person's workbook with it.
    int code = -1;
    QString out = runProgram(QStringLiteral("bash"), job, home.path(), code, Screen::None);
    ASSERT_EQ(code, 0) << qPrintable(out);
    const QRegularExpressionMatch quantity = printed.match(out);
    ASSERT_TRUE(quantity.hasMatch()) << qPrintable(out);
    EXPECT_GT(quantity.captured(1).toDouble(), 0);
    EXPECT_TRUE(out.contains(QLatin1String("No display"))) << qPrintable(out);
    TZorvexWorkbook mine = TZorvexWorkbook::load(book);
    ASSERT_EQ(mine.Cells.count(QStringLiteral("Sheet1!$C$5")), 1u);
    EXPECT_DOUBLE_EQ(mine.Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, quantity.captured(1).toDouble());

    // What the person measured since stays, byte for byte.
    mine.Cells[QStringLiteral("Sheet1!$C$7")] = mine.Cells.at(QStringLiteral("Sheet1!$C$5"));
    mine.Cells.erase(QStringLiteral("Sheet1!$C$5"));
    mine.save(book);
    const QByteArray bytes = test::readFile(book);
    out = runProgram(QStringLiteral("bash"), job, home.path(), code, Screen::None);
    ASSERT_EQ(code, 0) << qPrintable(out);
    EXPECT_TRUE(printed.match(out).hasMatch()) << qPrintable(out);
    EXPECT_EQ(test::readFile(book), bytes);
}

TEST(HostScript, WordsAndEscapes)
{
    const struct {
        const char* line;
        QStringList words;
    } cases[] = {
        {"choose cmbScale 1/8\"", {"choose", "cmbScale", "1/8\""}},
        {"  answer 1   \"Set Scale\"  ", {"answer", "1", "Set Scale"}},
        {"file \"/a b/c \\\"d\\\".pdf\"", {"file", "/a b/c \"d\".pdf"}},
        {"type edProject \"\"", {"type", "edProject", ""}},
        {"unclosed \"a b", {"unclosed", "a b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWords(QString::fromUtf8(c.line)), c.words) << c.line;
    EXPECT_EQ(unescape(QStringLiteral("a\\r\\nb\\tc\\\\d\\q")), QStringLiteral("a\r\nb\tc\\dq"));
}

// ---------------------------------------------------------------------------------------------
// A workbook kept whole: never a quantity its reader refuses, saved through a link into the file
// the link names, never a device or a pipe taken for one, never held for ever by an empty lock.

namespace keptwhole {

const QString Refused = QStringLiteral("a quantity no workbook can keep");

// The kind of file at Path, as stat follows it (0 when there is none).
unsigned fileKind(const QString& Path)
{
    struct stat s { };
    return ::stat(QFile::encodeName(Path).constData(), &s) == 0 ? unsigned(s.st_mode & S_IFMT) : 0u;
}

void makeLink(const QString& Target, const QString& Link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(Target).constData(), QFile::encodeName(Link).constData()), 0)
        << qPrintable(Link);
}

} // namespace keptwhole

TEST(HostWorkbook, ASaveRefusesAQuantityThatIsNoNumberByItsCellAndWritesNothing)
{
    test::ScopedDataHome home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
    for (const double quantity : { HUGE_VAL, -HUGE_VAL, std::nan("") }) {
        SCOPED_TRACE(quantity);
        sampleBook(3, QStringLiteral("A")).save(file);
        const QByteArray bytes = test::readFile(file);
        TZorvexWorkbook book = sampleBook(3, QStringLiteral("B"));
        book.Cells[QStringLiteral("Sheet1!$C$6")].Quantity = quantity;
        try {
            book.save(file);
            ADD_FAILURE() << "a quantity no reader takes back was saved";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("Cell Sheet1!$C$6 holds"))) << qPrintable(e.message());
        }
        EXPECT_EQ(test::readFile(file), bytes);
    }
}

TEST(HostProgram, AQuantityThatIsNoNumberIsRefusedWithWordsAndAFreshHostOpensTheWorkbook)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    // Sheet1!$C$7: the length of Sheet1!$C$5 with points that no quantity can be taken of.
    TZorvexWorkbook before = TZorvexWorkbook::load(book);
    TZorvexWorkbookCell huge = before.Cells.at(QStringLiteral("Sheet1!$C$5"));
    huge.Text.replace(QStringLiteral("2,C5="), QStringLiteral("2,C7="))
        .replace(QStringLiteral("3,3,800,400"), QStringLiteral("3,3,1e300,400"))
        .replace(QStringLiteral("3,3,800,600"), QStringLiteral("3,3,-1e300,600"));
    before.Cells[QStringLiteral("Sheet1!$C$7")] = huge;
    before.save(book);

    const QString refused = QStringLiteral("expect-error ") + keptwhole::Refused;
    const struct {
        const char* what;
        const char* lines;
        QString answer;
    } cases[] = {
        { "a factor of 1e308", "change-scale Sheet1!$C$5 1 1/8\" 1/8\" 1e308 1e308", refused },
        { "points of huge coordinates at a scale", "change-scale Sheet1!$C$7 1 1/8\" 1/8\" 96 96", refused },
        { "points of huge coordinates given a scale", "choose cmbScale 1/4\"\npush btnOK\nscale Sheet1!$C$7", refused },
        { "a factor that is no number, refused by the control", "ok\nchange-scale Sheet1!$C$5 1 1/8\" 1/8\" nan 96",
            QStringLiteral("expect 2") },
    };
    QString script = opening() + QStringLiteral("workbook %1\n").arg(book);
    for (const auto& c : cases)
        script += QStringLiteral("# %1\n%2\n%3\n").arg(QLatin1String(c.what), QLatin1String(c.lines), c.answer);
    script += QStringLiteral("cell Sheet1!$C$5\ninvoke Factor\nexpect 96\nsave\n");
    ASSERT_TRUE(runScript(home.path(), script, out)) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("A scale factor of nan gives no quantity"))) << qPrintable(out);

    // Nothing of the refused scales was stored, on the cells or on the drawing.
    const TZorvexWorkbook after = TZorvexWorkbook::load(book);
    ASSERT_EQ(after.Cells.size(), before.Cells.size());
    for (const auto& [ref, cell] : before.Cells) {
        SCOPED_TRACE(qPrintable(ref));
        EXPECT_EQ(after.Cells.at(ref).Text, cell.Text);
        EXPECT_EQ(after.Cells.at(ref).Quantity, cell.Quantity);
    }
    EXPECT_FALSE(after.Project.contains(QLatin1String("E308"), Qt::CaseInsensitive)) << qPrintable(after.Project);
    ASSERT_TRUE(runScript(home.path(),
        opening()
            + QStringLiteral("workbook %1\ncell Sheet1!$C$5\ninvoke DrawingData\nexpect-cell Sheet1!$C$5\n"
                             "invoke Factor\nexpect 96\n")
                  .arg(book),
        out))
        << qPrintable(out);
}

TEST(HostWorkbook, ALinkLocksAndSavesTheWorkbookItNamesAndStaysALink)
{
    const struct {
        const char* what;
        // The other name of Folder/bid.zxwb, made in Folder.
        std::function<QString(const QString& Folder)> name;
    } cases[] = {
        { "a link beside it",
            [](const QString& F) {
                keptwhole::makeLink(QStringLiteral("bid.zxwb"), F + QStringLiteral("/link.zxwb"));
                return F + QStringLiteral("/link.zxwb");
            } },
        { "a link in another folder to a link",
            [](const QString& F) {
                QDir(F).mkdir(QStringLiteral("other"));
                keptwhole::makeLink(F + QStringLiteral("/bid.zxwb"), F + QStringLiteral("/first.zxwb"));
                keptwhole::makeLink(F + QStringLiteral("/first.zxwb"), F + QStringLiteral("/other/link.zxwb"));
                return F + QStringLiteral("/other/link.zxwb");
            } },
        { "its name through a linked folder",
            [](const QString& F) {
                keptwhole::makeLink(F, F + QStringLiteral("/same"));
                return F + QStringLiteral("/same/bid.zxwb");
            } },
    };
    for (const auto& c : cases) {
        for (const bool linkFirst : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (linkFirst ? ", opened first" : ", opened second"));
            test::ScopedDataHome home;
            const QString file = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
            sampleBook(3, QStringLiteral("A")).save(file);
            const QString other = c.name(home.path());
            const bool link = QFileInfo(other).isSymLink();
            EXPECT_EQ(TZorvexWorkbookFile::lockFileName(other), TZorvexWorkbookFile::lockFileName(file));

            // Two hosts, one by each name: the second may read it but not save it.
            auto first = std::make_unique<TZorvexWorkbookFile>();
            first->attach(linkFirst ? other : file);
            ASSERT_FALSE(first->readOnly());
            TZorvexWorkbookFile second;
            second.attach(linkFirst ? file : other);
            EXPECT_TRUE(second.readOnly());
            EXPECT_THROW(second.write(sampleBook(5, QStringLiteral("C"))), Exception);

            // Saved by the other name, the workbook it names takes the cells, and the link stays.
            first.reset();
            second.attach(other);
            ASSERT_FALSE(second.readOnly()) << qPrintable(second.heldBy());
            EXPECT_EQ(second.read().Cells.size(), 3u);
            second.write(sampleBook(4, QStringLiteral("B")));
            EXPECT_EQ(QFileInfo(other).isSymLink(), link);
            EXPECT_EQ(TZorvexWorkbook::load(file).Cells.size(), 4u);
            EXPECT_EQ(TZorvexWorkbook::load(file).Project, sampleBook(4, QStringLiteral("B")).Project);
        }
    }

    // A link to a workbook not yet made: the workbook is made where it points.
    test::ScopedDataHome home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("new.zxwb"));
    const QString link = QDir(home.path()).filePath(QStringLiteral("link.zxwb"));
    keptwhole::makeLink(file, link);
    TZorvexWorkbookFile made;
    made.attach(link);
    made.write(sampleBook(2, QStringLiteral("N")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TZorvexWorkbook::load(file).Cells.size(), 2u);
}

TEST(HostProgram, AHostSavingThroughALinkWritesTheWorkbookItNames)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
    const QString link = QDir(home.path()).filePath(QStringLiteral("link.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    keptwhole::makeLink(QStringLiteral("bid.zxwb"), link);
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("workbook %1\n").arg(link) + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$E$5 ContLen\nexpect 1 24\nsave\n"),
        out))
        << qPrintable(out);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const TZorvexWorkbook saved = TZorvexWorkbook::load(book);
    EXPECT_EQ(saved.Cells.size(), 3u);
    EXPECT_EQ(saved.Cells.count(QStringLiteral("Sheet1!$E$5")), 1u);
    EXPECT_FALSE(QFileInfo::exists(book + QStringLiteral(".lock")));
}

TEST(HostProgram, AFileThatIsNoWorkbookIsRefusedByNameWithinAMinuteAndLeftAsItIs)
{
    const QString drawing = test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif"));
    // A device node of the test's own (a null device), so that no system device is ever at stake. It
    // can be made only with the right to, which a test run may lack: a pipe stands in for it then.
    const auto pipe = [](const QString& Folder) {
        const QString file = Folder + QStringLiteral("/pipe.zxwb");
        EXPECT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        return file;
    };
    const auto device = [&pipe](const QString& Folder) {
        const QString file = Folder + QStringLiteral("/node.zxwb");
        return ::mknod(QFile::encodeName(file).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0 ? file : pipe(Folder);
    };
    const auto linkToDevice = [&device](const QString& Folder) {
        const QString link = Folder + QStringLiteral("/link.zxwb");
        keptwhole::makeLink(device(Folder), link);
        return link;
    };
    const auto devZero = [](const QString&) { return QStringLiteral("/dev/zero"); };
    const struct {
        const char* what;
        std::function<QString(const QString& Folder)> make;
        // %1 the file, %2 the drawing.
        const char* command;
    } cases[] = {
        { "a new workbook on a pipe", pipe, "new-workbook %1 %2" },
        { "a workbook opened from a pipe", pipe, "workbook %1" },
        { "a pipe made ready for a drawing", pipe, "workbook %1 %2" },
        { "the demo on a pipe", pipe, "--demo %2 %1" },
        { "a new workbook on a device", device, "new-workbook %1 %2" },
        { "a device made ready for a drawing", device, "workbook %1 %2" },
        { "a new workbook through a link to a device", linkToDevice, "new-workbook %1 %2" },
        { "a workbook read from /dev/zero", devZero, "workbook %1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedDataHome home;
        const QString file = c.make(home.path());
        const unsigned kind = keptwhole::fileKind(file);
        const bool link = QFileInfo(file).isSymLink();
        const QStringList command = QString::fromLatin1(c.command)
                                        .replace(QLatin1String("%1"), file)
                                        .replace(QLatin1String("%2"), drawing)
                                        .split(u' ');
        QStringList args = command;
        if (command.value(0) != QLatin1String("--demo")) {
            const QString script = QDir(home.path()).filePath(QStringLiteral("no-workbook.txt"));
            test::writeFile(script, (opening() + command.join(u' ') + u'\n').toUtf8());
            args = QStringList { QStringLiteral("--script"), script };
        }
        int code = -1;
        bool finished = false;
        const QString out = runProgram(hostProgram(), args, home.path(), code, Screen::Offscreen, 60000, &finished);
        EXPECT_TRUE(finished) << qPrintable(out);
        EXPECT_EQ(code, 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(file + QStringLiteral(" is ")) || out.contains(file + QStringLiteral(" (a link to ")))
            << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String(", not a workbook file: it is neither read nor written.")))
            << qPrintable(out);
        EXPECT_EQ(keptwhole::fileKind(file), kind);
        EXPECT_EQ(QFileInfo(file).isSymLink(), link);
        EXPECT_FALSE(QFileInfo::exists(TZorvexWorkbookFile::lockFileName(file)));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
    }
}

TEST(HostWorkbook, ALockWithoutItsHoldersLineIsTakenOverOnceOldAndNamedWhileFresh)
{
    const struct {
        const char* what;
        QByteArray bytes;
        int ageSeconds;
        bool liveHolder;
        bool takenOver;
    } cases[] = {
        { "empty, an hour old", {}, 3600, false, true },
        { "a line no lock holds, two days old", "not a holder\n", 2 * 86400, false, true },
        { "empty, just made", {}, 0, false, false },
        { "empty, an hour old, made by a host alive", {}, 3600, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedDataHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("bid.zxwb"));
        sampleBook(3, QStringLiteral("A")).save(file);
        const QString lockName = TZorvexWorkbookFile::lockFileName(file);
        test::writeFile(lockName, c.bytes);
        {
            QFile lock(lockName);
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_TRUE(lock.setFileTime(
                QDateTime::currentDateTime().addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
        }
        // A live host holds its lock file locked from the moment it made it.
        const int holder = c.liveHolder ? ::open(QFile::encodeName(lockName).constData(), O_RDONLY) : -1;
        if (c.liveHolder) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        const QByteArray bytes = test::readFile(file);

        TZorvexWorkbookFile book;
        book.attach(file);
        EXPECT_EQ(book.readOnly(), !c.takenOver) << qPrintable(book.heldBy());
        if (book.readOnly() != !c.takenOver) {
            if (holder >= 0)
                ::close(holder);
            continue;
        }
        if (c.takenOver) {
            book.read();
            book.write(sampleBook(4, QStringLiteral("B")));
            EXPECT_EQ(TZorvexWorkbook::load(file).Cells.size(), 4u);
        } else {
            EXPECT_TRUE(book.heldBy().contains(QStringLiteral("Its lock file %1 names no holder").arg(lockName)))
                << qPrintable(book.heldBy());
            EXPECT_TRUE(book.heldBy().contains(QLatin1String("can be removed"))) << qPrintable(book.heldBy());
            EXPECT_THROW(book.write(sampleBook(4, QStringLiteral("B"))), Exception);
            EXPECT_EQ(test::readFile(file), bytes);
            EXPECT_TRUE(QFileInfo::exists(lockName));
        }
        if (holder >= 0)
            ::close(holder);
    }
}

TEST(HostProgram, AnEmptyLockAnHourOldDoesNotStopAHostSaving)
{
    test::ScopedDataHome home;
    const QString book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    QString out;
    ASSERT_TRUE(runScript(home.path(), measuredScan(book), out)) << qPrintable(out);
    // What a host killed between making its lock and writing its line leaves.
    const QString lockName = book + QStringLiteral(".lock");
    test::writeFile(lockName, {});
    {
        QFile lock(lockName);
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(runScript(home.path(),
        opening() + QStringLiteral("workbook %1\n").arg(book) + lengthClicks
            + QStringLiteral("action actClose\nmeasure Sheet1!$E$5 ContLen\nexpect 1 24\nsave\n"),
        out))
        << qPrintable(out);
    EXPECT_EQ(TZorvexWorkbook::load(book).Cells.size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(lockName));
}
