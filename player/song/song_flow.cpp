#include "player/song/song_flow.h"

#include <algorithm>

namespace korvan {

int header_speed(int stated) {
    return stated == 0 ? 6 : std::min(stated, 31);
}

int header_bpm(int stated) {
    return stated == 0 ? 125 : std::clamp(stated, 32, 255);
}

double tick_seconds(int bpm) {
    return double(tracker_mixing_rate * 5 / (2 * bpm)) / tracker_mixing_rate;
}

int decimal_break_row(std::uint8_t param) {
    const int row = (param >> 4) * 10 + (param & 0x0F);
    return row <= 63 ? row : 0;
}

void SongFlow::start(int stated_speed, int stated_bpm) {
    *this = SongFlow{};
    speed = static_cast<std::uint8_t>(header_speed(stated_speed));
    bpm = static_cast<std::uint8_t>(header_bpm(stated_bpm));
}

void SongFlow::position_jump(std::uint8_t order) {
    jump_order = order;
    break_row = 0;
    jump_flag = true;
}

void SongFlow::pattern_break(std::uint8_t param) {
    break_row = static_cast<std::uint16_t>(decimal_break_row(param));
    jump_flag = true;
}

void SongFlow::speed_or_tempo(std::uint8_t param) {
    if (param >= 32) {
        bpm = param;
    } else {
        speed = param;
        if (param == 0) stopped = true;
    }
}

void SongFlow::pattern_delay(std::uint8_t repeats) {
    // Of several pattern delays on one row the last channel's counts; the repeats ask for none.
    if (delay_rows_left == 0) delay_rows = static_cast<std::uint8_t>(repeats + 1);
}

void SongFlow::pattern_loop(std::uint8_t& loop_row, std::uint8_t& loop_count, std::uint8_t count) {
    if (count == 0) {
        loop_row = static_cast<std::uint8_t>(row);
    } else if (loop_count == 0) {
        loop_count = count;
        break_row = loop_row;
        break_flag = true;
    } else if (--loop_count != 0) {
        break_row = loop_row;
        break_flag = true;
    }
}

int SongFlow::end_row() {
    ++row;
    if (delay_rows > 0) {
        delay_rows_left = delay_rows;
        delay_rows = 0;
    }
    if (delay_rows_left > 0 && --delay_rows_left > 0) --row;
    if (break_flag) {
        // The loop's row is kept for the next pattern change as well (kept as the tracker has it).
        break_flag = false;
        row = break_row;
    }
    if (row < pattern_rows && !jump_flag) return -1;
    // A break may name a row the next pattern lacks: it plays as an empty row, and the play moves
    // on after it.
    row = break_row;
    break_row = 0;
    jump_flag = false;
    const int next = jump_order >= 0 ? jump_order : position + 1;
    jump_order = -1;
    return next;
}

int SongFlow::plays_of_row() const {
    return delay_rows > 0 ? delay_rows : 1;
}

} // namespace korvan
