// The numbered errors: their exact texts on standard output, the exit status, and where loading
// raises them.
#include <gtest/gtest.h>

#include <cstdio>

#include "player/song/song_memory.h"
#include "player/song/xm_loader.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;

// The small filled square of code page 437 (0xFE), as it reaches a UTF-8 console.
const std::string square = "\xE2\x96\xA0";
const std::string tag = "[" + square + "korvan" + square + "] ";

// What the player writes on its console while `f` runs, and the number of the error that left it
// (-1 for none).
class Korerror : public testing_support::FreshMachine {
protected:
    template <class F>
    std::pair<std::string, int> console_of(F f) {
        std::FILE* console = std::tmpfile();
        machine().set_console_file(console);
        int left = -1;
        try {
            f();
        } catch (const FatalError& e) {
            left = e.number;
        }
        machine().set_console_file(stdout);
        std::rewind(console);
        std::string text;
        for (int c; (c = std::fgetc(console)) != EOF;) text += static_cast<char>(c);
        std::fclose(console);
        return {text, left};
    }
};

// The message goes out before the error leaves the player; the program ends with status 1 on it
// (tests/terminal).
TEST_F(Korerror, EachNumberPrintsItsTextAndLeavesWithItsNumber) {
    const std::string texts[] = {
        "\n\n" + tag + "ERROR 000 : Wrong Syntax \n\nUSAGE: korvan [MODULENAME.XM]\n\n",
        tag + "ERROR 001 : Module not found \n",
        tag + "ERROR 002 : Out of memory loading Pattern-Data ... \n",
        tag + "ERROR 003 : Out of memory loading Instrument Data ... \n",
        tag + "ERROR 004 : Out of memory loading Sample Data ... \n",
        tag + "ERROR 005 : Not an XM module \n",
        "", // no such number: no text
    };
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(console_of([&] { korerror(n); }), (std::pair{texts[n], n}));
    }
}

TEST_F(Korerror, MissingModuleFile) {
    EXPECT_EQ(console_of([&] { load_module("/nonexistent/song.xm"); }),
              (std::pair{tag + "ERROR 001 : Module not found \n", 1}));
}

using LoadErrors = testing_support::SongTest;

TEST_F(LoadErrors, MissingFileShowsNoProgressFirst) {
    const std::string before = status_field();
    try {
        load_module("/nonexistent/song.xm");
        FAIL() << "loading went on";
    } catch (const testing_support::KorError& e) {
        EXPECT_EQ(e.number, 1);
    }
    EXPECT_EQ(status_field(), before);
}

// A machine with little memory: loading fails with the number of the buffer it could not get.
TEST_F(LoadErrors, OutOfMemoryNamesTheBuffer) {
    xm::Song song;
    song.patterns = {xm::Pattern::blank(64)};
    song.instruments.emplace_back();
    song.instruments[0].samples.push_back({.values = std::vector<int>(1000, 3)});
    const std::vector<std::uint8_t> bytes = xm::build(song);
    const std::size_t pattern = 64 * 4 + 64, extra_header = 214 + 64, sample_header = 115;
    struct Case {
        std::size_t room;
        int error;
    };
    for (Case c : {Case{pattern - 1, 2}, Case{pattern + extra_header - 1, 3},
                   Case{pattern + extra_header + sample_header - 1, 3},
                   Case{pattern + extra_header + sample_header + 1000 + 63, 4},
                   Case{pattern + extra_header + sample_header + 1000 + 64, -1}}) {
        SCOPED_TRACE(c.room);
        fresh_song();
        memory.set_limit(memory.used() + c.room);
        EXPECT_EQ(load_error(bytes), c.error);
    }
}

TEST_F(LoadErrors, PlaceholdersOutOfMemory) {
    for (auto [limit, error] : {std::pair{256u * 64 - 1, 2}, std::pair{256u * 64 + 278 * 127, 3}}) {
        memory.release();
        memory.set_limit(limit);
        int raised = -1;
        try {
            Init_Instruments();
        } catch (const testing_support::KorError& e) {
            raised = e.number;
        }
        EXPECT_EQ(raised, error);
    }
}

} // namespace
