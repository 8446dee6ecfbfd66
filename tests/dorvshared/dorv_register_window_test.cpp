// The mapped register window of a simulated 40-gigabit adapter: a kernel
// copy into it writes the adapter's registers (a dword where one fits,
// bytes elsewhere), as a doorbell written through the window does.
#include <gtest/gtest.h>

#include <cstdint>

#include "dorv_sim_adapter.h"
#include "kepmemoryaccess.h"

namespace {

constexpr uint32_t kScratch = 0x00088100; // a register the adapter only stores

TEST(DorvRegisterWindow, ACopyIntoTheMappedWindowWritesTheRegisters)
{
    DorvSimAdapter adapter;
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    uint8_t *base = adapter.Family().Record()->MappedRegisterBase;
    ASSERT_NE(nullptr, base);
    const uint8_t dwords[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(base + kScratch, KepUtoKMemcpy(base + kScratch, dwords, sizeof dwords));
    EXPECT_EQ(0x44332211u, adapter.Register(kScratch));
    EXPECT_EQ(0x88776655u, adapter.Register(kScratch + 4));
    // Two bytes at an odd offset merge into the dword there.
    const uint8_t bytes[2] = {0xAB, 0xCD};
    EXPECT_NE(nullptr, KepUtoKMemcpy(base + kScratch + 1, bytes, sizeof bytes));
    EXPECT_EQ(0x44CDAB11u, adapter.Register(kScratch));
}

} // namespace
