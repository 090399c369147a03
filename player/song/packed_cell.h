// One cell of a pattern as the file packs it: a byte of 0x80 and up whose low five bits name the
// fields that follow, or, below 0x80, the note of a cell that carries all five. The replays and
// the song report read cells through the one function here.
#pragma once

#include <cstdint>

namespace korvan {

struct PackedCell {
    std::uint8_t note = 0; // 1..96 notes, 97 key-off
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0; // the volume-column byte
    std::uint8_t effect = 0; // 0..35 (letters from G on continue after F)
    std::uint8_t param = 0;

    bool empty() const { return (note | instrument | volume | effect | param) == 0; }
};

// Reads the cell at `at` into `cell` and moves past it. Returns the fields it carried (bit 0 the
// note .. bit 4 the parameter); 0 with `cell` left empty at the end of the data, and for a cell
// that would reach beyond `end`, which uses the rest of the data up. (`Byte`: the pattern data's
// bytes, const or not, as the caller holds them.)
template <class Byte>
std::uint8_t unpack_cell(Byte*& at, const std::uint8_t* end, PackedCell& cell) {
    if (at == nullptr || at >= end) return 0;
    const bool flagged = *at >= 0x80;
    const std::uint8_t flags = flagged ? *at & 0x1F : 0x1F;
    const int bytes = flagged + (flags & 1) + (flags >> 1 & 1) + (flags >> 2 & 1) +
                      (flags >> 3 & 1) + (flags >> 4 & 1);
    if (end - at < bytes) {
        at += end - at;
        return 0;
    }
    at += flagged;
    if (flags & 0x01) cell.note = *at++;
    if (flags & 0x02) cell.instrument = *at++;
    if (flags & 0x04) cell.volume = *at++;
    if (flags & 0x08) cell.effect = *at++;
    if (flags & 0x10) cell.param = *at++;
    return flags;
}

} // namespace korvan
