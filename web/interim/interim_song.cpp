// TEMPORARY: see interim_song.h.
#include "web/interim/interim_song.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "korvan/render_song.h"
#include "pc/dos.h"
#include "pc/host/audio.h"
#include "pc/host/wav_writer.h"
#include "pc/machine.h"
#include "player/app/key_loop.h"
#include "player/app/korerror.h"
#include "player/app/korinfo.h"
#include "player/app/screens.h"
#include "player/app/startup.h"
#include "player/clock/tempo.h"
#include "player/gf1/gus.h"
#include "player/info/song_report.h"
#include "player/replay/channel.h"
#include "player/song/xm_records.h"

// render_song.cpp comes along for SongEnd; its file render is never called here.
bool pc::host::render_to_file(const pc::host::RenderOptions&, double*, std::string* error) {
    if (error) *error = "no files here";
    return false;
}

namespace interim {

namespace {

constexpr const char* song_path = "/song.xm";

struct LoadFailed {
    int number;
};

void throw_load_failed(std::int32_t number) {
    throw LoadFailed{number};
}

unsigned loops_wanted = 1;
std::optional<korvan::SongEnd> song_end;
bool song_ended = false;

} // namespace

int open_song(const void* data, std::size_t size, bool full) {
    std::FILE* f = std::fopen(song_path, "wb");
    if (!f) return 1;
    bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 1;
    korvan::choose_replay(full ? korvan::Replay::full : korvan::Replay::standard);
    korvan::set_korerror_hook(throw_load_failed);
    try {
        korvan::start_up(song_path);
    } catch (const LoadFailed& failed) {
        return failed.number;
    }
    // Messages of the status display land on the screen, as in the terminal.
    pc::machine().set_console_on_screen(true);
    set_loops(1);
    return 0;
}

void close_song() {
    korvan::shut_down();
}

long render(float* stereo, long frames, unsigned rate) {
    pc::Machine& m = pc::machine();
    long done = 0;
    while (done < frames) {
        if (loops_wanted != 0 && !song_ended && song_end->reached()) song_ended = true;
        if (song_ended) break;
        long n = std::min(frames - done, static_cast<long>(m.frames_to_next_interrupt(rate)));
        m.run(stereo + 2 * done, static_cast<std::size_t>(n), rate);
        done += n;
    }
    return done;
}

std::int16_t pcm16(float sample) {
    return pc::host::pcm16(sample);
}

void set_loops(unsigned loops) {
    loops_wanted = loops;
    song_end.emplace(loops);
    song_ended = false;
}

bool ended() {
    return song_ended;
}

void key(int key) {
    if (key == '+' || key == '-' || key == 'v' || key == 'z')
        korvan::do_key(static_cast<std::uint8_t>(key));
}

void playing_screen(std::uint8_t* cells) {
    korvan::screen_update();
    std::memcpy(cells, dos::video_memory(), korvan::KORINFO.size());
}

void info_screen(std::uint8_t* cells) {
    std::memcpy(cells, korvan::KORINFO.data(), korvan::KORINFO.size());
}

Status status() {
    Status s{};
    s.order = korvan::Songpos;
    s.pattern = korvan::xmh.pat_table[korvan::Songpos & 0xFF];
    s.row = korvan::Row;
    s.speed = korvan::Speed + 1;
    s.bpm = korvan::BPM + 1;
    s.channels = korvan::playing_channels();
    s.master_volume = static_cast<int>(korvan::Mastervolume.load());
    for (int n = 0; n < s.channels; ++n) {
        const korvan::Channel_Type& ch = korvan::Channel[n];
        s.channel[n] = {ch.note, ch.inst_no, ch.volume};
    }
    return s;
}

std::string info_text() {
    korvan::info::SongReport report = korvan::info::report_loaded_song();
    report.module = "SONG.XM";
    std::string all;
    for (const std::string& line : korvan::info::report_lines(report)) all += line + "\n";
    return all;
}

} // namespace interim
