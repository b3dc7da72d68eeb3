/*
 * Draws blocks and layouts of a document through scenes that are prepared once and reused. A
 * render call finds the layout's block, compares a list of options and document values with the
 * one the cached scenes were made from, drops them all on a difference, and paints the block.
 * Scenes call back for the blocks nested in them, which use the same cache. Colours and pen widths
 * are resolved here too, against the document's layers.
 */
#include "platform/cad/cad_renderer.h"

#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_scene.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace zorvex::cad {

struct CadRenderer::Cache {
    // What the prepared scenes were made from: the options that choose colours and pens, and the
    // document's layers, line types and size.
    std::vector<long long> source;
    std::unordered_map<int, std::unique_ptr<CadScene>> scenes;
};

namespace {

// Lists are preceded by their lengths so that different tables cannot yield the same sequence. Of
// the blocks only the entity counts go in: an entity changed in place leaves the result equal, and
// needs a call to invalidate to show.
std::vector<long long> sourceOf(const CadDocument& doc, const CadRenderOptions& o)
{
    std::vector<long long> s;
    s.reserve(8 + doc.layers.size() * 6 + doc.blocks.size());
    s.push_back(o.lineWeights);
    s.push_back(o.monochrome);
    s.push_back(o.blackBackground);
    s.push_back(o.hatches);
    s.push_back(doc.defaultLineWeight);
    s.push_back(static_cast<long long>(doc.layouts.size()));
    s.push_back(static_cast<long long>(doc.layers.size()));
    for (const CadLayer& l : doc.layers) {
        s.push_back(l.on);
        s.push_back(l.frozen);
        s.push_back(l.color);
        s.push_back(l.trueColor);
        s.push_back(l.lineWeight);
        s.push_back(l.lineType);
    }
    // The exact bits are stored, as a conversion to integer would turn both 0.5 and 0.25 into 0
    // and hide the change.
    s.push_back(std::bit_cast<long long>(doc.lineTypeScale));
    s.push_back(static_cast<long long>(doc.lineTypes.size()));
    for (const CadLineType& t : doc.lineTypes) {
        s.push_back(static_cast<long long>(t.dashes.size()));
        for (double d : t.dashes)
            s.push_back(std::bit_cast<long long>(d));
    }
    s.push_back(static_cast<long long>(doc.blocks.size()));
    for (const CadBlock& b : doc.blocks)
        s.push_back(static_cast<long long>(b.entities.size()));
    return s;
}

} // namespace

CadRenderer::CadRenderer(const CadDocument& doc)
    : doc_(doc)
    , cache_(std::make_unique<Cache>())
{
}

CadRenderer::~CadRenderer() = default;

void CadRenderer::invalidate()
{
    cache_->source.clear();
    cache_->scenes.clear();
}

QColor CadRenderer::backgroundColor(const CadRenderOptions& options)
{
    return options.blackBackground ? QColor(Qt::black) : QColor(Qt::white);
}

QColor CadRenderer::foregroundColor(const CadRenderOptions& options)
{
    return options.blackBackground ? QColor(Qt::white) : QColor(Qt::black);
}

QColor CadRenderer::entityColor(int layer, int color, std::int32_t trueColor, const CadRenderOptions& options) const
{
    if (options.monochrome)
        return foregroundColor(options);
    const CadLayer* l = layer >= 0 && layer < int(doc_.layers.size()) ? &doc_.layers[size_t(layer)] : nullptr;
    // An entity's own true colour wins even when its index says by layer. An unknown layer counts
    // as colour 7 without a true colour.
    if (color == ColorByLayer && trueColor < 0) {
        color = l ? l->color : 7;
        trueColor = l ? l->trueColor : -1;
    }
    if (trueColor >= 0) {
        QColor c(QRgb(0xFF000000u | std::uint32_t(trueColor)));
        // A true colour equal to the background would vanish: it follows the foreground like 7.
        if (c == backgroundColor(options))
            return foregroundColor(options);
        return c;
    }
    if (color == 7 || color < 1 || color > 255)
        return foregroundColor(options);
    return aciColor(color);
}

double CadRenderer::penWidth(int layer, int lineWeight, const CadRenderOptions& options) const
{
    if (!options.lineWeights)
        return 0;
    if (lineWeight == LineWeightByLayer) {
        const CadLayer* l = layer >= 0 && layer < int(doc_.layers.size()) ? &doc_.layers[size_t(layer)] : nullptr;
        lineWeight = l ? l->lineWeight : LineWeightDefault;
    }
    if (lineWeight < 0)
        lineWeight = doc_.defaultLineWeight;
    // Hundredths of a millimetre at 96 pixels per inch; a quarter millimetre and less is one pixel.
    double px = lineWeight * 96.0 / 2540.0;
    // Width 0 is Qt's cosmetic pen, one pixel at any scale. A weight of 25 gives 0.94 and becomes
    // 0, 50 gives 1.89 and becomes 2, 100 gives 3.78 and becomes 4.
    return px < 1.5 ? 0 : std::round(px);
}

void CadRenderer::renderBlock(
    QPainter& painter, const QTransform& toDevice, const CadRenderOptions& options, int blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= int(doc_.blocks.size()))
        return;
    std::vector<long long> source = sourceOf(doc_, options);
    if (source != cache_->source) {
        cache_->scenes.clear();
        cache_->source = std::move(source);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const QTransform base = painter.worldTransform();
    const QRectF device = painter.device() ? QRectF(0, 0, painter.device()->width(), painter.device()->height())
                                           : QRectF(painter.viewport());
    // The device area is taken back through the caller's transform: on an 800 by 600 device scaled
    // by 2 it is 400 by 300. A transform without an inverse leaves the area in device pixels.
    bool invertible = false;
    const QTransform fromDevice = base.inverted(&invertible);
    paintBlock(painter, blockIndex, toDevice, base, invertible ? fromDevice.mapRect(device) : device, options, 2);
    painter.restore();
}

void CadRenderer::paintBlock(QPainter& painter, int blockIndex, const QTransform& toPainter, const QTransform& base,
    const QRectF& area, const CadRenderOptions& options, int depth) const
{
    if (depth < 0 || blockIndex < 0 || blockIndex >= int(doc_.blocks.size()))
        return;
    // This reference stays valid while nested calls add scenes, because unordered_map does not
    // move its elements on a rehash.
    std::unique_ptr<CadScene>& scene = cache_->scenes[blockIndex];
    if (!scene)
        scene = std::make_unique<CadScene>(doc_, *this, blockIndex, options);
    scene->paint(painter, toPainter, base, area, options, depth,
        [&](int block, const QTransform& inner, const QRectF& innerArea, int innerDepth) {
            paintBlock(painter, block, inner, base, innerArea, options, innerDepth);
        });
}

void CadRenderer::render(
    QPainter& painter, const QTransform& toDevice, const CadRenderOptions& options, int layoutIndex) const
{
    const CadLayout* layout = doc_.layout(layoutIndex);
    if (layout)
        renderBlock(painter, toDevice, options, layout->block);
}

QTransform CadRenderer::fitTransform(const CadBox& box, const QRectF& target, double rotationDegrees)
{
    QTransform rotate;
    rotate.rotate(rotationDegrees);
    CadBox turned = box.mapped(rotate);
    double w = std::max(turned.width(), 1e-12);
    double h = std::max(turned.height(), 1e-12);
    double k = std::min(target.width() / w, target.height() / h);
    if (!std::isfinite(k) || k <= 0)
        k = 1;
    // Qt applies these steps last to first: the turned box's centre goes to the origin, y is
    // flipped because drawings count upwards and painters downwards, then the origin goes to the
    // target's centre. Unrotated, a box from 0,0 to 100,50 in a 200 by 200 target at 0,0 gets k =
    // 2, and its corner 0,0 lands on 0,150.
    QTransform t;
    t.translate(target.center().x(), target.center().y());
    t.scale(k, -k);
    t.translate(-(turned.minX + turned.maxX) / 2, -(turned.minY + turned.maxY) / 2);
    // The rotation has to act first, since the scale and centre were measured on the turned box.
    return rotate * t;
}

} // namespace zorvex::cad
