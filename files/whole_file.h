// Reading a whole file once, from its start to its end, whatever it is: a regular file, a FIFO,
// standard input as /dev/stdin, a process substitution. Nothing is read twice and nothing seeks,
// so an input that can be read only once is read as a file is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace files {

struct WholeFile {
    std::vector<std::uint8_t> bytes;
    bool cut = false; // the file went on past the limit, which `bytes` holds
};

// Reads the file at `path`, but no more than `limit` bytes (an endless device ends there). False,
// with errno set, when it cannot be opened or a read fails.
bool read_whole_file(const char* path, std::size_t limit, WholeFile* file);

} // namespace files
