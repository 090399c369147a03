// What the loader takes for a module file: a name that cannot be read is not found, a file that
// does not begin as an XM module is refused before anything of it is used, and a file cut short is
// loaded as far as it goes and said to be damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"
#include "support/files.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;
using Bytes = std::vector<std::uint8_t>;

// A four-channel MOD file: title, 31 sample headers, order list, the "M.K." tag, one pattern.
Bytes mod_file() {
    Bytes bytes(1084 + 1024, 0);
    std::memcpy(bytes.data(), "a mod song", 10);
    bytes[950] = 1; // song length
    std::memcpy(bytes.data() + 1080, "M.K.", 4);
    return bytes;
}

Bytes with_text_at_start(Bytes bytes, const char* text) {
    std::memcpy(bytes.data(), text, std::strlen(text));
    return bytes;
}

xm::Song named_song() {
    xm::Song song;
    song.name = "signature";
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(4)};
    return song;
}

using ModuleFile = testing_support::SongTest;

TEST_F(ModuleFile, WhatIsRefusedAndWhatIsRead) {
    const Bytes song = xm::build(named_song());
    ASSERT_EQ(std::string(song.begin(), song.begin() + 17), "Extended Module: ");
    struct Case {
        const char* what;
        Bytes bytes;
        int error; // -1: loaded
    };
    const Case cases[] = {
        {"an empty file", {}, 5},
        {"zero bytes", Bytes(4096, 0), 5},
        {"a MOD file", mod_file(), 5},
        {"the signature without its blank", with_text_at_start(song, "Extended Module:\t"), 5},
        {"the signature alone, cut before its blank", Bytes(song.begin(), song.begin() + 16), 5},
        {"a space too many", with_text_at_start(song, "Extended  Module:"), 5},
        {"lower case", with_text_at_start(song, "extended module: "), -1},
        {"upper case", with_text_at_start(song, "EXTENDED MODULE: "), -1},
        {"as written", song, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_song();
        const std::string status_before = status_field();
        EXPECT_EQ(load_error(c.bytes), c.error);
        if (c.error < 0) {
            EXPECT_STREQ(xmh.module_name, "signature");
            EXPECT_EQ(patts[0].number_of_rows, 4);
            EXPECT_FALSE(module_ended_early());
        } else {
            EXPECT_EQ(status_field(), status_before) << "refused before any progress";
            EXPECT_EQ(xmh.module_name[0], 0) << "nothing of the file read";
        }
    }
}

TEST_F(ModuleFile, NamesThatOpenButCannotBeReadAreNotFound) {
    testing_support::TempDir folder;
    for (const std::string& name : {folder.path(), folder.path() + "/."}) {
        SCOPED_TRACE(name);
        fresh_song();
        int raised = -1;
        try {
            load_module(name.c_str());
        } catch (const testing_support::KorError& e) {
            raised = e.number;
        }
        EXPECT_EQ(raised, 1);
    }
}

TEST_F(ModuleFile, TheZeroDeviceIsNoModule) {
    int raised = -1;
    try {
        load_module("/dev/zero");
    } catch (const testing_support::KorError& e) {
        raised = e.number;
    }
    EXPECT_EQ(raised, 5);
}

// Cut anywhere after its signature, a song loads as far as it goes and is said to end early;
// whole, or with bytes to spare behind it, it is not.
TEST_F(ModuleFile, ASongCutShortIsSaidToEndEarly) {
    xm::Song song = named_song();
    song.instruments = {xm::instrument_with({{.values = {1, 2, 3, 4}}, {.values = {5, 6}}})};
    const Bytes whole = xm::build(song);
    for (std::size_t cut = 17; cut < whole.size(); cut += 5) {
        SCOPED_TRACE(cut);
        fresh_song();
        EXPECT_EQ(load_error(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))), -1);
        EXPECT_TRUE(module_ended_early());
    }
    for (std::size_t spare : {0, 1, 100}) {
        fresh_song();
        Bytes bytes = whole;
        bytes.resize(whole.size() + spare, 0xAA);
        EXPECT_EQ(load_error(bytes), -1);
        EXPECT_FALSE(module_ended_early()) << spare;
    }
}

// Sizes and counts that reach past the end damage a song as much as a cut does.
TEST_F(ModuleFile, StatedSizesBeyondTheEndMakeTheSongEndEarly) {
    struct Case {
        const char* what;
        void (*change)(xm::Song&);
    };
    const Case cases[] = {
        {"one pattern more",
         [](xm::Song& s) {
             s.instruments.clear(); // so that the file ends where the second pattern would begin
             s.num_patterns = 2;
         }},
        {"one instrument more", [](xm::Song& s) { s.num_instruments = 2; }},
        {"pattern data longer", [](xm::Song& s) { s.patterns[0].packed_size = 2000; }},
        {"sample data longer", [](xm::Song& s) { s.instruments[0].samples[0].length = 5; }},
        {"sample headers larger", [](xm::Song& s) { s.instruments[0].inst_hsize = 4000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Song song = named_song();
        song.instruments = {xm::instrument_with({{.values = {1, 2, 3, 4}}})};
        const Bytes intact = xm::build(song);
        c.change(song);
        Bytes bytes = xm::build(song);
        // Only the stated field changes: the file holds what it held.
        if (bytes.size() > intact.size()) bytes.resize(intact.size());
        fresh_song();
        EXPECT_EQ(load_error(bytes), -1);
        EXPECT_TRUE(module_ended_early());
    }
}

} // namespace
