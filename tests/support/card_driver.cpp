#include "support/card_driver.h"

namespace testing_support {

void CardDriver::SetUp() {
    FreshMachine::SetUp();
    Init_Gus(0x220);
    Mastervolume = 240;
    log().clear();
}

namespace gf1_ports {

Accesses select_voice(int voice) {
    return {out8(0x322, static_cast<std::uint8_t>(voice))};
}
Accesses byte_register(std::uint8_t reg, std::uint8_t value) {
    return {out8(0x323, reg), out8(0x325, value)};
}
Accesses word_register(std::uint8_t reg, std::uint16_t value) {
    return {out8(0x323, reg), out16(0x324, value)};
}
Accesses delay(std::uint8_t value_read) {
    return Accesses(21, in8(0x327, value_read));
}
Accesses operator+(Accesses a, const Accesses& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Accesses address(std::uint8_t high_reg, std::uint16_t high, std::uint16_t low) {
    return word_register(high_reg, high) +
           word_register(static_cast<std::uint8_t>(high_reg + 1), low);
}

Accesses linear_volume(int voice, std::uint8_t ramp_end) {
    return select_voice(voice) + byte_register(0x06, 0x3F) + byte_register(0x09, 0x12) +
           byte_register(0x07, 0x12) + byte_register(0x08, ramp_end) + byte_register(0x0D, 0);
}

} // namespace gf1_ports

std::vector<pc::PortAccess> written(const std::vector<pc::PortAccess>& accesses) {
    std::vector<pc::PortAccess> out = untimed(accesses);
    for (auto& a : out)
        if (a.direction == pc::PortDirection::In) a.value = 0;
    return out;
}

} // namespace testing_support
