// Programming the card at 0x220 through its ports by hand, as a test of the card itself does.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace testing_support {

class CardIo {
public:
    explicit CardIo(pc::Machine& machine) : bus_(machine.bus) {}
    void select(int voice, int reg);
    void write8(int voice, int reg, std::uint8_t value);
    void write16(int voice, int reg, std::uint16_t value);
    // The register pair of a card address: bits 7 and up, then bits 0..6 at the top of the low
    // part.
    void write_address(int voice, int high_register, std::uint32_t address);
    // Bytes into card memory from `address` on, through the memory address and data ports.
    void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    void set_active_voices(int n);

private:
    pc::PortBus& bus_;
};

} // namespace testing_support
