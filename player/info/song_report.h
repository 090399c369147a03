// What `korvan SONG.XM --info` tells of a loaded song: what it is (title, channels, patterns,
// instruments, samples), how long it plays as written, the card memory it needs, its frequency
// table, and what of it the default replay does not play as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/info/song_features.h"

namespace korvan::info {

struct SongReport {
    std::string module; // the name it was loaded by, for the hint to --full
    std::string title;
    std::string tracker;
    int channels = 0;
    int patterns = 0;
    int song_length = 0;
    int restart = 0;
    int instruments = 0;
    int samples = 0; // samples with data
    int samples_16_bit = 0;
    int speed = 0;
    int bpm = 0;
    WalkResult length;
    std::uint64_t card_bytes = 0; // from address 0 to the end of the last sample's loop copy
    bool linear_table = true;
    std::vector<Finding> findings;
};

// Card memory sizes of the time.
inline constexpr std::uint64_t card_sizes[] = {256u << 10, 512u << 10, 1u << 20};

// The card memory that samples of these lengths take, in load order: each from a multiple of 32,
// with 16 bytes behind it.
std::uint64_t card_memory_for(const std::vector<std::uint32_t>& sample_lengths);
// "244 bytes, fits 256 KB, 512 KB and 1 MB cards", as the report says it.
std::string card_memory_text(std::uint64_t bytes);
// A song time as minutes and seconds to the nearest tenth: "3:07.5".
std::string minutes_and_seconds(double seconds);

// The report of the song in the song records.
SongReport report_loaded_song(const SongData& song);

// The report as the lines that --info prints.
std::vector<std::string> report_lines(const SongReport& report);

} // namespace korvan::info
