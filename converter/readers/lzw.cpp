#include "converter/readers/lzw.h"

#include <algorithm>
#include <bit>
#include <limits>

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

// Reads one data sub-block into `block`: its size (0 to 255), or -1 when the input ends first.
int read_sub_block(ByteSource& in, std::uint8_t* block) {
    int size = in.get();
    if (size < 0 || !in.read_exact(block, static_cast<std::size_t>(size))) return -1;
    return size;
}

} // namespace

// The decoder keeps its state in local variables, so the compiler can hold it in registers
// while pixels are written. Codes come out of the data sub-blocks, least significant bit first;
// a sub-block of size 0 does not end the stream, so a stream without its end code reads on into
// what follows.
LzwResult lzw_decode(ByteSource& in, PixelSink& out) {
    const int root_size = in.get();
    if (root_size < 2 || root_size > 9) return LzwResult::bad_root_size;

    // Entries never written read as prefix 0, suffix 0: a damaged stream that refers to them
    // gets zeros, the same on every run.
    std::uint16_t prefix[max_codes] = {};
    std::uint8_t suffix[max_codes] = {};
    // The length of each entry's string, kept while every entry's prefix is an older entry.
    std::uint16_t length[max_codes] = {};
    // The general path gathers a string from its last pixel back to its first, from the top of
    // this stack down.
    std::uint8_t stack[max_codes];
    std::uint8_t* const stack_top = stack + max_codes;

    const int clear_code = 1 << root_size;
    const int end_code = clear_code + 1;
    const int first_free = clear_code + 2;
    for (int i = 0; i < first_free; ++i) length[i] = 1;
    int code_size = root_size + 1;
    int next_free = first_free;
    int size_limit = 1 << code_size;
    int old_code = 0;
    std::uint8_t first_char = 0;
    // The first code of the stream, like the first after a clear code, stands alone: it makes no
    // table entry, since there is no previous string to extend.
    bool after_clear = true;
    // Until a code points past the next free entry, every prefix chain runs down to a root and
    // the kept lengths are exact; strings are then written straight into the picture.
    bool lengths_exact = true;

    std::uint8_t block[255];
    const std::uint8_t* pos = block;
    const std::uint8_t* end = block;
    std::uint64_t bit_buffer = 0;
    int bits = 0;
    std::uint8_t* dst = out.cursor();
    std::uint8_t* row_end = out.row_end();

    // The next code, or -1 when the input ends first. With eight bytes left in the sub-block
    // they are taken in one load: the bytes beyond those counted land where they will be put
    // again later, and putting the same bits twice changes nothing.
    auto next_code = [&]() -> int {
        if (bits < code_size) {
            if (end - pos >= 8) {
                std::uint64_t word;
                std::memcpy(&word, pos, sizeof word);
                if constexpr (std::endian::native == std::endian::big) {
                    word = 0; // the bytes in their order of significance
                    for (int i = 7; i >= 0; --i) word = word << 8 | pos[i];
                }
                bit_buffer |= word << bits;
                pos += (63 - bits) >> 3;
                bits |= 56;
            } else {
                while (bits < code_size) {
                    if (pos == end) {
                        int size = read_sub_block(in, block);
                        if (size < 0) return -1;
                        pos = block;
                        end = block + size;
                        continue;
                    }
                    bit_buffer |= static_cast<std::uint64_t>(*pos++) << bits;
                    bits += 8;
                }
            }
        }
        int code = static_cast<int>(bit_buffer & ((1u << code_size) - 1));
        bit_buffer >>= code_size;
        bits -= code_size;
        return code;
    };
    // Pixels that do not fit the current row go through the sink, which finds the next row.
    auto put_through_sink = [&](const std::uint8_t* values, std::size_t count) {
        out.set_cursor(dst);
        out.put(values, count);
        dst = out.cursor();
        row_end = out.row_end();
    };

    for (;;) {
        int c = next_code();
        if (c < 0) return LzwResult::truncated;
        if (c == end_code) break;
        if (c == clear_code) {
            code_size = root_size + 1;
            next_free = first_free;
            size_limit = 1 << code_size;
            lengths_exact = true;
            after_clear = true;
            continue;
        }
        if (after_clear) {
            after_clear = false;
            if (c >= next_free) c = 0; // no string can stand there yet
            old_code = c;
            first_char = static_cast<std::uint8_t>(c);
            if (dst != row_end)
                *dst++ = first_char;
            else
                put_through_sink(&first_char, 1);
            continue;
        }

        int code; // ends as the first pixel of the string
        if (c > next_free) lengths_exact = false;
        std::size_t count =
            lengths_exact
                ? static_cast<std::size_t>(c < next_free ? length[c] : length[old_code] + 1)
                : std::numeric_limits<std::size_t>::max();
        if (count <= static_cast<std::size_t>(row_end - dst)) {
            // The string fits the row: written from its last pixel back to its first.
            std::uint8_t* p = dst + count - 1;
            code = c;
            if (c >= next_free) {
                *p-- = first_char;
                code = old_code;
            }
            while (code >= first_free) {
                *p-- = suffix[code];
                code = prefix[code];
            }
            *p = static_cast<std::uint8_t>(code);
            dst += count;
        } else {
            std::uint8_t* sp = stack_top;
            code = c;
            if (c >= next_free) {
                // Not in the table yet (or past it, in a damaged stream): the previous string
                // followed by its own first pixel.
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
            put_through_sink(sp, static_cast<std::size_t>(stack_top - sp));
        }

        if (next_free < size_limit) {
            suffix[next_free] = static_cast<std::uint8_t>(code);
            first_char = static_cast<std::uint8_t>(code);
            prefix[next_free] = static_cast<std::uint16_t>(old_code);
            length[next_free] = static_cast<std::uint16_t>(length[old_code] + 1);
            ++next_free;
            old_code = c;
        }
        if (next_free == size_limit && code_size < 12) {
            size_limit <<= 1;
            ++code_size;
        }
    }
    out.set_cursor(dst);
    return LzwResult::ok;
}

} // namespace brix
