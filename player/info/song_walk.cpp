#include "player/info/song_walk.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>

#include "player/song/xm_records.h"

namespace korvan::info {

namespace {

constexpr long most_rows = 1L << 20;
constexpr int max_break_row = 63;

// What the effects of one row ask of the song position.
struct Flow {
    bool jump = false;      // B or D: on to another order position
    int jump_order = -1;    // B's target; -1 for the next position
    bool loop_back = false; // E6x: back to the loop's first row in this pattern
};

int decimal_row(std::uint8_t param) {
    int row = (param >> 4) * 10 + (param & 0x0F);
    return row > max_break_row ? 0 : row;
}

} // namespace

WalkResult walk_song(const std::function<void(const RowVisit&)>& visit) {
    WalkResult result;
    if (xmh.song_length == 0) return result;
    const int channels = xmh.num_channels;

    std::map<int, PatternCells> unpacked;
    auto cells_of = [&](int pattern) -> const PatternCells& {
        auto it = unpacked.find(pattern);
        if (it == unpacked.end()) it = unpacked.emplace(pattern, song_pattern(pattern)).first;
        return it->second;
    };

    std::bitset<256> played;
    std::vector<int> loop_row(static_cast<std::size_t>(channels), 0);
    std::vector<int> loop_count(static_cast<std::size_t>(channels), 0);
    int speed = std::max<int>(xmh.default_tempo, 1);
    int bpm = std::max<int>(xmh.default_bpm, 1);
    int order = 0;
    int row = 0;
    // Where the next pattern starts; a pattern loop leaves its row here, as the tracker does.
    int break_row = 0;
    played.set(0);

    while (true) {
        const int pattern = xmh.pat_table[order];
        const PatternCells& cells = cells_of(pattern);
        if (row >= cells.rows) row = 0;

        Flow flow;
        int delay = 0;
        bool stopped = false;
        for (const ChannelCell& at : cells.row(row)) {
            const Cell& cell = at.cell;
            const auto ch = static_cast<std::size_t>(at.channel);
            const std::uint8_t x = cell.param >> 4, y = cell.param & 0x0F;
            switch (cell.effect) {
            case 0x0B:
                flow.jump = true;
                flow.jump_order = cell.param;
                break_row = 0;
                break;
            case 0x0D:
                flow.jump = true;
                break_row = decimal_row(cell.param);
                break;
            case 0x0E:
                if (x == 0x6) {
                    if (y == 0) {
                        loop_row[ch] = row;
                    } else if (loop_count[ch] == 0) {
                        loop_count[ch] = y;
                        flow.loop_back = true;
                        break_row = loop_row[ch];
                    } else if (--loop_count[ch] > 0) {
                        flow.loop_back = true;
                        break_row = loop_row[ch];
                    }
                } else if (x == 0xE) {
                    delay = y;
                }
                break;
            case 0x0F:
                if (cell.param == 0)
                    stopped = true;
                else if (cell.param < 0x20)
                    speed = cell.param;
                else
                    bpm = cell.param;
                break;
            default: break;
            }
        }

        const RowVisit visiting{order, pattern, row, &cells, speed, bpm, delay};
        visit(visiting);
        ++result.rows;
        if (stopped) {
            result.end = WalkEnd::stops;
            return result;
        }
        result.seconds += visiting.seconds();
        if (result.rows >= most_rows) {
            result.end = WalkEnd::limit;
            return result;
        }

        ++row;
        if (flow.loop_back) row = break_row;
        if (row >= cells.rows || flow.jump) {
            row = break_row;
            break_row = 0;
            int next = flow.jump_order >= 0 ? flow.jump_order : order + 1;
            next = order_position_in_song(static_cast<word>(next));
            if (played.test(static_cast<std::size_t>(next))) {
                result.end = WalkEnd::returns;
                result.next_order = next;
                return result;
            }
            played.set(static_cast<std::size_t>(next));
            order = next;
        }
    }
}

} // namespace korvan::info
