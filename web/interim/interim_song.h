// TEMPORARY: the one song of this instance of the engine, over the player's globals. Kept apart
// from include/korvan/korvan.h, whose struct korvan cannot share a translation unit with the
// player's namespace korvan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace interim {

// 0, or the player's error number (1 to 5) when the song cannot be loaded.
int open_song(const void* data, std::size_t size, bool full);
void close_song();
// Up to `frames` frames at `rate`, one timer interrupt at a time; fewer where the song has ended.
long render(float* stereo, long frames, unsigned rate);
std::int16_t pcm16(float sample);
// 0 plays for ever.
void set_loops(unsigned loops);
bool ended();
void key(int key);
void playing_screen(std::uint8_t* cells);
void info_screen(std::uint8_t* cells);

struct Channel {
    int note, instrument, volume;
};
struct Status {
    int order, pattern, row, speed, bpm, channels, master_volume;
    Channel channel[32];
};
Status status();
std::string info_text();

} // namespace interim
