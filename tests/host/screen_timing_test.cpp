// What the screen shows while a song plays: pictures of video memory stamped with the machine
// time they show, shown when the sound of that time is heard; and the turn the clock gives the
// program between two interrupts, so that a picture shows exactly what one interrupt left.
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

TEST(ScreenTiming, WhatTheProgramDrawsAfterNewsIsAPictureOfTheNewsTime) {
    FakeDevice device;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); });
    timing.program_idle(screen_marked(1), 100); // no news: now
    timing.news(3000);
    timing.program_resumes();                    // the loop goes on with the news...
    timing.program_idle(screen_marked(2), 3500); // ...and what it drew shows the news's time
    EXPECT_EQ(mark_of(timing.due(device.origin + 100ms + 2999us)), 1);
    EXPECT_EQ(mark_of(timing.due(device.origin + 100ms + 3ms)), 2);
}

// The clock ends a row at every interrupt and waits for the program's turn; the program, as the
// key loop does, draws when it finds a row ended. Every picture must show the row of the time it
// is stamped with, and appear when that time is heard.
TEST(ScreenTiming, TheClockWaitsForTheProgramSoThatEveryRowIsDrawnAtItsTime) {
    FakeDevice device;
    ScreenTiming timing([&](std::uint64_t c) { return device.heard_at(c); }, 10s);
    std::atomic<std::uint64_t> machine_time{0};
    std::atomic<int> row{0};
    std::atomic<bool> row_changed{false}, finished{false};
    constexpr int rows = 200;
    std::thread clock([&] {
        for (int r = 1; r <= rows; ++r) {
            machine_time = std::uint64_t(r) * 1000; // the interrupt at this time
            row = r;                                // ends the row
            row_changed = true;
            timing.news(std::uint64_t(r) * 1000);
            timing.let_program_run(); // and the machine waits for the program's pass
        }
        finished = true;
    });
    TextScreen drawn = screen_marked(0);
    auto pass = [&] {
        timing.program_resumes();
        if (row_changed.exchange(false))
            drawn = screen_marked(static_cast<std::uint8_t>(row.load()));
        timing.program_idle(drawn, machine_time.load());
    };
    while (!finished) pass();
    clock.join();
    pass();
    for (int r = 1; r <= rows; ++r) {
        auto time_of_row = device.origin + 100ms + std::chrono::milliseconds(r);
        EXPECT_NE(mark_of(timing.due(time_of_row - 1us)), r) << "row " << r << " early";
        EXPECT_EQ(mark_of(timing.due(time_of_row)), r) << "row " << r << " at its time";
    }
}

TEST(ScreenTiming, AProgramAwayDoesNotHoldTheClock) {
    ScreenTiming timing([](std::uint64_t) { return std::optional<Clock::time_point>(); }, 10s);
    timing.set_program_away(true);
    timing.news(1);
    Clock::time_point before = Clock::now();
    timing.let_program_run();
    EXPECT_LT(Clock::now() - before, 1s);
}

} // namespace
