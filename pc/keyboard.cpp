#include "pc/keyboard.h"

namespace pc {

bool Keyboard::hit(int max_wait_ms) {
    if (queue_.empty() && feeder_) feeder_(max_wait_ms);
    return !queue_.empty();
}

int Keyboard::get() {
    while (queue_.empty()) {
        if (!feeder_) return -1;
        feeder_(50);
    }
    std::uint8_t byte = queue_.front();
    queue_.pop_front();
    return byte;
}

} // namespace pc
