// Reading an XM file into the song records, uploading every sample to the card on the way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "player/types.h"

namespace korvan {

// The open module file; it stays open until the program ends.
extern std::FILE* file;

// Reads the whole file in one forward pass, shows its progress in the status row, uploads each
// sample as soon as it is decoded, and selects the first pattern of the order list. Any failure
// ends the program through korerror: a name that cannot be opened or read (error 1), a file that
// does not begin with "Extended Module: " in any case (error 5), no memory (errors 2 to 4).
void load_module(const char* modulename);

// After load_module: true when the file ended before a block that it announces. Such a song is
// damaged; it was loaded as far as it goes, and what it lacks was read as nothing.
bool module_ended_early();

// XM sample data hold each value as the difference from the one before; these decode in place.
// `length` counts bytes in both; an odd byte behind the last 16-bit value stays as it is.
void convert_sample(std::int8_t* s, dword length);
void convert_sample16(std::int16_t* s, dword length);

} // namespace korvan
