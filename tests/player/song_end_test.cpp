// The end of a song rendered without a time limit.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "player/app/song_end.h"
#include "player/replay/channel.h"

namespace {

struct Case {
    const char* what;
    std::vector<std::pair<int, int>> positions; // (order position, row) as the watch sees them
    int end_at; // index of the first position seen as the end, or -1
};

TEST(SongEnd, IsTheFirstRowPlayedASecondTime) {
    const Case cases[] = {
        {"wraps to the start", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}, 4},
        {"wraps to a restart position", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}}, 4},
        {"the same position looked at twice", {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}}, -1},
        {"a jump forward", {{0, 0}, {2, 0}, {2, 1}, {3, 5}}, -1},
        {"a jump back into played rows", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 3},
        {"same row number in another order position", {{0, 3}, {1, 3}, {2, 3}}, -1},
    };
    for (const Case& c : cases) {
        korvan::SongEndWatch watch;
        int end_at = -1;
        for (std::size_t i = 0; i < c.positions.size() && end_at < 0; ++i) {
            korvan::Songpos = static_cast<korvan::word>(c.positions[i].first);
            korvan::Row = static_cast<korvan::word>(c.positions[i].second);
            if (watch.passed_the_end()) end_at = static_cast<int>(i);
        }
        EXPECT_EQ(end_at, c.end_at) << c.what;
    }
}

} // namespace
