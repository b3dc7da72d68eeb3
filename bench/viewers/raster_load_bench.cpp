// Loading every page of every corpus raster through the raster image control (file information,
// page and the 8-bit picture the viewers show), each beside a peer doing the same work with the
// libraries alone: for TIFF, libtiff opening the file, counting its pages, reading the page's tags,
// decoding its strips into the same one-bit QImage (no zero fill) and turning it upright with Qt;
// for PNG and JPEG, Qt's image reader and Qt's own conversion to 8 bits (grey, or a palette).
// Before timing, each pair loads once and the two pictures are compared: page count, size, format
// and, where both sides keep the pixels as decoded (two-level and grey pages), every pixel. Colour
// pictures are reduced to a palette by each side's own method, so only their size and format are
// compared. Then the 35000 x 35000 Group 4 page of the corpus PDF, wrapped as a TIFF in memory,
// through the imaging layer beside libtiff, with the peak memory of the process.
#include "bench/command_line.h"
#include "platform/imaging/cals_reader.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/tiff_io.h"
#include "viewers/lead_image.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <tiffio.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QString corpusPath(const QString& name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + name;
}

bool isTiff(const QString& path)
{
    return path.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive);
}

// A picture and the page count its file has.
struct Loaded {
    QImage image;
    int pages = 0;
};

Loaded loadOurs(zorvex::TKroLEADImage& control, const QString& path, int page)
{
    if (!control.LoadFile(path, page))
        return {};
    return { control.BitmapHdl().image(), control.InfoTotalPages() };
}

// The picture as shown for a TIFF orientation, turned with Qt.
QImage upright(const QImage& image, uint16_t orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return image.mirrored(true, false);
    case ORIENTATION_BOTRIGHT:
        return image.mirrored(true, true);
    case ORIENTATION_BOTLEFT:
        return image.mirrored(false, true);
    case ORIENTATION_LEFTTOP:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case ORIENTATION_RIGHTTOP:
        return image.transformed(QTransform().rotate(90));
    case ORIENTATION_RIGHTBOT:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case ORIENTATION_LEFTBOT:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// Strips decoded with TIFFReadEncodedStrip straight into the picture's rows when its rows are as
// wide as the file's, else row by row with TIFFReadScanline (a strip buffer and a copy cost more).
bool decodeStrips(TIFF* tif, QImage& image)
{
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize != image.bytesPerLine()) {
        for (int y = 0; y < image.height(); ++y) {
            if (TIFFReadScanline(tif, image.scanLine(y), uint32_t(y), 0) < 0)
                return false;
        }
        return true;
    }
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::min<uint32_t>(rowsPerStrip, uint32_t(image.height()));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        const int first = int(s * rowsPerStrip);
        const int rows = std::min(int(rowsPerStrip), image.height() - first);
        if (rows <= 0)
            break;
        if (TIFFReadEncodedStrip(tif, s, image.scanLine(first), tmsize_t(rows) * lineSize) < 0)
            return false;
    }
    return true;
}

Loaded loadTiffPeer(const QByteArray& path, int page)
{
    TIFF* tif = TIFFOpen(path.constData(), "rm");
    if (!tif)
        return {};
    Loaded out;
    out.pages = TIFFNumberOfDirectories(tif);
    uint32_t width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE, orientation = ORIENTATION_TOPLEFT;
    if (TIFFSetDirectory(tif, tdir_t(page - 1)) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width)
        && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
        float xRes = 0, yRes = 0;
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes);
        QImage image(int(width), int(height), QImage::Format_Mono);
        if (photometric == PHOTOMETRIC_MINISWHITE)
            image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        else
            image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        if (decodeStrips(tif, image))
            out.image = upright(image, orientation);
    }
    TIFFClose(tif);
    return out;
}

Loaded loadQtPeer(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.allGray() ? image.convertToFormat(QImage::Format_Grayscale8)
                            : image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
    return { image, 1 };
}

Loaded loadPeer(const QString& path, const QByteArray& encoded, int page)
{
    return isTiff(path) ? loadTiffPeer(encoded, page) : loadQtPeer(path);
}

// Every pixel as grey, to compare pictures held in different formats.
QImage greyOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Empty when the two sides agree, else what differs.
const char* disagreement(const Loaded& ours, const Loaded& peer)
{
    if (ours.image.isNull() || peer.image.isNull())
        return "a side failed to load";
    if (ours.pages != peer.pages)
        return "page counts differ";
    if (ours.image.size() != peer.image.size())
        return "sizes differ";
    const bool twoLevel = ours.image.format() == QImage::Format_Mono;
    const bool grey = ours.image.format() == QImage::Format_Grayscale8;
    if (ours.image.format() != peer.image.format())
        return "formats differ";
    if ((twoLevel || grey) && greyOf(ours.image) != greyOf(peer.image))
        return "pixels differ";
    return nullptr;
}

void BM_LoadOurs(benchmark::State& state, const QString& path, int page)
{
    zorvex::TKroLEADImage control;
    const QByteArray encoded = QFile::encodeName(path);
    if (const char* differ = disagreement(loadOurs(control, path, page), loadPeer(path, encoded, page)))
        return state.SkipWithError(differ);
    for (auto _ : state) {
        if (!control.LoadFile(path, page))
            return state.SkipWithError("load failed");
        benchmark::DoNotOptimize(control.BitmapHdl().image().constBits());
    }
}

void BM_LoadPeer(benchmark::State& state, const QString& path, int page)
{
    zorvex::TKroLEADImage control;
    const QByteArray encoded = QFile::encodeName(path);
    if (const char* differ = disagreement(loadOurs(control, path, page), loadPeer(path, encoded, page)))
        return state.SkipWithError(differ);
    for (auto _ : state) {
        const Loaded loaded = loadPeer(path, encoded, page);
        if (loaded.image.isNull())
            return state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.image.constBits());
    }
}

int tiffPages(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return 0;
    const int pages = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return pages;
}

void registerCorpus()
{
    const QDir dir(corpusPath(QStringLiteral("raster")));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        const int pages = isTiff(path) ? tiffPages(path) : 1;
        for (int page = 1; page <= pages; ++page) {
            const std::string label = name.toStdString() + (pages > 1 ? "/page" + std::to_string(page) : "");
            for (auto* b : { benchmark::RegisterBenchmark(("Ours/" + label).c_str(), BM_LoadOurs, path, page),
                     benchmark::RegisterBenchmark(("Peer/" + label).c_str(), BM_LoadPeer, path, page) }) {
                b->Unit(benchmark::kMillisecond);
                // Colour pictures take long enough to run only a few times: the median of repeated runs.
                if (!isTiff(path))
                    b->Apply(zorvex::bench::Repetitions<5>)->ReportAggregatesOnly(true);
            }
        }
    }
}

// The 35000 x 35000 Group 4 page of the corpus PDF, wrapped as a TIFF in memory.
const QByteArray& hugePage()
{
    static const QByteArray tiff = [] {
        QFile f(corpusPath(QStringLiteral("pdf/ocrmypdf_hugemono_35000px_G4.pdf")));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray pdf = f.readAll();
        const qsizetype begin = pdf.indexOf("stream\n", pdf.indexOf("/CCITTFaxDecode")) + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        return zorvex::wrapGroup4AsTiff(pdf.mid(begin, end - begin), 35000, 35000, 300, 300);
    }();
    return tiff;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

QImage hugeOurs()
{
    zorvex::RasterBitmap bitmap;
    if (zorvex::loadRaster(hugePage(), 1, bitmap) != 1 || zorvex::greyscaleBitmap(bitmap, 8) != 1)
        return {};
    return bitmap.image();
}

QImage hugePeer()
{
    auto file = zorvex::TiffMemoryFile::openForReading(hugePage(), 0);
    if (!file)
        return {};
    QImage image(35000, 35000, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    return decodeStrips(file->tiff(), image) ? image : QImage();
}

// Runs before anything larger, so the process's peak memory is this load's: the raster stays at
// one bit per pixel, so the peak stays near its 153 MB plus the program itself.
void BM_ImagingLayerLoadHugeG4(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage image = hugeOurs();
        if (image.isNull())
            return state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ImagingLayerLoadHugeG4)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Iterations<1>)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

void BM_LibtiffLoadHugeG4(benchmark::State& state)
{
    // One comparison of the two pictures, bit for bit (both keep the file's colour table).
    static const bool same = [] {
        const QImage a = hugeOurs();
        const QImage b = hugePeer();
        if (a.isNull() || a.size() != b.size())
            return false;
        const size_t rowBytes = size_t(a.width() + 7) / 8;
        for (int y = 0; y < a.height(); ++y) {
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
                return false;
        }
        return true;
    }();
    if (!same)
        return state.SkipWithError("the peer decodes a different picture");
    for (auto _ : state) {
        const QImage image = hugePeer();
        if (image.isNull())
            return state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LibtiffLoadHugeG4)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Iterations<1>)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    TIFFSetWarningHandler(nullptr);
    registerCorpus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
