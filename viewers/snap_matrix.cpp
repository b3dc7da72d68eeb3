/*
 * Logs grid writes and turns them into a sorted, bucketed cell list when a query needs it.
 * setMatrixEntry and ClearCell only append to pending_; getMatrixEntry, FindClosest and
 * OccupiedCount go through settle, which merges the log into cells_ and rebuilds bucketStart_.
 * These queries are const but change mutable members, so threads sharing a grid need a lock even
 * for reading.
 */
#include "viewers/snap_matrix.h"

#include <algorithm>

namespace zorvex {

TKroSnapMatrix::TKroSnapMatrix() = default;

// The zero starts, one more than there are buckets, must be written here: settled_ is true
// afterwards, so the next query reads them without a rebuild.
void TKroSnapMatrix::Clear()
{
    pending_.clear();
    cells_.clear();
    bucketStart_.assign(std::size_t(bucketCols_) * std::size_t(bucketRows_) + 1, 0);
    settled_ = true;
    seq_ = 0;
}

void TKroSnapMatrix::ClearCell(int ACol, int ARow)
{
    if (!inGrid(ACol, ARow))
        return;
    // A clear is logged as a write with Layer -1, so that it overrides older writes of the cell;
    // settle then drops it.
    pending_.push_back(Write { bucketOf(ACol, ARow), ACol, ARow, seq_++, TKroSnapMatrixEntry {} });
    settled_ = false;
}

void TKroSnapMatrix::Resize(int AColCount, int ARowCount)
{
    colCount_ = std::max(0, AColCount);
    rowCount_ = std::max(0, ARowCount);
    // Rounds up to whole buckets: 100 columns give 115 >> 4 = 7, the last one partly used.
    bucketCols_ = (colCount_ + (1 << kBucketShift) - 1) >> kBucketShift;
    bucketRows_ = (rowCount_ + (1 << kBucketShift) - 1) >> kBucketShift;
    Clear();
    pending_.shrink_to_fit();
    cells_.shrink_to_fit();
    valid_ = false;
}

void TKroSnapMatrix::setMatrixEntry(int ACol, int ARow, const TKroSnapMatrixEntry& Value)
{
    if (!inGrid(ACol, ARow))
        return;
    pending_.push_back(Write { bucketOf(ACol, ARow), ACol, ARow, seq_++, Value });
    settled_ = false;
}

void TKroSnapMatrix::settle() const
{
    if (settled_)
        return;
    // Merge the settled cells (older than every pending write) with the writes, keep the last
    // write of each cell, drop cleared cells.
    std::vector<Write> all;
    all.reserve(cells_.size() + pending_.size());
    for (const Cell& c : cells_)
        all.push_back(Write { bucketOf(c.col, c.row), c.col, c.row, 0, c.entry });
    // The + 1 sorts pending writes after the settled cell of the same place, which carries 0.
    for (const Write& w : pending_)
        all.push_back(Write { w.bucket, w.col, w.row, w.seq + 1, w.entry });
    std::sort(all.begin(), all.end(), [](const Write& a, const Write& b) {
        if (a.bucket != b.bucket)
            return a.bucket < b.bucket;
        if (a.col != b.col)
            return a.col < b.col;
        if (a.row != b.row)
            return a.row < b.row;
        return a.seq < b.seq;
    });
    cells_.clear();
    const std::size_t bucketCount = std::size_t(bucketCols_) * std::size_t(bucketRows_);
    bucketStart_.assign(bucketCount + 1, 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool lastOfCell = i + 1 == all.size() || all[i + 1].col != all[i].col || all[i + 1].row != all[i].row;
        if (!lastOfCell || all[i].entry.Layer == -1)
            continue;
        cells_.push_back(Cell { all[i].col, all[i].row, all[i].entry });
        ++bucketStart_[all[i].bucket + 1];
    }
    // Running sums turn counts into starts: counts of 2, 0 and 3 stand as 0, 2, 0, 3 and become 0,
    // 2, 2, 5, so the empty bucket spans nothing.
    for (std::size_t b = 0; b < bucketCount; ++b)
        bucketStart_[b + 1] += bucketStart_[b];
    pending_.clear();
    settled_ = true;
}

TKroSnapMatrixEntry TKroSnapMatrix::getMatrixEntry(int ACol, int ARow) const
{
    if (!inGrid(ACol, ARow))
        return {};
    settle();
    const std::uint32_t b = bucketOf(ACol, ARow);
    for (std::uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; ++i) {
        if (cells_[i].col == ACol && cells_[i].row == ARow)
            return cells_[i].entry;
    }
    return {};
}

TKroSnapMatrixEntry TKroSnapMatrix::FindClosest(int ACol, int ARow) const
{
    settle();
    const int r = findRadius_;
    if (r < 0 || colCount_ == 0 || rowCount_ == 0)
        return {};
    const int c0 = std::max(0, ACol - r), c1 = std::min(colCount_ - 1, ACol + r);
    const int r0 = std::max(0, ARow - r), r1 = std::min(rowCount_ - 1, ARow + r);
    if (c0 > c1 || r0 > r1)
        return {};
    // Distances compared squared: whole numbers, so "nearer than R + 1" and ties are exact.
    const long long limit = static_cast<long long>(r + 1) * (r + 1);
    // With a radius of 10 the limit is 121: an offset of (10, 4) gives 116 and counts, (10, 5)
    // gives 125 and does not.
    long long best = limit;
    const Cell* found = nullptr;
    for (int by = r0 >> kBucketShift; by <= r1 >> kBucketShift; ++by) {
        for (int bx = c0 >> kBucketShift; bx <= c1 >> kBucketShift; ++bx) {
            const std::uint32_t b = std::uint32_t(by) * std::uint32_t(bucketCols_) + std::uint32_t(bx);
            for (std::uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; ++i) {
                const Cell& c = cells_[i];
                if (c.col < c0 || c.col > c1 || c.row < r0 || c.row > r1)
                    continue;
                const long long dx = c.col - ACol, dy = c.row - ARow;
                const long long d = dx * dx + dy * dy;
                // Buckets are walked row by row, so equally near cells do not arrive in column
                // order and the tie needs its own comparison. Testing found keeps out a cell
                // exactly at the limit.
                if (d < best
                    || (d == best && found && (c.col < found->col || (c.col == found->col && c.row < found->row)))) {
                    best = d;
                    found = &c;
                }
            }
        }
    }
    return found ? found->entry : TKroSnapMatrixEntry {};
}

int TKroSnapMatrix::OccupiedCount() const
{
    settle();
    return static_cast<int>(cells_.size());
}

// Counts reserved capacity, not use, and does not settle, so waiting writes are included as they
// are.
std::size_t TKroSnapMatrix::MemoryBytes() const
{
    return pending_.capacity() * sizeof(Write) + cells_.capacity() * sizeof(Cell)
        + bucketStart_.capacity() * sizeof(std::uint32_t);
}

} // namespace zorvex
