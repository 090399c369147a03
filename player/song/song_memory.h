// Where every buffer of the song comes from: pattern data, instrument and sample headers, decoded
// samples. Buffers are zero-filled, so bytes that a short file did not supply are never leftover
// memory, and they stay until the process ends. Every buffer stays reachable from here, which is
// what lets tests and the fuzzer load song after song in one process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvan {

// A zero-filled buffer of `bytes` bytes, or nullptr when memory is exhausted (the caller raises
// its numbered error).
std::uint8_t* song_alloc(std::size_t bytes);

// Bytes handed out since the last release, and the requests refused since program start.
std::size_t song_memory_used();
std::size_t song_memory_refusals();
// Lets song_alloc fail once this many bytes are in use, as a machine with little memory would;
// 0 means no limit but the host's.
void set_song_memory_limit(std::size_t bytes);

// Back to program start: every buffer freed, the records zero, the module file closed. Only tests
// and the fuzzer call it; the player never frees anything.
void release_song();

} // namespace korvan
