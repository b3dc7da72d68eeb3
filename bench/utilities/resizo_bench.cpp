// Resizo's whole work on one 20000 x 15000 Group 4 page (file information, loading, shrinking to
// 10000 x 7500, reduction to 8-bit grey and the PNG save) beside a peer doing the same with the
// libraries alone: libtiff decoding the page into a one-bit QImage, QImage::scaled with
// Qt::SmoothTransformation, conversion to Format_Grayscale8 and Qt's PNG writer. There is no
// ImageMagick peer: Debian's ImageMagick policy refuses pages over 16K pixels wide (and its pixel
// cache limits refuse a page of this area), and a smaller page would not be the same work.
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

void Resizo(benchmark::State& state)
{
    zorvex::TfrmResize form;
    form.OnMessage = [](const QString&, const QString& text, zorvex::TMsgDlgType, zorvex::TMsgDlgButtons) {
        if (text != QLatin1String("Resizing completed successfully."))
            std::abort();
        return zorvex::mrOk;
    };
    form.SetFormat(zorvex::TfrmResize::tfPNG);
    form.edtSource->setText(sourceFolder());
    form.edtTarget->setText(targetFolder());
    QDir().mkpath(targetFolder());
    for (auto _ : state) {
        form.DoIt();
        if (!form.LastRunSucceeded())
            state.SkipWithError("run failed");
    }
    QImageReader out(QDir(targetFolder()).filePath(QStringLiteral("sheet.png")));
    if (out.size() != QSize(10000, 7500) || out.imageFormat() != QImage::Format_Grayscale8)
        state.SkipWithError("unexpected output");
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

void LibtiffAndQt(benchmark::State& state)
{
    const QString out = QDir(targetFolder()).filePath(QStringLiteral("peer.png"));
    for (auto _ : state) {
        const QImage page = readWithLibtiff(sourceFile());
        const QImage small = page.scaled(10000, 7500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_Grayscale8);
        if (!small.save(out, "PNG"))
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
