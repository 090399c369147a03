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

int SeenNearest::find(const std::uint8_t* rgb) {
    const Ciede2000Colour colour = ciede2000_colour(rgb[0], rgb[1], rgb[2]);
    int candidates[2 * per_space + 1];
    int count = 0;
    candidates[count++] = rgb_.nearest({float(rgb[0]), float(rgb[1]), float(rgb[2])});
    count += oklab_.find(NearestColour::point_of(oklab_from_srgb(rgb[0], rgb[1], rgb[2])),
                         candidates + count);
    count += cielab_.find({colour.l, colour.a, colour.b}, candidates + count);
    return choose(colour, candidates, count);
}

int SeenNearest::find(const Lab& colour, const std::array<float, 3>& linear) {
    const Ciede2000Colour seen = ciede2000_colour_of_linear(linear[0], linear[1], linear[2]);
    int candidates[2 * per_space];
    int count = oklab_.find(NearestColour::point_of(colour), candidates);
    count += cielab_.find({seen.l, seen.a, seen.b}, candidates + count);
    return choose(seen, candidates, count);
}

int SeenNearest::choose(const Ciede2000Colour& colour, const int* candidates, int count) const {
    int best = candidates[0];
    float best_difference = ciede2000_squared(colour, entries_[static_cast<std::size_t>(best)]);
    for (int i = 1; i < count; ++i) {
        const int entry = candidates[i];
        if (std::find(candidates, candidates + i, entry) != candidates + i) continue; // tried
        float d = ciede2000_squared(colour, entries_[static_cast<std::size_t>(entry)]);
        // Of entries that look equally near, the lower one, whatever order they were found in.
        if (d < best_difference || (d == best_difference && entry < best)) {
            best_difference = d;
            best = entry;
        }
    }
    return best;
}

} // namespace brix
