// The card's port interface: how port writes become register, voice and memory changes.
#include <algorithm>

#include "pc/card/gf1_card.h"
#include "pc/card/gf1_model.h"

namespace pc {

namespace gf1 {

namespace {
constexpr std::uint64_t low_bits_mask = (std::uint64_t{1} << (7 + fraction_bits)) - 1;
constexpr std::uint64_t fraction_mask = one_byte - 1;
} // namespace

std::uint64_t with_high_part(std::uint64_t position, std::uint16_t high) {
    return (position & low_bits_mask) | (std::uint64_t{high} << (7 + fraction_bits));
}

std::uint64_t with_low_part(std::uint64_t position, std::uint16_t low) {
    std::uint64_t address_bits = static_cast<std::uint64_t>(low >> 9) << fraction_bits;
    std::uint64_t fraction = static_cast<std::uint64_t>(low & 0x1FFu) << (fraction_bits - 9);
    return (position & ~low_bits_mask) | address_bits | (fraction & fraction_mask);
}

void Model::write_register(std::uint8_t reg, std::uint16_t value, bool /*word_write*/) {
    // 8-bit registers take the byte written to the high data port.
    auto byte = static_cast<std::uint8_t>(value >> 8);
    // The memory address first: a sample upload sets it for every byte.
    if (reg == dram_address_low_register) {
        dram_address = (dram_address & 0xFF0000u) | value;
        return;
    }
    if (reg == dram_address_high_register) {
        dram_address = (dram_address & 0x00FFFFu) | (std::uint32_t{byte} << 16);
        return;
    }
    Voice& v = voices[voice_select & 31];
    switch (reg) {
    case voice_control_register: v.control = byte; break;
    case frequency_register: v.frequency = value; break;
    case loop_start_high_register: v.loop_start = with_high_part(v.loop_start, value); break;
    case loop_start_low_register: v.loop_start = with_low_part(v.loop_start, value); break;
    case loop_end_high_register: v.loop_end = with_high_part(v.loop_end, value); break;
    case loop_end_low_register: v.loop_end = with_low_part(v.loop_end, value); break;
    case ramp_rate_register: v.ramp_rate = byte; break;
    case ramp_start_register: v.ramp_start = byte; break;
    case ramp_end_register: v.ramp_end = byte; break;
    case volume_register:
        v.volume = value;
        v.ramp_level = value >> 4;
        break;
    case position_high_register:
        v.position = with_high_part(v.position, value);
        v.position_placed = true;
        break;
    case position_low_register:
        v.position = with_low_part(v.position, value);
        v.position_placed = true;
        break;
    case pan_register: v.pan = byte & 0x0F; break;
    case ramp_control_register: v.ramp_control = byte; break;
    case active_voices_register_number: active_voices_register = byte; break;
    default: break; // DMA, timers, sampling and reset: nothing the player programs
    }
}

int Model::active_voices() const {
    return std::max(14, (active_voices_register & 0x1F) + 1);
}

} // namespace gf1

using gf1::data_high_port;
using gf1::data_low_port;
using gf1::dram_data_port;
using gf1::irq_status_port;
using gf1::mix_control_port;
using gf1::register_select_port;
using gf1::voice_select_port;

Gf1Card::Gf1Card(std::uint16_t base_port)
    : base_(base_port), model_(std::make_unique<gf1::Model>(memory_size)) {}

Gf1Card::~Gf1Card() = default;

void Gf1Card::attach(PortBus& bus) {
    bus.attach(base_, static_cast<std::uint16_t>(base_ + 0x0F), this);
    bus.attach(static_cast<std::uint16_t>(base_ + 0x100), static_cast<std::uint16_t>(base_ + 0x10F),
               this);
}

void Gf1Card::out8(std::uint16_t port, std::uint8_t value) {
    gf1::Model& m = *model_;
    // Register select and the memory data port are the most written: tested before the rest.
    const auto offset = static_cast<std::uint16_t>(port - base_);
    if (offset == register_select_port) {
        m.register_select = value;
        return;
    }
    if (offset == dram_data_port) {
        if (m.dram_address < memory_size) m.memory[m.dram_address] = value;
        return;
    }
    switch (offset) {
    case mix_control_port: m.mix_control = value; break;
    case voice_select_port: m.voice_select = value; break;
    case data_low_port: m.data_low_latch = value; break;
    case data_high_port:
        m.write_register(m.register_select,
                         static_cast<std::uint16_t>(value << 8 | m.data_low_latch), false);
        break;
    default: break;
    }
}

void Gf1Card::out16(std::uint16_t port, std::uint16_t value) {
    if (port - base_ != data_low_port) return PortDevice::out16(port, value);
    gf1::Model& m = *model_;
    m.data_low_latch = static_cast<std::uint8_t>(value);
    m.write_register(m.register_select, value, true);
}

namespace {

// The port and width of a write, without its value.
constexpr std::uint64_t where = ~std::uint64_t{0xFFFF0000u};

} // namespace

std::size_t Gf1Card::out_burst(const PortWrite* writes, std::size_t count, PortRange ports) {
    gf1::Model& m = *model_;
    const auto port = [this](std::uint16_t offset) {
        return static_cast<std::uint16_t>(base_ + offset);
    };
    const std::uint64_t select_low =
        PortWrite::word(port(register_select_port), gf1::dram_address_low_register, 8);
    const std::uint64_t select_high =
        PortWrite::word(port(register_select_port), gf1::dram_address_high_register, 8);
    const std::uint64_t address_low = PortWrite::word(port(data_low_port), 0, 16);
    const std::uint64_t address_high = PortWrite::word(port(data_high_port), 0, 8);
    const std::uint64_t data = PortWrite::word(port(dram_data_port), 0, 8);
    // The five writes that put one byte into card memory: the address's low word and high byte
    // through their registers, then the byte through the memory data port.
    const bool groups_within =
        ports.holds(port(register_select_port)) && ports.holds(port(dram_data_port));
    std::size_t i = 0;
    while (i < count) {
        // A sample upload is this group over and over: taken whole, it leaves the card exactly
        // as the five writes one by one would.
        if (groups_within && count - i >= 5) {
            const PortWrite* group = writes + i;
            if (group[0].word() == select_low && (group[1].word() & where) == address_low &&
                group[2].word() == select_high && (group[3].word() & where) == address_high &&
                (group[4].word() & where) == data) {
                m.data_low_latch = static_cast<std::uint8_t>(group[1].value);
                m.register_select = gf1::dram_address_high_register;
                m.dram_address =
                    std::uint32_t{group[1].value} | (std::uint32_t{group[3].value} & 0xFFu) << 16;
                if (m.dram_address < memory_size)
                    m.memory[m.dram_address] = static_cast<std::uint8_t>(group[4].value);
                i += 5;
                continue;
            }
        }
        const PortWrite& w = writes[i];
        if (!ports.holds(w.port)) break;
        if (w.width == 16)
            Gf1Card::out16(w.port, w.value);
        else
            Gf1Card::out8(w.port, static_cast<std::uint8_t>(w.value));
        ++i;
    }
    return i;
}

std::uint8_t Gf1Card::in8(std::uint16_t port) {
    const gf1::Model& m = *model_;
    switch (static_cast<std::uint16_t>(port - base_)) {
    case dram_data_port: return memory(m.dram_address);
    case irq_status_port: return 0; // no interrupt is ever pending
    default: return 0xFF;
    }
}

Gf1VoiceState Gf1Card::voice(int v) const {
    const gf1::Voice& s = model_->voices[static_cast<std::size_t>(v & 31)];
    auto byte_address = [](std::uint64_t p) {
        return static_cast<std::uint32_t>(p >> gf1::fraction_bits);
    };
    return {s.control,
            s.frequency,
            byte_address(s.loop_start),
            byte_address(s.loop_end),
            s.ramp_rate,
            s.ramp_start,
            s.ramp_end,
            s.volume,
            byte_address(s.position),
            static_cast<std::uint16_t>((s.position >> (gf1::fraction_bits - 9)) & 0x1FF),
            s.pan,
            s.ramp_control};
}

std::uint8_t Gf1Card::memory(std::uint32_t address) const {
    return address < memory_size ? model_->memory[address] : 0;
}

bool Gf1Card::output_enabled() const {
    return (model_->mix_control & gf1::output_off_bit) == 0;
}
std::uint8_t Gf1Card::mix_control() const {
    return model_->mix_control;
}
int Gf1Card::active_voices() const {
    return model_->active_voices();
}

} // namespace pc
