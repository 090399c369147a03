// What the screen shows while a song plays: pictures of video memory stamped with the machine
// time they show, shown when the sound of that time is heard; the clock's thread posts the rows'
// pictures and never waits for the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "pc/host/screen_timing.h"

namespace {

using pc::TextScreen;
using pc::host::ScreenTiming;
using Clock = ScreenTiming::Clock;
using namespace std::chrono_literals;

// A screen whose first cell holds `mark`.
TextScreen screen_marked(std::uint8_t mark) {
    TextScreen s;
    s.memory()[0] = mark;
    return s;
}

std::uint8_t mark_of(const TextScreen* s) {
    return s ? s->memory()[0] : 0;
}

// Sound heard 100 ms after the machine time in clocks / 1000 ms, rendered up to `rendered`.
struct FakeDevice {
    Clock::time_point origin = Clock::now();
    std::uint64_t rendered = UINT64_MAX;
    std::optional<Clock::time_point> heard_at(std::uint64_t clocks) const {
        if (clocks >= rendered) return std::nullopt;
        return origin + 100ms + std::chrono::milliseconds(clocks / 1000);
    }
};

TEST(ScreenTiming, APictureAppearsWhenItsTimeIsHeard) {
    FakeDevice device;
    device.rendered = 5000;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); });
    EXPECT_EQ(timing.due(device.origin), nullptr) << "nothing before the first picture";

    timing.program_idle(screen_marked(1), 0);
    timing.program_idle(screen_marked(1), 1000); // the same picture again: nothing new
    timing.program_idle(screen_marked(2), 2000);
    timing.program_idle(screen_marked(3), 6000); // not rendered yet
    EXPECT_EQ(timing.due(device.origin + 99ms), nullptr);
    EXPECT_EQ(mark_of(timing.due(device.origin + 100ms)), 1);
    EXPECT_EQ(mark_of(timing.due(device.origin + 101ms)), 1);
    EXPECT_EQ(timing.time_to_next(device.origin + 101ms), 1ms);
    EXPECT_EQ(mark_of(timing.due(device.origin + 102ms)), 2);
    EXPECT_EQ(mark_of(timing.due(device.origin + 1000ms)), 2) << "its time is not rendered";
    device.rendered = UINT64_MAX;
    EXPECT_EQ(mark_of(timing.due(device.origin + 1000ms)), 3);
    EXPECT_EQ(timing.time_to_next(device.origin + 1000ms), Clock::duration::max());
}

// A row's picture, posted by the clock's thread, is shown at the row's time; what the program's
// loop then draws of the same row adds nothing, and what it draws of its own is a picture of the
// time it stands at.
TEST(ScreenTiming, RowPicturesFromTheClockAndTheProgramsOwnDrawing) {
    FakeDevice device;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); });
    timing.post(screen_marked(1), 1000);
    timing.post(screen_marked(2), 2000);
    timing.program_idle(screen_marked(2), 2500); // the loop drew row 2: nothing new
    timing.program_idle(screen_marked(9), 3000); // another screen of its own: at 3000
    EXPECT_EQ(mark_of(timing.due(device.origin + 100ms + 999us)), 0);
    EXPECT_EQ(mark_of(timing.due(device.origin + 101ms)), 1);
    EXPECT_EQ(mark_of(timing.due(device.origin + 102ms)), 2);
    EXPECT_EQ(mark_of(timing.due(device.origin + 102ms + 999us)), 2);
    EXPECT_EQ(mark_of(timing.due(device.origin + 103ms)), 9);
}

// The clock's thread never waits: it ends a row at every interrupt and posts its picture while
// the program, as the key loop does, draws each row it finds ended whenever it gets round to it.
// Every row appears at its time whatever the program does meanwhile, and nothing the program drew
// of a row takes the place of a later row.
TEST(ScreenTiming, TheClockNeverWaitsAndEveryRowAppearsAtItsTime) {
    FakeDevice device;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); });
    std::atomic<int> row{0};
    std::atomic<bool> finished{false};
    constexpr int rows = 60; // fewer than the posts that find room without the program
    std::thread clock([&] {
        for (int r = 1; r <= rows; ++r) {
            // The interrupt at r ms ends row r; its picture is posted before the program can
            // learn of the row, as the observer posts it before the processor is free again.
            timing.post(screen_marked(static_cast<std::uint8_t>(r)), std::uint64_t(r) * 1000);
            row = r;
        }
        finished = true;
    });
    // The key loop: after every pass it looks for a key, with what it drew of the latest row.
    auto pass = [&] {
        const int r = row.load();
        if (r > 0)
            timing.program_idle(screen_marked(static_cast<std::uint8_t>(r)),
                                std::uint64_t(r) * 1000 + 500);
    };
    while (!finished) pass();
    clock.join();
    pass();
    for (int r = 1; r <= rows; ++r) {
        auto time_of_row = device.origin + 100ms + std::chrono::milliseconds(r);
        EXPECT_EQ(mark_of(timing.due(time_of_row)), r) << "row " << r << " at its time";
    }
}

// A program that is away (a shell has the terminal) loses pictures, never the clock its time.
TEST(ScreenTiming, PostsThatFindNoRoomAreDropped) {
    FakeDevice device;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); });
    for (int r = 1; r <= 1000; ++r)
        timing.post(screen_marked(static_cast<std::uint8_t>(r % 200)), std::uint64_t(r) * 1000);
    EXPECT_NE(timing.due(device.origin + 10s), nullptr);
    timing.post(screen_marked(250), 2000000);
    EXPECT_EQ(mark_of(timing.due(device.origin + 10s)), 250) << "room again once taken";
}

} // namespace
