// Row processing on songs from the fixture builder: what each row leaves in the channel records
// and what the card receives.
#include <gtest/gtest.h>

#include <optional>

#include "player/replay/channel.h"
#include "player/song/xm_records.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using namespace testing_support::gf1_ports;
using testing_support::looped_sample;
using testing_support::plain_instrument;
using testing_support::song_of;
using testing_support::voice_control_writes;
using testing_support::written;
using PatternRow = testing_support::ReplaySong;

const std::uint8_t C4 = xm::note("C-4"); // 49: period 4672, 7893 Hz
const std::uint8_t D4 = xm::note("D-4");
const std::uint8_t E4 = xm::note("E-4");

TEST_F(PatternRow, ANoteStartsTheVoiceThenSetsItsFrequency) {
    load(song_of({{{C4, 1}}}));
    read_row();
    // The sample lies at 0 with its loop from byte 8 to byte 24.
    EXPECT_EQ(written(log()), select_voice(0) + address(0x0A, 0, 0) + address(0x02, 0, 8 << 9) +
                                  address(0x04, 0, 24 << 9) + select_voice(0) +
                                  byte_register(0x00, 0x08) + delay() + byte_register(0x00, 0x08) +
                                  linear_volume(0, 225) + select_voice(0) +
                                  word_register(0x01, 7893 / 18));
    EXPECT_EQ(Channel[0].period, 4672);
    EXPECT_EQ(Channel[0].last_note, C4);
    EXPECT_EQ(Row, 0) << "one row: the pattern starts again";
    EXPECT_EQ(row_changed, 1);
}

TEST_F(PatternRow, VoiceStartFollowsTheSampleRecord) {
    struct Case {
        xm::Sample sample;
        dword start_offset, end_offset; // from the sample's place in card memory
        std::uint8_t mode;
    };
    auto sample = [](int bytes, std::uint8_t loop, std::uint32_t loop_start,
                     std::uint32_t loop_length, bool is_16bit = false) {
        xm::Sample s;
        s.values.assign(is_16bit ? bytes / 2 : bytes, 3);
        s.is_16bit = is_16bit;
        s.loop = loop;
        s.loop_start = loop_start;
        s.loop_length = loop_length;
        return s;
    };
    const Case cases[] = {
        {sample(20, xm::no_loop, 0, 0), 0, 20, 0x00},
        {sample(32, xm::forward, 8, 16), 8, 24, 0x08},
        {sample(40, xm::ping_pong, 4, 8), 4, 12, 0x18},
        // 16-bit data: byte addresses, unchanged
        {sample(64, xm::forward, 8, 16, true), 8, 24, 0x0C},
        // a loop without a length plays on to the sample's end
        {sample(50, xm::forward, 10, 0), 10, 50, 0x08},
        // loop fields left in a sample that does not loop neither cut it short nor reverse it
        {sample(40, xm::no_loop, 30, 2), 0, 40, 0x00},
        {sample(40, xm::no_loop, 100, 8), 0, 40, 0x00},
        {sample(64, xm::no_loop, 8, 16, true), 0, 64, 0x04},
    };
    xm::Song song = song_of({{}}, std::size(cases));
    song.instruments.clear();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        xm::Instrument in;
        in.samples.push_back(cases[k].sample);
        song.instruments.push_back(in);
        song.patterns[0].rows[0].push_back({C4, static_cast<std::uint8_t>(k + 1)});
    }
    load(song);
    read_row();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        dword at = insts[k].sheader[0]->Gus_Start;
        pc::Gf1VoiceState v = card().voice(static_cast<int>(k));
        EXPECT_EQ(v.position, at) << "case " << k;
        EXPECT_EQ(v.loop_start, at + cases[k].start_offset) << "case " << k;
        EXPECT_EQ(v.loop_end, at + cases[k].end_offset) << "case " << k;
        EXPECT_EQ(v.control, cases[k].mode) << "case " << k;
        EXPECT_EQ(v.frequency, 7893 / 18) << "case " << k;
    }
}

TEST_F(PatternRow, EntriesDecodeWithinThePatternsData) {
    // Raw entries are five bytes each: the second channel's note is found.
    xm::Song raw = song_of({{{C4, 1, 0, 0, 0, true}, {E4, 1, 0, 0, 0, true}}}, 2);
    load(raw);
    read_row();
    EXPECT_EQ(Channel[1].period, 4416);
    EXPECT_EQ(card().voice(1).frequency, frequency_control(4416));

    // A flag byte whose fields run past the data is an empty entry: nothing starts.
    xm::Song cut = song_of({{}});
    cut.patterns[0].packed = std::vector<std::uint8_t>{0x83, C4};
    load(cut);
    read_row();
    EXPECT_EQ(Channel[0].note, 0);
    EXPECT_EQ(Channel[0].effect, 0xFF);
    EXPECT_TRUE(log().empty());
}

TEST_F(PatternRow, AnEmptyEntryEndsTheContinuousEffect) {
    load(song_of({{{C4, 1, 0, 0x01, 0x10}}, {{0}}}));
    play_row();
    std::int32_t period = Channel[0].period;
    EXPECT_EQ(period, 4672 - 7 * 0x10);
    log().clear();
    play_row();
    EXPECT_EQ(Channel[0].effect, 0xFF);
    EXPECT_EQ(Channel[0].period, period);
    EXPECT_TRUE(log().empty());
}

TEST_F(PatternRow, KeyOffReleasesASustainOrSilences) {
    struct Case {
        std::uint8_t key_off;
        bool sustain;
    };
    for (Case c : {Case{97, false}, {95, false}, {96, false}, {97, true}, {0xFF, true}}) {
        xm::Song song = song_of({{{C4, 1}}, {{c.key_off}}});
        xm::Envelope& e = song.instruments[0].volume_envelope;
        e.points = {{0, 64}, {10, 32}};
        e.sustain = 1;
        e.type = c.sustain ? xm::env_on | xm::env_sustain : 0;
        load(song);
        read_row();
        Channel[0].Wait_Keyoff = c.sustain ? 1 : 0; // as the envelope leaves it at its sustain
        log().clear();
        read_row();
        if (c.sustain) {
            EXPECT_EQ(Channel[0].is_vol_sus, 0);
            EXPECT_EQ(Channel[0].Wait_Keyoff, 0);
            EXPECT_TRUE(log().empty()) << "the note sounds on";
        } else {
            EXPECT_EQ(Channel[0].vol_val, 0);
            EXPECT_EQ(written(log()), select_voice(0) + word_register(0x09, 0));
        }
        EXPECT_EQ(Channel[0].period, 4672) << int(c.key_off);
        EXPECT_EQ(Channel[0].last_note, C4);
    }
}

TEST_F(PatternRow, ToneApproachNoteRestartsTheSampleAtTheCurrentPitch) {
    load(song_of({{{C4, 1}}, {{E4, 1, 0, 0x03, 0x10}}}));
    read_row();
    log().clear();
    read_row();
    EXPECT_EQ(Channel[0].dest_period, 4416);
    EXPECT_EQ(Channel[0].last_note, C4);
    EXPECT_EQ(Channel[0].period, 4672 - 0x40) << "the effect moved it once";
    EXPECT_EQ(voice_control_writes(log(), 0x08), 2) << "the voice was primed";
    EXPECT_EQ(card().voice(0).frequency, frequency_control(4672 - 0x40));
}

TEST_F(PatternRow, RawNoteZeroTakesThePitchOfTheLastNoteAndStartsNothing) {
    xm::Song song = song_of({{{C4, 1, 0, 0x01, 0x10, true}}, {{0, 0, 0, 0, 0, true}}});
    load(song);
    play_row();
    std::uint16_t sounding = card().voice(0).frequency;
    log().clear();
    read_row();
    EXPECT_EQ(Channel[0].period, 4672);
    EXPECT_EQ(Channel[0].last_note, 0);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(card().voice(0).frequency, sounding);
}

TEST_F(PatternRow, RetriggerCountComesFromEveryNoteRowsParameter) {
    load(
        song_of({{{C4, 1, 0, 0x0C, 0x37}}, {{D4, 0, 0, 0x00, 0x0A}}, {{xm::key_off, 0, 0, 0, 9}}}));
    read_row();
    EXPECT_EQ(Channel[0].ret_count, 7);
    read_row();
    EXPECT_EQ(Channel[0].ret_count, 10);
    read_row();
    EXPECT_EQ(Channel[0].ret_count, 10) << "key-off keeps it";
}

TEST_F(PatternRow, InstrumentWithoutNoteMapsThroughTheLastNote) {
    struct Case {
        xm::Entry first, second;
        int smpno;
        int volume;
    };
    const xm::Entry nothing{};
    const Case cases[] = {
        {{C4, 1}, {0, 1}, 1, 40},
        {{C4, 1}, {xm::key_off, 1}, 1, 40},
        {{C4, 1}, {D4, 1}, 0, 20},
        // no last note: the map's first entry
        {nothing, {0, 1}, 0, 20},
        // a map entry naming a sample the instrument does not have: no samples
        {nothing, {E4, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        xm::Song song = song_of({{c.first}, {c.second}});
        xm::Instrument& in = song.instruments[0];
        in.samples = {looped_sample(20), looped_sample(40)};
        in.sample_map[C4 - 1] = 1;
        in.sample_map[E4 - 1] = 5;
        load(song);
        read_row();
        read_row();
        EXPECT_EQ(Channel[0].smpno, c.smpno) << int(c.second.note);
        EXPECT_EQ(Channel[0].volume, c.volume) << int(c.second.note);
    }
}

TEST_F(PatternRow, InstrumentWithoutSamplesSilencesTheVoice) {
    xm::Song song = song_of({{{C4, 1}}, {{0, 2}}});
    song.instruments.push_back(xm::Instrument{});
    load(song);
    read_row();
    log().clear();
    read_row();
    EXPECT_EQ(Channel[0].volume, 0);
    EXPECT_EQ(Channel[0].pan_val, 32);
    EXPECT_EQ(Channel[0].inst_no, 1);
    EXPECT_EQ(written(log()), select_voice(0) + word_register(0x09, 0));
}

TEST_F(PatternRow, ASampleWithoutDataOrHeaderStopsTheVoiceAndStartsNothing) {
    struct Case {
        const char* what;
        xm::Instrument instrument;
        int volume;
    };
    xm::Instrument empty_sample;
    empty_sample.samples.push_back(xm::Sample{});
    xm::Instrument no_headers = plain_instrument(50);
    no_headers.inst_hsize = 0;
    for (const Case& c : {Case{"no data", empty_sample, 64}, Case{"no header", no_headers, 0}}) {
        xm::Song song = song_of({{{C4, 1}}, {{D4, 2}}, {{E4, 0, 0, 0x09, 0}}});
        song.instruments.push_back(c.instrument);
        load(song);
        read_row();
        log().clear();
        read_row();
        EXPECT_EQ(card().voice(0).control & 0x03, 0x03) << c.what << ": voice stopped";
        EXPECT_EQ(voice_control_writes(log(), 0x08), 0) << c.what;
        EXPECT_EQ(Channel[0].volume, c.volume) << c.what;
        log().clear();
        read_row(); // a note with the sample-offset effect on the same sample
        EXPECT_EQ(voice_control_writes(log(), 0x08), 0) << c.what;
        EXPECT_EQ(card().voice(0).control & 0x03, 0x03) << c.what;
    }
}

TEST_F(PatternRow, ChannelsFromThirtyTwoUpAreReadAndNotPlayed) {
    xm::Song song = song_of({{}, {{D4, 1}}}, 34);
    song.patterns[0].rows[0].resize(34);
    song.patterns[0].rows[0][31] = {C4, 1};
    song.patterns[0].rows[0][32] = {E4, 1, 0x30, 0x0C, 0x20};
    song.patterns[0].rows[0][33] = {E4, 1};
    load(song);
    read_row();
    EXPECT_EQ(card().voice(31).frequency, 7893 / 18);
    for (const pc::PortAccess& a : log()) {
        if (a.port == 0x322) {
            EXPECT_EQ(a.value, 31) << "only voice 31 is programmed";
        }
    }
    read_row();
    EXPECT_EQ(Channel[0].period, 7808 - 64 * D4) << "the next row is read in step";
}

TEST_F(PatternRow, SampleVolumeAboveTheScaleStaysOnTheChannelAndTheCardTakesItsTop) {
    xm::Song song = song_of({{{C4, 1}}});
    song.instruments[0].samples[0].volume = 255;
    load(song);
    read_row();
    EXPECT_EQ(Channel[0].volume, 255) << "the status display reports it";
    EXPECT_EQ(card().voice(0).ramp_end, ramp_end_for(127));
}

TEST_F(PatternRow, AnInstrumentWithoutPanningEnvelopeLeavesTheCardsPanning) {
    load(song_of({{{C4, 1, 0, 0x08, 0xFC}}, {{D4, 1}}}));
    read_row();
    EXPECT_EQ(card().voice(0).pan, 15);
    read_row();
    EXPECT_EQ(Channel[0].pan_val, 32);
    EXPECT_EQ(card().voice(0).pan, 15);
}

TEST_F(PatternRow, ANoteOnAChannelNeverGivenAnInstrumentIsSilent) {
    load(song_of({{{C4}}}));
    read_row();
    EXPECT_EQ(Channel[0].volume, 0);
    EXPECT_EQ(voice_control_writes(log(), 0x08), 2) << "instrument 1's sample starts";
    EXPECT_EQ(card().voice(0).ramp_end, 0);
}

TEST_F(PatternRow, APatternOf256RowsPlaysThemAll) {
    xm::Song song = song_of({});
    song.patterns = {xm::Pattern::blank(256), xm::Pattern::blank(1)};
    song.orders = {0, 1};
    load(song);
    for (int k = 1; k < 256; ++k) {
        read_row();
        ASSERT_EQ(Row, k);
        ASSERT_EQ(Songpos, 0);
    }
    read_row();
    EXPECT_EQ(Row, 0);
    EXPECT_EQ(Songpos, 1);
}

TEST_F(PatternRow, SongPositionThroughTheOrderList) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> orders;
        std::optional<std::uint16_t> song_length;
        std::uint16_t restart;
        xm::Row first_pattern_row;
        std::vector<word> positions; // Songpos after each row
    };
    std::vector<std::uint8_t> long_orders(256, 1);
    long_orders[0] = 0;
    long_orders[255] = 2;
    const Case cases[] = {
        {"restart", {0, 1, 2}, {}, 1, {}, {1, 2, 1, 2, 1}},
        {"restart beyond the song", {0, 1, 2}, {}, 3, {}, {1, 2, 0, 1}},
        {"jump then break",
         {0, 1, 2, 1, 1},
         {},
         0,
         {{0, 0, 0, 0x0B, 2}, {0, 0, 0, 0x0D, 0x10}},
         {3, 4, 0}},
        {"break then jump",
         {0, 1, 2, 1, 1},
         {},
         0,
         {{0, 0, 0, 0x0D, 0}, {0, 0, 0, 0x0B, 2}},
         {2, 3, 4, 0}},
        {"jump beyond the song", {0, 1, 2}, {}, 1, {{0, 0, 0, 0x0B, 9}}, {1, 2, 1}},
        {"song length above 256", long_orders, 300, 1, {{0, 0, 0, 0x0B, 255}}, {255, 1, 2}},
    };
    for (const Case& c : cases) {
        xm::Song song = song_of({c.first_pattern_row}, 2);
        song.patterns.resize(3, xm::Pattern::blank(1));
        song.orders = c.orders;
        song.song_length = c.song_length;
        song.restart = c.restart;
        load(song);
        std::vector<word> seen;
        for (std::size_t k = 0; k < c.positions.size(); ++k) {
            read_row();
            seen.push_back(Songpos);
            EXPECT_EQ(Row, 0) << c.what;
        }
        EXPECT_EQ(seen, c.positions) << c.what;
    }
}

TEST_F(PatternRow, SkipKeysActAtTheEndOfTheRow) {
    xm::Song song = song_of({{}, {}});
    song.patterns.resize(3, xm::Pattern::blank(2));
    song.orders = {0, 1, 2};
    song.restart = 1;
    load(song);
    struct Case {
        word set;
        word expected;
    };
    for (Case c : {Case{2, 2}, {0xFFFE, 1}, {0xFFFF, 1}, {3, 1}, {0, 0}}) {
        Songpos = c.set;
        Break_The_Pattern = 1;
        read_row();
        EXPECT_EQ(Songpos, c.expected) << c.set;
        EXPECT_EQ(Row, 0);
        EXPECT_EQ(Break_The_Pattern, 0);
    }
}

} // namespace
