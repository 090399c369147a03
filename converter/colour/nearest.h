// The palette entries nearest to a colour by straight distance in a colour space, found exactly.
// The space is cut into a grid of cells; for each cell that a colour falls in, the entries that
// can be among the k nearest to any point of it are listed once (those not farther from the cell
// than the k-th nearest entry's farthest corner), so a look-up compares a handful of entries
// instead of all. Of entries equally near, the lower index comes first, as in a plain search of
// every entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/colour/oklab.h"

namespace brix {

using Point = std::array<float, 3>;

struct GridBounds {
    Point low, high; // a box that holds every colour asked about, or nearly every one
};

class NearestPoints {
public:
    static constexpr int most = 8; // the largest k

    // `points[i]`: where entry i lies; entries below `first` are never chosen. At least one
    // entry must be left to choose; k from 1 to `most`.
    NearestPoints(std::vector<Point> points, int first, const GridBounds& bounds, int k);

    // The k entries nearest to `p` (all that may be chosen when there are fewer), nearest first;
    // gives how many.
    int find(const Point& p, int* entries);
    // The nearest entry.
    int nearest(const Point& p);
    const Point& point(int index) const { return points_[static_cast<std::size_t>(index)]; }

private:
    static constexpr int cells_per_axis = 32;
    // Four entries side by side, so that four distances are worked out at once; the spare lanes
    // of a list's last block lie far beyond any colour and have no index.
    struct Block {
        float x[4], y[4], z[4];
        std::int32_t index[4];
    };
    struct Cell {
        std::int32_t start = -1; // into blocks_; -1 until the cell is listed
        std::uint16_t count = 0; // entries
    };
    struct Candidates {
        const Block* blocks;
        std::size_t count;
    };
    int cell_of(const Point& p) const; // -1 outside the grid
    void list_cell(int cell);
    Candidates candidates_for(const Point& p);
    static void append(std::vector<Block>& blocks, std::size_t& count, const Point& point,
                       int index);

    std::vector<Point> points_;
    GridBounds bounds_;
    int k_;
    std::vector<Cell> cells_;
    std::vector<Block> blocks_; // each cell's, one after the other
    std::vector<Block> all_;    // every entry that may be chosen
    std::size_t all_count_ = 0;
    std::vector<float> near_, far_; // list_cell's, kept for the next cell
};

// The nearest entry in Oklab, where the straight distance follows how different colours look
// when they are close.
class NearestColour {
public:
    // `rgb`: 8-bit red, green, blue of entries 0 to count - 1; entries below `first` are never
    // chosen. At least one entry must be left to choose.
    NearestColour(const std::uint8_t* rgb, int count, int first);

    int find(const Lab& colour) { return points_.nearest(point_of(colour)); }
    Lab lab(int index) const {
        const Point& p = points_.point(index);
        return {p[0], p[1], p[2]};
    }
    static Point point_of(const Lab& colour) { return {colour.l, colour.a, colour.b}; }

private:
    NearestPoints points_;
};

// The same answers by trying every entry from `first` on.
int nearest_by_search(const std::vector<Lab>& palette, int first, const Lab& colour);
std::vector<int> nearest_k_by_search(const std::vector<Point>& points, int first, const Point& p,
                                     int k);

// Where the colours of a palette lie in Oklab, in CIE L*a*b* and in plain 8-bit RGB, and boxes
// that hold every colour of the screen in each.
std::vector<Point> oklab_points(const std::uint8_t* rgb, int count);
std::vector<Point> cielab_points(const std::uint8_t* rgb, int count);
std::vector<Point> rgb_points(const std::uint8_t* rgb, int count);
extern const GridBounds oklab_bounds, cielab_bounds, rgb_bounds;

} // namespace brix
