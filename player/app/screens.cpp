#include "player/app/screens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "player/app/korinfo.h"
#include "player/app/kormain.h"
#include "player/app/scrnio.h"
#include "player/clock/tempo.h"
#include "player/replay/channel.h"
#include "player/song/xm_records.h"

namespace korvan {

// The channel counter of screen_update.
std::uint8_t n;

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

void show_number(int value, int x) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    myprint("   ", static_cast<std::int16_t>(x), 4, 3);
    myprint(text, static_cast<std::int16_t>(x), 4, 3);
}

// The row of the diagnostic for channel `channel`: 15 + channel, and the bottom row for channels
// from 10 on, whose rows would lie below the screen.
std::uint8_t diagnostic_row(int channel) {
    return static_cast<std::uint8_t>(std::min(15 + channel, 24));
}

} // namespace

void show_mainscreen() {
    std::memcpy(screen, KORMAIN.data(), KORMAIN.size());
    myprint(xmh.module_name, 24, 3, 20);
}

void show_info() {
    std::memcpy(screen, KORINFO.data(), KORINFO.size());
    dos::getch();
    show_mainscreen();
}

void screen_update() {
    show_number(Songpos, 21);
    show_number(Row, 27);
    show_number(BPM + 1, 51);
    show_number(Speed + 1, 57);

    // Only the channel records that exist have a bar: a header may announce more.
    const int channels = playing_channels();
    for (n = 0; n < channels; n += 2) {
        auto row = static_cast<std::int16_t>(5 + n / 2);
        myprint(dots, 10, row, 30);
        int length = bar_length(Channel[n].volume);
        myprint(blocks, static_cast<std::int16_t>(40 - length), row,
                static_cast<std::int16_t>(length));
    }
    for (n = 0; n < channels - 1; n += 2) {
        auto row = static_cast<std::int16_t>(5 + n / 2);
        myprint(dots, 42, row, 29);
        int length = bar_length(Channel[n + 1].volume);
        myprint(blocks, 42, row, static_cast<std::int16_t>(length));
    }

    for (n = 0; n < channels; ++n) {
        if (Channel[n].volume > 64) {
            gotoxy(10, diagnostic_row(n));
            dos::console_printf("Problems in Channel %d, Pattern %d Row %d\n", n, int{Songpos},
                                int{Row});
            dos::getch();
        }
    }
}

} // namespace korvan
