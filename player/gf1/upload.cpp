// Samples into card memory, byte by byte through the memory data port.
#include "pc/dos.h"
#include "player/gf1/gus.h"
#include "player/song/xm_records.h"

namespace korvan {

namespace {
// Bytes behind every sample: a copy of the loop's start, so that the card's interpolation past the
// loop end finds the right neighbour.
constexpr dword loop_copy_bytes = 16;
} // namespace

void Gf1Driver::mem_2_gus(std::uint8_t inst, std::uint8_t nr, dword length1, dword is_looped) {
    const std::uint8_t* data = sampdata[inst & 127][nr & 15];
    const unsigned base = _gf1_data.base_port;
    const dword loop_address = GusDramStart + is_looped;

    dword address = GusDramStart;
    dos.disable_interrupts();
    {
        dos::OutputRun run(dos);
        for (dword k = 0; k < length1; ++k, ++address) {
            // The card does not advance its memory address on its own: both halves for every byte.
            run.outp(base + gf1_port::register_select, gf1_reg::dram_address_low);
            run.outpw(base + gf1_port::data_low, static_cast<word>(address));
            run.outp(base + gf1_port::register_select, gf1_reg::dram_address_high);
            run.outp(base + gf1_port::data_high, static_cast<std::uint8_t>(address >> 16));
            run.outp(base + gf1_port::dram_data, data[k]);
        }
    }
    dos.enable_interrupts();
    GusDramStart = address;

    for (dword k = 0; k < loop_copy_bytes; ++k) {
        // Byte by byte, each read just before it is written: a loop that starts fewer than 16
        // bytes before the end repeats bytes this copy has just written.
        std::uint8_t byte = is_looped != 0 ? UltraPeekData(loop_address + k) : 0;
        UltraPokeData(GusDramStart, byte);
        ++GusDramStart;
    }
    GusDramStart = (GusDramStart & ~dword{31}) + 32;
}

} // namespace korvan
