// Arbitrary bytes as a TIFF file (and, through the format dispatch, as any raster file): reading
// the information and loading every page never crash, hang or allocate past the limit, and a page
// that loads is a picture of the size its information gives.
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_reader.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const zorvex::RasterLoadLimits limits { qint64(64) << 20 };
    const int pages = std::min(zorvex::tiffPageCount(bytes), 4);
    for (int page = 1; page <= std::max(pages, 1); ++page) {
        zorvex::RasterFileInfo info;
        const int infoStatus = zorvex::readTiffInfo(bytes, page, info);
        zorvex::RasterBitmap bitmap;
        zorvex::RasterFileInfo loaded;
        if (zorvex::loadTiff(bytes, page, bitmap, &loaded, limits) == zorvex::RasterStatus::Success) {
            if (infoStatus != zorvex::RasterStatus::Success || bitmap.width() != info.Width
                || bitmap.height() != info.Height)
                std::abort();
            zorvex::greyscaleBitmap(bitmap, 8);
            zorvex::renderRasterView(bitmap.image(), QRect(0, 0, bitmap.width(), bitmap.height()), QSize(32, 32), 0);
        }
    }
    zorvex::RasterBitmap any;
    zorvex::loadRaster(bytes, 1, any, nullptr, limits, QStringLiteral("fuzz.tif"));
    return 0;
}
