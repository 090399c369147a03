// Writes the machine's sound as a WAV stream: 16-bit stereo PCM, little-endian, with the usual
// 44-byte header, onto a file descriptor that may be a file or a pipe.
//
// On a file the header's sizes are put right when the stream is finished. A pipe cannot go back:
// there the sizes are written first, exact when the length is known in advance, else as the size
// that sound tools take for "unspecified" and read until the stream ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/pcm16.h"

namespace pc::host {

class WavWriter {
public:
    // `name` is for messages. Writes the header.
    bool open(int fd, std::string name, unsigned rate, std::optional<std::uint64_t> frames,
              std::string* error);
    bool write(const float* frames, std::size_t count, std::string* error);
    // Puts the sizes in the header where the descriptor can seek. Does not close it.
    bool finish(std::string* error);

    // The most sound a WAV file can hold: its sizes are 32-bit.
    static constexpr std::uint64_t max_data_bytes = 0xFFFFFFFFu - 36u - 3u;
    // The data size a stream of unknown length states.
    static constexpr std::uint64_t unspecified_data_bytes = 0x7FFFF000u;

private:
    bool put(const void* bytes, std::size_t count, std::string* error);
    bool failed(std::string* error);
    std::vector<std::uint8_t> header(std::uint64_t data_bytes) const;

    int fd_ = -1;
    std::string name_;
    unsigned rate_ = 0;
    bool seekable_ = false;
    std::uint64_t data_bytes_ = 0;
    std::vector<std::int16_t> converted_;
};

} // namespace pc::host
