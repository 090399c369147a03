#include "player/info/pattern_cells.h"

#include <algorithm>

#include "player/song/xm_records.h"

namespace korvan::info {

PatternCells unpack_pattern(const std::uint8_t* data, std::size_t size, int rows, int channels) {
    PatternCells p;
    p.rows = std::max(rows, 0);
    p.row_start.assign(static_cast<std::size_t>(p.rows) + 1, 0);
    channels = std::max(channels, 0);
    const std::uint8_t* at = data;
    const std::uint8_t* end = data == nullptr ? nullptr : data + size;
    for (int r = 0; r < p.rows; ++r) {
        p.row_start[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(p.cells.size());
        // Every entry takes at least a byte: once the data is used up, the rest are empty.
        for (int c = 0; c < channels && at < end; ++c) {
            Cell cell;
            unpack_cell(at, end, cell);
            if (!cell.empty()) p.cells.push_back({c, cell});
        }
    }
    p.row_start[static_cast<std::size_t>(p.rows)] = static_cast<std::uint32_t>(p.cells.size());
    return p;
}

PatternCells song_pattern(const SongData& song, int number) {
    const patterns& p = song.patts[number & 0xFF];
    return unpack_pattern(p.packed_data, p.packed_size, std::max<int>(p.number_of_rows, 1),
                          song.xmh.num_channels);
}

} // namespace korvan::info
