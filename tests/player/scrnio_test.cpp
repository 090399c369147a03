// Characters into screen cells, the cursor, and the cleared screen.
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "support/fresh_machine.h"

namespace {

using namespace korvan;
using Scrnio = testing_support::FreshMachine;

TEST_F(Scrnio, MyprintWritesCharactersOnly) {
    for (int i = 1; i < 4000; i += 2) dos.video_memory()[i] = 0x1F;
    myprint("AB\xFE", 5, 3, 40);
    EXPECT_EQ(char_at(5, 3), 'A');
    EXPECT_EQ(char_at(6, 3), 'B');
    EXPECT_EQ(char_at(7, 3), 0xFE);
    EXPECT_EQ(char_at(8, 3), ' ');
    EXPECT_EQ(attr_at(5, 3), 0x1F);
}

TEST_F(Scrnio, MyprintStopsAtTheLengthOrTheEndOfTheText) {
    struct Case {
        const char* text;
        std::int16_t x, y, length;
        std::vector<std::pair<int, int>> written; // cells that change, in order
    };
    const Case cases[] = {
        {"ABCDEF", 0, 0, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {"AB", 10, 2, 40, {{10, 2}, {11, 2}}},
        {"ABC", 79, 0, 3, {{79, 0}, {0, 1}, {1, 1}}}, // no wrapping logic: on into the next row
        {"ABC", 79, 24, 3, {{79, 24}}},               // the screen ends there
        {"ABC", -1, 0, 3, {{0, 0}, {1, 0}}},
        {"ABC", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.length);
        dos.bios_set_mode(3);
        myprint(c.text, c.x, c.y, c.length);
        std::string written;
        for (auto [x, y] : c.written) written += static_cast<char>(char_at(x, y));
        std::string text = c.text;
        if (c.x < 0) text = text.substr(static_cast<std::size_t>(-c.x));
        EXPECT_EQ(written, text.substr(0, c.written.size()));
        int changed = 0;
        for (int i = 0; i < 4000; i += 2) changed += dos.video_memory()[i] != ' ';
        EXPECT_EQ(changed, static_cast<int>(c.written.size()));
    }
}

TEST_F(Scrnio, CursorAndClearScreen) {
    EXPECT_EQ(screen, dos.video_memory());
    gotoxy(10, 15);
    EXPECT_EQ(dos.bios_cursor_row(), 15);
    EXPECT_EQ(dos.bios_cursor_column(), 10);
    myprint("X", 0, 0, 1);
    cls();
    EXPECT_EQ(char_at(0, 0), ' ');
    EXPECT_EQ(attr_at(0, 0), 0x07);
    EXPECT_EQ(dos.bios_cursor_row(), 0);
    EXPECT_EQ(dos.bios_cursor_column(), 0);
}

} // namespace
