#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "converter/names.h"

namespace {

struct OutputNamesCase {
    const char* input;
    const char* raw_file; // none: not given
    const char* pal_file;
    std::string raw;
    std::string pal;
};

TEST(OutputNames, FollowTheDosRules) {
    const std::string dir129 = std::string(128, 'd') + "/";
    const std::string dir140 = std::string(139, 'd') + "/";
    const std::string input140 = dir140 + "p.gif";
    const std::string input129 = dir129 + "p.gif";
    const OutputNamesCase cases[] = {
        {"pic.gif", nullptr, nullptr, "pic.RAW", "pic.PAL"},
        {"c:\\art\\title.pcx", nullptr, nullptr, "c:\\art\\title.RAW", "c:\\art\\title.PAL"},
        {"images/Pic.gif", nullptr, nullptr, "images/Pic.RAW", "images/Pic.PAL"},
        {"pic.gif", "out", nullptr, "out.RAW", "out.PAL"},
        {"pic.gif", "out.bin", nullptr, "out.bin", "out.PAL"},
        {"pic.gif", "out.bin", "pal", "out.bin", "pal.PAL"},
        {"pic.gif", "a", "b.col", "a.RAW", "b.col"},
        {"c:\\my.dir\\pic.lbm", "c:\\my.dir\\out", nullptr, "c:\\my.dir\\out.RAW",
         "c:\\my.dir\\out.PAL"},
        {"pic.gif", "out.", nullptr, "out.", "out.PAL"},
        {"pic.gif", "out.", "p.", "out.", "p."},
        {"pic", nullptr, nullptr, "pic.RAW", "pic.PAL"},
        {"pic.gif.bak", nullptr, nullptr, "pic.gif.RAW", "pic.gif.PAL"},
        // Base names are cut to 8 only where a name is rebuilt.
        {"averylongname.gif", nullptr, nullptr, "averylon.RAW", "averylon.PAL"},
        {"pic.gif", "averylongname.raw", nullptr, "averylongname.raw", "averylon.PAL"},
        // Extensions are cut to a dot and three letters; it is dropped anyway here.
        {"pic.gifs", nullptr, nullptr, "pic.RAW", "pic.PAL"},
        {"a:pic.tga", nullptr, nullptr, "a:pic.RAW", "a:pic.PAL"},
        {"dir/sub\\x.tga", nullptr, nullptr, "dir/sub\\x.RAW", "dir/sub\\x.PAL"},
        {".hidden", nullptr, nullptr, ".RAW", ".PAL"},
        // The directory is kept whole, however long: a cut one names another folder.
        {input140.c_str(), nullptr, nullptr, dir140 + "p.RAW", dir140 + "p.PAL"},
        {input129.c_str(), nullptr, nullptr, dir129 + "p.RAW", dir129 + "p.PAL"},
    };
    for (const auto& c : cases) {
        char raw[brix::name_size] = "old contents";
        char pal[brix::name_size] = "old contents";
        EXPECT_TRUE(brix::derive_output_names(c.input, c.raw_file, c.pal_file, raw, pal));
        SCOPED_TRACE(std::string(c.input) + " " + (c.raw_file ? c.raw_file : "-") + " " +
                     (c.pal_file ? c.pal_file : "-"));
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(pal, c.pal);
    }
}

TEST(OutputNames, TheLongestNamesStayInsideTheirBuffers) {
    // 255 characters of directory, base and extension: the base name and the extension are cut,
    // the directory is whole, the buffer tail stays as it was.
    std::string input = "c:" + std::string(200, '/') + std::string(40, 'b') + ".gifextension";
    input.resize(255, 'x');
    char raw[brix::name_size + 8];
    char pal[brix::name_size + 8];
    std::memset(raw, '#', sizeof raw);
    std::memset(pal, '#', sizeof pal);
    EXPECT_TRUE(brix::derive_output_names(input.c_str(), nullptr, nullptr, raw, pal));
    EXPECT_EQ(std::string(raw), "c:" + std::string(200, '/') + "bbbbbbbb.RAW");
    EXPECT_EQ(std::string(pal), "c:" + std::string(200, '/') + "bbbbbbbb.PAL");
    EXPECT_EQ(std::string(raw + brix::name_size, 8), "########");
    EXPECT_EQ(std::string(pal + brix::name_size, 8), "########");

    // A name that would grow past 255 characters with its extension is refused, not cut.
    const std::string folder = std::string(246, 'd') + "/";
    const std::string long_input = folder + "abcdefgh"; // 255 characters
    const std::string long_raw = folder + "outfile";
    for (const auto& [input_file, raw_file] :
         {std::pair<const char*, const char*>{long_input.c_str(), nullptr},
          {"p.gif", long_raw.c_str()}}) {
        std::memset(raw, '#', sizeof raw);
        EXPECT_FALSE(brix::derive_output_names(input_file, raw_file, nullptr, raw, pal));
        EXPECT_EQ(std::string(raw + brix::name_size, 8), "########");
    }

    char buffer[brix::name_size];
    EXPECT_TRUE(brix::copy_name(buffer, std::string(255, 'n').c_str()));
    EXPECT_FALSE(brix::copy_name(buffer, std::string(256, 'n').c_str()));
    EXPECT_STREQ(buffer, "");
}

TEST(FormatChoice, ByTheUpperCasedExtension) {
    const struct {
        const char* typed;
        int format;
    } cases[] = {
        {"pic.gif", 0},        {"PIC.LBM", 1},           {"Pic.Pcx", 2},
        {"c:\\art\\x.tga", 3}, {"pic.gifs", 0},          {"pic.tga1", 3},
        {"pic", -1},           {"pic.gif.bak", -1},      {"my.gif/pic", -1},
        {"pic.", -1},          {"pic.jpg", -1},          {"pic.gi", -1},
        {"\xe4.gif", 0},       {"c:\\my.dir\\p.lbm", 1}, {"pic.gIf", 0},
    };
    for (const auto& c : cases) {
        char name[brix::name_size];
        brix::copy_name(name, c.typed);
        brix::upper_case(name);
        EXPECT_EQ(brix::choose_format(name), c.format) << c.typed;
    }
}

TEST(FormatChoice, UpperCasingTouchesOnlyTheLettersAToZ) {
    char name[] = "c:\\Art\\pic-\xe4\xfc_z{}.gif";
    brix::upper_case(name);
    EXPECT_STREQ(name, "C:\\ART\\PIC-\xe4\xfc_Z{}.GIF");
}

} // namespace
