// LEDs and statistics of the 1-gigabit module against the simulated
// controller: the counters the device counted accumulate into the 64-bit
// totals (the registers clear when read), are copied out and cleared; the
// LED modes are set and the LED control register is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fumo_mac_type.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keptxrx.h"
#include "olvi_flash_host.h"
#include "olvi_led_stats.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_stats.h"
#include "sim_host.h"

namespace {

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

std::vector<SimFw1RegisterWrite> WritesSince(size_t Mark)
{
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
    return std::vector<SimFw1RegisterWrite>(log.begin() + static_cast<std::ptrdiff_t>(Mark), log.end());
}
size_t Mark() { return SimFw1RegisterWrites(Device()).size(); }

std::vector<uint64_t> Totals(KEP_ADAPTER_HANDLE Handle)
{
    std::vector<uint64_t> totals(OLVI_STATISTICS_COUNTERS, 0xEEEE);
    EXPECT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(Handle, totals.data(), OLVI_STATISTICS_BYTES));
    return totals;
}

TEST(OlviStatisticsSim, CountersAccumulateCopyAndClear)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q61, ""));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(host.Handle()));

    SimFw1CountStatistic(Device(), 0x4074, 5, false);              // counter 26
    SimFw1CountStatistic(Device(), 0x4088, 0x100000003ull, true);  // counter 30, a pair
    SimFw1CountStatistic(Device(), 0x4118, 9, false);              // counter 72
    std::vector<uint64_t> totals = Totals(host.Handle());
    EXPECT_EQ(5u, totals[26]);
    EXPECT_EQ(0x100000003ull, totals[30]);
    EXPECT_EQ(9u, totals[72]);
    EXPECT_EQ(0u, totals[71]);

    // The registers cleared when read: the next read adds only what was
    // counted since.
    SimFw1CountStatistic(Device(), 0x4074, 2, false);
    SimFw1CountStatistic(Device(), 0x4088, 0xFFFFFFFFull, true);
    totals = Totals(host.Handle());
    EXPECT_EQ(7u, totals[26]);
    EXPECT_EQ(0x200000002ull, totals[30]);
    EXPECT_EQ(9u, totals[72]);

    // A short or missing buffer refuses the copy, the totals still advance.
    SimFw1CountStatistic(Device(), 0x4074, 1, false);
    std::vector<uint8_t> small(OLVI_STATISTICS_BYTES - 1, 0xAB);
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetAdapterStatistics(host.Handle(), small.data(),
                                                                   static_cast<uint32_t>(small.size())));
    EXPECT_EQ(std::vector<uint8_t>(OLVI_STATISTICS_BYTES - 1, 0xAB), small);
    SimFw1CountStatistic(Device(), 0x4074, 1, false);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetAdapterStatistics(host.Handle(), nullptr, OLVI_STATISTICS_BYTES));
    EXPECT_EQ(9u, Totals(host.Handle())[26]);

    // Cleared, every total is 0.
    ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(host.Handle()));
    EXPECT_EQ(std::vector<uint64_t>(OLVI_STATISTICS_COUNTERS, 0), Totals(host.Handle()));
}

TEST(OlviStatisticsSim, TheRegistersReadDependOnTheMacId)
{
    const struct {
        const char *Name;
        uint32_t MacType;
        uint64_t Counter13;   // 0x403C, MAC ids 3..62
        uint64_t Counter64;   // 0x403C again, MAC ids 63 and above
        uint64_t Counter53;   // 0x40FC
        uint64_t Counter66;   // 0x40FC read a second time: 0 after the first read cleared it
    } cases[] = {
        {"MAC id 31", fumo_Q39, 4, 0, 6, 0},
        {"MAC id 64", fumo_Q61, 0, 4, 6, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(c.MacType, ""));
        ASSERT_NO_FATAL_FAILURE(host.Open(0));
        ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(host.Handle()));
        SimFw1CountStatistic(Device(), 0x403C, 4, false);
        SimFw1CountStatistic(Device(), 0x40FC, 6, false);
        const std::vector<uint64_t> totals = Totals(host.Handle());
        EXPECT_EQ(c.Counter13, totals[13]);
        EXPECT_EQ(c.Counter64, totals[64]);
        EXPECT_EQ(c.Counter53, totals[53]);
        EXPECT_EQ(c.Counter66, totals[66]);
    }
}

TEST(OlviLedSim, OnAndOffOfMacId31TouchOnlyBit6OfTheFirstThreeLeds)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q39, "register_write_log = yes\n"));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(host.Handle(), OLVI_REG_LED_CONTROL, 0x8A0E0F81u));
    ASSERT_EQ(KEP_SUCCESS, KepSetAdapterLed(host.Handle(), true));
    EXPECT_EQ(0x8A4E4FC1u, host.Register(OLVI_REG_LED_CONTROL));
    ASSERT_EQ(KEP_SUCCESS, KepSetAdapterLed(host.Handle(), false));
    EXPECT_EQ(0x8A0E0F81u, host.Register(OLVI_REG_LED_CONTROL));
}

TEST(OlviLedSim, BlinkingAllLedsCountsThroughSixteenPatternsAndRestores)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q73, "register_write_log = yes\n"));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(host.Handle(), OLVI_REG_LED_CONTROL, 0x00070605u));
    const size_t mark = Mark();
    // 100 ms and 1 second: three cycles of 16 steps of 100 ms.
    ASSERT_EQ(KEP_SUCCESS, KepBlinkAdapterLedEx(host.Handle(), 1, 100));
    std::vector<SimFw1RegisterWrite> expected;
    for (uint32_t cycle = 0; cycle < 3; cycle++) {
        for (uint32_t n = 0; n < 16; n++) {
            const uint32_t value = 0x0E0E0E0Eu | (n & 1u) | ((n >> 1) & 1u) << 8 | ((n >> 2) & 1u) << 16 |
                                   ((n >> 3) & 1u) << 24;
            expected.push_back({OLVI_REG_LED_CONTROL, value, false});
        }
    }
    expected.push_back({OLVI_REG_LED_CONTROL, 0x00070605u, false});
    EXPECT_EQ(expected, WritesSince(mark));

    // A period of 3,200 ms: steps of 200 ms for at least 64 steps, three
    // cycles again, then the restore.
    const size_t again = Mark();
    ASSERT_EQ(KEP_SUCCESS, KepBlinkAdapterLedEx(host.Handle(), 3, 3200));
    EXPECT_EQ(expected, WritesSince(again));
}

TEST(OlviLedSim, ABlinkOfNoTimeSetsTheLedsUpAndRestoresThem)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q61, "register_write_log = yes\n"));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(host.Handle(), OLVI_REG_LED_CONTROL, 0x00112233u));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepBlinkAdapterLed(host.Handle(), 0, 100));
    EXPECT_EQ(0x00112233u, host.Register(OLVI_REG_LED_CONTROL));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepBlinkAdapterLed(host.Handle(), 2, 0));
    EXPECT_EQ(0x00112233u, host.Register(OLVI_REG_LED_CONTROL));
    // A real blink ends with the register as it was.
    EXPECT_EQ(KEP_SUCCESS, KepBlinkAdapterLed(host.Handle(), 1, 250));
    EXPECT_EQ(0x00112233u, host.Register(OLVI_REG_LED_CONTROL));
}

} // namespace
