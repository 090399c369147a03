// Reading the text screen cell by cell, and the song header the playing screen shows.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

std::uint8_t char_at(int x, int y);
std::uint8_t attr_at(int x, int y);
// `length` characters of row y from column x.
std::string text_at(int x, int y, int length);

// A song header with only a name and a channel count, and its channels cleared: all the playing
// screen needs when no song is loaded.
void stage_song_header(const char* name, int channels);

} // namespace testing_support
