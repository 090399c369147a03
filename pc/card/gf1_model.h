// The card's private model: registers, voices and memory. Only the card's own files include this.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc::gf1 {

// Voice registers. Addresses are kept as 32.32 fixed point byte positions: the chip's registers
// carry a byte address and a 9-bit fraction; the extra fraction bits let the voice step at the host
// rate.
struct Voice {
    std::uint8_t control = 0x03; // stopped until a driver starts it
    std::uint16_t frequency = 0;
    std::uint64_t loop_start = 0;
    std::uint64_t loop_end = 0;
    std::uint64_t position = 0;
    std::uint8_t ramp_rate = 0;
    std::uint8_t ramp_start = 0;
    std::uint8_t ramp_end = 0;
    std::uint8_t ramp_control = 0x03; // ramp stopped
    std::uint16_t volume = 0;
    std::uint8_t pan = 7;
    // Mixing state: the volume as it ramps, with more resolution than the register.
    double ramp_level = 0.0;
};

struct Model {
    std::vector<std::uint8_t> memory;
    std::array<Voice, 32> voices{};
    std::uint8_t voice_select = 0;
    std::uint8_t register_select = 0;
    std::uint8_t data_low_latch = 0; // byte written to the 16-bit data port by an 8-bit write
    std::uint32_t dram_address = 0;  // registers 0x43 (bits 0..15) and 0x44 (bits 16..23)
    std::uint8_t mix_control = 0x03; // output off at power-on
    std::uint8_t active_voices_register = 0xCD; // 14 voices at power-on

    void write_register(std::uint8_t reg, std::uint16_t value, bool word_write);
};

// Address register halves: the high part holds address bits 7..22, the low part address bits 0..6
// in its bits 15..9 and the position's fraction in its bits 8..0.
inline constexpr int fraction_bits = 32;
std::uint64_t with_high_part(std::uint64_t position, std::uint16_t high);
std::uint64_t with_low_part(std::uint64_t position, std::uint16_t low);

} // namespace pc::gf1
