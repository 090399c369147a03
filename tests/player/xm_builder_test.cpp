// The fixture builder writes what a tracker writes; every loader and replay test rests on it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/xm_builder.h"

namespace {

// Reads a little-endian 32-bit value. The top byte is cast before the shift because a byte
// promotes to signed int, where 0x80 << 24 no longer fits. The index is not checked, so `at + 3`
// must lie inside the vector.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A note number is octave * 12 + semitone + 1: C#4 gives 48 + 1 + 1 = 50 and B-7 gives 84 + 11 + 1
// = 96. Zero stays free to mean no note.
TEST(XmBuilder, NoteNames) {
    EXPECT_EQ(xm::note("C-0"), 1);
    EXPECT_EQ(xm::note("C#4"), 50);
    EXPECT_EQ(xm::note("B-7"), 96);
    EXPECT_THROW(xm::note("H-4"), std::invalid_argument);
    EXPECT_THROW(xm::note("C-8"), std::invalid_argument);
}

TEST(XmBuilder, SongHeaderFieldsSitAtTheirOffsets) {
    xm::Song song;
    song.name = "twenty characters!!!";
    song.channels = 6;
    song.tempo = 3;
    song.bpm = 140;
    song.restart = 1;
    song.orders = {2, 0, 1};
    song.patterns.resize(3, xm::Pattern::blank(1));
    auto b = xm::build(song);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    // A name of exactly twenty characters fills its field without a terminator, so the 0x1A
    // follows directly at 37.
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), "twenty characters!!!");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(u32_at(b, 60), 276u);
    EXPECT_EQ(u16_at(b, 64), 3);   // song length
    EXPECT_EQ(u16_at(b, 66), 1);   // restart
    EXPECT_EQ(u16_at(b, 68), 6);   // channels
    EXPECT_EQ(u16_at(b, 70), 3);   // patterns
    EXPECT_EQ(u16_at(b, 72), 0);   // instruments
    EXPECT_EQ(u16_at(b, 76), 3);   // tempo
    EXPECT_EQ(u16_at(b, 78), 140); // bpm
    // The order table starts at 80 with one byte per position, so 82 holds the third entry of {2,
    // 0, 1}.
    EXPECT_EQ(b[80], 2);
    EXPECT_EQ(b[82], 1);
    // Three patterns of one empty row of six channels: 9 header bytes and 6 flag bytes each.
    EXPECT_EQ(b.size(), 336u + 3 * 15);
}

TEST(XmBuilder, EntriesArePackedWithFlagBytesUnlessRaw) {
    std::vector<xm::Row> rows = {{{xm::note("C-4"), 1, 0, 0x0F, 6}, {}, {0, 0, 0x40, 0, 0, true}}};
    // 0x1B sets bits 0, 1, 3 and 4 for note, instrument, effect and parameter; bit 2 is clear
    // because the volume column is 0. The empty entry shrinks to 0x80 alone, and the one marked
    // raw takes five bytes with no flag.
    EXPECT_EQ(xm::pack(rows, 3),
              (std::vector<std::uint8_t>{0x80 | 0x1B, 49, 1, 0x0F, 6, 0x80, 0, 0, 0x40, 0, 0}));
    // With two channels the row's third entry is left out: ten bytes, five for each entry.
    EXPECT_EQ(xm::pack(rows, 2, true),
              (std::vector<std::uint8_t>{49, 1, 0, 0x0F, 6, 0, 0, 0, 0, 0}));
}

TEST(XmBuilder, SamplesAreDeltaCoded) {
    // Differences wrap at the sample width: -128 - 127 = -255 is stored as 0x01, and 0 - -128 =
    // 128 as 0x80. In 16 bits, 32767 - -32768 = 65535 gives 0xFF 0xFF.
    EXPECT_EQ(xm::delta_code({127, -128, 0}, false), (std::vector<std::uint8_t>{0x7F, 0x01, 0x80}));
    EXPECT_EQ(xm::delta_code({-32768, 32767}, true),
              (std::vector<std::uint8_t>{0x00, 0x80, 0xFF, 0xFF}));
}

TEST(XmBuilder, InstrumentBlocksFollowTheirStatedSizes) {
    xm::Song song;
    xm::Instrument& in = song.instruments.emplace_back();
    in.name = "lead";
    in.volume_envelope = {{{0, 64}, {10, 0}}, 1, 0, 1, xm::env_on | xm::env_sustain};
    in.samples.push_back({.values = {1, 2, 3}, .loop = xm::forward, .loop_length = 3});
    in.samples.push_back({.values = {-1, 1}, .is_16bit = true});
    song.instruments.push_back({.name = "empty", .inst_size = 263});
    auto b = xm::build(song);

    // No patterns here, so the instrument follows the header at once: 60 + 276 = 336.
    std::size_t at = 336;
    EXPECT_EQ(u32_at(b, at), 243u);
    EXPECT_EQ(u16_at(b, at + 27), 2);
    EXPECT_EQ(u32_at(b, at + 29), 40u);     // sample header size
    EXPECT_EQ(u16_at(b, at + 129 + 4), 10); // second volume point's position
    EXPECT_EQ(b[at + 225], 2);              // volume points
    EXPECT_EQ(b[at + 227], 1);              // sustain point
    EXPECT_EQ(b[at + 233], xm::env_on | xm::env_sustain);
    // Both 40-byte sample headers come before the data of either sample, hence the step of 80
    // below. Lengths count bytes, so two 16-bit values state 4.
    at += 243;
    EXPECT_EQ(u32_at(b, at), 3u);
    EXPECT_EQ(b[at + 14], 1); // forward loop, 8-bit
    EXPECT_EQ(u32_at(b, at + 40), 4u);
    EXPECT_EQ(b[at + 40 + 14], 0x10); // 16-bit, no loop
    at += 80;
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + at, b.begin() + at + 7)),
              (std::vector<std::uint8_t>{1, 1, 1, 0xFF, 0xFF, 2, 0}));
    at += 7;
    EXPECT_EQ(u32_at(b, at), 263u);
    EXPECT_EQ(b.size(), at + 263);
}

TEST(XmBuilder, KnobsForMalformedFiles) {
    xm::Song song;
    song.header_size = 280;
    song.num_instruments = 300;
    song.patterns.push_back(xm::Pattern::blank(2));
    song.patterns[0].header_length = 12;
    song.patterns[0].packed_size = 1000;
    song.instruments.push_back({.samples = {{.values = {5}}}, .inst_size = 100, .inst_hsize = 20});
    // The file built here has 481 bytes, so a cut at 500 changes nothing; the cut at 100 further
    // down does.
    song.truncate_at = 500;
    auto b = xm::build(song);
    EXPECT_EQ(u32_at(b, 60), 280u);
    EXPECT_EQ(u16_at(b, 72), 300);
    std::size_t at = 340;
    EXPECT_EQ(u32_at(b, at), 12u);
    EXPECT_EQ(u16_at(b, at + 7), 1000);
    at += 12 + 8; // header and two rows of four empty channels
    EXPECT_EQ(u32_at(b, at), 100u);
    EXPECT_EQ(u32_at(b, at + 29), 20u);
    EXPECT_EQ(u32_at(b, at + 100), 1u); // the sample header, cut to 20 bytes
    EXPECT_EQ(b[at + 120], 5);          // the sample data right behind it
    EXPECT_EQ(b.size(), at + 121);

    song.truncate_at = 100;
    EXPECT_EQ(xm::build(song).size(), 100u);
}

TEST(XmBuilder, TempFileHoldsTheBytesUntilItGoesAway) {
    // The path is copied out because `file` is destroyed at the end of the block, and only then
    // can the removal be checked.
    std::string path;
    {
        xm::TempFile file({1, 2, 3});
        path = file.path();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> got{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(got, (std::vector<char>{1, 2, 3}));
    }
    EXPECT_FALSE(std::ifstream(path).good());
}

} // namespace
