#include "converter/readers/lzw.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace brix {

PixelSink::PixelSink(std::uint8_t* pixels, std::size_t width, std::size_t height, bool interlaced,
                     bool blank)
    : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced), dst_(pixels),
      blank_(blank) {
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

// What the quick path keeps of an entry's string, in one word: where it was first written (from
// the first pixel of the picture; it is copied from there) and its length.
class Entry {
public:
    static std::uint64_t pack(std::size_t start, std::size_t length) {
        return std::uint64_t{start} << 16 | (length & 0xFFFF);
    }
    static std::size_t start(std::uint64_t word) { return word >> 16; }
    static std::size_t length(std::uint64_t word) { return word & 0xFFFF; }
};

std::uint64_t load8(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = 0; // the bytes in their order of significance
        for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
    }
    return word;
}

void store8(std::uint8_t* p, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < 8; ++i, word >>= 8) p[i] = static_cast<std::uint8_t>(word);
    } else {
        std::memcpy(p, &word, sizeof word);
    }
}

// Copies a string of more than eight pixels from earlier in the picture, eight bytes at a time,
// the last eight ending exactly at its end. The string may end one byte into its copy (a code
// that repeats the previous string and its first pixel): that byte is written by the first eight
// before the last eight read it.
void copy_earlier(std::uint8_t* dst, const std::uint8_t* src, std::size_t count) {
    for (std::size_t i = 0; i + 8 < count; i += 8) std::memcpy(dst + i, src + i, 8);
    std::uint64_t last;
    std::memcpy(&last, src + count - 8, 8);
    std::memcpy(dst + count - 8, &last, 8);
}

} // namespace

// The decoder keeps its state in local variables, so the compiler can hold it in registers
// while pixels are written. Codes come out of the data sub-blocks, least significant bit first;
// a sub-block of size 0 does not end the stream, so a stream without its end code reads on into
// what follows.
LzwResult lzw_decode(ByteSource& in, PixelSink& out) {
    const int root_size = in.get();
    if (root_size < 2 || root_size > 9) return LzwResult::bad_root_size;

    // Each entry's string: the entry it extends and the pixel it adds, and its place and length.
    // Entries never written read as prefix 0 and suffix 0: a damaged stream that refers to them
    // gets zeros, the same on every run.
    std::uint16_t prefix[max_codes] = {};
    std::uint8_t suffix[max_codes] = {};
    std::uint64_t table[max_codes] = {};
    // The general path gathers a string from its last pixel back to its first, from the top of
    // this stack down.
    std::uint8_t stack[max_codes];
    std::uint8_t* const stack_top = stack + max_codes;

    const int clear_code = 1 << root_size;
    const int end_code = clear_code + 1;
    const int first_free = clear_code + 2;
    for (int i = 0; i < first_free; ++i) table[i] = Entry::pack(0, 1);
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
    std::uint8_t* const origin = dst;
    const std::uint8_t* prev_dst = dst; // where the previous code's string was written
    // A blank picture of one stretch (small enough for 32-bit positions) is written by the
    // quick path below, up to the room for four longest strings and eight bytes more before its
    // end.
    const std::size_t quick_margin = 4 * max_codes + 8;
    std::uint8_t* const quick_end =
        out.blank() && out.contiguous() &&
                row_end - origin > static_cast<std::ptrdiff_t>(quick_margin) &&
                static_cast<std::uint64_t>(row_end - origin) <= UINT32_MAX
            ? row_end - quick_margin
            : origin;

    // The next code, or -1 when the input ends first. With eight bytes left in the sub-block
    // they are taken in one load: the bytes beyond those counted land where they will be put
    // again later, and putting the same bits twice changes nothing.
    auto next_code = [&]() -> int {
        if (bits < code_size) {
            if (end - pos >= 8) {
                bit_buffer |= load8(pos) << bits;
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
        if (dst < quick_end && lengths_exact && !after_clear) {
            // The quick path, for the bulk of a picture: codes whose strings the table holds,
            // each copied from where it was first written; a string of up to eight pixels as
            // eight bytes at once, the bytes past it landing where the next strings go. Any
            // other code is left in the bit buffer for the general path.
            auto mask = static_cast<std::size_t>(size_limit - 1);
            const auto clear = static_cast<std::size_t>(clear_code);
            auto free_entry = static_cast<std::size_t>(next_free);
            // The entry the next code makes: the previous string and the next one's first pixel.
            std::uint64_t made = Entry::pack(static_cast<std::size_t>(prev_dst - origin),
                                             Entry::length(table[old_code]) + 1);
            auto made_prefix = static_cast<std::size_t>(old_code);
            auto at = static_cast<std::size_t>(dst - origin);
            const auto quick_at = static_cast<std::size_t>(quick_end - origin);
            // One code; false when it is left for the general path. Inlined by force: GCC at
            // -O2 (RelWithDebInfo, the build that is installed) keeps it a call, which holds the
            // decoder's state in memory and halves its speed.
            auto step = [&]() __attribute__((always_inline)) {
                const std::size_t c = bit_buffer & mask;
                // The entry for the previous string and this one's first pixel, and on.
                auto advance = [&](std::uint8_t first, std::size_t count) {
                    bit_buffer >>= code_size;
                    bits -= code_size;
                    if (free_entry < max_codes) {
                        table[free_entry] = made;
                        prefix[free_entry] = static_cast<std::uint16_t>(made_prefix);
                        suffix[free_entry] = first;
                        // The code width grows when the next entry needs it, up to 12 bits.
                        if (++free_entry > mask && code_size < 12) {
                            ++code_size;
                            mask = mask << 1 | 1;
                        }
                        made = Entry::pack(at, count + 1);
                        made_prefix = c;
                    }
                    at += count;
                };
                if (c < clear) {
                    // A root: its own pixel.
                    origin[at] = static_cast<std::uint8_t>(c);
                    advance(static_cast<std::uint8_t>(c), 1);
                    return true;
                }
                // The clear and end codes, and codes past the table, are the general path's.
                if (c - clear < 2 || c > free_entry) return false;
                // A code equal to the next free entry is the entry it makes itself: the
                // previous string and its own first pixel.
                const bool known = c < free_entry;
                const std::uint64_t entry = known ? table[c] : made;
                const std::uint8_t* src = origin + Entry::start(entry);
                const std::size_t count = Entry::length(entry);
                const std::uint8_t first = *src;
                if (count > 8) {
                    copy_earlier(origin + at, src, count);
                } else {
                    std::uint64_t word = load8(src);
                    if (!known) {
                        // The last pixel is the first; the load saw what was there before.
                        const std::size_t last = 8 * (count - 1);
                        word = (word & ((std::uint64_t{1} << last) - 1)) | std::uint64_t{first}
                                                                               << last;
                    }
                    store8(origin + at, word);
                }
                advance(first, count);
                return true;
            };
            while (at < quick_at) {
                if (end - pos >= 8) {
                    // At least 56 bits: four codes without looking again.
                    bit_buffer |= load8(pos) << bits;
                    pos += (63 - bits) >> 3;
                    bits |= 56;
                    if (!step() || !step() || !step() || !step()) break;
                } else {
                    // The end of the sub-block: a byte at a time, the next one is read by the
                    // general path when its bits are needed.
                    while (bits < code_size && pos != end) {
                        bit_buffer |= static_cast<std::uint64_t>(*pos++) << bits;
                        bits += 8;
                    }
                    if (bits < code_size || !step()) break;
                }
            }
            dst = origin + at;
            // The bytes past the last string are 0 again, as in the blank picture.
            std::memset(dst, 0, 8);
            next_free = static_cast<int>(free_entry);
            size_limit = static_cast<int>(mask + 1);
            old_code = static_cast<int>(made_prefix);
            prev_dst = origin + Entry::start(made);
            first_char = *prev_dst;
        }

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
            prev_dst = dst;
            if (dst != row_end)
                *dst++ = first_char;
            else
                put_through_sink(&first_char, 1);
            continue;
        }

        int code; // ends as the first pixel of the string
        std::uint8_t* const this_dst = dst;
        if (c > next_free) lengths_exact = false;
        std::size_t count = !lengths_exact  ? std::numeric_limits<std::size_t>::max()
                            : c < next_free ? Entry::length(table[c])
                                            : Entry::length(table[old_code]) + 1;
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
            table[next_free] = Entry::pack(static_cast<std::size_t>(prev_dst - origin),
                                           Entry::length(table[old_code]) + 1);
            prefix[next_free] = static_cast<std::uint16_t>(old_code);
            suffix[next_free] = static_cast<std::uint8_t>(code);
            first_char = static_cast<std::uint8_t>(code);
            ++next_free;
            old_code = c;
        }
        if (next_free == size_limit && code_size < 12) {
            size_limit <<= 1;
            ++code_size;
        }
        prev_dst = this_dst;
    }
    out.set_cursor(dst);
    return LzwResult::ok;
}

} // namespace brix
