// The IEEE 1588 engines across the cable between the olvi port (the
// primary) and the tesk port (the secondary), one thread playing both ends:
// the primary's passes run whenever the secondary waits. The two emulated
// clocks are set a known offset apart; the secondary measures it from the
// four time stamps of each exchange and shifts its clock onto the
// primary's. A primary that never gets a transmit stamp sends eleven Syncs
// per interval and no Follow_Up, and the secondary's clock stays apart.
// The time-to-link test on both ports measures the link coming back after
// its reset, and answers 0xFFFFFFFF when the cable is out, after the link
// poll's 20 seconds of the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "broxeng_timesync.h"
#include "broxfeatures.h"
#include "debug_capture.h"
#include "diag_sim_fixture.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "keptimesync.h"
#include "kepos_time.h"
#include "sim_control.h"
#include "sim_fw_cable.h"

namespace {

constexpr uint32_t kTimesyncOffload = 0x10000u;
// The primary's clock, and the secondary's set this far ahead of it.
constexpr uint64_t kPrimaryStart = 1000000000000ull;
constexpr int64_t kOffset = 5000000000ll;
// The 10-gigabit clock counts in whole microseconds: its stamps are that
// far from the 1-gigabit ones at most.
constexpr int64_t kTolerance = 2000;
constexpr uint32_t kSamples = 4;
// Milliseconds of the test: the secondary's callback runs every millisecond.
constexpr uint32_t kRunMilliseconds = 60;

BROX_TIMESYNC_PARAMETERS TimesyncParameters(uint32_t Mode)
{
    BROX_TIMESYNC_PARAMETERS p = {};
    p.TxRx = DiagLoopbackParameters();
    p.TxRx.AcceptBroadcastPackets = 1;
    p.Mode = Mode;
    // One clock unit a period (a nanosecond of both clocks); the interval
    // two steps of 1,000 coarser: 5 ms.
    p.ClockPeriodValue = 1;
    p.ClockPeriodExponent = 3;
    p.SyncIntervalValue = 5;
    p.SyncIntervalExponent = 5;
    p.AdjustmentSampleCount = kSamples;
    return p;
}

class DiagTimesync : public DiagCable {
protected:
    void TearDown() override
    {
        SimClockOnWait(nullptr, nullptr);
        _BroxReleaseTimesyncRun(primaryRun_, &primary_);
        DiagCable::TearDown();
    }

    static void Write(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t Value)
    {
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Node->AdapterHandle, Offset, Value));
    }
    // Stamping on both ends, both clocks counting nanoseconds, the
    // secondary's kOffset ahead.
    void SetClocks()
    {
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(olvi_->AdapterHandle, kTimesyncOffload));
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(tesk_->AdapterHandle, kTimesyncOffload));
        Write(olvi_, 0xB614, 0x10);  // transmit and receive stamps on
        Write(olvi_, 0xB620, 0x10);
        Write(olvi_, 0xB608, 0);     // no rate correction
        Write(olvi_, 0xB600, static_cast<uint32_t>(kPrimaryStart));
        Write(olvi_, 0xB604, static_cast<uint32_t>(kPrimaryStart >> 32));
        const uint64_t secondary = kPrimaryStart + static_cast<uint64_t>(kOffset);
        Write(tesk_, 0x8C00, 0x10);
        Write(tesk_, 0x5188, 0x10);
        Write(tesk_, 0x8C14, 0x01000000u | 1000u);  // 1000 ns every microsecond
        Write(tesk_, 0x8C20, 0);
        Write(tesk_, 0x8C0C, static_cast<uint32_t>(secondary));
        Write(tesk_, 0x8C10, static_cast<uint32_t>(secondary >> 32));
    }
    static uint64_t Time(BROX_ADAPTER_NODE *Node)
    {
        uint64_t time = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(Node->AdapterHandle, &time));
        return time;
    }
    // The primary serves the cable whenever the secondary waits.
    void ServePrimary()
    {
        primary_ = TimesyncParameters(BROX_TIMESYNC_MODE_PRIMARY);
        primaryRun_ = _BroxCreateTimesyncRun(&primary_, false);
        ASSERT_NE(nullptr, primaryRun_);
        SimClockOnWait(
            [](void *Argument) {
                auto *self = static_cast<DiagTimesync *>(Argument);
                _BroxTimesyncPrimaryPass(self->olvi_, &self->primary_, self->primaryRun_);
            },
            this);
    }
    // The secondary until its callback has run kRunMilliseconds times.
    KEP_STATUS RunSecondary(BROX_TIMESYNC_PARAMETERS *Parameters)
    {
        stop_ = 0;
        calls_ = 0;
        EXPECT_EQ(KEP_SUCCESS, BroxSetTxRxCallback(
                                   tesk_,
                                   [](void *Argument) {
                                       auto *self = static_cast<DiagTimesync *>(Argument);
                                       if (++self->calls_ >= kRunMilliseconds) {
                                           self->stop_ = 1;
                                       }
                                   },
                                   1, this));
        const KEP_STATUS status = _BroxGenericTestTimesyncSecondaryMode(tesk_, Parameters, &stop_);
        (void)BroxClearTxRxCallback(tesk_);
        return status;
    }

    BROX_TIMESYNC_PARAMETERS primary_ = {};
    BROX_TIMESYNC_RUN *primaryRun_ = nullptr;
    int32_t stop_ = 0;
    uint32_t calls_ = 0;
};

// The sum of the first set of corrections the secondary logged.
bool FirstAdjustmentSum(const std::string &Text, int64_t *Sum)
{
    const size_t at = Text.find("Adjustment Buffer, ", Text.find("Adjustment Buffer, Hi Time") + 1);
    int spanHigh = 0, sumHigh = 0;
    unsigned spanLow = 0, sumLow = 0;
    if (at == std::string::npos ||
        std::sscanf(Text.c_str() + at, "Adjustment Buffer, %d,%u,%d,%u", &spanHigh, &spanLow, &sumHigh, &sumLow) != 4) {
        return false;
    }
    *Sum = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(sumHigh)) << 32 | sumLow);
    return true;
}

TEST_F(DiagTimesync, TheSecondaryMeasuresTheOffsetAndShiftsItsClockOntoThePrimarys)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_NO_FATAL_FAILURE(SetClocks());
    ASSERT_NO_FATAL_FAILURE(ServePrimary());
    BROX_TIMESYNC_PARAMETERS secondary = TimesyncParameters(BROX_TIMESYNC_MODE_SECONDARY);
    DebugCapture capture(KEP_DEBUG_TIMESYNC_SV);
    EXPECT_EQ(KEP_SUCCESS, RunSecondary(&secondary));
    EXPECT_EQ(1, stop_);
    EXPECT_GE(primary_.Counters[BROX_TIMESYNC_SYNC_SENT], 10u);
    EXPECT_EQ(primary_.Counters[BROX_TIMESYNC_SYNC_SENT], primary_.Counters[BROX_TIMESYNC_FOLLOW_UP_SENT]);
    EXPECT_GE(secondary.Counters[BROX_TIMESYNC_DELAY_RESP_RECEIVED], kSamples);
    EXPECT_EQ(primary_.Counters[BROX_TIMESYNC_DELAY_REQ_RECEIVED], secondary.Counters[BROX_TIMESYNC_DELAY_REQ_SENT]);
    // The cable has no length: the path delay is nil, and the corrections
    // of the first set add up to the offset taken away.
    EXPECT_LE(std::llabs(secondary.MeanPathDelay), kTolerance);
    const std::string text = capture.Text();
    int64_t sum = 0;
    ASSERT_TRUE(FirstAdjustmentSum(text, &sum)) << text;
    EXPECT_LE(std::llabs(sum + kOffset), kSamples * kTolerance) << text;
    const int64_t apart = static_cast<int64_t>(Time(tesk_) - Time(olvi_));
    EXPECT_LE(std::llabs(apart), kTolerance);
    EXPECT_EQ(nullptr, secondary.Samples);
}

TEST_F(DiagTimesync, ASecondaryThatMustNotAdjustLogsItsSamplesButKeepsItsClock)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_NO_FATAL_FAILURE(SetClocks());
    ASSERT_NO_FATAL_FAILURE(ServePrimary());
    BROX_TIMESYNC_PARAMETERS secondary = TimesyncParameters(BROX_TIMESYNC_MODE_SECONDARY);
    secondary.NoAdjust = 1;
    DebugCapture capture(KEP_DEBUG_TIMESYNC_SV);
    EXPECT_EQ(KEP_SUCCESS, RunSecondary(&secondary));
    EXPECT_NE(std::string::npos, capture.Text().find("Timesync, "));
    const int64_t apart = static_cast<int64_t>(Time(tesk_) - Time(olvi_));
    EXPECT_LE(std::llabs(apart - kOffset), kTolerance);
}

TEST_F(DiagTimesync, APrimaryWithoutTransmitStampsSendsElevenSyncsPerIntervalAndNoFollowUp)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.ptp_no_tx_stamp = yes\n"));
    ASSERT_NO_FATAL_FAILURE(SetClocks());
    ASSERT_NO_FATAL_FAILURE(ServePrimary());
    BROX_TIMESYNC_PARAMETERS secondary = TimesyncParameters(BROX_TIMESYNC_MODE_SECONDARY);
    EXPECT_EQ(KEP_SUCCESS, RunSecondary(&secondary));
    const uint64_t syncs = primary_.Counters[BROX_TIMESYNC_SYNC_SENT];
    EXPECT_GT(syncs, 0u);
    EXPECT_EQ(0u, syncs % BROX_TIMESYNC_SEND_TRIES);
    EXPECT_EQ(0u, primary_.Counters[BROX_TIMESYNC_FOLLOW_UP_SENT]);
    EXPECT_EQ(0u, secondary.Counters[BROX_TIMESYNC_DELAY_REQ_SENT]);
    const int64_t apart = static_cast<int64_t>(Time(tesk_) - Time(olvi_));
    EXPECT_LE(std::llabs(apart - kOffset), kTolerance);
}

// A stuck clock keeps its time while the host's clock runs on; a healthy
// one counts the millisecond.
TEST_F(DiagTimesync, AStuckClockDoesNotRun)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "ptp_clock_stuck" : "healthy");
        TearDown();
        ASSERT_NO_FATAL_FAILURE(Join(stuck ? "olvi.ptp_clock_stuck = yes\ntesk.ptp_clock_stuck = yes\n" : ""));
        ASSERT_NO_FATAL_FAILURE(SetClocks());
        for (BROX_ADAPTER_NODE *node : {olvi_, tesk_}) {
            const uint64_t before = Time(node);
            KepDelayMilliseconds(1);
            const uint64_t ran = Time(node) - before;
            if (stuck) {
                EXPECT_EQ(0u, ran);
            } else {
                EXPECT_NEAR(1000000.0, static_cast<double>(ran), kTolerance);
            }
        }
    }
}

// The support test on each port in MAC loopback: every frame's two stamps
// are latched; without transmit stamps it fails.
TEST_F(DiagSimAdapters, TheTimeSyncSupportTestPassesInLoopbackAndFailsWithoutTransmitStamps)
{
    for (const DiagAdapter &adapter : kDiagAdapters) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(adapter.Name) + (lost ? " ptp_no_tx_stamp" : ""));
            TearDown();
            ASSERT_NO_FATAL_FAILURE(Start(lost ? std::string(adapter.Name) + ".ptp_no_tx_stamp = yes\n" : ""));
            BROX_ADAPTER_NODE *node = Open(adapter);
            BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
            p.EnableOffloads = kTimesyncOffload;  // as the test's entry asks
            int32_t stop = 0;
            EXPECT_EQ(lost ? BROX_STATUS_TIMESYNC_TEST_FAILED : KEP_SUCCESS,
                      _BroxGenericTestTimeSync(node, &p, nullptr, &stop));
        }
    }
}

TEST_F(DiagCable, TheTimeToLinkTestMeasuresTheLinkComingBackOrFailsWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    for (BROX_ADAPTER_NODE *node : {olvi_, tesk_}) {
        DebugCapture capture(BROX_DEBUG_ENGINE);
        const uint32_t milliseconds = _BroxGenericTestTimeToLink(node, nullptr, nullptr);
        const std::string text = capture.Text();
        EXPECT_LT(milliseconds, 1000u) << text;
        EXPECT_NE(std::string::npos, text.find("Starting Link Flop Check loop 5 of 5.\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Link didn't flop, exiting with pass\n"));
    }
    ASSERT_TRUE(SimFwCablePull(Device(kDiagAdapters[0].Bus)));
    for (BROX_ADAPTER_NODE *node : {olvi_, tesk_}) {
        DebugCapture capture(BROX_DEBUG_ENGINE);
        const uint64_t start = KepGetTimeStamp();
        EXPECT_EQ(BROX_TIME_TO_LINK_FAILED, _BroxGenericTestTimeToLink(node, nullptr, nullptr));
        const uint64_t waited = (KepGetTimeStamp() - start) / KepGetTimeStampsPerMillisecond();
        EXPECT_GE(waited, BROX_DEFAULT_LINK_TIMEOUT_MS);
        EXPECT_LT(waited, BROX_DEFAULT_LINK_TIMEOUT_MS + 3000);  // with the resets
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("No link obtained, failing test\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Time To Link Test ending returning -1 milliseconds\n"));
        EXPECT_EQ(std::string::npos, text.find("Starting main TTL Loop 2 of 5 max\n"));
    }
}

}  // namespace
