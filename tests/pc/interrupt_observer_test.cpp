// The host's observer of timer interrupts: called right after each one, on the clock's thread.
#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "support/fresh_machine.h"

namespace {

int handler_runs = 0;
const pc::InterruptHandler count_handler{[](void*) { ++handler_runs; }, nullptr};

using InterruptObserver = testing_support::FreshMachine;

TEST_F(InterruptObserver, SeesEveryInterruptAfterItsHandlerHoldingTheProcessor) {
    handler_runs = 0;
    int observed = 0;
    bool after_handler = true, held = true;
    dos.set_vector(0x1C, count_handler);
    machine().set_interrupt_observer([&] {
        ++observed;
        after_handler &= handler_runs == observed;
        held &= machine().cpu.held_here();
    });
    run_frames(48000); // one second: about 18.2 interrupts at the BIOS rate
    machine().set_interrupt_observer(nullptr);
    EXPECT_EQ(observed, static_cast<int>(machine().interrupts_run()));
    EXPECT_GE(observed, 18);
    EXPECT_TRUE(after_handler);
    EXPECT_TRUE(held);
}

} // namespace
