/*
 * Reads and writes pictures through Qt's image plugins, and takes the resolution straight from the
 * file's bytes. The header step, describe, runs before any pixels are decoded and serves both the
 * information call and the load, which uses its size to refuse pictures over the limit early. A
 * load then decodes, normalizes the pixels to a format RasterBitmap holds and hands them over. The
 * state shared beyond a call is Qt's process-wide allocation limit, changed just before the read
 * and put back right after it.
 */
#include "platform/imaging/qt_image_codec.h"

#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {

// 3780 pixels per metre give 96.01, rounded to 96. Zero, negative and absurdly large values give
// 0, and the upper bound keeps the result near one million at most, well inside an int.
int perMetreToInch(double perMetre)
{
    return perMetre > 0 && perMetre < 4e7 ? int(std::nearbyint(perMetre * 0.0254)) : 0;
}

bool pngResolution(const QByteArray& b, int& x, int& y)
{
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, hence the step of 12 plus the length.
    qsizetype at = 8;
    while (at + 8 <= b.size()) {
        const quint32 length = qFromBigEndian<quint32>(b.constData() + at);
        const QByteArray type = b.mid(at + 4, 4);
        // pHYs has to come before the image data, so the search can end here without walking the
        // whole file.
        if (type == "IDAT" || type == "IEND")
            return false;
        if (type == "pHYs" && length >= 9 && at + 8 + 9 <= b.size()) {
            const char* d = b.constData() + at + 8;
            // Unit 1 means pixels per metre; otherwise the two numbers state only the pixel's
            // shape.
            if (d[8] != 1)
                return false;
            x = perMetreToInch(qFromBigEndian<quint32>(d));
            y = perMetreToInch(qFromBigEndian<quint32>(d + 4));
            // x or y may already have been written when this answers false, which is why describe
            // clears both in that case.
            return x > 0 && y > 0;
        }
        // A length larger than the whole file marks a damaged chunk, and the walk stops before
        // using it as a step.
        if (length > quint32(b.size()))
            return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

bool jpegResolution(const QByteArray& b, int& x, int& y)
{
    qsizetype at = 2;
    while (at + 4 <= b.size() && uchar(b[at]) == 0xFF) {
        const uchar marker = uchar(b[at + 1]);
        const int length = qFromBigEndian<quint16>(b.constData() + at + 2);
        // Marker 0xDA starts the compressed data, where segments can no longer be followed. The
        // length counts its own two bytes, so less than 2 is invalid.
        if (marker == 0xDA || length < 2)
            return false;
        // The 5 takes in the zero byte that ends the JFIF identifier. The fields read below end 12
        // bytes into the segment's content, so the length must be at least 14.
        if (marker == 0xE0 && length >= 14 && at + 4 + 12 <= b.size() && b.mid(at + 4, 5) == QByteArray("JFIF", 5)) {
            const char* d = b.constData() + at + 4;
            const int units = uchar(d[7]);
            const int xd = qFromBigEndian<quint16>(d + 8), yd = qFromBigEndian<quint16>(d + 10);
            // Unit 0 gives only an aspect ratio, not a resolution.
            if (units == 0 || xd == 0 || yd == 0)
                return false;
            // Unit 2 counts per centimetre: 118 * 2.54 = 299.72, rounded to 300.
            x = units == 2 ? int(std::nearbyint(xd * 2.54)) : xd;
            y = units == 2 ? int(std::nearbyint(yd * 2.54)) : yd;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

bool bmpResolution(const QByteArray& b, int& x, int& y)
{
    // The resolution fields exist only in information headers of 40 bytes or more, which follow
    // the 14-byte file header.
    if (b.size() < 14 + 40 || qFromLittleEndian<quint32>(b.constData() + 14) < 40)
        return false;
    x = perMetreToInch(qFromLittleEndian<qint32>(b.constData() + 38));
    y = perMetreToInch(qFromLittleEndian<qint32>(b.constData() + 42));
    return x > 0 && y > 0;
}

int formatNumber(const QByteArray& qtFormat)
{
    if (qtFormat == "png")
        return RasterFormat::PNG;
    if (qtFormat == "jpeg" || qtFormat == "jpg")
        return RasterFormat::JPEG;
    if (qtFormat == "bmp")
        return RasterFormat::BMP;
    if (qtFormat == "gif")
        return RasterFormat::GIF;
    return RasterFormat::Other;
}

// Gives the EXIF orientation number for the transformation Qt would apply to show the picture
// upright: a quarter turn clockwise is 6.
int orientationOf(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

int bitsOf(QImage::Format f)
{
    // A one-pixel image goes through the same normalization as a loaded picture, so the depth
    // reported beforehand matches the format that loading produces.
    return RasterBitmap::naturalBits(normalizeRasterImage(QImage(1, 1, f)).format());
}

// The header part of the file information; false when Qt has no reader for the bytes.
bool describe(QImageReader& reader, const QByteArray& bytes, RasterFileInfo& info)
{
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return false;
    // This is the size as stored. A 4000 x 3000 photo with orientation 6 is therefore swapped to
    // 3000 x 4000 below. A reader that cannot tell the size in advance gives -1 x -1.
    QSize size = reader.size();
    const int orientation = orientationOf(reader.transformation());
    if (orientation >= 5)
        size.transpose();
    info.Format = formatNumber(format);
    info.Width = size.width();
    info.Height = size.height();
    // Some of Qt's readers answer an unset format for a header they could not parse: take the value
    // as a number and trust it only within the enumeration's range.
    const int imageFormat = static_cast<int>(reader.imageFormat());
    info.BitsPerPixel = imageFormat > QImage::Format_Invalid && imageFormat < QImage::NImageFormats
        ? bitsOf(static_cast<QImage::Format>(imageFormat))
        : 24;
    info.SizeMem = ((qint64(info.Width) * info.BitsPerPixel + 31) / 32) * 4 * info.Height;
    info.ViewPerspective = orientation;
    info.PageNumber = 1;
    // Only the first image of an animation is a drawing.
    info.TotalPages = 1;
    int x = 0, y = 0;
    if (!headerResolution(bytes, x, y))
        x = y = 0;
    // A quarter turn exchanges the axes, so the two resolutions change places with the width and
    // height.
    info.XResolution = orientation >= 5 ? y : x;
    info.YResolution = orientation >= 5 ? x : y;
    return true;
}

} // namespace

bool headerResolution(const QByteArray& bytes, int& xRes, int& yRes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return pngResolution(bytes, xRes, yRes);
    if (bytes.startsWith("\xFF\xD8"))
        return jpegResolution(bytes, xRes, yRes);
    if (bytes.startsWith("BM"))
        return bmpResolution(bytes, xRes, yRes);
    return false;
}

bool qtCanRead(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // With no file name on the buffer, the format is recognised from the content alone.
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

int readQtImageInfo(const QByteArray& bytes, RasterFileInfo& info)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!describe(reader, bytes, info))
        return RasterStatus::FileFormatError;
    // An unknown size fails here, while loadQtImage can still go on and learn it by decoding.
    if (info.Width <= 0 || info.Height <= 0)
        return RasterStatus::FileFormatError;
    return RasterStatus::Success;
}

int loadQtImage(const QByteArray& bytes, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Makes read() apply the orientation itself, so the pixels arrive already turned and must not
    // be turned again.
    reader.setAutoTransform(true);
    RasterFileInfo fileInfo;
    if (!describe(reader, bytes, fileInfo))
        return RasterStatus::FileFormatError;
    // Counts four bytes per pixel, the widest format kept: 10000 x 10000 needs 400,000,000 bytes.
    // With an unknown size this test is skipped and Qt's limit below bounds the read.
    if (fileInfo.Width > 0 && qint64(fileInfo.Width) * fileInfo.Height * 4 > limits.maxBytes)
        return RasterStatus::NoMemory;
    // Qt's own guard is a process-wide setting: ours applies for this read only.
    const int previousLimit = QImageReader::allocationLimit();
    // Qt counts this limit in megabytes and takes 0 as no limit, so anything below one megabyte is
    // raised to 1.
    QImageReader::setAllocationLimit(int(std::clamp<qint64>(limits.maxBytes >> 20, 1, 1 << 20)));
    QImage image;
    const bool read = reader.read(&image);
    // Restored before the result is examined, so a failed read also puts the old limit back.
    QImageReader::setAllocationLimit(previousLimit);
    if (!read || image.isNull())
        return reader.error() == QImageReader::DeviceError ? RasterStatus::FileReadError
                                                           : RasterStatus::FileFormatError;
    image = normalizeRasterImage(image);
    if (image.isNull())
        return RasterStatus::NoMemory;
    // The decoded size replaces the one from the header, which may have been unknown.
    fileInfo.Width = image.width();
    fileInfo.Height = image.height();
    bitmap = RasterBitmap(image, 0, fileInfo.XResolution, fileInfo.YResolution);
    if (info)
        *info = fileInfo;
    return RasterStatus::Success;
}

int writeQtImage(const RasterBitmap& bitmap, const char* format, int qualityFactor, QByteArray& out)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    QImage image = bitmap.image();
    if (bitmap.xResolution() > 0 && bitmap.yResolution() > 0) {
        // 300 pixels per inch become 11811 per metre, which perMetreToInch turns back into 300.
        // Both axes must be known, otherwise the image's own values stay.
        image.setDotsPerMeterX(int(std::nearbyint(bitmap.xResolution() / 0.0254)));
        image.setDotsPerMeterY(int(std::nearbyint(bitmap.yResolution() / 0.0254)));
    }
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Turns the scale round for Qt, where 100 is best: 2 gives 100, 128 gives 100 - 49 = 51 and
    // 255 gives 0. Factors above 255 are held at 0.
    if (qualityFactor > 0 && qstrcmp(format, "jpeg") == 0)
        writer.setQuality(std::clamp(100 - (qualityFactor - 2) * 100 / 253, 0, 100));
    if (!writer.write(image))
        return RasterStatus::FileWriteError;
    return RasterStatus::Success;
}

} // namespace zorvex
