// Notes to periods and periods to frequencies, on the worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "player/replay/pitch.h"

namespace {

using namespace korvan;

TEST(Pitch, OctaveTableIsTheTruncatedExponentialWithTwoEntriesRoundedUp) {
    for (int i = 0; i < 768; ++i) {
        auto expected =
            static_cast<long>(std::floor(16726.0L * std::exp2(static_cast<long double>(i) / 768)));
        if (i == 188 || i == 703) ++expected;
        EXPECT_EQ(lintab[i], expected) << "entry " << i;
    }
    EXPECT_EQ(lintab[0], 16726);
    EXPECT_EQ(lintab[188], 19819);
    EXPECT_EQ(lintab[384], 23654);
    EXPECT_EQ(lintab[703], 31546);
    EXPECT_EQ(lintab[767], 33421);
}

TEST(Pitch, NotesBecomePeriodsAndPeriodsFrequencies) {
    struct Case {
        std::uint8_t real_note;
        int finetune;
        std::int32_t period;
        std::int32_t hertz;
    };
    for (Case c : {Case{2, 0, 7680, 522},
                   {49, -128, 4736, 7450},
                   {49, -1, 4673, 7886},
                   {49, 0, 4672, 7893},
                   {49, 127, 4609, 8355},
                   {50, 0, 4608, 8363},
                   {96, 0, 1664, 119208}}) {
        std::int32_t period = getlinearperiod(c.real_note, static_cast<dword>(c.finetune + 128));
        EXPECT_EQ(period, c.period) << int(c.real_note) << " " << c.finetune;
        EXPECT_EQ(GetFreq2(period), c.hertz) << period;
    }
}

TEST(Pitch, PeriodsOutsideTheTableContinueTheSameLaw) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t period;
        std::int32_t hertz;
    };
    // 8363 x 2^((4608 - period) / 768), the octave floored and shifted either way.
    for (Case c : {Case{7681, 522},
                   {7744, 493},
                   {8448, 261},
                   {1537, 133684},
                   {1536, 133808},
                   {768, 267616},
                   {0, 535232},
                   {-7680, 548077568},
                   {30000, 0},
                   {std::numeric_limits<std::int32_t>::max(), 0},
                   {-20000, most},
                   {std::numeric_limits<std::int32_t>::min(), most}})
        EXPECT_EQ(GetFreq2(c.period), c.hertz) << c.period;
}

TEST(Pitch, HigherPeriodsNeverSoundHigher) {
    std::int32_t previous = GetFreq2(-12000);
    for (std::int32_t p = -12000; p <= 12000; ++p) {
        std::int32_t f = GetFreq2(p);
        ASSERT_LE(f, previous) << p;
        previous = f;
    }
}

} // namespace
