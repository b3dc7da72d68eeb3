/*
 * Packs the entities of one layer into shared vectors, unpacks them again as self-contained
 * copies, and joins two outlines into one. append() reduces an entity to fixed fields and name ids
 * and hands it to appendParsed(), which adds a record and puts its points at the end of the pool;
 * at() goes the opposite way. A record keeps only where its points start, so the next record marks
 * their end and entities can be added only at the back. Spans into the pools must not be kept
 * across an append, trim() or clear().
 */
#include "viewers/pdf_entity.h"

#include <algorithm>

namespace zorvex {

// The vectors keep their capacity for refilling and layer_ stays as set. ascending_ returns to
// true because an empty array is in order.
void TKroPDFEntityArray::clear()
{
    records_.clear();
    points_.clear();
    pointTypes_.clear();
    extras_.clear();
    names_.clear();
    nameIndex_.clear();
    ascending_ = true;
}

// Only the records are reserved; the point pool still grows by itself. A negative count is taken
// as 0, since its cast to std::size_t would ask for a huge block.
void TKroPDFEntityArray::reserve(int entities)
{
    records_.reserve(static_cast<std::size_t>(std::max(entities, 0)));
}

void TKroPDFEntityArray::trim()
{
    records_.shrink_to_fit();
    points_.shrink_to_fit();
    pointTypes_.shrink_to_fit();
    extras_.shrink_to_fit();
    names_.shrink_to_fit();
    // Releases the hash table; nameId() notices the size mismatch and rebuilds it from names_.
    nameIndex_ = {};
}

// With firstPoint values 0, 4, 4 and 6 points in the pool, the entities own 0 to 3, nothing, and 4
// to 5; the last one ends at the pool's size.
std::size_t TKroPDFEntityArray::pointEnd(std::size_t index) const
{
    return index + 1 < records_.size() ? records_[index + 1].firstPoint : points_.size();
}

std::span<const TKroRealPoint> TKroPDFEntityArray::points(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const std::size_t first = records_[i].firstPoint;
    return { points_.data() + first, pointEnd(i) - first };
}

std::span<const std::uint8_t> TKroPDFEntityArray::pointTypes(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const std::size_t first = records_[i].firstPoint;
    return { pointTypes_.data() + first, pointEnd(i) - first };
}

TKroPDFEntity TKroPDFEntityArray::at(int index) const
{
    const Record& r = records_[static_cast<std::size_t>(index)];
    TKroPDFEntity e;
    const auto pts = points(index);
    const auto types = pointTypes(index);
    e.fPath.resize(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        e.fPath[i] = TKroEntityPoint { pts[i], static_cast<TKroEntityPointType>(types[i]) };
    e.FLineWidth = r.lineWidth;
    e.FLayer = layer_;
    e.FEntityNumber = r.entityNumber;
    e.FEntityType = r.type;
    e.FFillMode = r.fillMode;
    e.FFillColor = r.fillColor;
    e.FStrokeColor = r.strokeColor;
    // The ids index names_ unchecked, so they must come from nameId() of this same array with no
    // clear() since.
    e.FFillColorSpace = names_[r.fillSpace];
    e.FStrokeColorSpace = names_[r.strokeSpace];
    if (r.extra >= 0) {
        const Extra& x = extras_[static_cast<std::size_t>(r.extra)];
        e.FText = x.text.Text;
        e.FTextMode = x.text.Mode;
        e.FTextFont = x.text.Font;
        e.FTextSize = x.text.Size;
        e.FTextScaling = x.text.Scaling;
        e.FTextRotation = x.text.Rotation;
        e.FSelectedPoint = x.selectedPoint;
        e.FTextUnderline = x.underline;
        e.FTextHighlight = x.highlight;
    }
    return e;
}

std::uint32_t TKroPDFEntityArray::nameId(const QString& name)
{
    // An id is the position in names_, so numbering the names again in order restores the ids that
    // existing records hold.
    if (static_cast<std::size_t>(nameIndex_.size()) != names_.size()) {
        nameIndex_.clear();
        for (std::size_t i = 0; i < names_.size(); ++i)
            nameIndex_.insert(names_[i], static_cast<std::uint32_t>(i));
    }
    const auto it = nameIndex_.constFind(name);
    if (it != nameIndex_.constEnd())
        return it.value();
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.push_back(name);
    nameIndex_.insert(name, id);
    return id;
}

void TKroPDFEntityArray::appendParsed(
    const ParsedFields& f, const TKroEntityPoint* pts, std::size_t count, const TextFields* text)
{
    // Equal numbers keep the order: after 3, 5, 5 the array can still be bisected, but a following
    // 4 switches indexOfNumber() to the linear scan until clear().
    if (!records_.empty() && f.EntityNumber < records_.back().entityNumber)
        ascending_ = false;
    // Filled in place: a record built aside and copied in is read back before its parts are
    // stored, which stalls every entity of a page.
    Record& r = records_.emplace_back();
    r.lineWidth = f.LineWidth;
    r.entityNumber = f.EntityNumber;
    // Must be read before the loop below adds this entity's points, as it is their start.
    r.firstPoint = static_cast<std::uint32_t>(points_.size());
    r.fillColor = f.FillColor;
    r.strokeColor = f.StrokeColor;
    r.fillSpace = f.FillColorSpace;
    r.strokeSpace = f.StrokeColorSpace;
    r.extra = -1;
    r.type = f.EntityType;
    r.fillMode = f.FillMode;
    if (text) {
        extras_.push_back(Extra { *text });
        r.extra = static_cast<std::int32_t>(extras_.size() - 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
        points_.push_back(pts[i].Point);
        pointTypes_.push_back(static_cast<std::uint8_t>(pts[i].PointType));
    }
}

void TKroPDFEntityArray::append(const TKroPDFEntity& e)
{
    ParsedFields f;
    f.LineWidth = e.FLineWidth;
    f.EntityNumber = e.FEntityNumber;
    f.FillColor = e.FFillColor;
    f.StrokeColor = e.FStrokeColor;
    f.FillColorSpace = nameId(e.FFillColorSpace);
    f.StrokeColorSpace = nameId(e.FStrokeColorSpace);
    f.EntityType = e.FEntityType;
    f.FillMode = e.FFillMode;
    // An entity with all these fields at their defaults needs no Extra, because at() returns the
    // same defaults without one. A pde_Text entity gets one even when its text is empty.
    const bool plain = e.FText.isEmpty() && e.FTextMode == 0 && e.FTextFont.isEmpty() && e.FTextSize == 0
        && e.FTextScaling == 0 && e.FTextRotation == 0 && e.FSelectedPoint == -1 && e.FTextUnderline == 0
        && e.FTextHighlight == 0 && e.FEntityType != pde_Text;
    if (plain) {
        appendParsed(f, e.fPath.data(), e.fPath.size());
        return;
    }
    const TextFields text { e.FText, e.FTextMode, e.FTextFont, e.FTextSize, e.FTextScaling, e.FTextRotation };
    appendParsed(f, e.fPath.data(), e.fPath.size(), &text);
    // This is the Extra that appendParsed() has just pushed, which it does because text was
    // passed.
    Extra& x = extras_.back();
    x.selectedPoint = e.FSelectedPoint;
    x.underline = e.FTextUnderline;
    x.highlight = e.FTextHighlight;
}

// Gives a plain path its Extra on first use, with default text fields, so at() still returns the
// same text values. The reference holds only until extras_ grows again.
TKroPDFEntityArray::Extra& TKroPDFEntityArray::extraOf(Record& record)
{
    if (record.extra < 0) {
        extras_.emplace_back();
        record.extra = static_cast<std::int32_t>(extras_.size() - 1);
    }
    return extras_[static_cast<std::size_t>(record.extra)];
}

void TKroPDFEntityArray::setSelectedPoint(int index, int point)
{
    extraOf(records_[static_cast<std::size_t>(index)]).selectedPoint = point;
}

int TKroPDFEntityArray::indexOfNumber(int entityNumber) const
{
    if (ascending_) {
        // Finds the first number not below the one wanted. In 2, 4, 4, 7 a search for 4 gives
        // index 1, while one for 5 stops at 7 and gives -1.
        const auto it = std::lower_bound(records_.begin(), records_.end(), entityNumber,
            [](const Record& r, int number) { return r.entityNumber < number; });
        return it != records_.end() && it->entityNumber == entityNumber ? static_cast<int>(it - records_.begin()) : -1;
    }
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].entityNumber == entityNumber)
            return static_cast<int>(i);
    }
    return -1;
}

std::size_t TKroPDFEntityArray::memoryBytes() const
{
    // Point types take one byte each, so their capacity counts as it is; the strings' characters
    // are added below.
    std::size_t bytes = sizeof(*this) + records_.capacity() * sizeof(Record)
        + points_.capacity() * sizeof(TKroRealPoint) + pointTypes_.capacity() + extras_.capacity() * sizeof(Extra)
        + names_.capacity() * sizeof(QString);
    for (const Extra& x : extras_)
        bytes += static_cast<std::size_t>(x.text.Text.capacity() + x.text.Font.capacity()) * sizeof(QChar);
    for (const QString& name : names_)
        bytes += static_cast<std::size_t>(name.capacity()) * sizeof(QChar);
    return bytes;
}

void JoinEntityPaths(TKroObjPointArray& Path, const TKroObjPointArray& Added)
{
    // An entity without points (an inline-image mark) adds nothing; an empty outline takes Added.
    if (Added.empty())
        return;
    if (Path.empty()) {
        Path = Added;
        return;
    }
    // d1 is the gap if Added follows Path, d2 the gap if it precedes it; neither outline is
    // reversed. For Path (0,0)-(10,0) and Added (10,0)-(10,5), d1 is 0 and d2 about 11.2, so Path
    // stays in front.
    const double d1 = RealPointDistance(Path.back().Point, Added.front().Point);
    const double d2 = RealPointDistance(Path.front().Point, Added.back().Point);
    // Applied to whichever outline comes second: its starting move becomes a line, which bridges
    // the gap instead of beginning a new subpath.
    auto demote = [](TKroEntityPoint p) {
        if (p.PointType == ept_Move)
            p.PointType = ept_Line;
        return p;
    };
    TKroObjPointArray joined;
    joined.reserve(Path.size() + Added.size());
    if (d1 >= d2) {
        joined.insert(joined.end(), Added.begin(), Added.end());
        std::transform(Path.begin(), Path.end(), std::back_inserter(joined), demote);
    } else {
        joined = Path;
        std::transform(Added.begin(), Added.end(), std::back_inserter(joined), demote);
    }
    Path = std::move(joined);
}

} // namespace zorvex
