// brix's files as a Unix tool handles them: inputs read once from pipes and standard input,
// outputs that appear whole or not at all (killed at any step, nothing new is left), written
// through symbolic links, into FIFOs and devices, with the permissions of the files they replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "brix_program.h"
#include "support/image_files.h"

namespace {

using namespace converter_tests;
using namespace testing_support;
using Names = std::vector<std::string>;

class BrixFiles : public BrixProgram {
protected:
    // A command of bash in the scratch folder, brix as "$BRIX", ended if it hangs.
    ProgramRun shell(const std::string& command) {
        return run_program("/bin/bash",
                           {"-c", "BRIX='" + std::string(BIN_DIR) +
                                      "/brix'; export BRIX; timeout 60 bash -c '" + command + "'"},
                           dir.path());
    }
    unsigned mode_of(const std::string& name) const { return permissions_of(at(name)); }
    bool is_link(const std::string& name) const { return is_symbolic_link(at(name)); }
    const Bytes colour = colour_picture(40, 30, 210);
    const Picture few = noise_picture(12, 9, 211, 16);
};

// A pipe can be read only once: a true-colour picture, which is looked at twice, is kept as it
// is read. The results are those of the same picture read from a file.
TEST_F(BrixFiles, InputsFromPipesAreReadAsFromFiles) {
    dir.write("pic.tga", write_tga_rgb(40, 30, colour));
    dir.write("pic.pcx", write_pcx_rgb(40, 30, colour));
    dir.write("few.pcx", write_pcx(few));
    dir.write("few.gif", write_gif(few, {.table_bits = 4}));
    ASSERT_EQ(brix({"pic.tga", "file-tga", "--colours", "16"}).status, 0);
    ASSERT_EQ(brix({"pic.pcx", "file-pcx", "--colours", "16"}).status, 0);
    ASSERT_EQ(brix({"few.pcx", "file-few"}).status, 0);
    const struct {
        const char* what;
        std::string command;
        const char* like; // the outputs of the file's own conversion
    } cases[] = {
        {"standard input from a pipe", "cat pic.tga | $BRIX /dev/stdin out --colours 16",
         "file-tga"},
        {"standard input from a file", "$BRIX /dev/stdin out --colours 16 <pic.pcx", "file-pcx"},
        {"a process substitution", "$BRIX <(cat pic.pcx) out --colours 16", "file-pcx"},
        {"a FIFO named for its format",
         "mkfifo in.tga; cat pic.tga >in.tga & $BRIX in.tga out --colours 16", "file-tga"},
        {"a palette picture from a pipe", "cat few.pcx | $BRIX /dev/stdin out", "file-few"},
        {"a GIF from a pipe", "cat few.gif | $BRIX /dev/stdin out", "file-few"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(at("in.tga").c_str());
        ProgramRun run = shell(c.command);
        EXPECT_EQ(run.out, banner);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_file(at("out.RAW")), read_file(at(std::string(c.like) + ".RAW")));
        EXPECT_EQ(read_file(at("out.PAL")), read_file(at(std::string(c.like) + ".PAL")));
    }
    // A name that says nothing of a plain file is still no format; nor is a pipe of text.
    for (const char* command :
         {"cp pic.tga pic; $BRIX pic out", "echo text | $BRIX /dev/stdin out"}) {
        ProgramRun run = shell(command);
        EXPECT_EQ(run.out, banner + error_frame("Unknown format")) << command;
        EXPECT_EQ(run.status, 1) << command;
    }
}

TEST_F(BrixFiles, OutputsGoWhereTheirNamesLead) {
    dir.write("few.gif", write_gif(few, {.table_bits = 4}));
    ASSERT_EQ(brix({"few.gif", "expected"}).status, 0);
    const Bytes raw = read_file(at("expected.RAW"));
    const Bytes pal = read_file(at("expected.PAL"));
    mkdir(at("art").c_str(), 0755);
    dir.write("art/old.raw", {1, 2, 3});
    chmod(at("art/old.raw").c_str(), 0600);
    dir.write("old.pal", {4, 5});
    chmod(at("old.pal").c_str(), 0640);
    ASSERT_EQ(symlink("art/old.raw", at("link.raw").c_str()), 0);
    ASSERT_EQ(symlink("art/new.raw", at("dangling.raw").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", at("null.raw").c_str()), 0);
    ASSERT_EQ(mkfifo(at("pipe.pal").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* raw_at; // where the RAW and the PAL land, when they land in a file
        const char* pal_at;
        mode_t raw_mode;
        mode_t pal_mode;
    } cases[] = {
        {"a link to a file, a file replaced",
         {"few.gif", "link.raw", "old.pal"},
         "art/old.raw",
         "old.pal",
         0600,
         0640},
        {"a link to a file not made yet",
         {"few.gif", "dangling.raw", "new"},
         "art/new.raw",
         "new.PAL",
         0644,
         0644},
        {"a device", {"few.gif", "null.raw", "devnull"}, nullptr, "devnull.PAL", 0, 0644},
    };
    const mode_t mask = umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = brix(c.arguments);
        ASSERT_EQ(run.status, 0) << run.out;
        if (c.raw_at) {
            EXPECT_EQ(read_file(at(c.raw_at)), raw);
            EXPECT_EQ(mode_of(c.raw_at), c.raw_mode);
        }
        EXPECT_EQ(read_file(at(c.pal_at)), pal);
        EXPECT_EQ(mode_of(c.pal_at), c.pal_mode);
        EXPECT_TRUE(is_link(c.arguments[1]));
    }
    // A FIFO is written as it comes, to whoever reads it.
    Bytes heard;
    std::thread reader([&] { heard = read_file(at("pipe.pal")); });
    ProgramRun run = brix({"few.gif", "fifo", "pipe.pal"});
    // Had brix not written into the FIFO, its reader would wait for ever.
    int unblock = open(at("pipe.pal").c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    reader.join();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(heard, pal);
    umask(mask);
    EXPECT_EQ(
        folder_entries(dir.path()),
        (Names{"art", "dangling.raw", "devnull.PAL", "expected.PAL", "expected.RAW", "few.gif",
               "fifo.RAW", "link.raw", "new.PAL", "null.raw", "old.pal", "pipe.pal"}));
    EXPECT_EQ(folder_entries(at("art")), (Names{"new.raw", "old.raw"}));
}

// A run stopped at one of its steps and killed there leaves the folder as it was: no new file,
// no temporary one, the old outputs untouched. Interrupted while it puts its outputs in place, it
// puts them all there first.
TEST_F(BrixFiles, AKilledRunLeavesNothingBehind) {
    dir.write("pic.png", write_png(png_rgb(40, 30, colour)));
    const std::vector<std::string> arguments{"pic.png", "out",       "--colours",
                                             "16",      "--preview", "out.png"};
    ASSERT_EQ(brix(arguments).status, 0);
    const Bytes raw = read_file(at("out.RAW"));
    const Bytes pal = read_file(at("out.PAL"));
    const Bytes png = read_file(at("out.png"));
    const struct {
        const char* step;
        int signal_number;
        bool completes;
    } cases[] = {
        {"read", SIGKILL, false},
        {"read", SIGINT, false},
        {"raw-written", SIGKILL, false},
        {"raw-written", SIGTERM, false},
        {"pal-written", SIGKILL, false},
        {"pal-written", SIGHUP, false},
        {"preview-written", SIGKILL, false},
        {"preview-written", SIGINT, false},
        {"raw-committed", SIGINT, true},
    };
    for (bool old_outputs : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.step) + ", signal " + std::to_string(c.signal_number) +
                         (old_outputs ? ", over old outputs" : ""));
            for (const char* name : {"out.RAW", "out.PAL", "out.png"})
                std::remove(at(name).c_str());
            if (old_outputs)
                for (const char* name : {"out.RAW", "out.PAL", "out.png"}) dir.write(name, {7, 7});
            const Names before = folder_entries(dir.path());
            pid_t child = fork();
            if (child == 0) {
                if (chdir(dir.path().c_str()) != 0) _exit(126);
                if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
                setenv("BRIX_TEST_STOP_AT", c.step, 1);
                std::vector<char*> argv{const_cast<char*>("brix")};
                for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                execv(BIN_DIR "/brix", argv.data());
                _exit(127);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
            ASSERT_TRUE(WIFSTOPPED(status)) << "the run reached its step";
            kill(child, c.signal_number);
            kill(child, SIGCONT);
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
            const Names all{"out.PAL", "out.RAW", "out.png", "pic.png"};
            EXPECT_EQ(folder_entries(dir.path()), c.completes ? all : before);
            const bool new_ones = c.completes;
            const Bytes old{7, 7};
            if (new_ones || old_outputs) {
                EXPECT_EQ(read_file(at("out.RAW")), new_ones ? raw : old);
                EXPECT_EQ(read_file(at("out.PAL")), new_ones ? pal : old);
                EXPECT_EQ(read_file(at("out.png")), new_ones ? png : old);
            }
        }
    }
}

// The outputs of an input in a folder of any length go beside it.
TEST_F(BrixFiles, OutputsOfAnInputInALongFolderGoBesideIt) {
    const std::string folder = std::string(140, 'f');
    ASSERT_EQ(mkdir(at(folder).c_str(), 0755), 0);
    dir.write(folder + "/pic.gif", write_gif(few, {.table_bits = 4}));
    ProgramRun run = brix({folder + "/pic.gif"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(read_file(at(folder + "/pic.RAW")), few.pixels);
    EXPECT_EQ(folder_entries(at(folder)), (Names{"pic.PAL", "pic.RAW", "pic.gif"}));
    EXPECT_EQ(folder_entries(dir.path()), Names{folder});
}

TEST_F(BrixFiles, AnExtraHalfBritePictureNeedsNoOptions) {
    Picture picture = noise_picture(16, 5, 212, 64);
    picture.colours.resize(32 * 3);
    dir.write("ehb.iff", write_lbm(picture, {.form_type = "ILBM", .planes = 6, .camg = 0x80}));
    ProgramRun run = brix({"ehb.iff"});
    EXPECT_EQ(run.out, banner);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(read_file(at("ehb.RAW")), picture.pixels);
    Bytes pal = read_file(at("ehb.PAL"));
    for (std::size_t i = 0; i < 96; ++i) {
        EXPECT_EQ(pal[i], picture.colours[i] >> 2) << i;
        EXPECT_EQ(pal[96 + i], picture.colours[i] >> 3) << i;
    }
}

} // namespace
