// Voice control: start, restart, tune, pan and set the volume of one card voice.
#include <algorithm>
#include <array>

#include "pc/dos.h"
#include "player/gf1/gus.h"

namespace korvan {

namespace {

// Entry i: 0 for 0, else the 12-bit level of exponent e + 7 (2^e the largest power of two not
// above i) with an 8-bit mantissa from the rest of i; exact powers of two sit one below.
constexpr std::array<dword, 512> make_volume_table() {
    std::array<dword, 512> table{};
    for (dword i = 1; i < 512; ++i) {
        dword e = 0;
        while ((dword{2} << e) <= i) ++e;
        dword power = dword{1} << e;
        table[i] = (i == power && e >= 1) ? (e + 7) * 256 - 1
                                          : (e + 7) * 256 + ((i - power) * 256) / power;
    }
    return table;
}

} // namespace

const std::array<dword, 512> _gf1_volumes = make_volume_table();

namespace {

// Volume indexes come partly from the file (sample volumes, envelope values): keep the lookup
// inside the table.
dword volume_level(std::int32_t index) {
    return _gf1_volumes[static_cast<std::size_t>(std::clamp(index, 0, 127)) * 4];
}

// A loop given backwards plays backwards between the same two addresses.
std::uint8_t order_loop(dword& start, dword& end, std::uint8_t mode) {
    if (start > end) {
        std::swap(start, end);
        mode |= gf1_control::backwards;
    }
    return mode;
}

constexpr std::uint8_t stopped_bits = gf1_control::stopped | gf1_control::stop;

// The writes that select a voice and set its registers, through `out`: the platform's ports one
// access at a time, or a run of them (dos::OutputRun).
template <class Out>
void select_voice_on(Out& out, const ULTRA_DATA& ports, std::int32_t voice) {
    out.outp(static_cast<unsigned>(ports.voice_select), static_cast<std::uint8_t>(voice));
}
template <class Out>
void write_byte_on(Out& out, const ULTRA_DATA& ports, std::uint8_t reg, std::uint8_t value) {
    out.outp(static_cast<unsigned>(ports.reg_select), reg);
    out.outp(static_cast<unsigned>(ports.data_hi), value);
}
template <class Out>
void write_word_on(Out& out, const ULTRA_DATA& ports, std::uint8_t reg, word value) {
    out.outp(static_cast<unsigned>(ports.reg_select), reg);
    out.outpw(static_cast<unsigned>(ports.data_low), value);
}

} // namespace

void Gf1Driver::select_card_voice(std::int32_t voice) {
    select_voice_on(dos, _gf1_data, voice);
}
void Gf1Driver::write_byte_register(std::uint8_t reg, std::uint8_t value) {
    write_byte_on(dos, _gf1_data, reg, value);
}
void Gf1Driver::write_word_register(std::uint8_t reg, word value) {
    write_word_on(dos, _gf1_data, reg, value);
}

// A card byte address in the register pair: bits 7 and up in the high part (16 bits of it, so
// that all 8 MB of card memory are reachable), bits 0..6 at the top of the low part.
void Gf1Driver::write_address_pair(std::uint8_t high_reg, dword address) {
    write_word_register(high_reg, static_cast<word>((address >> 7) & 0xFFFF));
    write_word_register(static_cast<std::uint8_t>(high_reg + 1),
                        static_cast<word>((address & 0x7F) << 9));
}

void Gf1Driver::write_voice_addresses(dword begin, dword start, dword end) {
    write_address_pair(gf1_reg::position_high, begin);
    write_address_pair(gf1_reg::loop_start_high, start);
    write_address_pair(gf1_reg::loop_end_high, end);
}

// The chip takes voice and ramp control twice, with a pause between the writes.
void Gf1Driver::write_control_twice(std::uint8_t reg, std::uint8_t value) {
    write_byte_register(reg, value);
    gf1_delay();
    write_byte_register(reg, value);
}

void Gf1Driver::UltraSetPanning(std::int32_t voice, std::int32_t data) {
    // 0..63 map to 0..15 and 64 to 15; values from the file beyond that stay on the scale.
    std::int32_t position = std::clamp(data / 4, 0, 15);
    dos.disable_interrupts();
    select_card_voice(voice);
    write_byte_register(gf1_reg::pan_position, static_cast<std::uint8_t>(position));
    dos.enable_interrupts();
}

void Gf1Driver::UltraStopVolume(std::int32_t voice) {
    dos.disable_interrupts();
    select_card_voice(voice);
    write_byte_register(gf1_reg::ramp_control, stopped_bits);
    gf1_delay();
    select_card_voice(voice);
    write_byte_register(gf1_reg::ramp_control, stopped_bits);
    dos.enable_interrupts();
}

void Gf1Driver::UltraStopVoice(std::int32_t voice) {
    dos.disable_interrupts();
    select_card_voice(voice);
    write_control_twice(gf1_reg::voice_control, stopped_bits);
    dos.enable_interrupts();
}

void Gf1Driver::UltraSetLinearVolume(std::int32_t voice, std::int32_t index) {
    dword level = volume_level(index) * Mastervolume.load() / 255;
    select_card_voice(voice);
    write_byte_register(gf1_reg::ramp_rate, 0x3F);
    write_byte_register(gf1_reg::current_volume, 0x12);
    write_byte_register(gf1_reg::ramp_start, 0x12);
    write_byte_register(gf1_reg::ramp_end, static_cast<std::uint8_t>(level >> 4));
    write_byte_register(gf1_reg::ramp_control, 0);
}

void Gf1Driver::UltraRampVolume(std::int32_t voice, word from, word to, std::uint8_t rate,
                                bool resting) {
    from = std::min<word>(from, 0xFF0);
    to = std::min<word>(to, 0xFF0);
    if (resting && from == to) return;
    // A ramp is made every tick on most voices: its writes go out as one run.
    dos::OutputRun run(dos);
    select_voice_on(run, _gf1_data, voice);
    if (!resting) {
        write_byte_on(run, _gf1_data, gf1_reg::ramp_control, stopped_bits);
        write_word_on(run, _gf1_data, gf1_reg::current_volume, static_cast<word>(from << 4));
        if (from == to) return;
    }
    // A step of 0 would never move.
    if ((rate & 0x3F) == 0) rate |= 1;
    write_byte_on(run, _gf1_data, gf1_reg::ramp_rate, rate);
    write_byte_on(run, _gf1_data, gf1_reg::ramp_start,
                  static_cast<std::uint8_t>(std::min(from, to) >> 4));
    write_byte_on(run, _gf1_data, gf1_reg::ramp_end,
                  static_cast<std::uint8_t>(std::max(from, to) >> 4));
    write_byte_on(run, _gf1_data, gf1_reg::ramp_control, to < from ? gf1_control::backwards : 0);
}

void Gf1Driver::UltraSetDirectVolume(std::int32_t voice, std::int32_t index) {
    dword value = (volume_level(index) * Mastervolume.load()) >> 4;
    select_card_voice(voice);
    write_word_register(gf1_reg::current_volume, static_cast<word>(value));
}

void Gf1Driver::UltraSetFrequency(std::int32_t voice, dword speed_hz) {
    // The divisor stays 18 whatever the active-voice count (kept as the driver has it).
    dword fc = std::min<dword>(speed_hz / 18, 0xFFFF); // never wrap the 16-bit control value
    select_card_voice(voice);
    write_word_register(gf1_reg::frequency_control, static_cast<word>(fc));
}

// is_16 does not change the addresses: the card reads 16-bit voices at byte addresses.
std::uint8_t Gf1Driver::UltraPrimeVoice(std::int32_t voice, dword begin, dword start, dword end,
                                        std::uint8_t mode, word vol, word /*is_16*/) {
    mode = order_loop(start, end, mode);
    dos.disable_interrupts();
    select_card_voice(voice);
    write_voice_addresses(begin, start, end);
    dos.enable_interrupts();
    select_card_voice(voice);
    mode &= static_cast<std::uint8_t>(~stopped_bits);
    write_control_twice(gf1_reg::voice_control, mode);
    UltraSetLinearVolume(voice, vol);
    return mode;
}

std::uint8_t Gf1Driver::UltraRestartVoice(std::int32_t voice, dword begin, dword start, dword end,
                                          std::uint8_t mode, word vol, word /*is_16*/) {
    mode = order_loop(start, end, mode);
    dos.disable_interrupts();
    select_card_voice(voice);
    write_byte_register(gf1_reg::voice_control, stopped_bits);
    gf1_delay();
    UltraSetDirectVolume(voice, 0);
    write_byte_register(gf1_reg::voice_control, stopped_bits);
    gf1_delay();
    write_voice_addresses(begin, start, end);
    dos.enable_interrupts();
    select_card_voice(voice);
    mode &= static_cast<std::uint8_t>(~stopped_bits);
    UltraSetLinearVolume(voice, vol);
    write_control_twice(gf1_reg::voice_control, mode);
    return mode;
}

void Gf1Driver::stop_gus() {
    for (std::int32_t v = 0; v < 32; ++v) {
        UltraPrimeVoice(v, 0, 0, 0, 1, 0, 0);
        UltraSetLinearVolume(v, 0);
    }
    dos.outp(_gf1_data.base_port + gf1_port::mix_control, gf1_output_off);
}

} // namespace korvan
