#include "converter/colour/nearest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "converter/colour/ciede2000.h"
#include "converter/colour/lanes.h"

namespace brix {

namespace {

float distance2(const Point& p, const Point& q) {
    float d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

} // namespace

// Oklab: lightness 0 to 1 and both colour axes from -0.4 to 0.4 hold every sRGB colour and every
// colour the dithering asks for (it keeps within these bounds). CIE L*a*b*: the sRGB colours
// reach from -86 (green) to 98 (magenta) on a* and from -108 (blue) to 95 (yellow) on b*.
const GridBounds oklab_bounds{{0.0f, -0.4f, -0.4f}, {1.0f, 0.4f, 0.4f}};
const GridBounds cielab_bounds{{0.0f, -90.0f, -110.0f}, {100.0f, 100.0f, 100.0f}};
const GridBounds rgb_bounds{{0.0f, 0.0f, 0.0f}, {255.0f, 255.0f, 255.0f}};

namespace {

using lanes::F4;
using lanes::I4;
using lanes::M4;

// Where the spare lanes of a block lie: farther from any colour than every entry, without
// overflowing a squared distance.
constexpr float nowhere = 1e18f;

// What distance2 gives, for the four entries of a block.
F4 distances(const F4& x, const F4& y, const F4& z, const F4 (&p)[3]) {
    const F4 d0 = x - p[0], d1 = y - p[1], d2 = z - p[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// A squared distance and an index as one number that orders them as the searches do: nearer
// first, then the lower index. A distance is never negative, and the bits of a float that is
// not order as the float does.
std::uint64_t order_key(float distance, std::int32_t index) {
    std::uint32_t bits;
    std::memcpy(&bits, &distance, sizeof bits);
    return std::uint64_t{bits} << 32 | static_cast<std::uint32_t>(index);
}

} // namespace

void NearestPoints::append(std::vector<Block>& blocks, std::size_t& count, const Point& point,
                           int index) {
    const std::size_t lane = count % 4;
    if (lane == 0) {
        Block spare;
        for (int i = 0; i < 4; ++i) {
            spare.x[i] = spare.y[i] = spare.z[i] = nowhere;
            spare.index[i] = std::numeric_limits<std::int32_t>::max();
        }
        blocks.push_back(spare);
    }
    Block& block = blocks.back();
    block.x[lane] = point[0];
    block.y[lane] = point[1];
    block.z[lane] = point[2];
    block.index[lane] = index;
    ++count;
}

NearestPoints::NearestPoints(std::vector<Point> points, int first, const GridBounds& bounds, int k)
    : points_(std::move(points)), bounds_(bounds), k_(k) {
    for (int i = std::max(first, 0); i < static_cast<int>(points_.size()); ++i)
        append(all_, all_count_, points_[static_cast<std::size_t>(i)], i);
    cells_.resize(std::size_t{cells_per_axis} * cells_per_axis * cells_per_axis);
    near_.resize(4 * all_.size());
    far_.resize(4 * all_.size());
}

int NearestPoints::cell_of(const Point& p) const {
    int cell = 0;
    for (int k = 0; k < 3; ++k) {
        float v = (p[k] - bounds_.low[k]) * (cells_per_axis / (bounds_.high[k] - bounds_.low[k]));
        if (!(v >= 0.0f && v <= static_cast<float>(cells_per_axis))) return -1;
        cell = cell * cells_per_axis + std::min(static_cast<int>(v), cells_per_axis - 1);
    }
    return cell;
}

void NearestPoints::list_cell(int cell) {
    // The cell's box, a little larger than its share of the grid so that rounding in cell_of
    // cannot put a colour outside it.
    float lo[3], hi[3];
    for (int k = 2, rest = cell; k >= 0; --k, rest /= cells_per_axis) {
        float size = (bounds_.high[k] - bounds_.low[k]) / cells_per_axis;
        float slack = size * 4e-3f;
        lo[k] = bounds_.low[k] + size * static_cast<float>(rest % cells_per_axis) - slack;
        hi[k] = lo[k] + size + 2 * slack;
    }
    // Each entry's distance from the box (squared) and from the box's farthest corner.
    const F4 low[3] = {lanes::splat(lo[0]), lanes::splat(lo[1]), lanes::splat(lo[2])};
    const F4 high[3] = {lanes::splat(hi[0]), lanes::splat(hi[1]), lanes::splat(hi[2])};
    const F4 zero = lanes::splat(0.0f);
    for (std::size_t b = 0; b < all_.size(); ++b) {
        const Block& block = all_[b];
        const F4 e[3] = {lanes::load(block.x), lanes::load(block.y), lanes::load(block.z)};
        F4 near = zero, far = zero;
        for (int k = 0; k < 3; ++k) {
            const F4 below = low[k] - e[k], above = e[k] - high[k];
            const F4 gap = lanes::max(lanes::max(below, above), zero);
            const F4 reach = lanes::max(lanes::max(below, -below), lanes::max(above, -above));
            near = near + gap * gap;
            far = far + reach * reach;
        }
        lanes::store(near_.data() + 4 * b, near);
        lanes::store(far_.data() + 4 * b, far);
    }
    // No point of the box has its k-th nearest entry farther than the k-th smallest of the
    // farthest reaches: every entry that may be among its k nearest is nearer than that.
    const std::size_t kth = std::min(static_cast<std::size_t>(k_), all_count_);
    float smallest[most];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < all_count_; ++i) {
        const float f = far_[i];
        if (kept == kth && !(f < smallest[kept - 1])) continue;
        std::size_t at = kept < kth ? kept++ : kept - 1;
        for (; at > 0 && f < smallest[at - 1]; --at) smallest[at] = smallest[at - 1];
        smallest[at] = f;
    }
    const float bound = smallest[kth - 1] * 1.001f + 1e-6f; // with room for rounding
    Cell& listed = cells_[static_cast<std::size_t>(cell)];
    listed.start = static_cast<std::int32_t>(blocks_.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < all_count_; ++i) {
        if (!(near_[i] <= bound)) continue;
        const Block& block = all_[i / 4];
        const std::size_t lane = i % 4;
        append(blocks_, count, {block.x[lane], block.y[lane], block.z[lane]}, block.index[lane]);
    }
    listed.count = static_cast<std::uint16_t>(count);
}

NearestPoints::Candidates NearestPoints::candidates_for(const Point& p) {
    int cell = cell_of(p);
    if (cell < 0) return {all_.data(), all_count_};
    Cell& at = cells_[static_cast<std::size_t>(cell)];
    if (at.start < 0) list_cell(cell);
    return {blocks_.data() + at.start, at.count};
}

// Both searches go through the candidates four at a time, each lane keeping the nearest of its
// own share, and take the nearest of what the lanes kept. Candidates come in the order of their
// indices, so of equally near ones a lane keeps the first, the lower index, and so does the
// choice among the lanes. Chosen without a branch: which one is nearer is as good as random to
// the processor.
int NearestPoints::nearest(const Point& p) {
    const Candidates c = candidates_for(p);
    const F4 at[3] = {lanes::splat(p[0]), lanes::splat(p[1]), lanes::splat(p[2])};
    F4 best = lanes::splat(std::numeric_limits<float>::infinity());
    I4 best_index = lanes::splat(std::numeric_limits<std::int32_t>::max());
    for (std::size_t b = 0, blocks = (c.count + 3) / 4; b < blocks; ++b) {
        const Block& block = c.blocks[b];
        const F4 d =
            distances(lanes::load(block.x), lanes::load(block.y), lanes::load(block.z), at);
        const M4 nearer = d < best;
        best_index = lanes::select(nearer, lanes::load(block.index), best_index);
        best = lanes::select(nearer, d, best);
    }
    float d[4];
    std::int32_t index[4];
    lanes::store(d, best);
    lanes::store(index, best_index);
    std::uint64_t key = order_key(d[0], index[0]);
    for (int i = 1; i < 4; ++i) key = std::min(key, order_key(d[i], index[i]));
    return static_cast<int>(key & 0xffffffffu);
}

int NearestPoints::find(const Point& p, int* entries) {
    const Candidates c = candidates_for(p);
    if (k_ == 2 && c.count >= 2) {
        const F4 at[3] = {lanes::splat(p[0]), lanes::splat(p[1]), lanes::splat(p[2])};
        F4 d0 = lanes::splat(std::numeric_limits<float>::infinity()), d1 = d0;
        I4 i0 = lanes::splat(std::numeric_limits<std::int32_t>::max()), i1 = i0;
        for (std::size_t b = 0, blocks = (c.count + 3) / 4; b < blocks; ++b) {
            const Block& block = c.blocks[b];
            const F4 d =
                distances(lanes::load(block.x), lanes::load(block.y), lanes::load(block.z), at);
            const I4 index = lanes::load(block.index);
            const M4 first = d < d0, second = d < d1;
            i1 = lanes::select(first, i0, lanes::select(second, index, i1));
            d1 = lanes::select(first, d0, lanes::select(second, d, d1));
            i0 = lanes::select(first, index, i0);
            d0 = lanes::select(first, d, d0);
        }
        float d[8];
        std::int32_t index[8];
        lanes::store(d, d0);
        lanes::store(d + 4, d1);
        lanes::store(index, i0);
        lanes::store(index + 4, i1);
        // The two smallest keys of the eight; they differ, as every entry has an index of its
        // own and there are two entries at least.
        std::uint64_t keys[8];
        std::uint64_t first = ~std::uint64_t{0};
        for (int i = 0; i < 8; ++i) first = std::min(first, keys[i] = order_key(d[i], index[i]));
        std::uint64_t second = ~std::uint64_t{0};
        for (int i = 0; i < 8; ++i) second = std::min(second, keys[i] == first ? second : keys[i]);
        entries[0] = static_cast<int>(first & 0xffffffffu);
        entries[1] = static_cast<int>(second & 0xffffffffu);
        return 2;
    }
    float distances_kept[most];
    int found = 0;
    // Kept in order, nearest first; a candidate equally near as one kept comes after it.
    for (std::size_t i = 0; i < c.count; ++i) {
        const Block& block = c.blocks[i / 4];
        const std::size_t lane = i % 4;
        float d = distance2({block.x[lane], block.y[lane], block.z[lane]}, p);
        if (found == k_ && !(d < distances_kept[found - 1])) continue;
        int at = found < k_ ? found++ : found - 1;
        for (; at > 0 && d < distances_kept[at - 1]; --at) {
            distances_kept[at] = distances_kept[at - 1];
            entries[at] = entries[at - 1];
        }
        distances_kept[at] = d;
        entries[at] = block.index[lane];
    }
    return found;
}

NearestColour::NearestColour(const std::uint8_t* rgb, int count, int first)
    : points_(oklab_points(rgb, count), first, oklab_bounds, 1) {}

int nearest_by_search(const std::vector<Lab>& palette, int first, const Lab& colour) {
    float best = std::numeric_limits<float>::infinity();
    int best_index = -1;
    for (int i = first; i < static_cast<int>(palette.size()); ++i) {
        float d = distance2(palette[static_cast<std::size_t>(i)], colour);
        if (d < best) {
            best = d;
            best_index = i;
        }
    }
    return best_index;
}

std::vector<int> nearest_k_by_search(const std::vector<Point>& points, int first, const Point& p,
                                     int k) {
    std::vector<int> order;
    for (int i = first; i < static_cast<int>(points.size()); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return distance2(points[static_cast<std::size_t>(a)], p) <
               distance2(points[static_cast<std::size_t>(b)], p);
    });
    order.resize(std::min(order.size(), static_cast<std::size_t>(k)));
    return order;
}

std::vector<Point> oklab_points(const std::uint8_t* rgb, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i, rgb += 3)
        points.push_back(NearestColour::point_of(oklab_from_srgb(rgb[0], rgb[1], rgb[2])));
    return points;
}

std::vector<Point> cielab_points(const std::uint8_t* rgb, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i, rgb += 3) {
        Ciede2000Colour c = ciede2000_colour(rgb[0], rgb[1], rgb[2]);
        points.push_back({c.l, c.a, c.b});
    }
    return points;
}

std::vector<Point> rgb_points(const std::uint8_t* rgb, int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i, rgb += 3)
        points.push_back({float(rgb[0]), float(rgb[1]), float(rgb[2])});
    return points;
}

} // namespace brix
