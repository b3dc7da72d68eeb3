#pragma once

#include "platform/cad/cad_document.h"
#include "platform/cad/dxf_pairs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The parts that compound DXF entities are drawn from: multilines, multileaders, tolerance
// frames, wipeouts and construction lines become lines, polylines, fills, texts and inserts in
// the entity's own coordinates. Parts lie on layer "0" and take colour, line type and weight by
// block unless the entity says otherwise, so that they follow their entity like a block's do.
namespace zorvex::cad {

// What the part builders need from the drawing around the entity.
struct DxfPartsContext {
    std::function<QString(std::string_view)> text; // a string of the drawing made text
    std::function<QString(std::string_view)> mtext; // a multi-line text's content as an mtext holds it
    std::function<int(std::string_view)> lineType; // a line type's name to its index or by-rule
    std::function<int(std::string_view)> blockOfRecord; // a block record's handle to its block; -1
};

// A multiline style (MLINESTYLE object).
struct DxfMLineStyle {
    enum Flags {
        Fill = 1,
        Joints = 2,
        StartSquare = 16,
        StartInnerArcs = 32,
        StartRound = 64,
        EndSquare = 256,
        EndInnerArcs = 512,
        EndRound = 1024,
    };
    struct Element {
        double offset = 0;
        int color = ColorByLayer;
        std::int32_t trueColor = -1;
        int lineType = LineTypeByLayer;
    };
    QString name;
    int flags = 0;
    int fillColor = ColorByLayer;
    std::int32_t fillTrueColor = -1;
    std::vector<Element> elements;
};

DxfMLineStyle readMLineStyle(const std::vector<DxfPair>& pairs, const DxfPartsContext& context);

// MLINE: each element a polyline through its vertices along their miters; caps, joints and the
// fill as the style asks. Without a style only the elements are drawn.
std::vector<CadEntity> mlineParts(const std::vector<DxfPair>& pairs, const DxfMLineStyle* style);

// MULTILEADER: its leader lines with their arrowheads and doglegs, and its text or block.
std::vector<CadEntity> multiLeaderParts(const std::vector<DxfPair>& pairs, const DxfPartsContext& context);

// TOLERANCE: a frame of boxes per row ("^J"), one per compartment ("%%v"), each with its text;
// the GD&T symbols of the "gdt" font become their characters.
std::vector<CadEntity> toleranceParts(
    const std::vector<DxfPair>& pairs, double textHeight, double gap, const DxfPartsContext& context);
// A compartment's text with the "gdt" font's letters turned into the symbols they draw.
QString toleranceText(const QString& stored);

// WIPEOUT: its clip boundary filled in the background colour, and outlined when frames show.
std::vector<CadEntity> wipeoutParts(const std::vector<DxfPair>& pairs, bool frame);

// XLINE and RAY: the line cut to `extents` (grown to hold the base point).
std::vector<CadEntity> infiniteLineParts(const std::vector<DxfPair>& pairs, bool ray, CadBox extents);

} // namespace zorvex::cad
