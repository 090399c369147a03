// giflib as the reference: GIFs from our writer and from giflib's own encoder must decode to the
// same pixels and colours in both.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

// What giflib makes of a file. The sizes stay 0 and the lists empty when the file does not open or
// holds no image.
struct Reference {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Bytes palette; // the colours that apply to the image, 6-bit, from entry 0 on
};

// A read position in bytes it does not own. `at` never passes data->size(), so the subtraction in
// read_memory cannot wrap.
struct Memory {
    const Bytes* data;
    std::size_t at;
};

// giflib's input callback. With 10 bytes left and 255 asked it copies 10, and later gives 0;
// giflib takes a short count as a failed read, so a truncated file ends in an error and not past
// the buffer.
int read_memory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* memory = static_cast<Memory*>(gif->UserData);
    std::size_t n = std::min(static_cast<std::size_t>(size), memory->data->size() - memory->at);
    std::memcpy(buffer, memory->data->data() + memory->at, n);
    memory->at += n;
    return static_cast<int>(n);
}

// Slurping decodes the whole file and puts interlaced rows back in picture order; only the first
// image is kept. `memory` must outlive `gif`, which holds its address as UserData. A slurp error
// is recorded without returning, so the handle is still closed.
Reference giflib_decode(const Bytes& file) {
    Memory memory{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, read_memory, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    Reference ref;
    if (!gif) return ref;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    if (gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        ref.width = image.ImageDesc.Width;
        ref.height = image.ImageDesc.Height;
        ref.pixels.assign(image.RasterBits, image.RasterBits + ref.width * ref.height);
        // The image's own table takes the place of the screen's. Dropping two bits gives the VGA
        // range: 255 becomes 63, 200 becomes 50.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; i < map->ColorCount; ++i)
            for (auto c : {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue})
                ref.palette.push_back(static_cast<std::uint8_t>(c >> 2));
    }
    DGifCloseFile(gif, &error);
    return ref;
}

// The ASSERT leaves only this function, so one unreadable file does not stop the caller's loop.
// The palettes are compared over the length of giflib's table alone, 12 bytes for 4 colours.
void expect_same_as_giflib(const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    Reference ref = giflib_decode(file);
    Decoded ours = decode(Format::gif, file);
    ASSERT_EQ(ours.result, 1);
    EXPECT_EQ(ours.width, ref.width);
    EXPECT_EQ(ours.height, ref.height);
    EXPECT_TRUE(ours.pixels == ref.pixels) << "pixels differ";
    EXPECT_EQ(
        Bytes(ours.palette.begin(), ours.palette.begin() + static_cast<long>(ref.palette.size())),
        ref.palette);
}

// Block size 1 gives each sub-block one data byte, so codes, at least 6 bits wide at root size 5,
// cross its borders. The 1 x 1 picture has 2 colours yet root size 2, the smallest GIF allows.
TEST(GifOracle, OurWriterAndGiflibAgree) {
    const struct {
        const char* what;
        Picture picture;
        GifOptions options;
    } cases[] = {
        {"1 x 1", noise_picture(1, 1, 1, 2), {.table_bits = 1, .root_size = 2}},
        {"root size 2, odd size", noise_picture(13, 7, 2, 4), {.table_bits = 2, .root_size = 2}},
        {"root size 3", noise_picture(31, 17, 3, 8), {.table_bits = 3, .root_size = 3}},
        {"root size 5, tiny sub-blocks",
         noise_picture(40, 40, 4, 32),
         {.table_bits = 5, .root_size = 5, .block_size = 1}},
        {"noise: 12-bit codes and clear codes", noise_picture(200, 150, 5, 256), {}},
        {"noise: 12-bit codes with the table full",
         noise_picture(220, 170, 6, 256),
         {.lzw = {.clear_when_full = false}}},
        {"long strings", gradient_picture(256, 256, 256), {}},
        {"long strings, table full",
         gradient_picture(300, 280, 7),
         {.lzw = {.clear_when_full = false}}},
        {"interlaced", noise_picture(37, 29, 8, 256), {.interlaced = true}},
        {"interlaced, height 1 to 8 in one",
         noise_picture(9, 8, 9, 16),
         {.table_bits = 4, .root_size = 4, .interlaced = true}},
        {"local table",
         noise_picture(21, 19, 10, 16),
         {.table_bits = 4, .local_colours = noise_picture(1, 1, 99, 16).colours, .root_size = 4}},
        {"no clear code at the start",
         noise_picture(90, 70, 15, 256),
         {.lzw = {.start_with_clear = false}}},
        {"no clear code at the start, root size 2",
         gradient_picture(33, 9, 4),
         {.table_bits = 2, .root_size = 2, .lzw = {.start_with_clear = false}}},
        {"local table, interlaced, GIF87a",
         noise_picture(64, 33, 11, 256),
         {.signature = "GIF87a",
          .local_colours = noise_picture(1, 1, 98, 256).colours,
          .interlaced = true}},
    };
    for (const auto& c : cases) expect_same_as_giflib(write_gif(c.picture, c.options), c.what);
}

// giflib's encoder, writing into memory.
int write_memory(GifFileType* gif, const GifByteType* data, int size) {
    static_cast<Bytes*>(gif->UserData)
        ->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + size);
    return size;
}

// The rows must reach giflib after the image descriptor and before the closing, which writes the
// trailer.
Bytes giflib_encode(const Picture& picture, int bits, bool interlaced, bool local) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_memory, &error);
    EXPECT_NE(gif, nullptr);
    Bytes colours = picture.colours;
    // The map reads 1 << bits entries, so the table is first filled up to 3 << bits bytes, 768 for
    // 8 bits.
    colours.resize(static_cast<std::size_t>(3) << bits, 0);
    ColorMapObject* map =
        GifMakeMapObject(1 << bits, reinterpret_cast<GifColorType*>(colours.data()));
    EXPECT_EQ(EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, map), GIF_OK);
    ColorMapObject* local_map = nullptr;
    if (local) {
        // Reversed bytes make a local table unlike the global one, so taking the wrong table shows
        // up in the colours. The map copies them, so `reversed` may go.
        Bytes reversed(colours.rbegin(), colours.rend());
        local_map = GifMakeMapObject(1 << bits, reinterpret_cast<GifColorType*>(reversed.data()));
    }
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, interlaced, local_map),
              GIF_OK);
    // giflib writes rows in the order given, so interlacing is done here: height 9 goes out as
    // rows 0, 8, 4, 2, 6, 1, 3, 5, 7.
    static constexpr int first[4] = {0, 4, 2, 1};
    static constexpr int step[4] = {8, 8, 4, 2};
    auto put_row = [&](int y) {
        // EGifPutLine masks the row in place to the table's bits; pixels must lie below 1 << bits
        // to stay unchanged.
        auto* row = const_cast<GifPixelType*>(picture.pixels.data() + y * picture.width);
        EXPECT_EQ(EGifPutLine(gif, row, picture.width), GIF_OK);
    };
    if (interlaced) {
        for (int pass = 0; pass < 4; ++pass)
            for (int y = first[pass]; y < picture.height; y += step[pass]) put_row(y);
    } else {
        for (int y = 0; y < picture.height; ++y) put_row(y);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    GifFreeMapObject(local_map);
    return out;
}

TEST(GifOracle, GiflibsEncoderDecodesToThePicture) {
    const struct {
        const char* what;
        Picture picture;
        int bits;
        bool interlaced;
        bool local;
    } cases[] = {
        {"noise, 256 colours", noise_picture(301, 203, 12, 256), 8, false, false},
        {"noise, interlaced", noise_picture(97, 61, 13, 256), 8, true, false},
        {"2 colours, local table", noise_picture(50, 9, 14, 2), 1, false, true},
        {"long strings, 16 colours", gradient_picture(333, 111, 16), 4, true, true},
    };
    for (const auto& c : cases) {
        Bytes file = giflib_encode(c.picture, c.bits, c.interlaced, c.local);
        expect_same_as_giflib(file, c.what);
        // Comparing with the source picture also catches an error that both decoders share.
        EXPECT_EQ(decode(Format::gif, file).pixels, c.picture.pixels) << c.what;
    }
}

} // namespace
