// Inputs the fuzzers found troublesome, kept as files under tests/data/converter/<format>/:
// each must give a clean result (success with a whole picture, or a failure with nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "converter/readers/readers.h"
#include "support/image_files.h"

namespace {

using Decoder = int (*)(brix::ByteSource&, std::uint8_t**, std::uint8_t*, std::int32_t*,
                        std::int32_t*);

TEST(FuzzFindings, EachGivesACleanResult) {
    const std::filesystem::path root = std::filesystem::path(SOURCE_DIR) / "tests/data/converter";
    const struct {
        const char* folder;
        Decoder decode;
    } folders[] = {{"gif", brix::decode_gif}, {"lbm", brix::decode_lbm},
                   {"pcx", brix::decode_pcx}, {"tga", brix::decode_tga},
                   {"png", brix::decode_png}, {"ilbm", brix::decode_lbm}};
    for (const auto& folder : folders) {
        if (!std::filesystem::exists(root / folder.folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder.folder)) {
            SCOPED_TRACE(entry.path().string());
            testing_support::Bytes file = testing_support::read_file(entry.path().string());
            brix::ByteSource in(file.data(), file.size());
            std::uint8_t* pixels = nullptr;
            std::uint8_t palette[768];
            std::int32_t width = 0, height = 0;
            int result = folder.decode(in, &pixels, palette, &width, &height);
            if (result == 1) {
                ASSERT_EQ(pixels != nullptr, width > 0 && height > 0);
                // The buffer may be huge and mostly untouched: its last byte must be there.
                if (pixels) {
                    volatile std::uint8_t last =
                        pixels[std::size_t(width) * std::size_t(height) - 1];
                    (void)last;
                }
            } else {
                EXPECT_LT(result, 0);
                EXPECT_EQ(pixels, nullptr);
            }
            std::free(pixels);
        }
    }
}

} // namespace
