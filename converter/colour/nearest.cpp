#include "converter/colour/nearest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "converter/colour/ciede2000.h"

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

NearestPoints::NearestPoints(std::vector<Point> points, int first, const GridBounds& bounds, int k)
    : points_(std::move(points)), bounds_(bounds), k_(k) {
    for (int i = std::max(first, 0); i < static_cast<int>(points_.size()); ++i)
        all_.push_back({points_[static_cast<std::size_t>(i)], i});
    const std::size_t cells = std::size_t{cells_per_axis} * cells_per_axis * cells_per_axis;
    cell_start_.assign(cells, -1);
    cell_count_.assign(cells, 0);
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
    std::vector<float> nearest_part(all_.size()), farthest(all_.size());
    for (std::size_t i = 0; i < all_.size(); ++i) {
        const Point& e = all_[i].point;
        float near = 0, far = 0;
        for (int k = 0; k < 3; ++k) {
            float gap = std::max({lo[k] - e[k], e[k] - hi[k], 0.0f});
            float reach = std::max(std::abs(e[k] - lo[k]), std::abs(e[k] - hi[k]));
            near += gap * gap;
            far += reach * reach;
        }
        nearest_part[i] = near;
        farthest[i] = far;
    }
    // No point of the box has its k-th nearest entry farther than the k-th smallest of the
    // farthest reaches: every entry that may be among its k nearest is nearer than that.
    const std::size_t kth = std::min(static_cast<std::size_t>(k_), all_.size()) - 1;
    std::nth_element(farthest.begin(), farthest.begin() + static_cast<std::ptrdiff_t>(kth),
                     farthest.end());
    float bound = farthest[kth] * 1.001f + 1e-6f; // with room for rounding
    cell_start_[static_cast<std::size_t>(cell)] = static_cast<std::int32_t>(candidates_.size());
    for (std::size_t i = 0; i < all_.size(); ++i)
        if (nearest_part[i] <= bound) candidates_.push_back(all_[i]);
    cell_count_[static_cast<std::size_t>(cell)] = static_cast<std::uint16_t>(
        candidates_.size() - static_cast<std::size_t>(cell_start_[static_cast<std::size_t>(cell)]));
}

const NearestPoints::Candidate* NearestPoints::candidates_for(const Point& p, std::size_t& count) {
    int cell = cell_of(p);
    if (cell < 0) {
        count = all_.size();
        return all_.data();
    }
    const auto at = static_cast<std::size_t>(cell);
    if (cell_start_[at] < 0) list_cell(cell);
    count = cell_count_[at];
    return candidates_.data() + cell_start_[at];
}

int NearestPoints::nearest(const Point& p) {
    std::size_t count = 0;
    const Candidate* candidates = candidates_for(p, count);
    float best = std::numeric_limits<float>::infinity();
    int best_index = std::numeric_limits<int>::max();
    // Candidates come in the order of their indices, so the first of equally near ones wins.
    // Chosen without a branch: which one is nearer is as good as random to the processor.
    for (std::size_t i = 0; i < count; ++i) {
        float d = distance2(candidates[i].point, p);
        const int nearer = -static_cast<int>(d < best); // all bits set when nearer
        best_index ^= (best_index ^ candidates[i].index) & nearer;
        best = std::min(d, best);
    }
    return best_index;
}

int NearestPoints::find(const Point& p, int* entries) {
    std::size_t count = 0;
    const Candidate* candidates = candidates_for(p, count);
    if (k_ == 2 && count >= 2) {
        // The two nearest, without a branch: which candidate is nearer is as good as random to
        // the processor. Ties keep the candidate met first, the lower index.
        float d0 = std::numeric_limits<float>::infinity(), d1 = d0;
        int i0 = 0, i1 = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float d = distance2(candidates[i].point, p);
            const int index = candidates[i].index;
            const bool first = d < d0, second = d < d1;
            i1 = first ? i0 : second ? index : i1;
            d1 = first ? d0 : second ? d : d1;
            i0 = first ? index : i0;
            d0 = first ? d : d0;
        }
        entries[0] = i0;
        entries[1] = i1;
        return 2;
    }
    float distances[most];
    int found = 0;
    // Kept in order, nearest first; a candidate equally near as one kept comes after it.
    for (std::size_t i = 0; i < count; ++i) {
        float d = distance2(candidates[i].point, p);
        if (found == k_ && !(d < distances[found - 1])) continue;
        int at = found < k_ ? found++ : found - 1;
        for (; at > 0 && d < distances[at - 1]; --at) {
            distances[at] = distances[at - 1];
            entries[at] = entries[at - 1];
        }
        distances[at] = d;
        entries[at] = candidates[i].index;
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
