// Test fixture: a freshly powered-on machine with the card at 0x220 and the bus recording.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace testing_support {

class FreshMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pc::Machine& machine() { return pc::machine(); }
    pc::Gf1Card& card() { return pc::machine().card(); }
    std::vector<pc::PortAccess>& log() { return log_.accesses; }
    // Runs the machine for `frames` frames of audio at `rate`, discarding the sound.
    void run_frames(std::size_t frames, unsigned rate = 48000);

    pc::PortLog log_;
};

// An output access, for comparing against the bus record.
pc::PortAccess out8(std::uint16_t port, std::uint8_t value);
pc::PortAccess out16(std::uint16_t port, std::uint16_t value);
pc::PortAccess in8(std::uint16_t port, std::uint8_t value);

// The record without time stamps, so sequences compare by port, width, direction and value.
std::vector<pc::PortAccess> untimed(const std::vector<pc::PortAccess>& accesses);

} // namespace testing_support
