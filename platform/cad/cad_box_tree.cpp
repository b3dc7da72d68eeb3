/*
 * Packs item boxes into a tree of bounding boxes and finds the items near a point. A build sorts
 * the centres of the usable boxes into tiles, cuts them into leaves and groups each level into the
 * next, until one node, the root, stands last in the node list. A query starts there and goes down
 * only into nodes whose box is near the point. Item numbers are positions in the kept box list,
 * and a new build replaces everything from the one before.
 */
#include "platform/cad/cad_box_tree.h"

#include <algorithm>
#include <cmath>

namespace zorvex::cad {

namespace {

struct Keyed {
    double cx;
    double cy;
    int id;
};

// Sorts into tiles: slices by x, each slice by y; `count` things end up in runs of Fanout.
void tile(std::vector<Keyed>& order)
{
    const size_t n = order.size();
    // For 100 items this gives 7 leaves; the square root of 7 rounds up to 3 slices of at most 48
    // items, so they hold 48, 48 and 4.
    const size_t leaves = (n + CadBoxTree::Fanout - 1) / CadBoxTree::Fanout;
    const size_t slices = std::max<size_t>(1, size_t(std::ceil(std::sqrt(double(leaves)))));
    const size_t perSlice = slices * CadBoxTree::Fanout;
    // Equal centres are ordered by id, so the same boxes give the same tree on every build.
    std::sort(order.begin(), order.end(),
        [](const Keyed& a, const Keyed& b) { return a.cx < b.cx || (a.cx == b.cx && a.id < b.id); });
    for (size_t s = 0; s < n; s += perSlice) {
        auto first = order.begin() + std::ptrdiff_t(s);
        auto last = order.begin() + std::ptrdiff_t(std::min(n, s + perSlice));
        std::sort(
            first, last, [](const Keyed& a, const Keyed& b) { return a.cy < b.cy || (a.cy == b.cy && a.id < b.id); });
    }
}

Keyed keyOf(const CadBox& b, int id)
{
    // Halves first: no overflow for huge coordinates.
    return Keyed { b.minX / 2 + b.maxX / 2, b.minY / 2 + b.maxY / 2, id };
}

} // namespace

void CadBoxTree::clear()
{
    nodes_.clear();
    items_.clear();
    boxes_.clear();
}

void CadBoxTree::build(std::vector<CadBox> given)
{
    clear();
    boxes_ = std::move(given);
    const std::vector<CadBox>& boxes = boxes_;
    std::vector<Keyed> order;
    order.reserve(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CadBox& b = boxes[i];
        // A box left out here still keeps its place in boxes_, so item numbers match the positions
        // given. Infinite sides could make a NaN centre, which would break the ordering the sort
        // needs.
        if (b.valid && std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY))
            order.push_back(keyOf(b, int(i)));
    }
    if (order.empty())
        return;
    tile(order);
    items_.reserve(order.size());
    for (const Keyed& k : order)
        items_.push_back(k.id);
    order = std::vector<Keyed>();

    // Leaves over runs of items, then levels of nodes over runs of the level below.
    nodes_.reserve(items_.size() / (Fanout - 1) + 2);
    std::vector<Keyed> level;
    for (size_t s = 0; s < items_.size(); s += Fanout) {
        Node node;
        node.first = int(s);
        node.count = int(std::min<size_t>(Fanout, items_.size() - s));
        node.leaf = true;
        for (int k = 0; k < node.count; ++k)
            node.box.add(boxes[size_t(items_[size_t(node.first + k)])]);
        level.push_back(keyOf(node.box, int(nodes_.size())));
        nodes_.push_back(node);
    }
    // With 100 items the leaves are nodes 0 to 6, their tiled copies 7 to 13 and the root 14.
    // Parents refer to the copies, not the first set. Up to 16 items make a single leaf, which is
    // the root, and the loop is skipped.
    while (level.size() > 1) {
        tile(level);
        // Children of one parent must lie side by side: copy the tiled level into place.
        const int base = int(nodes_.size());
        for (const Keyed& k : level)
            nodes_.push_back(nodes_[size_t(k.id)]);
        std::vector<Keyed> next;
        for (size_t s = 0; s < level.size(); s += Fanout) {
            Node node;
            node.first = base + int(s);
            node.count = int(std::min<size_t>(Fanout, level.size() - s));
            node.leaf = false;
            for (int k = 0; k < node.count; ++k)
                node.box.add(nodes_[size_t(node.first + k)].box);
            next.push_back(keyOf(node.box, int(nodes_.size())));
            nodes_.push_back(node);
        }
        level = std::move(next);
    }
}

void CadBoxTree::query(double x, double y, double reach, std::vector<int>& out) const
{
    // The negated comparison also turns away a NaN reach.
    if (nodes_.empty() || !std::isfinite(x) || !std::isfinite(y) || !(reach >= 0))
        return;
    // Each level adds at most Fanout - 1 waiting nodes; 16 levels hold more items than memory can.
    int stack[16 * Fanout];
    int top = 0;
    stack[top++] = int(nodes_.size()) - 1;
    while (top > 0) {
        const Node& node = nodes_[size_t(stack[--top])];
        if (!boxNear(node.box, x, y, reach))
            continue;
        if (node.leaf) {
            for (int k = node.first; k < node.first + node.count; ++k) {
                const int item = items_[size_t(k)];
                // A near leaf only means that some of its items may be near, so each box is tested
                // by itself.
                if (boxNear(boxes_[size_t(item)], x, y, reach))
                    out.push_back(item);
            }
        } else {
            for (int k = node.first; k < node.first + node.count; ++k)
                stack[top++] = k;
        }
    }
}

} // namespace zorvex::cad
