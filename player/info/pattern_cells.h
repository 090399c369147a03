// A pattern's packed data unpacked into the cells that carry something, row by row, for the song
// report: it reads the song records and changes nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "player/song/packed_cell.h"
#include "player/song/xm_records.h"

namespace korvan::info {

// One channel of one row, as written. Fields the entry does not carry are 0.
using Cell = PackedCell;

struct ChannelCell {
    int channel = 0; // from 0
    Cell cell;
};

// Only cells that carry something are kept, so a song that states thousands of channels costs
// no more than its pattern data.
struct PatternCells {
    int rows = 0;
    std::vector<std::uint32_t> row_start; // rows + 1 offsets into cells
    std::vector<ChannelCell> cells;       // by row, then channel

    // A row past the pattern's end (a break may name one) is empty.
    std::span<const ChannelCell> row(int r) const {
        if (r < 0 || r >= rows) return {};
        return {cells.data() + row_start[static_cast<std::size_t>(r)],
                cells.data() + row_start[static_cast<std::size_t>(r) + 1]};
    }
};

// Unpacks `size` bytes of packed data for `rows` rows of `channels` channels. Entries that would
// reach beyond the data are empty, as the replay reads them.
PatternCells unpack_pattern(const std::uint8_t* data, std::size_t size, int rows, int channels);

// Pattern `number` of the loaded song (every number has a record, a placeholder at least). A
// pattern stated with 0 rows plays as one.
PatternCells song_pattern(const SongData& song, int number);

} // namespace korvan::info
