// The parts the behaviour songs are made of: pure tones to read pitch, loudness and panning back
// from a render, a song of one line of rows, and the cells put into it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/xm_builder.h"

namespace behaviour {

// One song per behaviour, named for it.
struct Behaviour {
    const char* name;
    std::function<xm::Song()> song;
};
std::vector<Behaviour> effect_songs();
// Where effects meet: pattern delays, first-tick retriggers, turning portamento, key-off's forms,
// the note range's edges.
std::vector<Behaviour> tracker_songs();

// A looped sine of `period` values (16: C-4 sounds at about 523 Hz), 256 values long.
xm::Sample tone(bool is_16bit = false, int period = 16);
// A sine that fades from full to nothing over `length` values, without a loop: where a sample
// offset lands or a retrigger starts shows in the loudness.
xm::Sample fading_tone(bool is_16bit = false, int length = 8192);

// A song of `rows` empty rows on two channels playing `instrument` as instrument 1, at speed 6 and
// 125 BPM, written as by the tracker (other players pick their rules by the tracker's name).
xm::Song line(int rows, xm::Instrument instrument = xm::instrument_with({tone()}));
// The cell at a row and channel of a pattern.
void put(xm::Song& song, int row, xm::Entry e, int channel = 0, int pattern = 0);
// The effect on every row from `first` to `last` of channel 1.
void effect_rows(xm::Song& song, int first, int last, std::uint8_t effect, std::uint8_t param);
// A song where every row of every pattern plays its own note on channel 1, so that the rows played
// can be told apart, and the note of the n-th such row.
xm::Song with_notes_per_row(int patterns, int rows);
std::uint8_t row_note(int n);
// An instrument of one tone with a volume envelope and a fade-out.
xm::Instrument enveloped(xm::Envelope volume, std::uint16_t fadeout = 0);

inline const std::uint8_t C4 = xm::note("C-4");

} // namespace behaviour
