// korvan run as a program on files that are no XM module, or only part of one: refused with a
// numbered error, or played with a note on standard error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "support/files.h"
#include "support/run_program.h"
#include "support/screen_song.h"
#include "support/xm_builder.h"

namespace {

using testing_support::ProgramRun;
using Bytes = std::vector<std::uint8_t>;

const std::string tag = "[■korvan■] ";

class ModuleFiles : public ::testing::Test {
protected:
    // Renders a tenth of a second, so that a file played by mistake still ends.
    ProgramRun render(const std::string& module) {
        return testing_support::run_program(BIN_DIR "/korvan",
                                            {module, "--render", "out.wav", "--seconds", "0.1"},
                                            scratch_.path());
    }
    testing_support::TempDir scratch_;
};

Bytes mod_file() {
    Bytes bytes(1084 + 1024, 0);
    std::memcpy(bytes.data(), "a mod song", 10);
    bytes[950] = 1;
    std::memcpy(bytes.data() + 1080, "M.K.", 4);
    return bytes;
}

TEST_F(ModuleFiles, FilesThatAreNoModuleAreRefused) {
    const Bytes song = xm::build(testing_support::screen_song());
    Bytes lower = song;
    std::memcpy(lower.data(), "extended module: ", 17);
    scratch_.write("empty.xm", {});
    scratch_.write("zeros.xm", Bytes(70000, 0));
    scratch_.write("song.mod", mod_file());
    scratch_.write("lower.xm", lower);
    ASSERT_EQ(mkdir((scratch_.path() + "/folder.xm").c_str(), 0755), 0);
    struct Case {
        const char* module;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"folder.xm", 1, tag + "ERROR 001 : Module not found \n"},
        {"empty.xm", 1, tag + "ERROR 005 : Not an XM module \n"},
        {"zeros.xm", 1, tag + "ERROR 005 : Not an XM module \n"},
        {"/dev/zero", 1, tag + "ERROR 005 : Not an XM module \n"},
        {"song.mod", 1, tag + "ERROR 005 : Not an XM module \n"},
        {"lower.xm", 0, "korvan: rendered 0:00.1 of song time to out.wav\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        ProgramRun r = render(c.module);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ModuleFiles, ASongThatEndsEarlyPlaysWithANote) {
    Bytes song = xm::build(testing_support::screen_song());
    song.resize(song.size() - 100);
    scratch_.write("CUT.XM", song);
    const std::string note =
        "korvan: CUT.XM ends early: the song is damaged; playing what it holds\n";

    ProgramRun rendered = render("CUT.XM");
    EXPECT_EQ(rendered.status, 0);
    EXPECT_EQ(rendered.out, "korvan: rendered 0:00.1 of song time to out.wav\n");
    EXPECT_EQ(rendered.err, note);

    // In real time without a terminal, the note comes at once (beside any about the sound device).
    ProgramRun played = testing_support::run_program(
        BIN_DIR "/korvan", {"CUT.XM", "--seconds", "0.1"}, scratch_.path());
    EXPECT_EQ(played.status, 0);
    EXPECT_NE(played.err.find(note), std::string::npos) << played.err;

    ProgramRun reported =
        testing_support::run_program(BIN_DIR "/korvan", {"CUT.XM", "--info"}, scratch_.path());
    EXPECT_EQ(reported.status, 0);
    EXPECT_EQ(reported.out.rfind("Title:", 0), 0u) << reported.out;
    EXPECT_EQ(reported.err,
              "korvan: CUT.XM ends early: the song is damaged; the report is of what it holds\n");

    // Whole, the song says nothing.
    scratch_.write("WHOLE.XM", xm::build(testing_support::screen_song()));
    EXPECT_EQ(render("WHOLE.XM").err, "");
}

} // namespace
