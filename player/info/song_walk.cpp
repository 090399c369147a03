#include "player/info/song_walk.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>

#include "player/song/effect_names.h"
#include "player/song/song_flow.h"
#include "player/song/xm_records.h"

namespace korvan::info {

namespace {

constexpr long most_rows = 1L << 20;

} // namespace

WalkResult walk_song(const SongData& song, const std::function<void(const RowVisit&)>& visit) {
    const xmheader& xmh = song.xmh;
    WalkResult result;
    if (xmh.song_length == 0) return result;
    const int channels = xmh.num_channels;

    std::map<int, PatternCells> unpacked;
    auto cells_of = [&](int pattern) -> const PatternCells& {
        auto it = unpacked.find(pattern);
        if (it == unpacked.end()) it = unpacked.emplace(pattern, song_pattern(song, pattern)).first;
        return it->second;
    };

    std::bitset<256> played;
    std::vector<std::uint8_t> loop_row(static_cast<std::size_t>(channels), 0);
    std::vector<std::uint8_t> loop_count(static_cast<std::size_t>(channels), 0);
    SongFlow flow;
    flow.start(xmh.default_tempo, xmh.default_bpm);
    played.set(0);

    while (true) {
        const int order = flow.position;
        const int pattern = xmh.pat_table[order];
        const PatternCells& cells = cells_of(pattern);
        flow.pattern_rows = static_cast<std::uint16_t>(cells.rows);
        const int row = flow.row;

        for (const ChannelCell& at : cells.row(row)) {
            if (at.channel >= flow_channels) break;
            const Cell& cell = at.cell;
            const auto ch = static_cast<std::size_t>(at.channel);
            const std::uint8_t x = cell.param >> 4, y = cell.param & 0x0F;
            switch (cell.effect) {
            case fx::position_jump: flow.position_jump(cell.param); break;
            case fx::pattern_break: flow.pattern_break(cell.param); break;
            case fx::extended:
                if (x == fx::ext::pattern_loop)
                    flow.pattern_loop(loop_row[ch], loop_count[ch], y);
                else if (x == fx::ext::pattern_delay)
                    flow.pattern_delay(y);
                break;
            case fx::speed_tempo: flow.speed_or_tempo(cell.param); break;
            default: break;
            }
        }

        const RowVisit visiting{
            order, pattern, row, &cells, flow.speed, flow.bpm, flow.plays_of_row() - 1};
        visit(visiting);
        ++result.rows;
        if (flow.stopped) {
            result.end = WalkEnd::stops;
            return result;
        }
        result.seconds += visiting.seconds();
        if (result.rows >= most_rows) {
            result.end = WalkEnd::limit;
            return result;
        }

        // The rows a pattern delay repeats are in the visit's length already.
        int next = flow.end_row();
        while (next < 0 && flow.repeating()) next = flow.end_row();
        if (next < 0) continue;
        const int to = song.order_position_in_song(static_cast<word>(next));
        if (played.test(static_cast<std::size_t>(to))) {
            result.end = WalkEnd::returns;
            result.next_order = to;
            return result;
        }
        played.set(static_cast<std::size_t>(to));
        flow.position = static_cast<std::uint16_t>(to);
    }
}

} // namespace korvan::info
