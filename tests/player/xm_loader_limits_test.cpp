// Files beyond the song model's limits, cut short, or written with other block sizes.
#include <gtest/gtest.h>

#include "player/gf1/gus.h"
#include "player/song/song_memory.h"
#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;
using testing_support::sample_bytes;
using XmLimits = testing_support::SongTest;

// A last instrument whose name and sample show that everything before it was read from the right
// place.
xm::Instrument witness() {
    return xm::instrument_with({{.values = {11, 22, 33}}}, "witness");
}
void expect_witness(testing_support::SongTest& t, int n) {
    EXPECT_EQ(std::string(t.insts[n].inst_name, 7), "witness");
    ASSERT_NE(t.sampdata[n][0], nullptr);
    EXPECT_EQ(t.pc_bytes(n, 0), (std::vector<std::uint8_t>{11, 22, 33}));
}

TEST_F(XmLimits, PatternsBeyond256AreReadPastAndDropped) {
    xm::Song song;
    song.channels = 1;
    for (int n = 0; n < 258; ++n) {
        xm::Pattern p = xm::Pattern::blank(static_cast<std::size_t>(1 + n % 7));
        p.rows[0] = {{static_cast<std::uint8_t>(1 + n % 96)}};
        song.patterns.push_back(p);
    }
    song.instruments = {witness()};
    load(song);
    EXPECT_EQ(patts[255].number_of_rows, 1 + 255 % 7);
    EXPECT_EQ(patts[255].packed_data[1], 1 + 255 % 96);
    expect_witness(*this, 0);
}

TEST_F(XmLimits, InstrumentsBeyond128AreReadPastAndNotUploaded) {
    xm::Song song;
    for (int n = 0; n < 127; ++n) song.instruments.emplace_back();
    song.instruments.push_back(witness());
    song.instruments.push_back(xm::instrument_with({{.values = std::vector<int>(100, 1)}}));
    song.instruments.push_back(xm::instrument_with({{.values = {5}}}));
    load(song);
    expect_witness(*this, 127);
    EXPECT_EQ(GusDramStart, 32u); // only the witness's sample is on the card
}

TEST_F(XmLimits, SamplesBeyond16AreReadPast) {
    xm::Instrument many;
    for (int j = 0; j < 18; ++j) many.samples.push_back({.values = {j, j, j}});
    xm::Song song;
    song.instruments = {many, witness()};
    load(song);
    EXPECT_EQ(insts[0].num_samples, 18);
    EXPECT_EQ(pc_bytes(0, 15), (std::vector<std::uint8_t>{15, 15, 15}));
    expect_witness(*this, 1);
    EXPECT_EQ(insts[1].sheader[0]->Gus_Start, 16u * 32);
}

TEST_F(XmLimits, LongSampleHeadersFillTheBufferAndSkipTheRest) {
    xm::Instrument in = xm::instrument_with({{.values = {1, 2}, .volume = 33}, {.values = {3}}});
    in.inst_hsize = 300;
    xm::Song song;
    song.instruments = {in, witness()};
    load(song);
    EXPECT_EQ(insts[0].sheader[0]->volume, 33);
    EXPECT_EQ(pc_bytes(0, 1), std::vector<std::uint8_t>{3});
    expect_witness(*this, 1);
}

TEST_F(XmLimits, InstrumentWithSamplesButNoHeaderSizeHasNoSampleData) {
    xm::Instrument in = xm::instrument_with({{.values = {}}, {.values = {}}});
    in.inst_hsize = 0;
    xm::Song song;
    song.instruments = {in, witness()};
    load(song);
    EXPECT_EQ(insts[0].num_samples, 2);
    EXPECT_EQ(insts[0].sheader[0], nullptr);
    EXPECT_EQ(sampdata[0][0], nullptr);
    expect_witness(*this, 1);
    EXPECT_EQ(insts[1].sheader[0]->Gus_Start, 0u);
}

TEST_F(XmLimits, ShortInstrumentHeadersStillGetACompleteRecord) {
    // The sample count lies at 27 and the sample header size at 29. Sizes 0 and 10 therefore end
    // before the count, 29 ends right behind it, and 40 stops inside the extra header. In each
    // case `iheader` must exist with zeros for what the file lacks.
    for (std::uint32_t inst_size : {0u, 10u, 29u, 40u}) {
        SCOPED_TRACE(inst_size);
        fresh_song();
        xm::Instrument in = xm::instrument_with({});
        in.num_samples = 1; // samples announced, but no sample headers
        in.inst_hsize = 0;
        in.inst_size = inst_size;
        xm::Song song;
        song.instruments = {in, xm::Instrument{}};
        song.instruments[1].name = "next";
        load(song);
        ASSERT_NE(insts[0].iheader, nullptr);
        EXPECT_EQ(insts[0].iheader->vol_type, 0);
        EXPECT_EQ(insts[0].sheader[0], nullptr);
        EXPECT_EQ(std::string(insts[1].inst_name, 4), "next");
    }
}

TEST_F(XmLimits, MoreThan32ChannelsAreKeptForTheRowReader) {
    xm::Song song;
    song.channels = 40;
    song.patterns = {xm::Pattern::blank(2)};
    song.patterns[0].rows[1].resize(40);
    song.patterns[0].rows[1][39] = {xm::note("C-5"), 1};
    song.instruments = {witness()};
    load(song);
    EXPECT_EQ(xmh.num_channels, 40);
    std::vector<std::uint8_t> data(patts[0].packed_data,
                                   patts[0].packed_data + patts[0].packed_size);
    EXPECT_EQ(data, xm::pack(song.patterns[0].rows, 40));
    expect_witness(*this, 0);
}

// Files written by other trackers state other header sizes; the blocks start where they say.
TEST_F(XmLimits, StatedHeaderSizesPlaceTheNextBlock) {
    struct Case {
        std::uint32_t header_size;
        std::uint32_t pattern_header_length;
    };
    for (Case c : {Case{276, 9}, Case{280, 9}, Case{400, 9}, Case{276, 12}, Case{300, 20}}) {
        SCOPED_TRACE(testing::Message() << c.header_size << " " << c.pattern_header_length);
        fresh_song();
        xm::Song song;
        song.channels = 2;
        song.orders = {1, 0};
        song.header_size = c.header_size;
        song.patterns = {xm::Pattern::blank(3), xm::Pattern::blank(2)};
        song.patterns[1].rows[0] = {{xm::note("D-3")}};
        for (auto& p : song.patterns) p.header_length = c.pattern_header_length;
        song.instruments = {witness()};
        load(song);
        EXPECT_EQ(xmh.song_length, 2);
        EXPECT_EQ(xmh.pat_table[0], 1);
        EXPECT_EQ(patts[0].number_of_rows, 3);
        EXPECT_EQ(patts[1].number_of_rows, 2);
        EXPECT_EQ(patts[1].packed_data[1], xm::note("D-3"));
        expect_witness(*this, 0);
    }
}

TEST_F(XmLimits, ShortHeadersLeaveTheFieldsTheyLackAsTheyWere) {
    xm::Song song;
    song.header_size = 20; // up to default_bpm: no order table
    song.orders = {3};
    song.patterns = {xm::Pattern::blank(4)};
    song.patterns[0].header_length = 5; // no row count, no data size
    song.patterns[0].packed = std::vector<std::uint8_t>{};
    song.instruments = {witness()};
    load(song);
    EXPECT_EQ(xmh.num_patterns, 1);
    EXPECT_EQ(xmh.pat_table[0], 0);
    EXPECT_EQ(patts[0].number_of_rows, 1);
    EXPECT_EQ(patts[0].packed_size, 0);
    expect_witness(*this, 0);
}

// A header length below the length field itself would send the loader back over bytes it has
// read; the header counts as its four bytes instead, and the next block starts behind them.
TEST_F(XmLimits, HeaderLengthsBelowTheirOwnFieldStillMoveOn) {
    xm::Song song;
    song.num_patterns = 3;
    song.instruments = {witness()};
    std::vector<std::uint8_t> bytes = xm::build(song);
    bytes.insert(bytes.begin() + 336, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    load_bytes(bytes);
    EXPECT_EQ(patts[0].number_of_rows, 1);
    expect_witness(*this, 0);
}

TEST_F(XmLimits, SampleThatDoesNotFitTheCardStaysSilentAndTheRestLoad) {
    const std::uint32_t first = 100; // occupies 0..127 with its loop bytes and gap
    // With 128 bytes in use and 16 needed behind the sample, `room` is what remains. The second
    // sample has one byte more than that.
    const std::uint32_t room = GusDramSize - 128 - 16;
    xm::Song song;
    song.instruments = {xm::instrument_with({{.values = std::vector<int>(first, 1)},
                                             {.data = std::vector<std::uint8_t>(room + 1, 1)},
                                             {.values = {9, 8, 7}}})};
    load(song);
    EXPECT_NE(sampdata[0][0], nullptr);
    EXPECT_EQ(sampdata[0][1], nullptr);
    // The header keeps the length the file states even though there is no data, so `sampdata` is
    // what tells whether the sample can be used. The third sample then gets the start the second
    // one did not take, 128.
    EXPECT_EQ(insts[0].sheader[1]->sample_length, room + 1);
    EXPECT_EQ(insts[0].sheader[2]->Gus_Start, 128u);
    EXPECT_EQ(card_bytes(128, 3), (std::vector<std::uint8_t>{9, 8, 7}));
}

// However a file is cut after its signature, loading ends normally and says the file ended early,
// blocks cut short keep the bytes there are, and what the file did not supply reads as zero. Cut
// inside the signature, it is no module.
TEST_F(XmLimits, TruncatedFilesLoadWhatTheyHold) {
    xm::Song song;
    song.channels = 2;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(8)};
    for (auto& row : song.patterns[0].rows) row = {{xm::note("C-4"), 1, 0x30, 1, 2}, {}};
    std::vector<int> values(64);
    for (int i = 0; i < 64; ++i) values[static_cast<std::size_t>(i)] = i * 300 - 9000;
    song.instruments = {
        xm::instrument_with({{.values = values, .is_16bit = true}, {.values = {4, 5}}})};
    const std::vector<std::uint8_t> whole = xm::build(song);
    const std::size_t pattern_data = 336 + 9;
    const std::size_t pattern_bytes = xm::pack(song.patterns[0].rows, 2).size();
    // Behind the pattern come the instrument header of 243 bytes and two sample headers of 40,
    // then the first sample's 64 values in 128 bytes.
    const std::size_t sample_data = pattern_data + pattern_bytes + 243 + 80;

    // An odd step gives cuts at both even and odd offsets, so some fall in the middle of a 16-bit
    // value. The complete file is not among the cuts, which is why an early end is expected from
    // 17 bytes on.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        fresh_song();
        const std::vector<std::uint8_t> bytes(whole.begin(),
                                              whole.begin() + static_cast<std::ptrdiff_t>(cut));
        if (cut < 17) {
            EXPECT_EQ(load_error(bytes), 5);
            continue;
        }
        load_bytes(bytes);
        EXPECT_TRUE(module_ended_early());
        if (cut > pattern_data && cut < pattern_data + pattern_bytes) {
            ASSERT_EQ(patts[0].packed_size, cut - pattern_data);
            // One byte past the stated size can be read and is zero, so a reader that runs just
            // over the cut finds an empty byte.
            EXPECT_EQ(patts[0].packed_data[patts[0].packed_size], 0);
        }
        if (cut > sample_data && cut < sample_data + 128) {
            ASSERT_NE(sampdata[0][0], nullptr);
            std::uint32_t got = static_cast<std::uint32_t>(cut - sample_data);
            EXPECT_EQ(insts[0].sheader[0]->sample_length, got);
            std::vector<std::uint8_t> expected = sample_bytes(values, true);
            expected.resize(got);
            // With 5 bytes read, for example, two values are decoded and the fifth byte stays the
            // delta byte from the file. The decoded list has a different byte there, so it is
            // replaced.
            if (got % 2) expected.back() = whole[sample_data + got - 1]; // half a value, as read
            EXPECT_EQ(pc_bytes(0, 0), expected);
            EXPECT_EQ(card_bytes(0, got), expected);
            EXPECT_EQ(sampdata[0][1], nullptr);
        }
    }
}

TEST_F(XmLimits, CountsBeyondTheEndOfTheFileLeaveTheLastMessages) {
    xm::Song song;
    song.patterns = {xm::Pattern::blank(2)};
    // One pattern is really in the file; the other 65534 and the instruments are only announced.
    // Loading must run through both counts without data and still end.
    song.num_patterns = 65535;
    song.num_instruments = 65535;
    load(song);
    // The blocks the file does not hold read as nothing: the placeholders stay.
    EXPECT_EQ(patts[0].number_of_rows, 2);
    EXPECT_EQ(patts[1].number_of_rows, 1);
    EXPECT_EQ(patts[255].number_of_rows, 1);
    EXPECT_STREQ(insts[0].inst_name, "empty");
    EXPECT_STREQ(insts[127].inst_name, "empty");
    // "Loading Instrument  65534 ..." cut at 40 cells, then the shorter "no instrument data".
    EXPECT_EQ(status_field(), std::string("[\xFE") + "korvan\xFE] no instrument data          .");
}

TEST_F(XmLimits, CorruptLengthsNeverClaimMoreMemoryThanTheFileHolds) {
    xm::Song song;
    song.instruments = {xm::instrument_with({{.values = {1, 2, 3}}})};
    const std::vector<std::uint8_t> good = xm::build(song);
    struct Patch {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    };
    for (Patch patch :
         {Patch{"inst_size", 336, 0xFFFFFFF0u}, Patch{"inst_hsize", 336 + 29, 0xFFFFFFFFu},
          Patch{"sample_length", 336 + 243, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(patch.what);
        fresh_song();
        std::vector<std::uint8_t> bytes = good;
        xm::put_u32(bytes, patch.offset, patch.value);
        const std::size_t before = memory.used();
        load_bytes(bytes);
        EXPECT_LT(memory.used() - before, bytes.size() + 1024);
    }
}

} // namespace
