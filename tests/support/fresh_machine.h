// Test fixture: a freshly powered-on machine with the card at 0x220 and the bus recording, and the
// player on it. The fixture is the player itself, so that a test reads its records and calls its
// routines by the player's own names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/machine.h"
#include "player/app/player.h"

namespace testing_support {

// The machine comes first, so that it exists before the player that runs on it.
struct OwnMachine {
    std::unique_ptr<pc::Machine> owned_machine = std::make_unique<pc::Machine>();
};

class FreshMachine : public ::testing::Test, public OwnMachine, public korvan::Player {
protected:
    FreshMachine() : korvan::Player(*owned_machine) {}
    void SetUp() override;
    void TearDown() override;

public:
    pc::Machine& machine() { return *owned_machine; }
    pc::Gf1Card& card() { return owned_machine->card(); }
    korvan::Player& player() { return *this; }
    std::vector<pc::PortAccess>& log() { return log_.accesses; }
    // Runs the machine for `frames` frames of audio at `rate`, discarding the sound.
    void run_frames(std::size_t frames, unsigned rate = 48000);

    // Video memory, cell by cell.
    std::uint8_t char_at(int x, int y);
    std::uint8_t attr_at(int x, int y);
    // `length` characters of row y from column x.
    std::string text_at(int x, int y, int length);
    // A song header with only a name and a channel count, and its channels cleared: all the
    // playing screen needs when no song is loaded.
    void stage_song_header(const char* name, int channels);
    // The status record as a row of these channels would leave it, and the screen drawn for it.
    void show_status(int order, int row, int bpm, int speed,
                     const std::vector<std::int16_t>& volumes);

    // `length` bytes of card memory from `address`, read through the memory data port.
    std::vector<std::uint8_t> card_bytes(std::uint32_t address, std::size_t length);
    // The bytes of a loaded sample as they stand in PC memory.
    std::vector<std::uint8_t> pc_bytes(int inst, int smp);

    // The song forgotten, the instrument placeholders laid again, the channels cleared.
    void clear_song();

    pc::PortLog log_;
};

// An output access, for comparing against the bus record.
pc::PortAccess out8(std::uint16_t port, std::uint8_t value);
pc::PortAccess out16(std::uint16_t port, std::uint16_t value);
pc::PortAccess in8(std::uint16_t port, std::uint8_t value);

// The record without time stamps, so sequences compare by port, width, direction and value.
std::vector<pc::PortAccess> untimed(const std::vector<pc::PortAccess>& accesses);

} // namespace testing_support
