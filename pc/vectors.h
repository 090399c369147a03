// The interrupt vector table, as far as the player uses it: vector 1Ch, the BIOS user timer tick,
// which the BIOS timer interrupt calls at every timer interrupt.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// What a vector points at: a routine and the state of the program it belongs to, as a real
// handler's code and data segments would be.
struct InterruptHandler {
    void (*routine)(void* context) = nullptr;
    void* context = nullptr;

    explicit operator bool() const { return routine != nullptr; }
    void operator()() const { routine(context); }
    bool operator==(const InterruptHandler&) const = default;
};

// The member function `Routine` of `program` as an interrupt handler.
template <auto Routine, class Program>
InterruptHandler handler_of(Program* program) {
    return {[](void* context) { (static_cast<Program*>(context)->*Routine)(); }, program};
}

// What the BIOS leaves on 1Ch: a routine that returns at once.
void bios_user_tick_routine(void*);
inline const InterruptHandler bios_user_tick{&bios_user_tick_routine, nullptr};

// The table. The machine reads it only while it holds its processor, and so must whoever sets it.
class VectorTable {
public:
    VectorTable() { reset(); }
    void reset() {
        vectors_.fill(InterruptHandler{});
        vectors_[0x1C] = bios_user_tick;
    }
    InterruptHandler get(std::uint8_t number) const { return vectors_[number]; }
    void set(std::uint8_t number, InterruptHandler handler) { vectors_[number] = handler; }

private:
    std::array<InterruptHandler, 256> vectors_;
};

} // namespace pc
