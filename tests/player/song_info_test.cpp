// korvan SONG.XM --info: the report's lines for songs built to show one thing each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "player/info/song_report.h"
#include "support/song_fixture.h"
#include "support/xm_builder.h"

namespace {

using xm::note;

const std::uint8_t C4 = note("C-4");

xm::Instrument plain_instrument() {
    return xm::instrument_with(
        {{.values = {0, 40, 80, 40, 0, -40, -80, -40}, .loop = xm::forward, .loop_length = 8}});
}

// One pattern of `rows` empty rows on two channels, with one plain instrument.
xm::Song song_of(int rows) {
    xm::Song song;
    song.name = "info";
    song.channels = 2;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(static_cast<std::size_t>(rows))};
    song.instruments = {plain_instrument()};
    return song;
}

void put(xm::Song& song, int row, xm::Entry e, int channel = 0, int pattern = 0) {
    xm::Row& r =
        song.patterns[static_cast<std::size_t>(pattern)].rows[static_cast<std::size_t>(row)];
    r.resize(std::max<std::size_t>(r.size(), static_cast<std::size_t>(channel) + 1));
    r[static_cast<std::size_t>(channel)] = e;
}

class SongInfo : public testing_support::SongTest {
protected:
    std::vector<std::string> report(const xm::Song& song) {
        fresh_song();
        load(song);
        korvan::info::SongReport r = korvan::info::report_loaded_song(song_data());
        r.module = "SONG.XM";
        return korvan::info::report_lines(r);
    }
    // The line that starts with `start` after its indentation, or "" when there is none.
    static std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
        for (const std::string& l : lines) {
            std::size_t from = l.find_first_not_of(' ');
            if (from != std::string::npos && l.compare(from, start.size(), start) == 0) return l;
        }
        return "";
    }
    static std::string tail_of(const std::string& line) {
        std::size_t at = line.find("  ", 2);
        if (at == std::string::npos) return "";
        return line.substr(line.find_first_not_of(' ', at));
    }
};

struct FeatureCase {
    const char* label;
    std::function<xm::Song()> song;
    const char* expected; // count and first place; "" when the song must not show the label
};

const std::vector<FeatureCase> feature_cases = {
    {"0xy arpeggio",
     [] {
         xm::Song s = song_of(8);
         put(s, 0, {C4, 1});
         put(s, 3, {0, 0, 0, 0x00, 0x37});
         put(s, 4, {0, 0, 0, 0x00, 0x37});
         return s;
     },
     "2 times, first at order 0, pattern 0, row 3, channel 1"},
    {"0xy arpeggio",
     [] {
         xm::Song s = song_of(8);
         put(s, 0, {C4, 1, 0, 0x00, 0x00}, 1, 0);
         return s;
     },
     ""},
    {"E6x pattern loop",
     [] {
         xm::Song s = song_of(8);
         put(s, 1, {0, 0, 0, 0x0E, 0x60}, 1);
         put(s, 3, {0, 0, 0, 0x0E, 0x62}, 1);
         return s;
     },
     // The loop plays rows 1 to 3 three times: E60 three times, E62 three times.
     "6 times, first at order 0, pattern 0, row 1, channel 2"},
    {"E4x vibrato waveform",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0, 0x0E, 0x40}); // sine, as without it
         return s;
     },
     ""},
    {"ECx note cut",
     [] {
         xm::Song s = song_of(4);
         put(s, 2, {C4, 1, 0, 0x0E, 0xC2});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"EEx pattern delay",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x0E, 0xE2}, 1);
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 2"},
    {"Dxx break to a row other than 0",
     [] {
         xm::Song s = song_of(4);
         s.orders = {0, 1};
         s.patterns.push_back(xm::Pattern::blank(20));
         put(s, 2, {0, 0, 0, 0x0D, 0x16});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"Gxx global volume",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x10, 0x20});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"Hxy global volume slide",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x11, 0x04});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"Kxx key-off",
     [] {
         xm::Song s = song_of(4);
         put(s, 3, {0, 0, 0, 0x14, 0x02}, 1);
         return s;
     },
     "1 time, first at order 0, pattern 0, row 3, channel 2"},
    {"Pxy panning slide",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x19, 0x40});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"Rxy multi-retrigger",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0, 0x1B, 0x83});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 0, channel 1"},
    {"Txy tremor",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0, 0x1D, 0x21});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 0, channel 1"},
    {"X1x/X2x extra-fine portamento",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x21, 0x23});
         put(s, 2, {0, 0, 0, 0x21, 0x33}); // X3x is no command
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"volume column Mx tone portamento",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1});
         put(s, 2, {note("E-4"), 0, 0xF4});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"volume column Vx vibrato",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0xB4});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 0, channel 1"},
    {"instrument auto-vibrato",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].vib_depth = 4;
         s.instruments[0].vib_rate = 8;
         put(s, 0, {C4, 1});
         put(s, 2, {C4, 0}); // the instrument of the channel, without its number
         return s;
     },
     "2 times, first at order 0, pattern 0, row 0, channel 1"},
    {"key-off fade-out",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].volume_envelope = {
             {{0, 64}, {4, 64}}, 1, 0, 0, xm::env_on | xm::env_sustain};
         s.instruments[0].fadeout = 0x200;
         put(s, 0, {C4, 1});
         put(s, 2, {xm::key_off});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"key-off fade-out",
     [] {
         xm::Song s = song_of(4); // without a volume envelope a key-off cuts, as written
         s.instruments[0].fadeout = 0x200;
         put(s, 0, {C4, 1});
         put(s, 2, {xm::key_off});
         return s;
     },
     ""},
    {"channels beyond 32",
     [] {
         xm::Song s = song_of(4);
         s.channels = 34;
         put(s, 1, {C4, 1}, 33);
         put(s, 2, {C4, 1}, 32);
         return s;
     },
     "2 times, first at order 0, pattern 0, row 1, channel 34"},
    {"volume envelope sustain on point 0 (held at 1)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].volume_envelope = {
             {{0, 64}, {4, 0}}, 0, 0, 0, xm::env_on | xm::env_sustain};
         put(s, 1, {C4, 1});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"volume envelope sustain on point 0 (held at 1)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].volume_envelope = {
             {{0, 64}, {4, 0}}, 1, 0, 0, xm::env_on | xm::env_sustain};
         put(s, 1, {C4, 1});
         return s;
     },
     ""},
    {"900 with offset memory (plays from 0)",
     [] {
         xm::Song s = song_of(8);
         put(s, 0, {C4, 1, 0, 0x09, 0x00}); // nothing remembered yet: 0 as written
         put(s, 2, {C4, 1, 0, 0x09, 0x04});
         put(s, 4, {C4, 1, 0, 0x09, 0x00});
         put(s, 5, {C4, 1, 0, 0x09, 0x00}, 1); // another channel remembers its own
         return s;
     },
     "1 time, first at order 0, pattern 0, row 4, channel 1"},
    {"two breaks or jumps in one row",
     [] {
         xm::Song s = song_of(4);
         s.orders = {0, 1, 1};
         s.patterns.push_back(xm::Pattern::blank(4));
         put(s, 1, {0, 0, 0, 0x0B, 0x01});
         put(s, 1, {0, 0, 0, 0x0D, 0x02}, 1);
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 2"},
    {"3xx speed above 3F (wraps around)",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1});
         put(s, 1, {note("E-4"), 0, 0, 0x03, 0x3F});
         put(s, 2, {note("G-4"), 0, 0, 0x03, 0x40});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"notes A#7 and B-7 (act as key-off)",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {94, 1});
         put(s, 1, {95, 1});
         put(s, 2, {96, 1});
         put(s, 3, {xm::key_off});
         return s;
     },
     "2 times, first at order 0, pattern 0, row 1, channel 1"},
    {"sample panning (ignored)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].samples[0].panning = 0x30;
         put(s, 0, {C4, 1});
         put(s, 1, {C4, 0}); // no instrument number: the panning is not taken again
         put(s, 2, {C4, 1});
         return s;
     },
     "2 times, first at order 0, pattern 0, row 0, channel 1"},
    {"3xx/5xy with a note (restarts the sample)",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1});
         put(s, 1, {note("E-4"), 0, 0, 0x03, 0x10});
         put(s, 2, {0, 0, 0, 0x03, 0x10});
         put(s, 3, {note("G-4"), 0, 0, 0x05, 0x01});
         return s;
     },
     "2 times, first at order 0, pattern 0, row 1, channel 1"},
    {"9xx on a 16-bit sample (half the offset)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].samples[0].is_16bit = true;
         put(s, 0, {C4, 1, 0, 0x09, 0x00});
         put(s, 1, {C4, 1, 0, 0x09, 0x02});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"Cxx above 40 (ignored)",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0, 0x0C, 0x40});
         put(s, 1, {0, 0, 0, 0x0C, 0x41});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 1, channel 1"},
    {"key-off on an envelope without sustain (cut)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].volume_envelope = {{{0, 64}, {40, 0}}, 0, 0, 0, xm::env_on};
         put(s, 0, {C4, 1});
         put(s, 2, {xm::key_off});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"panning envelope (102 steps a second)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].panning_envelope = {{{0, 0}, {40, 64}}, 0, 0, 0, xm::env_on};
         put(s, 0, {C4, 1});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 0, channel 1"},
    {"volume envelope (51 steps a second)",
     [] {
         xm::Song s = song_of(4); // 125 BPM: 50 ticks a second, near enough
         s.instruments[0].volume_envelope = {{{0, 64}, {40, 0}}, 0, 0, 0, xm::env_on};
         put(s, 0, {C4, 1});
         return s;
     },
     ""},
    {"volume envelope (51 steps a second)",
     [] {
         xm::Song s = song_of(4);
         s.instruments[0].volume_envelope = {{{0, 64}, {40, 0}}, 0, 0, 0, xm::env_on};
         put(s, 0, {C4, 1});
         put(s, 2, {C4, 1, 0, 0x0F, 0x60}); // 96 BPM from this row
         return s;
     },
     "1 time, first at order 0, pattern 0, row 2, channel 1"},
    {"one effect memory (00 takes another's value)",
     [] {
         xm::Song s = song_of(8);
         put(s, 0, {C4, 1, 0, 0x01, 0x08});
         put(s, 1, {0, 0, 0, 0x01, 0x00}); // its own value: as written
         put(s, 2, {0, 0, 0, 0x0A, 0x02});
         put(s, 3, {0, 0, 0, 0x01, 0x00}); // 1xx takes the slide's 02, written 08
         return s;
     },
     "1 time, first at order 0, pattern 0, row 3, channel 1"},
    {"E9x retrigger (counts speed+1 calls a row)",
     [] {
         xm::Song s = song_of(4);
         put(s, 0, {C4, 1, 0, 0x0E, 0x93});
         put(s, 1, {C4, 1, 0, 0x0E, 0x90});
         return s;
     },
     "1 time, first at order 0, pattern 0, row 0, channel 1"},
};

TEST_F(SongInfo, EachFeatureIsCountedWithItsFirstPlace) {
    for (const FeatureCase& c : feature_cases) {
        std::vector<std::string> lines = report(c.song());
        std::string line = line_of(lines, c.label);
        if (*c.expected == '\0') {
            EXPECT_EQ(line, "") << c.label;
        } else {
            EXPECT_EQ(tail_of(line), c.expected) << c.label << " in: " << line;
        }
    }
}

TEST_F(SongInfo, TheSectionsAndTheHintFollowWhatWasFound) {
    xm::Song s = song_of(4);
    put(s, 0, {C4, 1});
    std::vector<std::string> plain = report(s);
    EXPECT_EQ(line_of(plain, "Not played"), "");
    EXPECT_EQ(line_of(plain, "Played other"), "");
    EXPECT_EQ(plain.back(), "The default replay plays all of it as written.");

    put(s, 1, {0, 0, 0, 0x00, 0x47});
    put(s, 2, {C4, 0, 0, 0x0C, 0x50});
    std::vector<std::string> found = report(s);
    EXPECT_EQ(line_of(found, "Not played"), "Not played by the default replay:");
    EXPECT_EQ(line_of(found, "Played other"), "Played other than written by the default replay:");
    EXPECT_EQ(found.back(), "To hear all of it as written: korvan SONG.XM --full");
}

struct LengthCase {
    const char* what;
    std::function<xm::Song()> song;
    const char* expected;
};

const std::vector<LengthCase> length_cases = {
    // 16 rows of 6 ticks at 50 ticks a second.
    {"plain", [] { return song_of(16); }, "16 rows, 0:01.9 (then back to order 0)"},
    {"speed and tempo",
     [] {
         xm::Song s = song_of(16);
         put(s, 0, {0, 0, 0, 0x0F, 0x03});
         put(s, 8, {0, 0, 0, 0x0F, 0x32}); // 8 x 3 ticks at 50/s, then 8 x 3 at 20/s
         return s;
     },
     "16 rows, 0:01.7 (then back to order 0)"},
    {"pattern break to row 12 (decimal)",
     [] {
         xm::Song s = song_of(16);
         s.orders = {0, 1};
         s.patterns.push_back(xm::Pattern::blank(16));
         put(s, 3, {0, 0, 0, 0x0D, 0x12});
         return s; // 4 rows, then rows 12 to 15
     },
     "8 rows, 0:01.0 (then back to order 0)"},
    {"pattern break beyond 63 goes to row 0",
     [] {
         xm::Song s = song_of(4);
         s.orders = {0, 1};
         s.patterns.push_back(xm::Pattern::blank(4));
         put(s, 1, {0, 0, 0, 0x0D, 0x64});
         return s;
     },
     "6 rows, 0:00.7 (then back to order 0)"},
    {"position jump back ends the song",
     [] {
         xm::Song s = song_of(4);
         s.orders = {0, 0, 0};
         put(s, 1, {0, 0, 0, 0x0B, 0x01});
         return s; // order 0 rows 0-1, order 1 rows 0-1, then back to 1
     },
     "4 rows, 0:00.5 (then back to order 1)"},
    {"restart position",
     [] {
         xm::Song s = song_of(4);
         s.orders = {0, 0, 0};
         s.restart = 1;
         return s;
     },
     "12 rows, 0:01.4 (then back to order 1)"},
    {"pattern loop",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x0E, 0x60});
         put(s, 2, {0, 0, 0, 0x0E, 0x61});
         return s; // rows 0 1 2 1 2 3
     },
     "6 rows, 0:00.7 (then back to order 0)"},
    {"pattern delay",
     [] {
         xm::Song s = song_of(4);
         put(s, 1, {0, 0, 0, 0x0E, 0xE4}); // row 1 lasts five times as long
         return s;
     },
     "4 rows, 0:01.0 (then back to order 0)"},
    {"F00 stops the song",
     [] {
         xm::Song s = song_of(8);
         put(s, 2, {0, 0, 0, 0x0F, 0x00});
         return s;
     },
     "3 rows, 0:00.2 (F00 stops it)"},
};

TEST_F(SongInfo, LengthAsWritten) {
    for (const LengthCase& c : length_cases) {
        std::vector<std::string> lines = report(c.song());
        EXPECT_EQ(line_of(lines, "Length:"), std::string("Length:       ") + c.expected) << c.what;
    }
}

TEST_F(SongInfo, WhatTheSongIs) {
    xm::Song s = song_of(4);
    s.name = "My Tune";
    s.tracker_name = "FastTracker v2.00";
    s.patterns.push_back(xm::Pattern::blank(4));
    s.orders = {0, 1, 0};
    s.restart = 2;
    s.instruments.push_back(xm::instrument_with({{.values = {1, 2, 3}, .is_16bit = true}}));
    s.instruments.push_back(xm::Instrument{});
    std::vector<std::string> lines = report(s);
    EXPECT_EQ(line_of(lines, "Title:"), "Title:        My Tune");
    EXPECT_EQ(line_of(lines, "Tracker:"), "Tracker:      FastTracker v2.00");
    EXPECT_EQ(line_of(lines, "Channels:"), "Channels:     2");
    EXPECT_EQ(line_of(lines, "Patterns:"), "Patterns:     2, order list of 3 (restart at 2)");
    EXPECT_EQ(line_of(lines, "Instruments:"),
              "Instruments:  3, 2 samples with data (1 of them 16-bit)");
    EXPECT_EQ(line_of(lines, "Frequencies:"), "Frequencies:  linear table");
}

TEST(SongInfoCardMemory, SamplesFromMultiplesOf32WithSixteenBytesBehind) {
    struct Case {
        std::vector<std::uint32_t> lengths;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{}, "0 bytes, fits 256 KB, 512 KB and 1 MB cards"},
        {{100, 100}, "244 bytes, fits 256 KB, 512 KB and 1 MB cards"}, // 0..115, 128..243
        {{96, 4}, "148 bytes, fits 256 KB, 512 KB and 1 MB cards"},    // the second from 128: 148
        {{262144 - 16}, "262,144 bytes, fits 256 KB, 512 KB and 1 MB cards"},
        {{262144 - 15}, "262,145 bytes, fits 512 KB and 1 MB cards, not 256 KB"},
        {{600000}, "600,016 bytes, fits 1 MB card, not 256 KB and 512 KB"},
        {{600000, 600000}, "1,200,048 bytes, too big for 256 KB, 512 KB and 1 MB cards"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korvan::info::card_memory_text(korvan::info::card_memory_for(c.lengths)),
                  c.expected);
}

TEST(SongInfoTimes, MinutesAndSecondsRoundToTheNearestTenth) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00.0"},   {0.04, "0:00.0"},   {9.96, "0:10.0"},   {59.94, "0:59.9"},
        {59.95, "1:00.0"}, {119.99, "2:00.0"}, {187.46, "3:07.5"}, {3600.0, "60:00.0"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(korvan::info::minutes_and_seconds(seconds), text) << seconds;
}

TEST_F(SongInfo, CardMemoryCountsTheLoadedSamplesWithData) {
    xm::Song s = song_of(1);
    s.instruments = {xm::instrument_with({{.values = std::vector<int>(100, 1)},
                                          {.values = {}},
                                          {.values = std::vector<int>(50, 1), .is_16bit = true}}),
                     xm::Instrument{}, xm::instrument_with({{.values = std::vector<int>(100, 1)}})};
    // 100 bytes at 0, 100 (50 values) at 128, 100 at 256: the last ends at 256 + 116.
    std::vector<std::string> lines = report(s);
    EXPECT_EQ(line_of(lines, "Card memory:"),
              "Card memory:  372 bytes, fits 256 KB, 512 KB and 1 MB cards");
    EXPECT_EQ(line_of(lines, "Instruments:"),
              "Instruments:  3, 3 samples with data (1 of them 16-bit)");
}

TEST_F(SongInfo, ThousandsOfStatedChannelsCostOnlyTheirData) {
    xm::Song s = song_of(2);
    s.channels = 30000; // every entry a byte: 60,000 bytes of pattern data
    put(s, 1, {C4, 1}, 29999);
    std::vector<std::string> lines = report(s);
    EXPECT_EQ(line_of(lines, "Channels:"), "Channels:     30000");
    EXPECT_EQ(tail_of(line_of(lines, "channels beyond 32")),
              "1 time, first at order 0, pattern 0, row 1, channel 30000");
}

TEST_F(SongInfo, AnAmigaTableIsNamedForTheWholeSong) {
    xm::Song s = song_of(4);
    s.flags = 0;
    std::vector<std::string> lines = report(s);
    EXPECT_EQ(line_of(lines, "Frequencies:"), "Frequencies:  Amiga table");
    EXPECT_EQ(tail_of(line_of(lines, "Amiga frequency table")), "the whole song");
}

} // namespace
