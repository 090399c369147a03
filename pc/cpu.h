// The processor of one stand-in PC, as far as concurrency goes.
//
// On the PC the timer interrupt and the main program never ran at the same time. Here the interrupt
// runs on the thread that consumes audio, so one lock per machine stands for its processor:
// whoever holds it is "running". The audio thread holds it while it renders a slice and runs an
// interrupt; clearing the interrupt flag takes it; every port access and every store to a shared
// variable takes it for its own duration. Holds nest per thread, so code running inside the
// interrupt takes it again for free. Machines are independent: each has its own processor.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace pc {

class Cpu {
public:
    Cpu() = default;
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // True when this thread is the processor right now (it holds the lock).
    bool held_here() const {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    void acquire() {
        if (held_here()) {
            ++depth_;
            return;
        }
        lock_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        depth_ = 1;
    }
    void release() {
        if (--depth_ > 0) return;
        owner_.store(std::thread::id{}, std::memory_order_relaxed);
        lock_.unlock();
    }

    // Scoped hold of the processor.
    class Hold {
    public:
        explicit Hold(Cpu& cpu) : cpu_(cpu) { cpu_.acquire(); }
        ~Hold() { cpu_.release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Cpu& cpu_;
    };

    // The interrupt flag (CLI and STI). Like the real flag it is a state, not a count: clearing it
    // twice and setting it once leaves interrupts enabled. Only the thread that holds the processor
    // can have it cleared, so it lives beside the lock.
    void disable_interrupts() {
        if (interrupts_disabled_here()) return;
        acquire();
        interrupts_cleared_ = true;
    }
    void enable_interrupts() {
        if (!interrupts_disabled_here()) return;
        interrupts_cleared_ = false;
        release();
    }
    bool interrupts_disabled_here() const { return held_here() && interrupts_cleared_; }

private:
    std::mutex lock_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;                   // touched by the owner only
    bool interrupts_cleared_ = false; // likewise
};

} // namespace pc
