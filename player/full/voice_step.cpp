// The one place where the full replay programs the card: after every tick, what changed on each
// channel becomes driver calls.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pc/bit_copy.h"
#include "player/full/full_player.h"
#include "player/full/periods.h"
#include "player/full/sample_loop.h"

namespace korvan::full {

namespace {

// A new note starts 36 dB below its level and rises fast; a fading voice falls slower, and is
// silent within a tick at the fastest tempo (4095 levels in 171 card frames, under 9 ms).
constexpr int attack_depth = 1536;
constexpr std::uint8_t attack_rate = 48;
constexpr std::uint8_t fade_rate = 24;
constexpr int fade_ticks = 1;

// The card steps its voices about 19294 times a second with 32 of them active.
constexpr double card_frames_per_second = 617400.0 / 32;

// A volume that a row or an effect sets (a new volume, a slide, a cut, a key-off, tremor) reaches
// the card by a ramp of about a millisecond, a whole number of levels each card frame: enough to
// keep it from clicking. What envelopes, fade-outs, tremolo and the global volume change moves
// evenly across the tick, as the tracker moves it: a ramp at the finest of the card's four speeds
// (a step every 1, 8, 64 or 512 frames) that ends within the tick. (The tracker moves slides
// across the tick too, but a ramping voice costs the card more than a steady one, and slides are
// common.) Moves of up to 3 dB, eight of the card's steps of 16 levels, are most of them; they
// end within the tick's first tenth, which changes no song measured against the reference player
// by more than a thousandth and spares the card nine tenths of their ramping.
constexpr double quick_frames = card_frames_per_second * 0.001;
constexpr int small_move = 128;
constexpr double small_move_share = 0.1;
constexpr double large_move_share = 0.9;

// Controls rounded half away from zero, as lround rounds (they are never negative), without a
// call: the fraction that truncation leaves is exact.
std::uint32_t rounded_control(double controls) {
    const double x = std::min(controls, double(0xFFFF));
    if (!(x > 0.0)) return 0;
    const auto whole = static_cast<std::uint32_t>(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

} // namespace

std::uint16_t FullReplay::level_of(int c, double loudness) {
    Turned& t = turned[c];
    const int master = Mastervolume.load();
    if (loudness != t.loudness || master != t.master) {
        t.loudness = loudness;
        t.master = master;
        // The same loudness recurs across ticks and channels (a volume column's 65 values, an
        // envelope's steps): the levels lately turned are kept, as the logarithm costs.
        const auto bits = pc::bit_copy<std::uint64_t>(loudness);
        KnownLevel& known = known_levels[(bits * 0x9E3779B97F4A7C15u) >> 58];
        if (known.loudness != loudness || known.master != master) {
            known.loudness = loudness;
            known.master = master;
            known.level = card_level(loudness);
        }
        t.level = known.level;
    }
    return t.level;
}

std::uint32_t FullReplay::control_of(int c, std::int32_t period) {
    Turned& t = turned[c];
    if (period != t.period) {
        t.period = period;
        t.control = rounded_control(period_controls(period, song.amiga_periods));
    }
    return t.control;
}

namespace {

std::uint8_t quick_rate(int distance) {
    return static_cast<std::uint8_t>(std::clamp(std::ceil(distance / quick_frames), 1.0, 63.0));
}

// The finest ramp rate (a step of 1 to 63 levels every 1, 8, 64 or 512 card frames) that moves
// `per_frame` levels a card frame or more; the fastest when none does.
std::uint8_t finest_rate(double per_frame) {
    for (int bank = 3; bank >= 0; --bank) {
        const double step = std::ceil(per_frame * (1 << (3 * bank)));
        if (step <= 63) return static_cast<std::uint8_t>((bank << 6) | std::max(1, int(step)));
    }
    return 63;
}

std::uint8_t rate_within_tick(int distance, double tick_seconds) {
    const double share = distance <= small_move ? small_move_share : large_move_share;
    return finest_rate(distance / (card_frames_per_second * tick_seconds * share));
}

// The finest ramp rate that moves `distance` levels within `frames` frames of the tracker's mixing.
std::uint8_t rate_over(int distance, double frames) {
    return finest_rate(distance / (card_frames_per_second * frames / tracker_mixing_rate));
}

} // namespace

// Card levels lie whole steps of 16 apart, so the rates come from tables: the quick ones fixed,
// the others found once for each distance at the tempo.
std::uint8_t FullReplay::rate_for(int from, int to, bool quick) {
    const int distance = std::abs(to - from);
    if (quick) {
        if (to == 0) return fade_rate;
        static const auto quick_rates = [] {
            std::array<std::uint8_t, 4096> t{};
            for (int d = 0; d < 4096; ++d) t[d] = quick_rate(d);
            return t;
        }();
        return distance < 4096 ? quick_rates[distance] : quick_rate(distance);
    }
    if ((distance & 15) != 0 || distance >= 4096) return rate_within_tick(distance, tick_seconds());
    if (tick_rates.bpm != song.bpm) {
        tick_rates.bpm = song.bpm;
        tick_rates.rate.fill(0);
    }
    std::uint8_t& rate = tick_rates.rate[distance >> 4];
    if (rate == 0) rate = rate_within_tick(distance, tick_seconds()); // never 0 once found
    return rate;
}

namespace {

// Card frames that a ramp over `distance` levels takes at `rate`.
double ramp_card_frames(int distance, std::uint8_t rate) {
    return double(distance) * double(1 << (3 * (rate >> 6))) / std::max(1, rate & 0x3F);
}

} // namespace

// When the voice's last ramp has surely ended where this one starts, the driver need not stop it
// and set the volume again.
void FullReplay::ramp_voice(int v, std::uint16_t from, std::uint16_t to, std::uint8_t rate) {
    CardVoice& cv = voices[v];
    UltraRampVolume(v, from, to, rate, cv.ramp_ends <= card_frames && from == cv.level);
    cv.ramp_ends = card_frames + ramp_card_frames(std::abs(to - from), rate);
    cv.level = to;
}

void FullReplay::move_level(int v, std::uint16_t level, bool quick) {
    CardVoice& cv = voices[v];
    if (cv.level == level) return;
    ramp_voice(v, cv.level, level, rate_for(cv.level, level, quick));
}

void FullReplay::set_voice_pan(int v, int position) {
    if (voices[v].pan == position) return;
    UltraSetPanning(v, position * 4);
    voices[v].pan = position;
}

void FullReplay::set_frequency(int v, std::uint32_t control) {
    if (voices[v].control == control) return;
    UltraSetFrequency(v, control * 18);
    voices[v].control = control;
}

// A sample without a loop whose last value stands well off zero, ending within this tick (or just
// after it), would stop the voice with a step in the sound: its last stretch falls 12 dB, and
// further each tick after, so that it stops where it is barely heard (the reference player lets
// the last value die away after the end; the card cannot hold it). True when it is so.
bool FullReplay::end_fade(int c, const FullChannel& ch, std::uint32_t control) {
    if (ch.sample_loops || control == 0 || !ends_abruptly[ch.ins_index][ch.smp_index]) return false;
    constexpr int depth = 512;        // 256 card levels a halving: 12 dB
    constexpr double early = 8.0;     // frames: the fade ends a little before the end
    constexpr double shortest = 96.0; // frames: an end this soon after the next tick fades now
    const double values_per_frame = control * hz_per_control / tracker_mixing_rate;
    const double frames_left = (ch.sample_length - ch.sample_position) / values_per_frame;
    const double tick_frames = tick_seconds() * tracker_mixing_rate;
    if (frames_left >= tick_frames + shortest) return false;
    const int v = channel_voice[c];
    const int from = voices[v].level;
    const int to = std::max(0, std::min<int>(from, level_of(c, ch.final_volume)) - depth) & ~15;
    if (to == from) return true;
    const double frames = std::max(frames_left - early, 16.0);
    ramp_voice(v, voices[v].level, static_cast<std::uint16_t>(to), rate_over(from - to, frames));
    return true;
}

// A voice nobody plays on; else the voice of another channel whose sample has ended and that
// starts nothing this tick; else a voice whose fade began on an earlier tick, silent by now (songs
// with as many channels as voices have no other). -1 when every voice sounds.
int FullReplay::free_voice(int c) const {
    for (int v = 0; v < max_channels; ++v)
        if (voices[v].owner < 0 && voices[v].fading == 0) return v;
    auto silent_channel_voice = [this, c](int most_fading) {
        for (std::uint32_t d = silent_channels & ~starting_channels & ~(1u << c); d != 0;
             d &= d - 1) {
            const int v = channel_voice[std::countr_zero(d)];
            if (voices[v].fading <= most_fading) return v;
        }
        return -1;
    };
    if (const int v = silent_channel_voice(0); v >= 0) return v;
    for (int v = 0; v < max_channels; ++v)
        if (voices[v].owner < 0 && voices[v].fading < fade_ticks) return v;
    return silent_channel_voice(fade_ticks - 1);
}

// With every voice sounding, the quietest voice of another channel that starts nothing this tick,
// when it sounds well below `level` (by 12 dB): cutting it short clicks less than cutting the
// louder note in place. -1 when there is none.
int FullReplay::quietest_voice(int c, std::uint16_t level) const {
    constexpr int margin = 512; // 256 card levels a halving
    int best = -1;
    for (std::uint32_t d = song_channels() & ~starting_channels & ~(1u << c); d != 0; d &= d - 1) {
        const int v = channel_voice[std::countr_zero(d)];
        if (voices[v].fading != 0) continue;
        if (best < 0 || voices[v].level < voices[best].level) best = v;
    }
    return best >= 0 && voices[best].level + margin <= level ? best : -1;
}

// The voice hands its sound over: it fades out and is stopped when it is surely silent.
void FullReplay::let_go(int v) {
    CardVoice& cv = voices[v];
    cv.owner = -1;
    move_level(v, 0, true);
    cv.fading = fade_ticks;
}

bool FullReplay::playable(const FullChannel& ch) const {
    return ch.smp != nullptr && sampdata[ch.ins_index][ch.smp_index] != nullptr &&
           ch.start_offset < ch.sample_length;
}

void FullReplay::start_voice(int c, FullChannel& ch) {
    int v = channel_voice[c];
    if (!playable(ch)) {
        // Nothing to play (or an offset past the end): the channel falls silent.
        move_level(v, 0, true);
        ch.sounding = false;
        silent_channels |= 1u << c;
        return;
    }
    if (ch.sounding && voices[v].level != 0) {
        int w = free_voice(c);
        if (w < 0) w = quietest_voice(c, voices[v].level);
        if (w >= 0) {
            const int d = voices[w].owner;
            let_go(v);
            if (d >= 0) {
                // The other channel takes the fading voice: its fade ends within the tick, so
                // the channel's next note may start on it. A quiet note it still had is given
                // up.
                channel_voice[d] = v;
                voices[v].owner = d;
                channels[d].sounding = false;
                silent_channels |= 1u << d;
            }
            voices[w].owner = c;
            channel_voice[c] = w;
            v = w;
        }
    }
    voices[v].fading = 0; // a voice that starts again is not stopped when its fade was to end
    const sample_header& s = *ch.smp;
    const SampleLoop loop = loop_of(s);
    const dword base = s.Gus_Start;
    const dword begin = base + (ch.start_offset << loop.shift);
    dword start = base, end = base + (loop.length << loop.shift);
    std::uint8_t mode = loop.shift != 0 ? 0x04 : 0x00;
    if (loop.loops()) {
        start = base + (loop.start << loop.shift);
        end = base + (loop.end << loop.shift);
        mode |= loop.ping_pong ? 0x18 : 0x08;
    }
    UltraPrimeVoice(v, begin, start, end, mode, 0, s.Is_16Bit);
    set_frequency(v, control_of(c, ch.final_period));
    set_voice_pan(v, pan_position(ch.final_pan));
    const std::uint16_t level = level_of(c, ch.final_volume);
    const auto from = static_cast<std::uint16_t>(std::max(0, level - attack_depth) & ~15);
    voices[v].ramp_ends = std::numeric_limits<double>::infinity(); // priming set the volume
    ramp_voice(v, from, level, attack_rate);
    ch.sounding = true;
    silent_channels &= ~(1u << c);
    ch.sample_position = ch.start_offset;
}

std::uint16_t FullReplay::card_level(double loudness) const {
    if (loudness <= 0.0) return 0;
    // Full loudness sits where the driver puts a volume of 64 at this master volume.
    double top = double(_gf1_volumes[64 * 4]) * Mastervolume.load() / 255.0;
    double level = top + 256.0 * std::log2(loudness);
    if (level < 16.0) return 0;
    return static_cast<std::uint16_t>(std::min(0xFF0, (static_cast<int>(level) + 8) & ~15));
}

int pan_position(int pan) {
    pan = std::clamp(pan, 0, 255);
    return pan <= 128 ? (pan + 8) / 16 : 8 + ((pan - 128) * 7 + 63) / 127;
}

void FullReplay::reset_voices() {
    for (CardVoice& v : voices) v = CardVoice{};
    for (Turned& t : turned) t = Turned{};
    for (int c = 0; c < max_channels; ++c) {
        channel_voice[c] = c;
        voices[c].owner = c < song.channels ? c : -1;
    }
}

void FullReplay::voice_step(double seconds) {
    // The card runs a little faster than this count, so a ramp counted out has ended.
    card_frames += card_frames_per_second * seconds;
    for (int v = 0; v < max_channels; ++v) {
        if (voices[v].fading > 0 && --voices[v].fading == 0) UltraStopVoice(v);
    }
    // Which channels start a note this tick and which are silent, for the search for a free
    // voice, kept as the channels are gone through.
    starting_channels = silent_channels = 0;
    for (int c = 0; c < song.channels; ++c) {
        if (channels[c].start) starting_channels |= 1u << c;
        if (!channels[c].sounding) silent_channels |= 1u << c;
    }
    for (int c = 0; c < song.channels; ++c) {
        FullChannel& ch = channels[c];
        if (ch.start) {
            start_voice(c, ch);
        } else if (!ch.sounding) {
            move_level(channel_voice[c], 0, true);
        } else {
            const int v = channel_voice[c];
            const std::uint32_t control = control_of(c, ch.final_period);
            if (!end_fade(c, ch, control))
                move_level(v, level_of(c, ch.final_volume), ch.quick_volume);
            set_frequency(v, control);
            set_voice_pan(v, pan_position(ch.final_pan));
        }
        ch.start = false;
        starting_channels &= ~(1u << c);
        ch.quick_volume = false;
    }
}

void FullReplay::prepare_loop_ends() {
    for (auto& instrument : ends_abruptly)
        std::fill(std::begin(instrument), std::end(instrument), false);
    for (int i = 0; i < 128; ++i) {
        for (int j = 0; j < 16; ++j) {
            const sample_header* s = insts[i].sheader[j];
            const std::uint8_t* data = sampdata[i][j];
            if (s == nullptr || data == nullptr) continue;
            const SampleLoop loop = loop_of(*s);
            const int bytes = 1 << loop.shift;
            dword end = loop.loops() ? loop.end : loop.length;
            const std::uint8_t* next = nullptr; // the value the card should find after the end
            if (loop.forward) next = data + (std::size_t{loop.start} << loop.shift);
            if (loop.ping_pong) next = data + (std::size_t{loop.end - 1} << loop.shift);
            for (int b = 0; b < bytes; ++b) {
                std::uint8_t value = next != nullptr ? next[b] : 0;
                UltraPokeData(s->Gus_Start + (end << loop.shift) + b, value);
            }
            // A thirty-second of full scale or more: the stop is a step that can be heard.
            if (!loop.loops() && loop.length > 0) {
                const std::uint8_t* last = data + (std::size_t{loop.length - 1} << loop.shift);
                const int value = loop.shift != 0 ? std::int16_t(last[0] | last[1] << 8)
                                                  : std::int8_t(last[0]) * 256;
                ends_abruptly[i][j] = std::abs(value) >= 32768 / 32;
            }
        }
    }
}

} // namespace korvan::full
