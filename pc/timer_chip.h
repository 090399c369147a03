// The programmable interval timer, counter 0: control port 0x43, data port 0x40. Its reload value
// sets how often the timer interrupt comes: 1193182 / reload times a second, 0 counting as 65536.
#pragma once

#include <cstdint>

#include "pc/bus.h"

namespace pc {

class TimerChip final : public PortDevice {
public:
    static constexpr std::uint32_t input_clock_hz = 1193182;
    static constexpr std::uint16_t data_port = 0x40;
    static constexpr std::uint16_t control_port = 0x43;

    void attach(PortBus& bus);
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t in8(std::uint16_t port) override;

    std::uint16_t reload() const { return reload_; }
    // Input clocks from one interrupt to the next.
    std::uint32_t period_clocks() const { return reload_ == 0 ? 0x10000u : reload_; }
    double interrupts_per_second() const { return double(input_clock_hz) / period_clocks(); }

private:
    std::uint16_t reload_ = 0; // the BIOS leaves 65536: about 18.2 interrupts a second
    std::uint8_t access_ = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool expect_high_ = false;
    std::uint8_t low_ = 0;
};

} // namespace pc
