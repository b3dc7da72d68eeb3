#pragma once

#include "platform/cad/cad_document.h"

#include <cstdint>
#include <vector>

namespace zorvex::cad {

// True when `box` meets the square of half-side `reach` about (x, y). The one test of nearness
// that the tree and any plain scan share, so that both find the same items.
inline bool boxNear(const CadBox& box, double x, double y, double reach)
{
    return box.valid && box.minX <= x + reach && x - reach <= box.maxX && box.minY <= y + reach
        && y - reach <= box.maxY;
}

// A static R-tree over item boxes, packed once by sort-tile-recursive: every node holds up to
// `Fanout` children and knows the box around them. Items are the positions of the boxes given to
// `build`; invalid boxes are left out. Any finite extents work, however far apart the items lie.
class CadBoxTree {
public:
    static constexpr int Fanout = 16;

    void build(const std::vector<CadBox>& boxes);
    void clear();
    bool empty() const { return nodes_.empty(); }
    size_t itemCount() const { return items_.size(); }

    // Appends to `out` every item whose box is `boxNear` (x, y) within `reach`, in no set order.
    void query(double x, double y, double reach, std::vector<int>& out) const;

private:
    struct Node {
        CadBox box;
        int first = 0; // children: nodes of the level below, or items at the leaves
        int count = 0;
        bool leaf = true;
    };
    std::vector<Node> nodes_; // root last
    std::vector<int> items_; // item numbers in leaf order
    std::vector<CadBox> itemBoxes_; // in leaf order
};

} // namespace zorvex::cad
