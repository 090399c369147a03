// The keyboard as DOS programs read it: one byte at a time, extended keys as 0 and the scan code.
// The host feeds it (from the terminal); tests may type into it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace pc {

class Keyboard {
public:
    // Called when a program looks for a key and none is waiting: it may wait up to `max_wait_ms`
    // for input and type what arrives. Without a feeder no key ever comes.
    using Feeder = std::function<void(int max_wait_ms)>;

    void set_feeder(Feeder feeder) { feeder_ = std::move(feeder); }
    void type(std::uint8_t byte) { queue_.push_back(byte); }
    void type_extended(std::uint8_t scan_code) {
        type(0);
        type(scan_code);
    }
    void clear() { queue_.clear(); }

    // kbhit: is a byte waiting? Lets the feeder wait up to `max_wait_ms` for one.
    bool hit(int max_wait_ms = 0);
    // getch: the next byte, waiting as long as it takes. Returns -1 if no key can ever come.
    int get();

private:
    std::deque<std::uint8_t> queue_;
    Feeder feeder_;
};

} // namespace pc
