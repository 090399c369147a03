// What a song asks of the player that the default replay does not give it: the effects,
// volume-column commands and instrument features it leaves out, and the places where its own
// rules make the song sound other than written. Found by following the song in playing order, so
// every finding counts the times it is heard and names the first place it is.
#pragma once

#include <string_view>
#include <vector>

#include "player/info/song_walk.h"

namespace korvan::info {

enum class Feature {
    // Not played at all.
    arpeggio,
    glissando,
    vibrato_waveform,
    set_finetune,
    pattern_loop,
    tremolo_waveform,
    note_cut,
    note_delay,
    pattern_delay,
    break_to_row,
    global_volume,
    global_volume_slide,
    key_off_at_tick,
    envelope_position,
    panning_slide,
    multi_retrigger,
    tremor,
    extra_fine_portamento,
    volume_column_vibrato_speed,
    volume_column_vibrato,
    volume_column_tone_portamento,
    auto_vibrato,
    fade_out,
    amiga_table,
    channels_beyond_32,
    // Played by rules of the default replay that make the song sound other than written.
    sustain_on_point_0,
    offset_memory,
    two_jumps_in_a_row,
    tone_portamento_above_3f,
    notes_95_96,
    sample_panning,
    tone_portamento_restarts,
    tone_portamento_slide_speed,
    vibrato_stays,
    steps_per_row,
    portamento_steps,
    volume_column_slides,
    offset_without_note,
    offset_16_bit,
    volume_above_40,
    speed_0,
    key_off_cuts_envelope,
    panning_sustain_kept,
    volume_envelope_rate,
    panning_envelope_rate,
    retrigger_counts_calls,
    shared_memory,
};

enum class Section { not_played, played_otherwise };

struct FeatureText {
    Feature feature;
    Section section;
    std::string_view label;
};

// Every feature, in the order the report lists them.
const std::vector<FeatureText>& feature_catalogue();
const FeatureText& feature_text(Feature feature);

struct Place {
    int order = 0;
    int pattern = 0;
    int row = 0;
    int channel = 0; // counted from 0
};

struct Finding {
    Feature feature;
    long count = 0;
    Place first;
    bool whole_song = false; // a property of the song, not of a place in it
};

// Follows the loaded song (as walk_song does) and returns its findings in catalogue order, with the
// walk's result in `walk`.
std::vector<Finding> find_features(const SongData& song, WalkResult* walk = nullptr);

} // namespace korvan::info
