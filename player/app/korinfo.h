// KORINFO, the information screen: the playing screen's frame with a text about the program in
// place of the channel rows. Words in {braces} show in bright white.
#pragma once

#include "player/app/kormain.h"

namespace korvan {

namespace picture {

constexpr Image draw_korinfo() {
    Image image = draw_kormain();
    // The module-name box stays empty here, in bright white.
    for (int x = 21; x <= 59; ++x) image[static_cast<std::size_t>(3 * columns + x) * 2 + 1] = 0x0F;
    constexpr std::string_view text[16] = {
        "",
        "  {K O R V A N} plays Extended Module ({XM}) songs on a {GF1} sound card.",
        "  Samples live in the card's memory, channels on its 32 voices, and",
        "  the song moves on in the timer interrupt: by the player's rules,",
        "  or with {--full} by every effect of the tracker, as it plays them.",
        "  Neither this screen, nor a shell, nor the keyboard holds it up.",
        "",
        "  {+} {-}   master volume up and down      {i}     this screen",
        "  {v}     skip one order position ahead  {o}     a shell ({exit} returns)",
        "  {z}     skip two order positions back  {Esc}   quit",
        "",
        "  {ULTRASND} says where the card sits: its first three characters",
        "  name the base port ({220}, {240}, ...); without it the card is at 220.",
        "",
        "  Written by the korvan team and shared freely, without warranty.",
        "                  press {any key} for the playing screen",
    };
    for (int k = 0; k < 16; ++k) {
        // clang-format off
        draw_row(image, 5 + k,
            "    █ ▌                                                                    ▌█   ",
            "....wks....................................................................ws...");
        // clang-format on
        draw_text(image, 7, 5 + k, 68, text[k], '.', 'W');
    }
    draw_text(image, 7, 22, 48, "i N F O R M A T i O N S C R E E N", 'k', 'k');
    return image;
}

} // namespace picture

// The information screen, 4000 bytes in the layout of text video memory.
extern const picture::Image KORINFO;

} // namespace korvan
