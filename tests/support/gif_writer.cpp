// A GIF writer of our own: an LZW encoder that follows the decoder's code widths exactly, and
// the blocks around it.
#include <unordered_map>

#include "support/image_files.h"

namespace testing_support {

void CodePacker::put(int code, int width) {
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
        bytes_.push_back(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        count_ -= 8;
    }
}

Bytes CodePacker::finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    count_ = 0;
    return std::move(bytes_);
}

Bytes sub_blocks(const Bytes& data, std::size_t block_size) {
    Bytes out;
    for (std::size_t at = 0; at < data.size(); at += block_size) {
        std::size_t n = std::min(block_size, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

Bytes lzw_encode(const Bytes& pixels, int root_size, const LzwOptions& options) {
    const int clear_code = 1 << root_size;
    const int end_code = clear_code + 1;
    const int first_free = clear_code + 2;
    CodePacker packer;
    std::unordered_map<std::uint32_t, int> table;
    int next = first_free; // the encoder's next entry
    // The decoder's view: its code width and the entries it has made.
    int width = root_size + 1;
    int decoder_next = first_free;
    // The first code of the stream and the first after a clear code make no entry.
    bool first_after_clear = true;

    auto emit = [&](int code) {
        packer.put(code, width);
        if (code == clear_code) {
            width = root_size + 1;
            decoder_next = first_free;
            first_after_clear = true;
            return;
        }
        if (!first_after_clear && decoder_next < (1 << width)) ++decoder_next;
        first_after_clear = false;
        if (decoder_next == (1 << width) && width < 12) ++width;
    };
    auto reset = [&] {
        table.clear();
        next = first_free;
    };

    if (options.start_with_clear) emit(clear_code);
    if (!pixels.empty()) {
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixels[i];
            auto found = table.find(key);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            emit(prefix);
            if (next < 4096) {
                table.emplace(key, next++);
            } else if (options.clear_when_full) {
                emit(clear_code);
                reset();
            }
            prefix = pixels[i];
        }
        emit(prefix);
    }
    if (options.end_code) emit(end_code);
    return packer.finish();
}

namespace {

void put16(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_table(Bytes& out, const Bytes& colours, int bits) {
    Bytes table = colours;
    table.resize(static_cast<std::size_t>(3) << bits, 0);
    out.insert(out.end(), table.begin(), table.end());
}

// The rows in the order of the four interlace passes.
Bytes interlace(const Picture& picture) {
    Bytes out;
    static constexpr int first[4] = {0, 4, 2, 1};
    static constexpr int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = first[pass]; y < picture.height; y += step[pass])
            out.insert(out.end(), picture.pixels.begin() + y * picture.width,
                       picture.pixels.begin() + (y + 1) * picture.width);
    return out;
}

} // namespace

Bytes gif_image_descriptor(int width, int height, std::uint8_t packed) {
    Bytes out{0x2C};
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(packed);
    return out;
}

Bytes gif_with_body(const Bytes& colours, int table_bits, const Bytes& body) {
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, 1);
    put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(0x80 | (table_bits - 1)));
    out.push_back(0);
    out.push_back(0);
    put_table(out, colours, table_bits);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes write_gif(const Picture& picture, const GifOptions& options) {
    Bytes out(options.signature.begin(), options.signature.end());
    put16(out, picture.width);
    put16(out, picture.height);
    out.push_back(static_cast<std::uint8_t>((options.global_table ? 0x80 : 0) | 0x70 |
                                            (options.table_bits - 1)));
    out.push_back(0); // background colour
    out.push_back(0); // aspect ratio
    if (options.global_table) put_table(out, picture.colours, options.table_bits);
    if (options.extensions) {
        Bytes control{0x21, 0xF9, 4, 0x01, 10, 0, 0, 0};
        out.insert(out.end(), control.begin(), control.end());
        Bytes comment{0x21, 0xFE};
        Bytes text{'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 't', 'e', 's', 't', 's'};
        Bytes blocks = sub_blocks(text, 5);
        comment.insert(comment.end(), blocks.begin(), blocks.end());
        out.insert(out.end(), comment.begin(), comment.end());
    }
    std::uint8_t packed = options.interlaced ? 0x40 : 0;
    const int local_bits = options.local_bits ? options.local_bits : options.table_bits;
    if (!options.local_colours.empty()) packed |= 0x80 | (local_bits - 1);
    Bytes descriptor = gif_image_descriptor(picture.width, picture.height, packed);
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    if (!options.local_colours.empty()) put_table(out, options.local_colours, local_bits);
    out.push_back(static_cast<std::uint8_t>(options.root_size));
    Bytes codes = lzw_encode(options.interlaced ? interlace(picture) : picture.pixels,
                             options.root_size, options.lzw);
    Bytes blocks = sub_blocks(codes, options.block_size);
    out.insert(out.end(), blocks.begin(), blocks.end());
    if (options.trailer) out.push_back(0x3B);
    return out;
}

} // namespace testing_support
