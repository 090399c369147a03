// What a numbered error leaves behind when it ends start-up: the timer and its vector as the
// program found them, the card's output off (or the card untouched when the command line is
// wrong), the screen as the error found it, the message at the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "player/app/kormain.h"
#include "support/before_start_up.h"
#include "support/files.h"
#include "support/xm_builder.h"

namespace {

using namespace korvan;

constexpr int status_row = 22, status_column = 7, status_length = 40;

bool in_status_field(int x, int y) {
    return y == status_row && x >= status_column && x < status_column + status_length;
}

class StartUpError : public testing_support::BeforeStartUp {
protected:
    // Whether every cell holds `image`'s cell, but those of the status field and of the rows from
    // `first_skipped` up to the cursor, which the console wrote.
    bool screen_shows(const std::uint8_t* image, int first_skipped) {
        const std::uint8_t* cells = dos.video_memory();
        const int after_skipped = first_skipped < 0 ? -1 : dos.bios_cursor_row();
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; (y < first_skipped || y >= after_skipped) && x < 80; ++x) {
                int at = y * 160 + x * 2;
                if (in_status_field(x, y)) continue;
                if (cells[at] != image[at] || cells[at + 1] != image[at + 1]) return false;
            }
        }
        return true;
    }

    // The row that begins with the message of error `number`, or -1.
    int message_row(int number) {
        char text[32];
        std::snprintf(text, sizeof text, "[\xFEkorvan\xFE] ERROR %03d", number);
        for (int y = 0; y < 25; ++y)
            if (text_at(0, y, static_cast<int>(std::strlen(text))) == text) return y;
        return -1;
    }

    // One line that says what the machine holds after error `number`.
    std::string describe_state(std::int32_t number) {
        bool timer_written = false, card_written = false;
        for (const pc::PortAccess& a : log()) {
            timer_written = timer_written || (a.port >= 0x40 && a.port <= 0x43);
            card_written = card_written || a.port >= 0x220;
        }
        const int row = message_row(number);
        const pc::TextScreen blank;
        std::string screen = screen_shows(KORMAIN.data(), row)   ? "playing screen"
                             : screen_shows(blank.memory(), row) ? "screen as started"
                                                                 : "another screen";
        std::string status = text_at(status_column, status_row, status_length);
        std::string status_as_drawn;
        for (int x = status_column; x < status_column + status_length; ++x)
            status_as_drawn += static_cast<char>(KORMAIN[status_row * 160 + x * 2]);
        if (status == status_as_drawn) {
            status = "as drawn";
        } else if (status == std::string(status_length, ' ')) {
            status = "blank";
        } else {
            status.erase(status.find_last_not_of(' ') + 1);
            status = "'" + status + "'";
        }
        std::string line =
            "error " + std::to_string(number) + ", vector " +
            (dos.get_vector(0x1C) == pc::bios_user_tick ? "kept" : "changed") + ", timer " +
            (!timer_written && machine().timer.reload() == 0 ? "kept" : "programmed") + ", " +
            (!card_written                       ? "card untouched"
             : machine().card().output_enabled() ? "output on"
                                                 : "output off") +
            ", " + screen + ", status " + status + ", message on row " + std::to_string(row) + "\n";
        return line;
    }

    // The program's start-up on a terminal's screen, ended by the error.
    std::string start(const std::string& module, std::size_t memory_limit) {
        machine().set_console_on_screen(true);
        memory.set_limit(memory_limit);
        try {
            start_up(module.c_str());
        } catch (const FatalError& e) {
            return describe_state(e.number);
        }
        return "started\n";
    }
};

const std::string progress_tag = "[\xFE"
                                 "korvan\xFE] ";

TEST_F(StartUpError, StateLeftByEachError) {
    testing_support::TempDir scratch;
    xm::Song song;
    song.patterns = {xm::Pattern::blank(64)};
    song.instruments.emplace_back();
    song.instruments[0].samples.push_back({.values = std::vector<int>(1000, 3)});
    const std::string module = scratch.write("song.xm", xm::build(song));
    const std::string not_xm = scratch.write("song.mod", std::vector<std::uint8_t>(2000, 0));

    // The placeholders' memory, then what loading the song needs up to its sample data.
    Init_Instruments();
    const std::size_t placeholders = memory.used();
    memory.release();
    const std::size_t before_sample = 64 * 4 + 64 + 214 + 64 + 115;

    // Before the loader the screen is the one the program started on; the loader has drawn the
    // playing screen first, and its progress shows in the status row.
    const std::string before_loading =
        "vector kept, timer kept, output off, screen as started, status blank, message on row 0\n";
    const std::string left_by_loader =
        "vector kept, timer kept, output off, playing screen, status as drawn, message on row 0\n";
    struct Case {
        const char* what;
        std::string module;
        std::size_t memory_limit; // 0: no limit
        int error;
        std::string state;
    };
    const Case cases[] = {
        {"missing file", scratch.path() + "/none.xm", 0, 1, left_by_loader},
        {"a directory", scratch.path(), 0, 1, left_by_loader},
        {"no XM module", not_xm, 0, 5, left_by_loader},
        {"no memory for the placeholder patterns", module, 1, 2, before_loading},
        {"no memory for the placeholder instruments", module, 256 * 64, 3, before_loading},
        {"no memory for the sample", module, placeholders + before_sample + 1000, 4,
         "vector kept, timer kept, output off, playing screen, status '" + progress_tag +
             "Loading Instrument  0 ...', message on row 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(start(c.module, c.memory_limit),
                  "error " + std::to_string(c.error) + ", " + c.state);
        memory.release();
        memory.set_limit(0);
        machine().power_on({0x220});
        log().clear();
        machine().bus.set_recorder(&log_);
    }
}

// The command line is checked before anything is touched.
TEST_F(StartUpError, NoModuleNameTouchesNothing) {
    machine().set_console_on_screen(true);
    EXPECT_THROW(korerror(0), FatalError);
    EXPECT_EQ(describe_state(0), "error 0, vector kept, timer kept, card untouched, screen as "
                                 "started, status blank, message on row 2\n");
}

} // namespace
