// Placeholders for every pattern and instrument number.
#include <gtest/gtest.h>

#include <set>

#include "support/fresh_machine.h"

namespace {

using namespace korvan;

using InstrumentTable = testing_support::FreshMachine;

TEST_F(InstrumentTable, EveryNumberGetsItsOwnPlaceholder) {
    Init_Instruments();
    EXPECT_EQ(memory.used(), 256u * 64 + 128u * 278);
    std::set<const void*> buffers;
    for (const patterns& p : patts) {
        EXPECT_EQ(p.number_of_rows, 1);
        EXPECT_EQ(p.packed_size, 0);
        EXPECT_EQ(p.pattern_header_length, 0u);
        buffers.insert(p.packed_data);
    }
    for (const instruments& in : insts) {
        EXPECT_STREQ(in.inst_name, "empty");
        EXPECT_EQ(in.num_samples, 0);
        EXPECT_EQ(in.inst_size, 0u);
        for (const sample_header* s : in.sheader) EXPECT_EQ(s, nullptr);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.iheader);
        for (std::size_t i = 0; i < 212; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
        buffers.insert(in.iheader);
    }
    buffers.erase(nullptr);
    EXPECT_EQ(buffers.size(), 384u);
}

} // namespace
