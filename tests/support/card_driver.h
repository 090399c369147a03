// Test fixture: a fresh machine whose card the driver has set up at 0x220, with the bus record
// cleared after the set-up; and the port accesses the driver makes, for exact sequences.
#pragma once

#include <cstdint>
#include <vector>

#include "support/fresh_machine.h"

namespace testing_support {

class CardDriver : public FreshMachine {
protected:
    void SetUp() override;
};

// Port accesses of the driver at base 0x220, to build expected sequences from.
namespace gf1_ports {
using Accesses = std::vector<pc::PortAccess>;
Accesses select_voice(int voice);
Accesses byte_register(std::uint8_t reg, std::uint8_t value);
Accesses word_register(std::uint8_t reg, std::uint16_t value);
// The register pair of a card address: bits 7 and up, then bits 0..6 at the top of the low part.
Accesses address(std::uint8_t high_reg, std::uint16_t high, std::uint16_t low);
// A volume ramp from the floor up to `ramp_end`, as UltraSetLinearVolume programs it.
Accesses linear_volume(int voice, std::uint8_t ramp_end);
// The pause between two control writes: 21 reads of the card-memory data port.
Accesses delay(std::uint8_t value_read = 0);
Accesses operator+(Accesses a, const Accesses& b);
} // namespace gf1_ports

// The record without time stamps and with the values of port reads set to 0: the order and the
// values written, as the driver's sequences are compared.
std::vector<pc::PortAccess> written(const std::vector<pc::PortAccess>& accesses);

} // namespace testing_support
