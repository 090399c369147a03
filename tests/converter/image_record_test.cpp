#include <gtest/gtest.h>

#include <cstring>

#include "converter/image.h"
#include "reader_helpers.h"

namespace {

using namespace testing_support;

TEST(ImageRecord, LoadsThroughTheReaderAndReleases) {
    TempDir dir;
    Picture picture = noise_picture(6, 4, 51, 16);
    const struct {
        const char* name;
        Bytes file;
        int (*load)(const char*, brix::Image&);
        void (*release)(brix::Image&);
    } cases[] = {
        {"pic.gif", write_gif(picture, {.table_bits = 4, .root_size = 4}), brix::load_gif,
         brix::free_gif},
        {"pic.lbm", write_lbm(picture), brix::load_lbm, brix::free_lbm},
        {"pic.pcx", write_pcx(picture, {.palette = false, .stray_before_palette = {0}}),
         brix::load_pcx, brix::free_pcx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brix::Image image;
        std::memset(image.palette, 0x11, sizeof image.palette); // the load does not clear it
        ASSERT_EQ(c.load(dir.write(c.name, c.file).c_str(), image), 1);
        EXPECT_EQ(image.width, 6);
        EXPECT_EQ(image.height, 4);
        EXPECT_EQ(Bytes(image.pixels, image.pixels + 24), picture.pixels);
        Bytes palette(image.palette, image.palette + 768);
        EXPECT_EQ(palette,
                  c.load == brix::load_pcx ? Bytes(768, 0x11) : vga_palette(picture.colours, 0x11));

        c.release(image);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(Bytes(image.palette, image.palette + 768), palette) << "the palette stays";
        c.release(image); // releasing none is allowed
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(ImageRecord, AMissingFile) {
    std::uint8_t pixel = 7;
    for (auto load : {brix::load_gif, brix::load_lbm, brix::load_pcx}) {
        brix::Image image;
        image.pixels = &pixel;
        image.width = 3;
        EXPECT_EQ(load("/nonexistent/brix/pic", image), -1);
        // Only the PCX reader clears the pixel pointer before it opens the file.
        EXPECT_EQ(image.pixels, load == brix::load_pcx ? nullptr : &pixel);
        EXPECT_EQ(image.width, 3);
    }
}

} // namespace
