#include <gtest/gtest.h>

#include "pc/dos.h"
#include "support/card_io.h"
#include "support/fresh_machine.h"

namespace {

using testing_support::FreshMachine;
using CardPorts = FreshMachine;

using testing_support::card_io::select;

TEST_F(CardPorts, AddressRegistersCarryBits7To22AndBits0To6WithAFraction) {
    select(5, 0x0A);
    dos::outpw(0x324, 0xFFFF); // high part: bits 7..22
    select(5, 0x0B);
    dos::outpw(0x324, (0x55 << 9) | 0x101);
    EXPECT_EQ(card().voice(5).position, (0xFFFFu << 7) | 0x55u);
    EXPECT_EQ(card().voice(5).position_fraction, 0x101);
    select(5, 0x02);
    dos::outpw(0x324, 0x24); // 0x1234 >> 7
    select(5, 0x03);
    dos::outpw(0x324, 0x6800); // (0x1234 & 0x7F) << 9
    EXPECT_EQ(card().voice(5).loop_start, 0x1234u);
}

TEST_F(CardPorts, ByteRegistersTakeTheHighDataPort) {
    select(3, 0x00);
    dos::outp(0x325, 0x18);
    select(3, 0x0C);
    dos::outp(0x325, 0x0F);
    select(3, 0x0D);
    dos::outp(0x325, 0x40);
    select(0, 0x0E);
    dos::outp(0x325, 0xDF);
    EXPECT_EQ(card().voice(3).control, 0x18);
    EXPECT_EQ(card().voice(3).pan, 15);
    EXPECT_EQ(card().voice(3).ramp_control, 0x40);
    EXPECT_EQ(card().active_voices(), 32);
}

TEST_F(CardPorts, MemoryThroughTheDramPortsStaysInsideEightMegabytes) {
    auto poke = [](std::uint32_t a, std::uint8_t v) {
        dos::outp(0x323, 0x43);
        dos::outpw(0x324, static_cast<std::uint16_t>(a));
        dos::outp(0x323, 0x44);
        dos::outp(0x325, static_cast<std::uint8_t>(a >> 16));
        dos::outp(0x327, v);
    };
    auto peek = [](std::uint32_t a) {
        dos::outp(0x323, 0x43);
        dos::outpw(0x324, static_cast<std::uint16_t>(a));
        dos::outp(0x323, 0x44);
        dos::outp(0x325, static_cast<std::uint8_t>(a >> 16));
        return dos::inp(0x327);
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
    dos::outp(0x220, 1);
    EXPECT_TRUE(card().output_enabled());
    dos::outp(0x220, 3);
    EXPECT_FALSE(card().output_enabled());
}

TEST(CardBasePort, ADriverTalkingToAnotherPortReachesNothing) {
    pc::machine().power_on({0x240});
    dos::outp(0x220, 1);
    EXPECT_FALSE(pc::machine().card().output_enabled());
    dos::outp(0x240, 1);
    EXPECT_TRUE(pc::machine().card().output_enabled());
}

} // namespace
