// The host's sound sinks: files rendered under a temporary name, and the port trace.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "pc/dos.h"
#include "pc/host/audio.h"
#include "pc/host/port_trace.h"
#include "support/card_io.h"
#include "support/files.h"
#include "support/fresh_machine.h"

namespace {

using testing_support::FreshMachine;

// A scratch folder of its own for each test.
class HostOutput : public FreshMachine, public testing_support::CardIo {
protected:
    HostOutput() : CardIo(machine()) {}
    void SetUp() override {
        FreshMachine::SetUp();
        machine().bus.set_recorder(nullptr);
        std::string pattern = ::testing::TempDir() + "host_output_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override {
        for (const auto& name : files()) std::remove((dir_ + name).c_str());
        rmdir(dir_.c_str());
        FreshMachine::TearDown();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }
    // A looped sine on voice 0, output on: something to hear.
    void play_a_tone() {
        std::vector<std::uint8_t> sine;
        for (int i = 0; i <= 32; ++i)
            sine.push_back(static_cast<std::uint8_t>(std::lround(100 * std::sin(i * M_PI / 16))));
        poke(0, sine);
        set_active_voices(32);
        write_address(0, 0x02, 0);
        write_address(0, 0x04, 32);
        write16(0, 0x01, 1000);
        write16(0, 0x09, 0xF000);
        write8(0, 0x0C, 8);
        write8(0, 0x00, 0x08);
        dos.outp(0x220, 1);
    }
    // Rendering options that pull the machine's sound, `interrupts` timer interrupts' worth of it
    // (none: without end).
    pc::host::RenderOptions options_for(std::string path, unsigned rate, int interrupts = -1) {
        pc::host::RenderOptions options{.path = std::move(path), .rate = rate};
        options.ends = interrupts >= 0;
        options.pull = [this, rate, interrupts](float* out, std::size_t frames) {
            std::size_t done = 0;
            while (done < frames) {
                if (interrupts >= 0 && machine().interrupts_run() >= std::uint64_t(interrupts))
                    break;
                const std::size_t n =
                    std::min(frames - done, machine().frames_to_next_interrupt(rate));
                machine().run(out + 2 * done, n, rate);
                done += n;
            }
            return done;
        };
        return options;
    }
    std::string dir_;
};

TEST_F(HostOutput, RendersWavOrFlacByTheNameAndAlwaysTheSameBytes) {
    play_a_tone();
    pc::host::RenderOptions options = options_for(dir_ + "a.wav", 22050);
    options.max_seconds = 0.5;
    std::string error;
    double seconds = 0;
    ASSERT_TRUE(pc::host::render_to_file(options, &seconds, &error)) << error;
    EXPECT_EQ(seconds, 0.5);
    pc::host::SoundFile a;
    ASSERT_TRUE(pc::host::read_sound_file(dir_ + "a.wav", &a, &error)) << error;
    EXPECT_EQ(a.rate, 22050u);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.samples.size(), 2u * 11025u);
    EXPECT_GT(*std::max_element(a.samples.begin(), a.samples.end()), 0.1f);

    // The same machine state renders the same bytes.
    machine().power_on({0x220});
    play_a_tone();
    options.path = dir_ + "b.wav";
    ASSERT_TRUE(pc::host::render_to_file(options, &seconds, &error)) << error;
    EXPECT_EQ(testing_support::read_text(dir_ + "a.wav"),
              testing_support::read_text(dir_ + "b.wav"));

    machine().power_on({0x220});
    play_a_tone();
    options.path = dir_ + "c.FLAC";
    ASSERT_TRUE(pc::host::render_to_file(options, &seconds, &error)) << error;
    EXPECT_EQ(testing_support::read_text(dir_ + "c.FLAC").substr(0, 4), "fLaC");
    pc::host::SoundFile c;
    ASSERT_TRUE(pc::host::read_sound_file(dir_ + "c.FLAC", &c, &error)) << error;
    ASSERT_EQ(c.samples.size(), a.samples.size());
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        ASSERT_NEAR(c.samples[i], a.samples[i], 2.0 / 32768) << i; // both 16-bit
    }
    std::vector<std::string> names = files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.wav", "c.FLAC"}))
        << "no temporary files left";
}

TEST_F(HostOutput, RendersUntilTheSoundEndsAndTellsTheProgress) {
    std::vector<double> told;
    pc::host::RenderOptions options = options_for(dir_ + "c.wav", 48000, 100);
    options.progress = [&](double s) { told.push_back(s); };
    double seconds = 0;
    std::string error;
    ASSERT_TRUE(pc::host::render_to_file(options, &seconds, &error)) << error;
    // The sound ends with the 100th timer interrupt: 100 periods of the BIOS's 65536 clocks.
    EXPECT_NEAR(seconds, 100 * 65536 / 1193182.0, 1.0 / 48000);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), seconds);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

TEST_F(HostOutput, AFileThatCannotBeWrittenLeavesNothingBehind) {
    mkdir((dir_ + "folder.wav").c_str(), 0700);
    struct Case {
        std::string path;
    };
    for (const Case& c : {Case{dir_ + "missing/out.wav"}, Case{dir_ + "folder.wav"}}) {
        pc::host::RenderOptions options = options_for(c.path, 48000);
        options.max_seconds = 0.1;
        std::string error;
        EXPECT_FALSE(pc::host::render_to_file(options, nullptr, &error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"folder.wav"});
    rmdir((dir_ + "folder.wav").c_str());
}

TEST_F(HostOutput, TheTraceListsTheCardsPortAccessesWithTheirTime) {
    std::string error;
    auto trace = pc::host::PortTrace::open(dir_ + "trace.txt", 0x220, &error);
    ASSERT_TRUE(trace) << error;
    machine().bus.set_recorder(trace.get());
    dos.outp(0x322, 3);
    run_frames(48000);    // one second
    dos.outp(0x43, 0x36); // the timer chip: not the card's
    dos.outpw(0x324, 0xABCD);
    dos.inp(0x327);
    dos.outp(0x220, 1);
    machine().bus.set_recorder(nullptr);
    ASSERT_TRUE(trace->close(&error)) << error;
    EXPECT_EQ(testing_support::read_text(dir_ + "trace.txt"), "0 out8 0x322 0x03\n"
                                                              "1000000 out16 0x324 0xabcd\n"
                                                              "1000000 in8 0x327 0x00\n"
                                                              "1000000 out8 0x220 0x01\n");
}

TEST_F(HostOutput, ATraceThatCannotBeOpenedSaysWhy) {
    std::string error;
    EXPECT_EQ(pc::host::PortTrace::open(dir_ + "missing/trace.txt", 0x220, &error), nullptr);
    EXPECT_NE(error.find("missing/trace.txt"), std::string::npos);
}

} // namespace
