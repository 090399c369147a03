// What the page calls in the engine: songs opened from bytes, sound for playing with a picture of
// the playing screen for every row, off-line renders, the screens, the keys and the reports.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "include/korvan/korvan.h"
#include "pc/cp437.h"
#include "web/error_line.h"

namespace {

constexpr unsigned rate = 48000;
// The playing song's status is looked at after every block: a row lasts at least one timer
// period (470 frames or more at 48 kHz), so a block that holds the interrupt that starts a row
// ends before the next interrupt, and its picture is the one that interrupt left.
constexpr long block_frames = 128;

struct Picture {
    double frame; // the end of the block in which its row began
    std::array<std::uint8_t, KORVAN_SCREEN_BYTES> cells;
};

std::string text; // the result of the functions that return text, valid until the next call

} // namespace

struct WebSong {
    korvan* k = nullptr;
    bool playing = false;
    double frames = 0; // rendered for playing
    int order = -1, row = -1;
    std::vector<Picture> pictures; // made since the page last took them
};

extern "C" {

// A song from `size` bytes, with the complete replay when `full`; null with the library's code in
// *code when it cannot be opened.
EMSCRIPTEN_KEEPALIVE WebSong* web_open(const std::uint8_t* data, std::size_t size, int full,
                                       int* code) {
    korvan* k = nullptr;
    *code = korvan_open_memory(data, size, rate, full ? KORVAN_FULL : 0u, &k);
    if (*code != KORVAN_OK) return nullptr;
    auto* song = new WebSong;
    song->k = k;
    return song;
}

EMSCRIPTEN_KEEPALIVE void web_close(WebSong* song) {
    if (!song) return;
    korvan_close(song->k);
    delete song;
}

// The player's own line for a code of web_open; empty for codes that have none.
EMSCRIPTEN_KEEPALIVE const char* web_error_line(int code) {
    static constexpr int by_number[] = {KORVAN_ENOTFOUND, KORVAN_ENOMEM_PATTERNS,
                                        KORVAN_ENOMEM_INSTRUMENTS, KORVAN_ENOMEM_SAMPLES,
                                        KORVAN_ENOTXM};
    text.clear();
    for (int i = 0; i < 5; ++i)
        if (by_number[i] == code) text = web::error_line(i + 1);
    return text.c_str();
}

// Renders `frames` frames for playing (the song goes round for ever) and keeps a picture of the
// playing screen at every new row; the first call keeps the picture before the first row too.
EMSCRIPTEN_KEEPALIVE long web_play(WebSong* song, float* out, long frames) {
    if (!song->playing) {
        song->playing = true;
        korvan_set_loops(song->k, 0);
        Picture first{0, {}};
        korvan_screen(song->k, KORVAN_SCREEN_PLAYING, first.cells.data());
        song->pictures.push_back(first);
    }
    long done = 0;
    while (done < frames) {
        long n =
            korvan_render_float(song->k, out + 2 * done, std::min(block_frames, frames - done));
        if (n <= 0) break;
        done += n;
        song->frames += static_cast<double>(n);
        struct korvan_status status;
        korvan_status(song->k, &status);
        if (status.order == song->order && status.row == song->row) continue;
        song->order = status.order;
        song->row = status.row;
        Picture& p = song->pictures.emplace_back();
        p.frame = song->frames;
        korvan_screen(song->k, KORVAN_SCREEN_PLAYING, p.cells.data());
    }
    return done;
}

EMSCRIPTEN_KEEPALIVE int web_picture_count(const WebSong* song) {
    return static_cast<int>(song->pictures.size());
}
EMSCRIPTEN_KEEPALIVE double web_picture_frame(const WebSong* song, int i) {
    return song->pictures[static_cast<std::size_t>(i)].frame;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture_cells(const WebSong* song, int i) {
    return song->pictures[static_cast<std::size_t>(i)].cells.data();
}
EMSCRIPTEN_KEEPALIVE void web_pictures_taken(WebSong* song) {
    song->pictures.clear();
}

// Off-line: up to `frames` 16-bit frames; fewer where the song ends (after set_loops' count).
EMSCRIPTEN_KEEPALIVE long web_render(WebSong* song, std::int16_t* out, long frames) {
    return korvan_render(song->k, out, frames);
}
EMSCRIPTEN_KEEPALIVE int web_set_loops(WebSong* song, unsigned loops) {
    return korvan_set_loops(song->k, loops);
}
EMSCRIPTEN_KEEPALIVE int web_key(WebSong* song, int key) {
    return korvan_key(song->k, key);
}

// The information screen's cells, valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_info_screen(WebSong* song) {
    static std::array<std::uint8_t, KORVAN_SCREEN_BYTES> cells;
    korvan_screen(song->k, KORVAN_SCREEN_INFO, cells.data());
    return cells.data();
}

// The Unicode character that the terminal shows for each code page 437 byte.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* web_cp437_table() {
    static std::array<std::uint32_t, 256> table;
    for (int c = 0; c < 256; ++c) table[c] = pc::cp437_glyph(static_cast<unsigned char>(c));
    return table.data();
}

// The status record as JSON.
EMSCRIPTEN_KEEPALIVE const char* web_status(const WebSong* song) {
    struct korvan_status s;
    korvan_status(song->k, &s);
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "{\"order\":%d,\"pattern\":%d,\"row\":%d,\"speed\":%d,\"bpm\":%d,"
                  "\"channels\":%d,\"ended\":%s,\"masterVolume\":%d,\"seconds\":%.6f,",
                  s.order, s.pattern, s.row, s.speed, s.bpm, s.channels, s.ended ? "true" : "false",
                  s.master_volume, s.seconds);
    text = buffer;
    text += "\"channel\":[";
    for (int n = 0; n < s.channels && n < KORVAN_MAX_CHANNELS; ++n) {
        const korvan_channel_status& c = s.channel[n];
        std::snprintf(buffer, sizeof buffer,
                      "%s{\"note\":%d,\"instrument\":%d,\"volume\":%d,\"pan\":%d}", n ? "," : "",
                      c.note, c.instrument, c.volume, c.pan);
        text += buffer;
    }
    text += "]}";
    return text.c_str();
}

// The report of --info, in UTF-8.
EMSCRIPTEN_KEEPALIVE const char* web_info_text(const WebSong* song) {
    long length = korvan_info_text(song->k, nullptr, 0);
    text.assign(static_cast<std::size_t>(std::max(length, 0L)) + 1, '\0');
    korvan_info_text(song->k, text.data(), text.size());
    text.resize(static_cast<std::size_t>(std::max(length, 0L)));
    return text.c_str();
}

} // extern "C"
