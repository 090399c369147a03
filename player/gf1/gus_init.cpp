// Card set-up, single bytes of card memory, and the output switch.
#include <string_view>

#include "pc/dos.h"
#include "player/gf1/gus.h"

namespace korvan {

void Gf1Driver::select_dram_address(unsigned base, dword address) {
    dos.outp(base + gf1_port::register_select, gf1_reg::dram_address_low);
    dos.outpw(base + gf1_port::data_low, static_cast<word>(address));
    dos.outp(base + gf1_port::register_select, gf1_reg::dram_address_high);
    dos.outp(base + gf1_port::data_high, static_cast<std::uint8_t>(address >> 16));
}

// "200" .. "290": the three characters read as a hexadecimal port.
dword ultrasnd_base_port(const char* ultrasnd, dword otherwise) {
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

void Gf1Driver::Init_Gus(word port) {
    dword p = ultrasnd_base_port(dos.getenv("ULTRASND"), port);
    auto at = [p](unsigned offset) { return static_cast<std::int32_t>(p + offset); };
    _gf1_data = ULTRA_DATA{};
    _gf1_data.base_port = p;
    _gf1_data.dram_dma_chan = 3;
    _gf1_data.voice_select = at(gf1_port::voice_select);
    _gf1_data.reg_select = at(gf1_port::register_select);
    _gf1_data.data_low = at(gf1_port::data_low);
    _gf1_data.data_hi = at(gf1_port::data_high);
    _gf1_data.irq_status = at(gf1_port::irq_status);
    _gf1_data.dram_data = at(gf1_port::dram_data);
    _gf1_data.mix_control = at(gf1_port::mix_control);
    _gf1_data.irq_control = at(gf1_port::irq_control);
    _gf1_data.timer_control = at(gf1_port::timer_control);
    _gf1_data.timer_data = at(gf1_port::timer_data);

    dos.outp(p + gf1_port::mix_control, gf1_output_on);
    dos.outp(p + gf1_port::register_select, gf1_reg::active_voices);
    dos.outp(p + gf1_port::data_high, 0xC0 | (32 - 1)); // 32 voices
}

void Gf1Driver::gf1_delay() {
    for (int i = 0; i < 21; ++i) dos.inp(static_cast<unsigned>(_gf1_data.dram_data));
}

void Gf1Driver::short_gf1_delay() {
    for (int i = 0; i < 7; ++i) dos.inp(static_cast<unsigned>(_gf1_data.dram_data));
}

std::uint8_t Gf1Driver::UltraPeekData(dword address) {
    const unsigned base = _gf1_data.base_port;
    dos.disable_interrupts();
    select_dram_address(base, address);
    std::uint8_t data = dos.inp(base + gf1_port::dram_data);
    dos.enable_interrupts();
    return data;
}

void Gf1Driver::UltraPokeData(dword address, std::uint8_t data) {
    const unsigned base = _gf1_data.base_port;
    dos.disable_interrupts();
    select_dram_address(base, address);
    dos.outp(base + gf1_port::dram_data, data);
    dos.enable_interrupts();
}

void Gf1Driver::speaker_on() {
    dos.outp(_gf1_data.base_port + gf1_port::mix_control, gf1_output_on);
}

void Gf1Driver::speaker_off() {
    dos.outp(_gf1_data.base_port + gf1_port::mix_control, gf1_output_off);
}

} // namespace korvan
