// The card driver: set-up, card-memory access, voice control and sample upload.
#pragma once

#include <array>
#include <cstdint>

#include "player/song/song_records.h"
#include "player/types.h"

namespace korvan {

// The card's ports, as offsets from its base port.
namespace gf1_port {
enum : unsigned {
    mix_control = 0x000,
    irq_status = 0x006,
    timer_control = 0x008,
    timer_data = 0x009,
    irq_control = 0x00B,
    voice_select = 0x102,
    register_select = 0x103,
    data_low = 0x104,  // 16-bit registers, or the low byte
    data_high = 0x105, // 8-bit registers
    dram_data = 0x107, // the card-memory byte at the address in dram_address_*
};
} // namespace gf1_port

// The registers behind the register-select port: voice registers act on the selected voice.
namespace gf1_reg {
enum : std::uint8_t {
    voice_control = 0x00,
    frequency_control = 0x01,
    loop_start_high = 0x02,
    loop_start_low = 0x03,
    loop_end_high = 0x04,
    loop_end_low = 0x05,
    ramp_rate = 0x06,
    ramp_start = 0x07,
    ramp_end = 0x08,
    current_volume = 0x09,
    position_high = 0x0A,
    position_low = 0x0B,
    pan_position = 0x0C,
    ramp_control = 0x0D,
    active_voices = 0x0E,
    dram_address_low = 0x43,  // address bits 0..15
    dram_address_high = 0x44, // address bits 16..23
};
} // namespace gf1_reg

// Voice control and ramp control share these bits (sixteen_bit is voice control's only).
namespace gf1_control {
enum : std::uint8_t {
    stopped = 0x01,
    stop = 0x02,
    sixteen_bit = 0x04,
    loop = 0x08,
    bidirectional = 0x10,
    backwards = 0x40,
};
} // namespace gf1_control

// Mix control: bit 1 set turns the output off.
inline constexpr std::uint8_t gf1_output_on = 1;
inline constexpr std::uint8_t gf1_output_off = 3;

struct ULTRA_DATA {
    dword flags;
    dword base_port;
    dword dram_dma_chan;
    dword adc_dma_chan;
    dword gf1_irq_num;
    dword midi_irq_num;
    std::uint8_t mix_image;
    std::uint8_t voices;
    std::uint8_t timer_ctrl;
    std::uint8_t timer_mask;
    std::int32_t midi_data;
    std::int32_t midi_control;
    std::int32_t voice_select;
    std::int32_t reg_select;
    std::int32_t data_low;
    std::int32_t data_hi;
    std::int32_t irq_status;
    std::int32_t dram_data;
    std::int32_t mix_control;
    std::int32_t irq_control;
    std::int32_t timer_control;
    std::int32_t timer_data;
};

// The volume table: entry i is the card's 12-bit level for volume index i / 4.
extern const std::array<dword, 512> _gf1_volumes;

// The base port that an ULTRASND value names with its first three characters ("200" .. "290"),
// else `otherwise`.
dword ultrasnd_base_port(const char* ultrasnd, dword otherwise);

// Sample upload. The card carries 8 MB of memory; the loader keeps samples that would not fit off
// it.
inline constexpr dword GusDramSize = 8u << 20;

class Gf1Driver : public SongRecords {
public:
    explicit Gf1Driver(pc::Machine& machine) : SongRecords(machine) {
        Mastervolume.belong_to(cpu());
    }

    ULTRA_DATA _gf1_data{};
    Shared<dword> Mastervolume = 240;
    dword GusDramStart = 0;

    // Set-up and card memory.
    void Init_Gus(word port);
    void gf1_delay();
    void short_gf1_delay();
    std::uint8_t UltraPeekData(dword address);
    void UltraPokeData(dword address, std::uint8_t data);
    void speaker_on();
    void speaker_off();

    // Voice control.
    void UltraSetPanning(std::int32_t voice, std::int32_t data);
    void UltraStopVolume(std::int32_t voice);
    // Stops the voice itself (voice control 3, twice): a note that has nothing to play is silent.
    void UltraStopVoice(std::int32_t voice);
    void UltraSetLinearVolume(std::int32_t voice, std::int32_t index);
    // Sets the current volume to `from` and lets the card ramp it to `to` (12-bit levels up to
    // 0xFF0; the ramp's limits keep their upper 8 bits) at `rate`, the ramp-rate register: a step
    // of bits 0..5 levels every 1, 8, 64 or 512 card frames by bits 6..7. Equal levels set the
    // volume and leave the ramp stopped. `resting`: the voice's last ramp has surely ended at
    // `from`, so the volume stands there with the ramp stopped, and neither is written again.
    void UltraRampVolume(std::int32_t voice, word from, word to, std::uint8_t rate,
                         bool resting = false);
    void UltraSetDirectVolume(std::int32_t voice, std::int32_t index);
    void UltraSetFrequency(std::int32_t voice, dword speed_hz);
    std::uint8_t UltraPrimeVoice(std::int32_t voice, dword begin, dword start, dword end,
                                 std::uint8_t mode, word vol, word is_16);
    std::uint8_t UltraRestartVoice(std::int32_t voice, dword begin, dword start, dword end,
                                   std::uint8_t mode, word vol, word is_16);
    void stop_gus();

    // Sample upload: sampdata[inst][nr] into card memory from GusDramStart on.
    void mem_2_gus(std::uint8_t inst, std::uint8_t nr, dword length1, dword is_looped);

private:
    void select_dram_address(unsigned base, dword address);
    void select_card_voice(std::int32_t voice);
    void write_byte_register(std::uint8_t reg, std::uint8_t value);
    void write_word_register(std::uint8_t reg, word value);
    void write_address_pair(std::uint8_t high_reg, dword address);
    void write_voice_addresses(dword begin, dword start, dword end);
    void write_control_twice(std::uint8_t reg, std::uint8_t value);
};

} // namespace korvan
