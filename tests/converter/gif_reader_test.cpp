/*
 * Puts GIF files together in memory and checks what the reader makes of them: the result code, the
 * pixels, the 6-bit palette, and that a failed read hands out no buffer. A shared 4 x 3 picture
 * supplies the table, descriptor and coded data for the damaged and odd files; other tests have
 * write_gif encode a picture of their own. Files go through `decode`, except in the last test,
 * which calls read_gif on a named file and frees the pixels itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "reader_helpers.h"

using brix::vga_component;

namespace {

using namespace converter_tests;
using namespace testing_support;

// A 4 x 3 picture of 4 colours, with its global table of 4 entries.
const Picture small = noise_picture(4, 3, 11, 4);

// The minimum code size, then the codes in sub-blocks with a zero byte behind the last. The root
// size must cover the pixel values: 2 bits for 0 to 3.
Bytes data_of(const Picture& picture, int root_size = 2) {
    Bytes out{static_cast<std::uint8_t>(root_size)};
    Bytes blocks = sub_blocks(lzw_encode(picture.pixels, root_size));
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// Signature, screen and global table of `small`, then `body`.
Bytes gif(const Bytes& body) {
    return gif_with_body(small.colours, 2, body);
}

// These constants are built in the order they stand, so `small` must come before them and `image`
// before `unterminated`.
const Bytes descriptor = gif_image_descriptor(4, 3);
const Bytes image = cat({descriptor, data_of(small)});
// Without the zero byte that closes the sub-blocks, whatever is appended follows the end code's
// sub-block directly.
const Bytes unterminated(image.begin(), image.end() - 1);

// In the case of the entry that leads to itself, CC 7D 05 is read from the low bits up: 4, 1, 7
// and 6 in three bits each, then 7 in four, as the table has by then reached eight entries.
TEST(GifReader, ResultCodes) {
    Bytes no_table = gif(cat({image, {0x3B}}));
    // Byte 10 is the screen descriptor's packed field, behind 6 bytes of signature and 4 of size;
    // its top bit announces the global table.
    no_table[10] &= 0x7F;
    Bytes gif87 = gif(cat({image, {0x3B}}));
    gif87[4] = '7';
    Bytes gif88 = gif87;
    gif88[4] = '8';
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"GIF89a", gif(cat({image, {0x3B}})), brix::gif::ok},
        {"GIF87a", gif87, brix::gif::ok},
        {"GIF88a", gif88, brix::gif::bad_signature},
        {"a signature cut short", Bytes{'G', 'I', 'F', '8'}, brix::gif::bad_signature},
        {"an empty file", Bytes{}, brix::gif::bad_signature},
        {"a screen descriptor cut short", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1},
         brix::gif::no_global_table},
        {"no global table", no_table, brix::gif::no_global_table},
        {"an extension cut at its label", gif({0x21}), brix::gif::extension_truncated},
        {"an extension cut inside a sub-block", gif({0x21, 0xFE, 5, 'a', 'b'}),
         brix::gif::extension_truncated},
        {"an image descriptor cut short", gif({0x2C, 0, 0, 0, 0, 4, 0}),
         brix::gif::descriptor_truncated},
        {"a local table cut short", gif(cat({gif_image_descriptor(4, 3, 0x81), {1, 2, 3}})),
         brix::gif::descriptor_truncated},
        {"width 0", gif(cat({gif_image_descriptor(0, 3), data_of(small), {0x3B}})),
         brix::gif::no_memory},
        {"height 0", gif(cat({gif_image_descriptor(4, 0), data_of(small), {0x3B}})),
         brix::gif::no_memory},
        {"minimum code size 1", gif(cat({descriptor, {1, 1, 0x0C, 0, 0x3B}})),
         brix::gif::bad_image_data},
        {"image data cut short", gif(cat({descriptor, {2, 10, 0x0C, 0x30}})),
         brix::gif::bad_image_data},
        // Root size 2: clear, 1, 7 (not yet made), 6, then 7, whose entry leads to itself.
        {"a table entry that leads to itself", gif(cat({descriptor, {2, 3, 0xCC, 0x7D, 0x05, 0}})),
         brix::gif::bad_image_data},
        {"the file ends before any image", gif({0x21, 0xFE, 1, 'x', 0}), brix::gif::bad_image_data},
        {"a zero byte and the end, no image", gif({0x00}), brix::gif::bad_image_data},
        // The zero byte that ends the image data ends the reading with the byte after it.
        {"a second image after the first one's data", gif(cat({image, image, {0x3B}})),
         brix::gif::ok},
        {"a second image right after the end code's sub-block", gif(cat({unterminated, image})),
         brix::gif::second_image},
        {"no trailer after the image", gif(image), brix::gif::ok},
        {"the file ends right after the end code's sub-block", gif(unterminated), brix::gif::ok},
        {"stray bytes between blocks", gif(cat({{0x07, 0x99}, image, {0x55, 0x3B}})),
         brix::gif::ok},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::gif, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        if (d.result == brix::gif::ok) {
            EXPECT_EQ(d.pixels, small.pixels) << c.what;
        } else {
            EXPECT_FALSE(d.has_pixels) << c.what << ": a failed read hands out no buffer";
        }
    }
}

TEST(GifReader, PaletteComesFromTheGlobalTableThenTheLocalOne) {
    Picture picture = noise_picture(6, 5, 2, 16);
    // 16 global entries fill bytes 0 to 47; the rest stay as they were.
    Decoded d = decode(Format::gif, write_gif(picture, {.table_bits = 4, .root_size = 4}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.palette, vga_palette(picture.colours, 0xEE));
    EXPECT_EQ(d.pixels, picture.pixels);

    // A local table of 4 entries takes the place of the first 4 global ones.
    Bytes local(12);
    for (std::size_t i = 0; i < local.size(); ++i) local[i] = static_cast<std::uint8_t>(200 + i);
    Bytes expected = vga_palette(picture.colours, 0xEE);
    // Bytes 12 to 47 keep the global colours, which pixels 4 to 15 still need.
    for (std::size_t i = 0; i < local.size(); ++i) expected[i] = vga_component(local[i]);
    d = decode(
        Format::gif,
        write_gif(picture,
                  {.table_bits = 4, .local_colours = local, .local_bits = 2, .root_size = 4}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.palette, expected);
    EXPECT_EQ(d.pixels, picture.pixels);
}

TEST(GifReader, TheSortFlagDoesNotChangeTheTableSize) {
    Bytes file = gif(cat({gif_image_descriptor(4, 3, 0x08), data_of(small), {0x3B}}));
    // The sort flag sits just above the three size bits. Size 1 means 2 << 1 = 4 entries; with the
    // flag read as a fourth bit it would be 9, or 1024 entries, and the image block would be
    // swallowed as colours.
    file[10] |= 0x08;
    Decoded d = decode(Format::gif, file);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, small.pixels);
    EXPECT_EQ(d.palette, vga_palette(small.colours, 0xEE));
}

TEST(GifReader, InterlacedRowsComeOutInPictureOrder) {
    // Short pictures leave passes empty: height 3 is stored as rows 0, 2, 1, with nothing in the
    // pass that starts at row 4. Heights 9 and 17 each add a row to the first pass.
    for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 29}) {
        Picture picture = noise_picture(3, height, static_cast<std::uint32_t>(height), 16);
        Decoded d = decode(
            Format::gif, write_gif(picture, {.table_bits = 4, .root_size = 4, .interlaced = true}));
        ASSERT_EQ(d.result, 1) << height;
        EXPECT_EQ(d.pixels, picture.pixels) << "height " << height;
    }
}

TEST(GifReader, PixelsBeyondThePictureAreDropped) {
    // The 12 pixels of `small` for a 5 x 2 image.
    Decoded d = decode(Format::gif, gif(cat({gif_image_descriptor(5, 2), data_of(small), {0x3B}})));
    ASSERT_EQ(d.result, 1);
    // The image's width cuts the stream into rows: 5 x 2 takes the first 10 pixels, and storing
    // the other 2 would overrun the buffer.
    EXPECT_EQ(d.pixels, Bytes(small.pixels.begin(), small.pixels.begin() + 10));
}

TEST(GifReader, AShortDataStreamLeavesTheRestZero) {
    // Two pixels, then the end code, for a 4 x 3 image.
    Bytes codes = lzw_encode({3, 3}, 2);
    Bytes file = gif(cat({descriptor, {2}, sub_blocks(codes), {0x3B}}));
    Decoded d = decode(Format::gif, file);
    ASSERT_EQ(d.result, 1);
    // Ten of the twelve pixels get no data, so the reader itself must supply their zeros.
    EXPECT_EQ(d.pixels, (Bytes{3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GifReader, AFileWithoutAnImageIsDamaged) {
    // A trailer does not make a file good by itself, whether it comes at once, after a zero byte
    // or after a comment extension.
    for (const Bytes& ending :
         {Bytes{0x3B}, Bytes{0x00, 0x3B}, Bytes{0x21, 0xFE, 1, 'x', 0, 0x3B}}) {
        Decoded d = decode(Format::gif, gif(ending));
        EXPECT_EQ(d.result, brix::gif::bad_image_data);
        EXPECT_FALSE(d.has_pixels);
    }
}

TEST(GifReader, OpensFilesByTheirName) {
    TempDir dir;
    std::string name = dir.write("Small.gif", gif(cat({image, {0x3B}})));
    std::uint8_t* pixels = nullptr;
    std::uint8_t palette[768] = {};
    std::int32_t width = 0, height = 0;
    ASSERT_EQ(brix::read_gif(name.c_str(), &pixels, palette, &width, &height), 1);
    EXPECT_EQ(Bytes(pixels, pixels + 12), small.pixels);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    // The caller owns the pixels and releases them with free, so the reader must allocate them to
    // match.
    std::free(pixels);
    pixels = nullptr;
    // Only the capital differs from the name written, so the reader must use names exactly as
    // given; the check needs a file system that tells case apart.
    EXPECT_EQ(
        brix::read_gif((dir.path() + "/small.gif").c_str(), &pixels, palette, &width, &height),
        brix::gif::cannot_open);
}

} // namespace
