// The songs of single effects and instrument features: each effect's rows and memories, envelopes,
// fade-out, panning, the pattern flow commands.
#include "song_parts.h"

namespace behaviour {

using xm::Entry;
using xm::note;

std::vector<Behaviour> effect_songs() {
    return {
        {"arpeggio",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x00, 0x37});
             effect_rows(s, 1, 7, 0x00, 0x37);
             effect_rows(s, 8, 15, 0x00, 0x4C);
             return s;
         }},
        {"portamento_up",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             effect_rows(s, 1, 8, 0x01, 0x04);
             effect_rows(s, 9, 12, 0x01, 0x00);
             return s;
         }},
        {"portamento_down",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             effect_rows(s, 1, 8, 0x02, 0x04);
             effect_rows(s, 9, 12, 0x02, 0x00);
             return s;
         }},
        {"tone_portamento",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1});
             put(s, 4, {note("G-4"), 0, 0, 0x03, 0x08});
             effect_rows(s, 5, 12, 0x03, 0x00);
             put(s, 13, {C4, 0, 0, 0x03, 0x20});
             effect_rows(s, 14, 18, 0x03, 0x00);
             return s;
         }},
        {"tone_portamento_above_3f",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             put(s, 4, {note("C-5"), 0, 0, 0x03, 0x50});
             effect_rows(s, 5, 12, 0x03, 0x00);
             return s;
         }},
        {"vibrato",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x04, 0x48});
             effect_rows(s, 1, 7, 0x04, 0x00);
             effect_rows(s, 8, 15, 0x04, 0x8C);
             return s;
         }},
        {"tremolo",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x07, 0x48});
             effect_rows(s, 1, 7, 0x07, 0x00);
             effect_rows(s, 8, 15, 0x07, 0x8C);
             return s;
         }},
        {"volume_slide",
         [] {
             xm::Song s = line(20);
             put(s, 0, {C4, 1});
             effect_rows(s, 1, 6, 0x0A, 0x04);
             effect_rows(s, 7, 12, 0x0A, 0x30);
             effect_rows(s, 13, 16, 0x0A, 0x00);
             return s;
         }},
        {"tone_portamento_volume_slide",
         [] {
             xm::Song s = line(20);
             put(s, 0, {C4, 1});
             put(s, 2, {note("G-4"), 0, 0, 0x03, 0x04});
             effect_rows(s, 3, 12, 0x05, 0x02);
             return s;
         }},
        {"vibrato_volume_slide",
         [] {
             xm::Song s = line(20);
             put(s, 0, {C4, 1, 0, 0x04, 0x46});
             effect_rows(s, 1, 3, 0x04, 0x00);
             effect_rows(s, 4, 12, 0x06, 0x02);
             return s;
         }},
        {"set_panning",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x08, 0x00});
             put(s, 4, {0, 0, 0, 0x08, 0x40});
             put(s, 8, {0, 0, 0, 0x08, 0xC0});
             put(s, 12, {0, 0, 0, 0x08, 0xFF});
             put(s, 16, {0, 0, 0, 0x08, 0x00});
             return s;
         }},
        {"sample_offset",
         [] {
             xm::Song s = line(32, xm::instrument_with({fading_tone(false)}));
             put(s, 0, {C4, 1, 0, 0x09, 0x00});
             put(s, 8, {C4, 1, 0, 0x09, 0x10});
             put(s, 16, {C4, 1, 0, 0x09, 0x00});
             put(s, 24, {0, 0, 0, 0x09, 0x08});
             return s;
         }},
        {"sample_offset_16bit",
         [] {
             xm::Song s = line(24, xm::instrument_with({fading_tone(true)}));
             put(s, 0, {C4, 1, 0, 0x09, 0x00});
             put(s, 8, {C4, 1, 0, 0x09, 0x10});
             put(s, 16, {C4, 1, 0, 0x09, 0x18});
             return s;
         }},
        {"position_jump",
         [] {
             xm::Song s = with_notes_per_row(3, 8);
             s.orders = {0, 1, 2};
             put(s, 3, {row_note(3), 1, 0, 0x0B, 0x02});
             return s;
         }},
        {"pattern_break_decimal",
         [] {
             xm::Song s = with_notes_per_row(2, 32);
             s.orders = {0, 1};
             put(s, 3, {row_note(3), 1, 0, 0x0D, 0x12});
             return s;
         }},
        {"two_jumps_in_one_row",
         [] {
             xm::Song s = with_notes_per_row(4, 8);
             s.orders = {0, 1, 2, 3};
             put(s, 2, {0, 0, 0, 0x0B, 0x02}, 1);
             put(s, 2, {row_note(2), 1, 0, 0x0D, 0x04});
             return s;
         }},
        {"set_volume",
         [] {
             xm::Song s = line(20);
             put(s, 0, {C4, 1, 0, 0x0C, 0x20});
             put(s, 4, {0, 0, 0, 0x0C, 0x40});
             put(s, 8, {0, 0, 0, 0x0C, 0x10});
             put(s, 12, {0, 0, 0, 0x0C, 0x50});
             return s;
         }},
        {"fine_portamento",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             put(s, 2, {0, 0, 0, 0x0E, 0x14});
             put(s, 4, {0, 0, 0, 0x0E, 0x10});
             put(s, 6, {0, 0, 0, 0x0E, 0x28});
             put(s, 8, {0, 0, 0, 0x0E, 0x20});
             return s;
         }},
        {"glissando",
         [] {
             xm::Song s = line(20);
             put(s, 0, {C4, 1, 0, 0x0E, 0x31});
             put(s, 2, {note("G-4"), 0, 0, 0x03, 0x04});
             effect_rows(s, 3, 14, 0x03, 0x00);
             return s;
         }},
        {"vibrato_waveform",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x0E, 0x41});
             effect_rows(s, 1, 7, 0x04, 0x48);
             put(s, 8, {0, 0, 0, 0x0E, 0x42});
             effect_rows(s, 9, 15, 0x04, 0x48);
             return s;
         }},
        {"set_finetune",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x0E, 0x50});
             put(s, 4, {C4, 1, 0, 0x0E, 0x5C});
             put(s, 8, {C4, 1});
             return s;
         }},
        {"pattern_loop",
         [] {
             xm::Song s = with_notes_per_row(1, 8);
             put(s, 0, {row_note(0), 1, 0, 0x0E, 0x60});
             put(s, 2, {row_note(2), 1, 0, 0x0E, 0x62});
             return s;
         }},
        {"tremolo_waveform",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x0E, 0x72});
             effect_rows(s, 1, 15, 0x07, 0x48);
             return s;
         }},
        {"retrigger",
         [] {
             xm::Song s = xm::Song(line(16, xm::instrument_with({fading_tone(false)})));
             put(s, 0, {C4, 1, 0, 0x0E, 0x93});
             effect_rows(s, 1, 3, 0x0E, 0x93);
             put(s, 8, {C4, 1, 0, 0x0E, 0x92});
             return s;
         }},
        {"fine_volume_slide",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x0C, 0x20});
             put(s, 2, {0, 0, 0, 0x0E, 0xA8});
             put(s, 4, {0, 0, 0, 0x0E, 0xA0});
             put(s, 6, {0, 0, 0, 0x0E, 0xBC});
             put(s, 8, {0, 0, 0, 0x0E, 0xB0});
             return s;
         }},
        {"note_cut",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x0E, 0xC3});
             put(s, 4, {C4, 1, 0, 0x0E, 0xC0});
             put(s, 8, {C4, 1});
             return s;
         }},
        {"note_delay",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x0E, 0xD3});
             put(s, 4, {note("E-4"), 1, 0, 0x0E, 0xD5});
             put(s, 8, {note("G-4"), 1});
             return s;
         }},
        {"pattern_delay",
         [] {
             xm::Song s = with_notes_per_row(1, 8);
             put(s, 2, {row_note(2), 1, 0, 0x0E, 0xE3});
             return s;
         }},
        {"speed_and_tempo",
         [] {
             xm::Song s = with_notes_per_row(1, 16);
             put(s, 0, {row_note(0), 1, 0, 0x0F, 0x03});
             put(s, 4, {row_note(4), 1, 0, 0x0F, 0x50});
             put(s, 8, {row_note(8), 1, 0, 0x0F, 0x0A});
             return s;
         }},
        {"global_volume",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1});
             put(s, 4, {0, 0, 0, 0x10, 0x20}, 1);
             effect_rows(s, 8, 11, 0x11, 0x04);
             put(s, 8, {0, 0, 0, 0x11, 0x04}, 1);
             put(s, 12, {0, 0, 0, 0x11, 0x20}, 1);
             put(s, 8, {});
             return s;
         }},
        {"key_off_fade_out",
         [] {
             xm::Song s =
                 line(24, enveloped({{{0, 64}, {10, 64}}, 1, 0, 0, xm::env_on | xm::env_sustain},
                                    0x0400));
             put(s, 0, {C4, 1});
             put(s, 4, {xm::key_off});
             return s;
         }},
        {"note_after_key_off_fading",
         [] {
             // A new note while the last one fades out after its key-off: it takes the old note's
             // place.
             xm::Song s = line(
                 24, enveloped({{{0, 64}, {3, 0}}, 0, 0, 0, xm::env_on | xm::env_sustain}, 0x0080));
             put(s, 0, {C4, 1});
             put(s, 4, {xm::key_off});
             put(s, 8, {note("G-4"), 1});
             put(s, 12, {xm::key_off});
             put(s, 16, {C4, 1});
             return s;
         }},
        {"key_off_envelope_without_sustain",
         [] {
             xm::Song s = line(24, enveloped({{{0, 64}, {100, 16}}, 0, 0, 0, xm::env_on}, 0x0200));
             put(s, 0, {C4, 1});
             put(s, 4, {xm::key_off});
             return s;
         }},
        {"key_off_without_envelope",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             put(s, 4, {xm::key_off});
             put(s, 8, {C4, 1});
             put(s, 12, {0, 0, 0, 0x14, 0x03});
             return s;
         }},
        {"envelope_position",
         [] {
             xm::Song s = line(24, enveloped({{{0, 64}, {40, 0}}, 0, 0, 0, xm::env_on}));
             put(s, 0, {C4, 1});
             put(s, 4, {0, 0, 0, 0x15, 0x05});
             return s;
         }},
        {"panning_slide",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0, 0x08, 0x80});
             effect_rows(s, 2, 9, 0x19, 0x04);
             effect_rows(s, 10, 17, 0x19, 0x60);
             return s;
         }},
        {"multi_retrigger",
         [] {
             xm::Song s = line(16, xm::instrument_with({fading_tone(false)}));
             put(s, 0, {C4, 1, 0, 0x1B, 0x82});
             effect_rows(s, 1, 3, 0x1B, 0x00);
             put(s, 8, {C4, 1, 0, 0x1B, 0xA3});
             return s;
         }},
        {"tremor",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0, 0x1D, 0x21});
             effect_rows(s, 1, 7, 0x1D, 0x00);
             return s;
         }},
        {"extra_fine_portamento",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             effect_rows(s, 2, 5, 0x21, 0x18);
             effect_rows(s, 6, 9, 0x21, 0x2F);
             return s;
         }},
        {"volume_column_volume",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0x30});
             for (int r = 2; r <= 5; ++r) put(s, r, {0, 0, 0x62});
             for (int r = 6; r <= 9; ++r) put(s, r, {0, 0, 0x73});
             for (int r = 10; r <= 12; ++r) put(s, r, {0, 0, 0x84});
             for (int r = 13; r <= 15; ++r) put(s, r, {0, 0, 0x92});
             return s;
         }},
        {"volume_column_panning",
         [] {
             xm::Song s = line(24);
             put(s, 0, {C4, 1, 0xC2});
             for (int r = 2; r <= 7; ++r) put(s, r, {0, 0, 0xE3});
             put(s, 8, {0, 0, 0xCC});
             for (int r = 9; r <= 14; ++r) put(s, r, {0, 0, 0xD2});
             return s;
         }},
        {"volume_column_vibrato",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1, 0xA6});
             for (int r = 1; r <= 8; ++r) put(s, r, {0, 0, 0xB8});
             return s;
         }},
        {"volume_column_tone_portamento",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             put(s, 2, {note("G-4"), 0, 0xF2});
             for (int r = 3; r <= 10; ++r) put(s, r, {0, 0, 0xF0});
             return s;
         }},
        {"volume_envelope_sustain_loop",
         [] {
             xm::Song s = line(32, enveloped({{{0, 64}, {8, 16}, {16, 48}, {24, 0}},
                                              2,
                                              1,
                                              2,
                                              xm::env_on | xm::env_sustain | xm::env_loop}));
             put(s, 0, {C4, 1});
             put(s, 16, {xm::key_off});
             return s;
         }},
        {"volume_envelope_sustain_point_0",
         [] {
             xm::Song s = line(
                 24,
                 enveloped({{{0, 64}, {10, 8}, {20, 40}}, 0, 0, 0, xm::env_on | xm::env_sustain}));
             put(s, 0, {C4, 1});
             put(s, 12, {xm::key_off});
             return s;
         }},
        {"panning_envelope",
         [] {
             xm::Instrument in = xm::instrument_with({tone()});
             in.panning_envelope = {{{0, 0}, {20, 64}, {40, 32}}, 0, 0, 0, xm::env_on};
             xm::Song s = line(24, in);
             put(s, 0, {C4, 1});
             return s;
         }},
        {"auto_vibrato",
         [] {
             xm::Instrument in = xm::instrument_with({tone()});
             in.vib_type = 0;
             in.vib_sweep = 0;
             in.vib_depth = 15;
             in.vib_rate = 16;
             xm::Song s = line(16, in);
             put(s, 0, {C4, 1});
             return s;
         }},
        {"amiga_table",
         [] {
             xm::Song s = line(20);
             s.flags = 0;
             put(s, 0, {C4, 1});
             effect_rows(s, 2, 9, 0x01, 0x08);
             put(s, 12, {note("C-5"), 1});
             return s;
         }},
        {"notes_95_96",
         [] {
             xm::Song s = line(16);
             put(s, 0, {C4, 1});
             put(s, 4, {95, 1, 0x10});
             put(s, 8, {C4, 1});
             put(s, 12, {96, 1, 0x10});
             return s;
         }},
        {"sample_panning",
         [] {
             xm::Sample left = tone(), right = tone();
             left.panning = 0x20;
             right.panning = 0xE0;
             xm::Song s = line(16, xm::instrument_with({left}));
             s.instruments.push_back(xm::instrument_with({right}));
             put(s, 0, {C4, 1});
             put(s, 8, {C4, 2});
             return s;
         }},
    };
}

} // namespace behaviour
