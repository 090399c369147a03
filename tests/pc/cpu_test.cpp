#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pc/cpu.h"
#include "pc/shared.h"

namespace {

TEST(InterruptFlag, IsAStateNotACount) {
    EXPECT_FALSE(pc::cpu::held_here());
    pc::cpu::disable_interrupts();
    pc::cpu::disable_interrupts();
    EXPECT_TRUE(pc::cpu::held_here());
    pc::cpu::enable_interrupts();
    EXPECT_FALSE(pc::cpu::held_here()) << "one enable after two disables enables";
    pc::cpu::enable_interrupts(); // enabling when enabled does nothing
    EXPECT_FALSE(pc::cpu::held_here());
}

TEST(InterruptFlag, InsideAnInterruptTheDriversFlagChangesNest) {
    pc::cpu::Hold interrupt; // the interrupt runs holding the processor
    pc::cpu::disable_interrupts();
    pc::cpu::enable_interrupts();
    EXPECT_TRUE(pc::cpu::held_here()) << "the driver's enable must not end the interrupt's hold";
}

TEST(InterruptFlag, DisablingKeepsTheOtherThreadOut) {
    std::atomic<bool> other_ran{false};
    pc::cpu::disable_interrupts();
    std::thread interrupt([&] {
        pc::cpu::Hold hold;
        other_ran = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other_ran) << "the interrupt ran while interrupts were disabled";
    pc::cpu::enable_interrupts();
    interrupt.join();
    EXPECT_TRUE(other_ran);
}

TEST(SharedValue, ReadModifyWriteFromTwoThreadsLosesNothing) {
    pc::Shared<std::uint32_t> counter{0};
    auto bump = [&] {
        for (int i = 0; i < 20000; ++i) counter += 1;
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    EXPECT_EQ(counter.load(), 40000u);
}

} // namespace
