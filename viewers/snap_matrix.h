#pragma once

#include "foundation/real_point.h"

#include <cstdint>
#include <vector>

namespace zorvex {

struct TKroSnapMatrixEntry {
    int Layer = -1; // -1: an empty cell
    int EntityNo = 0;
    TKroRealPoint DrawingPoint;
};

// The snappable entity points of a view, one per screen pixel (the last one projected onto it
// wins), and the nearest-point search around a pixel.
//
// Cells are not held as a screen-sized array (24 bytes a pixel, 200 MB at 4K): writes are
// gathered, and the first query after them sorts the occupied cells into square buckets, so that
// a search looks only at the buckets the search square touches. The answers are those of a
// per-pixel grid: the same last-write-wins cells, the same radius rule and the same tie order.
class TKroSnapMatrix {
public:
    TKroSnapMatrix();

    int RowCount() const { return rowCount_; }
    void SetRowCount(int value) { Resize(colCount_, value); }
    int ColCount() const { return colCount_; }
    void SetColCount(int value) { Resize(value, rowCount_); }
    int FindRadius() const { return findRadius_; }
    void SetFindRadius(int value) { findRadius_ = value; }
    bool Valid() const { return valid_; }
    void SetValid(bool value) { valid_ = value; }

    // Empties every cell.
    void Clear();
    void ClearCell(int ACol, int ARow);
    // Negative sizes give an empty grid. Always empties the grid and marks it not valid.
    void Resize(int AColCount, int ARowCount);
    // An empty entry (Layer -1) outside the grid.
    TKroSnapMatrixEntry getMatrixEntry(int ACol, int ARow) const;
    // Ignored outside the grid.
    void setMatrixEntry(int ACol, int ARow, const TKroSnapMatrixEntry& Value);
    // The occupied cell strictly nearer than FindRadius + 1 pixels within the square of radius
    // FindRadius; of equally near ones the leftmost column, then the topmost row. Layer -1: none.
    TKroSnapMatrixEntry FindClosest(int ACol, int ARow) const;

    // Occupied cells after the last writes.
    int OccupiedCount() const;
    std::size_t MemoryBytes() const;

private:
    struct Cell {
        std::int32_t col;
        std::int32_t row;
        TKroSnapMatrixEntry entry;
    };
    struct Write {
        std::uint32_t bucket;
        std::int32_t col;
        std::int32_t row;
        std::uint32_t seq;
        TKroSnapMatrixEntry entry; // Layer -1: the cell was cleared
    };
    static constexpr int kBucketShift = 4; // 16 x 16 pixel buckets

    bool inGrid(int ACol, int ARow) const { return ACol >= 0 && ARow >= 0 && ACol < colCount_ && ARow < rowCount_; }
    void settle() const;
    std::uint32_t bucketOf(int ACol, int ARow) const
    {
        return std::uint32_t(ARow >> kBucketShift) * std::uint32_t(bucketCols_) + std::uint32_t(ACol >> kBucketShift);
    }

    int rowCount_ = 0;
    int colCount_ = 0;
    int bucketCols_ = 0;
    int bucketRows_ = 0;
    int findRadius_ = 10;
    bool valid_ = false;

    mutable std::vector<Write> pending_;
    mutable std::vector<Cell> cells_; // by bucket, then column, then row
    mutable std::vector<std::uint32_t> bucketStart_; // bucket b holds cells_[start[b], start[b + 1])
    mutable bool settled_ = true;
    std::uint32_t seq_ = 0;
};

} // namespace zorvex
