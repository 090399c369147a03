// Test fixture: a fresh machine with the player set up as at start-up (card initialised, the
// placeholders laid, the channels cleared), ready to load songs from the XM builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/fresh_machine.h"
#include "support/xm_builder.h"

namespace testing_support {

// What korerror throws.
using KorError = korvan::FatalError;

class SongTest : public FreshMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    // Back to the state before loading, on the same machine (cheaper than a new SetUp): the song
    // forgotten, the placeholders laid again, the channels cleared, memory unlimited.
    void fresh_song();

    // Writes the song to a temporary file and loads it with load_module.
    void load(const xm::Song& song);
    void load_bytes(const std::vector<std::uint8_t>& bytes);
    // The number of the error that loading raised, or -1.
    int load_error(const std::vector<std::uint8_t>& bytes);

    // The 40 cells of the loader's progress field in the status row.
    std::string status_field();
};

// The bytes a sample's values take in PC and card memory: 8-bit, or 16-bit little-endian.
std::vector<std::uint8_t> sample_bytes(const std::vector<int>& values, bool is_16bit);

} // namespace testing_support
