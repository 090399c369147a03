// Different handles at the same time on different threads: each renders what it renders alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "library_support.h"
#include "support/files.h"

namespace {

using namespace library_test;

struct Job {
    std::vector<std::uint8_t> bytes;
    unsigned flags;
    long chunk;
};

std::vector<std::int16_t> render_alone(const Job& job) {
    Handle k = open_bytes(job.bytes, job.flags);
    return k ? render_all(k.get(), job.chunk) : std::vector<std::int16_t>{};
}

TEST(Threads, TwoSongsOnTwoThreadsRenderAsEachAlone) {
    const std::vector<std::uint8_t> demo = testing_support::read_file(demo_path());
    const std::vector<std::uint8_t> built = xm::build(tune());
    // Different songs, the same song with both replays, the same song twice.
    const std::pair<Job, Job> pairs[] = {
        {{demo, 0, 4096}, {built, 0, 1000}},
        {{demo, 0, 512}, {demo, KORVAN_FULL, 4096}},
        {{built, KORVAN_FULL, 333}, {built, KORVAN_FULL, 333}},
    };
    for (const auto& [first, second] : pairs) {
        const std::vector<std::int16_t> first_alone = render_alone(first);
        const std::vector<std::int16_t> second_alone = render_alone(second);
        std::vector<std::int16_t> first_together, second_together;
        std::thread a([&] { first_together = render_alone(first); });
        std::thread b([&] { second_together = render_alone(second); });
        a.join();
        b.join();
        ASSERT_GT(first_alone.size(), 2u * rate);
        EXPECT_TRUE(first_together == first_alone);
        EXPECT_TRUE(second_together == second_alone);
    }
}

// One thread renders while another opens, asks about and closes songs all along.
TEST(Threads, OpeningAndClosingBesideARender) {
    const std::vector<std::uint8_t> built = xm::build(tune());
    const Job job{testing_support::read_file(demo_path()), KORVAN_FULL, 2048};
    const std::vector<std::int16_t> alone = render_alone(job);
    std::atomic<bool> done{false};
    std::atomic<int> opened{0};
    std::thread churn([&] {
        std::vector<std::int16_t> block(2 * 256);
        while (!done) {
            Handle k = open_bytes(built, opened % 2 ? KORVAN_FULL : 0);
            struct korvan_status status;
            korvan_status(k.get(), &status);
            korvan_render(k.get(), block.data(), 256);
            korvan_info_text(k.get(), nullptr, 0);
            ++opened;
        }
    });
    const std::vector<std::int16_t> together = render_alone(job);
    done = true;
    churn.join();
    EXPECT_TRUE(together == alone);
    EXPECT_GT(opened.load(), 0);
}

// A handle passed from thread to thread, one at a time, renders as if it had stayed on one.
TEST(Threads, OneHandleHandedBetweenThreads) {
    const Job job{xm::build(tune()), 0, 4800};
    const std::vector<std::int16_t> alone = render_alone(job);
    Handle k = open_bytes(job.bytes);
    std::vector<std::int16_t> all, block(2 * 4800);
    for (bool more = true; more;) {
        std::thread([&] {
            const long n = korvan_render(k.get(), block.data(), 4800);
            all.insert(all.end(), block.begin(), block.begin() + 2 * std::max(0L, n));
            more = n == 4800;
        }).join();
    }
    EXPECT_TRUE(all == alone);
}

} // namespace
