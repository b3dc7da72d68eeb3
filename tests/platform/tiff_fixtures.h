/*
 * Builds TIFF data in memory from page descriptions, and makes small pictures to put in them or
 * compare with. makeTiff writes each page's tags first, then its pixels as strips or tiles, then
 * closes the page's directory. greyImage and monoImage turn literal rows into pictures for
 * TiffPage, and levels turns a picture back into rows of numbers.
 */
#pragma once
// Small TIFF files made on the spot with libtiff, for the imaging tests.
#include "platform/imaging/tiff_io.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

#include <initializer_list>
#include <vector>

namespace zorvex::test {

struct TiffPage {
    // Stored pixels: Format_Mono (bit 1 black, written min-is-white), Format_Grayscale8 or RGB32.
    QImage stored;
    // Written as a tag only: the pixels go out in the order they are stored, whatever the value.
    int orientation = 1;
    int compression = COMPRESSION_NONE;
    int fillOrder = FILLORDER_MSB2LSB;
    // Zero leaves out all three resolution tags, so yRes and resolutionUnit have no effect without
    // an xRes.
    float xRes = 0;
    float yRes = 0;
    int resolutionUnit = RESUNIT_INCH;
    bool tiled = false;
};

inline QByteArray makeTiff(const std::vector<TiffPage>& pages)
{
    QByteArray out;
    auto file = TiffMemoryFile::openForWriting(out);
    TIFF* tif = file->tiff();
    for (const TiffPage& p : pages) {
        const QImage& img = p.stored;
        const bool mono = img.format() == QImage::Format_Mono;
        const bool rgb = img.format() == QImage::Format_RGB32;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(mono ? 1 : 8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(rgb ? 3 : 1));
        // Min-is-white fits Format_Mono with bit 1 as black, so the bits can be copied without
        // inverting them.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
            uint16_t(rgb   ? PHOTOMETRIC_RGB
                    : mono ? PHOTOMETRIC_MINISWHITE
                           : PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(p.compression));
        TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(p.fillOrder));
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(p.orientation));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        if (p.xRes > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xRes);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yRes);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(p.resolutionUnit));
        }
        if (pages.size() > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        }
        const int spp = rgb ? 3 : 1;
        // Bytes without padding: 10 mono pixels take (10 + 7) / 8 = 2, 10 RGB pixels 30. QImage
        // pads its scan lines to four bytes, so their own length would be too long here.
        const size_t rowBytes = mono ? size_t(img.width() + 7) / 8 : size_t(img.width()) * size_t(spp);
        auto rowOf = [&](int y, std::vector<uchar>& row) {
            row.assign(rowBytes, 0);
            const uchar* src = img.constScanLine(y);
            if (!rgb) {
                std::copy_n(src, rowBytes, row.data());
                return;
            }
            // RGB32 holds four bytes a pixel, the file three, so the samples are repacked.
            const QRgb* line = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < img.width(); ++x) {
                row[size_t(3 * x)] = uchar(qRed(line[x]));
                row[size_t(3 * x + 1)] = uchar(qGreen(line[x]));
                row[size_t(3 * x + 2)] = uchar(qBlue(line[x]));
            }
        };
        std::vector<uchar> row;
        if (p.tiled) {
            // TIFF wants tile sides that are multiples of 16.
            const uint32_t tile = 16;
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
            const size_t tileRow = mono ? tile / 8 : size_t(tile) * size_t(spp);
            std::vector<uchar> buf(tileRow * tile);
            for (uint32_t ty = 0; ty < uint32_t(img.height()); ty += tile) {
                for (uint32_t tx = 0; tx < uint32_t(img.width()); tx += tile) {
                    // Cleared for each tile, so that the part beyond the picture's edge holds
                    // zeros and not the previous tile's pixels.
                    std::fill(buf.begin(), buf.end(), 0);
                    for (uint32_t r = 0; r < tile && ty + r < uint32_t(img.height()); ++r) {
                        rowOf(int(ty + r), row);
                        // tx is a multiple of 16, so a mono tile starts on a whole byte: tx 16
                        // gives byte 2.
                        const size_t offset = mono ? tx / 8 : size_t(tx) * size_t(spp);
                        // Stops at the end of the row: in a grey picture 20 wide, the second tile
                        // starts at 16 and copies 4 bytes.
                        for (size_t k = 0; k < tileRow && offset + k < row.size(); ++k)
                            buf[r * tileRow + k] = row[offset + k];
                    }
                    TIFFWriteTile(tif, buf.data(), tx, ty, 0, 0);
                }
            }
        } else {
            // Mono pages form a single strip; others get two rows a strip, so 5 rows make 3
            // strips.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(mono ? img.height() : 2));
            for (int y = 0; y < img.height(); ++y) {
                rowOf(y, row);
                TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
            }
        }
        // Ends this page and starts an empty directory, which is why the tags are set anew for
        // each page.
        TIFFWriteDirectory(tif);
    }
    file->finish();
    return out;
}

inline QByteArray makeTiff(const TiffPage& page)
{
    return makeTiff(std::vector<TiffPage> { page });
}

// A grey picture from rows of levels.
inline QImage greyImage(std::initializer_list<std::initializer_list<int>> rows)
{
    const int h = int(rows.size());
    // The first row sets the width, so there must be one, and the others must have the same
    // length.
    const int w = int(rows.begin()->size());
    QImage img(w, h, QImage::Format_Grayscale8);
    int y = 0;
    for (const auto& r : rows) {
        int x = 0;
        for (int v : r)
            img.scanLine(y)[x++] = uchar(v);
        ++y;
    }
    return img;
}

// A two-level picture from rows of 0 (white) and 1 (black).
inline QImage monoImage(std::initializer_list<std::initializer_list<int>> rows)
{
    const int h = int(rows.size());
    const int w = int(rows.begin()->size());
    QImage img(w, h, QImage::Format_Mono);
    // Index 0 is white, so the fill below gives white paper.
    img.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    img.fill(0);
    int y = 0;
    for (const auto& r : rows) {
        int x = 0;
        for (int v : r)
            img.setPixel(x++, y, uint(v));
        ++y;
    }
    return img;
}

// Rows of grey levels of any picture, for comparisons.
inline std::vector<std::vector<int>> levels(const QImage& img)
{
    // pixel() looks colours up in the table, so a mono picture yields 255 and 0, not its bits.
    std::vector<std::vector<int>> out(size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            out[size_t(y)].push_back(qGray(img.pixel(x, y)));
    }
    return out;
}

} // namespace zorvex::test
