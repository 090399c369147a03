// The LZW decoder alone, on code streams written code by code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/readers/lzw.h"
#include "support/image_files.h"

namespace {

using testing_support::Bytes;
using testing_support::CodePacker;
using testing_support::sub_blocks;

struct Code {
    int value;
    int width;
};

Bytes stream(int root_size, const std::vector<Code>& codes) {
    CodePacker packer;
    for (auto c : codes) packer.put(c.value, c.width);
    Bytes out{static_cast<std::uint8_t>(root_size)};
    Bytes blocks = sub_blocks(packer.finish());
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

struct Decoding {
    brix::LzwResult result;
    Bytes pixels; // what was stored, up to the first byte left as it was
};

Decoding decode(const Bytes& data, std::size_t room = 64) {
    Bytes buffer(room, 0xAA);
    brix::ByteSource in(data.data(), data.size());
    brix::PixelSink sink(buffer.data(), room, 1, false);
    Decoding run{brix::lzw_decode(in, sink), {}};
    for (auto b : buffer) {
        if (b == 0xAA) break;
        run.pixels.push_back(b);
    }
    return run;
}

// A blank picture large enough for the decoder to write whole words at a time: the result and
// the whole picture, which must hold the pixels and 0 after them.
constexpr std::size_t blank_size = 1 << 16;
std::pair<brix::LzwResult, Bytes> decode_blank(const Bytes& data) {
    Bytes picture(blank_size, 0);
    brix::ByteSource in(data.data(), data.size());
    brix::PixelSink sink(picture.data(), blank_size, 1, false, true);
    brix::LzwResult result = brix::lzw_decode(in, sink);
    return {result, picture};
}

Bytes followed_by_zeros(Bytes pixels) {
    pixels.resize(blank_size, 0);
    return pixels;
}

TEST(LzwDecoder, DecodingRules) {
    using R = brix::LzwResult;
    // Root size 2: clear 4, end 5, first entry 6, codes 3 bits wide until entry 8 is due.
    const struct {
        const char* rule;
        int root_size;
        std::vector<Code> codes;
        R result;
        Bytes pixels;
    } cases[] = {
        {"plain pixels", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}, R::ok, {1, 2, 3}},
        {"an entry made from two codes",
         2,
         {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}},
         R::ok,
         {1, 2, 1, 2}},
        {"a code equal to the next free entry",
         2,
         {{4, 3}, {1, 3}, {6, 3}, {5, 3}},
         R::ok,
         {1, 1, 1}},
        {"a code past the next free entry repeats the previous string",
         2,
         {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 4}},
         R::ok,
         {1, 1, 1, 2}},
        {"a clear code after such a code starts afresh",
         2,
         {{4, 3}, {1, 3}, {7, 3}, {4, 3}, {2, 3}, {3, 3}, {6, 3}, {5, 4}},
         R::ok,
         {1, 1, 1, 2, 3, 2, 3}},
        {"consecutive clear codes", 2, {{4, 3}, {4, 3}, {4, 3}, {2, 3}, {5, 3}}, R::ok, {2}},
        {"an entry code right after a clear is pixel 0",
         2,
         {{4, 3}, {7, 3}, {3, 3}, {5, 3}},
         R::ok,
         {0, 3}},
        {"the end code right after a clear", 2, {{4, 3}, {5, 3}}, R::ok, {}},
        // Without a clear first, the first code stands alone as after a clear: 6 is then the
        // next free entry, "1 1".
        {"no clear code first", 2, {{1, 3}, {6, 3}, {5, 3}}, R::ok, {1, 1, 1}},
        {"no clear code first, then an entry code past the table",
         2,
         {{7, 3}, {2, 3}, {6, 3}, {5, 4}},
         R::ok,
         {0, 2, 0, 2}},
        {"root size 9 takes 10-bit codes; pixels keep their low byte",
         9,
         {{512, 10}, {300, 10}, {65, 10}, {513, 10}},
         R::ok,
         {44, 65}},
        {"root size 1", 1, {{2, 2}, {1, 2}, {3, 2}}, R::bad_root_size, {}},
        {"root size 10", 10, {{1024, 11}, {1, 11}, {1025, 11}}, R::bad_root_size, {}},
        // The spare bits of the last byte read as two more codes 0 before the input ends.
        {"no end code", 2, {{4, 3}, {1, 3}, {2, 3}}, R::truncated, {1, 2, 0, 0}},
        // Code 7 before it exists makes entry 6 and leaves 7 as the previous code; entry 7 then
        // gets 7 as its own prefix.
        {"an entry that leads to itself",
         2,
         {{4, 3}, {1, 3}, {7, 3}, {6, 3}, {7, 4}, {5, 4}},
         R::broken_chain,
         {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Decoding run = decode(stream(c.root_size, c.codes));
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.pixels, c.pixels);
        // The same into a blank picture, where strings may be written a word at a time.
        auto [result, picture] = decode_blank(stream(c.root_size, c.codes));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(picture, followed_by_zeros(c.pixels));
    }
}

TEST(LzwDecoder, CodeWidthGrowsWhenTheNextEntryNeedsIt) {
    // 1 2 3 make entries 6 ("1 2") and 7 ("2 3"); with entry 8 due the codes are 4 bits wide.
    Bytes data = stream(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {7, 4}, {6, 4}, {5, 4}});
    Decoding run = decode(data);
    EXPECT_EQ(run.result, brix::LzwResult::ok);
    EXPECT_EQ(run.pixels, (Bytes{1, 2, 3, 2, 3, 1, 2}));
    // In a blank picture too, and what a word written at once carried past the last string
    // (here "3 2 3") is gone.
    auto [result, picture] = decode_blank(data);
    EXPECT_EQ(result, brix::LzwResult::ok);
    EXPECT_EQ(picture, followed_by_zeros({1, 2, 3, 2, 3, 1, 2}));
}

TEST(LzwDecoder, ReadsAcrossEmptySubBlocksAndStopsAfterTheEndCodesBlock) {
    // Root size 3: clear 8, end 9, codes 4 bits wide; eight codes make four bytes.
    CodePacker packer;
    for (int v : {8, 1, 2, 3, 3, 2, 1, 9}) packer.put(v, 4);
    Bytes c = packer.finish();
    Bytes data{3, 2, c[0], c[1], 0, 1, c[2], 3, c[3], 0xEE, 0xEF, 2, 0x11, 0x22, 0};
    brix::ByteSource in(data.data(), data.size());
    Bytes buffer(16, 0xAA);
    brix::PixelSink sink(buffer.data(), 16, 1, false);
    EXPECT_EQ(brix::lzw_decode(in, sink), brix::LzwResult::ok);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 7), (Bytes{1, 2, 3, 3, 2, 1, 0xAA}));
    // The sub-block after the end code's block is left for the caller.
    EXPECT_EQ(in.get(), 2);
}

TEST(LzwDecoder, PixelsBeyondTheBufferAreDropped) {
    Bytes data = stream(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {6, 4}, {5, 4}});
    Decoding run = decode(data, 3);
    EXPECT_EQ(run.result, brix::LzwResult::ok);
    EXPECT_EQ(run.pixels, (Bytes{1, 2, 1}));
}

TEST(LzwDecoder, RoundTripsLongStreamsAtTwelveBits) {
    // Noise fills the table within a few thousand codes (short strings); bands of colour make
    // long ones, and codes for the entry they make themselves. Each with a clear code when the
    // table is full, or staying at 12 bits with it frozen; in sub-blocks of 255 or 7 bytes; into
    // a picture as it comes (a byte at a time) and a blank one (a word at a time); whole, and
    // into a picture of fewer rows, which drops the rest.
    const testing_support::Picture noise = testing_support::noise_picture(300, 200, 3, 256);
    const testing_support::Picture bands = [] {
        testing_support::Picture out{300, 200, Bytes(300 * 200), {}};
        for (std::size_t i = 0; i < out.pixels.size(); ++i)
            out.pixels[i] = static_cast<std::uint8_t>(i % 300 / 37 + i / 300 / 5 % 3);
        return out;
    }();
    for (const testing_support::Picture* picture : {&noise, &bands}) {
        for (bool clear_when_full : {true, false}) {
            for (std::size_t block_size : {255, 7}) {
                for (bool blank : {false, true}) {
                    for (int rows : {200, 150}) {
                        SCOPED_TRACE(testing::Message()
                                     << (picture == &noise ? "noise" : "bands") << " clear "
                                     << clear_when_full << " blocks " << block_size << " blank "
                                     << blank << " rows " << rows);
                        Bytes data{8};
                        Bytes blocks = sub_blocks(
                            testing_support::lzw_encode(picture->pixels, 8,
                                                        {.clear_when_full = clear_when_full}),
                            block_size);
                        data.insert(data.end(), blocks.begin(), blocks.end());
                        data.push_back(0x3B);
                        const std::size_t size = 300 * static_cast<std::size_t>(rows);
                        Bytes out(size, blank ? 0 : 0xAA);
                        brix::ByteSource in(data.data(), data.size());
                        brix::PixelSink sink(out.data(), 300, static_cast<std::size_t>(rows), false,
                                             blank);
                        EXPECT_EQ(brix::lzw_decode(in, sink), brix::LzwResult::ok);
                        EXPECT_EQ(out, Bytes(picture->pixels.begin(),
                                             picture->pixels.begin() + static_cast<long>(size)));
                        // The input stands after the sub-block with the end code.
                        EXPECT_EQ(in.get(), 0);
                        EXPECT_EQ(in.get(), 0x3B);
                    }
                }
            }
        }
    }
}

TEST(PixelSink, PutsInterlacedRowsInTheirPlaces) {
    // Rows arrive in pass order; row k of the delivery carries the value k.
    Bytes out(2 * 8, 0xAA);
    brix::PixelSink sink(out.data(), 2, 8, true);
    for (std::uint8_t k = 0; k < 8; ++k) {
        std::uint8_t row[2] = {k, k};
        sink.put(row, 2);
    }
    sink.put(9); // past the last row: dropped
    // Picture rows 0..7 were delivered as the 0th, 4th, 2nd, 5th, 1st, 6th, 3rd and 7th row.
    EXPECT_EQ(out, (Bytes{0, 0, 4, 4, 2, 2, 5, 5, 1, 1, 6, 6, 3, 3, 7, 7}));
}

} // namespace
