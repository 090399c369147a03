// The card driver's set-up, single-byte memory access and sample upload, seen on the port bus and
// read back from card memory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "player/gf1/gus.h"
#include "player/song/xm_records.h"
#include "support/flag_log.h"
#include "support/fresh_machine.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;
using testing_support::in8;
using testing_support::out16;
using testing_support::out8;
using testing_support::untimed;

class GusMemory : public testing_support::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        Init_Gus(0x220);
        machine().bus.set_recorder(&flags_);
    }
    void TearDown() override {
        machine().bus.set_recorder(nullptr);
        for (auto& row : sampdata)
            for (auto*& p : row) p = nullptr;
        FreshMachine::TearDown();
    }
    std::vector<pc::PortAccess> record() { return untimed(flags_.accesses); }
    bool all_cleared() const {
        for (bool c : flags_.cleared)
            if (!c) return false;
        return true;
    }
    void forget_record() { flags_.clear(); }
    // Uploads `data` as sample [0][0] at the current upload position.
    void upload(std::vector<std::uint8_t>& data, dword is_looped) {
        data.resize(data.size() + 64);
        sampdata[0][0] = data.data();
        mem_2_gus(0, 0, static_cast<dword>(data.size() - 64), is_looped);
    }

    testing_support::FlagLog flags_{machine().cpu};
};

TEST_F(GusMemory, UltrasndChoosesTheBasePort) {
    struct Case {
        const char* value; // nullptr: not set
        std::uint16_t port;
    };
    const Case cases[] = {
        {"240,1,1,11,5", 0x240}, {"200", 0x200}, {"290,5,5,7,7", 0x290}, {"2200", 0x220},
        {"260", 0x260},          {"24", 0x220},  {"2A0,1,1", 0x220},     {"", 0x220},
        {nullptr, 0x220},        {"300", 0x220}, {" 240", 0x220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        machine().environment.clear();
        if (c.value) machine().environment.push_back(std::string("ULTRASND=") + c.value);
        forget_record();
        Init_Gus(0x220);
        const std::uint16_t p = c.port;
        EXPECT_EQ(_gf1_data.base_port, p);
        EXPECT_EQ(record(), (std::vector<pc::PortAccess>{out8(p, 1), out8(p + 0x103, 0x0E),
                                                         out8(p + 0x105, 0xDF)}));
    }
}

TEST_F(GusMemory, CardDescriptionAfterSetUp) {
    machine().environment = {"ULTRASND=240,1,1,11,5"};
    Init_Gus(0x220);
    EXPECT_EQ(_gf1_data.voice_select, 0x342);
    EXPECT_EQ(_gf1_data.reg_select, 0x343);
    EXPECT_EQ(_gf1_data.data_low, 0x344);
    EXPECT_EQ(_gf1_data.data_hi, 0x345);
    EXPECT_EQ(_gf1_data.dram_data, 0x347);
    EXPECT_EQ(_gf1_data.irq_status, 0x246);
    EXPECT_EQ(_gf1_data.mix_control, 0x240);
    EXPECT_EQ(_gf1_data.irq_control, 0x24B);
    EXPECT_EQ(_gf1_data.timer_control, 0x248);
    EXPECT_EQ(_gf1_data.timer_data, 0x249);
    EXPECT_EQ(_gf1_data.dram_dma_chan, 3u);
    EXPECT_EQ(_gf1_data.flags, 0u);
    EXPECT_EQ(_gf1_data.voices, 0);
}

TEST_F(GusMemory, SetUpReachesTheCardAtItsPort) {
    EXPECT_EQ(card().active_voices(), 32);
    EXPECT_TRUE(card().output_enabled());
    speaker_off();
    EXPECT_FALSE(card().output_enabled());
    EXPECT_EQ(card().mix_control(), 3);
    speaker_on();
    EXPECT_EQ(card().mix_control(), 1);
}

TEST_F(GusMemory, PokeAndPeekSequencesWithInterruptsDisabled) {
    UltraPokeData(0x12345, 0xAB);
    EXPECT_EQ(record(), (std::vector<pc::PortAccess>{out8(0x323, 0x43), out16(0x324, 0x2345),
                                                     out8(0x323, 0x44), out8(0x325, 0x01),
                                                     out8(0x327, 0xAB)}));
    EXPECT_TRUE(all_cleared());
    EXPECT_FALSE(machine().cpu.interrupts_disabled_here());
    EXPECT_EQ(card().memory(0x12345), 0xAB);

    forget_record();
    // Interrupts are enabled at the end whatever their state on entry.
    dos.disable_interrupts();
    EXPECT_EQ(UltraPeekData(0x712345), 0x00);
    EXPECT_FALSE(machine().cpu.interrupts_disabled_here());
    EXPECT_EQ(UltraPeekData(0x12345), 0xAB);
    auto peek = std::vector<pc::PortAccess>{out8(0x323, 0x43), out16(0x324, 0x2345),
                                            out8(0x323, 0x44), out8(0x325, 0x01), in8(0x327, 0xAB)};
    std::vector<pc::PortAccess> got = record();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(std::vector<pc::PortAccess>(got.begin() + 5, got.end()), peek);
    EXPECT_EQ(got[3], out8(0x325, 0x71));
    EXPECT_TRUE(all_cleared());
}

TEST_F(GusMemory, DelaysReadTheMemoryDataPort) {
    gf1_delay();
    EXPECT_EQ(record(), std::vector<pc::PortAccess>(21, in8(0x327, 0)));
    forget_record();
    short_gf1_delay();
    EXPECT_EQ(record(), std::vector<pc::PortAccess>(7, in8(0x327, 0)));
}

TEST_F(GusMemory, UploadWritesBothAddressHalvesForEveryByte) {
    GusDramStart = 0x1FFFF;
    std::vector<std::uint8_t> data = {0x11, 0x22};
    upload(data, 0);
    std::vector<pc::PortAccess> got = record();
    std::vector<pc::PortAccess> main_copy = {
        out8(0x323, 0x43), out16(0x324, 0xFFFF), out8(0x323, 0x44), out8(0x325, 0x01),
        out8(0x327, 0x11), out8(0x323, 0x43),    out16(0x324, 0),   out8(0x323, 0x44),
        out8(0x325, 0x02), out8(0x327, 0x22)};
    ASSERT_EQ(got.size(), 10u + 16 * 5);
    EXPECT_EQ(std::vector<pc::PortAccess>(got.begin(), got.begin() + 10), main_copy);
    EXPECT_TRUE(all_cleared());
    // Then 16 zero bytes, one UltraPokeData each.
    EXPECT_EQ(got[10 + 15 * 5 + 1], out16(0x324, 0x0010));
    EXPECT_EQ(got.back(), out8(0x327, 0));
    EXPECT_EQ(GusDramStart, 0x20020u);
}

// Where each upload leaves the next one, and what lies in the 16 bytes behind a sample.
TEST_F(GusMemory, CardMemoryLayoutAfterUploads) {
    struct Case {
        const char* what;
        dword start;
        dword length;
        dword loop;
        dword next;
    };
    const Case cases[] = {
        {"100 bytes", 0, 100, 0, 128},
        {"16 bytes", 0, 16, 0, 64},
        {"a gap of 32 at the boundary", 32, 16, 0, 96},
        {"looped, 1000 bytes", 64, 1000, 200, 1088},
        {"loop 4 before the end", 0, 40, 36, 64},
        {"one byte", 4096, 1, 0, 4128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (dword a = 0; a < 2048; ++a) UltraPokeData(c.start + a, 0xEE); // leftovers
        std::vector<std::uint8_t> data(c.length);
        for (dword i = 0; i < c.length; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::vector<std::uint8_t> sample = data;
        GusDramStart = c.start;
        upload(data, c.loop);
        EXPECT_EQ(GusDramStart, c.next);
        EXPECT_EQ(card_bytes(c.start, c.length), sample);
        std::vector<std::uint8_t> tail(16, 0);
        if (c.loop != 0) {
            // Copied byte by byte, so a loop near the end repeats what the copy has written.
            std::vector<std::uint8_t> whole = sample;
            for (dword k = 0; k < 16; ++k) {
                std::uint8_t byte = whole[c.loop + k];
                whole.push_back(byte);
            }
            tail.assign(whole.end() - 16, whole.end());
        }
        EXPECT_EQ(card_bytes(c.start + c.length, 16), tail);
        // The gap behind is not written.
        if (c.start + c.length + 16 < c.next) {
            EXPECT_EQ(UltraPeekData(c.start + c.length + 16), 0xEE);
        }
    }
}

TEST_F(GusMemory, LoopFourBytesBeforeTheEndRepeatsThemFourTimes) {
    std::vector<std::uint8_t> data = {9, 9, 9, 9, 1, 2, 3, 4};
    GusDramStart = 0;
    upload(data, 4);
    EXPECT_EQ(card_bytes(8, 16),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

} // namespace
