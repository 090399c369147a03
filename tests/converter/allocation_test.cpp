// A picture whose pixels the heap cannot give fails with its reader's allocation code. The heap
// is made to refuse by limiting a child process's address space, which the sanitizers' own
// reservations rule out; there the test is skipped.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The header of `file`, then zeros up to `size` bytes, without using the disk for them.
std::string sparse_file(const TempDir& dir, const char* name, const Bytes& head, off_t size) {
    std::string path = dir.write(name, head);
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
}

std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs the reader in a child whose address space leaves 64 MB free; gives its result.
int read_with_little_memory(Format format, const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = address_space_in_use() + (64u << 20);
        setrlimit(RLIMIT_AS, &limit);
        std::uint8_t* pixels = nullptr;
        std::uint8_t palette[768];
        std::int32_t width = 0, height = 0;
        auto read = format == Format::gif   ? brix::read_gif
                    : format == Format::lbm ? brix::read_lbm
                    : format == Format::pcx ? brix::read_pcx
                                            : brix::read_tga;
        int result = read(path.c_str(), &pixels, palette, &width, &height);
        _exit(result < 0 ? -result : 100 + result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return 0;
    int code = WEXITSTATUS(status);
    return code >= 100 ? code - 100 : -code;
}

TEST(Allocation, APictureTooBigForTheHeapFails) {
    if (sanitized) GTEST_SKIP() << "the sanitizers reserve the address space themselves";
    TempDir dir;
    // 20000 x 20000 pixels, 400 MB, with files long enough to hold them.
    const off_t size = 401'000'000;
    Bytes gif = gif_with_body(Bytes(12, 0), 2, gif_image_descriptor(20000, 20000));
    gif.insert(gif.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});
    Bytes pcx = write_pcx(noise_picture(1, 1, 1, 2), {.palette = false});
    pcx[8] = pcx[10] = 0x1F; // right and bottom edge 19999
    pcx[9] = pcx[11] = 0x4E;
    pcx[66] = pcx[67] = 0;
    pcx.resize(128);
    Bytes lbm = write_lbm(noise_picture(20000, 1, 1, 2), {.compression = 0});
    lbm[22] = 0x4E; // height 20000
    lbm[23] = 0x20;
    lbm.resize(lbm.size() - 20000);
    Bytes tga = write_tga(noise_picture(20000, 1, 1, 2));
    tga[14] = 0x20;
    tga[15] = 0x4E;
    tga.resize(tga.size() - 20000);
    const struct {
        Format format;
        std::string path;
        int result;
    } cases[] = {
        {Format::gif, dir.write("big.gif", gif), brix::gif::no_memory},
        {Format::lbm, sparse_file(dir, "big.lbm", lbm, size), brix::lbm::no_memory},
        {Format::pcx, sparse_file(dir, "big.pcx", pcx, size), brix::pcx::no_memory},
        {Format::tga, sparse_file(dir, "big.tga", tga, size), brix::tga::no_memory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_with_little_memory(c.format, c.path), c.result) << format_name(c.format);
}

} // namespace
