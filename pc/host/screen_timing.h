// What the screen shows while a song plays: video memory as it stood when the sound now heard was
// made.
//
// The machine renders ahead of what is heard by the sound device's buffer. The clock's thread
// takes a picture of the screen whenever an interrupt ends a row, stamped with the machine time
// of that interrupt, and posts it without waiting for anyone: the picture of the row is what the
// program's loop will draw for it. The program's thread takes a picture of video memory when it
// looks for a key, for what it drew of its own (another screen, a message), stamped with the time
// it stands at. A picture is shown once the sound of its time is heard.
//
//   clock's thread, interrupt observer (holding the processor): post(picture, machine time)
//   program's thread, looking for a key:                          program_idle(video memory, now)
//   presenter, on the program's thread:                           due(wall clock)
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "pc/text_screen.h"

namespace pc::host {

class ScreenTiming {
public:
    using Clock = std::chrono::steady_clock;
    // When the sound of a machine time (timer-chip input clocks) is heard; nothing while it has
    // not been rendered yet.
    using HeardAt = std::function<std::optional<Clock::time_point>(std::uint64_t clocks)>;

    explicit ScreenTiming(HeardAt heard_at) : heard_at_(std::move(heard_at)) {}

    // The clock's thread: a picture of the time `clocks`. Never waits; a picture that finds no
    // room (the program's thread has been away for a long while) is dropped.
    void post(const TextScreen& picture, std::uint64_t clocks);

    // The program's thread looks for a key: video memory as it stands, at machine time
    // `now_clocks`. Only what is not already among the pictures counts: the rows the loop draws
    // were posted by the clock's thread.
    void program_idle(const TextScreen& screen, std::uint64_t now_clocks);

    // The newest picture whose time is heard by `now`; nullptr before the first one.
    const TextScreen* due(Clock::time_point now);
    // How long from `now` until a waiting picture may be due; Clock::duration::max() when none
    // waits.
    Clock::duration time_to_next(Clock::time_point now);

private:
    struct Picture {
        std::uint64_t clocks = 0;
        TextScreen screen;
    };
    // Moves what the clock's thread posted into the pictures that wait.
    void take_posted();

    HeardAt heard_at_;

    // Posted pictures, one writer (the clock's thread) and one reader (the program's thread).
    static constexpr std::size_t ring_size = 64;
    std::array<Picture, ring_size> ring_;
    std::atomic<std::size_t> ring_written_{0}, ring_read_{0};

    // The program's thread alone touches these.
    std::deque<Picture> waiting_;
    std::optional<Picture> shown_;
    std::uint64_t last_clocks_ = 0;
};

} // namespace pc::host
