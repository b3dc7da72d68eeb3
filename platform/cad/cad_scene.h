#pragma once

#include "platform/cad/cad_document.h"

#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>

class QPainter;

namespace zorvex::cad {

class CadRenderer;
struct CadRenderOptions;

// One block's drawing made ready for painting, in the block's own coordinates: line work grouped
// by pen and cut into small pieces that know their boxes, fills, and texts with their glyphs laid
// out once. A repaint then only maps and strokes what can show. It is built for one state of the
// layers and of the colour options, and holds copies, never pointers into the document.
class CadScene {
public:
    CadScene(const CadDocument& doc, const CadRenderer& renderer, int blockIndex, const CadRenderOptions& options);
    ~CadScene();
    CadScene(const CadScene&) = delete;
    CadScene& operator=(const CadScene&) = delete;

    // Paints a viewport's model space: its block, block to painter coordinates, the area of the
    // painter left to cover, and the nesting depth left.
    using PaintBlock = std::function<void(int blockIndex, const QTransform& toPainter, const QRectF& area, int depth)>;

    // Paints through `toPainter` (block to painter coordinates, before the painter's own world
    // transform `base`). Only what may show inside `area`, in painter coordinates, is painted.
    void paint(QPainter& painter, const QTransform& toPainter, const QTransform& base, const QRectF& area,
        const CadRenderOptions& options, int depth, const PaintBlock& paintBlock) const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

} // namespace zorvex::cad
