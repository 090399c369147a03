#include "converter/colour/seen_nearest.h"

#include <algorithm>

#include "converter/colour/oklab.h"

namespace brix {

SeenNearest::SeenNearest(const std::uint8_t* rgb, int count, int first)
    : oklab_(oklab_points(rgb, count), first, oklab_bounds, per_space),
      cielab_(cielab_points(rgb, count), first, cielab_bounds, per_space),
      rgb_(rgb_points(rgb, count), first, rgb_bounds, 1) {
    for (int i = 0; i < count; ++i, rgb += 3)
        entries_.push_back(ciede2000_colour(rgb[0], rgb[1], rgb[2]));
}

void SeenNearest::find(const std::uint8_t* const* colours, int count, int* entries) {
    // Stage by stage, so that the processor works on several colours at once: each colour's
    // own steps wait on one another (square roots, divisions, memory), different colours' do
    // not. The conversions and the differences go four at a time.
    Ciede2000Colour seen[most_at_once];
    Lab oklab[most_at_once];
    for (int from = 0; from < count; from += 4) {
        const std::uint8_t* four[4];
        for (int i = 0; i < 4; ++i) four[i] = colours[std::min(from + i, count - 1)];
        ciede2000_colour(four, seen + from);
        oklab_from_srgb(four, oklab + from);
    }
    // Each colour's candidates, each entry once, in the order found (without a branch: which
    // are the same is as good as random to the processor), all in one list.
    constexpr int most_candidates = 2 * per_space + 1;
    int entry_of[most_at_once * most_candidates + 3];
    const Ciede2000Colour* colour_of[most_at_once * most_candidates + 3];
    int start[most_at_once + 1];
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* rgb = colours[i];
        int candidates[most_candidates];
        int n = 0;
        candidates[n++] = rgb_.nearest({float(rgb[0]), float(rgb[1]), float(rgb[2])});
        n += oklab_.find(NearestColour::point_of(oklab[i]), candidates + n);
        n += cielab_.find({seen[i].l, seen[i].a, seen[i].b}, candidates + n);
        start[i] = listed;
        for (int c = 0; c < n; ++c) {
            bool again = false;
            for (int d = 0; d < c; ++d) again |= candidates[d] == candidates[c];
            entry_of[listed] = candidates[c];
            colour_of[listed] = seen + i;
            listed += !again;
        }
    }
    start[count] = listed;
    float differences[most_at_once * most_candidates + 3];
    for (int from = 0; from < listed; from += 4) {
        const Ciede2000Colour* p[4];
        const Ciede2000Colour* q[4];
        for (int i = 0; i < 4; ++i) {
            const int at = std::min(from + i, listed - 1);
            p[i] = colour_of[at];
            q[i] = &entries_[static_cast<std::size_t>(entry_of[at])];
        }
        ciede2000_squared(p, q, differences + from);
    }
    for (int i = 0; i < count; ++i)
        entries[i] = best_of(entry_of + start[i], differences + start[i], start[i + 1] - start[i]);
}

int SeenNearest::find(const Lab& colour, const std::array<float, 3>& linear) {
    const Ciede2000Colour seen = ciede2000_colour_of_linear(linear[0], linear[1], linear[2]);
    int candidates[2 * per_space];
    int count = oklab_.find(NearestColour::point_of(colour), candidates);
    count += cielab_.find({seen.l, seen.a, seen.b}, candidates + count);
    return choose(seen, candidates, count);
}

int SeenNearest::choose(const Ciede2000Colour& colour, const int* candidates, int count) const {
    // Each entry once, in the order found (without a branch: which are the same is as good as
    // random to the processor); their differences four at a time.
    int entries[2 * per_space + 4] = {};
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) seen |= candidates[j] == candidates[i];
        entries[distinct] = candidates[i];
        distinct += !seen;
    }
    float differences[2 * per_space + 4];
    for (int from = 0; from < distinct; from += 4) {
        const Ciede2000Colour* p[4] = {&colour, &colour, &colour, &colour};
        const Ciede2000Colour* q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = &entries_[static_cast<std::size_t>(entries[std::min(from + i, distinct - 1)])];
        ciede2000_squared(p, q, differences + from);
    }
    return best_of(entries, differences, distinct);
}

int SeenNearest::best_of(const int* entries, const float* differences, int count) {
    int best = entries[0];
    float best_difference = differences[0];
    for (int i = 1; i < count; ++i) {
        const int entry = entries[i];
        const float d = differences[i];
        // Of entries that look equally near, the lower one, whatever order they were found in.
        const bool better = (d < best_difference) | ((d == best_difference) & (entry < best));
        best_difference = better ? d : best_difference;
        best = better ? entry : best;
    }
    return best;
}

} // namespace brix
