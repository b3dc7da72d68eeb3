#include "platform/cad/cad_box_tree.h"

#include <algorithm>
#include <cmath>

namespace zorvex::cad {

namespace {

double centreX(const CadBox& b)
{
    return b.minX / 2 + b.maxX / 2; // halves first: no overflow for huge coordinates
}

double centreY(const CadBox& b)
{
    return b.minY / 2 + b.maxY / 2;
}

// Sorts `order[first, first + count)` into tiles: slices by x, each slice by y.
template <typename BoxOf> void tile(std::vector<int>& order, const BoxOf& boxOf)
{
    const size_t n = order.size();
    const size_t leaves = (n + CadBoxTree::Fanout - 1) / CadBoxTree::Fanout;
    const size_t slices = std::max<size_t>(1, size_t(std::ceil(std::sqrt(double(leaves)))));
    const size_t perSlice = slices * CadBoxTree::Fanout;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double ca = centreX(boxOf(a));
        const double cb = centreX(boxOf(b));
        return ca < cb || (ca == cb && a < b);
    });
    for (size_t s = 0; s < n; s += perSlice) {
        auto first = order.begin() + std::ptrdiff_t(s);
        auto last = order.begin() + std::ptrdiff_t(std::min(n, s + perSlice));
        std::sort(first, last, [&](int a, int b) {
            const double ca = centreY(boxOf(a));
            const double cb = centreY(boxOf(b));
            return ca < cb || (ca == cb && a < b);
        });
    }
}

} // namespace

void CadBoxTree::clear()
{
    nodes_.clear();
    items_.clear();
    itemBoxes_.clear();
}

void CadBoxTree::build(const std::vector<CadBox>& boxes)
{
    clear();
    std::vector<int> order;
    order.reserve(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CadBox& b = boxes[i];
        if (b.valid && std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY))
            order.push_back(int(i));
    }
    if (order.empty())
        return;
    tile(order, [&](int i) -> const CadBox& { return boxes[size_t(i)]; });
    items_ = order;
    itemBoxes_.reserve(items_.size());
    for (int i : items_)
        itemBoxes_.push_back(boxes[size_t(i)]);

    // Leaves over runs of items, then levels of nodes over runs of the level below.
    std::vector<int> level;
    for (size_t s = 0; s < items_.size(); s += Fanout) {
        Node node;
        node.first = int(s);
        node.count = int(std::min<size_t>(Fanout, items_.size() - s));
        node.leaf = true;
        for (int k = 0; k < node.count; ++k)
            node.box.add(itemBoxes_[size_t(node.first + k)]);
        level.push_back(int(nodes_.size()));
        nodes_.push_back(node);
    }
    while (level.size() > 1) {
        tile(level, [&](int n) -> const CadBox& { return nodes_[size_t(n)].box; });
        // Children of one parent must lie side by side: copy the tiled level into place.
        std::vector<Node> ordered;
        ordered.reserve(level.size());
        for (int n : level)
            ordered.push_back(nodes_[size_t(n)]);
        const int base = int(nodes_.size());
        nodes_.insert(nodes_.end(), ordered.begin(), ordered.end());
        std::vector<int> next;
        for (size_t s = 0; s < ordered.size(); s += Fanout) {
            Node node;
            node.first = base + int(s);
            node.count = int(std::min<size_t>(Fanout, ordered.size() - s));
            node.leaf = false;
            for (int k = 0; k < node.count; ++k)
                node.box.add(nodes_[size_t(node.first + k)].box);
            next.push_back(int(nodes_.size()));
            nodes_.push_back(node);
        }
        level = std::move(next);
    }
}

void CadBoxTree::query(double x, double y, double reach, std::vector<int>& out) const
{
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
            for (int k = node.first; k < node.first + node.count; ++k)
                if (boxNear(itemBoxes_[size_t(k)], x, y, reach))
                    out.push_back(items_[size_t(k)]);
        } else {
            for (int k = node.first; k < node.first + node.count; ++k)
                stack[top++] = k;
        }
    }
}

} // namespace zorvex::cad
