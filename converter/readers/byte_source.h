// The input every reader takes its bytes from: a file opened for reading, or a block of memory
// (tests, fuzzing). Reads past the end never touch memory: they report how much was there. An
// input that cannot seek (a pipe, standard input, a device) is read once: what has been read of
// it is kept, so that it can be gone over again from any point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace brix {

class ByteSource {
public:
    // An unopened source: `is_open` is false and every read finds the end.
    ByteSource() = default;
    // Reads `size` bytes of memory that the caller keeps alive while the source is used.
    ByteSource(const std::uint8_t* data, std::size_t size);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Opens the file in mode "rb"; the source reports `is_open` false when that failed.
    static std::unique_ptr<ByteSource> open_file(const char* name);

    bool is_open() const { return is_open_; }

    // The next byte, or -1 at the end of the input.
    int get() {
        if (cur_ != end_) return *cur_++;
        return refill_and_get();
    }
    // Copies up to `count` bytes into `dst`; gives how many there were.
    std::size_t read(std::uint8_t* dst, std::size_t count);
    bool read_exact(std::uint8_t* dst, std::size_t count) { return read(dst, count) == count; }
    // Moves the read position forward; going past the end leaves it at the end. Gives how many
    // bytes were passed over.
    std::uint64_t skip(std::uint64_t count);

    std::uint64_t position() const {
        return buffer_offset_ + static_cast<std::uint64_t>(cur_ - begin_);
    }
    // The size of the input; unknown (the largest number) for a pipe or a device.
    std::uint64_t size() const { return size_; }
    bool size_known() const;
    std::uint64_t remaining() const { return size_ > position() ? size_ - position() : 0; }
    // Moves the read position to `offset` (at most the size).
    void seek(std::uint64_t offset);

private:
    int refill_and_get();
    bool refill();
    bool keep_more();

    std::FILE* file_ = nullptr;
    bool is_open_ = false;
    std::unique_ptr<std::uint8_t[]> buffer_;
    const std::uint8_t* begin_ = nullptr; // the bytes now at hand, from file offset buffer_offset_
    const std::uint8_t* cur_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t buffer_offset_ = 0;
    std::uint64_t size_ = 0;
    bool keeps_all_ = false;         // an input that cannot seek: every byte read is kept
    std::vector<std::uint8_t> kept_; // ... here, from the first on
};

} // namespace brix
