#pragma once

#include "platform/cad/cad_document.h"

#include <algorithm>
#include <cmath>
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

// The length of (dx, dy): a plain square root where the squares can neither overflow nor vanish.
inline double planeDistance(double dx, double dy)
{
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const double m = dx > dy ? dx : dy;
    if (m > 1e150 || (m < 1e-150 && m > 0))
        return std::hypot(dx, dy);
    return std::sqrt(dx * dx + dy * dy);
}

// Distance from (x, y) to the nearest point of `box`; 0 inside it.
inline double boxDistance(const CadBox& box, double x, double y)
{
    const double dx = std::max(0.0, std::max(box.minX - x, x - box.maxX));
    const double dy = std::max(0.0, std::max(box.minY - y, y - box.maxY));
    if (dx == 0)
        return dy;
    if (dy == 0)
        return dx;
    return planeDistance(dx, dy);
}

// A static R-tree over item boxes, packed once by sort-tile-recursive: every node holds up to
// `Fanout` children and knows the box around them. Items are the positions of the boxes given to
// `build`, which the tree keeps; invalid boxes are left out of the tree. Any finite extents work,
// however far apart the items lie.
class CadBoxTree {
public:
    static constexpr int Fanout = 16;

    void build(std::vector<CadBox> given);
    void clear();
    bool empty() const { return nodes_.empty(); }
    size_t itemCount() const { return items_.size(); }
    // The boxes given to `build`, by item.
    const std::vector<CadBox>& boxes() const { return boxes_; }

    // Appends to `out` every item whose box is `boxNear` (x, y) within `reach`, in no set order.
    void query(double x, double y, double reach, std::vector<int>& out) const;

    // Hands `visit` (item, distance of its box) every item whose box is `boxNear` (x, y) within
    // `square` and lies within reach, nearer parts of the tree first. `reach()` is asked again as
    // the walk goes on and may shrink: parts of the tree beyond it are left out.
    template <typename Reach, typename Visit>
    void visitNear(double x, double y, double square, Reach&& reach, Visit&& visit) const;

private:
    struct Node {
        CadBox box;
        int first = 0; // children: nodes of the level below, or leaf positions of items
        int count = 0;
        bool leaf = true;
    };
    std::vector<Node> nodes_; // root last
    std::vector<int> items_; // item numbers in leaf order
    std::vector<CadBox> boxes_; // by item
};

template <typename Reach, typename Visit>
void CadBoxTree::visitNear(double x, double y, double square, Reach&& reach, Visit&& visit) const
{
    // A node's box holds its items' boxes, so it is no farther than any of them; a little slack
    // keeps rounding from leaving out an item that lies just within reach.
    auto beyond = [&](double d) {
        const double r = reach();
        return !(d <= r + r * 1e-9 + 1e-300);
    };
    if (nodes_.empty() || !std::isfinite(x) || !std::isfinite(y))
        return;
    struct Near {
        double distance;
        int id;
    };
    // Depth-first, children nearest first; at most Fanout waiting nodes a level.
    Near stack[16 * Fanout];
    int top = 0;
    const int root = int(nodes_.size()) - 1;
    stack[top++] = Near { boxDistance(nodes_[size_t(root)].box, x, y), root };
    while (top > 0) {
        const Near n = stack[--top];
        if (beyond(n.distance))
            continue;
        const Node& node = nodes_[size_t(n.id)];
        if (node.leaf) {
            for (int k = node.first; k < node.first + node.count; ++k) {
                const int item = items_[size_t(k)];
                const CadBox& box = boxes_[size_t(item)];
                if (!boxNear(box, x, y, square))
                    continue;
                const double d = boxDistance(box, x, y);
                if (d <= reach())
                    visit(item, d);
            }
            continue;
        }
        Near children[Fanout];
        int count = 0;
        for (int k = node.first; k < node.first + node.count; ++k) {
            const double d = boxDistance(nodes_[size_t(k)].box, x, y);
            if (!beyond(d))
                children[count++] = Near { d, k };
        }
        // Farthest pushed first, so that the nearest is walked first.
        std::sort(children, children + count, [](const Near& a, const Near& b) { return a.distance > b.distance; });
        for (int c = 0; c < count; ++c)
            stack[top++] = children[c];
    }
}

} // namespace zorvex::cad
