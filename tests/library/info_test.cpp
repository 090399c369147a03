// What the song is: korvan_song_info, the --info report as text, and the library's own texts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library_support.h"
#include "support/files.h"

namespace {

using namespace library_test;

std::string info_text(korvan* k) {
    const long length = korvan_info_text(k, nullptr, 0);
    EXPECT_GT(length, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\x7F');
    EXPECT_EQ(korvan_info_text(k, text.data(), text.size()), length);
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
}

// The program's --info report, and the library's for the same file by path and by bytes: the
// one line that names the module says SONG.XM for bytes, which have no name.
TEST(Info, TheReportIsWhatTheProgramPrints) {
    testing_support::TempDir scratch;
    xm::Song plain = tune();
    plain.patterns = {xm::Pattern::blank(16)};
    plain.orders = {0};
    const struct {
        std::string name;
        std::string path;
        bool hint; // the report ends in the hint to --full
    } songs[] = {{"demo", demo_path(), true},
                 {"tune", scratch.write("tune.xm", xm::build(tune())), true},
                 {"plain", scratch.write("plain.xm", xm::build(plain)), false}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        const std::string program = program_output({song.path, "--info"});
        ASSERT_FALSE(program.empty());
        Handle by_path = open_file(song.path);
        EXPECT_EQ(info_text(by_path.get()), program);
        Handle by_bytes = open_bytes(testing_support::read_file(song.path), KORVAN_FULL);
        std::string expected = program;
        const std::string hint = "korvan " + song.path + " --full\n";
        ASSERT_EQ(expected.ends_with(hint), song.hint);
        if (song.hint)
            expected.replace(expected.size() - hint.size(), hint.size(), "korvan SONG.XM --full\n");
        EXPECT_EQ(info_text(by_bytes.get()), expected);
    }
}

TEST(Info, AShortBufferHoldsTheReportsStartTerminated) {
    Handle k = open_file(demo_path());
    const std::string whole = info_text(k.get());
    const long length = static_cast<long>(whole.size());
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{40}, whole.size()}) {
        std::vector<char> text(size + 1, '\x7F');
        EXPECT_EQ(korvan_info_text(k.get(), text.data(), size), length);
        EXPECT_EQ(std::string(text.data()), whole.substr(0, size - 1));
        EXPECT_EQ(text[size], '\x7F') << "written past the buffer of " << size;
    }
    char untouched = '\x7F';
    EXPECT_EQ(korvan_info_text(k.get(), &untouched, 0), length);
    EXPECT_EQ(untouched, '\x7F');
}

TEST(Info, SongFactsAsTheFileStatesThem) {
    xm::Song song = tune();
    song.name = "facts   ";
    song.tracker_name = "twenty characters!!!";
    song.restart = 2;
    song.tempo = 4;
    song.bpm = 150;
    song.flags = 0; // the Amiga table
    song.instruments.push_back(xm::instrument_with({}, "no samples"));
    for (unsigned flags : {0u, KORVAN_FULL}) {
        Handle k = open_bytes(xm::build(song), flags);
        struct korvan_song_info info;
        std::memset(&info, 0x7F, sizeof info);
        ASSERT_EQ(korvan_song_info(k.get(), &info), KORVAN_OK);
        EXPECT_STREQ(info.title, "facts");
        EXPECT_STREQ(info.tracker, "twenty characters!!") << "the player keeps 19 of 20";
        EXPECT_EQ(info.channels, 4);
        EXPECT_EQ(info.patterns, 3);
        EXPECT_EQ(info.instruments, 3);
        EXPECT_EQ(info.samples, 2);
        EXPECT_EQ(info.song_length, 4);
        EXPECT_EQ(info.restart, 2);
        EXPECT_EQ(info.speed, 4);
        EXPECT_EQ(info.bpm, 150);
        EXPECT_EQ(info.linear_periods, 0);
        // 128 rows of 4 ticks of 2.5 / 150 s; then the song goes back to position 2.
        EXPECT_NEAR(info.seconds, 128 * 4 * 2.5 / 150, 1e-6);
        // 256 bytes, then 2000 from the next multiple of 32 after 256 + 16; 16 bytes behind each.
        EXPECT_EQ(info.card_bytes, 288u + 2000 + 16);
        EXPECT_EQ(info.damaged, 0);
    }
}

TEST(Info, EveryCodeHasItsOwnText) {
    const int codes[] = {KORVAN_OK,
                         KORVAN_EINVAL,
                         KORVAN_ENOTFOUND,
                         KORVAN_ENOMEM_PATTERNS,
                         KORVAN_ENOMEM_INSTRUMENTS,
                         KORVAN_ENOMEM_SAMPLES,
                         KORVAN_ENOTXM,
                         KORVAN_ENOMEM,
                         KORVAN_ERANGE,
                         KORVAN_ESPACE};
    const std::string unknown = korvan_strerror(-1000);
    EXPECT_FALSE(unknown.empty());
    std::set<std::string> texts;
    for (int code : codes) {
        ASSERT_NE(korvan_strerror(code), nullptr);
        const std::string text = korvan_strerror(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text, unknown) << code;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_STREQ(korvan_strerror(KORVAN_ENOTFOUND), "module not found");
    for (int code : {1, -10, 1 << 30, -(1 << 30)}) EXPECT_EQ(korvan_strerror(code), unknown);
}

TEST(Info, VersionIsTheHeaders) {
    const std::string expected = std::to_string(KORVAN_VERSION_MAJOR) + "." +
                                 std::to_string(KORVAN_VERSION_MINOR) + "." +
                                 std::to_string(KORVAN_VERSION_PATCH);
    EXPECT_EQ(std::string(korvan_version()), expected);
    EXPECT_EQ(expected, "1.0.0");
}

} // namespace
