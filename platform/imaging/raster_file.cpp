/*
 * Loads, describes and saves raster files by passing each job to the TIFF, CALS or Qt code. For
 * reading, openBytes fetches the content, classify chooses the reader from the bytes first and the
 * name last, and the reader's status goes back to the caller. Known formats without a reader get a
 * status of their own instead of a general format error. For saving, a copy is converted to the
 * wanted depth and encoded completely in memory before the disk is touched.
 */
#include "platform/imaging/raster_file.h"

#include "platform/core/exception.h"
#include "platform/core/file_paths.h"
#include "platform/core/safe_file.h"
#include "platform/imaging/cals_reader.h"
#include "platform/imaging/qt_image_codec.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_reader.h"
#include "platform/imaging/tiff_writer.h"

#include <QFile>
#include <QFileInfo>

namespace zorvex {

namespace {

enum class Kind { Tiff, Cals, Qt, Missing, Unknown };

bool isTiff(const QByteArray& b)
{
    // Covers classic TIFF and BigTIFF in both byte orders. The lengths are explicit because the
    // signatures contain zero bytes, at which a plain C string would end.
    return b.startsWith(QByteArray("II*\0", 4)) || b.startsWith(QByteArray("MM\0*", 4))
        || b.startsWith(QByteArray("II+\0", 4)) || b.startsWith(QByteArray("MM\0+", 4));
}

// Formats this build has no reader for, by their signature.
int missingBySignature(const QByteArray& b)
{
    if (b.startsWith("%PDF"))
        return RasterStatus::PdfFilterMissing;
    if (b.startsWith("%!PS") || b.startsWith("\xC5\xD0\xD3\xC6"))
        return RasterStatus::EpsFilterMissing;
    // EMF carries its mark at offset 40 rather than at the start. On shorter input mid() returns
    // fewer bytes and the comparison simply fails.
    if (b.startsWith("\xD7\xCD\xC6\x9A") || b.startsWith(QByteArray("\x01\x00\x09\x00\x00\x03", 6))
        || b.startsWith(QByteArray("\x02\x00\x09\x00\x00\x03", 6)) || b.mid(40, 4) == " EMF")
        return RasterStatus::WmfFilterMissing;
    if (b.startsWith("AC10") || b.startsWith("AC1."))
        return RasterStatus::DwgFilterMissing;
    if (b.startsWith("(DWF V"))
        return RasterStatus::DwfFilterMissing;
    if (b.startsWith("BEGMF"))
        return RasterStatus::CgmFilterMissing;
    return 0;
}

// Formats recognised only by the file name (LEAD CMP has no reader outside its own kit).
int missingByExtension(const QString& name)
{
    const QString ext = extractFileExt(name).toLower();
    if (ext == QLatin1String(".cmp"))
        return RasterStatus::CmpFilterMissing;
    if (ext == QLatin1String(".wmf") || ext == QLatin1String(".emf"))
        return RasterStatus::WmfFilterMissing;
    if (ext == QLatin1String(".eps") || ext == QLatin1String(".ps"))
        return RasterStatus::EpsFilterMissing;
    if (ext == QLatin1String(".cgm"))
        return RasterStatus::CgmFilterMissing;
    if (ext == QLatin1String(".dwf"))
        return RasterStatus::DwfFilterMissing;
    if (ext == QLatin1String(".dwg"))
        return RasterStatus::DwgFilterMissing;
    if (ext == QLatin1String(".pdf"))
        return RasterStatus::PdfFilterMissing;
    return 0;
}

// Sets missing to a filter status when the answer is Missing; with the other kinds it holds
// nothing of use to the caller.
Kind classify(const QByteArray& bytes, const QString& nameHint, int& missing)
{
    if (isTiff(bytes))
        return Kind::Tiff;
    if (looksLikeCals(bytes))
        return Kind::Cals;
    // Asked before Qt, so a PDF gets its own status even where an installed Qt plugin would accept
    // it.
    missing = missingBySignature(bytes);
    if (missing)
        return Kind::Missing;
    if (qtCanRead(bytes))
        return Kind::Qt;
    // The name decides only after the content has matched nothing, so a PNG named drawing.pdf
    // still opens as a PNG. An empty name ends as Unknown.
    missing = missingByExtension(nameHint);
    return missing ? Kind::Missing : Kind::Unknown;
}

// Files up to this size are read rather than mapped: unmapping costs more than reading a small
// file (every core running the process is interrupted to forget the mapping).
constexpr qint64 ReadLimit = qint64(8) << 20;

// The file's bytes, mapped when large; the map lives as long as `file`.
int openBytes(const QString& path, QFile& file, QByteArray& bytes)
{
    QString actual = path;
    // The path is tried as given first, and resolveStoredPath is consulted only when nothing
    // exists there.
    if (!QFileInfo::exists(actual))
        actual = resolveStoredPath(path);
    const QFileInfo fi(actual);
    if (!fi.exists())
        return RasterStatus::FileNotFound;
    if (fi.isDir())
        return RasterStatus::FileOpenError;
    file.setFileName(actual);
    if (!file.open(QIODevice::ReadOnly))
        return RasterStatus::FileOpenError;
    const qint64 size = file.size();
    // An empty file reports a format error rather than a read error; the callers taking a path
    // rely on this to look at the extension instead.
    if (size <= 0)
        return RasterStatus::FileFormatError;
    if (size <= ReadLimit) {
        bytes = file.readAll();
        // A file that yields fewer or more bytes than its stated size is reported as a read error,
        // not passed on incomplete.
        return bytes.size() == size ? RasterStatus::Success : RasterStatus::FileReadError;
    }
    if (uchar* map = file.map(0, size)) {
        // fromRawData does not copy: bytes points into the mapping and must not be used once file
        // is closed or destroyed.
        bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(size));
        return RasterStatus::Success;
    }
    // Mapping can fail where reading still works, so the large file is then read into memory like
    // a small one.
    bytes = file.readAll();
    return bytes.size() == size ? RasterStatus::Success : RasterStatus::FileReadError;
}

} // namespace

int readRasterInfo(const QByteArray& bytes, int page, RasterFileInfo& info, const QString& nameHint)
{
    int missing = 0;
    int status = RasterStatus::FileFormatError;
    switch (classify(bytes, nameHint, missing)) {
    case Kind::Tiff:
        status = readTiffInfo(bytes, page, info);
        break;
    case Kind::Cals:
        // These formats hold one page, so 0 and 1 both mean that page and 2 or more is not found.
        // The same rule applies to Qt's formats below and in loadRaster.
        status = page > 1 ? RasterStatus::PageNotFound : readCalsInfo(bytes, info);
        break;
    case Kind::Qt:
        status = page > 1 ? RasterStatus::PageNotFound : readQtImageInfo(bytes, info);
        break;
    case Kind::Missing:
        return missing;
    case Kind::Unknown:
        return RasterStatus::FileFormatError;
    }
    // The name is filled in here because the readers receive only bytes.
    if (status == RasterStatus::Success)
        info.Name = nameHint;
    return status;
}

int loadRaster(const QByteArray& bytes, int page, RasterBitmap& bitmap, RasterFileInfo* info,
    const RasterLoadLimits& limits, const QString& nameHint)
{
    int missing = 0;
    int status = RasterStatus::FileFormatError;
    // Work goes into local objects, so on failure the caller's bitmap and info keep their former
    // contents.
    RasterBitmap loaded;
    RasterFileInfo loadedInfo;
    // Refused before the content is examined, whatever the format.
    if (page < 0)
        return RasterStatus::PageNotFound;
    switch (classify(bytes, nameHint, missing)) {
    case Kind::Tiff:
        status = loadTiff(bytes, page, loaded, &loadedInfo, limits);
        break;
    case Kind::Cals:
        status = page > 1 ? RasterStatus::PageNotFound : loadCals(bytes, loaded, &loadedInfo, limits);
        break;
    case Kind::Qt:
        status = page > 1 ? RasterStatus::PageNotFound : loadQtImage(bytes, loaded, &loadedInfo, limits);
        break;
    case Kind::Missing:
        return missing;
    case Kind::Unknown:
        return RasterStatus::FileFormatError;
    }
    if (status != RasterStatus::Success)
        return status;
    bitmap = std::move(loaded);
    if (info) {
        *info = loadedInfo;
        info->Name = nameHint;
    }
    return status;
}

int readRasterFileInfo(const QString& path, int page, RasterFileInfo& info)
{
    QFile file;
    QByteArray bytes;
    int status = openBytes(path, file, bytes);
    // This status comes from openBytes only for an empty file. An empty plan.dwg thus answers that
    // the DWG filter is missing, and an empty scan.tif that the format is wrong.
    if (status == RasterStatus::FileFormatError) {
        const int missing = missingByExtension(path);
        return missing ? missing : status;
    }
    if (status != RasterStatus::Success)
        return status;
    // The path serves as the name hint just as the caller wrote it, even when openBytes found the
    // file at a resolved location.
    return readRasterInfo(bytes, page, info, path);
}

int loadRasterFile(
    const QString& path, int page, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits)
{
    QFile file;
    QByteArray bytes;
    int status = openBytes(path, file, bytes);
    if (status == RasterStatus::FileFormatError) {
        const int missing = missingByExtension(path);
        return missing ? missing : status;
    }
    if (status != RasterStatus::Success)
        return status;
    // file has to stay in scope until this returns, because the bytes of a large file lie in its
    // mapping.
    return loadRaster(bytes, page, bitmap, info, limits, path);
}

int saveRasterFile(const RasterBitmap& bitmap, const QString& path, int format, int bitsPerPixel, int qualityFactor)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    // CMP is a known format without a writer, so it gets its own status before the general refusal
    // below.
    if (format == RasterFormat::CMP)
        return RasterStatus::CmpFilterMissing;
    // Stays null for TIFF, and that null later selects writeTiff.
    const char* qtFormat = nullptr;
    if (format == RasterFormat::PNG)
        qtFormat = "png";
    else if (format == RasterFormat::JPEG)
        qtFormat = "jpeg";
    else if (format == RasterFormat::BMP)
        qtFormat = "bmp";
    else if (format != RasterFormat::TIF)
        return RasterStatus::FeatureNotSupported;
    if (path.isEmpty())
        return RasterStatus::InvalidFilename;

    // The copy shares its pixels with the caller's bitmap until a conversion changes it, so the
    // original keeps its depth.
    RasterBitmap work = bitmap;
    // Zero or a negative depth means keep the present one, and an equal depth needs no work.
    if (bitsPerPixel > 0 && bitsPerPixel != work.bitsPerPixel()) {
        // A picture that is already grey goes to 8 bits as grey levels; other pictures and depths
        // go through the general colour conversion.
        const int status = bitsPerPixel == 8 && isGreyscaleBitmap(work) ? greyscaleBitmap(work, 8)
                                                                        : colorResBitmap(work, bitsPerPixel);
        if (status != RasterStatus::Success)
            return status;
    }
    QByteArray bytes;
    // The quality factor reaches only Qt's writers and has no effect on TIFF. A failure here
    // returns before the target file has been touched.
    const int status = qtFormat ? writeQtImage(work, qtFormat, qualityFactor, bytes) : writeTiff(work, bytes);
    if (status != RasterStatus::Success)
        return status;
    // writeFileAtomically reports trouble by throwing, while callers of this function expect a
    // status, so the exception is translated here.
    try {
        writeFileAtomically(path, bytes);
    } catch (const Exception&) {
        return RasterStatus::FileWriteError;
    }
    return RasterStatus::Success;
}

} // namespace zorvex
