// TEMPORARY: the part of include/korvan/korvan.h that the page uses, over interim_song.h. One song
// per instance of the engine; the page makes an instance for each song it opens.
#include <algorithm>
#include <cstring>

#include "include/korvan/korvan.h"
#include "web/interim/interim_song.h"

struct korvan {
    unsigned rate;
    unsigned long long frames;
};

namespace {

korvan* the_song = nullptr;

int code_of_error(int number) {
    switch (number) {
    case 1: return KORVAN_ENOTFOUND;
    case 2: return KORVAN_ENOMEM_PATTERNS;
    case 3: return KORVAN_ENOMEM_INSTRUMENTS;
    case 4: return KORVAN_ENOMEM_SAMPLES;
    default: return KORVAN_ENOTXM;
    }
}

template <class Sample, class Convert>
long render(korvan* k, Sample* out, long frames, Convert convert) {
    if (!k || !out || frames < 1) return KORVAN_EINVAL;
    float block[2 * 512];
    long done = 0;
    while (done < frames) {
        long n = interim::render(block, std::min(frames - done, 512L), k->rate);
        for (long i = 0; i < 2 * n; ++i) out[2 * done + i] = convert(block[i]);
        done += n;
        if (n == 0) break;
    }
    k->frames += static_cast<unsigned long long>(done);
    return done;
}

} // namespace

extern "C" {

int korvan_open_memory(const void* data, size_t size, unsigned rate, unsigned flags, korvan** out) {
    if (out) *out = nullptr;
    if (!out || (!data && size > 0) || rate < KORVAN_MIN_RATE || rate > KORVAN_MAX_RATE ||
        flags > KORVAN_FULL)
        return KORVAN_EINVAL;
    if (the_song) return KORVAN_ENOMEM;
    if (int error = interim::open_song(data, size, flags & KORVAN_FULL))
        return code_of_error(error);
    the_song = new korvan{rate, 0};
    *out = the_song;
    return KORVAN_OK;
}

void korvan_close(korvan* k) {
    if (!k) return;
    interim::close_song();
    delete k;
    the_song = nullptr;
}

long korvan_render(korvan* k, int16_t* stereo, long frames) {
    return render(k, stereo, frames, interim::pcm16);
}

long korvan_render_float(korvan* k, float* stereo, long frames) {
    return render(k, stereo, frames, [](float v) { return v; });
}

int korvan_set_loops(korvan* k, unsigned loops) {
    if (!k) return KORVAN_EINVAL;
    interim::set_loops(loops);
    return KORVAN_OK;
}

int korvan_key(korvan* k, int key) {
    if (!k) return KORVAN_EINVAL;
    interim::key(key);
    return KORVAN_OK;
}

int korvan_screen(const korvan* k, int which, uint8_t* cells) {
    if (!k || !cells || (which != KORVAN_SCREEN_PLAYING && which != KORVAN_SCREEN_INFO))
        return KORVAN_EINVAL;
    if (which == KORVAN_SCREEN_INFO)
        interim::info_screen(cells);
    else
        interim::playing_screen(cells);
    return KORVAN_OK;
}

int korvan_status(const korvan* k, struct korvan_status* out) {
    if (!k || !out) return KORVAN_EINVAL;
    interim::Status s = interim::status();
    *out = {};
    out->order = s.order;
    out->pattern = s.pattern;
    out->row = s.row;
    out->speed = s.speed;
    out->bpm = s.bpm;
    out->channels = s.channels;
    out->ended = interim::ended() ? 1 : 0;
    out->master_volume = s.master_volume;
    out->seconds = static_cast<double>(k->frames) / k->rate;
    for (int n = 0; n < s.channels && n < KORVAN_MAX_CHANNELS; ++n)
        out->channel[n] = {s.channel[n].note, s.channel[n].instrument, s.channel[n].volume, 128};
    return KORVAN_OK;
}

long korvan_info_text(const korvan* k, char* text, size_t size) {
    if (!k || (!text && size > 0)) return KORVAN_EINVAL;
    std::string all = interim::info_text();
    if (all.size() < size) std::memcpy(text, all.c_str(), all.size() + 1);
    return static_cast<long>(all.size());
}

} // extern "C"
