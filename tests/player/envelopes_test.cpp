// Volume and panning envelopes, stepped as the clock steps them, on builder songs.
#include <gtest/gtest.h>

#include <vector>

#include "player/replay/channel.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using testing_support::song_of;

const std::uint8_t C4 = xm::note("C-4");

class Envelopes : public testing_support::ReplaySong {
protected:
    // A song whose note row triggers an instrument with these envelopes; the row is read.
    void trigger(const xm::Envelope& volume, const xm::Envelope& panning = {},
                 std::vector<xm::Row> later_rows = {}) {
        std::vector<xm::Row> rows = {{{C4, 1}}};
        rows.insert(rows.end(), later_rows.begin(), later_rows.end());
        xm::Song song = song_of(rows);
        song.instruments[0].volume_envelope = volume;
        song.instruments[0].panning_envelope = panning;
        load(song);
        read_row();
        log().clear();
    }
    // Steps the volume envelope; the card's volume index after each step, -2 where nothing was
    // written.
    std::vector<int> volume_steps(int n) {
        std::vector<int> out;
        for (int k = 0; k < n; ++k) {
            log().clear();
            Process_Vol_Env();
            out.push_back(log().empty() ? -2 : volume_index(0));
        }
        return out;
    }
    // The same for panning: the card's pan position, -2 where nothing was written.
    std::vector<int> pan_steps(int n) {
        std::vector<int> out;
        for (int k = 0; k < n; ++k) {
            log().clear();
            Process_Pan_Env();
            out.push_back(log().empty() ? -2 : card().voice(0).pan);
        }
        return out;
    }
};

xm::Envelope envelope(std::vector<std::pair<std::uint16_t, std::uint16_t>> points,
                      std::uint8_t type = xm::env_on) {
    xm::Envelope e;
    e.points = std::move(points);
    e.type = type;
    return e;
}

TEST_F(Envelopes, VolumeFallsAlongTwoPointsThenStaysUntilPosition324) {
    trigger(envelope({{0, 64}, {10, 0}}));
    EXPECT_EQ(Channel[0].vol_val, 64);
    EXPECT_EQ(volume_steps(11), (std::vector<int>{58, 52, 45, 39, 32, 26, 20, 13, 7, 0, 0}));
    std::vector<int> rest = volume_steps(313); // positions 12 .. 324
    EXPECT_EQ(rest, std::vector<int>(313, 0));
    EXPECT_EQ(Channel[0].vol_pos, 324);
    EXPECT_EQ(volume_steps(3), std::vector<int>(3, -2)) << "finished";
}

TEST_F(Envelopes, SustainHoldsUntilKeyOff) {
    xm::Envelope e = envelope({{0, 64}, {10, 0}, {20, 32}}, xm::env_on | xm::env_sustain);
    e.sustain = 1;
    trigger(e, {}, {{{xm::key_off}}});
    std::vector<int> steps = volume_steps(14);
    EXPECT_EQ(steps[9], 0) << "the sustain point's value is written";
    EXPECT_EQ(std::vector<int>(steps.begin() + 10, steps.end()), std::vector<int>(4, -2));
    EXPECT_EQ(Channel[0].Wait_Keyoff, 1);
    read_row(); // key-off
    EXPECT_EQ(volume_steps(2), (std::vector<int>{3, 6})) << "on towards the third point";
}

TEST_F(Envelopes, EnvelopesThatDoNotRunKeepTheTriggersValue) {
    struct Case {
        xm::Envelope volume;
        int vol_val;
    };
    xm::Envelope one_point = envelope({{0, 40}});
    xm::Envelope off = envelope({{0, 40}, {10, 0}}, 0);
    for (const Case& c : {Case{one_point, 40}, Case{off, 64}}) {
        trigger(c.volume, c.volume);
        EXPECT_EQ(volume_steps(20), std::vector<int>(20, -2));
        EXPECT_EQ(pan_steps(20), std::vector<int>(20, -2));
        EXPECT_EQ(Channel[0].vol_val, c.vol_val);
        EXPECT_EQ(Channel[0].pan_val, c.vol_val == 64 ? 32 : 40);
    }
}

TEST_F(Envelopes, PointsWithTheSameXGiveNoValue) {
    trigger(envelope({{0, 64}, {5, 32}, {5, 0}, {10, 0}}));
    std::vector<int> steps = volume_steps(8);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 4),
              (std::vector<int>{58, 52, 45, 39}));
    EXPECT_EQ(std::vector<int>(steps.begin() + 4, steps.end()), std::vector<int>(4, -2));
    EXPECT_EQ(Channel[0].vol_val, 39);
}

TEST_F(Envelopes, ALoopReturnsToItsFirstPointForEver) {
    xm::Envelope e = envelope({{0, 0}, {4, 64}, {8, 32}, {12, 48}}, xm::env_on | xm::env_loop);
    e.loop_start = 1;
    e.loop_end = 3;
    trigger(e);
    std::vector<int> steps = volume_steps(20);
    // positions 1..11, then the loop's end point sends the loop's first point at once
    EXPECT_EQ(steps[3], 64);
    EXPECT_EQ(steps[10], 44);
    EXPECT_EQ(steps[11], 64) << "back at position 4";
    EXPECT_EQ(steps[12], 56);
    volume_steps(1000);
    EXPECT_LE(Channel[0].vol_pos, 12);
    EXPECT_GE(Channel[0].vol_pos, 4);
}

TEST_F(Envelopes, PanningMovesTheCardAndItsSustainIgnoresKeyOff) {
    xm::Envelope pan = envelope({{0, 0}, {4, 64}, {8, 32}}, xm::env_on | xm::env_sustain);
    pan.sustain = 1;
    trigger({}, pan, {{{xm::key_off}}});
    EXPECT_EQ(pan_steps(4), (std::vector<int>{4, 8, 12, 15}));
    read_row(); // key-off
    EXPECT_EQ(pan_steps(3), (std::vector<int>{15, 15, 15}));
    EXPECT_EQ(Channel[0].pan_val, 64);
}

TEST_F(Envelopes, CountsAndIndicesFromTheFileStayWithinTheStoredPoints) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> twelve;
    for (std::uint16_t k = 0; k < 12; ++k)
        twelve.push_back({std::uint16_t(2 * k), std::uint16_t(5 * k)});
    struct Case {
        const char* what;
        std::uint8_t num_points, sustain, loop_start, loop_end, type;
        int final_value;
    };
    const Case cases[] = {
        {"200 points, loop beyond", 200, 0, 30, 40, xm::env_on | xm::env_loop, 55},
        {"200 points, sustain beyond", 200, 50, 0, 0, xm::env_on | xm::env_sustain, 55},
        {"3 points, loop beyond", 3, 0, 7, 9, xm::env_on | xm::env_loop, 10},
        {"255 points", 255, 255, 255, 255, 0x07, 55},
    };
    for (const Case& c : cases) {
        xm::Envelope e = envelope(twelve, c.type);
        e.num_points = c.num_points;
        e.sustain = c.sustain;
        e.loop_start = c.loop_start;
        e.loop_end = c.loop_end;
        trigger(e, e);
        for (int k = 0; k < 700; ++k) {
            Process_Pan_Env();
            Process_Vol_Env();
        }
        EXPECT_EQ(Channel[0].vol_val, c.final_value) << c.what;
        EXPECT_EQ(Channel[0].pan_val, c.final_value) << c.what;
    }
}

TEST_F(Envelopes, ValuesFromTheFileBeyondTheScaleStayOnTheCardsScale) {
    struct Case {
        std::uint16_t value;
        int volume_index;
        int pan;
    };
    for (Case c : {Case{200, 127, 15}, {65, 65, 15}, {40000, 0, 0}}) {
        trigger(envelope({{0, 0}, {1, c.value}}), envelope({{0, 0}, {1, c.value}}));
        Process_Vol_Env();
        Process_Pan_Env();
        EXPECT_EQ(volume_index(0), c.volume_index) << c.value;
        EXPECT_EQ(card().voice(0).pan, c.pan) << c.value;
    }
}

} // namespace
