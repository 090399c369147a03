#include "pc/host/screen_timing.h"

#include <algorithm>
#include <cstring>

namespace pc::host {

namespace {

bool same_picture(const TextScreen& a, const TextScreen& b) {
    return std::memcmp(a.memory(), b.memory(), TextScreen::bytes) == 0 &&
           a.cursor_row() == b.cursor_row() && a.cursor_column() == b.cursor_column();
}

} // namespace

void ScreenTiming::news(std::uint64_t clocks) {
    std::lock_guard lock(mutex_);
    ++posted_;
    posted_clocks_ = clocks;
}

void ScreenTiming::let_program_run() {
    std::unique_lock lock(mutex_);
    turn_taken_.wait_for(lock, longest_turn_, [this] { return away_ || done_ >= posted_; });
}

void ScreenTiming::set_program_away(bool away) {
    {
        std::lock_guard lock(mutex_);
        away_ = away;
    }
    turn_taken_.notify_all();
}

void ScreenTiming::program_idle(const TextScreen& screen, std::uint64_t now_clocks) {
    std::uint64_t clocks = now_clocks;
    {
        std::lock_guard lock(mutex_);
        // The pass that ended now began with the news seen last time: what it drew belongs to
        // that news's time.
        if (seen_ > done_) {
            done_ = seen_;
            clocks = seen_clocks_;
        }
    }
    turn_taken_.notify_all();
    const TextScreen* newest = !waiting_.empty() ? &waiting_.back().screen
                               : shown_          ? &shown_->screen
                                                 : nullptr;
    if (newest && same_picture(*newest, screen)) return;
    // Pictures follow each other in time, even when the clock went on without the program.
    last_clocks_ = std::max(clocks, last_clocks_);
    waiting_.push_back({last_clocks_, screen});
}

void ScreenTiming::program_resumes() {
    std::lock_guard lock(mutex_);
    seen_ = posted_;
    seen_clocks_ = posted_clocks_;
}

const TextScreen* ScreenTiming::due(Clock::time_point now) {
    while (!waiting_.empty()) {
        std::optional<Clock::time_point> heard = heard_at_(waiting_.front().clocks);
        if (!heard || *heard > now) break;
        shown_ = std::move(waiting_.front());
        waiting_.pop_front();
    }
    return shown_ ? &shown_->screen : nullptr;
}

ScreenTiming::Clock::duration ScreenTiming::time_to_next(Clock::time_point now) const {
    if (waiting_.empty()) return Clock::duration::max();
    std::optional<Clock::time_point> heard = heard_at_(waiting_.front().clocks);
    // Not rendered yet: the sound device will get to it within a buffer or so.
    if (!heard) return std::chrono::milliseconds(2);
    return std::max(*heard - now, Clock::duration::zero());
}

} // namespace pc::host
