#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "player/app/korinfo.h"
#include "player/app/kormain.h"

namespace {

using korvan::KORINFO;
using korvan::KORMAIN;
using Image = korvan::picture::Image;

std::uint8_t character(const Image& image, int x, int y) {
    return image[static_cast<std::size_t>(y * 80 + x) * 2];
}
std::uint8_t attribute(const Image& image, int x, int y) {
    return image[static_cast<std::size_t>(y * 80 + x) * 2 + 1];
}
// `length` cells from (x, y) as UTF-8.
std::string text(const Image& image, int x, int y, int length) {
    std::string out;
    for (int i = 0; i < length; ++i)
        pc::append_utf8(out, pc::cp437_glyph(character(image, x + i, y)));
    return out;
}
int cells(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}
// The one attribute of cells x0..x1 of row y, or -1 if they differ.
int attribute_of_span(const Image& image, int x0, int x1, int y) {
    int a = attribute(image, x0, y);
    for (int x = x0; x <= x1; ++x)
        if (attribute(image, x, y) != a) return -1;
    return a;
}

struct Span {
    int x, y;
    const char* text;
    int attribute;
};

TEST(PlayingScreen, LabelsAndFieldsStandWhereTheFieldWritesExpectThem) {
    const Span spans[] = {
        {12, 1, "K O R V A N", 0x70},
        {3, 3, "Module  playing:", 0x70},
        {19, 3, "▌", 0x08},
        {20, 3, "[", 0x03},
        {21, 3, "                                       ", 0x03},
        {60, 3, "]", 0x03},
        {62, 3, "▌", 0x7F},
        {63, 3, ":Module playing ", 0x70},
        {3, 4, "Current Pat/Trk:", 0x70},
        {19, 4, "▌", 0x08},
        {20, 4, "[   ]∙[   ]", 0x03},
        {31, 4, "                   ", 0x0F},
        {50, 4, "[   ]∙[   ]", 0x03},
        {62, 4, "▌", 0x7F},
        {63, 4, ":BPM/Speed      ", 0x70},
        {7, 22, "STATUS: Playing...", 0x70},
    };
    for (const Span& s : spans) {
        std::string expected = s.text;
        int n = cells(expected);
        EXPECT_EQ(text(KORMAIN, s.x, s.y, n), expected) << "row " << s.y << " column " << s.x;
        EXPECT_EQ(attribute_of_span(KORMAIN, s.x, s.x + n - 1, s.y), s.attribute)
            << "row " << s.y << " column " << s.x;
    }
}

TEST(PlayingScreen, ChannelRowsCarryLabelsAndBandedBarAreas) {
    for (int k = 0; k < 16; ++k) {
        int y = 5 + k;
        char left[3], right[3];
        std::snprintf(left, sizeof left, "%02X", 2 * k + 1);
        std::snprintf(right, sizeof right, "%02X", 2 * k + 2);
        EXPECT_EQ(text(KORMAIN, 7, y, 1), "▌");
        EXPECT_EQ(attribute(KORMAIN, 7, y), 0x08);
        EXPECT_EQ(text(KORMAIN, 8, y, 2), left);
        EXPECT_EQ(text(KORMAIN, 71, y, 2), right);
        EXPECT_EQ(attribute_of_span(KORMAIN, 8, 9, y), 0x0F);
        EXPECT_EQ(attribute_of_span(KORMAIN, 71, 72, y), 0x0F);
        for (int x = 10; x <= 70; ++x) EXPECT_EQ(character(KORMAIN, x, y), 0xFA) << x << "," << y;
        EXPECT_EQ(attribute_of_span(KORMAIN, 10, 19, y), 0x03);
        EXPECT_EQ(attribute_of_span(KORMAIN, 20, 29, y), 0x0B);
        EXPECT_EQ(attribute_of_span(KORMAIN, 30, 39, y), 0x0F);
        EXPECT_EQ(attribute_of_span(KORMAIN, 40, 41, y), 0x08);
        EXPECT_EQ(attribute_of_span(KORMAIN, 42, 51, y), 0x0F);
        EXPECT_EQ(attribute_of_span(KORMAIN, 52, 61, y), 0x0B);
        EXPECT_EQ(attribute_of_span(KORMAIN, 62, 70, y), 0x03);
        EXPECT_EQ(text(KORMAIN, 73, y, 1), "▌");
        EXPECT_EQ(attribute(KORMAIN, 73, y), 0x7F);
    }
}

TEST(PlayingScreen, FrameEdges) {
    EXPECT_EQ(attribute_of_span(KORMAIN, 4, 74, 0), 0x7F);
    EXPECT_EQ(text(KORMAIN, 5, 2, 71), [] {
        std::string s;
        for (int i = 0; i < 71; ++i) s += "▀";
        return s;
    }());
    EXPECT_EQ(attribute_of_span(KORMAIN, 5, 75, 2), 0x08);
    for (int x = 5; x <= 74; ++x) EXPECT_EQ(character(KORMAIN, x, 21), 0xDC);
    EXPECT_EQ(attribute_of_span(KORMAIN, 5, 74, 21), 0x0F);
    for (int x = 5; x <= 75; ++x) EXPECT_EQ(character(KORMAIN, x, 23), 0xDF);
    EXPECT_EQ(attribute_of_span(KORMAIN, 5, 75, 23), 0x08);
    EXPECT_EQ(text(KORMAIN, 0, 24, 80), std::string(80, ' '));
    EXPECT_EQ(attribute_of_span(KORMAIN, 0, 79, 24), 0x0F);
    EXPECT_EQ(attribute_of_span(KORMAIN, 55, 73, 22), 0x78) << "the edition label";
    EXPECT_EQ(attribute_of_span(KORMAIN, 7, 54, 22), 0x70);
}

TEST(InformationScreen, SharesThePlayingScreensFrameWithAnEmptyWhiteNameBox) {
    for (int y : {0, 1, 2, 3, 4, 21, 23, 24}) {
        for (int x = 0; x < 80; ++x) {
            bool name_box = y == 3 && x >= 21 && x <= 59;
            EXPECT_EQ(character(KORINFO, x, y), character(KORMAIN, x, y)) << x << "," << y;
            EXPECT_EQ(attribute(KORINFO, x, y), name_box ? 0x0F : attribute(KORMAIN, x, y))
                << x << "," << y;
        }
    }
    const std::string caption = "i N F O R M A T i O N S C R E E N";
    EXPECT_EQ(text(KORINFO, 7, 22, cells(caption)), caption);
    EXPECT_EQ(attribute_of_span(KORINFO, 7, 54, 22), 0x70);
    EXPECT_EQ(text(KORINFO, 55, 22, 19), text(KORMAIN, 55, 22, 19));
    EXPECT_EQ(attribute_of_span(KORINFO, 55, 73, 22), 0x78);
}

TEST(InformationScreen, TextRowsAreFramedGreyTextWithSomeWordsInWhite) {
    int bright_cells = 0;
    for (int y = 5; y <= 20; ++y) {
        EXPECT_EQ(text(KORINFO, 6, y, 1), "▌");
        EXPECT_EQ(attribute(KORINFO, 6, y), 0x08);
        EXPECT_EQ(text(KORINFO, 75, y, 1), "▌");
        EXPECT_EQ(attribute(KORINFO, 75, y), 0x7F);
        for (int x = 7; x <= 74; ++x) {
            int a = attribute(KORINFO, x, y);
            EXPECT_TRUE(a == 0x07 || a == 0x0F) << x << "," << y;
            bright_cells += a == 0x0F && character(KORINFO, x, y) != ' ';
        }
    }
    EXPECT_GT(bright_cells, 0);
}

} // namespace
