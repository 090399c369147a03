// Card set-up, single bytes of card memory, and the output switch.
#include <cstdlib>
#include <string_view>

#include "pc/dos.h"
#include "player/gf1/gus.h"

namespace korvan {

ULTRA_DATA _gf1_data;

namespace {

enum : unsigned {
    mix_control_offset = 0x000,
    irq_status_offset = 0x006,
    timer_control_offset = 0x008,
    timer_data_offset = 0x009,
    irq_control_offset = 0x00B,
    voice_select_offset = 0x102,
    reg_select_offset = 0x103,
    data_low_offset = 0x104,
    data_hi_offset = 0x105,
    dram_data_offset = 0x107,
};

enum : std::uint8_t { dram_address_low = 0x43, dram_address_high = 0x44, active_voices = 0x0E };
enum : std::uint8_t { output_on = 1, output_off = 3 };

// "200" .. "290": the three characters read as a hexadecimal port.
dword base_port_from(const char* ultrasnd, dword otherwise) {
    if (!ultrasnd) return otherwise;
    std::string_view first(ultrasnd);
    if (first.size() < 3) return otherwise;
    first = first.substr(0, 3);
    for (dword p = 0x200; p <= 0x290; p += 0x10) {
        const char text[3] = {'2', static_cast<char>('0' + ((p >> 4) & 0xF)), '0'};
        if (first == std::string_view(text, 3)) return p;
    }
    return otherwise;
}

void select_dram_address(unsigned base, dword address) {
    dos::outp(base + reg_select_offset, dram_address_low);
    dos::outpw(base + data_low_offset, static_cast<word>(address));
    dos::outp(base + reg_select_offset, dram_address_high);
    dos::outp(base + data_hi_offset, static_cast<std::uint8_t>(address >> 16));
}

} // namespace

void Init_Gus(word port) {
    dword p = base_port_from(std::getenv("ULTRASND"), port);
    auto at = [p](unsigned offset) { return static_cast<std::int32_t>(p + offset); };
    _gf1_data = ULTRA_DATA{};
    _gf1_data.base_port = p;
    _gf1_data.dram_dma_chan = 3;
    _gf1_data.voice_select = at(voice_select_offset);
    _gf1_data.reg_select = at(reg_select_offset);
    _gf1_data.data_low = at(data_low_offset);
    _gf1_data.data_hi = at(data_hi_offset);
    _gf1_data.irq_status = at(irq_status_offset);
    _gf1_data.dram_data = at(dram_data_offset);
    _gf1_data.mix_control = at(mix_control_offset);
    _gf1_data.irq_control = at(irq_control_offset);
    _gf1_data.timer_control = at(timer_control_offset);
    _gf1_data.timer_data = at(timer_data_offset);

    dos::outp(p + mix_control_offset, output_on);
    dos::outp(p + reg_select_offset, active_voices);
    dos::outp(p + data_hi_offset, 0xC0 | (32 - 1));
}

void gf1_delay() {
    for (int i = 0; i < 21; ++i) dos::inp(static_cast<unsigned>(_gf1_data.dram_data));
}

void short_gf1_delay() {
    for (int i = 0; i < 7; ++i) dos::inp(static_cast<unsigned>(_gf1_data.dram_data));
}

std::uint8_t UltraPeekData(dword address) {
    const unsigned base = _gf1_data.base_port;
    dos::disable_interrupts();
    select_dram_address(base, address);
    std::uint8_t data = dos::inp(base + dram_data_offset);
    dos::enable_interrupts();
    return data;
}

void UltraPokeData(dword address, std::uint8_t data) {
    const unsigned base = _gf1_data.base_port;
    dos::disable_interrupts();
    select_dram_address(base, address);
    dos::outp(base + dram_data_offset, data);
    dos::enable_interrupts();
}

void speaker_on() {
    dos::outp(_gf1_data.base_port + mix_control_offset, output_on);
}

void speaker_off() {
    dos::outp(_gf1_data.base_port + mix_control_offset, output_off);
}

} // namespace korvan
