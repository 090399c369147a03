// The processor of the stand-in PC, as far as concurrency goes.
//
// On the PC the timer interrupt and the main program never ran at the same time. Here the interrupt
// runs on the thread that consumes audio, so one lock stands for the processor: whoever holds it is
// "running". The audio thread holds it while it renders a slice and runs an interrupt; clearing the
// interrupt flag takes it; every port access and every store to a shared variable takes it for its
// own duration. Holds nest per thread, so code running inside the interrupt takes it again for
// free.
#pragma once

#include <mutex>

namespace pc::cpu {

namespace detail {
std::mutex& processor_lock();
inline thread_local int hold_depth = 0;
inline thread_local bool interrupts_cleared = false;
} // namespace detail

// True when this thread is "the processor" right now (it holds the lock).
inline bool held_here() {
    return detail::hold_depth > 0;
}

inline void acquire() {
    if (detail::hold_depth++ == 0) detail::processor_lock().lock();
}
inline void release() {
    if (--detail::hold_depth == 0) detail::processor_lock().unlock();
}

// Scoped hold of the processor.
class Hold {
public:
    Hold() { acquire(); }
    ~Hold() { release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// The interrupt flag of this thread. Like the real flag it is a state, not a count: clearing it
// twice and setting it once leaves interrupts enabled.
inline void disable_interrupts() {
    if (!detail::interrupts_cleared) {
        detail::interrupts_cleared = true;
        acquire();
    }
}
inline void enable_interrupts() {
    if (detail::interrupts_cleared) {
        detail::interrupts_cleared = false;
        release();
    }
}
inline bool interrupts_disabled_here() {
    return detail::interrupts_cleared;
}

} // namespace pc::cpu
