#include <gtest/gtest.h>

#include "pc/dos.h"
#include "support/fresh_machine.h"

namespace {

using testing_support::FreshMachine;

class MachineClock : public FreshMachine {
public:
    // A handler that notes the machine time of every interrupt.
    void record_time() { interrupt_times.push_back(machine().bus.time()); }
    std::vector<std::uint64_t> interrupt_times;

protected:
    void set_reload(std::uint16_t reload) {
        dos.outp(0x43, 0x36);
        dos.outp(0x40, static_cast<std::uint8_t>(reload));
        dos.outp(0x40, static_cast<std::uint8_t>(reload >> 8));
    }
};

TEST_F(MachineClock, InterruptsComeAtTheTimerRateWhateverTheSliceSizes) {
    set_reload(11697);
    dos.set_vector(0x1C, pc::handler_of<&MachineClock::record_time>(this));
    std::vector<float> buffer(2 * 1000);
    // Ten seconds of sound in awkward slices.
    std::size_t left = 480000;
    for (std::size_t slice = 1; left > 0; slice = slice * 7 % 997 + 1) {
        std::size_t n = std::min(left, slice);
        machine().run(buffer.data(), n, 48000);
        left -= n;
    }
    // 10 s x 1193182 / 11697 = 1020.07 interrupts.
    ASSERT_EQ(interrupt_times.size(), 1020u);
    for (std::size_t i = 0; i < interrupt_times.size(); ++i) {
        // Each interrupt runs on the first frame boundary at or after its exact time.
        std::uint64_t exact = (i + 1) * 11697;
        EXPECT_GE(interrupt_times[i] + 1, exact);
        EXPECT_LE(interrupt_times[i], exact + 1193182 / 48000 + 1);
    }
}

TEST_F(MachineClock, TheBiosTickIsOnVector1CAtPowerOn) {
    EXPECT_EQ(dos.get_vector(0x1C), pc::bios_user_tick);
    run_frames(48000);
    EXPECT_EQ(machine().interrupts_run(), 18u) << "18.2 interrupts a second at the BIOS rate";
}

} // namespace
