/*
 * Finds where ink begins near a point and follows a line of ink across a raster. Both jobs measure
 * a pixel by its HSV distance to a background colour, through a Distances object made for the one
 * call. AutoTrace first snaps its start and end to ink with nearestInk, then walks by depth-first
 * search: from the newest pixel it tries turns in order of sharpness, steps to the first ink
 * found, and goes back a pixel when no turn is left. The tracer itself is not changed by a call.
 */
#include "viewers/raster_trace.h"

#include "platform/core/number_text.h"
#include "platform/imaging/pixel_access.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorvex {

// The lowest byte of the colour is red, then green, then blue. For red 200, green 100, blue 50 the
// spread is 150, so the hue is 50 / 150 * 60 = 20 degrees, the saturation 75 percent and the value
// about 78.4 percent.
THSV RGBToHSV(TColor theColor)
{
    const int red = int(theColor & 0xFF);
    const int green = int((theColor / 256) & 0xFF);
    const int blue = int((theColor / 65536) & 0xFF);
    const int maxV = std::max({ red, green, blue });
    const int minV = std::min({ red, green, blue });
    const double delta = maxV - minV;
    const double s = maxV == 0 ? 0.0 : 255.0 * delta / maxV;
    double h;
    if (s != 0) {
        if (red == maxV)
            h = (green - blue) / delta;
        else if (green == maxV)
            h = (blue - red) / delta + 2;
        else
            h = (red - green) / delta + 4;
    } else {
        // Grey has no hue, and dividing by its zero spread must be avoided. The -1 becomes -60 and
        // then 300 below, so all greys share one hue and differ in value only.
        h = -1;
    }
    h *= 60;
    // Negative when red is largest and blue exceeds green: red 255, green 0, blue 128 gives about
    // -30, which becomes 330.
    if (h < 0)
        h += 360;
    return { h, s * 100 / 255, maxV * 100.0 / 255 };
}

// Black against white gives 1, from the value alone. Pure red against white gives 300 / 360 * 2 +
// 1, about 2.67, because white carries the hue 300 of grey.
double ColorDistance(const THSV& a, const THSV& b)
{
    return std::fabs(a.Hue - b.Hue) / 360 * 2 + std::fabs(a.Sat - b.Sat) / 100 + std::fabs(a.Val - b.Val) / 100;
}

namespace {

TColor colorOfRgb(QRgb rgb)
{
    return RGB(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
}

// Direction 0 points along +x; directions run counter-clockwise on the screen.
int foldDirection(int d)
{
    if (d > 15)
        d -= 16;
    if (d < 0)
        d += 16;
    return d;
}

// Turns to try from a pixel, in sixteenths of a circle: straight on first, then ever sharper to
// both sides. The missing sixteenth, 8, would lead straight back.
constexpr std::array<int, 15> kTurn = { 0, -1, 1, 2, -2, -3, 3, 4, -4, -5, 5, 6, -6, -7, 7 };

struct Probe {
    int dx;
    int dy; // upwards
};
struct ProbeList {
    int count;
    std::array<Probe, 4> probes;
};
// Pixels to test for each direction, farthest first. A long step gets along the line faster and
// can jump a gap: in direction 0, ink four pixels away is taken even if the three between are
// blank.
constexpr std::array<ProbeList, 16> kProbes = { {
    { 4, { { { 4, 0 }, { 3, 0 }, { 2, 0 }, { 1, 0 } } } },
    { 3, { { { 3, 2 }, { 3, 1 }, { 2, 1 } } } },
    { 3, { { { 3, 3 }, { 2, 2 }, { 1, 1 } } } },
    { 3, { { { 2, 3 }, { 1, 3 }, { 1, 2 } } } },
    { 4, { { { 0, 4 }, { 0, 3 }, { 0, 2 }, { 0, 1 } } } },
    { 3, { { { -2, 3 }, { -1, 3 }, { -1, 2 } } } },
    { 3, { { { -3, 3 }, { -2, 2 }, { -1, 1 } } } },
    { 3, { { { -3, 2 }, { -3, 1 }, { -2, 1 } } } },
    { 4, { { { -4, 0 }, { -3, 0 }, { -2, 0 }, { -1, 0 } } } },
    { 3, { { { -3, -2 }, { -3, -1 }, { -2, -1 } } } },
    { 3, { { { -3, -3 }, { -2, -2 }, { -1, -1 } } } },
    { 3, { { { -2, -3 }, { -1, -3 }, { -1, -2 } } } },
    { 4, { { { 0, -4 }, { 0, -3 }, { 0, -2 }, { 0, -1 } } } },
    { 3, { { { 2, -3 }, { 1, -3 }, { 1, -2 } } } },
    { 3, { { { 3, -3 }, { 2, -2 }, { 1, -1 } } } },
    { 3, { { { 3, -2 }, { 3, -1 }, { 2, -1 } } } },
} };

double distance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}
double distance(const TKroRealPoint& a, const TKroRealPoint& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// Packs x into the upper and y into the lower 32 bits. The cast to quint32 keeps the sign of a
// negative y from spilling into the x half.
qint64 pointKey(const QPoint& p)
{
    return (qint64(p.x()) << 32) ^ qint64(quint32(p.y()));
}

} // namespace

// The distance of each pixel to one reference colour. Palette and two-level pictures look their
// raw values up in a table made once, so a packed page is read a bit at a time.
class TKroRasterTracer::Distances {
public:
    // Keeps a reference to the image, which must therefore outlive this object.
    Distances(const QImage& image, TColor reference)
        : image_(image)
        , reader_(image)
        , reference_(RGBToHSV(reference))
    {
        indexed_ = image.depth() <= 8;
        if (indexed_) {
            const int entries = image.depth() == 1 ? 2 : 256;
            for (int i = 0; i < entries; ++i)
                table_[size_t(i)]
                    = ColorDistance(RGBToHSV(colorOfRgb(reader_.colorOfRaw(std::uint32_t(i)))), reference_);
        }
    }

    double at(int x, int y) const
    {
        // Zero distance makes the outside background, so searches may run over the edge without
        // checks of their own, and no pixel on a path lies outside.
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
            return 0;
        const uchar* line = image_.constScanLine(y);
        const std::uint32_t raw = pixels::rawAt(line, reader_.depth(), x);
        if (indexed_)
            return table_[raw & 0xFF];
        return ColorDistance(RGBToHSV(colorOfRgb(reader_.colorOfRaw(raw))), reference_);
    }

private:
    const QImage& image_;
    pixels::ColorReader reader_;
    THSV reference_;
    bool indexed_ = false;
    std::array<double, 256> table_ {};
};

TKroRasterTracer::TKroRasterTracer(const QImage& image, int dpiX)
    : image_(image)
    , dpiX_(dpiX)
{
}

TKroRasterTracer::TKroRasterTracer(const RasterBitmap& bitmap)
    : TKroRasterTracer(bitmap.image(), bitmap.xResolution())
{
}

TColor TKroRasterTracer::PixelColor(int x, int y) const
{
    if (image_.isNull() || x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return clWhite;
    const pixels::ColorReader reader(image_);
    return colorOfRgb(reader.at(image_.constScanLine(y), x));
}

QPoint TKroRasterTracer::FindTracePoint(double X, double Y, TColor BackColor, double Zoom, double MaxColorVar) const
{
    if (image_.isNull())
        return NoTracePoint;
    const Distances d(image_, BackColor);
    auto counts = [&](int x, int y) { return d.at(x, y) > MaxColorVar; };
    const QPoint c(roundHalfEvenInt(X), roundHalfEvenInt(Y));
    if (counts(c.x(), c.y()))
        return NoTracePoint;
    // The reach shrinks as the zoom grows: 9 rings at zoom 1, 18 at 0.5, and 4 at 2, since 4.5
    // rounds to the even number. A zoom of zero or less searches no ring.
    const int rings = Zoom > 0 ? roundHalfEvenInt(9 / Zoom) : 0;
    // Each ring runs clockwise from its top left corner, and the first hit wins. Rings are square,
    // so a corner can be returned before a nearer pixel on the same ring.
    for (int r = 1; r <= rings; ++r) {
        for (int x = c.x() - r; x <= c.x() + r; ++x)
            if (counts(x, c.y() - r))
                return { x, c.y() - r };
        for (int y = c.y() - r; y <= c.y() + r; ++y)
            if (counts(c.x() + r, y))
                return { c.x() + r, y };
        for (int x = c.x() + r; x >= c.x() - r; --x)
            if (counts(x, c.y() + r))
                return { x, c.y() + r };
        for (int y = c.y() + r; y >= c.y() - r; --y)
            if (counts(c.x() - r, y))
                return { c.x() - r, y };
    }
    return NoTracePoint;
}

// Unlike FindTracePoint this accepts the centre itself, and it starts each ring with the row of
// larger y. With step 0 only the centre is tested; found is written only on success.
bool TKroRasterTracer::nearestInk(const Distances& d, const TKroRealPoint& p, int step, QPoint& found) const
{
    auto ink = [&](int x, int y) { return d.at(x, y) > InkThreshold; };
    const QPoint c(roundHalfEvenInt(p.X), roundHalfEvenInt(p.Y));
    if (ink(c.x(), c.y())) {
        found = c;
        return true;
    }
    for (int r = 1; r <= step; ++r) {
        for (int x = c.x() - r; x <= c.x() + r; ++x)
            if (ink(x, c.y() + r)) {
                found = { x, c.y() + r };
                return true;
            }
        for (int y = c.y() - r; y <= c.y() + r; ++y)
            if (ink(c.x() + r, y)) {
                found = { c.x() + r, y };
                return true;
            }
        for (int x = c.x() - r; x <= c.x() + r; ++x)
            if (ink(x, c.y() - r)) {
                found = { x, c.y() - r };
                return true;
            }
        for (int y = c.y() - r; y <= c.y() + r; ++y)
            if (ink(c.x() - r, y)) {
                found = { c.x() - r, y };
                return true;
            }
    }
    return false;
}

int TKroRasterTracer::AutoTrace(const TKroRealPoint& AStart, const TKroRealPoint& ADir, const TKroRealPoint& AEnd,
    int ATraceRes, TColor BackColor, TPointDynArray& APoints) const
{
    // A resolution of 0 would divide by zero; a negative one gives no usable step.
    if (image_.isNull() || ATraceRes <= 0)
        return TraceResult::Failed;
    const Distances d(image_, BackColor);
    auto ink = [&](int x, int y) { return d.at(x, y) > InkThreshold; };
    // Whole pixels, rounded down: 300 dpi at a trace resolution of 50 gives 6. This one length is
    // the search radius for both ends, the distance that counts as arrived and the spacing of the
    // thinned points.
    const int step = dpiX_ / ATraceRes;

    QPoint startPix, endPix;
    if (!nearestInk(d, AStart, step, startPix))
        return TraceResult::NoStart;
    if (!nearestInk(d, AEnd, step, endPix))
        return TraceResult::NoEnd;
    // When start and end lie close together, as on a closed outline, the trace would arrive at
    // once. Arrival therefore counts only after the path has been more than step away from the
    // end.
    bool away = distance(AStart, AEnd) > step;

    // Image y grows downwards, so the y difference is reversed to make angles counter-clockwise. A
    // target 10 right and 10 up gives pi / 4, which is sector 2; straight down gives -4, folded to
    // 12.
    int sector = roundHalfEvenInt(std::atan2(AStart.Y - ADir.Y, ADir.X - AStart.X) / (std::numbers::pi / 8));
    sector = foldDirection(sector);

    std::vector<TFoundPoint> path;
    QHash<qint64, int> onPath;
    auto push = [&](const QPoint& p, int dir) {
        path.push_back({ p, dir, -1 });
        ++onPath[pointKey(p)];
    };
    push(startPix, sector);

    int result = -1;
    while (result < 0) {
        // The reference is into the vector, which push may reallocate, so top must not be used
        // after a push. Raising LastSearch first makes a fresh pixel begin at turn 0, and one
        // returned to go on with the turn after the one that failed.
        TFoundPoint& top = path.back();
        ++top.LastSearch;
        bool found = false;
        QPoint point;
        int direction = 0;
        while (top.LastSearch < 15) {
            direction = foldDirection(top.InDir + kTurn[size_t(top.LastSearch)]);
            const ProbeList& list = kProbes[size_t(direction)];
            for (int i = 0; i < list.count && !found; ++i) {
                const QPoint probe(
                    top.Point.x() + list.probes[size_t(i)].dx, top.Point.y() - list.probes[size_t(i)].dy);
                if (ink(probe.x(), probe.y())) {
                    point = probe;
                    found = true;
                }
            }
            if (found)
                break;
            ++top.LastSearch;
        }
        if (found) {
            const bool seen = onPath.value(pointKey(point)) > 0;
            push(point, direction);
            if (away && distance(point, endPix) <= step) {
                push(endPix, direction);
                result = TraceResult::Reached;
            } else {
                if (!away)
                    away = distance(point, endPix) > step;
                // Meeting a pixel already on the path means the trace has closed a loop, where it
                // could otherwise circle until the length limit.
                if (seen)
                    result = TraceResult::DeadEnd;
            }
        } else if (path.size() > 1) {
            // push counted each record, so the entry exists. Taking the pixel off the count lets
            // another route cross it without being taken for a loop.
            auto it = onPath.find(pointKey(path.back().Point));
            if (--it.value() == 0)
                onPath.erase(it);
            path.pop_back();
        } else {
            // The start has no turns left. The empty path makes this DeadEnd return without
            // points, unlike one caused by a loop.
            path.clear();
            result = TraceResult::DeadEnd;
        }
        // Bounds the path length. It returns before APoints is cleared, which is how Failed leaves
        // the caller's points alone.
        if (result < 0 && int(path.size()) - 1 > MaxPathIndex)
            return TraceResult::Failed;
    }

    APoints.clear();
    if (path.empty())
        return TraceResult::DeadEnd;
    QPoint last = path.front().Point;
    APoints.push_back(last);
    for (size_t i = 1; i < path.size(); ++i) {
        // Measured from the last point kept, not from the previous pixel. With step 6 and pixels
        // at 0, 4, 8, 12 and 16 along a row, 0, 8 and 16 stay.
        if (distance(path[i].Point, last) > step) {
            last = path[i].Point;
            APoints.push_back(last);
        }
    }
    // Thinning can drop the end pixel for being within step of the last point kept, so it is added
    // back.
    if (last != endPix)
        APoints.push_back(endPix);
    return result;
}

} // namespace zorvex
