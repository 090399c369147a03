// The palette entry nearest to a colour in Oklab, found exactly. Oklab space is cut into a grid
// of cells; for each cell that a colour falls in, the entries that can be nearest to any point of
// it are listed once (those not farther from the cell than the best entry's farthest corner), so
// a look-up compares a handful of entries instead of all. Of entries equally near, the lowest
// index wins, as in a plain search of every entry.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/colour/oklab.h"

namespace brix {

class NearestColour {
public:
    // `rgb`: 8-bit red, green, blue of entries 0 to count - 1; entries below `first` are never
    // chosen. At least one entry must be left to choose.
    NearestColour(const std::uint8_t* rgb, int count, int first);

    int find(const Lab& colour);
    const Lab& lab(int index) const { return labs_[static_cast<std::size_t>(index)]; }

private:
    static constexpr int cells_per_axis = 32;
    int cell_of(const Lab& colour) const; // -1 outside the grid
    void list_cell(int cell);
    struct Candidate {
        Lab lab;
        int index;
    };
    int search(const Lab& colour, const Candidate* candidates, std::size_t count) const;

    std::vector<Lab> labs_;
    std::vector<std::int32_t> cell_start_; // into candidates_; -1 until the cell is listed
    std::vector<std::uint16_t> cell_count_;
    std::vector<Candidate> candidates_; // each cell's, one after the other
    std::vector<Candidate> all_;        // every entry that may be chosen
};

// The same answer by trying every entry from `first` to count - 1.
int nearest_by_search(const std::vector<Lab>& palette, int first, const Lab& colour);

} // namespace brix
