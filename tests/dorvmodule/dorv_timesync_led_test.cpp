// The 40-gigabit port's time-sync clock, identification LED, wake-up and
// overheating check through the access layer against the simulated
// firmware, on the virtual clock: the system time running at the rate of
// the increment, the clock period and increment adjustments, time steps,
// the latched time stamps, the port LED switched and blinked (and only
// this port's pins), the copper PHY's LED blink, and the wake-up registers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dorv_led_ops.h"
#include "dorv_module_fixture.h"
#include "dorv_timesync.h"
#include "kepregister.h"
#include "keplink.h"
#include "kepos_time.h"
#include "keptimesync.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw40.h"
#include "sim_host.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kFlags = 0x68001020u;
constexpr uint64_t kNominalIncrement = (1600ull << 30) / 125u;
constexpr uint32_t kLedMode = 0x1F000u;

uint32_t Gpio(uint32_t Pin) { return 0x88100u + 4u * Pin; }

class DorvTimesyncLedTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFlags));
        _KepDorvSetDefaultTimesyncConfiguration(Handle());
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    uint64_t Time()
    {
        uint64_t time = 0;
        EXPECT_EQ(0u, KepReadTimesyncSystemTime(Handle(), &time));
        return time;
    }
    uint64_t Increment() { return static_cast<uint64_t>(Register(0x1E4060) & 0x3F) << 32 | Register(0x1E4040); }
};

TEST_F(DorvTimesyncLedTest, SystemTimeRunsAtTheRateOfTheClockPeriod)
{
    struct Row {
        const char *name;
        uint64_t value;
        uint32_t unit;
        KEP_STATUS status;
        uint64_t nanosecondsPerSecond; // exactly, or within a nanosecond of the increment's rounding
    };
    const Row rows[] = {
        {"nominal", 1600, 1, 0, 1000000000u},
        {"a quarter faster", 2000, 1, 0, 1250000000u},
        {"the same period in the finer unit", 1600000, 0, 0, 1000000000u},
        {"half again the period", 2400, 1, 0, 1500000000u},
        {"beyond half again", 2401, 1, 1, 1000000000u},
        {"below half", 799, 1, 1, 1000000000u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0u, KepSetTimesyncClockIncrement(Handle(), 1600, 1));
        EXPECT_EQ(row.status, KepSetTimesyncClockIncrement(Handle(), row.value, row.unit));
        EXPECT_EQ(row.status == 0 ? (row.value * (row.unit == 0 ? 1u : 1000u) << 30) / 125000u : kNominalIncrement,
                  Increment());
        const uint64_t before = Time();
        KepDelayMilliseconds(1000);
        const uint64_t ran = Time() - before;
        EXPECT_LE(ran, row.nanosecondsPerSecond);
        EXPECT_GE(ran + 1, row.nanosecondsPerSecond);
    }
}

TEST_F(DorvTimesyncLedTest, TimeStepsAndIncrementAdjustments)
{
    // Steps up to 2^31 - 1 go through the adjustment register (bit 31
    // subtracts), larger ones through the time registers, 0 nowhere.
    struct StepRow {
        int64_t delta;
        uint32_t adjustment; // what the adjustment register last took
    };
    const StepRow steps[] = {
        {-5, 0x80000005u},          {5, 0x5u},
        {0, 0x5u},                  {0x7FFFFFFF, 0x7FFFFFFFu},
        {-0x7FFFFFFF, 0xFFFFFFFFu}, {0x80000000ll, 0xFFFFFFFFu},
        {-0x80000000ll, 0xFFFFFFFFu}, {0x123456789ll, 0xFFFFFFFFu},
    };
    for (const StepRow &row : steps) {
        SCOPED_TRACE(row.delta);
        const uint64_t before = Time();
        ASSERT_EQ(0u, KepAdjustTimesyncSystemTime(Handle(), row.delta));
        EXPECT_EQ(before + static_cast<uint64_t>(row.delta), Time());
        EXPECT_EQ(row.adjustment, Register(0x1E4280));
    }

    struct Row {
        uint64_t divisor;
        int64_t amount;
        uint64_t increment;
    };
    const uint64_t ceiling = (2400ull << 30) / 125u;
    const Row rows[] = {
        {0, 1000, kNominalIncrement},                    // no divisor: nothing changes
        {10, 1000, kNominalIncrement + 100},
        {10, -1000, kNominalIncrement - 100},
        {1, 1ll << 40, ceiling},                         // held at half again the nominal
        {1, -(1ll << 40), 0},                            // never below zero
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.amount);
        ASSERT_EQ(0u, KepSetTimesyncClockIncrement(Handle(), 1600, 1));
        ASSERT_EQ(0u, KepAdjustTimesyncFrequency(Handle(), row.divisor, row.amount));
        EXPECT_EQ(row.increment, Increment());
    }
}

TEST_F(DorvTimesyncLedTest, StampsAreReadOnceLatched)
{
    uint64_t stamp = 7;
    EXPECT_EQ(0xC86A2030u, KepReadTxTimestamp(Handle(), &stamp));
    EXPECT_EQ(0u, stamp);
    SetRegister(0x1E41C0, 0x89ABCDEF);
    SetRegister(0x1E41E0, 0x01234567);
    SetRegister(0x1E4220, 0x10);
    ASSERT_EQ(0u, KepReadTxTimestamp(Handle(), &stamp));
    EXPECT_EQ(0x0123456789ABCDEFull, stamp);
    EXPECT_EQ(0xC86A2030u, KepReadTxTimestamp(Handle(), &stamp)); // released by the read

    EXPECT_EQ(0xC86A2030u, KepReadRxTimestamp(Handle(), &stamp));
    for (uint32_t slot : {0u, 2u}) {
        SetRegister(0x850C0 + 32 * slot, 0x1000 + slot);
        SetRegister(0x85040 + 32 * slot, slot);
    }
    SetRegister(0x85140, 0x5);
    ASSERT_EQ(0u, KepReadRxTimestamp(Handle(), &stamp));
    EXPECT_EQ(0x0000000200001002ull, stamp); // the highest latched slot
    EXPECT_EQ(0u, Register(0x85140));         // both released

    // Turning the unit off releases what is latched.
    ASSERT_EQ(0u, _KepDorvSetupTimesyncOffload(Handle(), false, true));
    EXPECT_EQ(0x80000000u, Register(0x1E4200) & 0x80000000u);
    EXPECT_EQ(0x80000000u, Register(0x85020) & 0x80000000u);
    SetRegister(0x1E4220, 0x10);
    SetRegister(0x85140, 0x8);
    ASSERT_EQ(0u, _KepDorvSetupTimesyncOffload(Handle(), false, false));
    EXPECT_EQ(0u, Register(0x1E4200) & 0x80000000u);
    EXPECT_EQ(0u, Register(0x85020) & 0x80000000u);
    EXPECT_EQ(0u, Register(0x1E4220) & 0x10);
    EXPECT_EQ(0u, Register(0x85140));
}

TEST_F(DorvTimesyncLedTest, PortLedSwitchedAndBlinkedOnTheVirtualClock)
{
    const uint32_t own = SIM_FW40_LED_FIRST_PIN + Hw()->port;
    const uint32_t other = SIM_FW40_LED_FIRST_PIN + (Hw()->port + 1) % 4;
    const uint32_t before[] = {Register(Gpio(other)), Register(Gpio(SIM_FW40_LED_UNASSIGNED_PIN))};
    ASSERT_EQ(0u, KepSetAdapterLed(Handle(), true));
    EXPECT_EQ(kLedMode, Register(Gpio(own)) & kLedMode);
    ASSERT_EQ(0u, KepSetAdapterLed(Handle(), false));
    EXPECT_EQ(0u, Register(Gpio(own)) & kLedMode);

    struct Row {
        uint32_t seconds, periodMs;
        std::vector<std::pair<uint64_t, uint32_t>> changes; // ms after the start, LED mode
    };
    const Row rows[] = {
        {2, 500, {{0, 0x1F}, {500, 0}, {1000, 0x1F}, {1500, 0}, {2000, 0x1F}, {2000, 0}}},
        // Left on by the last toggle: only the saved (off) value comes back.
        {1, 400, {{0, 0x1F}, {400, 0}, {800, 0x1F}, {1200, 0}}},
        // No time asked for: only on, then the saved (off) value back.
        {0, 500, {{0, 0x1F}, {0, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.seconds);
        SetRegister(Gpio(own), Register(Gpio(own)) | 0xC00u); // blink and inversion set
        const size_t first = SimFw40LedChanges(Device()).size();
        const uint64_t start = SimClockNow() / 1000u;
        ASSERT_EQ(0u, KepBlinkAdapterLed(Handle(), row.seconds, row.periodMs));
        const std::vector<SimFw40LedChange> all = SimFw40LedChanges(Device());
        std::vector<std::pair<uint64_t, uint32_t>> changes;
        for (size_t i = first; i < all.size(); i++) {
            EXPECT_EQ(own, all[i].pin);
            changes.emplace_back((all[i].atUs - start) / 1000u, all[i].mode);
        }
        EXPECT_EQ(row.changes, changes);
        EXPECT_EQ(0xC00u, Register(Gpio(own)) & 0xC00u); // the saved controls back
    }
    EXPECT_EQ(before[0], Register(Gpio(other)));
    EXPECT_EQ(before[1], Register(Gpio(SIM_FW40_LED_UNASSIGNED_PIN)));
}

TEST_F(DorvTimesyncLedTest, WakeUpRegistersAndTheOverheatingCheck)
{
    struct Row {
        uint32_t filter, selection;
    };
    for (const Row &row : {Row{2, 2}, Row{0xF00FF, 11}, Row{7, 1}}) {
        SCOPED_TRACE(row.filter);
        ASSERT_EQ(0u, KepSetWakeUpFilters(Handle(), row.filter));
        EXPECT_EQ(1u, Register(0xB8080) & 1u);
        EXPECT_EQ(0x20u, Register(0x6B200) & 0x20u);
        EXPECT_EQ(1u, Register(0x6C800) & 1u);
        EXPECT_EQ(row.selection, Register(0x6B400));
    }
    struct StatusRow {
        uint32_t device, before, after;
    };
    const StatusRow statuses[] = {{0x7, 0x80, 0x83}, {0x5, 0, 1}, {0x6, 0, 2}, {0x3, 0x80, 0x80}};
    for (const StatusRow &row : statuses) {
        SCOPED_TRACE(row.device);
        (void)SimDeviceStoreRegister(Device(), 0x6B600, row.device);
        uint32_t status = row.before;
        ASSERT_EQ(0u, KepGetWakeUpStatus(Handle(), &status));
        EXPECT_EQ(row.after, status);
        ASSERT_EQ(0u, KepClearWakeUpStatus(Handle()));
        EXPECT_EQ(0u, Register(0x6B600));
    }
    bool overheated = false;
    EXPECT_EQ(0xC86A2014u, KepCheckOverheating(Handle(), &overheated));
}

class DorvPhyLedTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x1586; }
    std::string AdapterLines() const override { return "external_phy = mdio\nphy_registers = 30.0xC431=0x0040\n"; }
};

TEST_F(DorvPhyLedTest, CopperBoardsBlinkThePhysLinkLed)
{
    ASSERT_EQ(0u, Open(kFlags));
    SimPhy *phy = SimPhyOf(SimHostCurrent().adapters.at(0));
    ASSERT_NE(nullptr, phy);
    const size_t ledChanges = SimFw40LedChanges(SimDeviceOf(SimHostCurrent().adapters.at(0))).size();
    const uint64_t before = NowMs();
    ASSERT_EQ(0u, KepBlinkAdapterLed(Handle(), 1, 250));
    EXPECT_EQ(1000u, NowMs() - before);
    EXPECT_EQ(0x0040u, SimPhyStored(phy, 30, 0xC431)); // the LED in use, as it was
    EXPECT_EQ(ledChanges, SimFw40LedChanges(SimDeviceOf(SimHostCurrent().adapters.at(0))).size());
}
} // namespace
