// The song in memory. The leading fields of each record are the bytes of the matching block of the
// XM file, in file order: the loader reads the block straight over the record, so these records are
// byte-packed and little-endian. Fields after them are the player's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "player/types.h"

namespace korvan {

struct __attribute__((packed)) xmheader {
    char xm_id[17];
    char module_name[20];
    std::uint8_t One_a;
    char tracker_name[20];
    std::uint8_t version_number_lo;
    std::uint8_t version_number_hi;
    dword header_size;
    word song_length;
    word restart_position;
    word num_channels;
    word num_patterns;
    word num_instruments;
    word flags;
    word default_tempo;
    word default_bpm;
    std::uint8_t pat_table[256];
};

struct __attribute__((packed)) patterns {
    dword pattern_header_length;
    std::uint8_t packing_type;
    word number_of_rows;
    word packed_size;
    std::uint8_t* packed_data;
};

// The instrument's extra header; the file block continues the instrument record at offset 29.
struct __attribute__((packed)) inst_header {
    dword inst_hsize;
    std::uint8_t samp_numbers[96];
    word vol_envelope[24];
    word pan_envelope[24];
    std::uint8_t num_vol_points;
    std::uint8_t num_pan_points;
    std::uint8_t vol_sustain_p;
    std::uint8_t vol_loop_startp;
    std::uint8_t vol_loop_endp;
    std::uint8_t pan_sustain_p;
    std::uint8_t pan_loop_startp;
    std::uint8_t pan_loop_endp;
    std::uint8_t vol_type;
    std::uint8_t pan_type;
    std::uint8_t vib_type;
    std::uint8_t vib_sweep;
    std::uint8_t vib_depth;
    std::uint8_t vib_rate;
    word vol_fadeout;
    word reserved;
};

struct __attribute__((packed)) sample_header {
    dword sample_length;
    dword sample_loop_start;
    dword sample_loop_length;
    std::uint8_t volume;
    std::int8_t finetune;
    std::uint8_t type;
    std::uint8_t panning;
    std::uint8_t relative_note;
    std::uint8_t reserved;
    char sample_name[22];
    std::uint8_t* s_data;
    dword Gus_Start;
    std::uint8_t Is_16Bit;
    std::uint8_t Loop_Mode;
};

struct __attribute__((packed)) instruments {
    dword inst_size;
    char inst_name[22];
    std::uint8_t inst_type;
    word num_samples;
    inst_header* iheader;
    sample_header* sheader[16];
};

// Sizes of the file blocks.
inline constexpr std::size_t xm_song_header_bytes = 336;
inline constexpr std::size_t xm_pattern_header_bytes = 9;
inline constexpr std::size_t xm_instrument_header_bytes = 29;
inline constexpr std::size_t xm_inst_header_bytes = 214;
inline constexpr std::size_t xm_sample_header_bytes = 40;

static_assert(sizeof(xmheader) == xm_song_header_bytes);
static_assert(offsetof(xmheader, header_size) == 60 && offsetof(xmheader, pat_table) == 80);
static_assert(offsetof(patterns, packed_data) == xm_pattern_header_bytes);
static_assert(offsetof(instruments, iheader) == xm_instrument_header_bytes);
static_assert(sizeof(inst_header) == xm_inst_header_bytes);
static_assert(offsetof(inst_header, num_vol_points) == 225 - 29);
static_assert(offsetof(inst_header, vol_fadeout) == 239 - 29);
static_assert(offsetof(sample_header, s_data) == xm_sample_header_bytes);
static_assert(offsetof(sample_header, relative_note) == 16);

// Base size of every sample header buffer (each allocated 64 bytes longer).
inline constexpr word sheadersize = 51;
static_assert(sizeof(sample_header) <= sheadersize + 64, "a sample header must fit its buffer");

// The song in memory: what the loader fills and both replays and the song report read.
struct SongData {
    xmheader xmh{};
    patterns patts[256]{};
    instruments insts[128]{};
    // Decoded sample data, [instrument][sample]. Null for every sample that has no data on the
    // card: length 0, no sample header (inst_hsize 0), or too long for the card memory left. A
    // sample or a pattern cut short by the end of the file has its sample_length or packed_size
    // reduced to the bytes the file holds, so no reader runs past its buffer.
    std::uint8_t* sampdata[128][16]{};

    // The order position that `position` plays: past the end of the order list (the first 256
    // entries at most), the song's restart position, or 0 when that lies past the end too.
    word order_position_in_song(word position) const {
        const word length = std::min<word>(xmh.song_length, 256);
        if (position < length) return position;
        return xmh.restart_position < length ? xmh.restart_position : 0;
    }
};

} // namespace korvan
