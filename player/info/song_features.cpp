#include "player/info/song_features.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "player/song/effect_names.h"
#include "player/song/envelope_points.h"
#include "player/song/xm_records.h"

namespace korvan::info {

namespace {

using enum Feature;
constexpr Section off = Section::not_played;
constexpr Section other = Section::played_otherwise;

const std::vector<FeatureText> catalogue = {
    {arpeggio, off, "0xy arpeggio"},
    {glissando, off, "E3x glissando"},
    {vibrato_waveform, off, "E4x vibrato waveform"},
    {set_finetune, off, "E5x set fine-tune"},
    {pattern_loop, off, "E6x pattern loop"},
    {tremolo_waveform, off, "E7x tremolo waveform"},
    {note_cut, off, "ECx note cut"},
    {note_delay, off, "EDx note delay"},
    {pattern_delay, off, "EEx pattern delay"},
    {break_to_row, off, "Dxx break to a row other than 0"},
    {global_volume, off, "Gxx global volume"},
    {global_volume_slide, off, "Hxy global volume slide"},
    {key_off_at_tick, off, "Kxx key-off"},
    {envelope_position, off, "Lxx envelope position"},
    {panning_slide, off, "Pxy panning slide"},
    {multi_retrigger, off, "Rxy multi-retrigger"},
    {tremor, off, "Txy tremor"},
    {extra_fine_portamento, off, "X1x/X2x extra-fine portamento"},
    {volume_column_vibrato_speed, off, "volume column Sx vibrato speed"},
    {volume_column_vibrato, off, "volume column Vx vibrato"},
    {volume_column_tone_portamento, off, "volume column Mx tone portamento"},
    {auto_vibrato, off, "instrument auto-vibrato"},
    {fade_out, off, "key-off fade-out"},
    {amiga_table, off, "Amiga frequency table (played linear)"},
    {channels_beyond_32, off, "channels beyond 32"},
    {sustain_on_point_0, other, "volume envelope sustain on point 0 (held at 1)"},
    {offset_memory, other, "900 with offset memory (plays from 0)"},
    {two_jumps_in_a_row, other, "two breaks or jumps in one row"},
    {tone_portamento_above_3f, other, "3xx speed above 3F (wraps around)"},
    {notes_95_96, other, "notes A#7 and B-7 (act as key-off)"},
    {sample_panning, other, "sample panning (ignored)"},
    {tone_portamento_restarts, other, "3xx/5xy with a note (restarts the sample)"},
    {tone_portamento_slide_speed, other, "5xy (slides the pitch at speed xy)"},
    {vibrato_stays, other, "4xy/6xy/7xy (pitch or volume stays moved)"},
    {steps_per_row, other, "slides and vibrato (speed+1 steps a row)"},
    {portamento_steps, other, "1xx/2xx (steps of xx, not 4 x xx)"},
    {volume_column_slides, other, "volume-column slides (once a row)"},
    {offset_without_note, other, "9xx without a note (restarts the sample)"},
    {offset_16_bit, other, "9xx on a 16-bit sample (half the offset)"},
    {volume_above_40, other, "Cxx above 40 (ignored)"},
    {speed_0, other, "F00 (256 ticks a row, not the end)"},
    {key_off_cuts_envelope, other, "key-off on an envelope without sustain (cut)"},
    {panning_sustain_kept, other, "panning sustain (kept after key-off)"},
    {volume_envelope_rate, other, "volume envelope (51 steps a second)"},
    {panning_envelope_rate, other, "panning envelope (102 steps a second)"},
    {retrigger_counts_calls, other, "E9x retrigger (counts speed+1 calls a row)"},
    {shared_memory, other, "one effect memory (00 takes another's value)"},
};

// The envelope rates of the default replay: the timer runs about 102 times a second.
constexpr double volume_steps_per_second = 102.0075 / 2;
constexpr double panning_steps_per_second = 102.0075;
// A rate this far from the written one is told.
constexpr double rate_tolerance = 0.05;
constexpr int played_channels = 32;

// The parameter memories of the tracker the song was written in, one per effect.
struct WrittenMemory {
    std::uint8_t porta_up = 0, porta_down = 0, porta_speed = 0, volume_slide = 0, offset = 0;
    std::uint8_t fine_up = 0, fine_down = 0, fine_volume_up = 0, fine_volume_down = 0;
    std::uint8_t vibrato_speed = 0, vibrato_depth = 0, tremolo_speed = 0, tremolo_depth = 0;
};

// The default replay's: one byte for all, and one depth and rate for vibrato and tremolo.
struct ReplayMemory {
    std::uint8_t last_param = 0;
    std::uint8_t depth = 0, rate = 0;
};

struct ChannelState {
    int instrument = 0; // 1-based; 0 none
    WrittenMemory written;
    ReplayMemory replay;
};

const instruments* instrument_record(const SongData& song, int number) {
    if (number < 1 || number > song.xmh.num_instruments || number > 128) return nullptr;
    const instruments& in = song.insts[number - 1];
    return in.iheader != nullptr ? &in : nullptr;
}

const sample_header* sample_for(const instruments& in, int note) {
    if (in.num_samples == 0 || note < 1 || note > 96) return nullptr;
    std::uint8_t s = in.iheader->samp_numbers[note - 1];
    if (s >= in.num_samples || s >= 16) return nullptr;
    return in.sheader[s];
}

bool rate_differs(double replay_rate, int bpm) {
    double written = bpm * 2.0 / 5.0;
    return std::abs(replay_rate / written - 1.0) > rate_tolerance;
}

class Scan {
public:
    explicit Scan(const SongData& song)
        : song_(song), channels_(static_cast<std::size_t>(song.xmh.num_channels)) {}

    void row(const RowVisit& v) {
        int jumps = 0;
        for (const ChannelCell& at : v.cells->row(v.row)) {
            const Cell& cell = at.cell;
            const int c = at.channel;
            Place place{v.order, v.pattern, v.row, c};
            if (c >= played_channels) {
                note(channels_beyond_32, place);
                continue;
            }
            if (cell.effect == fx::position_jump || cell.effect == fx::pattern_break) {
                if (++jumps == 2) note(two_jumps_in_a_row, place);
            }
            cell_found(cell, channels_[static_cast<std::size_t>(c)], place, v);
        }
    }

    void whole_song(Feature f) {
        Finding& fd = findings_[f];
        fd.feature = f;
        fd.count = 1;
        fd.whole_song = true;
    }

    std::vector<Finding> results() const {
        std::vector<Finding> out;
        for (const FeatureText& t : catalogue) {
            auto it = findings_.find(t.feature);
            if (it != findings_.end()) out.push_back(it->second);
        }
        return out;
    }

private:
    void note(Feature f, const Place& place) {
        auto [it, added] = findings_.try_emplace(f, Finding{f, 0, place, false});
        ++it->second.count;
    }

    void cell_found(const Cell& cell, ChannelState& ch, const Place& place, const RowVisit& v) {
        if (instrument_record(song_, cell.instrument) != nullptr) ch.instrument = cell.instrument;
        const instruments* in = instrument_record(song_, ch.instrument);
        if (cell.note >= 1 && cell.note <= 96) note_found(cell, ch, in, place, v);
        if (cell.note == 97 && in != nullptr) key_off_found(*in, place);
        volume_column_found(cell, ch, place, v);
        effect_found(cell, ch, in, place);
    }

    void note_found(const Cell& cell, ChannelState& ch, const instruments* in, const Place& place,
                    const RowVisit& v) {
        if (cell.note >= 95) note(notes_95_96, place);
        if (cell.effect == fx::tone_porta || cell.effect == fx::tone_porta_volume_slide)
            note(tone_portamento_restarts, place);
        if (in == nullptr || in->num_samples == 0) return;
        const inst_header& ih = *in->iheader;
        if (ih.vib_depth != 0) note(auto_vibrato, place);
        const EnvelopePoints vol(ih, false), pan(ih, true);
        if (vol.on() && vol.count() > 1) {
            if (vol.sustains() && vol.sustain() == 0) note(sustain_on_point_0, place);
            if (rate_differs(volume_steps_per_second, v.bpm)) note(volume_envelope_rate, place);
        }
        if (pan.on() && pan.count() > 1 && rate_differs(panning_steps_per_second, v.bpm))
            note(panning_envelope_rate, place);
        const sample_header* s = sample_for(*in, cell.note);
        if (s == nullptr) return;
        if (cell.instrument != 0 && s->panning != 0x80) note(sample_panning, place);
        if (cell.effect == fx::sample_offset && (s->type & 0x10) &&
            (cell.param != 0 ? cell.param : ch.written.offset) != 0)
            note(offset_16_bit, place);
    }

    void key_off_found(const instruments& in, const Place& place) {
        const inst_header& ih = *in.iheader;
        const EnvelopePoints vol(ih, false), pan(ih, true);
        if (vol.on()) {
            if (!vol.sustains()) note(key_off_cuts_envelope, place);
            if (ih.vol_fadeout != 0) note(fade_out, place);
        }
        if (pan.on() && pan.sustains()) note(panning_sustain_kept, place);
    }

    void volume_column_found(const Cell& cell, ChannelState& ch, const Place& place,
                             const RowVisit& v) {
        const std::uint8_t kind = cell.volume >> 4, p = cell.volume & 0x0F;
        switch (kind) {
        case fx::vol::slide_down:
        case fx::vol::slide_up:
        case fx::vol::panning_left:
        case fx::vol::panning_right:
            // Once a row by four steps (volume) or one pan step on the replay's 0..64 scale, where
            // written one step on every tick after the first: the same only at speed 5.
            if (p != 0 && v.speed != 5) note(volume_column_slides, place);
            break;
        case fx::vol::vibrato_speed:
            note(volume_column_vibrato_speed, place);
            if (p != 0) ch.written.vibrato_speed = p;
            break;
        case fx::vol::vibrato:
            note(volume_column_vibrato, place);
            if (p != 0) ch.written.vibrato_depth = p;
            break;
        case fx::vol::tone_porta:
            note(volume_column_tone_portamento, place);
            if (p != 0) ch.written.porta_speed = static_cast<std::uint8_t>(p << 4);
            break;
        default: break;
        }
    }

    // The replay's single memory against the written one of this effect.
    void compare(std::uint8_t replay_value, std::uint8_t written_value, const Place& place) {
        if (replay_value != written_value) note(shared_memory, place);
    }

    void vibrato_like(const Cell& cell, ChannelState& ch, std::uint8_t& speed, std::uint8_t& depth,
                      const Place& place, bool set_from_param) {
        ReplayMemory& r = ch.replay;
        if (set_from_param) {
            std::uint8_t para = cell.param != 0 ? cell.param : r.last_param;
            if (cell.param != 0) r.last_param = cell.param;
            if (para & 0x0F) r.depth = para & 0x0F;
            if (para >> 4) r.rate = para >> 4;
            if (cell.param & 0x0F) depth = cell.param & 0x0F;
            if (cell.param >> 4) speed = cell.param >> 4;
        }
        if (r.depth != depth || r.rate != speed) note(shared_memory, place);
    }

    void volume_slide(const Cell& cell, ChannelState& ch, const Place& place) {
        if (cell.param == 0) {
            compare(ch.replay.last_param, ch.written.volume_slide, place);
        } else {
            ch.replay.last_param = ch.written.volume_slide = cell.param;
        }
    }

    void effect_found(const Cell& cell, ChannelState& ch, const instruments* in,
                      const Place& place) {
        const std::uint8_t x = cell.param >> 4, y = cell.param & 0x0F;
        WrittenMemory& w = ch.written;
        ReplayMemory& r = ch.replay;
        auto porta = [&](std::uint8_t& memory) {
            if (cell.param == 0) {
                compare(r.last_param, memory, place);
            } else {
                r.last_param = memory = cell.param;
            }
        };
        switch (cell.effect) {
        case fx::arpeggio:
            if (cell.param != 0) note(arpeggio, place);
            break;
        case fx::porta_up:
        case fx::porta_down:
            note(steps_per_row, place);
            note(portamento_steps, place);
            porta(cell.effect == fx::porta_up ? w.porta_up : w.porta_down);
            break;
        case fx::tone_porta:
            note(steps_per_row, place);
            if (cell.param > 0x3F) note(tone_portamento_above_3f, place);
            porta(w.porta_speed);
            break;
        case fx::vibrato:
            note(steps_per_row, place);
            note(vibrato_stays, place);
            vibrato_like(cell, ch, w.vibrato_speed, w.vibrato_depth, place, true);
            break;
        case fx::tone_porta_volume_slide:
            note(steps_per_row, place);
            if (cell.param != 0) note(tone_portamento_slide_speed, place);
            volume_slide(cell, ch, place);
            break;
        case fx::vibrato_volume_slide:
            note(steps_per_row, place);
            note(vibrato_stays, place);
            volume_slide(cell, ch, place);
            vibrato_like(cell, ch, w.vibrato_speed, w.vibrato_depth, place, false);
            break;
        case fx::tremolo:
            note(steps_per_row, place);
            note(vibrato_stays, place);
            vibrato_like(cell, ch, w.tremolo_speed, w.tremolo_depth, place, true);
            break;
        case fx::set_panning:
            // 800 pans hard left as written; the replay takes its memory.
            if (cell.param == 0)
                compare(static_cast<std::uint8_t>(r.last_param >> 2), 0, place);
            else
                r.last_param = cell.param;
            break;
        case fx::sample_offset:
            if (cell.param == 0 && w.offset != 0) note(offset_memory, place);
            if (cell.param != 0) w.offset = cell.param;
            if (cell.note == 0 && in != nullptr) note(offset_without_note, place);
            break;
        case fx::volume_slide:
            note(steps_per_row, place);
            volume_slide(cell, ch, place);
            break;
        case fx::set_volume:
            if (cell.param > 0x40) note(volume_above_40, place);
            break;
        case fx::pattern_break:
            if (cell.param != 0 && (x * 10 + y) <= 63) note(break_to_row, place);
            break;
        case fx::extended: extended_found(cell, ch, place); break;
        case fx::speed_tempo:
            if (cell.param == 0) note(speed_0, place);
            break;
        case fx::global_volume: note(global_volume, place); break;
        case fx::global_volume_slide: note(global_volume_slide, place); break;
        case fx::key_off: note(key_off_at_tick, place); break;
        case fx::envelope_position: note(envelope_position, place); break;
        case fx::panning_slide: note(panning_slide, place); break;
        case fx::multi_retrig: note(multi_retrigger, place); break;
        case fx::tremor: note(tremor, place); break;
        case fx::extra_fine_porta:
            if (x == 1 || x == 2) note(extra_fine_portamento, place);
            break;
        default: break;
        }
    }

    void extended_found(const Cell& cell, ChannelState& ch, const Place& place) {
        const std::uint8_t x = cell.param >> 4, y = cell.param & 0x0F;
        WrittenMemory& w = ch.written;
        ReplayMemory& r = ch.replay;
        auto fine = [&](std::uint8_t& memory) {
            if (y == 0) {
                compare(r.last_param & 0x0F, memory, place);
            } else {
                r.last_param = cell.param;
                memory = y;
            }
        };
        switch (x) {
        case fx::ext::fine_porta_up: fine(w.fine_up); break;
        case fx::ext::fine_porta_down: fine(w.fine_down); break;
        case fx::ext::glissando:
            if (y != 0) note(glissando, place);
            break;
        case fx::ext::vibrato_waveform:
            if (y != 0) note(vibrato_waveform, place);
            break;
        case fx::ext::finetune: note(set_finetune, place); break;
        case fx::ext::pattern_loop: note(pattern_loop, place); break;
        case fx::ext::tremolo_waveform:
            if (y != 0) note(tremolo_waveform, place);
            break;
        case fx::ext::retrigger:
            if (y != 0) note(retrigger_counts_calls, place);
            break;
        case fx::ext::fine_volume_up: fine(w.fine_volume_up); break;
        case fx::ext::fine_volume_down: fine(w.fine_volume_down); break;
        case fx::ext::note_cut: note(note_cut, place); break;
        case fx::ext::note_delay:
            if (y != 0) note(note_delay, place);
            break;
        case fx::ext::pattern_delay:
            if (y != 0) note(pattern_delay, place);
            break;
        default: break;
        }
    }

    const SongData& song_;
    std::vector<ChannelState> channels_;
    std::map<Feature, Finding> findings_;
};

} // namespace

const std::vector<FeatureText>& feature_catalogue() {
    return catalogue;
}

const FeatureText& feature_text(Feature feature) {
    return *std::find_if(catalogue.begin(), catalogue.end(),
                         [&](const FeatureText& t) { return t.feature == feature; });
}

std::vector<Finding> find_features(const SongData& song, WalkResult* walk) {
    Scan scan(song);
    WalkResult result = walk_song(song, [&](const RowVisit& v) { scan.row(v); });
    if ((song.xmh.flags & 1) == 0) scan.whole_song(amiga_table);
    if (walk != nullptr) *walk = result;
    return scan.results();
}

} // namespace korvan::info
