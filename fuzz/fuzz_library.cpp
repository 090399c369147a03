// Opens arbitrary bytes through the library's C interface, as a program that embeds it would, and
// with each replay renders a bounded stretch of song in blocks of changing sizes, seeking, pressing
// the skip keys, and reading the status, the screens and the report as it goes.
//
// Any answer but a handle or a code that the header allows for bytes in memory aborts, as do a
// render that writes more than asked, or anything after the song's end, and a status out of range.
#include <korvan/korvan.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_status(korvan* k, int song_length) {
    struct korvan_status s;
    check(korvan_status(k, &s) == KORVAN_OK);
    check(s.order >= 0 && s.order <= 255 && (song_length == 0 || s.order <= song_length));
    check(s.row >= 0 && s.row <= 256);
    check(s.channels >= 0 && s.channels <= KORVAN_MAX_CHANNELS);
    check(s.master_volume >= 0 && s.master_volume <= 255);
    check(s.seconds >= 0);
    for (int c = 0; c < s.channels; ++c) {
        check(s.channel[c].note >= 0 && s.channel[c].note <= 96);
        check(s.channel[c].instrument >= 0 && s.channel[c].instrument <= 255);
        check(s.channel[c].pan >= 0 && s.channel[c].pan <= 255);
    }
}

// About 8 seconds of song at the lowest rate, where the cost is the replay's and not the mixing.
constexpr long frames_per_song = 8 * KORVAN_MIN_RATE;

void play(const std::uint8_t* data, std::size_t size, unsigned flags) {
    korvan* k = nullptr;
    const int code = korvan_open_memory(data, size, KORVAN_MIN_RATE, flags, &k);
    if (code != KORVAN_OK) {
        check(k == nullptr);
        check(code == KORVAN_ENOTXM || code == KORVAN_ENOMEM || code == KORVAN_ENOMEM_PATTERNS ||
              code == KORVAN_ENOMEM_INSTRUMENTS || code == KORVAN_ENOMEM_SAMPLES);
        return;
    }
    struct korvan_song_info info;
    check(korvan_song_info(k, &info) == KORVAN_OK);
    check(info.damaged == 0 || info.damaged == 1);
    const long report = korvan_info_text(k, nullptr, 0);
    check(report > 0);
    std::vector<char> text(static_cast<std::size_t>(report) / 2 + 1);
    check(korvan_info_text(k, text.data(), text.size()) == report);
    std::vector<std::uint8_t> cells(KORVAN_SCREEN_BYTES);
    check(korvan_screen(k, KORVAN_SCREEN_PLAYING, cells.data()) == KORVAN_OK);

    korvan_set_loops(k, 0); // on past every end: the bound is the frames
    static const long sizes[] = {1, 77, 1024, 1500, 4096};
    std::vector<std::int16_t> pcm(2 * 4096);
    std::vector<float> floats(2 * 4096);
    long done = 0;
    for (unsigned call = 0; done < frames_per_song; ++call) {
        const long want = sizes[call % 5];
        const long n = call % 3 == 0 ? korvan_render_float(k, floats.data(), want)
                                     : korvan_render(k, pcm.data(), want);
        check(n == want); // the loop count 0 never ends
        done += n;
        if (call % 16 == 15) {
            // A position from the data itself, in range or not.
            const unsigned order = size > 0 ? data[call % size] : 0;
            const bool listed = order < static_cast<unsigned>(std::min(info.song_length, 256));
            check(korvan_seek(k, order) == (listed ? KORVAN_OK : KORVAN_ERANGE));
        }
        if (call % 16 == 7) korvan_key(k, call % 32 == 7 ? 'v' : 'z');
        if (call % 8 == 0) check_status(k, info.song_length);
    }
    check(korvan_screen(k, KORVAN_SCREEN_PLAYING, cells.data()) == KORVAN_OK);
    // Once through from here, then nothing more.
    check(korvan_set_loops(k, 1) == KORVAN_OK);
    long tail = 0, n = 0;
    while ((n = korvan_render(k, pcm.data(), 4096)) == 4096 && tail < frames_per_song) tail += n;
    if (n < 4096) {
        check(n >= 0);
        check(korvan_render(k, pcm.data(), 4096) == 0);
        struct korvan_status s;
        check(korvan_status(k, &s) == KORVAN_OK && s.ended == 1);
    }
    korvan_close(k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    play(data, size, 0);
    play(data, size, KORVAN_FULL);
    return 0;
}
