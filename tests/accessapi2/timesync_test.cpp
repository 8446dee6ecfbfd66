#include <gtest/gtest.h>

#include <limits>

#include "api2_support.h"
#include "kepadapter.h"
#include "keptimesync.h"

namespace {
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
} // namespace

TEST(TimeArithmetic, FrequencyToPeriodFindsTheFirstExactOrFinestUnit)
{
    struct Case {
        uint64_t Frequency;
        int32_t Exponent;
        KEP_STATUS Status;
        uint64_t Value;
        uint32_t PeriodExponent;
    } cases[] = {
        {1, 0, 0, 1000, 1},
        {3, 1, 0, 333333333, 0},          // truncated at the finest unit
        {4, 0, 0, 250, 1},
        {8, 2, 0, 125, 3},
        {16, 1, 0, 62500, 1},             // exact one unit finer
        {7, -1, 0, 142, 0},               // already at the finest unit
        {0, 2, 1, 0, 3},                  // no frequency
        {3, -2, 1, 0, 0},                 // the period exponent would be negative
        {3, 6, 0, 333333333333333333ull, 2}, // a finer numerator would not fit in 64 bits
        {kMax, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        KEP_TIME_QUANTITY period = {99, 99};
        EXPECT_EQ(c.Status, KepFrequencyToPeriod(c.Frequency, c.Exponent, &period)) << c.Frequency << "," << c.Exponent;
        EXPECT_EQ(c.Value, period.Value) << c.Frequency << "," << c.Exponent;
        EXPECT_EQ(c.PeriodExponent, period.Exponent) << c.Frequency << "," << c.Exponent;
    }
    EXPECT_EQ(1u, KepFrequencyToPeriod(1, 0, nullptr));
}

TEST(TimeArithmetic, NormalizeRewritesTheCoarserQuantity)
{
    KEP_TIME_QUANTITY a = {16, 2}, b = {5, 0};
    ASSERT_EQ(0u, KepNormalizeTimeUnits(&a, &b));
    EXPECT_EQ(16000000u, a.Value);
    EXPECT_EQ(0u, a.Exponent);
    EXPECT_EQ(5u, b.Value);

    KEP_TIME_QUANTITY c = {5, 1}, d = {7, 3};
    ASSERT_EQ(0u, KepNormalizeTimeUnits(&c, &d));
    EXPECT_EQ(7000000u, d.Value);
    EXPECT_EQ(1u, d.Exponent);

    KEP_TIME_QUANTITY e = {9, 2}, f = {4, 2};
    ASSERT_EQ(0u, KepNormalizeTimeUnits(&e, &f));
    EXPECT_EQ(9u, e.Value);
    EXPECT_EQ(4u, f.Value);

    // 20 x 1000^7 does not fit: both stay as they were.
    KEP_TIME_QUANTITY g = {20, 7}, h = {1, 0};
    EXPECT_EQ(1u, KepNormalizeTimeUnits(&g, &h));
    EXPECT_EQ(20u, g.Value);
    EXPECT_EQ(7u, g.Exponent);
    KEP_TIME_QUANTITY edge = {18446744073ull, 3}, fine = {1, 0}; // just below 2^64 / 1000^3
    EXPECT_EQ(0u, KepNormalizeTimeUnits(&edge, &fine));
    EXPECT_EQ(18446744073000000000ull, edge.Value);
    EXPECT_EQ(1u, KepNormalizeTimeUnits(nullptr, &h));
}

TEST(TimeArithmetic, DivideTruncatesAndSaturates)
{
    struct Case {
        uint64_t Base;
        uint32_t BaseExponent;
        uint64_t Value;
        uint32_t ValueExponent;
        uint64_t Quotient;
    } cases[] = {
        {8, 0, 1, 1, 125},
        {0, 0, 1, 1, 0},
        {2, 1, 5999, 0, 2},            // 5999 -> 5 at the coarser unit, then 5 / 2
        {3, 2, 10000, 0, 0},
        {1000, 0, 1ull << 62, 1, 1ull << 62}, // the intermediate exceeds 64 bits, the quotient does not
        {1, 0, kMax, 1, kMax},         // does not fit: saturated
        {1, 0, 1, 30, kMax},
        {7, 3, 7, 3, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Quotient, KepDivideTimeValues(c.Base, c.BaseExponent, c.Value, c.ValueExponent))
            << c.Base << "/" << c.Value;
    }
}

TEST(SdpClockOutput, StoresTheHalfPeriodInClockTicks)
{
    DebugCapture capture(0x100000);
    TestAdapter adapter;
    EXPECT_EQ(1u, KepSetSdpClockOutput(UnregisteredHandle(), 1, 0, 1));
    ASSERT_EQ(0u, KepSetTimesyncClockPeriod(adapter.Handle(), 8, 0));
    ASSERT_EQ(0u, KepSetSdpClockOutput(adapter.Handle(), 1, 0, 3));
    KEP_TIMESYNC_CONFIGURATION config = {};
    ASSERT_EQ(0u, KepGetTimesyncConfiguration(adapter.Handle(), &config));
    EXPECT_EQ(62500u, config.SdpHalfPeriodDelay); // {1000, 1} = 1 000 000 units of 8 per tick, halved
    EXPECT_EQ(3u, config.SdpPinValue);
    EXPECT_EQ(1000000u, config.SdpOutputPeriod.Value);
    EXPECT_EQ(0u, config.SdpOutputPeriod.Exponent);
    EXPECT_EQ(8u, config.ClockPeriod.Value); // the clock period itself is not rewritten

    // A period shorter than one tick clears the pin value and the delay.
    ASSERT_EQ(0u, KepSetTimesyncClockPeriod(adapter.Handle(), 2, 2));
    EXPECT_EQ(0u, KepSetSdpClockOutput(adapter.Handle(), 1, 1, 3)); // {1000, 2} against {2, 2}: 250 ticks
    ASSERT_EQ(0u, KepSetTimesyncClockPeriod(adapter.Handle(), 2000000, 1));
    EXPECT_EQ(1u, KepSetSdpClockOutput(adapter.Handle(), 1, 1, 3)); // {1000, 2} = {1000000, 1} < tick
    ASSERT_EQ(0u, KepGetTimesyncConfiguration(adapter.Handle(), &config));
    EXPECT_EQ(0u, config.SdpPinValue);
    EXPECT_EQ(0u, config.SdpHalfPeriodDelay);
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Sdp Delay = 0\n"));
    EXPECT_NE(std::string::npos, text.find("Sdp Delay = 62500\n"));
}

TEST(SdpClockOutput, ConfigurationRecordAccessors)
{
    TestAdapter adapter;
    KEP_TIMESYNC_CONFIGURATION config = {};
    config.Mode = 1;
    config.ClockPeriod = {1600, 0};
    EXPECT_EQ(1u, KepSetTimesyncConfiguration(UnregisteredHandle(), &config));
    EXPECT_EQ(1u, KepSetTimesyncConfiguration(adapter.Handle(), nullptr));
    ASSERT_EQ(0u, KepSetTimesyncConfiguration(adapter.Handle(), &config));
    uint32_t mode = 0;
    ASSERT_EQ(0u, KepGetTimesyncMode(adapter.Handle(), &mode));
    EXPECT_EQ(1u, mode);
    EXPECT_EQ(0u, KepSetTimesyncMode(adapter.Handle(), 2));
    EXPECT_EQ(1u, KepSetTimesyncMode(UnregisteredHandle(), 2));
    EXPECT_EQ(1u, KepGetTimesyncMode(adapter.Handle(), nullptr));
    KEP_TIME_QUANTITY period = {};
    ASSERT_EQ(0u, KepGetTimesyncClockPeriod(adapter.Handle(), &period));
    EXPECT_EQ(1600u, period.Value);
    EXPECT_EQ(1u, KepGetTimesyncClockPeriod(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepSetTimesyncClockPeriod(UnregisteredHandle(), 1, 0));
    KEP_TIMESYNC_CONFIGURATION back = {};
    ASSERT_EQ(0u, KepGetTimesyncConfiguration(adapter.Handle(), &back));
    EXPECT_EQ(2u, back.Mode);
    EXPECT_EQ(1u, KepGetTimesyncConfiguration(adapter.Handle(), nullptr));

    uint64_t stamp = 0;
    EXPECT_EQ(1u, KepReadTxTimestamp(UnregisteredHandle(), &stamp));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadTxTimestamp(adapter.Handle(), &stamp));
    adapter.Table().ReadTxTimestamp = [](KEP_ADAPTER_HANDLE, uint64_t *) -> KEP_STATUS {
        return KEP_STATUS_NO_TIMESTAMP;
    };
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(adapter.Handle(), &stamp));
}
