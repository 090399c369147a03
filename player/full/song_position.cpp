// The full replay's tick: rows read from the packed pattern data, the song position moved on at the
// end of each row, and every channel's state handed to the voice step.
#include <algorithm>

#include "player/clock/tempo.h"
#include "player/full/full_player.h"
#include "player/full/replay_steps.h"
#include "player/full/voice_step.h"
#include "player/replay/channel.h"

namespace korvan::full {

FullChannel channels[max_channels];
FullSong song;
Shared<std::uint8_t> song_over;

namespace {

// Reads the cell at the cursor and moves past it. A cell that would reach beyond the pattern's data
// counts as empty, and the rest of the data is used up.
Cell read_cell() {
    Cell c;
    unpack_cell(song.cursor, song.pattern_end, c);
    if (c.note > key_off_note) c.note = 0;
    return c;
}

void rewind_pattern() {
    const patterns& p = patts[song.pattern];
    song.cursor = p.packed_data;
    song.pattern_end = p.packed_data != nullptr ? p.packed_data + p.packed_size : nullptr;
    song.cursor_row = 0;
}

// The cursor onto the row to read; rows are found by reading past the ones before them. Once the
// data is used up every further row is empty, and none needs reading past.
void seek_row(std::uint16_t row) {
    if (row < song.cursor_row) rewind_pattern();
    while (song.cursor_row < row && song.cursor_row < song.pattern_rows) {
        if (song.cursor == nullptr || song.cursor >= song.pattern_end) {
            song.cursor_row = row;
            return;
        }
        for (int c = 0; c < song.all_channels; ++c) read_cell();
        ++song.cursor_row;
    }
}

void go_to_position(word position) {
    position = order_position_in_song(position);
    song.position = position;
    song.pattern = xmh.pat_table[position];
    song.pattern_rows = patts[song.pattern].number_of_rows;
    rewind_pattern();
    Songpos = position;
    // Row 0 tells the foreground that the play moved to another order position.
    Row = 0;
    row_changed = 1;
}

void read_row() {
    const bool inside = song.row < song.pattern_rows; // a break may name a row the pattern lacks
    if (inside) seek_row(song.row);
    for (int c = 0; c < song.all_channels; ++c) {
        Cell cell = inside ? read_cell() : Cell{};
        if (c >= song.channels) continue;
        take_cell(channels[c], cell);
        // Each channel is finished before the next is read: a global volume set further right
        // reaches this one a tick later (kept as the tracker has it).
        instrument_motion(channels[c]);
    }
    if (inside) ++song.cursor_row;
    Songpos = song.position;
    Row = static_cast<word>(song.row + 1);
    row_changed = 1;
}

// At the end of every row: the next row of this pattern, the same row again under a row delay, the
// row a pattern loop names, or another order position.
void next_position() {
    const int next = song.end_row();
    if (Break_The_Pattern == 1) {
        // The skip keys: the position they left in Songpos, from its first row.
        song.row = 0;
        song.break_row = 0;
        song.jump_flag = false;
        go_to_position(Songpos);
        Break_The_Pattern = 0;
    } else if (next >= 0) {
        go_to_position(static_cast<word>(next));
    }
}

void publish_tempo() {
    BPM = static_cast<std::uint8_t>(song.bpm - 1);
    Speed = static_cast<std::uint8_t>(song.speed - 1);
}

} // namespace

void prepare_song() {
    song = FullSong{};
    for (FullChannel& ch : channels) ch = FullChannel{};
    song.start(xmh.default_tempo, xmh.default_bpm);
    song.amiga_periods = (xmh.flags & 1) == 0;
    song.all_channels = xmh.num_channels;
    song.channels = std::min<int>(xmh.num_channels, max_channels);
    song.timer = 1; // the first tick reads the first row
    go_to_position(0);
    row_changed = 0;
    publish_tempo();
    song_over = 0;
    reset_voices();
    prepare_loop_ends();
}

void replay_tick() {
    if (song.stopped) {
        // Speed 0 stops the song: every voice fades out, and nothing moves any more.
        if (song_over == 1) return;
        for (int c = 0; c < song.channels; ++c) channels[c].sounding = false;
        voice_step();
        song_over = 1;
        return;
    }
    bool first = false;
    if (--song.timer == 0) {
        song.timer = song.speed;
        first = true;
    }
    if (first && !song.repeating()) {
        read_row();
    } else {
        for (int c = 0; c < song.channels; ++c) {
            later_tick_effects(channels[c]);
            instrument_motion(channels[c]);
        }
    }
    if (song.timer == 1 && !song.stopped) next_position();
    voice_step();
    publish_tempo();
}

} // namespace korvan::full
