// The song's records and the memory they live in, on the player's program: what the loader fills,
// with the placeholders laid before a file is read (instrument_table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/app/dos_program.h"
#include "player/song/song_memory.h"
#include "player/song/xm_records.h"

namespace korvan {

class SongRecords : public DosProgram, public SongData {
public:
    using DosProgram::DosProgram;

    SongMemory memory;
    // A zero-filled buffer of the song, or nullptr when memory is exhausted.
    std::uint8_t* song_alloc(std::size_t bytes) { return memory.alloc(bytes); }

    // 256 patterns of one empty row and 128 instruments named "empty" without samples or
    // envelopes, each with its own buffer.
    void Init_Instruments();

    const SongData& song_data() const { return *this; }
};

} // namespace korvan
