// The card driver: set-up, card-memory access, voice control and sample upload.
#pragma once

#include <array>
#include <cstdint>

#include "player/types.h"

namespace korvan {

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

extern ULTRA_DATA _gf1_data;

// Set-up and card memory.
void Init_Gus(word port);
void gf1_delay();
void short_gf1_delay();
std::uint8_t UltraPeekData(dword address);
void UltraPokeData(dword address, std::uint8_t data);
void speaker_on();
void speaker_off();

// Voice control.
extern const std::array<dword, 512> _gf1_volumes;
extern Shared<dword> Mastervolume;
void UltraSetPanning(std::int32_t voice, std::int32_t data);
void UltraStopVolume(std::int32_t voice);
// Stops the voice itself (voice control 3, twice): a note that has nothing to play is silent.
void UltraStopVoice(std::int32_t voice);
void UltraSetLinearVolume(std::int32_t voice, std::int32_t index);
void UltraSetDirectVolume(std::int32_t voice, std::int32_t index);
void UltraSetFrequency(std::int32_t voice, dword speed_khz);
std::uint8_t UltraPrimeVoice(std::int32_t voice, dword begin, dword start, dword end,
                             std::uint8_t mode, word vol, word is_16);
std::uint8_t UltraRestartVoice(std::int32_t voice, dword begin, dword start, dword end,
                               std::uint8_t mode, word vol, word is_16);
void stop_gus();

// Sample upload. The card carries 8 MB of memory; the loader keeps samples that would not fit off
// it.
inline constexpr dword GusDramSize = 8u << 20;
extern dword GusDramStart;
void mem_2_gus(std::uint8_t inst, std::uint8_t nr, dword length1, dword is_looped);

} // namespace korvan
