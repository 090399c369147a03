#include <gtest/gtest.h>

#include "pc/timer_chip.h"

namespace {

TEST(TimerChip, ReloadFromControlWordAndTwoDataBytes) {
    struct Case {
        std::uint8_t low, high;
        std::uint32_t period;
        double rate;
    };
    for (Case c : {Case{0xB1, 0x2D, 11697, 102.0075}, Case{0x00, 0x00, 65536, 18.2065}}) {
        pc::Cpu cpu;
        pc::PortBus bus{cpu};
        pc::TimerChip chip;
        chip.attach(bus);
        bus.out8(0x43, 0x36);
        bus.out8(0x40, c.low);
        bus.out8(0x40, c.high);
        EXPECT_EQ(chip.period_clocks(), c.period);
        EXPECT_NEAR(chip.interrupts_per_second(), c.rate, 0.0001);
    }
}

TEST(TimerChip, StartsAtTheBiosRateAndIgnoresOtherCounters) {
    pc::Cpu cpu;
    pc::PortBus bus{cpu};
    pc::TimerChip chip;
    chip.attach(bus);
    EXPECT_EQ(chip.period_clocks(), 65536u);
    bus.out8(0x43, 0xB6); // counter 2, the speaker
    bus.out8(0x40, 0x10);
    bus.out8(0x40, 0x00);
    bus.out8(0x43, 0x36);
    bus.out8(0x40, 0x34);
    bus.out8(0x40, 0x12);
    EXPECT_EQ(chip.reload(), 0x1234);
}

} // namespace
