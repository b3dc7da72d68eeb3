/*
 * Reads the same bytes twice, as DXF and as HPGL, and puts each drawing that loads through
 * extents, snapping and point tracing. The two readings are independent, so a CadLoadError from
 * the first does not stop the second. For each layout, snapAndTrace builds an index, sends it 16
 * queries and traps if its answer differs from that of a scan.
 */
#include "platform/cad/cad_entity_points.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_snap.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/hpgl_reader.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Snaps and entity points over whatever was read: NaN, huge coordinates and empty layouts included.
void snapAndTrace(const zorvex::cad::CadDocument& doc)
{
    using namespace zorvex::cad;
    for (int layout = 0; layout < int(doc.layouts.size()); ++layout) {
        const CadBox box = doc.extents(layout);
        CadSnapIndex index;
        index.build(doc, layout);
        const size_t pieces = index.pieces().size();
        const double size = std::max(box.width(), box.height());
        for (size_t k = 0; k < 16; ++k) {
            SnapQuery q;
            if (pieces > 0) {
                // The multiplier scatters the picks: with 10 pieces, k = 0, 1, 2 gives pieces 0,
                // 9, 8. Offset and aperture grow with k, so k = 0 lies exactly on the point, while
                // at size 100, k = 3 is 0.3 and 0.6 away with an aperture of 4.
                const SnapPiece& p = index.pieces()[(k * 7919) % pieces];
                q.x = p.ax + size * 0.001 * double(k);
                q.y = p.ay - size * 0.002 * double(k);
            } else {
                q.x = box.minX + box.width() * double(k) / 16;
                q.y = box.minY + box.height() * double(k) / 16;
            }
            q.aperture = size * 0.01 * double(k + 1);
            // Odd k has a reference point, and k = 3, 7, 11 and 15 have a direction too, so a
            // direction never comes without a reference.
            q.hasReference = k % 2 == 1;
            q.refX = box.minX;
            q.refY = box.maxY;
            q.hasDirection = k % 4 == 3;
            q.dirX = 1;
            q.dirY = double(k);
            const SnapResult a = index.snap(q);
            const SnapResult b = index.snapByScan(q);
            // Kind and source count only when something was found, since otherwise they carry no
            // answer.
            if (a.found != b.found || (a.found && (a.kind != b.kind || a.source != b.source)))
                __builtin_trap();
            (void)index.sourceOf(a);
        }
        for (const SnapSource& s : index.sources()) {
            (void)entityTracePoints(*s.entity, s.toDrawing);
            (void)entityPointCount(*s.entity);
        }
    }
}

} // namespace

// Arbitrary bytes read as a DXF drawing and as a plot file; both may refuse, neither may crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        zorvex::cad::CadDocument doc = zorvex::cad::readDxf(bytes);
        for (int i = 0; i < int(doc.layouts.size()); ++i)
            (void)doc.extents(i);
        snapAndTrace(doc);
    } catch (const zorvex::cad::CadLoadError&) {
    }
    try {
        zorvex::cad::CadDocument doc = zorvex::cad::readHpgl(bytes);
        (void)doc.extents(0);
        snapAndTrace(doc);
    } catch (const zorvex::cad::CadLoadError&) {
    }
    return 0;
}
