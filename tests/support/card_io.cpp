#include "support/card_io.h"

namespace testing_support {

void CardIo::select(int voice, int reg) {
    bus_.out8(0x322, static_cast<std::uint8_t>(voice));
    bus_.out8(0x323, static_cast<std::uint8_t>(reg));
}

void CardIo::write8(int voice, int reg, std::uint8_t value) {
    select(voice, reg);
    bus_.out8(0x325, value);
}

void CardIo::write16(int voice, int reg, std::uint16_t value) {
    select(voice, reg);
    bus_.out16(0x324, value);
}

void CardIo::write_address(int voice, int high_register, std::uint32_t address) {
    write16(voice, high_register, static_cast<std::uint16_t>(address >> 7));
    write16(voice, high_register + 1, static_cast<std::uint16_t>((address & 0x7F) << 9));
}

void CardIo::poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) {
        bus_.out8(0x323, 0x43);
        bus_.out16(0x324, static_cast<std::uint16_t>(address));
        bus_.out8(0x323, 0x44);
        bus_.out8(0x325, static_cast<std::uint8_t>(address >> 16));
        bus_.out8(0x327, b);
        ++address;
    }
}

void CardIo::set_active_voices(int n) {
    write8(0, 0x0E, static_cast<std::uint8_t>(0xC0 + n - 1));
}

} // namespace testing_support
