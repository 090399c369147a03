#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pc/cpu.h"
#include "pc/shared.h"

namespace {

TEST(InterruptFlag, IsAStateNotACount) {
    pc::Cpu cpu;
    EXPECT_FALSE(cpu.held_here());
    cpu.disable_interrupts();
    cpu.disable_interrupts();
    EXPECT_TRUE(cpu.held_here());
    EXPECT_TRUE(cpu.interrupts_disabled_here());
    cpu.enable_interrupts();
    EXPECT_FALSE(cpu.held_here()) << "one enable after two disables enables";
    cpu.enable_interrupts(); // enabling when enabled does nothing
    EXPECT_FALSE(cpu.held_here());
}

TEST(InterruptFlag, InsideAnInterruptTheDriversFlagChangesNest) {
    pc::Cpu cpu;
    pc::Cpu::Hold interrupt(cpu); // the interrupt runs holding the processor
    cpu.disable_interrupts();
    cpu.enable_interrupts();
    EXPECT_TRUE(cpu.held_here()) << "the driver's enable must not end the interrupt's hold";
}

TEST(InterruptFlag, DisablingKeepsTheOtherThreadOut) {
    pc::Cpu cpu;
    std::atomic<bool> other_ran{false};
    cpu.disable_interrupts();
    std::thread interrupt([&] {
        EXPECT_FALSE(cpu.interrupts_disabled_here()) << "the flag is the holder's alone";
        pc::Cpu::Hold hold(cpu);
        other_ran = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other_ran) << "the interrupt ran while interrupts were disabled";
    cpu.enable_interrupts();
    interrupt.join();
    EXPECT_TRUE(other_ran);
}

// Each machine has a processor of its own: holding one keeps nobody out of another.
TEST(InterruptFlag, TwoProcessorsRunAtOnce) {
    pc::Cpu first, second;
    pc::Cpu::Hold hold(first);
    std::atomic<bool> other_ran{false};
    std::thread other([&] {
        pc::Cpu::Hold other_hold(second);
        EXPECT_FALSE(first.held_here());
        other_ran = true;
    });
    other.join();
    EXPECT_TRUE(other_ran);
    EXPECT_FALSE(second.held_here());
}

TEST(SharedValue, ReadModifyWriteFromTwoThreadsLosesNothing) {
    pc::Cpu cpu;
    pc::Shared<std::uint32_t> counter{0};
    counter.belong_to(cpu);
    auto bump = [&] {
        for (int i = 0; i < 20000; ++i) counter += 1;
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    EXPECT_EQ(counter.load(), 40000u);
}

// A store waits for the interrupt: it never lands while the processor is held elsewhere.
TEST(SharedValue, AStoreWaitsForTheHolder) {
    pc::Cpu cpu;
    pc::Shared<int> value{0};
    value.belong_to(cpu);
    std::atomic<bool> stored{false};
    cpu.disable_interrupts();
    std::thread foreground([&] {
        value = 1;
        stored = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stored);
    EXPECT_EQ(value.load(), 0);
    cpu.enable_interrupts();
    foreground.join();
    EXPECT_EQ(value.load(), 1);
}

} // namespace
