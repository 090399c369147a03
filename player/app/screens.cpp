// The status display: the playing screen with its fields and volume bars, the information screen,
// and the report of a channel whose volume went out of range.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "player/app/korinfo.h"
#include "player/app/kormain.h"
#include "player/app/player.h"

namespace korvan {

namespace {

constexpr int bar_cells = 28;
constexpr char dots[] = "\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA"
                        "\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA";
constexpr char blocks[] = "\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE"
                          "\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE";
static_assert(sizeof dots - 1 == 30 && sizeof blocks - 1 == bar_cells);

// Cells lit for a volume of 0 to 64: 28 at 64; none for negative volumes; never more than 28.
int bar_length(std::int16_t volume) {
    int length = volume * bar_cells / 64;
    return std::clamp(length, 0, bar_cells);
}

void show_number(std::uint8_t* cells, int value, int x) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    print_at(cells, "   ", x, 4, 3);
    print_at(cells, text, x, 4, 3);
}

// The row of the diagnostic for channel `channel`: 15 + channel, and the bottom row for channels
// from 10 on, whose rows would lie below the screen.
std::uint8_t diagnostic_row(int channel) {
    return static_cast<std::uint8_t>(std::min(15 + channel, 24));
}

} // namespace

void Player::show_mainscreen() {
    show_image(KORMAIN.data());
    myprint(xmh.module_name, 24, 3, 20);
    draws_rows_ = true;
}

void Player::show_info() {
    draws_rows_ = false;
    show_image(KORINFO.data());
    dos.getch();
    show_mainscreen();
}

void Player::draw_status(const SongStatus& s, std::uint8_t* cells) {
    show_number(cells, s.order, 21);
    show_number(cells, s.row, 27);
    show_number(cells, s.bpm, 51);
    show_number(cells, s.speed, 57);

    // Only the channel records that exist have a bar: a header may announce more.
    const int channels = s.channels;
    for (int n = 0; n < channels; n += 2) {
        const int row = 5 + n / 2;
        print_at(cells, dots, 10, row, 30);
        int length = bar_length(s.channel[n].volume);
        print_at(cells, blocks, 40 - length, row, length);
    }
    for (int n = 0; n < channels - 1; n += 2) {
        const int row = 5 + n / 2;
        print_at(cells, dots, 42, row, 29);
        int length = bar_length(s.channel[n + 1].volume);
        print_at(cells, blocks, 42, row, length);
    }
}

void Player::screen_update() {
    const SongStatus s = status_now();
    {
        pc::Cpu::Hold hold(cpu()); // the host may take a picture of video memory meanwhile
        draw_status(s, dos.video_memory());
    }
    for (std::uint8_t n = 0; n < s.channels; ++n) {
        if (s.channel[n].volume > 64) {
            draws_rows_ = false;
            gotoxy(10, diagnostic_row(n));
            dos.console_printf("Problems in Channel %d, Pattern %d Row %d\n", n, int{s.order},
                               int{s.row});
            dos.getch();
            draws_rows_ = true;
        }
    }
}

} // namespace korvan
