#include "converter/readers/lzw.h"

#include <algorithm>

namespace brix {

PixelSink::PixelSink(std::uint8_t* pixels, std::size_t width, std::size_t height, bool interlaced)
    : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced), dst_(pixels) {
    // Without interlace the whole picture is one stretch of bytes.
    row_end_ = pixels + (interlaced ? width : width * height);
    if (width == 0 || height == 0) {
        row_end_ = dst_;
        done_ = true;
    }
}

bool PixelSink::next_row() {
    static constexpr std::size_t first_row[4] = {0, 4, 2, 1};
    static constexpr std::size_t row_step[4] = {8, 8, 4, 2};
    if (done_ || !interlaced_) {
        done_ = true;
        return false;
    }
    row_ += row_step[pass_];
    while (row_ >= height_) {
        if (++pass_ == 4) {
            done_ = true;
            return false;
        }
        row_ = first_row[pass_];
    }
    dst_ = pixels_ + row_ * width_;
    row_end_ = dst_ + width_;
    return true;
}

void PixelSink::put_slow(const std::uint8_t* values, std::size_t count) {
    while (count > 0) {
        if (dst_ == row_end_ && !next_row()) return;
        std::size_t n = std::min(count, static_cast<std::size_t>(row_end_ - dst_));
        std::memcpy(dst_, values, n);
        dst_ += n;
        values += n;
        count -= n;
    }
}

namespace {

constexpr int max_codes = 4096;

// Codes come out of the data sub-blocks, least significant bit first. A sub-block of size 0
// does not end the stream here: a stream without its end code reads on into what follows.
class CodeReader {
public:
    explicit CodeReader(ByteSource& in) : in_(in) {}

    // The next code of `size` bits, or -1 when the input ends first.
    int next(int size) {
        while (bits_ < size) {
            while (pos_ == end_)
                if (!next_block()) return -1;
            bit_buffer_ |= static_cast<std::uint32_t>(*pos_++) << bits_;
            bits_ += 8;
        }
        int code = static_cast<int>(bit_buffer_ & ((1u << size) - 1));
        bit_buffer_ >>= size;
        bits_ -= size;
        return code;
    }

private:
    bool next_block() {
        int size = in_.get();
        if (size < 0) return false;
        if (!in_.read_exact(block_, static_cast<std::size_t>(size))) return false;
        pos_ = block_;
        end_ = block_ + size;
        return true;
    }

    ByteSource& in_;
    std::uint8_t block_[255];
    const std::uint8_t* pos_ = block_;
    const std::uint8_t* end_ = block_;
    std::uint32_t bit_buffer_ = 0;
    int bits_ = 0;
};

} // namespace

LzwResult lzw_decode(ByteSource& in, PixelSink& out) {
    const int root_size = in.get();
    if (root_size < 2 || root_size > 9) return LzwResult::bad_root_size;

    // Entries never written read as prefix 0, suffix 0: a damaged stream that refers to them
    // gets zeros, the same on every run.
    std::uint16_t prefix[max_codes] = {};
    std::uint8_t suffix[max_codes] = {};
    // A string is gathered from its last pixel back to its first, from the top of the stack down.
    std::uint8_t stack[max_codes];
    std::uint8_t* const stack_top = stack + max_codes;

    const int clear_code = 1 << root_size;
    const int end_code = clear_code + 1;
    const int first_free = clear_code + 2;
    int code_size = root_size + 1;
    int next_free = first_free;
    int size_limit = 1 << code_size;
    // Deliberate: a stream that does not begin with a clear code makes an entry (prefix 0) from
    // its very first code, where the usual decoders make none.
    int old_code = 0;
    std::uint8_t first_char = 0;
    CodeReader codes(in);

    for (;;) {
        int c = codes.next(code_size);
        if (c < 0) return LzwResult::truncated;
        if (c == end_code) return LzwResult::ok;
        if (c == clear_code) {
            code_size = root_size + 1;
            next_free = first_free;
            size_limit = 1 << code_size;
            do {
                c = codes.next(code_size);
                if (c < 0) return LzwResult::truncated;
            } while (c == clear_code);
            if (c == end_code) return LzwResult::ok;
            if (c >= next_free) c = 0; // no string can stand there yet
            old_code = c;
            first_char = static_cast<std::uint8_t>(c);
            out.put(first_char);
            continue;
        }

        std::uint8_t* sp = stack_top;
        int code = c;
        if (c >= next_free) {
            // Not in the table yet: the previous string followed by its own first pixel.
            *--sp = first_char;
            code = old_code;
        }
        while (code >= first_free) {
            if (sp == stack) return LzwResult::broken_chain;
            *--sp = suffix[code];
            code = prefix[code];
        }
        if (sp == stack) return LzwResult::broken_chain;
        *--sp = static_cast<std::uint8_t>(code);

        if (next_free < size_limit) {
            suffix[next_free] = static_cast<std::uint8_t>(code);
            first_char = static_cast<std::uint8_t>(code);
            prefix[next_free] = static_cast<std::uint16_t>(old_code);
            ++next_free;
            old_code = c;
        }
        if (next_free == size_limit && code_size < 12) {
            size_limit <<= 1;
            ++code_size;
        }
        out.put(sp, static_cast<std::size_t>(stack_top - sp));
    }
}

} // namespace brix
