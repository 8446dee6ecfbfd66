// Time synchronization of the 1-gigabit module against the simulated 1588
// clock: the clock runs on the virtual clock at the rate the increment set-up
// gives, offsets and rate changes move it, PTP frames leave stamps that read
// back once, the stamp check, the SDP clock output's target time, and the
// register words the adjustments write.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fumo_mac_type.h"
#include "kepos_time.h"
#include "keptimesync.h"
#include "olvi_flash_host.h"
#include "olvi_timesync.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_timesync.h"
#include "sim_host.h"

namespace {

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

// The register writes the device took from the mark on.
std::vector<SimFw1RegisterWrite> WritesSince(size_t Mark)
{
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
    return std::vector<SimFw1RegisterWrite>(log.begin() + static_cast<std::ptrdiff_t>(Mark), log.end());
}
size_t Mark() { return SimFw1RegisterWrites(Device()).size(); }

class OlviTimesyncSim : public ::testing::Test {
protected:
    void Open(uint32_t MacType)
    {
        ASSERT_NO_FATAL_FAILURE(m_host.Make(MacType, "register_write_log = yes\n"));
        ASSERT_NO_FATAL_FAILURE(m_host.Open(0));
        _KepOlviResetTimesyncCheckCounter();
    }
    KEP_ADAPTER_HANDLE Handle() const { return m_host.Handle(); }
    uint64_t Time() const
    {
        uint64_t time = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(Handle(), &time));
        return time;
    }
    OlviFlashHost m_host;
};

TEST_F(OlviTimesyncSim, TheClockRunsAtTheRateOfItsIncrementAndMovesByOffsets)
{
    const struct {
        const char *Name;
        uint32_t MacType;
        uint64_t UnitsPerMs;     // after the default increment set-up
        uint32_t Increment;      // what the set-up wrote
    } cases[] = {
        // 16,000,000 every 16 ns period.
        {"MAC id 64", fumo_Q61, 1000000000000ull, 16000000u | OLVI_TS_INCREMENT_PERIOD},
        // Nanoseconds with no rate correction.
        {"MAC id 66", fumo_Q64, 1000000ull, 0u},
        {"MAC id 72", fumo_Q71, 1000000ull, 0u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), true, true));
        EXPECT_EQ(c.Increment, m_host.Register(OLVI_TS_INCREMENT));

        const uint64_t before = Time();
        KepDelayMilliseconds(1);
        const uint64_t after = Time();
        // The register accesses between the two reads take a little of the virtual clock.
        EXPECT_NEAR(static_cast<double>(c.UnitsPerMs), static_cast<double>(after - before),
                    static_cast<double>(c.UnitsPerMs / 100000));

        // An offset forward and one back land where the clock was, plus them.
        ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncSystemTime(Handle(), 5000));
        EXPECT_EQ(after + 5000, Time());
        ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncSystemTime(Handle(), -1200));
        EXPECT_EQ(after + 3800, Time());
        EXPECT_EQ(after + 3800, SimFw1SystemTime(Device()));
        m_host.Close();
    }
}

TEST_F(OlviTimesyncSim, AFasterRateMakesTheNanosecondClockGainTime)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q64));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), true, true));
    // 1 ns gained per 1,000 ns: (1 << 35) / 1000 per 8 ... in 2^-32 ns units
    // per nanosecond the correction is 2^32 / 1000 after the division by 8.
    ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncFrequency(Handle(), 8000, 1));
    const uint32_t increment = m_host.Register(OLVI_TS_INCREMENT);
    EXPECT_EQ(static_cast<uint32_t>((1ull << 35) / 8000), increment);
    const uint64_t before = Time();
    KepDelayMilliseconds(1);
    const uint64_t gained = Time() - before - 1000000ull;
    EXPECT_NEAR(static_cast<double>(static_cast<uint64_t>(increment) * 1000000ull >> 32), static_cast<double>(gained), 3);
    // A slower rate is a negative magnitude and loses time.
    ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncFrequency(Handle(), 8000, -2));
    EXPECT_EQ(OLVI_TS_NEGATIVE | increment, m_host.Register(OLVI_TS_INCREMENT));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepAdjustTimesyncFrequency(Handle(), 0, 5));
}

TEST_F(OlviTimesyncSim, AdjustmentsWriteTheWordsOfEachForm)
{
    const struct {
        const char *Name;
        uint32_t MacType;
        int64_t Offset;
        std::vector<SimFw1RegisterWrite> Writes;
    } cases[] = {
        {"MAC id 64, -1", fumo_Q61, -1, {{OLVI_TS_ADJUST_LOW, 1, false}, {OLVI_TS_ADJUST_HIGH, 0x80000000u, false}}},
        {"MAC id 66, 2^33 + 7", fumo_Q64, (1ll << 33) + 7, {{OLVI_TS_ADJUST_LOW, 7, false}, {OLVI_TS_ADJUST_HIGH, 2, false}}},
        {"MAC id 70, -1", fumo_Q70, -1, {{OLVI_TS_ADJUST_LOW, 0x80000001u, false}}},
        {"MAC id 70, 0", fumo_Q70, 0, {}},
        {"MAC id 72, 999,999,900", fumo_Q71, 999999900, {{OLVI_TS_ADJUST_LOW, 999999900u, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        const size_t mark = Mark();
        ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncSystemTime(Handle(), c.Offset));
        EXPECT_EQ(c.Writes, WritesSince(mark));
        m_host.Close();
    }
}

TEST_F(OlviTimesyncSim, AnAdjustmentAboveTheStepLimitSetsTheTimeOnTheIntegratedNvmMacs)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q71));
    const uint64_t start = SimFw1SystemTime(Device());
    const size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncSystemTime(Handle(), 999999901));
    const std::vector<SimFw1RegisterWrite> writes = WritesSince(mark);
    ASSERT_EQ(4u, writes.size());
    EXPECT_EQ(OLVI_TS_AUX_CONTROL, writes[0].offset);
    EXPECT_NE(0u, writes[0].value & OLVI_TS_AUX_HOLD);
    EXPECT_EQ(OLVI_TS_SYSTIM_LOW, writes[1].offset);
    EXPECT_EQ(OLVI_TS_SYSTIM_HIGH, writes[2].offset);
    EXPECT_EQ(OLVI_TS_AUX_CONTROL, writes[3].offset);
    EXPECT_EQ(0u, writes[3].value & OLVI_TS_AUX_HOLD);
    EXPECT_EQ(start + 999999901ull, SimFw1SystemTime(Device()));
}

TEST_F(OlviTimesyncSim, TheQ64RateStaysInsideTheIncrementField)
{
    const struct {
        const char *Name;
        uint32_t Start;
        uint64_t Interval;
        int64_t Offset;
        uint32_t Written;
    } cases[] = {
        {"to 0 or below", 0x1000010u, 1, -2, OLVI_TS_INCREMENT_PERIOD | 1u},
        {"above 0xFFFFFF", 0x1800000u, 1, 1, OLVI_TS_INCREMENT_PERIOD | OLVI_TS_INCREMENT_VALUE},
        {"a tenth faster", 0x1000064u, 10, 1, OLVI_TS_INCREMENT_PERIOD | 110u},
        {"a tenth slower", 0x1000064u, 10, -1, OLVI_TS_INCREMENT_PERIOD | 90u},
    };
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle(), OLVI_TS_INCREMENT, c.Start));
        ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncFrequency(Handle(), c.Interval, c.Offset));
        EXPECT_EQ(c.Written, m_host.Register(OLVI_TS_INCREMENT));
    }
    // A zero interval changes nothing.
    ASSERT_EQ(KEP_SUCCESS, KepAdjustTimesyncFrequency(Handle(), 0, 5));
    EXPECT_EQ(OLVI_TS_INCREMENT_PERIOD | 90u, m_host.Register(OLVI_TS_INCREMENT));
}

TEST_F(OlviTimesyncSim, PtpFramesLeaveStampsThatReadBackOnce)
{
    for (uint32_t macType : {fumo_Q61, fumo_Q64}) {
        SCOPED_TRACE(macType);
        ASSERT_NO_FATAL_FAILURE(Open(macType));
        uint64_t stamp = 7;
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(Handle(), &stamp));
        EXPECT_EQ(0u, stamp);
        // Stamping off: a frame leaves nothing.
        SimFw1LatchTimestamps(Device(), true, true, 0x1234);
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadRxTimestamp(Handle(), &stamp));

        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), true, true));
        KepDelayMilliseconds(2);
        const uint64_t sent = SimFw1SystemTime(Device());
        SimFw1LatchTimestamps(Device(), true, true, 0x1234);
        KepDelayMilliseconds(1);
        uint16_t sequence = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadRxTimestampSequenceId(Handle(), &sequence));
        EXPECT_EQ(0x1234u, sequence);
        EXPECT_EQ(KEP_SUCCESS, KepReadTxTimestamp(Handle(), &stamp));
        EXPECT_EQ(sent, stamp);
        EXPECT_EQ(KEP_SUCCESS, KepReadRxTimestamp(Handle(), &stamp));
        EXPECT_EQ(sent, stamp);
        // Read once, the stamps are gone.
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(Handle(), &stamp));
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepClearRxTimestamp(Handle()));
        EXPECT_EQ(KEP_STATUS_REGISTER_TEST_FAILED, KepCheckTimesyncTimestamps(Handle()));
        // The check takes both stamps of the next frame.
        SimFw1LatchTimestamps(Device(), true, true, 0x1235);
        EXPECT_EQ(KEP_SUCCESS, KepCheckTimesyncTimestamps(Handle()));
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepClearTxTimestamp(Handle()));

        // Switched off, a frame leaves nothing again.
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), false, false));
        SimFw1LatchTimestamps(Device(), true, true, 1);
        EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepClearTxTimestamp(Handle()));
        m_host.Close();
    }
}

TEST_F(OlviTimesyncSim, TheStampCheckToleratesAMissingTransmitStampOnSerdes99Times)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), true, true));
    KepDelayMilliseconds(1);
    // A receive stamp only, on copper: no tolerance.
    SimFw1LatchTimestamps(Device(), false, true, 1);
    EXPECT_EQ(KEP_STATUS_REGISTER_TEST_FAILED, KepCheckTimesyncTimestamps(Handle()));
    // On SerDes the receive stamp stays valid (the check does not read its
    // high word before the transmit side) and the misses are counted.
    m_host.Record()->FunctionTable.GetMediaType = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 3u; };
    SimFw1LatchTimestamps(Device(), false, true, 2);
    for (uint32_t i = 1; i < OLVI_TS_CHECK_TOLERANCE; i++) {
        SCOPED_TRACE(i);
        SimFw1LatchTimestamps(Device(), false, true, 2);
        ASSERT_EQ(KEP_SUCCESS, KepCheckTimesyncTimestamps(Handle()));
    }
    SimFw1LatchTimestamps(Device(), false, true, 2);
    EXPECT_EQ(KEP_STATUS_REGISTER_TEST_FAILED, KepCheckTimesyncTimestamps(Handle()));
    // Both stamps: a pass that starts the count again.
    SimFw1LatchTimestamps(Device(), true, true, 3);
    EXPECT_EQ(KEP_SUCCESS, KepCheckTimesyncTimestamps(Handle()));
}

TEST_F(OlviTimesyncSim, TheSdpOutputArmsTheNextPeriodAndTogglesThePin)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q64));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTimesync(Handle(), true, true));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepRefreshSdpClockOutput(Handle()));
    constexpr uint64_t kPeriod = 1000000;   // 1 ms of nanoseconds
    m_host.Record()->ApiState.Timesync.SdpOutputPeriod.Value = kPeriod;

    // Time 0.5 ms, pin low: the next edge (period 1, odd) waits for a high
    // pin, so nothing is armed; at 1.5 ms the edge at 2 ms (even) is armed.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetTimesyncSystemTime(Handle(), kPeriod / 2));
    ASSERT_EQ(KEP_SUCCESS, KepRefreshSdpClockOutput(Handle()));
    EXPECT_EQ(0u, m_host.Register(OLVI_TS_AUX_CONTROL) & OLVI_TS_AUX_ARM_TARGET0);
    KepDelayMilliseconds(1);
    ASSERT_EQ(KEP_SUCCESS, KepRefreshSdpClockOutput(Handle()));
    EXPECT_EQ(OLVI_TS_AUX_ARM_TARGET0, m_host.Register(OLVI_TS_AUX_CONTROL) & OLVI_TS_AUX_ARM_TARGET0);
    EXPECT_EQ(2 * kPeriod, m_host.Register(OLVI_TS_TARGET0_LOW));

    // Within a period of the target, a refresh leaves it armed as it is.
    const size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, KepRefreshSdpClockOutput(Handle()));
    EXPECT_TRUE(WritesSince(mark).empty());

    // The target passes: the pin goes high and the arm bit clears; the next
    // refresh arms the odd edge at 3 ms.
    KepDelayMilliseconds(1);
    EXPECT_NE(0u, m_host.Register(OLVI_TS_DEVICE_CONTROL) & OLVI_TS_SDP_PIN_LEVEL);
    EXPECT_EQ(0u, m_host.Register(OLVI_TS_AUX_CONTROL) & OLVI_TS_AUX_ARM_TARGET0);
    ASSERT_EQ(KEP_SUCCESS, KepRefreshSdpClockOutput(Handle()));
    EXPECT_EQ(3 * kPeriod, m_host.Register(OLVI_TS_TARGET0_LOW));
}

TEST_F(OlviTimesyncSim, TheSwitchWritesTheIncrementAndFiltersOfEachMac)
{
    const struct {
        const char *Name;
        uint32_t MacType;
        KEP_STATUS Status;
        std::vector<SimFw1RegisterWrite> Writes;
    } cases[] = {
        {"MAC id 63 has none", fumo_Q60, KEP_STATUS_FEATURE_NOT_SUPPORTED, {}},
        {"MAC id 64",
         fumo_Q61,
         KEP_SUCCESS,
         {{OLVI_TS_TX_CONTROL, 0x10, false},
          {OLVI_TS_RX_CONTROL, 0x10, false},
          {OLVI_TS_INCREMENT, 16000000u | OLVI_TS_INCREMENT_PERIOD, false},
          {OLVI_TS_SDP_CONTROL, 0, false},
          {OLVI_TS_TARGET0_LOW, 0, false},
          {OLVI_TS_TARGET0_HIGH, 0, false},
          {OLVI_TS_AUX_CONTROL, 0, false},
          {OLVI_TS_ETHERTYPE_FILTER3, 0xC40088F7u, false},
          {OLVI_TS_PTP_QUEUE_CONTROL, 0x100, false}}},
        {"MAC id 70",
         fumo_Q70,
         KEP_SUCCESS,
         {{OLVI_TS_TX_CONTROL, 0x10, false},
          {OLVI_TS_RX_CONTROL, 0x10, false},
          {OLVI_TS_INCREMENT, 0, false},
          {OLVI_TS_SDP_CONTROL, 0, false},
          {OLVI_TS_TARGET0_LOW, 0, false},
          {OLVI_TS_TARGET0_HIGH, 0, false},
          {OLVI_TS_AUX_CONTROL, 0, false},
          {OLVI_TS_ETHERTYPE_FILTER3, 0xC40088F7u, false},
          {OLVI_TS_PTP_QUEUE_CONTROL, 0x100, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        const size_t mark = Mark();
        EXPECT_EQ(c.Status, _KepOlviSetupTimesync(Handle(), true, true));
        EXPECT_EQ(c.Writes, WritesSince(mark));
        m_host.Close();
    }
}

} // namespace
