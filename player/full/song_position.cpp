// The full replay's tick: rows read from the packed pattern data, the song position moved on at the
// end of each row, and every channel's state handed to the voice step.
#include <algorithm>

#include "player/full/full_player.h"

namespace korvan::full {

// Reads the cell at the cursor and moves past it. A cell that would reach beyond the pattern's data
// counts as empty, and the rest of the data is used up.
Cell FullReplay::read_cell() {
    Cell c;
    unpack_cell(song.cursor, song.pattern_end, c);
    if (c.note > key_off_note) c.note = 0;
    return c;
}

void FullReplay::rewind_pattern() {
    const patterns& p = patts[song.pattern];
    song.cursor = p.packed_data;
    song.pattern_end = p.packed_data != nullptr ? p.packed_data + p.packed_size : nullptr;
    song.cursor_row = 0;
}

// The cursor onto the row to read; rows are found by reading past the ones before them. Once the
// data is used up every further row is empty, and none needs reading past.
void FullReplay::seek_row(std::uint16_t row) {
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

void FullReplay::go_to_position(word position) {
    position = order_position_in_song(position);
    song.position = position;
    song.pattern = xmh.pat_table[position];
    song.pattern_rows = patts[song.pattern].number_of_rows;
    rewind_pattern();
    Songpos = position;
    // Row 0 tells the foreground that the play moved to another order position.
    shown_row = 0;
    row_news = true;
    row_changed = 1;
}

void FullReplay::read_row() {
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
    shown_row = static_cast<word>(song.row + 1);
    row_news = true;
    row_changed = 1;
}

// At the end of every row: the next row of this pattern, the same row again under a row delay, the
// row a pattern loop names, or another order position.
void FullReplay::next_position() {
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

void FullReplay::publish_full_status() {
    SongStatus& s = status;
    if (row_news) ++s.rows;
    row_news = false;
    s.order = song.position;
    s.pattern = song.pattern;
    s.row = shown_row;
    s.speed = song.speed;
    s.bpm = song.bpm;
    s.stopped = song_over == 1;
    s.channels = song.channels;
    for (int c = 0; c < song.channels; ++c) {
        const FullChannel& ch = channels[c];
        // The screen's bar, rounded.
        const auto volume = static_cast<std::int16_t>(ch.sounding ? ch.final_volume * 64 + 0.5 : 0);
        s.channel[c] = {ch.note, ch.instrument, volume, static_cast<std::uint8_t>(ch.final_pan)};
    }
}

void FullReplay::prepare_song() {
    song = FullSong{};
    for (FullChannel& ch : channels) ch = FullChannel{};
    song.start(xmh.default_tempo, xmh.default_bpm);
    song.amiga_periods = (xmh.flags & 1) == 0;
    song.all_channels = xmh.num_channels;
    song.channels = std::min<int>(xmh.num_channels, max_channels);
    song.timer = 1; // the first tick reads the first row
    go_to_position(0);
    row_changed = 0;
    song_over = 0;
    reset_voices();
    prepare_loop_ends();
    status = SongStatus{};
    row_news = false;
    publish_full_status();
}

void FullReplay::replay_tick(double seconds) {
    if (song.stopped) {
        // Speed 0 stops the song: every voice fades out, and nothing moves any more.
        if (song_over == 1) return;
        for (int c = 0; c < song.channels; ++c) channels[c].sounding = false;
        voice_step(seconds);
        song_over = 1;
        status.stopped = true;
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
    voice_step(seconds);
    if (row_news) publish_full_status();
}

} // namespace korvan::full
