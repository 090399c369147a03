// Wrong arguments, wrong bytes and calls out of turn: every one answers with a code and leaves the
// handle as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "library_support.h"
#include "support/files.h"

namespace {

using namespace library_test;

// An address that no open call may leave in *out.
int sentinel;
korvan* const not_set = reinterpret_cast<korvan*>(&sentinel);

struct OpenCase {
    std::string what;
    std::function<int(korvan**)> open;
    int code;
};

TEST(Misuse, OpeningGivesACodeAndNoHandle) {
    const std::vector<std::uint8_t> song = xm::build(tune());
    const std::vector<std::uint8_t> garbage(5000, 0x5A);
    testing_support::TempDir scratch;
    const std::string folder = scratch.path();
    const std::string empty_file = scratch.write("empty.xm", {});
    const std::vector<std::uint8_t> short_signature(song.begin(), song.begin() + 16);
    std::vector<std::uint8_t> not_quite = song;
    not_quite[15] = ';'; // "Extended Module; "
    const auto memory = [](const std::vector<std::uint8_t>& bytes, unsigned at = rate,
                           unsigned flags = 0) {
        return [&bytes, at, flags](korvan** out) {
            return korvan_open_memory(bytes.data(), bytes.size(), at, flags, out);
        };
    };
    const auto file = [](const std::string& path, unsigned at = rate, unsigned flags = 0) {
        return [path, at, flags](korvan** out) {
            return korvan_open_file(path.c_str(), at, flags, out);
        };
    };
    const OpenCase cases[] = {
        {"null path", [](korvan** out) { return korvan_open_file(nullptr, rate, 0, out); },
         KORVAN_EINVAL},
        {"null data with a size",
         [](korvan** out) { return korvan_open_memory(nullptr, 10, rate, 0, out); }, KORVAN_EINVAL},
        {"rate too low", memory(song, KORVAN_MIN_RATE - 1), KORVAN_EINVAL},
        {"rate too high", memory(song, KORVAN_MAX_RATE + 1), KORVAN_EINVAL},
        {"rate zero", file(demo_path(), 0), KORVAN_EINVAL},
        {"unknown flag", memory(song, rate, 2), KORVAN_EINVAL},
        {"every flag", file(demo_path(), rate, ~0u), KORVAN_EINVAL},
        {"no file", file(folder + "/missing.xm"), KORVAN_ENOTFOUND},
        {"a folder", file(folder), KORVAN_ENOTFOUND},
        {"empty file", file(empty_file), KORVAN_ENOTXM},
        {"no data", [](korvan** out) { return korvan_open_memory(nullptr, 0, rate, 0, out); },
         KORVAN_ENOTXM},
        {"garbage", memory(garbage), KORVAN_ENOTXM},
        {"garbage, full replay", memory(garbage, rate, KORVAN_FULL), KORVAN_ENOTXM},
        {"the signature misspelt", memory(not_quite), KORVAN_ENOTXM},
        {"the signature cut short", memory(short_signature), KORVAN_ENOTXM},
    };
    for (const OpenCase& c : cases) {
        korvan* k = not_set;
        EXPECT_EQ(c.open(&k), c.code) << c.what;
        EXPECT_EQ(k, nullptr) << c.what;
        korvan_close(k == not_set ? nullptr : k);
    }
    // Without a place for the handle nothing opens, and nothing leaks (the sanitizers would say).
    EXPECT_EQ(korvan_open_memory(song.data(), song.size(), rate, 0, nullptr), KORVAN_EINVAL);
    EXPECT_EQ(korvan_open_file(demo_path().c_str(), rate, 0, nullptr), KORVAN_EINVAL);
    // The limits themselves are in range.
    for (unsigned at : {KORVAN_MIN_RATE, KORVAN_MAX_RATE}) EXPECT_TRUE(open_bytes(song, 0, at));
}

// A module cut anywhere after its signature opens as damaged and plays what it holds to its end.
TEST(Misuse, TruncatedModulesOpenAsDamagedAndPlay) {
    const std::vector<std::uint8_t> whole = xm::build(tune());
    // In the song header, in the order list, in the first pattern's header and data, in the
    // second instrument's header, in the last sample's data, one byte short.
    for (std::size_t size :
         {std::size_t{17}, std::size_t{40}, std::size_t{100}, std::size_t{340}, std::size_t{400},
          std::size_t{1000}, whole.size() - 1500, whole.size() - 1}) {
        for (unsigned flags : {0u, KORVAN_FULL}) {
            SCOPED_TRACE("size " + std::to_string(size) + " flags " + std::to_string(flags));
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
            Handle k = open_bytes(cut, flags);
            ASSERT_TRUE(k);
            struct korvan_song_info info;
            ASSERT_EQ(korvan_song_info(k.get(), &info), KORVAN_OK);
            EXPECT_EQ(info.damaged, 1);
            korvan_set_loops(k.get(), 2);
            const std::vector<std::int16_t> frames = render_all(k.get());
            EXPECT_LT(frames.size(), 2u * 120 * rate) << "the song did not end";
        }
    }
    Handle k = open_bytes(whole);
    struct korvan_song_info info;
    ASSERT_EQ(korvan_song_info(k.get(), &info), KORVAN_OK);
    EXPECT_EQ(info.damaged, 0);
}

// A file that ends early (a module cut by a copy, or a pipe that closed) opens and says so too.
TEST(Misuse, TruncatedFileAndAPipe) {
    const std::vector<std::uint8_t> whole = xm::build(tune());
    testing_support::TempDir scratch;
    const std::string cut =
        scratch.write("cut.xm", std::vector<std::uint8_t>(whole.begin(), whole.end() - 100));
    Handle k = open_file(cut);
    struct korvan_song_info info;
    ASSERT_EQ(korvan_song_info(k.get(), &info), KORVAN_OK);
    EXPECT_EQ(info.damaged, 1);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
    close(ends[1]);
    Handle piped = open_file("/dev/fd/" + std::to_string(ends[0]));
    close(ends[0]);
    ASSERT_TRUE(piped);
    Handle from_memory = open_bytes(whole);
    EXPECT_TRUE(render_all(piped.get()) == render_all(from_memory.get()));
}

struct CallCase {
    std::string what;
    std::function<long(korvan*)> call;
    long code;
};

// Every call with a null handle or a bad argument, on a handle in the middle of its song: the
// code, and afterwards the song renders on exactly as an undisturbed one does.
TEST(Misuse, BadCallsGiveCodesAndChangeNothing) {
    std::vector<std::int16_t> pcm(2 * 64);
    std::vector<float> floats(2 * 64);
    std::vector<std::uint8_t> cells(KORVAN_SCREEN_BYTES);
    struct korvan_status status;
    struct korvan_song_info info;
    char text[16];
    const CallCase cases[] = {
        {"render, null handle", [&](korvan*) { return korvan_render(nullptr, pcm.data(), 64); },
         KORVAN_EINVAL},
        {"render, null buffer", [&](korvan* k) { return korvan_render(k, nullptr, 64); },
         KORVAN_EINVAL},
        {"render, no frames", [&](korvan* k) { return korvan_render(k, pcm.data(), 0); },
         KORVAN_EINVAL},
        {"render, -1 frames", [&](korvan* k) { return korvan_render(k, pcm.data(), -1); },
         KORVAN_EINVAL},
        {"render, LONG_MIN frames",
         [&](korvan* k) { return korvan_render(k, pcm.data(), LONG_MIN); }, KORVAN_EINVAL},
        {"float render, null handle",
         [&](korvan*) { return korvan_render_float(nullptr, floats.data(), 64); }, KORVAN_EINVAL},
        {"float render, null buffer",
         [&](korvan* k) { return korvan_render_float(k, nullptr, 64); }, KORVAN_EINVAL},
        {"float render, no frames",
         [&](korvan* k) { return korvan_render_float(k, floats.data(), 0); }, KORVAN_EINVAL},
        {"float render, negative frames",
         [&](korvan* k) { return korvan_render_float(k, floats.data(), -64); }, KORVAN_EINVAL},
        {"loops, null handle", [&](korvan*) { return korvan_set_loops(nullptr, 2); },
         KORVAN_EINVAL},
        {"seek, null handle", [&](korvan*) { return korvan_seek(nullptr, 0); }, KORVAN_EINVAL},
        {"seek past the order list", [&](korvan* k) { return korvan_seek(k, 4); }, KORVAN_ERANGE},
        {"seek far past", [&](korvan* k) { return korvan_seek(k, UINT_MAX); }, KORVAN_ERANGE},
        {"volume, null handle", [&](korvan*) { return korvan_set_master_volume(nullptr, 10); },
         KORVAN_EINVAL},
        {"volume above 255", [&](korvan* k) { return korvan_set_master_volume(k, 256); },
         KORVAN_EINVAL},
        {"key, null handle", [&](korvan*) { return korvan_key(nullptr, '+'); }, KORVAN_EINVAL},
        {"key with no meaning here", [&](korvan* k) { return korvan_key(k, 'i'); }, KORVAN_OK},
        {"the shell key", [&](korvan* k) { return korvan_key(k, 'o'); }, KORVAN_OK},
        {"escape", [&](korvan* k) { return korvan_key(k, 27); }, KORVAN_OK},
        {"a key past a byte", [&](korvan* k) { return korvan_key(k, '+' + 256); }, KORVAN_OK},
        {"a negative key", [&](korvan* k) { return korvan_key(k, -1); }, KORVAN_OK},
        {"screen, null handle",
         [&](korvan*) { return korvan_screen(nullptr, KORVAN_SCREEN_PLAYING, cells.data()); },
         KORVAN_EINVAL},
        {"screen, null cells",
         [&](korvan* k) { return korvan_screen(k, KORVAN_SCREEN_PLAYING, nullptr); },
         KORVAN_EINVAL},
        {"screen 2", [&](korvan* k) { return korvan_screen(k, 2, cells.data()); }, KORVAN_EINVAL},
        {"screen -1", [&](korvan* k) { return korvan_screen(k, -1, cells.data()); }, KORVAN_EINVAL},
        {"status, null handle", [&](korvan*) { return korvan_status(nullptr, &status); },
         KORVAN_EINVAL},
        {"status, null record", [&](korvan* k) { return korvan_status(k, nullptr); },
         KORVAN_EINVAL},
        {"song info, null handle", [&](korvan*) { return korvan_song_info(nullptr, &info); },
         KORVAN_EINVAL},
        {"song info, null record", [&](korvan* k) { return korvan_song_info(k, nullptr); },
         KORVAN_EINVAL},
        {"info text, null handle",
         [&](korvan*) { return korvan_info_text(nullptr, text, sizeof text); }, KORVAN_EINVAL},
        {"info text, null text with a size",
         [&](korvan* k) { return korvan_info_text(k, nullptr, 10); }, KORVAN_EINVAL},
    };
    const std::vector<std::uint8_t> bytes = xm::build(tune());
    for (unsigned flags : {0u, KORVAN_FULL}) {
        Handle reference = open_bytes(bytes, flags);
        const std::vector<std::int16_t> expected = render_all(reference.get());
        Handle k = open_bytes(bytes, flags);
        std::vector<std::int16_t> got(2 * static_cast<std::size_t>(rate));
        ASSERT_EQ(korvan_render(k.get(), got.data(), rate), long{rate});
        for (const CallCase& c : cases) EXPECT_EQ(c.call(k.get()), c.code) << c.what;
        got.resize(2 * rate);
        const std::vector<std::int16_t> rest = render_all(k.get());
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_TRUE(got == expected) << "flags " << flags;
    }
    korvan_close(nullptr);
}

} // namespace
