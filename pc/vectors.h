// The interrupt vector table, as far as the player uses it: vector 1Ch, the BIOS user timer tick,
// which the BIOS timer interrupt calls at every timer interrupt.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

// What the BIOS leaves on 1Ch: a routine that returns at once.
void bios_user_tick();

class VectorTable {
public:
    VectorTable() { reset(); }
    void reset() {
        for (auto& v : vectors_) v.store(nullptr);
        vectors_[0x1C].store(&bios_user_tick);
    }
    InterruptHandler get(std::uint8_t number) const { return vectors_[number].load(); }
    void set(std::uint8_t number, InterruptHandler handler) { vectors_[number].store(handler); }

private:
    std::array<std::atomic<InterruptHandler>, 256> vectors_;
};

} // namespace pc
