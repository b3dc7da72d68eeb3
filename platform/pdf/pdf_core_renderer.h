#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <string>

// Rendering of pages through poppler's core renderer, straight into the 8-bit pictures callers
// keep.
//
// The Qt renderer only gives 32-bit pictures with the paper already blended in. A page that
// draws only greys is rendered here once in 8-bit grey: no 32-bit picture, no tiles, and a large
// scanned page is decoded and scaled once. Whether the page is grey is found from its painting
// calls before any picture is made; the grey render still stops at a colour should one appear. A
// colour page is rendered in tiles of red, green and blue bytes whose paper is left unblended:
// each tile is blended and mapped onto the page's palette in one pass, where the Qt renderer
// would have blended it once and the mapping read it again, and a page in one tile is mapped into
// the coverage poppler keeps beside it, so that no other page-sized buffer is touched.
namespace zorvex {

class PdfCoreRenderer {
public:
    // Opens the document over bytes that stay alive as long as the renderer.
    PdfCoreRenderer(std::shared_ptr<const std::string> bytes, const std::string& password);
    ~PdfCoreRenderer();
    PdfCoreRenderer(const PdfCoreRenderer&) = delete;
    PdfCoreRenderer& operator=(const PdfCoreRenderer&) = delete;

    bool isOpen() const;

    // The optional-content groups in the order of the viewer's layer tree (the Order array depth
    // first, as the Qt renderer's tree lists them), so that the states of that tree can be set
    // here one by one.
    int groupCount() const;
    // The object number of the group's dictionary.
    int groupObjectNumber(int index) const;
    void setGroupVisible(int index, bool visible);

    enum class Result { Rendered, Colour, Failed };
    // Whether page draws anything that is not grey under the current layer states, found from its
    // painting calls without drawing them (no picture is made): Colour, or Rendered when only
    // greys are painted.
    Result findColour(int page) const;
    // Renders page (1 first) at dpi into a Grayscale8 picture of exactly size pixels, its top-left
    // corner at the top-left corner of the page as shown (crop box, page rotation applied); area
    // beyond the page is white. Colour: the page draws something that is not grey and image is
    // left null.
    Result renderGrey(int page, double dpi, const QSize& size, QImage& image) const;

    // Renders page into an Indexed8 picture laid out as renderGrey lays it out, in tiles of tile
    // pixels at most, with the palette of the colours the page paints (PdfPagePalette). False
    // when poppler cannot render it or there is no memory for the picture.
    bool renderColour(int page, double dpi, const QSize& size, const QSize& tile, QImage& image) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zorvex
