// The songs of the places where effects meet: rows that a pattern delay repeats, retriggers on a
// row's first tick, tone portamento turning round, the forms of key-off and the edges of the note
// range.
#include "song_parts.h"

namespace behaviour {

using xm::Entry;
using xm::note;

namespace {

constexpr std::uint8_t set_vol(int v) {
    return static_cast<std::uint8_t>(0x10 + v);
}

// A pattern delay of `repeats` on channel 2 of `row`.
void delay_row(xm::Song& s, int row, int repeats) {
    put(s, row, {0, 0, 0, 0x0E, static_cast<std::uint8_t>(0xE0 + repeats)}, 1);
}

// A tone of `period` values transposed by `relative_note`: a long period keeps the highest notes
// well below the output's half rate, a short one keeps the lowest audible.
xm::Instrument transposed_tone(int period, std::int8_t relative_note) {
    xm::Sample t = tone(false, period);
    t.relative_note = relative_note;
    return xm::instrument_with({t});
}

// A volume envelope held at its sustain point, then falling, and a fade-out: what a key-off
// starts shows in both.
xm::Instrument released() {
    return enveloped({{{0, 64}, {4, 48}, {24, 8}}, 1, 0, 0, xm::env_on | xm::env_sustain}, 0x0800);
}

} // namespace

std::vector<Behaviour> tracker_songs() {
    return {
        {"pattern_delay_slides",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, set_vol(48)});
             put(s, 2, {0, 0, 0, 0x0A, 0x02});
             delay_row(s, 2, 2);
             put(s, 5, {0, 0, 0, 0x0E, 0xA4});
             delay_row(s, 5, 2);
             put(s, 8, {0, 0, 0, 0x01, 0x08});
             delay_row(s, 8, 1);
             put(s, 10, {0, 0, 0, 0x0E, 0x24});
             delay_row(s, 10, 2);
             return s;
         }},
        {"pattern_delay_note_delay",
         [] {
             xm::Song s = line(24, xm::instrument_with({fading_tone(false)}));
             put(s, 0, {C4, 1});
             put(s, 2, {note("E-4"), 1, 0, 0x0E, 0xD3});
             delay_row(s, 2, 2);
             put(s, 8, {0, 0, 0, 0x0E, 0xD2});
             delay_row(s, 8, 1);
             return s;
         }},
        {"pattern_delay_retrigger",
         [] {
             xm::Song s = line(24, xm::instrument_with({fading_tone(false)}));
             put(s, 0, {C4, 1, 0, 0x0E, 0x94});
             delay_row(s, 0, 1);
             put(s, 4, {C4, 1, set_vol(48), 0x1B, 0x53});
             delay_row(s, 4, 2);
             put(s, 10, {0, 0, 0, 0x0E, 0x90});
             delay_row(s, 10, 1);
             return s;
         }},
        {"pattern_delay_tone_portamento",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1});
             put(s, 2, {note("G-4"), 0, 0, 0x03, 0x04});
             delay_row(s, 2, 2);
             put(s, 6, {C4, 0, 0xF2});
             delay_row(s, 6, 1);
             return s;
         }},
        {"retrigger_first_tick",
         [] {
             xm::Song s = line(32, xm::instrument_with({fading_tone(false)}));
             put(s, 0, {C4, 1, 0, 0x1B, 0x53});
             put(s, 2, {0, 0, 0, 0x1B, 0x53});
             put(s, 4, {C4, 1, set_vol(32), 0x1B, 0x92});
             put(s, 6, {0, 0, set_vol(40), 0x1B, 0x92});
             put(s, 8, {0, 1, 0, 0x0E, 0x92});
             put(s, 10, {0, 0, set_vol(20), 0x0E, 0x90});
             put(s, 12, {C4, 1, set_vol(24), 0x0E, 0x93});
             put(s, 14, {0, 0, 0, 0x0E, 0x90});
             put(s, 16, {0, 1, 0, 0x1B, 0xF1});
             put(s, 18, {note("G-4"), 0, 0, 0x1B, 0x01});
             return s;
         }},
        {"tone_portamento_turns",
         [] {
             xm::Song s = line(32);
             put(s, 0, {C4, 1});
             put(s, 2, {note("G-4"), 0, 0, 0x03, 0x06});
             effect_rows(s, 3, 4, 0x03, 0x00);
             put(s, 5, {note("D-4"), 0, 0, 0x03, 0x00});
             effect_rows(s, 6, 7, 0x03, 0x00);
             // From D-4 to E-4, 128 units at 32 a tick: there on the row's last tick.
             put(s, 8, {note("E-4"), 0, 0, 0x03, 0x08});
             effect_rows(s, 9, 10, 0x03, 0x00);
             put(s, 12, {0, 0, 0, 0x02, 0x08});
             put(s, 13, {0, 0, 0, 0x03, 0x00});
             put(s, 15, {0, 0, 0, 0x01, 0x08});
             put(s, 16, {0, 0, 0, 0x03, 0x00});
             put(s, 18, {note("E-4"), 0, 0, 0x03, 0x00});
             put(s, 19, {0, 0, 0, 0x02, 0x04});
             put(s, 20, {0, 0, 0, 0x03, 0x00});
             return s;
         }},
        {"key_off_forms",
         [] {
             xm::Song s = line(40, released());
             put(s, 0, {C4, 1, set_vol(40)});
             put(s, 2, {xm::key_off, 1});
             put(s, 6, {C4, 1, set_vol(40)});
             put(s, 8, {0, 0, 0, 0x14, 0x03});
             put(s, 12, {C4, 1, set_vol(40)});
             put(s, 14, {xm::key_off, 0, 0, 0x0E, 0xD3});
             put(s, 18, {C4, 1, set_vol(40)});
             put(s, 20, {xm::key_off, 0, set_vol(16)});
             put(s, 24, {C4, 1, set_vol(40)});
             put(s, 26, {C4, 1, 0, 0x14, 0x00});
             put(s, 30, {C4, 1, set_vol(40)});
             put(s, 32, {xm::key_off, 1, 0, 0x0E, 0xD2});
             return s;
         }},
        {"key_off_forms_without_envelope",
         [] {
             xm::Song s = line(32);
             s.instruments[0].fadeout = 0x0800;
             put(s, 0, {C4, 1, set_vol(40)});
             put(s, 2, {xm::key_off, 1});
             put(s, 4, {C4, 1, set_vol(40)});
             put(s, 6, {0, 0, 0, 0x14, 0x03});
             put(s, 8, {C4, 1, set_vol(40)});
             put(s, 10, {xm::key_off, 0, 0, 0x0E, 0xD3});
             put(s, 12, {C4, 1, set_vol(40)});
             put(s, 14, {xm::key_off, 0, set_vol(16)});
             put(s, 16, {C4, 1, set_vol(40)});
             put(s, 18, {0, 1, 0, 0x14, 0x00});
             put(s, 20, {xm::key_off, 0, set_vol(32), 0x0E, 0xD2});
             return s;
         }},
        {"note_range_high",
         [] {
             xm::Song s = line(32, transposed_tone(64, 24));
             put(s, 0, {note("A#7"), 1});
             put(s, 4, {note("B-7"), 1});
             put(s, 8, {note("A#7"), 1, 0, 0x0E, 0x5F});
             put(s, 12, {note("A-7"), 1, 0, 0x00, 0x12});
             effect_rows(s, 13, 15, 0x00, 0x12);
             put(s, 16, {note("G-7"), 1, 0, 0x01, 0x40});
             effect_rows(s, 17, 19, 0x01, 0x40);
             return s;
         }},
        {"note_range_low",
         [] {
             xm::Song s = line(32, transposed_tone(4, -24));
             put(s, 0, {note("C-2"), 1});
             put(s, 4, {note("B-1"), 1});
             put(s, 8, {note("A#1"), 1});
             put(s, 12, {note("C-2"), 1, 0, 0x0E, 0x50});
             put(s, 16, {note("C#2"), 1, 0, 0x02, 0x40});
             effect_rows(s, 17, 19, 0x02, 0x40);
             put(s, 20, {note("C-2"), 1, 0, 0x00, 0x0C});
             effect_rows(s, 21, 23, 0x00, 0x0C);
             return s;
         }},
    };
}

} // namespace behaviour
