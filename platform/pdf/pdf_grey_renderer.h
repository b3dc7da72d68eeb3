#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <string>

// One-pass rendering of a page straight into 8-bit grey, through poppler's core renderer.
//
// The Qt renderer only gives 32-bit pictures, so a large page is rendered there in tiles; each
// tile interprets the whole page again, and a page image is decoded and scaled to the whole page
// once per tile. A page that draws only greys needs neither the 32-bit picture nor the tiles: it
// is rendered here once, into the 8-bit picture the caller keeps. Whether the page is grey is
// found while it is drawn; at the first colour the render stops and says so, and the caller
// renders in colour tiles instead.
namespace zorvex {

class PdfGreyRenderer {
public:
    // Opens the document over bytes that stay alive as long as the renderer.
    PdfGreyRenderer(std::shared_ptr<const std::string> bytes, const std::string& password);
    ~PdfGreyRenderer();
    PdfGreyRenderer(const PdfGreyRenderer&) = delete;
    PdfGreyRenderer& operator=(const PdfGreyRenderer&) = delete;

    bool isOpen() const;

    // The optional-content groups in the order of the viewer's layer tree (the Order array depth
    // first, as the Qt renderer's tree lists them), so that the states of that tree can be set
    // here one by one.
    int groupCount() const;
    // The object number of the group's dictionary.
    int groupObjectNumber(int index) const;
    void setGroupVisible(int index, bool visible);

    enum class Result { Rendered, Colour, Failed };
    // Renders page (1 first) at dpi into a Grayscale8 picture of exactly size pixels, laid out as
    // PdfRenderer::renderPage lays it out. Colour: the page draws something that is not grey and
    // image is left null.
    Result render(int page, double dpi, const QSize& size, QImage& image) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zorvex
