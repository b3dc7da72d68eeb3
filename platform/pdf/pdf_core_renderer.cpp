#include "platform/pdf/pdf_core_renderer.h"

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_page_palette.h"

#include <GfxState.h>
#include <goo/gmem.h>
#include <goo/GooString.h>
#include <OptionalContent.h>
#include <PDFDoc.h>
#include <splash/SplashBitmap.h>
#include <SplashOutputDev.h>
#include <Stream.h>

#include <QRect>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace zorvex {

namespace {

// Whether every colour of the space is a grey.
bool greySpace(GfxColorSpace* space, int depth = 0)
{
    if (!space || depth > 8)
        return false;
    switch (space->getMode()) {
    case csDeviceGray:
    case csCalGray:
        return true;
    case csICCBased:
        return space->getNComps() == 1;
    case csIndexed:
        return greySpace(static_cast<GfxIndexedColorSpace*>(space)->getBase(), depth + 1);
    case csSeparation:
        return greySpace(static_cast<GfxSeparationColorSpace*>(space)->getAlt(), depth + 1);
    case csDeviceN:
        return greySpace(static_cast<GfxDeviceNColorSpace*>(space)->getAlt(), depth + 1);
    default:
        return false;
    }
}

// The colour a painting call paints; nothing for patterns, which paint through calls of their own.
std::optional<QRgb> paintedColour(GfxColorSpace* space, const GfxColor* colour)
{
    if (!space || space->getMode() == csPattern)
        return std::nullopt;
    GfxRGB rgb;
    space->getRGB(colour, &rgb);
    return qRgb(colToByte(rgb.r), colToByte(rgb.g), colToByte(rgb.b));
}

bool isGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// Poppler's renderer, watching the colours of every painting call. StopAtColour: at the first
// call that paints a colour it stops drawing, and the abort check ends the page. FindColour: the
// same, drawing nothing at all (no fonts loaded, no images decoded), to learn whether a page is
// grey before a picture of it is made. CollectColours: draws everything and keeps the colours
// that lines, fills and texts paint, in their order. In every watch, a page whose graphics states
// nest deeper than MaxGraphicsStateDepth is drawn up to there: then the abort check ends it.
class PaintWatchingOutputDev : public SplashOutputDev {
public:
    enum class Watch { StopAtColour, FindColour, CollectColours };

    // Without a paper colour poppler leaves the paper out: the picture keeps how much of each
    // pixel was painted (its alpha) for the caller to blend the paper in.
    PaintWatchingOutputDev(Watch watch, SplashColorMode mode, SplashColorPtr paper)
        : SplashOutputDev(mode, 4, false, paper, true, splashThinLineSolid, false)
        , watch_(watch)
        , draws_(watch != Watch::FindColour)
    {
        // The Qt renderer's settings for our render hints, so that both draw alike.
        setFontAntialias(true);
        setVectorAntialias(true);
        setFreeTypeHinting(false, false);
    }

    bool colourSeen() const { return colour_; }
    bool statesTooDeep() const { return tooDeep_; }
    const std::vector<QRgb>& colours() const { return colours_; }
    // Tiles after the first paint the same calls again.
    void stopCollecting() { collecting_ = false; }

    void startPage(int pageNum, GfxState* state, XRef* xref) override
    {
        depth_ = 0;
        tooDeep_ = false;
        SplashOutputDev::startPage(pageNum, state, xref);
    }
    void saveState(GfxState* state) override
    {
        // Each level keeps a copy of the state and of the clip: a megabyte of `q`s would keep
        // gigabytes. Poppler saves one level of its own around the page's content.
        tooDeep_ = tooDeep_ || ++depth_ > MaxGraphicsStateDepth + 1;
        SplashOutputDev::saveState(state);
    }
    void restoreState(GfxState* state) override
    {
        depth_ = depth_ > 0 ? depth_ - 1 : 0;
        SplashOutputDev::restoreState(state);
    }

    void stroke(GfxState* state) override
    {
        if (strokes(state))
            SplashOutputDev::stroke(state);
    }
    void fill(GfxState* state) override
    {
        if (fills(state))
            SplashOutputDev::fill(state);
    }
    void eoFill(GfxState* state) override
    {
        if (fills(state))
            SplashOutputDev::eoFill(state);
    }
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern, const double* mat,
        int x0, int y0, int x1, int y1, double xStep, double yStep) override
    {
        // The pattern's own painting calls come back here and are watched one by one: without
        // drawing, by the pattern's cells as the document gives them.
        if (!draws_ || tooDeep_)
            return colour_ || tooDeep_;
        return colour_
            || SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, mat, x0, y0, x1, y1, xStep, yStep);
    }
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override
    {
        return !shadingPaints(shading) || SplashOutputDev::functionShadedFill(state, shading);
    }
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override
    {
        return !shadingPaints(shading) || SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
    }
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override
    {
        return !shadingPaints(shading) || SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
    }
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override
    {
        return !shadingPaints(shading) || SplashOutputDev::gouraudTriangleShadedFill(state, shading);
    }
    void updateFont(GfxState* state) override
    {
        // Nothing is drawn while finding colour: no font is loaded either.
        if (draws_)
            SplashOutputDev::updateFont(state);
    }
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
        CharCode code, int nBytes, const Unicode* u, int uLen) override
    {
        const int mode = state->getRender() & 3;
        const bool filled = mode == 0 || mode == 2;
        const bool stroked = mode == 1 || mode == 2;
        if ((!filled || fills(state)) && (!stroked || strokes(state)) && !colour_ && draws_)
            SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }
    bool beginType3Char(
        GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u, int uLen) override
    {
        // A cached glyph is painted in the fill colour; true skips the glyph's procedure. Finding
        // colour runs every procedure until a colour is found, its calls watched one by one.
        const bool draw = fills(state);
        if (!draws_)
            return colour_;
        if (!draw)
            return true;
        return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
    }
    void endType3Char(GfxState* state) override
    {
        if (draws_)
            SplashOutputDev::endType3Char(state);
    }
    void type3D0(GfxState* state, double wx, double wy) override
    {
        if (draws_)
            SplashOutputDev::type3D0(state, wx, wy);
    }
    void type3D1(GfxState* state, double wx, double wy, double llx, double lly, double urx, double ury) override
    {
        if (draws_)
            SplashOutputDev::type3D1(state, wx, wy, llx, lly, urx, ury);
    }
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
        bool inlineImg) override
    {
        if (fills(state))
            SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
        else
            OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
    }
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
        bool interpolate, const int* maskColors, bool inlineImg) override
    {
        if (imagePaints(colorMap))
            SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
        else
            OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
    }
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
        bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
        bool maskInterpolate) override
    {
        if (imagePaints(colorMap))
            SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                maskHeight, maskInvert, maskInterpolate);
    }
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
        GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth, int maskHeight,
        GfxImageColorMap* maskColorMap, bool maskInterpolate) override
    {
        if (imagePaints(colorMap))
            SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr,
                maskWidth, maskHeight, maskColorMap, maskInterpolate);
    }

private:
    // Whether a call that paints colour is to be drawn.
    bool paints(std::optional<QRgb> colour)
    {
        if (tooDeep_)
            return false;
        if (watch_ != Watch::CollectColours) {
            colour_ = colour_ || !colour || !isGrey(*colour);
            return !colour_ && draws_;
        }
        if (collecting_ && colour && !isGrey(*colour) && *colour != lastColour_) {
            lastColour_ = *colour;
            if (colours_.size() < kMaxColours
                && std::find(colours_.begin(), colours_.end(), *colour) == colours_.end())
                colours_.push_back(*colour);
        }
        return true;
    }
    // Images and shadings bring colours of their own: only whether they are grey matters.
    bool paintsGreysOnly(bool grey)
    {
        if (tooDeep_)
            return false;
        if (watch_ != Watch::CollectColours)
            colour_ = colour_ || !grey;
        return !colour_ && draws_;
    }
    bool fills(GfxState* state) { return paints(paintedColour(state->getFillColorSpace(), state->getFillColor())); }
    bool strokes(GfxState* state)
    {
        return paints(paintedColour(state->getStrokeColorSpace(), state->getStrokeColor()));
    }
    bool shadingPaints(GfxShading* shading) { return paintsGreysOnly(greySpace(shading->getColorSpace())); }
    bool imagePaints(GfxImageColorMap* colorMap)
    {
        return paintsGreysOnly(colorMap && greySpace(colorMap->getColorSpace()));
    }

    // More than a palette takes.
    static constexpr std::size_t kMaxColours = 256;

    Watch watch_;
    bool draws_;
    bool colour_ = false;
    std::size_t depth_ = 0; // of the graphics states saved
    bool tooDeep_ = false;
    bool collecting_ = true;
    QRgb lastColour_ = 0;
    std::vector<QRgb> colours_;
};

// Blends the paper into a rendered tile (red, green and blue bytes, with the coverage of each
// pixel) and stores its pixels' palette indices in target at area. The target may be the tile's
// own coverage, each index taking the place of its pixel's coverage.
void mapTile(const SplashBitmap& bitmap, PdfPagePalette& palette, QImage& target, const QRect& area)
{
    // Poppler may round the page a pixel short: the rest is paper.
    const int width = std::min(area.width(), bitmap.getWidth());
    const int height = std::min(area.height(), bitmap.getHeight());
    const std::uint8_t white = palette.indexOf(qRgb(255, 255, 255));
    for (int row = 0; row < area.height(); ++row) {
        uchar* dst = target.scanLine(area.y() + row) + area.x();
        int done = 0;
        if (row < height) {
            const std::uint8_t* pixels = bitmap.getDataPtr() + static_cast<qsizetype>(row) * bitmap.getRowSize();
            const std::uint8_t* coverage = bitmap.getAlphaPtr() + static_cast<qsizetype>(row) * bitmap.getWidth();
            palette.mapRgbRow(pixels, coverage, dst, width);
            done = width;
        }
        std::memset(dst + done, white, static_cast<std::size_t>(area.width() - done));
    }
}

bool stopAtColour(void* data)
{
    const auto* out = static_cast<const PaintWatchingOutputDev*>(data);
    return out->colourSeen() || out->statesTooDeep();
}

bool stopWhenTooDeep(void* data)
{
    return static_cast<const PaintWatchingOutputDev*>(data)->statesTooDeep();
}

// The groups as the Qt renderer's layer tree holds them, depth first: the Order array's group
// references where they stand (labels and references to no group left out), or, without an
// Order array, every group by its object number read as text.
using GroupsByNumber = std::map<int, OptionalContentGroup*>;
using NumberedGroup = std::pair<int, OptionalContentGroup*>;

void collectOrder(const GroupsByNumber& byNumber, Array* order, int depth, std::vector<NumberedGroup>& out)
{
    if (depth > 256)
        return;
    for (int i = 0; i < order->getLength(); ++i) {
        const Object item = order->get(i);
        if (item.isDict()) {
            const Object& ref = order->getNF(i);
            if (ref.isRef()) {
                const auto it = byNumber.find(ref.getRefNum());
                if (it != byNumber.end())
                    out.push_back(*it);
            }
        } else if (item.isArray() && item.arrayGetLength() > 0) {
            collectOrder(byNumber, item.getArray(), depth + 1, out);
        }
    }
}

} // namespace

struct PdfCoreRenderer::Impl {
    std::shared_ptr<const std::string> bytes;
    std::unique_ptr<PDFDoc> doc;
    std::vector<NumberedGroup> groups; // object number, group
};

PdfCoreRenderer::PdfCoreRenderer(std::shared_ptr<const std::string> bytes, const std::string& password)
    : d_(std::make_unique<Impl>())
{
    d_->bytes = std::move(bytes);
    if (!d_->bytes || d_->bytes->empty())
        return;
    std::optional<GooString> pass;
    if (!password.empty())
        pass.emplace(password);
    // The stream reads our buffer in place; the document owns the stream, not the bytes.
    auto* stream = new MemStream(d_->bytes->data(), 0, static_cast<Goffset>(d_->bytes->size()), Object(objNull));
    d_->doc = std::make_unique<PDFDoc>(stream, pass, pass);
    if (!d_->doc->isOk()) {
        d_->doc.reset();
        return;
    }
    if (OCGs* ocgs = d_->doc->getOptContentConfig()) {
        GroupsByNumber byNumber;
        for (const auto& [ref, group] : ocgs->getOCGs())
            byNumber.emplace(ref.num, group.get());
        if (Array* order = ocgs->getOrderArray()) {
            collectOrder(byNumber, order, 0, d_->groups);
        } else {
            d_->groups.assign(byNumber.begin(), byNumber.end());
            std::sort(d_->groups.begin(), d_->groups.end(),
                [](const auto& a, const auto& b) { return QString::number(a.first) < QString::number(b.first); });
        }
    }
}

PdfCoreRenderer::~PdfCoreRenderer() = default;

bool PdfCoreRenderer::isOpen() const
{
    return d_->doc != nullptr;
}

int PdfCoreRenderer::groupCount() const
{
    return static_cast<int>(d_->groups.size());
}

int PdfCoreRenderer::groupObjectNumber(int index) const
{
    if (index < 0 || index >= groupCount())
        return -1;
    return d_->groups[static_cast<std::size_t>(index)].first;
}

void PdfCoreRenderer::setGroupVisible(int index, bool visible)
{
    if (index >= 0 && index < groupCount())
        d_->groups[static_cast<std::size_t>(index)].second->setState(
            visible ? OptionalContentGroup::On : OptionalContentGroup::Off);
}

PdfCoreRenderer::Result PdfCoreRenderer::findColour(int page) const
{
    if (!d_->doc || page < 1 || page > d_->doc->getNumPages())
        return Result::Failed;
    SplashColor paper;
    paper[0] = 0xFF;
    PaintWatchingOutputDev out(PaintWatchingOutputDev::Watch::FindColour, splashModeMono8, paper);
    out.startDoc(d_->doc.get());
    // A picture of one pixel: the calls are watched and none is drawn.
    d_->doc->displayPageSlice(&out, page, 72, 72, 0, false, true, false, 0, 0, 1, 1, stopAtColour, &out);
    return out.colourSeen() ? Result::Colour : Result::Rendered;
}

PdfCoreRenderer::Result PdfCoreRenderer::renderGrey(int page, double dpi, const QSize& size, QImage& image) const
{
    image = QImage();
    if (!d_->doc || page < 1 || page > d_->doc->getNumPages() || !(dpi > 0) || size.isEmpty())
        return Result::Failed;
    SplashColor paper;
    paper[0] = 0xFF;
    PaintWatchingOutputDev out(PaintWatchingOutputDev::Watch::StopAtColour, splashModeMono8, paper);
    out.startDoc(d_->doc.get());
    d_->doc->displayPageSlice(
        &out, page, dpi, dpi, 0, false, true, false, 0, 0, size.width(), size.height(), stopAtColour, &out);
    if (out.colourSeen())
        return Result::Colour;
    SplashBitmap* bitmap = out.getBitmap();
    if (!bitmap || bitmap->getMode() != splashModeMono8 || !bitmap->getDataPtr() || bitmap->getRowSize() <= 0)
        return Result::Failed;
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int stride = bitmap->getRowSize();
    if (width >= size.width() && height >= size.height()) {
        // The picture takes over poppler's buffer: the page is never copied.
        uchar* data = bitmap->takeData();
        image = QImage(
            data, size.width(), size.height(), stride, QImage::Format_Grayscale8, [](void* p) { gfree(p); }, data);
        if (!image.isNull())
            return Result::Rendered;
        gfree(data);
        return Result::Failed;
    }
    // Poppler rounded the page a pixel short: the rest is paper.
    QImage target(size, QImage::Format_Grayscale8);
    if (target.isNull())
        return Result::Failed;
    target.fill(255);
    const SplashColorConstPtr bits = bitmap->getDataPtr();
    const int rows = std::min(height, size.height());
    const auto bytes = static_cast<std::size_t>(std::min(width, size.width()));
    for (int y = 0; y < rows; ++y)
        std::memcpy(target.scanLine(y), bits + static_cast<qsizetype>(y) * stride, bytes);
    image = std::move(target);
    return Result::Rendered;
}

bool PdfCoreRenderer::renderColour(int page, double dpi, const QSize& size, const QSize& tile, QImage& image) const
{
    image = QImage();
    if (!d_->doc || page < 1 || page > d_->doc->getNumPages() || !(dpi > 0) || size.isEmpty() || tile.isEmpty())
        return false;
    // The paper is left out, to be blended in while mapping; what lies under it is white, as
    // under poppler's own paper. Three bytes a pixel: every byte of a fresh picture costs its
    // first touch.
    PaintWatchingOutputDev out(PaintWatchingOutputDev::Watch::CollectColours, splashModeRGB8, nullptr);
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = 0xFF;
    out.setPaperColor(paper);
    out.startDoc(d_->doc.get());
    std::optional<PdfPagePalette> palette;
    QImage target;
    for (int y = 0; y < size.height(); y += tile.height()) {
        const int h = std::min(tile.height(), size.height() - y);
        for (int x = 0; x < size.width(); x += tile.width()) {
            const int w = std::min(tile.width(), size.width() - x);
            d_->doc->displayPageSlice(&out, page, dpi, dpi, 0, false, true, false, x, y, w, h, stopWhenTooDeep, &out);
            SplashBitmap* bitmap = out.getBitmap();
            if (!bitmap || bitmap->getMode() != splashModeRGB8 || !bitmap->getDataPtr() || !bitmap->getAlphaPtr()
                || bitmap->getRowSize() < 3 * bitmap->getWidth())
                return false;
            if (!palette) {
                // Every tile draws the whole page's painting calls: the first one has seen them all.
                palette.emplace(out.colours());
                out.stopCollecting();
            }
            if (target.isNull()) {
                // A page in one tile is mapped into its own coverage, which the picture then keeps
                // (rows of whole words, as pictures have them): no second page-sized buffer.
                if (w == size.width() && h == size.height() && bitmap->getWidth() == w && bitmap->getHeight() >= h
                    && w % 4 == 0) {
                    SplashBitmap* kept = out.takeBitmap();
                    target = QImage(
                        kept->getAlphaPtr(), w, h, w, QImage::Format_Indexed8,
                        [](void* b) { delete static_cast<SplashBitmap*>(b); }, kept);
                    if (target.isNull()) {
                        delete kept;
                        return false;
                    }
                    mapTile(*kept, *palette, target, QRect(x, y, w, h));
                    // The colours are mapped: only the coverage, now the indices, stays.
                    gfree(kept->takeData());
                    continue;
                }
                target = QImage(size, QImage::Format_Indexed8);
                if (target.isNull())
                    return false;
            }
            mapTile(*bitmap, *palette, target, QRect(x, y, w, h));
        }
    }
    target.setColorTable(palette->colours());
    image = std::move(target);
    return true;
}

} // namespace zorvex
