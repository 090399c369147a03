// Output files that appear whole or not at all: each is written under a temporary name beside
// its target and renamed into place only when every output of the run has been written, so a
// failure leaves no half-written or stale-looking file behind. A target that is a device or a
// pipe (no file to replace) is written directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brix {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for `target`; false when it cannot be created.
    bool create(const char* target);
    // Writes the bytes and closes the file; false when not all of them reached it.
    bool write_and_close(const std::uint8_t* data, std::size_t size);
    // Renames the written file to its target; false when that fails.
    bool commit();
    // Removes what was written (nothing when already committed).
    void discard();

private:
    std::string target_;
    std::string temporary_; // empty when written directly
    int fd_ = -1;
    bool pending_ = false;
};

// Removes every output of the run not yet committed; for the paths that end the program early.
void discard_pending_outputs();

} // namespace brix
