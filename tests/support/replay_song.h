// Test fixture for the replay engine: a song from the fixture builder, loaded as the player loads
// it onto a freshly set-up card, and played row by row and tick by tick as the clock plays it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/card_driver.h"
#include "support/xm_builder.h"

namespace testing_support {

class ReplaySong : public CardDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the song, sets its tempo and speed as the player does, and clears the bus record.
    void load(const xm::Song& song);
    // Reads the next row: the row's first effect call, with Actual_Tick 0.
    void read_row();
    // The tick calls of the row that follow: Actual_Tick = 0 .. Speed for every channel.
    void play_ticks();
    // A whole row as the clock plays it: read_row, then play_ticks (Speed + 2 effect calls).
    void play_row();

    // The card's current volume of `voice` as the volume index that produced it (0..127), or -1.
    int volume_index(int voice);
    // The ramp end a voice start or a linear volume of this index leaves in the card.
    std::uint8_t ramp_end_for(int index);
    // The frequency control value the card receives for a channel of this period.
    static std::uint16_t frequency_control(std::int32_t period);
};

// A looping 8-bit sample of 32 values, at the given default volume.
xm::Sample looped_sample(std::uint8_t volume = 64);
// An instrument with one looped sample that plays every note.
xm::Instrument plain_instrument(std::uint8_t volume = 64);
// A song of `channels` channels, one pattern of these rows, instrument 1 plain_instrument().
xm::Song song_of(std::vector<xm::Row> rows, std::uint16_t channels = 1);

// How many times the bus record writes `value` to voice control (register 0x00).
int voice_control_writes(const std::vector<pc::PortAccess>& record, std::uint8_t value);

} // namespace testing_support
