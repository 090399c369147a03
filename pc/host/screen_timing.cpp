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

void ScreenTiming::post(const TextScreen& picture, std::uint64_t clocks) {
    const std::size_t written = ring_written_.load(std::memory_order_relaxed);
    if (written - ring_read_.load(std::memory_order_acquire) == ring_size) return;
    Picture& slot = ring_[written % ring_size];
    slot.clocks = clocks;
    slot.screen = picture;
    ring_written_.store(written + 1, std::memory_order_release);
}

void ScreenTiming::take_posted() {
    std::size_t read = ring_read_.load(std::memory_order_relaxed);
    const std::size_t written = ring_written_.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        Picture& p = ring_[read % ring_size];
        // Pictures follow each other in time.
        last_clocks_ = std::max(p.clocks, last_clocks_);
        waiting_.push_back({last_clocks_, p.screen});
    }
    ring_read_.store(read, std::memory_order_release);
}

void ScreenTiming::program_idle(const TextScreen& screen, std::uint64_t now_clocks) {
    take_posted();
    if (shown_ && same_picture(shown_->screen, screen)) return;
    for (const Picture& p : waiting_)
        if (same_picture(p.screen, screen)) return;
    last_clocks_ = std::max(now_clocks, last_clocks_);
    waiting_.push_back({last_clocks_, screen});
}

const TextScreen* ScreenTiming::due(Clock::time_point now) {
    take_posted();
    while (!waiting_.empty()) {
        std::optional<Clock::time_point> heard = heard_at_(waiting_.front().clocks);
        if (!heard || *heard > now) break;
        shown_ = std::move(waiting_.front());
        waiting_.pop_front();
    }
    return shown_ ? &shown_->screen : nullptr;
}

ScreenTiming::Clock::duration ScreenTiming::time_to_next(Clock::time_point now) {
    take_posted();
    if (waiting_.empty()) return Clock::duration::max();
    std::optional<Clock::time_point> heard = heard_at_(waiting_.front().clocks);
    // Not rendered yet: the sound device will get to it within a buffer or so.
    if (!heard) return std::chrono::milliseconds(2);
    return std::max(*heard - now, Clock::duration::zero());
}

} // namespace pc::host
