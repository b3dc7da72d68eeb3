#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/win_color.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The vector entities of a parsed PDF page: paths, text anchors and inline-image marks, in pixels
// of the page bitmap rendered at the parse DPI (origin top left, y down).
namespace zorvex {

struct TKroEntityPoint {
    TKroRealPoint Point;
    TKroEntityPointType PointType = ept_Move;

    friend bool operator==(const TKroEntityPoint&, const TKroEntityPoint&) = default;
};

using TKroObjPointArray = std::vector<TKroEntityPoint>;

enum TKroPDFEntityType : std::uint8_t {
    pde_Unknown,
    pde_Point,
    pde_Line,
    pde_PolyLine,
    pde_Polygon,
    pde_Text,
    pde_ClipPath,
    pde_SaveState,
    pde_Image,
    pde_XObject
};

// A set of entity kinds, bit n for kind n: the viewer's snap and selection masks.
using TKroPDFEntitySet = std::uint16_t;
constexpr TKroPDFEntitySet entitySetOf(TKroPDFEntityType kind)
{
    return static_cast<TKroPDFEntitySet>(1u << kind);
}
constexpr bool entitySetHas(TKroPDFEntitySet set, TKroPDFEntityType kind)
{
    return (set & entitySetOf(kind)) != 0;
}

struct TKroPDFEntity {
    TKroObjPointArray fPath; // text: one ept_Move point at the text origin
    double FLineWidth = 0; // user units
    int FLayer = 0;
    int FEntityNumber = 0; // from 0 in content order across all layers of the page
    int FSelectedPoint = -1;
    TKroPDFEntityType FEntityType = pde_Unknown;
    QString FText;
    std::uint8_t FTextUnderline = 0;
    std::uint8_t FTextHighlight = 0;
    int FTextMode = 0;
    QString FTextFont; // resource name with its leading "/", or "12 0 R"
    double FTextSize = 0;
    double FTextScaling = 0;
    int FTextRotation = 0; // whole degrees, counter-clockwise as seen on the page
    std::uint8_t FFillMode = 0; // 0 none, 1 nonzero winding, 2 even-odd
    TColor FFillColor = 0;
    QString FFillColorSpace;
    QString FStrokeColorSpace;
    TColor FStrokeColor = 0;
};

// The entities of one layer of a page. CAD sheets carry hundreds of thousands of short paths, so
// the array keeps them packed: one small record per entity, all points of the layer in one pool,
// colour-space names shared, and text fields only for the entities that have them. Entities go
// in and come out as TKroPDFEntity copies; points() and pointTypes() read a path in place.
class TKroPDFEntityArray {
public:
    // The fixed fields of a parsed entity; colour spaces as ids from nameId().
    struct ParsedFields {
        double LineWidth = 0;
        int EntityNumber = 0;
        TColor FillColor = 0;
        TColor StrokeColor = 0;
        std::uint32_t FillColorSpace = 0;
        std::uint32_t StrokeColorSpace = 0;
        TKroPDFEntityType EntityType = pde_Unknown;
        std::uint8_t FillMode = 0;
    };
    // The text fields of a text entity.
    struct TextFields {
        QString Text;
        int Mode = 0;
        QString Font;
        double Size = 0;
        double Scaling = 0;
        int Rotation = 0;
    };

    // The layer the entities belong to: their FLayer.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    int size() const { return static_cast<int>(records_.size()); }
    bool empty() const { return records_.empty(); }
    void clear();
    void reserve(int entities);
    // Gives back what growth left unused.
    void trim();

    // A copy of entity i (0 <= i < size()) with its own copy of the path.
    TKroPDFEntity at(int index) const;
    // Appends a copy; the entity's FLayer is the array's layer.
    void append(const TKroPDFEntity& entity);
    std::uint32_t nameId(const QString& name);
    void appendParsed(
        const ParsedFields& fields, const TKroEntityPoint* points, std::size_t count, const TextFields* text = nullptr);

    // Index of the first entity numbered entityNumber, -1 when none.
    int indexOfNumber(int entityNumber) const;
    int entityNumber(int index) const { return records_[static_cast<std::size_t>(index)].entityNumber; }
    TKroPDFEntityType entityType(int index) const { return records_[static_cast<std::size_t>(index)].type; }
    TColor strokeColor(int index) const { return records_[static_cast<std::size_t>(index)].strokeColor; }
    std::span<const TKroRealPoint> points(int index) const;
    std::span<const std::uint8_t> pointTypes(int index) const;
    void setSelectedPoint(int index, int point);

    int pointCount() const { return static_cast<int>(points_.size()); }
    // Bytes held, reserved capacity included.
    std::size_t memoryBytes() const;

private:
    struct Record {
        double lineWidth;
        std::int32_t entityNumber;
        std::uint32_t firstPoint;
        TColor fillColor;
        TColor strokeColor;
        std::uint32_t fillSpace;
        std::uint32_t strokeSpace;
        std::int32_t extra; // index into extras_, -1 for a plain path
        TKroPDFEntityType type;
        std::uint8_t fillMode;
    };
    struct Extra {
        TextFields text;
        int selectedPoint = -1;
        std::uint8_t underline = 0;
        std::uint8_t highlight = 0;
    };

    std::size_t pointEnd(std::size_t index) const;
    Extra& extraOf(Record& record);

    std::vector<Record> records_;
    std::vector<TKroRealPoint> points_;
    std::vector<std::uint8_t> pointTypes_;
    std::vector<Extra> extras_;
    std::vector<QString> names_;
    QHash<QString, std::uint32_t> nameIndex_; // dropped by trim(), rebuilt when needed
    int layer_ = 0;
    bool ascending_ = true; // entity numbers rise through the array, so look-ups can bisect
};

// The parse result of one page: entity arrays by layer number; index 0 is never filled.
using TKroPDFEntityArrayByLayer = std::vector<TKroPDFEntityArray>;

// Appends Added to Path as one outline: whichever order puts the nearer ends together, Added in
// front on a tie; only the leading move stays a move.
void JoinEntityPaths(TKroObjPointArray& Path, const TKroObjPointArray& Added);

} // namespace zorvex

namespace zorvex {

// Document layer table: entry i (1..N) describes item i - 1 of the flattened Order list of the
// document's default optional-content configuration; entry 0 carries no group.
struct TLayerOCGArrayEntry {
    int OCG = 0; // our identifier of the group, 0 for an item that is no group
    int ObjectNumber = 0; // the group's PDF object number, -1 when the group is not valid
    QString Name;
};
using TLayerOCGArray = std::vector<TLayerOCGArrayEntry>;
using TDocLayerOCGArray = std::vector<TLayerOCGArray>;

// The layers a page's content names, in ascending layer number.
struct TLayerArrayEntry {
    int LayerNo = 0;
    int OCG = 0;
    QString Name;
};
using TLayerArray = std::vector<TLayerArrayEntry>;
struct TPageLayerArrayEntry {
    int Page = 0; // not filled: an entry's index is its page number - 1
    TLayerArray Layers;
    // The content nested graphics states too deep: it was parsed up to there only.
    bool StatesTooDeep = false;
};
using TPageLayerArray = std::vector<TPageLayerArrayEntry>;
using TDocPageLayerArray = std::vector<TPageLayerArray>;

using TPageParsedArray = std::vector<bool>;
using TDocPageParsedArray = std::vector<TPageParsedArray>;

} // namespace zorvex
