#pragma once

#include "platform/cad/cad_document.h"
#include "platform/cad/cad_text_layout.h"

#include <QColor>
#include <QRectF>
#include <QTransform>

#include <memory>

class QPainter;

// Draws a CAD document with QPainter.
namespace zorvex::cad {

struct CadRenderOptions {
    bool lineWeights = true; // lines as wide as their weight; else all one pixel
    bool monochrome = false; // everything in the foreground colour
    bool blackBackground = false; // white background and black foreground when false
    bool hatches = true; // hatch fills; only their outlines when false
    bool antialiasing = false;
    double tolerance = 0.35; // largest gap between a curve and its chords, in device pixels
    double minTextHeight = 1.5; // texts smaller than this many pixels are not drawn
};

// The first repaint prepares the drawing into paint-ready pieces; later ones reuse them until the
// layers' state or the colour options change. Call `invalidate` after editing the document's
// blocks or entities. Not for use from several threads at once.
class CadRenderer {
public:
    explicit CadRenderer(const CadDocument& doc);
    ~CadRenderer();
    CadRenderer(const CadRenderer&) = delete;
    CadRenderer& operator=(const CadRenderer&) = delete;

    // Draws a layout through `toDevice` (drawing units to device pixels; rotation included).
    // Hidden and frozen layers are left out; the background is not painted.
    void render(QPainter& painter, const QTransform& toDevice, const CadRenderOptions& options, int layoutIndex) const;
    // The same for a block's own coordinates (the model space of a viewport, a block preview).
    void renderBlock(
        QPainter& painter, const QTransform& toDevice, const CadRenderOptions& options, int blockIndex) const;

    // Drops what the repaints prepared.
    void invalidate();

    static QColor backgroundColor(const CadRenderOptions& options);
    static QColor foregroundColor(const CadRenderOptions& options);

    // The colour an entity is drawn in, after its layer and the options.
    QColor entityColor(int layer, int color, std::int32_t trueColor, const CadRenderOptions& options) const;
    // Pen width in device pixels for a line weight (0 is the thinnest line the device draws).
    double penWidth(int layer, int lineWeight, const CadRenderOptions& options) const;

    // A transform that shows `box` centred in `target`, turned by `rotationDegrees` about Z, y up.
    static QTransform fitTransform(const CadBox& box, const QRectF& target, double rotationDegrees = 0);

private:
    struct Cache;
    void paintBlock(QPainter& painter, int blockIndex, const QTransform& toPainter, const QTransform& base,
        const QRectF& area, const CadRenderOptions& options, int depth) const;

    const CadDocument& doc_;
    mutable std::unique_ptr<Cache> cache_;
};

} // namespace zorvex::cad
