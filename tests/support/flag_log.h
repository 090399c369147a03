// A bus record that also notes, for every port access, whether the accessing thread had
// interrupts disabled at that moment: what shows which steps of a driver routine the interrupt
// cannot split.
#pragma once

#include <vector>

#include "pc/bus.h"
#include "pc/cpu.h"

namespace testing_support {

struct FlagLog : pc::PortLog {
    explicit FlagLog(const pc::Cpu& processor) : cpu(processor) {}
    void record(const pc::PortAccess& a) override {
        PortLog::record(a);
        cleared.push_back(cpu.interrupts_disabled_here());
    }
    void clear() {
        accesses.clear();
        cleared.clear();
    }
    const pc::Cpu& cpu;
    std::vector<bool> cleared;
};

} // namespace testing_support
