// What the screen shows while a song plays: video memory as it stood when the sound now heard was
// made.
//
// The machine renders ahead of what is heard by the sound device's buffer. Each pass of the
// program's loop ends with it looking for a key; then video memory is taken as a picture stamped
// with the machine time it shows, and a picture is shown once the sound of its time is heard. For
// a picture to show exactly the state one interrupt left, the clock's thread waits after an
// interrupt with news for the program (a row ended) until the program has drawn it, as the PC's
// main program ran between two interrupts; it never waits long, so a busy program costs a late
// picture, never a gap in the sound.
//
//   clock's thread, interrupt observer (holding the processor):  news(machine time)
//   clock's thread, between interrupts (not holding it):        let_program_run()
//   program's thread, looking for a key:                          program_idle(video memory, now)
//   program's thread, going on without one or with one:           program_resumes()
//   presenter:                                                    due(wall clock)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "pc/text_screen.h"

namespace pc::host {

class ScreenTiming {
public:
    using Clock = std::chrono::steady_clock;
    // When the sound of a machine time (timer-chip input clocks) is heard; nothing while it has
    // not been rendered yet.
    using HeardAt = std::function<std::optional<Clock::time_point>(std::uint64_t clocks)>;
    // The longest the clock's thread waits for the program's turn, unless told otherwise.
    static constexpr Clock::duration usual_longest_turn = std::chrono::milliseconds(5);

    explicit ScreenTiming(HeardAt heard_at, Clock::duration longest_turn = usual_longest_turn)
        : heard_at_(std::move(heard_at)), longest_turn_(longest_turn) {}

    void news(std::uint64_t clocks);
    void let_program_run();
    // The program's thread looks for a key: the pass of its loop that ended here began with the
    // news it had when it last went on, so video memory as it stands shows that news (or, without
    // news, machine time `now_clocks`).
    void program_idle(const TextScreen& screen, std::uint64_t now_clocks);
    // The program's thread goes on with its loop, with the news there is now.
    void program_resumes();
    // The program is away (a shell has the terminal): the clock's thread does not wait for it.
    void set_program_away(bool away);

    // The newest picture whose time is heard by `now`; nullptr before the first one.
    const TextScreen* due(Clock::time_point now);
    // How long from `now` until a waiting picture may be due; Clock::duration::max() when none
    // waits.
    Clock::duration time_to_next(Clock::time_point now) const;

private:
    struct Picture {
        std::uint64_t clocks;
        TextScreen screen;
    };

    HeardAt heard_at_;
    Clock::duration longest_turn_;
    std::mutex mutex_;
    std::condition_variable turn_taken_;
    std::uint64_t posted_ = 0;        // news posted by the clock's thread
    std::uint64_t posted_clocks_ = 0; // and the machine time of the latest
    std::uint64_t seen_ = 0;          // news the program had when it went on
    std::uint64_t seen_clocks_ = 0;
    std::uint64_t done_ = 0; // news the program has drawn
    bool away_ = false;

    // The program's thread alone touches these.
    std::deque<Picture> waiting_;
    std::optional<Picture> shown_;
    std::uint64_t last_clocks_ = 0;
};

} // namespace pc::host
