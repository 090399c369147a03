#include "pc/timer_chip.h"

namespace pc {

void TimerChip::attach(PortBus& bus) {
    bus.attach(data_port, control_port, this);
}

void TimerChip::out8(std::uint16_t port, std::uint8_t value) {
    if (port == control_port) {
        if ((value >> 6) != 0) return; // counters 1 and 2 (refresh, speaker) are not modelled
        std::uint8_t access = (value >> 4) & 3;
        if (access == 0) return; // a latch command: nothing to store
        access_ = access;
        expect_high_ = false;
        return;
    }
    if (port != data_port) return;
    switch (access_) {
    case 1: reload_ = value; break;
    case 2: reload_ = static_cast<std::uint16_t>(value << 8); break;
    default:
        if (!expect_high_) {
            low_ = value;
            expect_high_ = true;
        } else {
            reload_ = static_cast<std::uint16_t>(value << 8 | low_);
            expect_high_ = false;
        }
    }
}

std::uint8_t TimerChip::in8(std::uint16_t) {
    return 0;
}

} // namespace pc
