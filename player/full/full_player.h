// The full replay: every XM song played the way its tracker plays it, on the same card through
// the same driver as the standard replay, from a timer interrupt that ticks at the song's tempo.
//
//   load_module(name);          // as for the standard replay
//   set_song_tempo();
//   start_full_playback();      // instead of start_playback()
//   ...                          // the song plays in the timer interrupt
//   shut_down();                // as for the standard replay
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "player/clock/timer.h"
#include "player/full/full_state.h"
#include "player/types.h"

namespace korvan::full {

// The pan position 0..15 for a panning of 0..255, 128 (the centre) on position 8.
int pan_position(int pan);
// The volume after a retrigger's volume change (Rxy's x).
int retrig_volume(int volume, std::uint8_t change);

class FullReplay : public Clock {
public:
    explicit FullReplay(pc::Machine& machine) : Clock(machine) { song_over.belong_to(cpu()); }

    FullChannel channels[max_channels];
    FullSong song;
    // 1 once the song has stopped for good (speed 0): nothing more will sound.
    Shared<std::uint8_t> song_over;

    // The song's first tick played at once, then the timer interrupt installed at the song's
    // tempo and the output on. After loading; the card's voices are the full replay's from then
    // on.
    void start_full_playback();
    // Fresh channel records at the song's first position, the voices free, the loop ends prepared
    // in card memory. start_full_playback begins with it; tests that tick by hand call it
    // themselves.
    void prepare_song();
    // One tick of the song, as the timer interrupt runs it: the row or the effects, the
    // instruments' motion, then the voice step. `seconds`: how long the card has played since
    // the last tick (tests that tick by hand let none pass).
    void replay_tick(double seconds = 0.0);

    // The timer interrupt of the full replay: one tick per interrupt (or per few, at tempos below
    // 50), the timer chip reprogrammed so that ticks fall at the song's exact tempo.
    void full_timer_rtn();
    void init_full_timer();

    // The length of a tick at the song's tempo.
    double tick_seconds() const { return korvan::tick_seconds(song.bpm); }
    // The tick number within the row, 0 on the row's first tick.
    int tick_in_row() const { return song.speed - song.timer; }

    // The voice step (voice_step.cpp), the one place where the full replay programs the card:
    // after every tick, what changed on each channel becomes driver calls. Volumes move by ramps;
    // a new note takes a free voice while the old one fades, so neither cuts the sound with a
    // click.
    // Every voice free and silent; channel n on voice n.
    void reset_voices();
    void voice_step(double seconds);
    // The card level (12-bit, a multiple of 16) for a loudness of 0..1 at the master volume.
    std::uint16_t card_level(double loudness) const;
    // Card memory after each sample's loop end (or end) holds what the card's interpolation
    // should read there: the loop's first value, the turning value of a back-and-forth loop, or
    // silence.
    void prepare_loop_ends();
    // The voice that plays channel c now.
    int voice_of_channel(int c) const { return channel_voice[c]; }

    // The steps of the tick.
    // A row's cell arrives on the row's first tick (song_position.cpp, notes.cpp).
    void take_cell(FullChannel& ch, const Cell& cell);
    // The effects of the row's first tick: the volume column, then the effect column.
    void first_tick_effects(FullChannel& ch);
    // The effects of every later tick.
    void later_tick_effects(FullChannel& ch);
    // Note and instrument events (notes.cpp).
    void start_note(FullChannel& ch, std::uint8_t note, std::uint8_t effect, std::uint8_t param);
    void trigger_instrument(FullChannel& ch);
    void reset_volumes(FullChannel& ch);
    void key_off(FullChannel& ch);
    void delayed_note(FullChannel& ch);
    void set_envelope_positions(FullChannel& ch, std::uint8_t position);
    // Envelopes, fade-out and automatic vibrato after the effects; the values for the card.
    void instrument_motion(FullChannel& ch);
    // Rxy on a tick: counts the tick, and on every y-th retriggers the note with its volume
    // changed (later_ticks.cpp).
    void multi_retrig(FullChannel& ch);

private:
    // The clock (clock.cpp). Times in timer-chip clocks since the song's first tick. The chip
    // takes a new reload at the end of the period that runs, so the one written at an interrupt
    // sets the period after the next.
    struct ClockState {
        double ideal_next = 0; // when the next interrupt should come
        double next = 0;       // when it will come
        std::uint32_t reload = 0;
        int interrupts_per_tick = 1;
        int interrupts_left = 1;
        double last_tick = 0; // when the last tick came
    };
    ClockState clock_state;
    double tick_clocks() const;
    void program(std::uint32_t reload);
    double interrupt_clocks() const;
    void choose_division();

    // The song's position (song_position.cpp).
    Cell read_cell();
    void rewind_pattern();
    void seek_row(std::uint16_t row);
    void go_to_position(word position);
    void read_row();
    void next_position();
    // The status record, after a tick that read a row or moved the song on.
    void publish_full_status();
    // A row was read or the position moved this tick; and the row counter the screen shows: one
    // past the row read, 0 on a new position.
    bool row_news = false;
    word shown_row = 0;

    // The effects (first_tick.cpp, later_ticks.cpp).
    void first_tick_volume_column(FullChannel& ch);
    void first_tick_extended(FullChannel& ch);
    void later_tick_volume_column(FullChannel& ch);
    void later_tick_extended(FullChannel& ch);
    void volume_slide(FullChannel& ch);
    void tone_portamento(FullChannel& ch);
    void vibrato(FullChannel& ch);
    // Vibrato's pitch where its waveform stands, without moving on.
    void vibrato_pitch(FullChannel& ch);
    void tremolo(FullChannel& ch);
    void arpeggio(FullChannel& ch);
    void tremor(FullChannel& ch);
    void set_portamento_target(FullChannel& ch, const Cell& cell, bool instrument);

    // The card's voices (voice_step.cpp).
    struct CardVoice {
        int owner = -1; // the channel it plays for
        int fading = 0; // ticks until a voice let go of is stopped and free again
        std::uint16_t level = 0;
        int pan = -1;
        std::uint32_t control = ~0u; // the frequency control written, none yet
        // When its last ramp has surely ended, in card frames played (card_frames); until one
        // is made, not known.
        double ramp_ends = std::numeric_limits<double>::infinity();
    };
    // The card frames played since the song started, counted a little short of the card's own.
    double card_frames = 0.0;
    void ramp_voice(int v, std::uint16_t from, std::uint16_t to, std::uint8_t rate);
    CardVoice voices[max_channels];
    int channel_voice[max_channels]{};
    // Each channel's loudness and period as last turned into a card level and a frequency
    // control: most ticks change neither, and turning them costs a logarithm and a power.
    struct Turned {
        double loudness = -1.0;
        int master = -1;
        std::uint16_t level = 0;
        std::int32_t period = -1;
        std::uint32_t control = 0;
    };
    Turned turned[max_channels];
    // Card levels lately worked out, by the loudness's bits.
    struct KnownLevel {
        double loudness = -1.0;
        int master = -1;
        std::uint16_t level = 0;
    };
    KnownLevel known_levels[64];
    std::uint16_t level_of(int c, double loudness);
    std::uint32_t control_of(int c, std::int32_t period);
    std::uint8_t rate_for(int from, int to, bool quick);
    // The ramp rates of moves within a tick at this tempo, by distance in card steps of 16; 0
    // where not yet found.
    struct TickRates {
        int bpm = -1;
        std::array<std::uint8_t, 256> rate{};
    };
    TickRates tick_rates;
    void move_level(int v, std::uint16_t level, bool quick);
    bool end_fade(int c, const FullChannel& ch, std::uint32_t control);
    // Each sample without a loop whose last value stands well off zero (prepare_loop_ends).
    bool ends_abruptly[128][16]{};
    void set_voice_pan(int v, int position);
    void set_frequency(int v, std::uint32_t control);
    // Bit c for channel c: those that start a note in this tick's voice step and have not yet
    // been through it, and those that do not sound.
    std::uint32_t starting_channels = 0, silent_channels = 0;
    std::uint32_t song_channels() const {
        return song.channels >= 32 ? ~0u : (1u << song.channels) - 1;
    }
    int free_voice(int c) const;
    int quietest_voice(int c, std::uint16_t level) const;
    void let_go(int v);
    bool playable(const FullChannel& ch) const;
    void start_voice(int c, FullChannel& ch);
};

} // namespace korvan::full
