/*
 * Renders the blank sheets of the built-in table as two-colour TIFF files in a folder, stopping at
 * the first failure.
 */
#include "takeoff_windows/blank_sheets.h"

#include "platform/core/safe_file.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_writer.h"
#include "takeoff_windows/takeoff_multi_rules.h"

#include <QDir>
#include <QImage>

#include <exception>

namespace zorvex {

bool WriteBlankSheetFiles(const QString& Folder)
{
    int count = 0;
    const TKroBlankSheet* sheets = BlankSheets(count);
    constexpr int dpi = 200;
    if (!QDir().mkpath(Folder))
        return false;
    for (int i = 0; i < count; ++i) {
        // The size in pixels is cut to a whole number: 8.5 inches at 200 dpi give 1700.
        QImage page(int(sheets[i].WidthInches * dpi), int(sheets[i].HeightInches * dpi), QImage::Format_Mono);
        if (page.isNull())
            return false;
        // Colour index 1 is white, so filling with 1 gives a white page.
        page.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        page.fill(1);
        const RasterBitmap bitmap(page, 1, dpi, dpi);
        QByteArray bytes;
        if (writeTiff(bitmap, bytes) != RasterStatus::Success)
            return false;
        // A write error becomes false; sheets written before it stay in the folder.
        try {
            writeFileAtomically(QDir(Folder).filePath(QString::fromLatin1(sheets[i].Name)), bytes);
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

} // namespace zorvex
