// Reading an XM file into the song records, uploading every sample to the card on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/replay/channel.h"
#include "player/types.h"

namespace korvan {

// XM sample data hold each value as the difference from the one before; these decode in place.
// `length` counts bytes in both; an odd byte behind the last 16-bit value stays as it is.
void convert_sample(std::int8_t* s, dword length);
void convert_sample16(std::int16_t* s, dword length);

// The most of a module file that is read: beyond it the song counts as ending early.
inline constexpr std::size_t largest_module = std::size_t{256} << 20;

class XmLoader : public PlaybackState {
public:
    using PlaybackState::PlaybackState;

    // Reads the whole file once, from its start to its end (a pipe serves as well as a file), then
    // loads it as load_module_bytes does. A name that cannot be opened or read (a directory) is
    // error 1.
    void load_module(const char* modulename);
    // Loads a module from its bytes in one forward pass, shows its progress in the status row,
    // uploads each sample as soon as it is decoded, and selects the first pattern of the order
    // list. Any failure leaves through korerror: bytes that do not begin with
    // "Extended Module: " in any case (error 5), no memory (errors 2 to 4).
    void load_module_bytes(const std::uint8_t* bytes, std::size_t size);

    // After loading: true when the file ended before a block that it announces. Such a song is
    // damaged; it was loaded as far as it goes, and what it lacks was read as nothing.
    bool module_ended_early() const { return ended_early; }

private:
    // The module's bytes while it loads, and the position in them.
    const std::uint8_t* file = nullptr;
    std::uint64_t file_size = 0;
    std::uint64_t file_pos = 0;
    // Set when a block the file announces runs past its end.
    bool ended_early = false;

    void show(const char* format, int number = 0);
    std::uint64_t position() const { return file_pos; }
    std::uint64_t bytes_left() const;
    std::uint64_t within_file(std::uint64_t n);
    std::size_t read_bytes(void* to, std::uint64_t n);
    void seek_to(std::uint64_t at);
    void skip_bytes(std::uint64_t n);
    std::uint8_t* read_block(std::uint64_t stated, std::size_t at_least, int error,
                             std::uint64_t& got);
    void check_signature();
    void read_song_header();
    void read_pattern(std::size_t n);
    inst_header* read_extra_header(std::uint64_t stated, bool kept, inst_header& dropped);
    sample_header* read_sample_header(dword hsize, std::uint8_t* buffer);
    void read_sample_data(std::size_t n, std::size_t j, sample_header& h);
    void read_instrument(std::size_t n);
};

} // namespace korvan
