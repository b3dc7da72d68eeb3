// Resizo's whole work on one 20000 x 15000 Group 4 page (file information, loading, shrinking to
// 10000 x 7500 by averaging, reduction to 8-bit grey and the PNG save) beside a peer doing the
// same with the libraries alone: libtiff decoding the page into a one-bit QImage, bands of it
// turned to 32 bits and shrunk by QImage::scaled with Qt::SmoothTransformation, conversion to
// Format_Grayscale8 and Qt's PNG writer. There is no
// ImageMagick peer: Debian's ImageMagick policy refuses pages over 16K pixels wide (and its pixel
// cache limits refuse a page of this area), and a smaller page would not be the same work. Both
// PNGs are compared before timing.
#include "bench/command_line.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/tiff_writer.h"
#include "utilities/resizo/frm_resize.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

QTemporaryDir* workDir = nullptr;

QString sourceFolder()
{
    return QDir(workDir->path()).filePath(QStringLiteral("in"));
}
QString targetFolder()
{
    return QDir(workDir->path()).filePath(QStringLiteral("out"));
}
QString sourceFile()
{
    return QDir(sourceFolder()).filePath(QStringLiteral("sheet.tif"));
}

// A drawing-like page: a grid of lines and filled marks on white.
void makeSheet()
{
    const int w = 20000, h = 15000;
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        if (y % 200 < 3) {
            std::memset(line, 0xFF, size_t(image.bytesPerLine()));
            continue;
        }
        for (int x = 0; x < w; x += 200)
            line[x >> 3] |= uchar(0xE0 >> (x & 7));
        if (y % 600 > 100 && y % 600 < 140)
            for (int b = (y / 600 % 7) * 10; b < image.bytesPerLine(); b += 97)
                line[b] = 0xFF;
    }
    QByteArray bytes;
    if (zorvex::writeTiff(zorvex::RasterBitmap(image, 1, 400, 400), bytes) != 1)
        std::abort();
    QDir().mkpath(sourceFolder());
    QFile f(sourceFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

QString ourPng()
{
    return QDir(targetFolder()).filePath(QStringLiteral("sheet.png"));
}
QString peerPng()
{
    return QDir(targetFolder()).filePath(QStringLiteral("peer.png"));
}

void setUp(zorvex::TfrmResize& form)
{
    form.OnMessage = [](const QString&, const QString& text, zorvex::TMsgDlgType, zorvex::TMsgDlgButtons) {
        if (text != QLatin1String("Resizing completed successfully."))
            std::abort();
        return zorvex::mrOk;
    };
    form.SetFormat(zorvex::TfrmResize::tfPNG);
    form.edtSource->setText(sourceFolder());
    form.edtTarget->setText(targetFolder());
    QDir().mkpath(targetFolder());
}

bool peerRun();

// How far apart the two PNGs are: the share of pixels whose grey differs by more than a few
// levels (two ways of averaging round differently), 1 when their sizes or formats differ.
// Worked out once, before either side is timed.
double outputsApart()
{
    static const double apart = [] {
        zorvex::TfrmResize form;
        setUp(form);
        form.DoIt();
        if (!form.LastRunSucceeded() || !peerRun())
            return 1.0;
        // Qt refuses pictures this large unless told otherwise.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        const QImage a(ourPng()), b(peerPng());
        QImageReader::setAllocationLimit(limit);
        if (a.size() != QSize(10000, 7500) || a.format() != QImage::Format_Grayscale8 || b.size() != a.size()
            || b.format() != a.format())
            return 1.0;
        qint64 differ = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar* ra = a.constScanLine(y);
            const uchar* rb = b.constScanLine(y);
            for (int x = 0; x < a.width(); ++x)
                differ += std::abs(int(ra[x]) - int(rb[x])) > 8;
        }
        return double(differ) / (double(a.width()) * a.height());
    }();
    return apart;
}

bool outputsAgree(benchmark::State& state)
{
    const double apart = outputsApart();
    state.counters["pixels_apart"] = apart;
    if (apart <= 0.001)
        return true;
    state.SkipWithError("the PNGs differ");
    return false;
}

void Resizo(benchmark::State& state)
{
    if (!outputsAgree(state))
        return;
    zorvex::TfrmResize form;
    setUp(form);
    for (auto _ : state) {
        form.DoIt();
        if (!form.LastRunSucceeded())
            state.SkipWithError("run failed");
    }
}

QImage readWithLibtiff(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    QImage image(int(w), int(h), QImage::Format_Mono);
    image.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QVector<QRgb> { qRgb(255, 255, 255), qRgb(0, 0, 0) }
                                                              : QVector<QRgb> { qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(tif, image.scanLine(int(y)), y, 0) < 0) {
            TIFFClose(tif);
            return {};
        }
    TIFFClose(tif);
    return image;
}

// Qt's smooth scaling averages the pixels each target pixel covers only in 32-bit pictures (a
// one-bit picture is scaled without averaging): the page goes through in bands of rows turned to
// 32 bits, each scaled and turned to grey.
QImage shrunk(const QImage& page, int width, int height)
{
    constexpr int BandRows = 64;
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; y += BandRows) {
        const int rows = std::min(BandRows, height - y);
        const int top = int(qint64(y) * page.height() / height);
        const int bottom = int(qint64(y + rows) * page.height() / height);
        const QImage band = page.copy(0, top, page.width(), bottom - top)
                                .convertToFormat(QImage::Format_RGB32)
                                .scaled(width, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.scanLine(y + r), band.constScanLine(r), size_t(width));
    }
    return out;
}

bool peerRun()
{
    const QImage page = readWithLibtiff(sourceFile());
    return !page.isNull() && shrunk(page, 10000, 7500).save(peerPng(), "PNG");
}

void LibtiffAndQt(benchmark::State& state)
{
    if (!outputsAgree(state))
        return;
    for (auto _ : state) {
        if (!peerRun())
            state.SkipWithError("save failed");
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath(QStringLiteral("home")).toUtf8());
    TIFFSetWarningHandler(nullptr);
    makeSheet();
    for (auto* b : { benchmark::RegisterBenchmark("Resizo/G4_20000x15000_to_PNG", Resizo),
             benchmark::RegisterBenchmark("LibtiffQtScaled/G4_20000x15000_to_PNG", LibtiffAndQt) })
        b->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::Iterations<1>)
            ->Apply(zorvex::bench::Repetitions<3>)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
