// The palette entry a person sees as nearest to a colour, as the screen shows both: the one at
// the smallest CIEDE2000 difference. Trying every entry for every colour costs too much, so the
// difference is worked out for a few candidates: the entries nearest in Oklab and in CIE
// L*a*b* (each space misjudges some colours that the other does not), and the entry nearest in
// plain RGB, so that no colour is ever given an entry that looks further off than the plain
// RGB choice would.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/colour/ciede2000.h"
#include "converter/colour/nearest.h"

namespace brix {

class SeenNearest {
public:
    // `rgb`: 8-bit red, green, blue of entries 0 to count - 1, as the screen shows them;
    // entries below `first` are never chosen. At least one entry must be left to choose.
    SeenNearest(const std::uint8_t* rgb, int count, int first);

    // The entries for `count` colours (up to most_at_once), faster than one after the other,
    // and for one.
    static constexpr int most_at_once = 16;
    void find(const std::uint8_t* const* colours, int count, int* entries);
    int find(const std::uint8_t* rgb) {
        int entry;
        find(&rgb, 1, &entry);
        return entry;
    }
    // For a colour between the screen's, such as the dithering asks for, given in Oklab and as
    // linear light: of the entries nearest in Oklab and in CIE L*a*b*.
    int find(const Lab& colour, const std::array<float, 3>& linear);

private:
    int choose(const Ciede2000Colour& colour, const int* candidates, int count) const;
    // Of `count` different entries, the one at the smallest difference.
    static int best_of(const int* entries, const float* differences, int count);
    static constexpr int per_space = 2;
    NearestPoints oklab_, cielab_, rgb_;
    std::vector<Ciede2000Colour> entries_;
};

} // namespace brix
