// korvan's own WAV writer: the same bytes as the sound file library writes (every WAV korvan made
// before came from it), and headers that a pipe's reader can use.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "pc/host/sound_file_library.h"
#include "pc/host/wav_writer.h"
#include "support/files.h"

namespace {

using pc::pcm16;
using pc::host::WavWriter;

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

TEST(Pcm16, RoundsThroughThirtyTwoBitsAndClips) {
    const float to_32 = 1.0f / 2147483648.0f;
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0},
        {-0.0f, 0},
        {1.0f / 32768, 1},
        {-1.0f / 32768, -1},
        {3.0f / 32768, 3},
        {1e-6f, 0},
        {-1e-6f, -1},           // the top 16 bits of a small negative value
        {65535.75f * to_32, 1}, // rounds up to 65536 before its top bits are kept
        {65535.25f * to_32, 0},
        {65535.5f * to_32, 1}, // a tie goes to the even 65536
        {-65536.25f * to_32, -1},
        {0.99999994f, 32767},
        {-0.99999994f, -32768},
        {1.0f, 32767},
        {-1.0f, -32768},
        {1.5f, 32767},
        {-1.5f, -32768},
    };
    for (auto [sample, expected] : cases) EXPECT_EQ(pcm16(sample), expected) << sample;
}

// Writes `samples` (stereo) as a WAV file through korvan's writer.
std::vector<std::uint8_t> ours(const std::string& path, const std::vector<float>& samples,
                               unsigned rate) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    WavWriter wav;
    std::string error;
    EXPECT_TRUE(wav.open(fd, path, rate, std::nullopt, &error)) << error;
    // In uneven pieces, so that both the wide and the plain conversion see values.
    for (std::size_t at = 0; at < samples.size() / 2;) {
        std::size_t n = std::min<std::size_t>(samples.size() / 2 - at, 1 + at % 4093);
        EXPECT_TRUE(wav.write(samples.data() + 2 * at, n, &error)) << error;
        at += n;
    }
    EXPECT_TRUE(wav.finish(&error)) << error;
    close(fd);
    return testing_support::read_file(path);
}

std::vector<std::uint8_t> library(const std::string& path, const std::vector<float>& samples,
                                  unsigned rate) {
    std::string why;
    const pc::host::SoundFileLibrary* sf = pc::host::SoundFileLibrary::load(&why);
    EXPECT_NE(sf, nullptr) << why;
    if (!sf) return {};
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf->open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    sf->command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf->writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf->close(file);
    return testing_support::read_file(path);
}

TEST(WavWriter, WritesTheSameBytesAsTheSoundFileLibrary) {
    std::vector<float> samples;
    // Every step of 2^-20 over the whole range and a little beyond: all 16-bit values, each with
    // fractions of it on both sides.
    for (int k = -(9 << 17); k <= (9 << 17); ++k) samples.push_back(k / 1048576.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-1.2f, 1.2f);
    for (int i = 0; i < 100001; ++i) samples.push_back(any(random));
    if (samples.size() % 2) samples.push_back(0.25f);
    testing_support::TempDir scratch;
    std::vector<std::uint8_t> a = ours(scratch.path() + "/ours.wav", samples, 44100);
    std::vector<std::uint8_t> b = library(scratch.path() + "/library.wav", samples, 44100);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "first difference at byte "
                        << std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
}

// What a reader of a pipe gets: the header's sizes come first.
std::vector<std::uint8_t> through_a_pipe(std::optional<std::uint64_t> stated, std::size_t frames) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::vector<std::uint8_t> got;
    std::thread reader([&] {
        std::uint8_t buffer[4096];
        ssize_t n;
        while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
            got.insert(got.end(), buffer, buffer + n);
    });
    WavWriter wav;
    std::string error;
    EXPECT_TRUE(wav.open(ends[1], "a pipe", 48000, stated, &error)) << error;
    std::vector<float> silence(2 * frames, 0.0f);
    EXPECT_TRUE(wav.write(silence.data(), frames, &error)) << error;
    EXPECT_TRUE(wav.finish(&error)) << error;
    close(ends[1]);
    reader.join();
    close(ends[0]);
    return got;
}

TEST(WavWriter, APipeGetsTheExactLengthWhenItIsKnownElseTheUnspecifiedOne) {
    std::vector<std::uint8_t> known = through_a_pipe(1000, 1000);
    ASSERT_EQ(known.size(), 44u + 4000u);
    EXPECT_EQ(std::string(known.begin(), known.begin() + 4), "RIFF");
    EXPECT_EQ(u32_at(known, 4), 36u + 4000u);
    EXPECT_EQ(u32_at(known, 40), 4000u);
    EXPECT_EQ(u32_at(known, 24), 48000u);

    std::vector<std::uint8_t> unknown = through_a_pipe(std::nullopt, 1000);
    ASSERT_EQ(unknown.size(), 44u + 4000u);
    EXPECT_EQ(u32_at(unknown, 40), WavWriter::unspecified_data_bytes);
    EXPECT_EQ(u32_at(unknown, 4), WavWriter::unspecified_data_bytes + 36);
}

TEST(WavWriter, AFileGetsItsSizesWhenFinished) {
    testing_support::TempDir scratch;
    std::vector<float> samples(2 * 300, 0.5f);
    std::vector<std::uint8_t> bytes = ours(scratch.path() + "/a.wav", samples, 22050);
    ASSERT_EQ(bytes.size(), 44u + 1200u);
    EXPECT_EQ(u32_at(bytes, 40), 1200u);
    EXPECT_EQ(u32_at(bytes, 4), 1236u);
}

} // namespace
