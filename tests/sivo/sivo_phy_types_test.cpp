// The 100-gigabit PHY-type speed rules, the link-speed table and the
// wrapping register counters.
#include <gtest/gtest.h>

#include "sivo_counters.h"
#include "sivo_fake_csr.h"
#include "sivo_phy_types.h"

namespace {

TEST(SivoPhyTypes, SpeedOfOnePhyType)
{
    struct Case {
        uint64_t Low, High;
        uint16_t Speed;
    } cases[] = {
        {0x3, 0, SIVO_AQ_LINK_SPEED_UNKNOWN}, // two 100 Mb/s types
        {0x1, 0, SIVO_AQ_LINK_SPEED_100MB},
        {1ull << 2, 0, SIVO_AQ_LINK_SPEED_1000MB},
        {1ull << 18, 0, SIVO_AQ_LINK_SPEED_10GB},
        {1ull << 19, 0, SIVO_AQ_LINK_SPEED_25GB},
        {1ull << 35, 0, SIVO_AQ_LINK_SPEED_40GB},
        {1ull << 50, 0, SIVO_AQ_LINK_SPEED_50GB},
        {1ull << 63, 0, SIVO_AQ_LINK_SPEED_100GB},
        {0, 1ull << 4, SIVO_AQ_LINK_SPEED_100GB},
        {0, 1ull << 5, SIVO_AQ_LINK_SPEED_200GB},
        {0, 1ull << 15, SIVO_AQ_LINK_SPEED_UNKNOWN},
        {1, 1, SIVO_AQ_LINK_SPEED_UNKNOWN},
        {0, 0, SIVO_AQ_LINK_SPEED_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Low << "/" << c.High);
        EXPECT_EQ(c.Speed, sivo_phy_type_to_link_speed(c.Low, c.High));
    }
    uint64_t low = 0, high = 0;
    sivo_phy_types_for_speeds(SIVO_AQ_LINK_SPEED_25GB | SIVO_AQ_LINK_SPEED_200GB, &low, &high);
    EXPECT_EQ(0x3FF80000ull, low);   // bits 19-29
    EXPECT_EQ(0x7FE0ull, high);      // bits 5-14
    EXPECT_EQ(10u, sivo_link_speed_mbps(0));
    EXPECT_EQ(100000u, sivo_link_speed_mbps(10));
    EXPECT_EQ(200000u, sivo_link_speed_mbps(11));
    EXPECT_EQ(0u, sivo_link_speed_mbps(12));
}

TEST(SivoCounters, FortyBitCounterWrapsOnce)
{
    FakeCsrDevice fw;
    constexpr uint32_t kReg = 0x300000;
    uint64_t prev = 0, total = 0;
    fw.SetReg(kReg, 0xFFFFFFF0u);
    fw.SetReg(kReg + 4, 0xAB0000FFu); // bits above 40 are dropped
    EXPECT_EQ(0xFFFFFFFFF0ull, sivo_counter_delta40(fw.Hw(), kReg, false, &prev, &total));
    EXPECT_EQ(0u, total);
    fw.SetReg(kReg, 0x10);
    fw.SetReg(kReg + 4, 0);
    EXPECT_EQ(0x10ull, sivo_counter_delta40(fw.Hw(), kReg, true, &prev, &total));
    EXPECT_EQ(0x20ull, total);
    fw.SetReg(kReg, 0x5);
    prev = 0xFFFFFFFF;
    total = 0;
    (void)sivo_counter_delta32(fw.Hw(), kReg, true, &prev, &total);
    EXPECT_EQ(6ull, total);
}

TEST(SivoCounters, FirmwareStateBits)
{
    FakeCsrDevice fw;
    const uint32_t values[] = {0, 1, 2, 4, 6, 8};
    const uint32_t states[] = {0, 1, 2, 3, 2, 0};
    for (uint32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(values[i]);
        fw.SetReg(0xB6134, values[i]);
        EXPECT_EQ(states[i], sivo_get_reg_b6134_state(fw.Hw()));
    }
}

} // namespace
