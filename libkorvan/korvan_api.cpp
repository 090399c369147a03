// The C interface: every call checks its arguments, catches what the engine throws and answers
// with a code. Nothing here prints, exits or touches the terminal.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

// The handle's C name is also the engine's namespace: here the handle goes by another name, which
// changes no symbol, since the functions have C linkage.
#define korvan korvan_handle
#include "include/korvan/korvan.h"
#undef korvan

#include "libkorvan/engine.h"
#include "pc/pcm16.h"
#include "player/app/korinfo.h"
#include "player/app/kormain.h"
#include "player/info/song_report.h"

struct korvan_handle {
    explicit korvan_handle(const korvan::Engine::Settings& settings) : engine(settings) {}
    korvan::Engine engine;
    std::string module = "SONG.XM"; // the name the song report gives for --full
};

namespace {

using Engine = korvan::Engine;

int code_of_error(int number) {
    switch (number) {
    case 1: return KORVAN_ENOTFOUND;
    case 2: return KORVAN_ENOMEM_PATTERNS;
    case 3: return KORVAN_ENOMEM_INSTRUMENTS;
    case 4: return KORVAN_ENOMEM_SAMPLES;
    default: return KORVAN_ENOTXM;
    }
}

// Opens a handle and loads the song with `load`, or answers why not.
template <class Load>
int open_song(unsigned rate, unsigned flags, korvan_handle** out, Load load) {
    if (out) *out = nullptr;
    if (!out || rate < KORVAN_MIN_RATE || rate > KORVAN_MAX_RATE || (flags & ~KORVAN_FULL) != 0)
        return KORVAN_EINVAL;
    Engine::Settings settings;
    settings.rate = rate;
    settings.full = (flags & KORVAN_FULL) != 0;
    korvan_handle* k = nullptr;
    try {
        k = new korvan_handle(settings);
        load(*k);
    } catch (const korvan::FatalError& failed) {
        delete k;
        return code_of_error(failed.number);
    } catch (const std::exception&) {
        // Out of memory, or of what the system lends a thread (a lock): nothing was opened.
        delete k;
        return KORVAN_ENOMEM;
    }
    *out = k;
    return KORVAN_OK;
}

template <class Sample, class Convert>
long render(korvan_handle* k, Sample* out, long frames, Convert convert) {
    if (!k || !out || frames < 1) return KORVAN_EINVAL;
    float block[2 * 1024];
    long done = 0;
    while (done < frames) {
        const auto want = static_cast<std::size_t>(std::min(frames - done, 1024L));
        const std::size_t n = k->engine.render(block, want);
        convert(block, out + 2 * done, 2 * n);
        done += static_cast<long>(n);
        if (n < want) break;
    }
    return done;
}

} // namespace

extern "C" {

const char* korvan_version(void) {
    return "1.0.0";
}

const char* korvan_strerror(int code) {
    switch (code) {
    case KORVAN_OK: return "success";
    case KORVAN_EINVAL: return "invalid argument";
    case KORVAN_ENOTFOUND: return "module not found";
    case KORVAN_ENOMEM_PATTERNS: return "out of memory loading pattern data";
    case KORVAN_ENOMEM_INSTRUMENTS: return "out of memory loading instrument data";
    case KORVAN_ENOMEM_SAMPLES: return "out of memory loading sample data";
    case KORVAN_ENOTXM: return "not an XM module";
    case KORVAN_ENOMEM: return "out of memory";
    case KORVAN_ERANGE: return "order position past the order list";
    case KORVAN_ESPACE: return "text buffer too small";
    default: return "unknown error code";
    }
}

int korvan_open_file(const char* path, unsigned rate, unsigned flags, korvan_handle** out) {
    if (!path) {
        if (out) *out = nullptr;
        return KORVAN_EINVAL;
    }
    return open_song(rate, flags, out, [path](korvan_handle& k) {
        k.engine.open_file(path);
        k.module = path;
    });
}

int korvan_open_memory(const void* data, size_t size, unsigned rate, unsigned flags,
                       korvan_handle** out) {
    if (!data && size > 0) {
        if (out) *out = nullptr;
        return KORVAN_EINVAL;
    }
    return open_song(rate, flags, out, [data, size](korvan_handle& k) {
        k.engine.open_bytes(static_cast<const std::uint8_t*>(data), size);
    });
}

void korvan_close(korvan_handle* k) {
    delete k;
}

long korvan_render(korvan_handle* k, int16_t* stereo, long frames) {
    return render(k, stereo, frames,
                  [](const float* in, int16_t* to, std::size_t n) { pc::to_pcm16(in, to, n); });
}

long korvan_render_float(korvan_handle* k, float* stereo, long frames) {
    return render(k, stereo, frames,
                  [](const float* in, float* to, std::size_t n) { std::copy(in, in + n, to); });
}

int korvan_set_loops(korvan_handle* k, unsigned loops) {
    if (!k) return KORVAN_EINVAL;
    k->engine.set_loops(loops);
    return KORVAN_OK;
}

int korvan_seek(korvan_handle* k, unsigned order) {
    if (!k) return KORVAN_EINVAL;
    return k->engine.seek(order) ? KORVAN_OK : KORVAN_ERANGE;
}

int korvan_set_master_volume(korvan_handle* k, unsigned volume) {
    if (!k || volume > 255) return KORVAN_EINVAL;
    k->engine.player().Mastervolume = volume;
    return KORVAN_OK;
}

int korvan_key(korvan_handle* k, int key) {
    if (!k) return KORVAN_EINVAL;
    // The keys that act on the song; the screens, the shell and quitting are the caller's.
    if (key == '+' || key == '-' || key == 'v' || key == 'z')
        k->engine.player().do_key(static_cast<std::uint8_t>(key));
    return KORVAN_OK;
}

int korvan_screen(const korvan_handle* k, int which, uint8_t* cells) {
    if (!k || !cells || (which != KORVAN_SCREEN_PLAYING && which != KORVAN_SCREEN_INFO))
        return KORVAN_EINVAL;
    if (which == KORVAN_SCREEN_INFO) {
        std::memcpy(cells, korvan::KORINFO.data(), KORVAN_SCREEN_BYTES);
        return KORVAN_OK;
    }
    const korvan::Player& player = k->engine.player();
    std::memcpy(cells, korvan::KORMAIN.data(), KORVAN_SCREEN_BYTES);
    korvan::print_at(cells, player.xmh.module_name, 24, 3, 20);
    korvan::Player::draw_status(player.status, cells);
    return KORVAN_OK;
}

int korvan_status(const korvan_handle* k, struct korvan_status* out) {
    if (!k || !out) return KORVAN_EINVAL;
    const korvan::Player& player = k->engine.player();
    const korvan::SongStatus& s = player.status;
    *out = {};
    out->order = s.order;
    out->pattern = s.pattern;
    out->row = s.row;
    out->speed = s.speed;
    out->bpm = s.bpm;
    out->channels = s.channels;
    out->ended = k->engine.ended() ? 1 : 0;
    out->master_volume = static_cast<int>(player.Mastervolume.load());
    out->seconds = static_cast<double>(k->engine.frames_rendered()) / k->engine.rate();
    for (int n = 0; n < s.channels && n < KORVAN_MAX_CHANNELS; ++n) {
        const korvan::ChannelStatus& c = s.channel[n];
        out->channel[n] = {c.note, c.instrument, c.volume, c.pan};
    }
    return KORVAN_OK;
}

int korvan_song_info(const korvan_handle* k, struct korvan_song_info* out) {
    if (!k || !out) return KORVAN_EINVAL;
    const korvan::Player& player = k->engine.player();
    korvan::info::SongReport r;
    try {
        r = korvan::info::report_loaded_song(player.song_data());
    } catch (const std::bad_alloc&) {
        return KORVAN_ENOMEM;
    }
    *out = {};
    std::snprintf(out->title, sizeof out->title, "%s", r.title.c_str());
    std::snprintf(out->tracker, sizeof out->tracker, "%s", r.tracker.c_str());
    out->channels = r.channels;
    out->patterns = r.patterns;
    out->instruments = r.instruments;
    out->samples = r.samples;
    out->song_length = r.song_length;
    out->restart = r.restart;
    out->speed = r.speed;
    out->bpm = r.bpm;
    out->linear_periods = r.linear_table ? 1 : 0;
    out->seconds = r.length.seconds;
    out->card_bytes = static_cast<uint32_t>(r.card_bytes);
    out->damaged = player.module_ended_early() ? 1 : 0;
    return KORVAN_OK;
}

long korvan_info_text(const korvan_handle* k, char* text, size_t size) {
    if (!k || (!text && size > 0)) return KORVAN_EINVAL;
    std::string all;
    try {
        korvan::info::SongReport report =
            korvan::info::report_loaded_song(k->engine.player().song_data());
        report.module = k->module;
        for (const std::string& line : korvan::info::report_lines(report)) all += line + "\n";
    } catch (const std::bad_alloc&) {
        return KORVAN_ENOMEM;
    }
    // As snprintf: what fits, always terminated, so that a short buffer still holds a string.
    if (size > 0) {
        const std::size_t n = std::min(all.size(), size - 1);
        std::memcpy(text, all.data(), n);
        text[n] = '\0';
    }
    return static_cast<long>(all.size());
}

} // extern "C"
