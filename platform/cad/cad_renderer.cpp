#include "platform/cad/cad_renderer.h"

#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace zorvex::cad {

namespace {

// Glyphs are drawn at a fixed size and scaled, so that small and large texts keep their shape.
constexpr double FontPixels = 100;

const QFont& textFont()
{
    static const QFont font = [] {
        // SHX shape fonts are not available; a narrow sans font has similar proportions.
        QFont f(QStringLiteral("Liberation Sans Narrow"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(int(FontPixels));
        return f;
    }();
    return font;
}

double capHeight()
{
    static const double h = [] {
        double c = QFontMetricsF(textFont()).capHeight();
        return c > 1 ? c : FontPixels * 0.72;
    }();
    return h;
}

class Painter {
public:
    Painter(const CadDocument& doc, const CadRenderer& renderer, QPainter& p, const CadRenderOptions& o)
        : doc_(doc)
        , renderer_(renderer)
        , p_(p)
        , o_(o)
    {
        QRectF d = p.device() ? QRectF(0, 0, p.device()->width(), p.device()->height()) : QRectF(p.viewport());
        cull_ = d.adjusted(-d.width() * 0.05 - 2, -d.height() * 0.05 - 2, d.width() * 0.05 + 2, d.height() * 0.05 + 2);
    }

    ~Painter() { flush(); }

    void block(int blockIndex, const QTransform& toDevice, int depthLimit)
    {
        if (depthLimit < 0)
            return;
        doc_.forEachEntity(blockIndex, [&](const CadDocument::Visit& v) {
            const CadLayer* layer = v.layer >= 0 && v.layer < int(doc_.layers.size()) ? &doc_.layers[v.layer] : nullptr;
            if (layer && layer->frozen)
                return CadDocument::VisitResult::SkipChildren;
            const CadEntity& e = v.entity;
            if (e.kind == CadEntityKind::Insert || e.kind == CadEntityKind::Dimension)
                return CadDocument::VisitResult::Continue;
            if (layer && !layer->on)
                return CadDocument::VisitResult::Continue;
            QTransform m = v.depth == 0 ? toDevice : v.toDrawing * toDevice;
            draw(e, m, v, depthLimit);
            return CadDocument::VisitResult::Continue;
        });
    }

private:
    void setPen(const QColor& color, double width)
    {
        if (havePen_ && color == penColor_ && width == penWidth_)
            return;
        flush();
        penColor_ = color;
        penWidth_ = width;
        havePen_ = true;
        QPen pen(color, width);
        pen.setCosmetic(true);
        pen.setCapStyle(width > 1.5 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p_.setPen(pen);
    }

    void flush()
    {
        if (!lines_.isEmpty()) {
            p_.drawLines(lines_.constData(), int(lines_.size()));
            lines_.clear();
        }
    }

    // Adds the chain of points (already on the device) as segments of the current pen.
    void chain(const std::vector<QPointF>& pts)
    {
        for (size_t i = 1; i < pts.size(); ++i) {
            const QPointF& a = pts[i - 1];
            const QPointF& b = pts[i];
            if (!cull_.contains(a) && !cull_.contains(b)) {
                // Both ends outside: keep the segment only when its box meets the device.
                QRectF box = QRectF(a, b).normalized();
                if (!box.intersects(cull_) && !(box.width() == 0 || box.height() == 0))
                    continue;
                if ((box.width() == 0 || box.height() == 0) && !box.adjusted(-1, -1, 1, 1).intersects(cull_))
                    continue;
            }
            lines_.append(QLineF(a, b));
            if (lines_.size() >= 4096)
                flush();
        }
    }

    static double scaleOf(const QTransform& m) { return std::sqrt(std::fabs(m.determinant())); }

    void mapAll(std::vector<QPointF>& pts, const QTransform& m)
    {
        for (QPointF& q : pts)
            q = m.map(q);
    }

    void draw(const CadEntity& e, const QTransform& m, const CadDocument::Visit& v, int depthLimit)
    {
        const QColor color = renderer_.entityColor(v.layer, v.color, v.trueColor, o_);
        const double width = renderer_.penWidth(v.layer, v.lineWeight, o_);
        const double scale = scaleOf(m);
        const double tol = scale > 0 ? o_.tolerance / scale : 1;
        std::vector<QPointF> pts;
        switch (e.kind) {
        case CadEntityKind::Line:
        case CadEntityKind::Leader:
        case CadEntityKind::Spline:
            for (const CadVertex& p : e.points)
                pts.push_back(m.map(QPointF(p.x, p.y)));
            if (e.kind == CadEntityKind::Spline && e.closed && !pts.empty())
                pts.push_back(pts.front());
            break;
        case CadEntityKind::Polyline:
            pts = flattenPolyline(e.points, e.closed, tol);
            mapAll(pts, m);
            break;
        case CadEntityKind::Arc:
            if (e.points.empty())
                return;
            appendArc(pts, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle, tol);
            mapAll(pts, m);
            break;
        case CadEntityKind::Circle:
            if (e.points.empty())
                return;
            appendArc(pts, e.points[0].x, e.points[0].y, e.radius, 0, 2 * M_PI, tol);
            mapAll(pts, m);
            break;
        case CadEntityKind::Ellipse:
            if (e.points.empty())
                return;
            appendEllipse(
                pts, e.points[0].x, e.points[0].y, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle, tol);
            mapAll(pts, m);
            break;
        case CadEntityKind::Face3D:
            for (const CadVertex& p : e.points)
                pts.push_back(m.map(QPointF(p.x, p.y)));
            if (!pts.empty())
                pts.push_back(pts.front());
            break;
        case CadEntityKind::Point:
            if (!e.points.empty()) {
                QPointF q = m.map(QPointF(e.points[0].x, e.points[0].y));
                pts = { q, q + QPointF(0.5, 0) };
            }
            break;
        case CadEntityKind::Solid:
        case CadEntityKind::Trace:
            fillSolid(e, m, color);
            return;
        case CadEntityKind::Text:
        case CadEntityKind::Attrib:
        case CadEntityKind::MText:
            text(e, m, color, scale);
            return;
        case CadEntityKind::Hatch:
            hatch(e, m, color, width);
            return;
        case CadEntityKind::Viewport:
            viewport(e, m, color, depthLimit);
            return;
        default:
            return;
        }
        setPen(color, width);
        chain(pts);
    }

    void fillSolid(const CadEntity& e, const QTransform& m, const QColor& color)
    {
        if (e.points.size() < 4)
            return;
        flush();
        // The corners are stored in zigzag order: 1, 2, 4, 3 runs around the outline.
        QPolygonF poly;
        for (int i : { 0, 1, 3, 2 })
            poly << m.map(QPointF(e.points[size_t(i)].x, e.points[size_t(i)].y));
        if (!poly.boundingRect().intersects(cull_))
            return;
        p_.save();
        p_.setPen(QPen(color, 0));
        p_.setBrush(color);
        p_.drawPolygon(poly);
        p_.restore();
        havePen_ = false;
    }

    void text(const CadEntity& e, const QTransform& m, const QColor& color, double scale)
    {
        if (e.points.empty() || e.text.isEmpty() || !(e.height > 0))
            return;
        const double pixels = e.height * scale;
        if (pixels < o_.minTextHeight || pixels > 20000)
            return;
        const QPointF insert(e.points[0].x, e.points[0].y);
        if (!cull_.intersects(QRectF(m.map(insert), QSizeF(1, 1))
                                  .adjusted(-pixels * e.text.size(), -pixels * 4, pixels * e.text.size(), pixels * 4)))
            return;
        flush();
        const double k = e.height / capHeight();
        QFontMetricsF fm(textFont());
        QStringList lines = e.kind == CadEntityKind::MText ? e.text.split(QLatin1Char('\n')) : QStringList { e.text };
        p_.save();
        p_.setFont(textFont());
        p_.setPen(color);
        if (e.kind == CadEntityKind::MText) {
            const int ap = std::clamp(e.vAlign, 1, 9);
            const double lineStep = FontPixels * 1.667 * capHeight() / FontPixels * (1.0);
            const double total = capHeight() + lineStep * double(lines.size() - 1);
            QTransform t;
            t.translate(insert.x(), insert.y());
            t.rotateRadians(e.rotation);
            t.scale(k, -k);
            p_.setTransform(t * m);
            // Attachment: rows top, middle, bottom; columns left, centre, right.
            double top = (ap - 1) / 3 == 0 ? 0 : ((ap - 1) / 3 == 1 ? -total / 2 : -total);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                double w = fm.horizontalAdvance(lines[i]);
                double x = (ap - 1) % 3 == 0 ? 0 : ((ap - 1) % 3 == 1 ? -w / 2 : -w);
                p_.drawText(QPointF(x, top + capHeight() + lineStep * double(i)), lines[i]);
            }
        } else {
            const bool aligned
                = (e.hAlign != 0 || e.vAlign != 0) && e.points.size() > 1 && e.hAlign != 3 && e.hAlign != 5;
            QPointF anchor = aligned ? QPointF(e.points[1].x, e.points[1].y) : insert;
            QTransform t;
            t.translate(anchor.x(), anchor.y());
            t.rotateRadians(e.rotation);
            t.scale(k * e.widthFactor, -k);
            p_.setTransform(t * m);
            double w = fm.horizontalAdvance(e.text);
            double x = 0;
            if (e.hAlign == 1 || e.hAlign == 4)
                x = -w / 2;
            else if (e.hAlign == 2)
                x = -w;
            double y = 0;
            if (e.vAlign == 1)
                y = -fm.descent();
            else if (e.vAlign == 2 || e.hAlign == 4)
                y = capHeight() / 2;
            else if (e.vAlign == 3)
                y = capHeight();
            p_.drawText(QPointF(x, y), e.text);
        }
        p_.restore();
        havePen_ = false;
    }

    QPainterPath loopsPath(const CadEntity& e, const QTransform& m) const
    {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const auto& loop : e.loops) {
            QPolygonF poly;
            poly.reserve(qsizetype(loop.size()));
            for (const CadVertex& v : loop)
                poly << m.map(QPointF(v.x, v.y));
            path.addPolygon(poly);
            path.closeSubpath();
        }
        return path;
    }

    void hatch(const CadEntity& e, const QTransform& m, const QColor& color, double width)
    {
        QPainterPath path = loopsPath(e, m);
        if (!path.boundingRect().intersects(cull_))
            return;
        flush();
        if (!o_.hatches) {
            p_.save();
            QPen pen(color, width);
            pen.setCosmetic(true);
            p_.setPen(pen);
            p_.setBrush(Qt::NoBrush);
            p_.drawPath(path);
            p_.restore();
            havePen_ = false;
            return;
        }
        if (e.solidFill || e.patternLines.empty()) {
            p_.fillPath(path, e.solidFill ? QBrush(color) : QBrush(color, Qt::BDiagPattern));
            return;
        }
        // Pattern lines: each family is a set of parallel lines through its base point, one
        // offset apart, clipped to the boundary.
        p_.save();
        p_.setClipPath(path, Qt::IntersectClip);
        QPen pen(color, 0);
        pen.setCosmetic(true);
        const QRectF box = path.boundingRect();
        const QTransform inverse = m.inverted();
        const double scale = scaleOf(m);
        for (const CadPatternLine& line : e.patternLines) {
            const QPointF dir(std::cos(line.angle), std::sin(line.angle));
            const QPointF normal(-dir.y(), dir.x());
            const double spacing = line.offsetX * normal.x() + line.offsetY * normal.y();
            if (!(std::fabs(spacing) * scale >= 1.5)) {
                // Too dense to tell apart on screen: a light fill says the same.
                QColor light = color;
                light.setAlphaF(0.3);
                p_.fillPath(path, light);
                continue;
            }
            // The boundary's corners in drawing units, measured across the lines.
            double lo = 1e300;
            double hi = -1e300;
            double along0 = 1e300;
            double along1 = -1e300;
            for (QPointF c : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() }) {
                QPointF d = inverse.map(c) - QPointF(line.baseX, line.baseY);
                double across = d.x() * normal.x() + d.y() * normal.y();
                double along = d.x() * dir.x() + d.y() * dir.y();
                lo = std::min(lo, across);
                hi = std::max(hi, across);
                along0 = std::min(along0, along);
                along1 = std::max(along1, along);
            }
            const double step = std::fabs(spacing);
            long first = long(std::floor(lo / step));
            long last = long(std::ceil(hi / step));
            if (last - first > 4000)
                continue;
            if (!line.dashes.empty()) {
                QList<qreal> dashes;
                for (double d : line.dashes)
                    dashes << std::max(1.0, std::fabs(d) * scale);
                if (dashes.size() % 2)
                    dashes << dashes.back();
                pen.setDashPattern(dashes);
            } else {
                pen.setStyle(Qt::SolidLine);
            }
            p_.setPen(pen);
            // A shift along the line per row keeps staggered patterns (bricks) staggered.
            const double shift = line.offsetX * dir.x() + line.offsetY * dir.y();
            QVarLengthArray<QLineF, 256> segs;
            for (long k = first; k <= last; ++k) {
                double off = k * step * (spacing < 0 ? -1 : 1);
                double s = k * shift;
                QPointF base = QPointF(line.baseX, line.baseY) + normal * off + dir * s;
                double t0 = along0 - s - 1;
                double t1 = along1 - s + 1;
                // Keep dash phases aligned with the pattern by starting on a whole period.
                double period = 0;
                for (double d : line.dashes)
                    period += std::fabs(d);
                if (period > 0)
                    t0 = std::floor(t0 / period) * period;
                segs.append(QLineF(m.map(base + dir * t0), m.map(base + dir * t1)));
            }
            p_.drawLines(segs.constData(), int(segs.size()));
        }
        p_.restore();
        havePen_ = false;
    }

    void viewport(const CadEntity& e, const QTransform& m, const QColor& color, int depthLimit)
    {
        if (e.viewportId == 1 || !e.viewportOn || e.points.size() < 2 || !(e.viewHeight > 0) || !(e.height > 0))
            return;
        const int model = doc_.modelLayout();
        if (model < 0)
            return;
        flush();
        const CadVertex& c = e.points[0];
        const CadVertex& view = e.points[1];
        QPolygonF frame;
        frame << QPointF(c.x - e.width / 2, c.y - e.height / 2) << QPointF(c.x + e.width / 2, c.y - e.height / 2)
              << QPointF(c.x + e.width / 2, c.y + e.height / 2) << QPointF(c.x - e.width / 2, c.y + e.height / 2);
        QPolygonF onDevice = m.map(frame);
        if (!onDevice.boundingRect().intersects(cull_))
            return;
        const double k = e.height / e.viewHeight;
        QTransform modelToSheet;
        modelToSheet.translate(c.x, c.y);
        modelToSheet.scale(k, k);
        modelToSheet.translate(-view.x, -view.y);
        p_.save();
        QPainterPath clip;
        clip.addPolygon(onDevice);
        p_.setClipPath(clip, Qt::IntersectClip);
        {
            Painter inner(doc_, renderer_, p_, o_);
            inner.block(doc_.layouts[size_t(model)].block, modelToSheet * m, depthLimit - 1);
        }
        p_.restore();
        havePen_ = false;
        setPen(color, 0);
        std::vector<QPointF> pts(onDevice.begin(), onDevice.end());
        pts.push_back(pts.front());
        chain(pts);
    }

    const CadDocument& doc_;
    const CadRenderer& renderer_;
    QPainter& p_;
    const CadRenderOptions& o_;
    QRectF cull_;
    QVarLengthArray<QLineF, 4096> lines_;
    QColor penColor_;
    double penWidth_ = 0;
    bool havePen_ = false;
};

} // namespace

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
    return px < 1.5 ? 0 : std::round(px);
}

void CadRenderer::renderBlock(
    QPainter& painter, const QTransform& toDevice, const CadRenderOptions& options, int blockIndex) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    {
        Painter p(doc_, *this, painter, options);
        p.block(blockIndex, toDevice, 2);
    }
    painter.restore();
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
    QTransform t;
    t.translate(target.center().x(), target.center().y());
    t.scale(k, -k);
    t.translate(-(turned.minX + turned.maxX) / 2, -(turned.minY + turned.maxY) / 2);
    return rotate * t;
}

} // namespace zorvex::cad
