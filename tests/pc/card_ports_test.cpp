#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "pc/dos.h"
#include "support/card_io.h"
#include "support/fresh_machine.h"

namespace {

using testing_support::FreshMachine;

class CardPorts : public FreshMachine, public testing_support::CardIo {
protected:
    CardPorts() : CardIo(machine()) {}
};

TEST_F(CardPorts, AddressRegistersCarryBits7To22AndBits0To6WithAFraction) {
    select(5, 0x0A);
    dos.outpw(0x324, 0xFFFF); // high part: bits 7..22
    select(5, 0x0B);
    dos.outpw(0x324, (0x55 << 9) | 0x101);
    EXPECT_EQ(card().voice(5).position, (0xFFFFu << 7) | 0x55u);
    EXPECT_EQ(card().voice(5).position_fraction, 0x101);
    select(5, 0x02);
    dos.outpw(0x324, 0x24); // 0x1234 >> 7
    select(5, 0x03);
    dos.outpw(0x324, 0x6800); // (0x1234 & 0x7F) << 9
    EXPECT_EQ(card().voice(5).loop_start, 0x1234u);
}

TEST_F(CardPorts, ByteRegistersTakeTheHighDataPort) {
    select(3, 0x00);
    dos.outp(0x325, 0x18);
    select(3, 0x0C);
    dos.outp(0x325, 0x0F);
    select(3, 0x0D);
    dos.outp(0x325, 0x40);
    select(0, 0x0E);
    dos.outp(0x325, 0xDF);
    EXPECT_EQ(card().voice(3).control, 0x18);
    EXPECT_EQ(card().voice(3).pan, 15);
    EXPECT_EQ(card().voice(3).ramp_control, 0x40);
    EXPECT_EQ(card().active_voices(), 32);
}

TEST_F(CardPorts, MemoryThroughTheDramPortsStaysInsideEightMegabytes) {
    auto poke = [this](std::uint32_t a, std::uint8_t v) {
        dos.outp(0x323, 0x43);
        dos.outpw(0x324, static_cast<std::uint16_t>(a));
        dos.outp(0x323, 0x44);
        dos.outp(0x325, static_cast<std::uint8_t>(a >> 16));
        dos.outp(0x327, v);
    };
    auto peek = [this](std::uint32_t a) {
        dos.outp(0x323, 0x43);
        dos.outpw(0x324, static_cast<std::uint16_t>(a));
        dos.outp(0x323, 0x44);
        dos.outp(0x325, static_cast<std::uint8_t>(a >> 16));
        return dos.inp(0x327);
    };
    poke(0x12345, 0xAB);
    poke(0x7FFFFF, 0x5A);
    poke(0x800000, 0x77); // beyond the memory: dropped
    EXPECT_EQ(peek(0x12345), 0xAB);
    EXPECT_EQ(peek(0x7FFFFF), 0x5A);
    EXPECT_EQ(peek(0x800000), 0);
    EXPECT_EQ(card().memory(0x12345), 0xAB);
}

TEST_F(CardPorts, MixControlSwitchesTheOutput) {
    EXPECT_FALSE(card().output_enabled());
    dos.outp(0x220, 1);
    EXPECT_TRUE(card().output_enabled());
    dos.outp(0x220, 3);
    EXPECT_FALSE(card().output_enabled());
}

TEST_F(CardPorts, ADriverTalkingToAnotherPortReachesNothing) {
    machine().power_on({0x240});
    dos.outp(0x220, 1);
    EXPECT_FALSE(machine().card().output_enabled());
    dos.outp(0x240, 1);
    EXPECT_TRUE(machine().card().output_enabled());
}

// A device at the ports right above the card's.
struct Neighbour : pc::PortDevice {
    void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
    std::uint8_t in8(std::uint16_t) override { return 0; }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

// The card takes a run of writes as a burst: whatever the writes, it must end up exactly as if it
// had taken them one by one. Card state is compared through everything that can be seen of it:
// memory, voices, and what the same few writes and reads do afterwards.
TEST(CardBurst, ARunOfWritesLeavesTheCardAsSingleWritesDo) {
    struct Write {
        std::uint16_t port, value;
        int width;
    };
    using Sequence = std::vector<Write>;
    auto upload_byte = [](Sequence& s, std::uint32_t address, std::uint8_t byte) {
        s.push_back({0x323, 0x43, 8});
        s.push_back({0x324, static_cast<std::uint16_t>(address), 16});
        s.push_back({0x323, 0x44, 8});
        s.push_back({0x325, static_cast<std::uint16_t>((address >> 16) & 0xFF), 8});
        s.push_back({0x327, byte, 8});
    };
    Sequence plain, edges, mixed, cut, odd_widths, other_range;
    for (std::uint32_t a = 0x1000; a < 0x1000 + 3000; ++a) // more than a run buffer holds
        upload_byte(plain, a, static_cast<std::uint8_t>(a * 7));
    for (std::uint32_t a : {0u, 0xFFFFu, 0x10000u, 0x7FFFFFu, 0x800000u, 0xFFFFFFu})
        upload_byte(edges, a, 0xA5);
    upload_byte(mixed, 0x2000, 1);
    mixed.push_back({0x322, 3, 8});    // voice 3
    mixed.push_back({0x323, 0x09, 8}); // its volume
    mixed.push_back({0x324, 0x8F00, 16});
    upload_byte(mixed, 0x2001, 2);
    mixed.push_back({0x323, 0x0E, 8});
    mixed.push_back({0x325, 0xDF, 8});
    upload_byte(mixed, 0x2002, 3);
    upload_byte(cut, 0x3000, 9);
    upload_byte(cut, 0x3001, 8);
    cut.resize(cut.size() - 2); // the last group stops after its address's low word
    upload_byte(odd_widths, 0x4000, 1);
    odd_widths.push_back({0x323, 0x43, 8});
    odd_widths.push_back({0x324, 0x34, 8}); // the low byte alone: it waits in the latch
    odd_widths.push_back({0x323, 0x44, 8});
    odd_widths.push_back({0x325, 0x00, 8});
    odd_widths.push_back({0x327, 0x77, 8});
    odd_widths.push_back({0x323, 0x43, 8});
    odd_widths.push_back({0x324, 0x4100, 16});
    odd_widths.push_back({0x323, 0x44, 8});
    odd_widths.push_back({0x324, 0x0000, 16}); // the high byte's register through the word port
    odd_widths.push_back({0x327, 0x66, 8});
    upload_byte(other_range, 0x5000, 1);
    other_range.push_back({0x220, 0x01, 8}); // mix control, in the card's lower port range
    upload_byte(other_range, 0x5001, 2);
    other_range.push_back({0x400, 0x01, 8}); // nobody's port
    upload_byte(other_range, 0x5002, 3);
    other_range.push_back({0x330, 0x02, 8}); // the port of another device, right after the card's
    upload_byte(other_range, 0x5003, 4);

    const std::vector<std::pair<const char*, Sequence>> cases = {
        {"a long upload", plain},           {"addresses at the edges", edges},
        {"voice writes in between", mixed}, {"a group cut short", cut},
        {"other widths", odd_widths},       {"another port range in between", other_range},
    };
    for (const auto& [what, writes] : cases) {
        SCOPED_TRACE(what);
        pc::Cpu cpu[2];
        pc::PortBus bus[2] = {pc::PortBus(cpu[0]), pc::PortBus(cpu[1])};
        pc::Gf1Card card[2] = {pc::Gf1Card(0x220), pc::Gf1Card(0x220)};
        Neighbour neighbour[2];
        std::vector<std::uint8_t> reads[2];
        for (int way = 0; way < 2; ++way) {
            card[way].attach(bus[way]);
            bus[way].attach(0x330, 0x33F, &neighbour[way]);
            if (way == 0) {
                for (const Write& w : writes) {
                    if (w.width == 16)
                        bus[0].out16(w.port, w.value);
                    else
                        bus[0].out8(w.port, static_cast<std::uint8_t>(w.value));
                }
            } else {
                pc::PortBus::WriteRun run(bus[1]);
                for (const Write& w : writes) {
                    if (w.width == 16)
                        run.out16(w.port, w.value);
                    else
                        run.out8(w.port, static_cast<std::uint8_t>(w.value));
                }
            }
            // The memory address, the selected register and the data latch the writes left.
            reads[way].push_back(bus[way].in8(0x327));
            bus[way].out8(0x325, 0x01);
            bus[way].out8(0x327, 0xEE);
            reads[way].push_back(bus[way].in8(0x327));
        }
        EXPECT_EQ(reads[1], reads[0]);
        EXPECT_EQ(neighbour[1].writes, neighbour[0].writes);
        for (const Write& w : writes) {
            if (w.port != 0x324) continue;
            for (std::uint32_t high = 0; high < 0x100; ++high) {
                std::uint32_t a = high << 16 | w.value;
                ASSERT_EQ(card[1].memory(a), card[0].memory(a)) << "at " << a;
            }
        }
        for (std::uint32_t a : {0x10000u, 0x14100u, 0x7FFFFFu})
            EXPECT_EQ(card[1].memory(a), card[0].memory(a)) << "at " << a;
        auto state = [](const pc::Gf1VoiceState& v) {
            return std::tuple(v.control, v.frequency, v.loop_start, v.loop_end, v.ramp_rate,
                              v.ramp_start, v.ramp_end, v.volume, v.position, v.position_fraction,
                              v.pan, v.ramp_control);
        };
        for (int v = 0; v < 32; ++v) EXPECT_EQ(state(card[1].voice(v)), state(card[0].voice(v)));
        EXPECT_EQ(card[1].mix_control(), card[0].mix_control());
        EXPECT_EQ(card[1].active_voices(), card[0].active_voices());
    }
}

TEST_F(CardPorts, AFreshCardReadsZeroWhereTheLastOneWasWritten) {
    poke(0, {1, 2, 3});
    poke(0x7FFFFD, {4, 5, 6});
    machine().power_on({0x220});
    for (std::uint32_t a : {0u, 1u, 2u, 0x7FFFFDu, 0x7FFFFEu, 0x7FFFFFu})
        EXPECT_EQ(machine().card().memory(a), 0) << "at " << a;
}

} // namespace
