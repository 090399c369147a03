// The LZW decoder of GIF image data: a minimum code size byte, then data sub-blocks carrying
// variable-length codes (up to 12 bits, least significant bit first) up to the end code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "converter/readers/byte_source.h"

namespace brix {

// Where decoded pixels go. Rows are `width` bytes; an interlaced image delivers its rows in the
// order of the four interlace passes, and each one is put in its place in the picture. Pixels
// beyond the last row are dropped. A `blank` picture is all 0 to begin with (a fresh zeroed
// buffer): the decoder may then write eight bytes at a time whose bytes past the pixels are 0.
class PixelSink {
public:
    PixelSink(std::uint8_t* pixels, std::size_t width, std::size_t height, bool interlaced,
              bool blank = false);

    void put(std::uint8_t value) {
        if (dst_ != row_end_)
            *dst_++ = value;
        else
            put_slow(&value, 1);
    }
    void put(const std::uint8_t* values, std::size_t count) {
        if (static_cast<std::size_t>(row_end_ - dst_) >= count) {
            std::memcpy(dst_, values, count);
            dst_ += count;
        } else {
            put_slow(values, count);
        }
    }

    // The free stretch of the current row, for a writer that fills it directly: pixels go to
    // cursor() up to row_end(), and set_cursor() tells how far it got.
    std::uint8_t* cursor() const { return dst_; }
    std::uint8_t* row_end() const { return row_end_; }
    void set_cursor(std::uint8_t* cursor) { dst_ = cursor; }
    // Whether the picture is one stretch of bytes (rows in their order), and blank.
    bool contiguous() const { return !interlaced_; }
    bool blank() const { return blank_; }

private:
    void put_slow(const std::uint8_t* values, std::size_t count);
    bool next_row();

    std::uint8_t* pixels_;
    std::size_t width_;
    std::size_t height_;
    bool interlaced_;
    int pass_ = 0;
    std::size_t row_ = 0;
    std::uint8_t* dst_;
    std::uint8_t* row_end_;
    bool done_ = false;
    bool blank_;
};

enum class LzwResult {
    ok,            // the end code was reached
    bad_root_size, // the minimum code size is missing or outside 2 to 9
    truncated,     // the input ended before the end code
    broken_chain,  // a table entry leads through more than 4096 entries (a loop)
};

// Decodes one image's data into `out`. A fresh table for every call, so a damaged stream always
// decodes the same way. On success the input stands right after the sub-block that held the end
// code.
LzwResult lzw_decode(ByteSource& in, PixelSink& out);

} // namespace brix
