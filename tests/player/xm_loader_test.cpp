// Loading songs from the XM builder: what lands in the records, in card memory and on the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "player/song/song_memory.h"
#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;
using testing_support::sample_bytes;
using XmLoading = testing_support::SongTest;

TEST_F(XmLoading, SongHeaderFieldsAndTerminatedNames) {
    xm::Song song;
    song.name = "twenty characters!!!";
    song.tracker_name = "a tracker of twenty.";
    song.channels = 8;
    song.tempo = 3;
    song.bpm = 150;
    song.restart = 2;
    song.orders = {1, 0, 1};
    song.patterns = {xm::Pattern::blank(4), xm::Pattern::blank(16)};
    load(song);

    EXPECT_STREQ(xmh.module_name, "twenty characters!!");
    EXPECT_STREQ(xmh.tracker_name, "a tracker of twenty");
    EXPECT_STREQ(xmh.xm_id, "Extended Module:");
    EXPECT_EQ(xmh.num_channels, 8);
    EXPECT_EQ(xmh.song_length, 3);
    EXPECT_EQ(xmh.restart_position, 2);
    EXPECT_EQ(xmh.default_tempo, 3);
    EXPECT_EQ(xmh.default_bpm, 150);
    EXPECT_EQ(xmh.pat_table[0], 1);
    EXPECT_EQ(xmh.pat_table[2], 1);
    // Playback stands at the first order position, on its pattern.
    EXPECT_EQ(Songpos, 0);
    EXPECT_EQ(Row, 0);
    EXPECT_EQ(maxrows, 16);
    EXPECT_EQ(pos_patt, patts[1].packed_data);
}

TEST_F(XmLoading, PatternDataStaysPackedAsTheFileHasIt) {
    xm::Song song;
    song.channels = 2;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(3), xm::Pattern::blank(5), xm::Pattern::blank(2)};
    song.patterns[0].rows[1] = {{xm::note("C-4"), 1, 0x40, 0x0F, 3}, {xm::key_off}};
    song.patterns[1].packed = std::vector<std::uint8_t>{}; // a pattern without data
    song.patterns[2].raw = true;
    song.patterns[2].rows[0] = {{xm::note("A-3"), 2, 0, 0x0C, 0x20}};
    std::uint8_t* placeholder = patts[1].packed_data;
    load(song);

    auto expect_data = [this](int n, const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(patts[n].packed_size, bytes.size()) << "pattern " << n;
        EXPECT_EQ(std::vector<std::uint8_t>(patts[n].packed_data,
                                            patts[n].packed_data + patts[n].packed_size),
                  bytes)
            << "pattern " << n;
    };
    expect_data(0, xm::pack(song.patterns[0].rows, 2));
    expect_data(2, xm::pack(song.patterns[2].rows, 2, true));
    EXPECT_EQ(patts[0].number_of_rows, 3);
    EXPECT_EQ(patts[1].number_of_rows, 5);
    EXPECT_EQ(patts[1].packed_size, 0);
    EXPECT_EQ(patts[1].packed_data, placeholder);
    // Patterns the file does not hold are still the placeholders of one row.
    EXPECT_EQ(patts[3].number_of_rows, 1);
    EXPECT_EQ(patts[255].number_of_rows, 1);
    EXPECT_NE(patts[255].packed_data, nullptr);
}

TEST_F(XmLoading, InstrumentHeadersEnvelopesAndSampleFields) {
    xm::Song song;
    xm::Instrument in;
    in.name = "bass";
    in.sample_map[48] = 1;
    in.volume_envelope = {{{0, 64}, {8, 32}, {20, 0}}, 1, 0, 2, xm::env_on | xm::env_loop};
    in.panning_envelope = {{{0, 0}, {4, 64}}, 0, 0, 0, xm::env_on};
    in.samples.push_back({.values = {1, 2}, .volume = 48, .finetune = -16, .relative_note = -12});
    in.samples.push_back({.values = {3}, .panning = 0x20, .name = "second"});
    song.instruments = {in, xm::Instrument{}, in};
    load(song);

    EXPECT_EQ(std::string(insts[0].inst_name, 4), "bass");
    EXPECT_EQ(insts[0].num_samples, 2);
    const inst_header& h = *insts[0].iheader;
    EXPECT_EQ(h.inst_hsize, 40u);
    EXPECT_EQ(h.samp_numbers[48], 1);
    EXPECT_EQ(h.vol_envelope[2], 8);
    EXPECT_EQ(h.vol_envelope[3], 32);
    EXPECT_EQ(h.pan_envelope[3], 64);
    EXPECT_EQ(h.num_vol_points, 3);
    EXPECT_EQ(h.num_pan_points, 2);
    EXPECT_EQ(h.vol_sustain_p, 1);
    EXPECT_EQ(h.vol_loop_endp, 2);
    EXPECT_EQ(h.vol_type, xm::env_on | xm::env_loop);
    EXPECT_EQ(h.pan_type, xm::env_on);

    const sample_header& s0 = *insts[0].sheader[0];
    EXPECT_EQ(s0.volume, 48);
    EXPECT_EQ(s0.finetune, -16);
    EXPECT_EQ(s0.relative_note, 0xF4);
    EXPECT_EQ(insts[0].sheader[1]->panning, 0x20);
    EXPECT_EQ(std::string(insts[0].sheader[1]->sample_name, 6), "second");
    EXPECT_EQ(insts[0].sheader[2], nullptr);
    // The second instrument has no samples; the fourth onwards are the placeholders.
    EXPECT_EQ(insts[1].num_samples, 0);
    EXPECT_EQ(insts[2].num_samples, 2);
    for (int n : {3, 127}) {
        EXPECT_STREQ(insts[n].inst_name, "empty");
        EXPECT_EQ(insts[n].num_samples, 0);
        EXPECT_EQ(insts[n].iheader->vol_type, 0);
    }
}

TEST_F(XmLoading, InstrumentWithoutSamplesConsumesItsStatedSize) {
    for (std::uint32_t inst_size : {29u, 263u, 300u}) {
        SCOPED_TRACE(inst_size);
        fresh_song();
        xm::Song song;
        xm::Instrument empty;
        empty.inst_size = inst_size;
        song.instruments = {empty, xm::instrument_with({{.values = {7, 8, 9}}})};
        song.instruments[1].name = "after";
        load(song);
        EXPECT_EQ(std::string(insts[1].inst_name, 5), "after");
        EXPECT_EQ(pc_bytes(1, 0), (std::vector<std::uint8_t>{7, 8, 9}));
        // A stated size beyond the record still leaves a complete extra header.
        EXPECT_NE(insts[0].iheader, nullptr);
    }
}

TEST_F(XmLoading, SamplesAreDecodedAndLaidOutInCardMemory) {
    std::vector<int> eight = {0, 100, -100, 127, -128, 5};
    std::vector<int> sixteen = {0, 30000, -30000, 1, -1};
    xm::Song song;
    song.instruments = {
        xm::instrument_with({{.values = eight}, {.values = sixteen, .is_16bit = true}}),
        xm::instrument_with({{.values = {}}, {.values = {42}}})};
    load(song);

    ASSERT_NE(sampdata[0][0], nullptr);
    EXPECT_EQ(pc_bytes(0, 0), sample_bytes(eight, false));
    EXPECT_EQ(pc_bytes(0, 1), sample_bytes(sixteen, true));
    EXPECT_EQ(insts[0].sheader[0]->Gus_Start, 0u);
    EXPECT_EQ(insts[0].sheader[1]->Gus_Start, 32u); // 6 + 16 bytes, to the next 32
    EXPECT_EQ(insts[1].sheader[1]->Gus_Start, 64u); // 10 + 16 bytes from 32
    EXPECT_EQ(card_bytes(0, 6), sample_bytes(eight, false));
    EXPECT_EQ(card_bytes(32, 10), sample_bytes(sixteen, true));
    EXPECT_EQ(card_bytes(64, 1), std::vector<std::uint8_t>{42});
    // The empty sample has no data and no place on the card.
    EXPECT_EQ(sampdata[1][0], nullptr);
    EXPECT_EQ(GusDramStart, 96u);
}

// How the sample type byte turns into the card's mode bits, and which loop start the upload is
// given (seen in the 16 bytes behind the sample).
TEST_F(XmLoading, LoopModeAndTheLoopCopyFollowTheTypeByte) {
    struct Case {
        std::uint8_t type;
        std::uint32_t loop_start;
        std::uint8_t loop_mode;
        std::uint8_t is_16bit;
        bool copies_loop;
    };
    const Case cases[] = {
        {0x00, 8, 0x00, 0, false}, // no loop: zeros behind, whatever the loop start says
        {0x01, 8, 0x08, 0, true},  {0x02, 8, 0x18, 0, true},
        {0x03, 8, 0x00, 0, false}, // kind 3 counts as no loop
        {0x01, 0, 0x08, 0, false}, // a loop from byte 0 gets zeros, like no loop
        {0x10, 8, 0x04, 1, true},  // 16-bit data alone passes the loop start on
        {0x12, 8, 0x1C, 1, true},
    };
    std::vector<std::uint8_t> data(40);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = 1; // decodes to 1, 2, 3, ...
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.type} << " loop " << c.loop_start);
        fresh_song();
        xm::Song song;
        song.instruments = {xm::instrument_with(
            {{.loop_start = c.loop_start, .loop_length = 8, .type = c.type, .data = data}})};
        load(song);
        const sample_header& h = *insts[0].sheader[0];
        EXPECT_EQ(h.Loop_Mode, c.loop_mode);
        EXPECT_EQ(h.Is_16Bit, c.is_16bit);
        std::vector<std::uint8_t> tail = card_bytes(40, 16);
        std::vector<std::uint8_t> expected(16, 0);
        if (c.copies_loop) expected = card_bytes(c.loop_start, 16);
        EXPECT_EQ(tail, expected);
    }
}

TEST_F(XmLoading, ProgressMessagesInTheStatusRow) {
    // The field after the given messages: each writes at most 40 cells and stops at its end, so
    // a shorter text leaves the end of the field as the one before left it.
    auto field_after = [](const std::vector<std::string>& texts) {
        std::string field(40, ' ');
        for (const std::string& text : texts) {
            std::string full = std::string("[\xFE") + "korvan\xFE] " + text;
            field.replace(0, std::min<std::size_t>(full.size(), 40), full.substr(0, 40));
        }
        return field;
    };
    const std::string loading = "Loading Instrument  0 ...      ";
    struct Case {
        const char* what;
        xm::Song song;
        std::vector<std::string> texts;
    };
    xm::Song patterns_only;
    patterns_only.patterns.resize(12, xm::Pattern::blank(1));
    xm::Song empty_instrument;
    empty_instrument.instruments.resize(1);
    xm::Song no_headers;
    no_headers.instruments = {xm::instrument_with({{.values = {1}}})};
    no_headers.instruments[0].inst_hsize = 0;
    xm::Song empty_sample;
    empty_sample.instruments = {xm::instrument_with({{.values = {1}}, {.values = {}}})};
    xm::Song loaded_sample;
    loaded_sample.instruments = {xm::instrument_with({{.values = {1}}})};

    const Case cases[] = {
        {"patterns",
         patterns_only,
         {"Pattern 9 loaded ...        ", "Pattern 10 loaded ...        ",
          "Pattern 11 loaded ...        "}},
        {"no samples", empty_instrument, {loading, "no instrument data          "}},
        {"no sample headers", no_headers, {loading, "no sample - data                 "}},
        {"sample of 0 bytes", empty_sample, {loading, "sample-data of 0 Byte length... "}},
        {"sample with data", loaded_sample, {loading}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_song();
        machine().screen.set_mode(3); // a blank status row
        load(c.song);
        EXPECT_EQ(status_field(), field_after(c.texts));
    }
}

TEST_F(XmLoading, SampleDecoding) {
    struct Case {
        std::vector<std::uint8_t> in;
        bool is_16bit;
        std::vector<std::uint8_t> out;
    };
    const Case cases[] = {
        {{0x7F, 0x01}, false, {0x7F, 0x80}}, // 127 + 1 wraps to -128
        {{0x05}, false, {0x05}},
        {{0x10, 0xFF, 0x01, 0xF0}, false, {0x10, 0x0F, 0x10, 0x00}},
        {{0x34, 0x12, 0xAB}, true, {0x34, 0x12, 0xAB}}, // one value, one byte left over
        {{0xFF, 0x7F, 0x01, 0x00, 0x02, 0x00, 0x77},
         true,
         {0xFF, 0x7F, 0x00, 0x80, 0x02, 0x80, 0x77}},
        {{}, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buffer = c.in;
        buffer.push_back(0xEE); // a guard byte, never touched
        if (c.is_16bit)
            convert_sample16(reinterpret_cast<std::int16_t*>(buffer.data()),
                             static_cast<dword>(c.in.size()));
        else
            convert_sample(reinterpret_cast<std::int8_t*>(buffer.data()),
                           static_cast<dword>(c.in.size()));
        std::vector<std::uint8_t> expected = c.out;
        expected.push_back(0xEE);
        EXPECT_EQ(buffer, expected);
    }
}

} // namespace
