// Reading a whole file once: a file, a FIFO and an endless device, up to a limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "files/whole_file.h"
#include "support/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;

Bytes counting(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

TEST(WholeFile, ReadsToTheEndOrTheLimit) {
    TempDir dir;
    const Bytes big = counting(300000); // past the first guess at a pipe's size
    dir.write("big", big);
    dir.write("empty", {});
    const struct {
        const char* name;
        std::size_t limit;
        Bytes bytes;
        bool cut;
    } cases[] = {
        {"big", 1 << 20, big, false},
        {"big", big.size(), big, false},
        {"big", 1000, Bytes(big.begin(), big.begin() + 1000), true},
        {"empty", 10, {}, false},
        {"empty", 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " up to " + std::to_string(c.limit));
        files::WholeFile file;
        ASSERT_TRUE(files::read_whole_file((dir.path() + "/" + c.name).c_str(), c.limit, &file));
        EXPECT_EQ(file.bytes, c.bytes);
        EXPECT_EQ(file.cut, c.cut);
    }
}

TEST(WholeFile, APipeIsReadAsAFileIs) {
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Bytes sent = counting(200000);
    std::thread writer([&] { testing_support::write_file(fifo, sent); });
    files::WholeFile file;
    ASSERT_TRUE(files::read_whole_file(fifo.c_str(), SIZE_MAX, &file));
    writer.join();
    EXPECT_EQ(file.bytes, sent);
    EXPECT_FALSE(file.cut);
}

TEST(WholeFile, AnEndlessDeviceEndsAtTheLimit) {
    files::WholeFile file;
    ASSERT_TRUE(files::read_whole_file("/dev/zero", 70000, &file));
    EXPECT_EQ(file.bytes, Bytes(70000, 0));
    EXPECT_TRUE(file.cut);
}

TEST(WholeFile, AMissingFileIsAFailure) {
    files::WholeFile file;
    EXPECT_FALSE(files::read_whole_file("/no/such/file", 10, &file));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
