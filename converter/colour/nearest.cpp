#include "converter/colour/nearest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brix {

namespace {

// The grid covers lightness 0 to 1 and both colour axes from -0.4 to 0.4: every sRGB colour, and
// every colour the dithering asks for (it keeps within these bounds).
constexpr float low[3] = {0.0f, -0.4f, -0.4f};
constexpr float high[3] = {1.0f, 0.4f, 0.4f};

float axis(const Lab& c, int k) {
    return k == 0 ? c.l : k == 1 ? c.a : c.b;
}

} // namespace

NearestColour::NearestColour(const std::uint8_t* rgb, int count, int first) {
    for (int i = 0; i < count; ++i) {
        labs_.push_back(oklab_from_srgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
        if (i >= first) all_.push_back({labs_.back(), i});
    }
    const std::size_t cells = std::size_t{cells_per_axis} * cells_per_axis * cells_per_axis;
    cell_start_.assign(cells, -1);
    cell_count_.assign(cells, 0);
}

int NearestColour::cell_of(const Lab& colour) const {
    int cell = 0;
    for (int k = 0; k < 3; ++k) {
        float v = (axis(colour, k) - low[k]) * (cells_per_axis / (high[k] - low[k]));
        if (!(v >= 0.0f && v <= static_cast<float>(cells_per_axis))) return -1;
        cell = cell * cells_per_axis + std::min(static_cast<int>(v), cells_per_axis - 1);
    }
    return cell;
}

void NearestColour::list_cell(int cell) {
    // The cell's box, a little larger than its share of the grid so that rounding in cell_of
    // cannot put a colour outside it.
    float lo[3], hi[3];
    for (int k = 2, rest = cell; k >= 0; --k, rest /= cells_per_axis) {
        float size = (high[k] - low[k]) / cells_per_axis;
        lo[k] = low[k] + size * static_cast<float>(rest % cells_per_axis) - 1e-4f;
        hi[k] = lo[k] + size + 2e-4f;
    }
    std::vector<float> nearest_part(all_.size());
    float bound = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < all_.size(); ++i) {
        const Lab& e = all_[i].lab;
        float near = 0, far = 0;
        for (int k = 0; k < 3; ++k) {
            float v = axis(e, k);
            float below = lo[k] - v, above = v - hi[k];
            float gap = std::max({below, above, 0.0f});
            float reach = std::max(std::abs(v - lo[k]), std::abs(v - hi[k]));
            near += gap * gap;
            far += reach * reach;
        }
        nearest_part[i] = near;
        bound = std::min(bound, far);
    }
    // Every entry that some colour of the box may have nearest, with room for rounding.
    bound = bound * 1.001f + 1e-6f;
    cell_start_[static_cast<std::size_t>(cell)] = static_cast<std::int32_t>(candidates_.size());
    for (std::size_t i = 0; i < all_.size(); ++i)
        if (nearest_part[i] <= bound) candidates_.push_back(all_[i]);
    cell_count_[static_cast<std::size_t>(cell)] = static_cast<std::uint16_t>(
        candidates_.size() - static_cast<std::size_t>(cell_start_[static_cast<std::size_t>(cell)]));
}

int NearestColour::search(const Lab& colour, const Candidate* candidates, std::size_t count) const {
    float best = std::numeric_limits<float>::infinity();
    int best_index = std::numeric_limits<int>::max();
    // Candidates come in the order of their indices, so the first of equally near ones wins.
    // Chosen without a branch: which one is nearer is as good as random to the processor.
    for (std::size_t i = 0; i < count; ++i) {
        float d = distance2(candidates[i].lab, colour);
        const int nearer = -static_cast<int>(d < best); // all bits set when nearer
        best_index ^= (best_index ^ candidates[i].index) & nearer;
        best = std::min(d, best);
    }
    return best_index;
}

int NearestColour::find(const Lab& colour) {
    int cell = cell_of(colour);
    if (cell < 0) return search(colour, all_.data(), all_.size());
    if (cell_start_[static_cast<std::size_t>(cell)] < 0) list_cell(cell);
    return search(colour, candidates_.data() + cell_start_[static_cast<std::size_t>(cell)],
                  cell_count_[static_cast<std::size_t>(cell)]);
}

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

} // namespace brix
