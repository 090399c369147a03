// Where every buffer of the song comes from: pattern data, instrument and sample headers, decoded
// samples. Buffers are zero-filled, so bytes that a short file did not supply are never leftover
// memory, and they stay until the song's memory goes: when the player does, or when a test or the
// fuzzer starts again with release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvan {

class SongMemory {
public:
    SongMemory() = default;
    ~SongMemory() { release(); }
    SongMemory(const SongMemory&) = delete;
    SongMemory& operator=(const SongMemory&) = delete;

    // A zero-filled buffer of `bytes` bytes, or nullptr when memory is exhausted (the caller
    // raises its numbered error).
    std::uint8_t* alloc(std::size_t bytes);

    // Bytes handed out since the last release, and the requests refused since the start.
    std::size_t used() const { return used_; }
    std::size_t refusals() const { return refusals_; }
    // Lets alloc fail once this many bytes are in use, as a machine with little memory would; 0
    // means no limit but the host's.
    void set_limit(std::size_t bytes) { limit_ = bytes; }

    // Every buffer freed.
    void release();

private:
    struct Block {
        std::uint8_t* start;
        std::size_t size;
    };
    bool add_block(std::size_t bytes);
    std::uint8_t* refuse();

    std::vector<Block> blocks_;
    std::size_t block_used_ = 0;
    std::size_t used_ = 0;
    std::size_t limit_ = 0;
    std::size_t refusals_ = 0;
};

} // namespace korvan
