// The effects of a row's first tick: the volume column, then the effect column.
#include "player/full/periods.h"
#include "player/full/replay_steps.h"

namespace korvan::full {

namespace {

void volume_column(FullChannel& ch) {
    const std::uint8_t v = ch.volume_column;
    const int p = v & 0x0F;
    switch (v >> 4) {
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4: set_volume(ch, v - 0x10); break;
    case 0x5:
        if (v == 0x50) set_volume(ch, 64);
        break;
    case 0x8: set_volume(ch, ch.volume - p); break;
    case 0x9: set_volume(ch, ch.volume + p); break;
    case 0xA: ch.vibrato_speed = static_cast<std::uint8_t>(p << 2); break;
    case 0xB:
        if (p != 0) ch.vibrato_depth = static_cast<std::uint8_t>(p);
        break;
    case 0xC:
        // Shifted, not scaled: C-F pans to 0xF0, not 0xFF (kept as the tracker has it).
        ch.pan = static_cast<std::int16_t>(p << 4);
        break;
    default: break; // slides, vibrato and portamento act on the later ticks
    }
}

void extended(FullChannel& ch) {
    const int y = ch.param & 0x0F;
    switch (ch.param >> 4) {
    case 0x1:
        if (y != 0) ch.fine_porta_up = static_cast<std::uint8_t>(y);
        pitch_moved(ch, -4 * ch.fine_porta_up);
        break;
    case 0x2:
        if (y != 0) ch.fine_porta_down = static_cast<std::uint8_t>(y);
        pitch_moved(ch, 4 * ch.fine_porta_down);
        break;
    case 0x3: ch.glissando = y != 0; break;
    case 0x4: ch.wave_control = static_cast<std::uint8_t>((ch.wave_control & 0xF0) | y); break;
    case 0x6:
        if (y == 0) {
            ch.loop_row = static_cast<std::uint8_t>(song.row);
        } else if (ch.loop_count == 0) {
            ch.loop_count = static_cast<std::uint8_t>(y);
            song.break_row = ch.loop_row;
            song.break_flag = true;
        } else if (--ch.loop_count != 0) {
            song.break_row = ch.loop_row;
            song.break_flag = true;
        }
        break;
    case 0x7:
        ch.wave_control = static_cast<std::uint8_t>((ch.wave_control & 0x0F) | (y << 4));
        break;
    case 0x8: ch.pan = static_cast<std::int16_t>(y << 4); break;
    case 0xA:
        if (y != 0) ch.fine_volume_up = static_cast<std::uint8_t>(y);
        set_volume(ch, ch.volume + ch.fine_volume_up);
        break;
    case 0xB:
        if (y != 0) ch.fine_volume_down = static_cast<std::uint8_t>(y);
        set_volume(ch, ch.volume - ch.fine_volume_down);
        break;
    case 0xC:
        if (y == 0) set_volume(ch, 0);
        break;
    case 0xE:
        // Of several row delays on one row the last channel's counts.
        if (song.delay_rows_left == 0) song.delay_rows = static_cast<std::uint8_t>(y + 1);
        break;
    default: break; // E5 goes with the note; E9, EC and ED act on later ticks
    }
}

} // namespace

void first_tick_effects(FullChannel& ch) {
    volume_column(ch);
    const std::uint8_t p = ch.param;
    switch (ch.effect) {
    case 0x08: ch.pan = p; break;
    case 0x0B:
        song.position = static_cast<std::uint16_t>(p - 1); // the move adds one back
        song.break_row = 0;
        song.jump_flag = true;
        break;
    case 0x0C: set_volume(ch, p > 64 ? 64 : p); break;
    case 0x0D: {
        // The row is written in decimal digits; one past 63 goes to the pattern's start.
        const int row = (p >> 4) * 10 + (p & 0x0F);
        song.break_row = static_cast<std::uint16_t>(row <= 63 ? row : 0);
        song.jump_flag = true;
        break;
    }
    case 0x0E: extended(ch); break;
    case 0x0F:
        if (p >= 32) {
            song.bpm = p;
        } else {
            song.speed = song.timer = p;
            if (p == 0) song.stopped = true;
        }
        break;
    case 16: // G
        song.global_volume = p > 64 ? 64 : p;
        break;
    case 21: set_envelope_positions(ch, p); break; // L
    case 27:                                       // R
        if ((p & 0x0F) != 0) ch.retrig_speed = p & 0x0F;
        if ((p >> 4) != 0) ch.retrig_volume = p >> 4;
        // With a volume-column byte beside it the first tick does not count (kept as the
        // tracker has it).
        if (ch.volume_column == 0) multi_retrig(ch);
        break;
    case 33: // X
        if ((p >> 4) == 1) {
            if ((p & 0x0F) != 0) ch.extra_fine_up = p & 0x0F;
            pitch_moved(ch, -ch.extra_fine_up);
        } else if ((p >> 4) == 2) {
            if ((p & 0x0F) != 0) ch.extra_fine_down = p & 0x0F;
            pitch_moved(ch, ch.extra_fine_down);
        }
        break;
    default: break;
    }
}

int retrig_volume(int volume, std::uint8_t change) {
    switch (change) {
    case 0x1: return volume - 1;
    case 0x2: return volume - 2;
    case 0x3: return volume - 4;
    case 0x4: return volume - 8;
    case 0x5: return volume - 16;
    case 0x6: return volume * 2 / 3;
    case 0x7: return volume / 2;
    case 0x9: return volume + 1;
    case 0xA: return volume + 2;
    case 0xB: return volume + 4;
    case 0xC: return volume + 8;
    case 0xD: return volume + 16;
    case 0xE: return volume * 3 / 2;
    case 0xF: return volume * 2;
    default: return volume;
    }
}

} // namespace korvan::full
