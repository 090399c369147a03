#include "support/card_driver.h"

#include <cstdlib>

#include "player/gf1/gus.h"

namespace testing_support {

void CardDriver::SetUp() {
    FreshMachine::SetUp();
    unsetenv("ULTRASND");
    korvan::Init_Gus(0x220);
    korvan::Mastervolume = 240;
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

} // namespace gf1_ports

std::vector<pc::PortAccess> written(const std::vector<pc::PortAccess>& accesses) {
    std::vector<pc::PortAccess> out = untimed(accesses);
    for (auto& a : out)
        if (a.direction == pc::PortDirection::In) a.value = 0;
    return out;
}

} // namespace testing_support
