// The effects of a row's first tick: the volume column, then the effect column.
#include "player/full/full_player.h"
#include "player/full/periods.h"
#include "player/song/effect_names.h"

namespace korvan::full {

void FullReplay::first_tick_volume_column(FullChannel& ch) {
    const std::uint8_t v = ch.volume_column;
    const int p = v & 0x0F;
    switch (v >> 4) {
    case fx::vol::fine_down: set_volume(ch, ch.volume - p); break;
    case fx::vol::fine_up: set_volume(ch, ch.volume + p); break;
    case fx::vol::vibrato_speed: ch.vibrato_speed = static_cast<std::uint8_t>(p << 2); break;
    case fx::vol::vibrato:
        // The column's vibrato is heard on the row's first tick too, where it stands (kept as
        // the tracker has it).
        if (p != 0) ch.vibrato_depth = static_cast<std::uint8_t>(p);
        vibrato_pitch(ch);
        break;
    case fx::vol::set_panning: ch.pan = static_cast<std::int16_t>(fx::vol::panning_of(v)); break;
    default:
        // Slides, vibrato and portamento act on the later ticks.
        if (fx::vol::sets_volume(v)) set_volume(ch, fx::vol::volume_of(v));
        break;
    }
}

void FullReplay::first_tick_extended(FullChannel& ch) {
    const int y = ch.param & 0x0F;
    switch (ch.param >> 4) {
    case fx::ext::fine_porta_up:
        if (y != 0) ch.fine_porta_up = static_cast<std::uint8_t>(y);
        pitch_moved(ch, -4 * ch.fine_porta_up);
        break;
    case fx::ext::fine_porta_down:
        if (y != 0) ch.fine_porta_down = static_cast<std::uint8_t>(y);
        pitch_moved(ch, 4 * ch.fine_porta_down);
        break;
    case fx::ext::glissando: ch.glissando = y != 0; break;
    case fx::ext::vibrato_waveform:
        ch.wave_control = static_cast<std::uint8_t>((ch.wave_control & 0xF0) | y);
        break;
    case fx::ext::pattern_loop:
        song.pattern_loop(ch.loop_row, ch.loop_count, static_cast<std::uint8_t>(y));
        break;
    case fx::ext::tremolo_waveform:
        ch.wave_control = static_cast<std::uint8_t>((ch.wave_control & 0x0F) | (y << 4));
        break;
    case fx::ext::set_panning: ch.pan = static_cast<std::int16_t>(y << 4); break;
    case fx::ext::fine_volume_up:
        if (y != 0) ch.fine_volume_up = static_cast<std::uint8_t>(y);
        set_volume(ch, ch.volume + ch.fine_volume_up);
        break;
    case fx::ext::fine_volume_down:
        if (y != 0) ch.fine_volume_down = static_cast<std::uint8_t>(y);
        set_volume(ch, ch.volume - ch.fine_volume_down);
        break;
    case fx::ext::note_cut:
        if (y == 0) set_volume(ch, 0);
        break;
    case fx::ext::pattern_delay: song.pattern_delay(static_cast<std::uint8_t>(y)); break;
    default: break; // E5 goes with the note; E9, EC and ED act on later ticks
    }
}

void FullReplay::first_tick_effects(FullChannel& ch) {
    first_tick_volume_column(ch);
    const std::uint8_t p = ch.param;
    switch (ch.effect) {
    case fx::set_panning: ch.pan = p; break;
    case fx::position_jump: song.position_jump(p); break;
    case fx::set_volume: set_volume(ch, p > 64 ? 64 : p); break;
    case fx::pattern_break: song.pattern_break(p); break;
    case fx::extended: first_tick_extended(ch); break;
    case fx::speed_tempo:
        song.speed_or_tempo(p);
        if (p < 32) song.timer = p;
        break;
    case fx::global_volume: song.global_volume = p > 64 ? 64 : p; break;
    case fx::envelope_position: set_envelope_positions(ch, p); break;
    case fx::multi_retrig:
        if ((p & 0x0F) != 0) ch.retrig_speed = p & 0x0F;
        if ((p >> 4) != 0) ch.retrig_volume = p >> 4;
        // With a volume-column byte beside it the first tick does not count (kept as the
        // tracker has it).
        if (ch.volume_column == 0) multi_retrig(ch);
        break;
    case fx::extra_fine_porta:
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
