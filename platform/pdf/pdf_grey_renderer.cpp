/*
 * Draws a page once with poppler's Splash device in 8-bit grey and gives up at the first painting
 * call that uses a colour. The constructor parses the shared bytes and lists the optional-content
 * groups, whose states live in the poppler document and so hold for later renders. Each render
 * builds a fresh output device whose overrides test the current colour before handing the call on
 * to Splash. One flag in that device links the overrides, the abort check and the result: once it
 * is set, the page's bitmap is discarded.
 */
#include "platform/pdf/pdf_grey_renderer.h"

#include <GfxState.h>
#include <goo/gmem.h>
#include <goo/GooString.h>
#include <OptionalContent.h>
#include <PDFDoc.h>
#include <splash/SplashBitmap.h>
#include <SplashOutputDev.h>
#include <Stream.h>

#include <QString>

#include <algorithm>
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
    // Base and alternate spaces can nest, so the walk ends after nine levels (depth 0 to 8). A
    // deeper space counts as colour, which costs only the render in colour tiles.
    if (!space || depth > 8)
        return false;
    switch (space->getMode()) {
    case csDeviceGray:
    case csCalGray:
        return true;
    case csICCBased:
        return space->getNComps() == 1;
    case csIndexed:
        // The base space decides, not the palette: an indexed image over DeviceRGB counts as
        // colour even if its entries are all grey.
        return greySpace(static_cast<GfxIndexedColorSpace*>(space)->getBase(), depth + 1);
    case csSeparation:
        return greySpace(static_cast<GfxSeparationColorSpace*>(space)->getAlt(), depth + 1);
    case csDeviceN:
        return greySpace(static_cast<GfxDeviceNColorSpace*>(space)->getAlt(), depth + 1);
    default:
        return false;
    }
}

// One colour, unlike a whole space, can be judged by its value: it is converted to RGB and
// compared as bytes. DeviceRGB 0.5 0.5 0.5 passes as grey; 1 0 0 gives 255, 0, 0 and does not.
bool greyColour(GfxColorSpace* space, const GfxColor* colour)
{
    if (!space || space->getMode() == csPattern)
        return false;
    GfxRGB rgb;
    space->getRGB(colour, &rgb);
    const unsigned char r = colToByte(rgb.r);
    return r == colToByte(rgb.g) && r == colToByte(rgb.b);
}

// Poppler's renderer in 8-bit grey, watching every painting call: at the first one that paints
// a colour it stops drawing, and the abort check ends the page.
class GreyWatchingOutputDev : public SplashOutputDev {
public:
    // Rows are padded to 4 bytes and stored top row first, so that render() can hand the buffer to
    // QImage as it is. A page 101 pixels wide has rows of 104 bytes.
    explicit GreyWatchingOutputDev(SplashColorPtr paper)
        : SplashOutputDev(splashModeMono8, 4, false, paper, true, splashThinLineSolid, false)
    {
    }

    bool colourSeen() const { return colour_; }

    void stroke(GfxState* state) override
    {
        if (strokeGrey(state))
            SplashOutputDev::stroke(state);
    }
    void fill(GfxState* state) override
    {
        if (fillGrey(state))
            SplashOutputDev::fill(state);
    }
    void eoFill(GfxState* state) override
    {
        if (fillGrey(state))
            SplashOutputDev::eoFill(state);
    }
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern, const double* mat,
        int x0, int y0, int x1, int y1, double xStep, double yStep) override
    {
        // The pattern's own painting calls come back here and are watched one by one.
        return colour_
            || SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, mat, x0, y0, x1, y1, xStep, yStep);
    }
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override
    {
        // True tells poppler the shading is dealt with. False would make it break the shading into
        // fills of its own, so a coloured one answers true without drawing.
        return !shadingGrey(shading) || SplashOutputDev::functionShadedFill(state, shading);
    }
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override
    {
        return !shadingGrey(shading) || SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
    }
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override
    {
        return !shadingGrey(shading) || SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
    }
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override
    {
        return !shadingGrey(shading) || SplashOutputDev::gouraudTriangleShadedFill(state, shading);
    }
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
        CharCode code, int nBytes, const Unicode* u, int uLen) override
    {
        // The low two bits mean fill (0), stroke (1), both (2) or invisible (3); modes 4 to 7 add
        // clipping to the same four. Mode 5 gives 1 here, so only the stroke colour is tested.
        const int mode = state->getRender() & 3;
        const bool grey = (mode == 3 || mode == 1 || fillGrey(state)) && (mode == 3 || mode == 0 || strokeGrey(state));
        // Invisible text leaves grey true without asking seen(), so the flag is checked on its
        // own.
        if (grey && !colour_)
            SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }
    bool beginType3Char(
        GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u, int uLen) override
    {
        // A cached glyph is painted in the fill colour; true skips the glyph's procedure.
        if (!fillGrey(state))
            return true;
        return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
    }
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
        bool inlineImg) override
    {
        // On refusal the base class reads past the data of an inline image, which sits in the
        // content stream itself; otherwise the interpreter would take those bytes for operators.
        if (fillGrey(state))
            SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
        else
            OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
    }
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
        bool interpolate, const int* maskColors, bool inlineImg) override
    {
        if (imageGrey(colorMap))
            SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
        else
            OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
    }
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
        bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
        bool maskInterpolate) override
    {
        // Nothing to skip on refusal: masked images are XObjects with streams of their own.
        if (imageGrey(colorMap))
            SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                maskHeight, maskInvert, maskInterpolate);
    }
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
        GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth, int maskHeight,
        GfxImageColorMap* maskColorMap, bool maskInterpolate) override
    {
        if (imageGrey(colorMap))
            SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr,
                maskWidth, maskHeight, maskColorMap, maskInterpolate);
    }

private:
    // Latches the first colour and answers whether drawing may go on: grey, colour, grey in turn
    // return true, false, false. The flag is never cleared, so a device serves one render only.
    bool seen(bool grey)
    {
        colour_ = colour_ || !grey;
        return !colour_;
    }
    bool fillGrey(GfxState* state) { return seen(greyColour(state->getFillColorSpace(), state->getFillColor())); }
    bool strokeGrey(GfxState* state) { return seen(greyColour(state->getStrokeColorSpace(), state->getStrokeColor())); }
    bool shadingGrey(GfxShading* shading) { return seen(greySpace(shading->getColorSpace())); }
    // Judges the declared space without decoding a pixel; an image without a colour map counts as
    // colour.
    bool imageGrey(GfxImageColorMap* colorMap) { return seen(colorMap && greySpace(colorMap->getColorSpace())); }

    bool colour_ = false;
};

// Poppler polls this from time to time, not after each operator, which is why the overrides must
// also refuse to draw. data has to be the device that render() passes.
bool stopAtColour(void* data)
{
    return static_cast<const GreyWatchingOutputDev*>(data)->colourSeen();
}

// The groups as the Qt renderer's layer tree holds them, depth first: the Order array's group
// references where they stand (labels and references to no group left out), or, without an
// Order array, every group by its object number read as text.
using GroupsByNumber = std::map<int, OptionalContentGroup*>;
using NumberedGroup = std::pair<int, OptionalContentGroup*>;

// Appends groups as they are met, repeats included. With all three groups known, [5 0 R [(Layers)
// 6 0 R] 7 0 R] yields 5, 6, 7; the string matches neither branch.
void collectOrder(const GroupsByNumber& byNumber, Array* order, int depth, std::vector<NumberedGroup>& out)
{
    // Keeps an Order array that contains itself from recursing without end.
    if (depth > 256)
        return;
    for (int i = 0; i < order->getLength(); ++i) {
        const Object item = order->get(i);
        if (item.isDict()) {
            // get() followed the reference to learn the type; the object number is only in the
            // unresolved entry.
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

// Members are destroyed in reverse order, and this order matters: the document's stream reads
// bytes in place, so doc must go before bytes. The group pointers are borrowed from the document.
struct PdfGreyRenderer::Impl {
    std::shared_ptr<const std::string> bytes;
    std::unique_ptr<PDFDoc> doc;
    std::vector<NumberedGroup> groups; // object number, group
};

PdfGreyRenderer::PdfGreyRenderer(std::shared_ptr<const std::string> bytes, const std::string& password)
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
    // The one password is tried both as owner and as user password.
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
            // Compared as text, 2, 9 and 10 come out as 10, 2, 9.
            std::sort(d_->groups.begin(), d_->groups.end(),
                [](const auto& a, const auto& b) { return QString::number(a.first) < QString::number(b.first); });
        }
    }
}

PdfGreyRenderer::~PdfGreyRenderer() = default;

bool PdfGreyRenderer::isOpen() const
{
    return d_->doc != nullptr;
}

int PdfGreyRenderer::groupCount() const
{
    return static_cast<int>(d_->groups.size());
}

int PdfGreyRenderer::groupObjectNumber(int index) const
{
    if (index < 0 || index >= groupCount())
        return -1;
    return d_->groups[static_cast<std::size_t>(index)].first;
}

void PdfGreyRenderer::setGroupVisible(int index, bool visible)
{
    // An index out of range is ignored. A group that Order lists twice has two indexes but one
    // state, so the last call wins.
    if (index >= 0 && index < groupCount())
        d_->groups[static_cast<std::size_t>(index)].second->setState(
            visible ? OptionalContentGroup::On : OptionalContentGroup::Off);
}

PdfGreyRenderer::Result PdfGreyRenderer::render(int page, double dpi, const QSize& size, QImage& image) const
{
    image = QImage();
    // !(dpi > 0) also turns away NaN, which dpi <= 0 would let through.
    if (!d_->doc || page < 1 || page > d_->doc->getNumPages() || !(dpi > 0) || size.isEmpty())
        return Result::Failed;
    SplashColor paper;
    paper[0] = 0xFF;
    GreyWatchingOutputDev out(paper);
    // The Qt renderer's settings for our render hints, so that both draw alike.
    out.setFontAntialias(true);
    out.setVectorAntialias(true);
    out.setFreeTypeHinting(false, false);
    // startDoc sets up the font engine from the antialias and hinting settings, so they have to be
    // made before it.
    out.startDoc(d_->doc.get());
    d_->doc->displayPageSlice(
        &out, page, dpi, dpi, 0, false, true, false, 0, 0, size.width(), size.height(), stopAtColour, &out);
    // Asked before the bitmap is touched: after a stop it exists but holds only part of the page.
    if (out.colourSeen())
        return Result::Colour;
    SplashBitmap* bitmap = out.getBitmap();
    if (!bitmap || bitmap->getMode() != splashModeMono8 || !bitmap->getDataPtr() || bitmap->getRowSize() <= 0)
        return Result::Failed;
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    const int stride = bitmap->getRowSize();
    // A larger bitmap is cropped by the picture's size while the stride stays the bitmap's: 1001
    // pixels in rows of 1004 bytes, shown at width 1000, skip 4 bytes a row.
    if (width >= size.width() && height >= size.height()) {
        // The picture takes over poppler's buffer: the page is never copied.
        uchar* data = bitmap->takeData();
        image = QImage(
            data, size.width(), size.height(), stride, QImage::Format_Grayscale8, [](void* p) { gfree(p); }, data);
        if (!image.isNull())
            return Result::Rendered;
        // A null picture has not taken on the buffer or its cleanup call, so the buffer is freed
        // here.
        gfree(data);
        return Result::Failed;
    }
    // Poppler rounded the page a pixel short: the rest is paper.
    QImage target(size, QImage::Format_Grayscale8);
    if (target.isNull())
        return Result::Failed;
    target.fill(255);
    const SplashColorConstPtr bits = bitmap->getDataPtr();
    // One side may be short while the other is too long. A 1001 x 1414 bitmap for 1000 x 1415
    // pixels copies 1414 rows of 1000 bytes and leaves the last row white.
    const int rows = std::min(height, size.height());
    const auto bytes = static_cast<std::size_t>(std::min(width, size.width()));
    // Copied row by row because the two strides can differ; the offset is widened before
    // multiplying, since on a large page it can exceed an int.
    for (int y = 0; y < rows; ++y)
        std::memcpy(target.scanLine(y), bits + static_cast<qsizetype>(y) * stride, bytes);
    image = std::move(target);
    return Result::Rendered;
}

} // namespace zorvex
