// The demo song: a short tune in A minor for eight channels, every instrument synthesized here.
// It shows what the player supports: volume and panning envelopes, portamento and tone portamento,
// vibrato, panning, volume slides, retrigger, looped, ping-pong and 16-bit samples.
#include "support/demo_song.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace {

constexpr int channels = 8;
constexpr int rows_per_pattern = 32;
enum Track { bass, kick, snare, hat, lead, pad1, pad2, pad3 };
enum InstrumentNumber { i_bass = 1, i_kick, i_snare, i_hat, i_lead, i_pad };

// A sample of one waveform cycle of 32 values plays at its note's pitch: the player reads 8363
// values a second at C-4, and 8363 / 32 Hz is middle C.
constexpr double two_pi = 2 * std::numbers::pi;

std::vector<int> band_limited_saw(int length, int harmonics, double peak) {
    std::vector<int> v(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        double x = 0;
        for (int k = 1; k <= harmonics; ++k) x += std::sin(two_pi * k * i / length) / k;
        v[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(x * peak / 1.85));
    }
    return v;
}

std::vector<int> soft_square(int length, double peak) {
    std::vector<int> v(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        double x = 0;
        for (int k = 1; k <= 7; k += 2) x += std::sin(two_pi * k * i / length) / k;
        v[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(x * peak));
    }
    return v;
}

// Deterministic noise, so that the song's bytes never change.
class Noise {
public:
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / double(1u << 24) * 2 - 1;
    }

private:
    std::uint32_t state_ = 12345;
};

std::vector<int> kick_drum() {
    std::vector<int> v;
    double phase = 0;
    for (int i = 0; i < 2600; ++i) {
        double t = i / 8363.0;
        double freq = 45 + 115 * std::exp(-t / 0.04);
        phase += two_pi * freq / 8363.0;
        v.push_back(static_cast<int>(std::lround(120 * std::exp(-t / 0.12) * std::sin(phase))));
    }
    return v;
}

std::vector<int> snare_drum() {
    std::vector<int> v;
    Noise noise;
    for (int i = 0; i < 2000; ++i) {
        double t = i / 8363.0;
        double tone = std::sin(two_pi * 185 * t) * std::exp(-t / 0.05);
        double x = (0.7 * noise.next() + 0.5 * tone) * std::exp(-t / 0.07);
        v.push_back(static_cast<int>(std::lround(100 * x)));
    }
    return v;
}

std::vector<int> hi_hat() {
    std::vector<int> v;
    Noise noise;
    double previous = 0;
    for (int i = 0; i < 700; ++i) {
        double t = i / 8363.0;
        double n = noise.next();
        v.push_back(static_cast<int>(std::lround(60 * (n - previous) * std::exp(-t / 0.02))));
        previous = n;
    }
    return v;
}

// Half a triangle: played back and forth it makes a whole one of 32 values.
std::vector<int> half_triangle() {
    std::vector<int> v;
    for (int i = 0; i < 16; ++i) v.push_back(-90 + 12 * i);
    return v;
}

std::vector<xm::Instrument> instruments() {
    std::vector<xm::Instrument> list(6);

    xm::Instrument& b = list[i_bass - 1];
    b.name = "bass (16-bit saw)";
    b.samples.push_back({.values = band_limited_saw(64, 12, 14000),
                         .is_16bit = true,
                         .loop = xm::forward,
                         .loop_start = 0,
                         .loop_length = 128,
                         .volume = 56,
                         .relative_note = 12,
                         .name = "saw"});

    list[i_kick - 1].name = "kick";
    list[i_kick - 1].samples.push_back({.values = kick_drum(), .volume = 64, .name = "kick"});
    list[i_snare - 1].name = "snare";
    list[i_snare - 1].samples.push_back({.values = snare_drum(), .volume = 48, .name = "snare"});
    list[i_hat - 1].name = "hi-hat";
    list[i_hat - 1].samples.push_back({.values = hi_hat(), .volume = 40, .name = "hat"});

    xm::Instrument& l = list[i_lead - 1];
    l.name = "lead";
    l.samples.push_back({.values = soft_square(32, 70),
                         .loop = xm::forward,
                         .loop_start = 0,
                         .loop_length = 32,
                         .volume = 44,
                         .name = "square"});
    // Quick attack, a decay to the sustain level, and a release after key-off.
    l.volume_envelope = {.points = {{0, 40}, {2, 64}, {10, 44}, {24, 0}},
                         .sustain = 2,
                         .type = xm::env_on | xm::env_sustain};

    xm::Instrument& p = list[i_pad - 1];
    p.name = "pad";
    p.samples.push_back({.values = half_triangle(),
                         .loop = xm::ping_pong,
                         .loop_start = 0,
                         .loop_length = 16,
                         .volume = 36,
                         .name = "triangle"});
    p.volume_envelope = {.points = {{0, 0}, {30, 56}, {60, 40}, {100, 0}},
                         .sustain = 2,
                         .type = xm::env_on | xm::env_sustain};
    // The pads drift slowly from side to side.
    p.panning_envelope = {.points = {{0, 14}, {60, 50}, {120, 14}},
                          .loop_start = 0,
                          .loop_end = 2,
                          .type = xm::env_on | xm::env_loop};
    return list;
}

xm::Pattern empty_pattern() {
    xm::Pattern p = xm::Pattern::blank(rows_per_pattern);
    for (xm::Row& row : p.rows) row.resize(channels);
    return p;
}

// One track of a pattern from a line of 32 tokens: a note name ("A-4"), "..." for nothing or
// "off" for key-off. Every note gets the instrument and the volume-column byte given.
void notes(xm::Pattern& p, Track track, std::uint8_t instrument, const std::string& line,
           std::uint8_t volume_column = 0) {
    std::istringstream tokens(line);
    std::string token;
    for (std::size_t row = 0; tokens >> token && row < p.rows.size(); ++row) {
        xm::Entry& e = p.rows[row][track];
        if (token == "...") continue;
        if (token == "off") {
            e.note = xm::key_off;
            continue;
        }
        e.note = xm::note(token);
        e.instrument = instrument;
        e.volume = volume_column;
    }
}

void effect(xm::Pattern& p, int row, Track track, std::uint8_t effect, std::uint8_t param) {
    p.rows[static_cast<std::size_t>(row)][track].effect = effect;
    p.rows[static_cast<std::size_t>(row)][track].param = param;
}

void volume(xm::Pattern& p, int row, Track track, std::uint8_t volume_column) {
    p.rows[static_cast<std::size_t>(row)][track].volume = volume_column;
}

// The chords, eight rows each: A minor, F, C, G.
void pads(xm::Pattern& p) {
    notes(p, pad1, i_pad,
          "A-3 ... ... ... ... ... ... ... F-3 ... ... ... ... ... ... ... "
          "G-3 ... ... ... ... ... ... ... G-3 ... ... ... ... ... ... ...");
    notes(p, pad2, i_pad,
          "C-4 ... ... ... ... ... ... ... A-3 ... ... ... ... ... ... ... "
          "C-4 ... ... ... ... ... ... ... B-3 ... ... ... ... ... ... ...");
    notes(p, pad3, i_pad,
          "E-4 ... ... ... ... ... ... ... C-4 ... ... ... ... ... ... ... "
          "E-4 ... ... ... ... ... ... ... D-4 ... ... ... ... ... ... ...");
}

void hats(xm::Pattern& p) {
    notes(p, hat, i_hat,
          "C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... "
          "C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ... C-5 ...");
    // Every other hat a little softer, and the hats swing between the sides.
    for (int row = 0; row < rows_per_pattern; row += 2) {
        volume(p, row, hat, row % 4 == 0 ? 0x50 : 0x38);
        effect(p, row, hat, 0x8, row % 8 < 4 ? 0x50 : 0xB0);
    }
}

void drums(xm::Pattern& p) {
    notes(p, kick, i_kick,
          "C-4 ... ... ... ... ... ... ... C-4 ... ... ... ... ... ... ... "
          "C-4 ... ... ... ... ... C-4 ... C-4 ... ... ... ... ... ... ...");
    notes(p, snare, i_snare,
          "... ... ... ... C-4 ... ... ... ... ... ... ... C-4 ... ... ... "
          "... ... ... ... C-4 ... ... ... ... ... ... ... C-4 ... ... ...");
}

void bassline(xm::Pattern& p) {
    notes(p, bass, i_bass,
          "A-1 ... ... A-1 A-2 ... A-1 ... F-1 ... ... F-1 F-2 ... F-1 ... "
          "C-2 ... ... C-2 C-3 ... C-2 ... G-1 ... ... G-1 G-2 ... G-1 ...",
          0x50);
    // The last bass note slides up into the next bar; the second row reuses the remembered step.
    effect(p, 30, bass, 0x1, 0x08);
    effect(p, 31, bass, 0x1, 0x00);
}

xm::Pattern intro() {
    xm::Pattern p = empty_pattern();
    pads(p);
    hats(p);
    return p;
}

xm::Pattern groove() {
    xm::Pattern p = intro();
    drums(p);
    bassline(p);
    return p;
}

xm::Pattern melody() {
    xm::Pattern p = groove();
    notes(p, lead, i_lead,
          "A-4 ... C-5 ... E-5 ... ... ... F-5 ... ... ... E-5 ... C-5 ... "
          "G-4 ... C-5 ... ... ... E-5 ... D-5 ... ... ... B-4 ... off ...");
    volume(p, 0, lead, 0xC6); // the lead a little left of centre
    // Vibrato changes the pitch itself in this engine, so it is kept fast and shallow.
    for (int row : {5, 6, 7, 9, 10, 11, 25, 26, 27}) effect(p, row, lead, 0x4, 0xF1);
    // G-4 glides up to C-5 instead of striking it.
    for (int row = 18; row < 22; ++row) effect(p, row, lead, 0x3, row == 18 ? 0x08 : 0x00);
    return p;
}

xm::Pattern variation() {
    xm::Pattern p = groove();
    notes(p, lead, i_lead,
          "E-5 ... ... D-5 C-5 ... B-4 ... A-4 ... ... ... C-5 ... F-5 ... "
          "E-5 ... ... ... ... ... G-5 ... G-5 ... ... ... ... ... off ...");
    for (int row = 9; row < 12; ++row) effect(p, row, lead, 0x4, 0xF2);
    // A held note fades, the next one comes back at full volume.
    for (int row = 17; row < 22; ++row) effect(p, row, lead, 0xA, 0x01);
    effect(p, 22, lead, 0xC, 0x40);
    // The last note bends down, with a fine step at first.
    effect(p, 25, lead, 0xE, 0x24);
    for (int row = 26; row < 30; ++row) effect(p, row, lead, 0x2, 0x06);
    // A snare roll: the retrigger restarts the sample every few effect calls.
    notes(p, snare, i_snare,
          "... ... ... ... C-4 ... ... ... ... ... ... ... C-4 ... ... ... "
          "... ... ... ... C-4 ... ... ... C-4 ... ... ... C-4 ... C-4 ...");
    effect(p, 24, snare, 0xE, 0x94);
    effect(p, 26, snare, 0xE, 0x94);
    effect(p, 28, snare, 0xE, 0x93);
    effect(p, 30, snare, 0xE, 0x92);
    for (int row = 24; row < 32; row += 2)
        volume(p, row, snare, static_cast<std::uint8_t>(0x30 + 2 * (row - 24)));
    return p;
}

xm::Pattern outro() {
    xm::Pattern p = empty_pattern();
    notes(p, pad1, i_pad,
          "A-3 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "... ... ... ... ... ... ... ... off ... ... ... ... ... ... ...");
    notes(p, pad2, i_pad,
          "C-4 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "... ... ... ... ... ... ... ... off ... ... ... ... ... ... ...");
    notes(p, pad3, i_pad,
          "E-4 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "... ... ... ... ... ... ... ... off ... ... ... ... ... ... ...");
    notes(p, bass, i_bass,
          "A-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "off ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
          0x50);
    notes(p, kick, i_kick,
          "C-4 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "... ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...");
    notes(p, lead, i_lead,
          "E-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ... "
          "... ... ... ... ... ... ... ... off ... ... ... ... ... ... ...");
    // Everything fades: the lead with volume slides, the bass in the volume column.
    for (int row = 2; row < 4; ++row) effect(p, row, lead, 0x4, 0xF1);
    for (int row = 4; row < 24; row += 3) effect(p, row, lead, 0xA, 0x01);
    for (int row = 4; row < 16; ++row) volume(p, row, bass, 0x61);
    return p;
}

} // namespace

namespace xm {

Song demo_song() {
    xm::Song song;
    song.name = "korvan demo";
    song.tracker_name = "make_demo_song";
    song.channels = channels;
    song.tempo = 6;
    song.bpm = 125;
    song.patterns = {intro(), groove(), melody(), variation(), outro()};
    song.orders = {0, 1, 2, 3, 2, 4};
    song.instruments = instruments();
    return song;
}

} // namespace xm
