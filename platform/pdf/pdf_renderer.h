#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// Rendering of PDF pages, backed by poppler. A page that draws only greys (a scanned sheet, a
// black-and-white plot) is rendered once straight into its 8-bit picture; a colour page in tiles,
// each turned to 8 bits per pixel as soon as it is drawn, so that a large page never exists in
// 32-bit colour as a whole (PdfCoreRenderer). The Qt renderer stands in when poppler's core
// cannot.
namespace zorvex {

// What an open through the renderer found.
enum class PdfRenderOpen { Ok, Damaged, Locked };

class PdfRenderer {
public:
    ~PdfRenderer();
    PdfRenderer(const PdfRenderer&) = delete;
    PdfRenderer& operator=(const PdfRenderer&) = delete;

    // Opens the document over bytes that stay alive as long as the renderer (they are not copied).
    // Null with the reason in status when poppler cannot read it or it needs a password.
    static std::unique_ptr<PdfRenderer> open(
        std::shared_ptr<const std::string> bytes, const std::string& password, PdfRenderOpen& status);

    int pageCount() const;

    // Pixels of one rendered tile at most (32-bit colour each).
    static constexpr qint64 kDefaultTilePixels = qint64(32) << 20;

    // Renders page (1 first) at dpi into an 8-bit picture of exactly size pixels, its top-left
    // corner at the top-left corner of the page as shown (crop box, page rotation applied); area
    // beyond the page is white. The picture is Grayscale8 when the page has only greys, else
    // Indexed8 with the palette of the colours it paints (PdfPagePalette). False with the reason
    // in error when it fails.
    bool renderPage(int page, double dpi, const QSize& size, QImage& image, QString& error,
        qint64 tilePixels = kDefaultTilePixels) const;

    // The optional-content groups of the viewer's layer tree, depth first in the order the
    // document's Order array lists them (labels that are no group are left out); a group that the
    // tree shows twice stands here twice.
    int groupCount() const;
    QString groupName(int index) const;
    // The object number of the group's dictionary; -1 when poppler's core cannot tell (the
    // group is then known by its name alone).
    int groupObjectNumber(int index) const;
    // The state the group was last set to (for a group nested under a hidden one, the state it
    // returns to when that one is shown again).
    bool groupVisible(int index) const;
    // Showing or hiding a group in the tree also shows or hides the groups nested under it and
    // switches off the others of its radio-button groups; callers that want one group changed
    // alone set the rest back.
    void setGroupVisible(int index, bool visible);

private:
    struct Impl;
    explicit PdfRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

} // namespace zorvex
