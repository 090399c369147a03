// korvan_render against the korvan program: the same samples, however the frames are asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library_support.h"
#include "support/files.h"

namespace {

using namespace library_test;

struct SongFile {
    std::string name;
    std::string path; // empty: built from `song` into a scratch file
    xm::Song song;
};

class Songs : public ::testing::Test {
protected:
    std::string path_of(const SongFile& s) {
        return s.path.empty() ? scratch_.write(s.name + ".xm", xm::build(s.song)) : s.path;
    }
    std::vector<SongFile> songs() {
        return {{"demo", demo_path(), {}}, {"tune", "", tune()}, {"jump", "", tune_with_jump()}};
    }
    testing_support::TempDir scratch_;
};

// Every song with both replays, once through and twice through, as the program renders it
// without --seconds.
TEST_F(Songs, RenderIsTheProgramsRenderSampleForSample) {
    struct Case {
        unsigned flags;
        unsigned loops;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {0, 1, {}},
        {KORVAN_FULL, 1, {"--full"}},
        {0, 2, {"--loops", "2"}},
        {KORVAN_FULL, 2, {"--full", "--loops", "2"}},
    };
    for (const SongFile& s : songs()) {
        const std::string path = path_of(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(s.name + " flags " + std::to_string(c.flags) + " loops " +
                         std::to_string(c.loops));
            Handle k = open_file(path, c.flags);
            ASSERT_TRUE(k);
            ASSERT_EQ(korvan_set_loops(k.get(), c.loops), KORVAN_OK);
            const std::vector<std::int16_t> ours = render_all(k.get());
            const std::vector<std::int16_t> program = program_render(path, c.arguments);
            ASSERT_GT(program.size(), 2u * rate) << "the program rendered less than a second";
            ASSERT_EQ(ours.size(), program.size());
            EXPECT_TRUE(ours == program);
        }
    }
}

// Each time through after the first plays from the position the song went back to: the tune's
// four positions again, the jump's last two. A render ends at an interrupt, and the default
// replay's rows fall between its interrupts differently each time: the times differ by one.
TEST_F(Songs, EachLoopAddsTheTimeFromWhereTheSongGoesBack) {
    const auto frames = [&](const xm::Song& song, unsigned loops) {
        Handle k = open_bytes(xm::build(song));
        korvan_set_loops(k.get(), loops);
        return static_cast<double>(render_all(k.get()).size() / 2);
    };
    const double interrupt = rate / 100.0;
    const double tune_time = frames(tune(), 2) - frames(tune(), 1);
    for (unsigned loops : {3u, 4u})
        EXPECT_NEAR(frames(tune(), loops) - frames(tune(), loops - 1), tune_time, interrupt);
    const double jump_time = frames(tune_with_jump(), 2) - frames(tune_with_jump(), 1);
    EXPECT_NEAR(jump_time, tune_time / 2, interrupt);
    EXPECT_NEAR(frames(tune_with_jump(), 3) - frames(tune_with_jump(), 2), jump_time, interrupt);
}

// Frames asked for a few at a time and many at a time, in turns, across both the library's own
// blocks of 1024 and the interrupts.
TEST_F(Songs, HowTheFramesAreAskedForChangesNothing) {
    const long sizes[] = {1, 2, 3, 7, 1000, 1023, 1024, 1025, 4097, 48000};
    for (unsigned flags : {0u, KORVAN_FULL}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        Handle whole = open_file(demo_path(), flags);
        const std::vector<std::int16_t> expected = render_all(whole.get(), 1 << 20);
        Handle k = open_file(demo_path(), flags);
        std::vector<std::int16_t> got, block(2 * 48000);
        for (std::size_t call = 0;; ++call) {
            const long want = sizes[call % std::size(sizes)];
            const long n = korvan_render(k.get(), block.data(), want);
            ASSERT_GE(n, 0);
            got.insert(got.end(), block.begin(), block.begin() + 2 * n);
            if (n < want) break;
        }
        EXPECT_TRUE(got == expected);
        Handle odd = open_file(demo_path(), flags);
        EXPECT_TRUE(render_all(odd.get(), 333) == expected);
    }
}

TEST_F(Songs, OpenFromMemoryRendersAsFromTheFile) {
    const std::vector<std::uint8_t> bytes = testing_support::read_file(demo_path());
    for (unsigned flags : {0u, KORVAN_FULL}) {
        Handle from_file = open_file(demo_path(), flags);
        Handle from_memory = open_bytes(bytes, flags);
        EXPECT_TRUE(render_all(from_file.get()) == render_all(from_memory.get()));
    }
}

// The 16-bit samples are the float ones times 2^31, rounded to the nearest 32-bit value within
// range, of which the top 16 bits are kept.
TEST_F(Songs, SixteenBitOutputIsTheFloatOutputRounded) {
    for (unsigned flags : {0u, KORVAN_FULL}) {
        Handle a = open_file(demo_path(), flags);
        Handle b = open_file(demo_path(), flags);
        std::vector<std::int16_t> pcm(2 * 20000);
        std::vector<float> floats(2 * 20000);
        long total = 0, differ = 0, loud = 0;
        for (;;) {
            const long n = korvan_render(a.get(), pcm.data(), 20000);
            ASSERT_EQ(korvan_render_float(b.get(), floats.data(), 20000), n);
            for (long i = 0; i < 2 * n; ++i) {
                const double wide = std::clamp(std::nearbyint(floats[i] * 2147483648.0),
                                               -2147483648.0, 2147483647.0);
                if (pcm[i] != static_cast<std::int16_t>(std::floor(wide / 65536))) ++differ;
                if (std::fabs(floats[i]) > 0.05) ++loud;
            }
            total += n;
            if (n < 20000) break;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(loud, total / 10) << "the song was mostly silent";
    }
}

TEST_F(Songs, AfterTheEndEveryRenderReturnsZeroAndWritesNothing) {
    Handle k = open_bytes(xm::build(tune()));
    render_all(k.get());
    std::vector<std::int16_t> block(2 * 100, 12345);
    std::vector<float> floats(2 * 100, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(korvan_render(k.get(), block.data(), 100), 0);
        EXPECT_EQ(korvan_render_float(k.get(), floats.data(), 100), 0);
    }
    EXPECT_EQ(block, std::vector<std::int16_t>(2 * 100, 12345));
    EXPECT_EQ(floats, std::vector<float>(2 * 100, 0.5f));
    struct korvan_status status;
    ASSERT_EQ(korvan_status(k.get(), &status), KORVAN_OK);
    EXPECT_EQ(status.ended, 1);
}

// Loops 0: the song goes on past every end. A count set mid-song counts from the position the
// song stands at: once more ends when the song is back there.
TEST_F(Songs, LoopCountSetMidSongCountsFromThere) {
    Handle twice = open_bytes(xm::build(tune()));
    korvan_set_loops(twice.get(), 2);
    Handle once = open_bytes(xm::build(tune()));
    const long song = static_cast<long>(render_all(once.get()).size() / 2);
    const long time_through = static_cast<long>(render_all(twice.get()).size() / 2) - song;

    Handle k = open_bytes(xm::build(tune()));
    ASSERT_EQ(korvan_set_loops(k.get(), 0), KORVAN_OK);
    std::vector<std::int16_t> block(2 * static_cast<std::size_t>(song));
    for (int time = 0; time < 3; ++time)
        ASSERT_EQ(korvan_render(k.get(), block.data(), song), song);
    // Into position 1, whose first row came at `into` frames (the status names the position with
    // row 0 while the row before it plays), then `more` frames on.
    struct korvan_status status;
    long into = 0;
    do {
        ASSERT_EQ(korvan_render(k.get(), block.data(), 100), 100);
        into += 100;
        korvan_status(k.get(), &status);
    } while (status.order != 1 || status.row != 1);
    const long more = rate / 2;
    ASSERT_EQ(korvan_render(k.get(), block.data(), more), more);
    ASSERT_EQ(korvan_set_loops(k.get(), 1), KORVAN_OK);
    const long rest = static_cast<long>(render_all(k.get()).size() / 2);
    EXPECT_NEAR(more + rest, time_through, 100 + rate / 100);
    korvan_status(k.get(), &status);
    EXPECT_EQ(status.ended, 1);
    EXPECT_EQ(status.order, 1);
    EXPECT_NEAR(status.seconds, double(3 * song + into + more + rest) / rate, 1e-9);
}

// Every rate in range gives the song its length in frames of that rate.
TEST_F(Songs, TheSongLastsAsLongAtEveryRate) {
    const std::vector<std::uint8_t> bytes = xm::build(tune());
    Handle reference = open_bytes(bytes);
    const double seconds = render_all(reference.get()).size() / 2.0 / rate;
    for (unsigned at : {KORVAN_MIN_RATE, 22050u, 44100u, 96000u, KORVAN_MAX_RATE}) {
        Handle k = open_bytes(bytes, 0, at);
        EXPECT_NEAR(render_all(k.get()).size() / 2.0 / at, seconds, 0.002) << at;
    }
}

} // namespace
