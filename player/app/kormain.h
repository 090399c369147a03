// KORMAIN, the playing screen: title, module name, order position, row, BPM and speed, sixteen
// rows of channel bars, the status row. The picture below is the image, cell for cell; colour
// letters as in screen_picture.h.
#pragma once

#include "player/app/screen_picture.h"

namespace korvan {

namespace picture {

constexpr Image draw_kormain() {
    Image image{};
    // clang-format off
    draw_row(image, 0,
        "    █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▄    ",
        "....wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwws....");
    draw_row(image, 1,
        "    █       K O R V A N  version 1.10 · 1996                               █    ",
        "....wwkkkkkkkkkkkkkkkkkgggggggggggggggggggggkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwws....");
    draw_row(image, 2,
        "     ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀    ",
        ".....sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss....");
    draw_row(image, 3,
        "   Module  playing:▌[                                       ] ▌:Module playing  ",
        "...kkkkkkkkkkkkkkkksccccccccccccccccccccccccccccccccccccccccccwkkkkkkkkkkkkkkkk.");
    draw_row(image, 4,
        "   Current Pat/Trk:▌[   ]∙[   ]                   [   ]∙[   ] ▌:BPM/Speed       ",
        "...kkkkkkkkkkkkkkkkscccccccccccWWWWWWWWWWWWWWWWWWWccccccccccccwkkkkkkkkkkkkkkkk.");
    // Channel rows 5 to 20: the odd channel's bar grows leftwards from column 39, the even
    // channel's rightwards from column 42; "##" are the channel labels.
    for (int k = 0; k < 16; ++k) {
        draw_row(image, 5 + k,
        "    █  ▌##·····························································##▌ █    ",
        "....wkksWWccccccccccCCCCCCCCCCWWWWWWWWWWssWWWWWWWWWWCCCCCCCCCCcccccccccWWwks....");
        constexpr char hex[] = "0123456789ABCDEF";
        char left[2] = {hex[(2 * k + 1) >> 4], hex[(2 * k + 1) & 15]};
        char right[2] = {hex[(2 * k + 2) >> 4], hex[(2 * k + 2) & 15]};
        draw(image, 8, 5 + k, std::string_view(left, 2), "WW");
        draw(image, 71, 5 + k, std::string_view(right, 2), "WW");
    }
    draw_row(image, 21,
        "    █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█    ",
        "....wWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWs....");
    draw_row(image, 22,
        "    █  STATUS: Playing...                                freeware edition  █    ",
        "....wkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgggggggggggggggggggks....");
    draw_row(image, 23,
        "     ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀    ",
        ".....sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss....");
    draw_row(image, 24,
        "                                                                                ",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // clang-format on
    return image;
}

} // namespace picture

// The playing screen, 4000 bytes in the layout of text video memory.
extern const picture::Image KORMAIN;

} // namespace korvan
