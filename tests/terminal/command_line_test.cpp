// korvan's command line run as a program, without a terminal: what it prints, where, and its exit
// status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/files.h"
#include "support/screen_song.h"
#include "support/tmux_pane.h"
#include "support/xm_builder.h"

namespace {

using testing_support::read_text;

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out, err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { scratch_.write("song.xm", xm::build(testing_support::screen_song())); }

    // Runs korvan in the scratch directory with no standard input and both outputs into files.
    Result korvan(const std::string& arguments, const std::string& environment = "") {
        return shell(environment + " ULTRASND=220 '" BIN_DIR "/korvan' " + arguments +
                     " </dev/null >out.txt 2>err.txt");
    }
    // A shell command in the scratch directory; its status, and what went to out.txt and err.txt.
    Result shell(const std::string& command) {
        int status = std::system(("cd '" + directory_.string() + "' && " + command).c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(directory_ / "out.txt"),
                read_text(directory_ / "err.txt")};
    }
    std::vector<std::uint8_t> bytes(const std::string& name) {
        return testing_support::read_file(directory_ / name);
    }

    testing_support::TempDir scratch_;
    fs::path directory_ = scratch_.path();
};

TEST_F(CommandLine, NoArgumentIsErrorZeroExactly) {
    Result r = korvan("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "\n\n[■korvan■] ERROR 000 : Wrong Syntax \n\nUSAGE: korvan [MODULENAME.XM]\n\n");
}

TEST_F(CommandLine, MessagesGoToStandardOutputAsPlainLines) {
    Result r = korvan("missing.xm --seconds 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "[■korvan■] ERROR 001 : Module not found \n");
}

TEST_F(CommandLine, HelpUnlessAFileHasThatName) {
    Result help = korvan("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--render"), std::string::npos);
    std::ofstream(directory_ / "-h") << "not a module";
    Result file = korvan("-h --seconds 0.5");
    EXPECT_EQ(file.out.find("--render"), std::string::npos) << "-h is the module's name here";
}

TEST_F(CommandLine, PlaysWithoutATerminalForTheTimeAsked) {
    Result r = korvan("song.xm --seconds 0.5 extra arguments ignored");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no screen drawn into a file";
}

TEST_F(CommandLine, RendersToAFileAndSaysHowMuch) {
    Result r = korvan("song.xm --render out.wav --seconds 2 --rate 22050");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "korvan: rendered 0:02.0 of song time to out.wav\n");
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is no terminal";
    // 2 s of 16-bit stereo at 22050 Hz, and a header.
    EXPECT_GE(fs::file_size(directory_ / "out.wav"), 2u * 22050 * 4);

    Result whole = korvan("song.xm --render whole.flac");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.out.find("to whole.flac"), std::string::npos);
}

TEST_F(CommandLine, AnOutputThatCannotBeWrittenIsAClearError) {
    Result r = korvan("song.xm --render no/such/folder/out.wav");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/folder/out.wav"), std::string::npos) << r.err;
    Result trace = korvan("song.xm --render out.wav --trace no/such/folder/trace.txt");
    EXPECT_EQ(trace.status, 1);
    EXPECT_NE(trace.err.find("trace.txt"), std::string::npos) << trace.err;
    Result option = korvan("song.xm --seconds soon");
    EXPECT_EQ(option.status, 1);
    EXPECT_NE(option.err.find("--seconds"), std::string::npos);
}

// korvan renders into a pipe, with its messages on standard error; it ends with the pipe's
// reader as it would with a file.
TEST_F(CommandLine, RendersWavToStandardOutputForAPipe) {
    const std::string korvan_in_pipe = "ULTRASND=220 '" BIN_DIR "/korvan' song.xm --render - ";
    Result file = korvan("song.xm --render file.wav --seconds 1 --rate 22050");
    ASSERT_EQ(file.status, 0) << file.err;
    Result piped =
        shell("{ " + korvan_in_pipe +
              "--seconds 1 --rate 22050 2>err.txt; echo $? >status.txt; } | cat >piped.wav");
    EXPECT_EQ(read_text(directory_ / "status.txt"), "0\n") << piped.err;
    EXPECT_EQ(piped.err, "korvan: rendered 0:01.0 of song time to standard output\n");
    EXPECT_TRUE(bytes("piped.wav") == bytes("file.wav")) << "a known length is stated exactly";

    // Until the song starts over: the length is not known when the header goes out.
    ASSERT_EQ(korvan("song.xm --render whole.wav").status, 0);
    shell("{ " + korvan_in_pipe + "2>err.txt; echo $? >status.txt; } | cat >whole-piped.wav");
    EXPECT_EQ(read_text(directory_ / "status.txt"), "0\n");
    std::vector<std::uint8_t> whole = bytes("whole.wav"), whole_piped = bytes("whole-piped.wav");
    ASSERT_EQ(whole_piped.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin() + 44, whole.end(), whole_piped.begin() + 44));

    // A sound tool reads the stream to its end, without a word of complaint.
    if (!testing_support::run("command -v sox").empty()) {
        Result sox = shell(korvan_in_pipe + "2>/dev/null | sox -t wav - -n stat 2>err.txt");
        EXPECT_EQ(sox.status, 0);
        EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << sox.err;
        double seconds = double(whole.size() - 44) / 4 / 48000;
        char length[64];
        std::snprintf(length, sizeof length, "Length (seconds):     %.6f", seconds);
        EXPECT_NE(sox.err.find(length), std::string::npos) << sox.err;
    }

    Result missing = shell("'" BIN_DIR "/korvan' missing.xm --render - >out.txt 2>err.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "") << "nothing but sound on standard output";
    EXPECT_EQ(missing.err, "[■korvan■] ERROR 001 : Module not found \n");
}

TEST_F(CommandLine, LoopsRenderTheSongSoManyTimesThrough) {
    Result once = korvan("song.xm --render once.wav --rate 8000");
    Result twice = korvan("song.xm --render twice.wav --rate 8000 --loops 2");
    ASSERT_EQ(once.status, 0) << once.err;
    ASSERT_EQ(twice.status, 0) << twice.err;
    // The second time through starts where the first ended, not from the silence before the
    // first row: a little less than twice as long.
    double a = double(bytes("once.wav").size() - 44), b = double(bytes("twice.wav").size() - 44);
    EXPECT_GT(b, 1.9 * a);
    EXPECT_LT(b, 2.0 * a);
    for (const char* bad : {"0", "-1", "two", "1001"}) {
        Result r = korvan(std::string("song.xm --render x.wav --loops ") + bad);
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.err.find("--loops"), std::string::npos) << r.err;
    }
}

// A render stopped by a signal, or killed outright, leaves nothing behind; a stop ends it by that
// signal.
TEST_F(CommandLine, ARenderStoppedByASignalLeavesNothingBehind) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(number);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(directory_.c_str()) != 0) _exit(126);
            FILE* quiet = std::freopen("/dev/null", "w", stdout);
            (void)quiet;
            setenv("ULTRASND", "220", 1);
            execl(BIN_DIR "/korvan", "korvan", "song.xm", "--render", "long.wav", "--seconds",
                  "36000", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The render has begun when korvan holds a file open in the folder (one without a name
        // there, to be linked in when complete).
        auto writing = [&] {
            std::error_code gone;
            for (const auto& fd :
                 fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", gone)) {
                std::string target = fs::read_symlink(fd.path(), gone).string();
                if (target.rfind(directory_.string() + "/", 0) == 0 &&
                    target.find("song.xm") == std::string::npos)
                    return true;
            }
            return false;
        };
        for (int i = 0; i < 500 && !writing(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(writing()) << "the render began";
        kill(child, number);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_EQ(testing_support::folder_entries(directory_), std::vector<std::string>{"song.xm"});
    }
}

// A render or a trace goes where its name leads: through a symbolic link, which stays one, into
// the file it points at (made if need be, its permissions kept if not), or into a FIFO as it is
// made.
TEST_F(CommandLine, OutputsGoWhereTheirNamesLead) {
    const std::string options = " --seconds 1 --rate 22050";
    ASSERT_EQ(korvan("song.xm --render ref.wav --trace ref.txt" + options).status, 0);
    const auto wav = bytes("ref.wav");
    const auto trace = bytes("ref.txt");
    fs::create_directory(directory_ / "sub");
    scratch_.write("real.wav", {1, 2, 3});
    fs::permissions(directory_ / "real.wav", fs::perms(0640));
    fs::create_symlink("real.wav", directory_ / "link.wav");
    fs::create_symlink("sub/made.wav", directory_ / "dangling.wav");
    fs::create_symlink("sub/trace.txt", directory_ / "trace.txt");
    const struct {
        const char* arguments;
        const char* written; // where the output lands
        fs::perms mode;
        const std::vector<std::uint8_t>& expected;
    } cases[] = {
        {"--render link.wav", "real.wav", fs::perms(0640), wav},
        {"--render dangling.wav", "sub/made.wav", fs::perms(0644), wav},
        {"--render out.wav --trace trace.txt", "sub/trace.txt", fs::perms(0644), trace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Result r = korvan(std::string("song.xm ") + c.arguments + options, "umask 022;");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(bytes(c.written) == c.expected);
        EXPECT_EQ(fs::status(directory_ / c.written).permissions(), c.mode);
    }
    for (const char* name : {"link.wav", "dangling.wav", "trace.txt"})
        EXPECT_TRUE(fs::is_symlink(directory_ / name)) << name;

    ASSERT_EQ(mkfifo((directory_ / "pipe.wav").c_str(), 0600), 0);
    std::vector<std::uint8_t> heard;
    std::thread reader([&] { heard = bytes("pipe.wav"); });
    Result streamed = korvan("song.xm --render pipe.wav" + options);
    // Had korvan not written into the FIFO, its reader would wait for ever.
    int unblock = open((directory_ / "pipe.wav").c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    reader.join();
    EXPECT_EQ(streamed.status, 0) << streamed.err;
    EXPECT_TRUE(heard == wav) << "a known length is stated exactly";
    EXPECT_TRUE(fs::is_fifo(directory_ / "pipe.wav"));
}

// A trace that cannot be written fails the run, rendering or playing, with no word of success.
TEST_F(CommandLine, ATraceThatFailsIsNoSuccess) {
    for (const char* mode : {"--render out.wav --seconds 1", "--seconds 0.3"}) {
        Result r = korvan(std::string("song.xm ") + mode + " --trace /dev/full");
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.out.find("rendered"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("cannot write /dev/full"), std::string::npos) << r.err;
    }
}

// Where no sound device opens, the sound libraries' own complaints stay out of sight unless
// asked for. (An empty ALSA configuration names no device, and ALSA says so on standard error.)
TEST_F(CommandLine, WithoutASoundDeviceTheUserSeesKorvansOneLine) {
    std::ofstream(directory_ / "alsa.conf") << "";
    const std::string no_device = "HOME=. XDG_RUNTIME_DIR=. SDL_AUDIODRIVER=alsa "
                                  "ALSA_CONFIG_PATH=alsa.conf";
    Result r = korvan("song.xm --seconds 0.3", no_device);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("korvan: no sound device (", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;

    Result verbose = korvan("song.xm --seconds 0.3 --verbose", no_device);
    EXPECT_NE(verbose.err.find("ALSA lib"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("korvan: no sound: paced by the clock"), std::string::npos);
}

TEST_F(CommandLine, InfoReportsWithoutPlaying) {
    Result r = korvan("song.xm --info");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Title:", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nLength:       "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nCard memory:  "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    Result missing = korvan("missing.xm --info");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "[■korvan■] ERROR 001 : Module not found \n");
}

// A song named as a pipe, standard input or a FIFO is read as from a file: once, start to end.
TEST_F(CommandLine, ASongFromAPipeIsReadAsAFileIs) {
    Result from_file = korvan("song.xm --info");
    Result piped = shell("cat song.xm | ULTRASND=220 '" BIN_DIR
                         "/korvan' /dev/stdin --info >out.txt 2>err.txt");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "") << "not damaged";
    auto without_last_line = [](const std::string& text) {
        return text.substr(0, text.rfind('\n', text.size() - 2));
    };
    EXPECT_EQ(without_last_line(piped.out), without_last_line(from_file.out));

    ASSERT_EQ(korvan("song.xm --render file.wav --seconds 2").status, 0);
    ASSERT_EQ(mkfifo((directory_ / "song.fifo").c_str(), 0600), 0);
    Result fifo = shell("{ cat song.xm >song.fifo & } ; ULTRASND=220 '" BIN_DIR
                        "/korvan' song.fifo --render fifo.wav --seconds 2 >out.txt 2>err.txt");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(bytes("fifo.wav") == bytes("file.wav"));
}

} // namespace
