// The network tests through the dispatcher across the cable between the
// olvi port (the sender) and the tesk port (the responder). The responder
// serves its waiting packets whenever the sender waits (the simulator's
// wait hook stands in for the second host's thread): the network test
// passes on its echoes, fails with the status of what broke when
// the responder goes quiet, the cable is pulled or nobody answers, and the
// multispeed test runs once per speed the port can do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxentries.h"
#include "broxeng_responder.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "device_entry_i.h"
#include "diag_sim_fixture.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_time.h"
#include "sim_control.h"
#include "sim_fw_cable.h"

namespace {

class DiagNetwork : public DiagCable {
protected:
    void TearDown() override
    {
        SimClockOnWait(nullptr, nullptr);
        DiagCable::TearDown();
    }
    // The responder serves while the sender waits; with QuietOnceSending it
    // stops answering once the sender's lock-step has begun.
    void Serve(bool QuietOnceSending = false)
    {
        quietOnceSending_ = QuietOnceSending;
        responder_.TxPacketPacingDisabled = 1;
        SimClockOnWait(
            [](void *Argument) {
                auto *self = static_cast<DiagNetwork *>(Argument);
                if (self->quietOnceSending_ && self->olvi_->TestProgress >= BROX_PROGRESS_TRANSMITTING) {
                    return;
                }
                (void)_BroxServeWaitingPackets(self->tesk_, &self->responder_, self->buffer_.data(),
                                               &self->responderStop_);
            },
            this);
    }
    KEP_STATUS RunNetwork(int32_t *Stop)
    {
        return BroxPerformDiagnosticTest(olvi_, nullptr, 0, BROX_TEST_NETWORK, Stop, nullptr, nullptr);
    }
    uint64_t Sent() const { return olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]; }

    BROX_TXRX_PARAMETERS responder_ = {};
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(BROX_RESPONDER_BUFFER_SIZE);
    int32_t responderStop_ = 0;
    bool quietOnceSending_ = false;
};

// The port's default link settings: autonegotiation of every speed it can do.
constexpr uint32_t kOlviSpeeds = 0x2F;
KEP_STATUS DefaultLinkSettings(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *Settings)
{
    Settings->Size = sizeof *Settings;
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedSpeedDuplex = kOlviSpeeds;
    return KEP_SUCCESS;
}

size_t Occurrences(const std::string &Text, const std::string &Line)
{
    size_t count = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        count++;
    }
    return count;
}

TEST_F(DiagNetwork, TheNetworkTestFindsTheResponderAndSendsItsPacketsInLockStep)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    Serve();
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
    EXPECT_EQ(KEP_SUCCESS, RunNetwork(&stop));
    // The preconfigured count, every packet echoed and checked.
    EXPECT_EQ(5000u, Sent());
    EXPECT_EQ(5000u, olvi_->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("\nPreconfigured Network Test Beginning\n"));
    EXPECT_NE(std::string::npos, text.find("Preconfigured Network Test ending returning 00000000 - "));
    EXPECT_EQ(std::string::npos, text.find("Iteration "));
    EXPECT_EQ(std::string::npos, text.find("Test 'Network' failed"));
}

// The responder answers the search, then falls silent: the lock-step runs
// six times (five reruns, the last after a 3-second pause) and the test
// fails with the missing packet.
TEST_F(DiagNetwork, AResponderThatFallsSilentFailsTheTestAfterFiveReruns)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    Serve(true);
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_FAILURE);
    const uint64_t start = KepGetTimeStamp();
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
              _BroxRunNetworkTest(olvi_, nullptr, 100, true, &stop));
    const uint64_t elapsed = (KepGetTimeStamp() - start) / KepGetTimeStampsPerMillisecond();
    EXPECT_GE(elapsed, 3000u);
    // Without retry it runs once.
    const uint64_t before = SimFwCableFramesSent(Device(kDiagAdapters[0].Bus));
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, _BroxRunNetworkTest(olvi_, nullptr, 100, false, &stop));
    const uint64_t once = SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)) - before;
    const uint64_t mark = SimFwCableFramesSent(Device(kDiagAdapters[0].Bus));
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, _BroxRunNetworkTest(olvi_, nullptr, 100, true, &stop));
    const uint64_t retried = SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)) - mark;
    // The search costs one frame (the responder answers its first); each
    // lock-step run sends one packet and waits for it in vain: one run
    // without retry, six with it.
    EXPECT_EQ(1u + 1u, once);
    EXPECT_EQ(1u + 6u, retried);
    // Through the dispatcher the failure is printed by the test's name.
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, RunNetwork(&stop));
    EXPECT_NE(std::string::npos,
              capture.Text().find("Test 'Network' failed 0xc86b7014 (Expected packet was not received)\n"));
}

// The cable pulled as its 200th frame goes over it: the lock-step loses
// its packet, and the rerun finds no link.
TEST_F(DiagNetwork, APulledCableFailsTheNetworkTestWithoutLink)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.cable_pull = 200\n"));
    Serve();
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_FAILURE);
    EXPECT_EQ(KEP_STATUS_NO_LINK, RunNetwork(&stop));
    EXPECT_EQ(200u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    EXPECT_NE(std::string::npos, capture.Text().find("Test 'Network' failed 0xc86a2008 (Adapter has no link)\n"));
}

// Nobody answers: three searches, each followed by its iteration line.
TEST_F(DiagNetwork, WithoutAResponderTheSearchIsTriedThreeTimes)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
    EXPECT_EQ(BROX_STATUS_RESPONDER_NOT_FOUND, RunNetwork(&stop));
    EXPECT_EQ(0u, olvi_->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    const std::string text = capture.Text();
    EXPECT_EQ(3u, Occurrences(text, "10 attempts to find responder\n"));
    for (const char *line : {"Iteration 0 result = 486b7001\n", "Iteration 1 result = 486b7001\n",
                             "Iteration 2 result = 486b7001\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
    EXPECT_NE(std::string::npos, text.find("Test 'Network' failed 0x486b7001 (Responder was not found)\n"));
}

TEST_F(DiagNetwork, TheNetworkEntriesCheckTheirArguments)
{
    int32_t stop = 0;
    uint8_t mac[6] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxRunNetworkTest(nullptr, nullptr, 0, true, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredNetworkTest(nullptr, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxMultispeedNetworkTest(nullptr, 0, true, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestFindResponder(nullptr, mac, nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxRunNetworkTest(olvi_, nullptr, 0, true, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxMultispeedNetworkTest(olvi_, 0, true, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestFindResponder(olvi_, nullptr, nullptr, nullptr));
}

TEST_F(DiagNetwork, FindResponderGivesTheResponderAddressWithoutAStopFlag)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    Serve();
    uint8_t mac[6] = {};
    EXPECT_EQ(KEP_SUCCESS, BroxTestFindResponder(olvi_, mac, nullptr, nullptr));
    EXPECT_EQ(0, std::memcmp(mac, kPeerMac, 6));
}

// Capabilities with the bits the test never runs (1 Gbit half, 10 Gbit
// half and the top bit) beside 1 Gbit full: the test runs at 1 Gbit alone.
KEP_STATUS GigabitCapabilities(KEP_ADAPTER_HANDLE, void *Capabilities)
{
    *static_cast<uint32_t *>(Capabilities) = 0x80000070u;
    return KEP_SUCCESS;
}

TEST_F(DiagNetwork, TheMultispeedTestRunsAtTheSpeedsItTestsAndRestoresTheLinkSettings)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    olvi_->Functions.FuncGetDefaultLinkSettings = DefaultLinkSettings;
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(olvi_->AdapterHandle);
    ASSERT_NE(nullptr, record);
    const auto saved = record->FunctionTable.GetLinkCapabilities;
    record->FunctionTable.GetLinkCapabilities = GigabitCapabilities;
    Serve();
    KEP_LINK_SETTINGS before = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(olvi_->AdapterHandle, &before));
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
    const KEP_STATUS status = BroxMultispeedNetworkTest(olvi_, 30, true, &stop);
    record->FunctionTable.GetLinkCapabilities = saved;
    const std::string text = capture.Text();
    EXPECT_EQ(KEP_SUCCESS, status);
    EXPECT_EQ(1u, Occurrences(text, "Network test linking at "));
    EXPECT_EQ(1u, Occurrences(text, "Network test linking at 1gb full sending 30 packets\n"));
    EXPECT_EQ(1u, Occurrences(text, "Network test result 0x0 (Success), checking link speed\n"));
    EXPECT_EQ(30u, olvi_->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    EXPECT_EQ(std::string::npos, text.find("Multispeed Test failed"));
    KEP_LINK_SETTINGS after = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(olvi_->AdapterHandle, &after));
    EXPECT_EQ(before.AutoNegAdvertisedSpeedDuplex, after.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(before.ForcedSpeedDuplex, after.ForcedSpeedDuplex);
}

// The simulated port links at 1 Gbit whatever it advertises: the test's
// first speed, 10 Mbit half, finds the link at another speed and fails as
// a link test; no further speed runs.
TEST_F(DiagNetwork, TheMultispeedTestFailsWhenTheLinkComesUpAtAnotherSpeed)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    olvi_->Functions.FuncGetDefaultLinkSettings = DefaultLinkSettings;
    Serve();
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
    EXPECT_EQ(BROX_STATUS_LINK_TEST_FAILED, BroxMultispeedNetworkTest(olvi_, 30, true, &stop));
    const std::string text = capture.Text();
    EXPECT_EQ(1u, Occurrences(text, "Network test linking at "));
    EXPECT_NE(std::string::npos, text.find("Network test linking at 10 mbit half sending 30 packets\n"));
    EXPECT_NE(std::string::npos, text.find("Adapter linked at 0x20 but expected 0x1\n"));
    EXPECT_NE(std::string::npos, text.find("Multispeed Test failed 0xc86b8007 (Link test failed)\n"));
}

// Without the default link settings the test runs no speed.
TEST_F(DiagNetwork, TheMultispeedTestStartsWithTheDefaultLinkSettingsStatus)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxMultispeedNetworkTest(olvi_, 30, true, &stop));
    const std::string text = capture.Text();
    EXPECT_EQ(0u, Occurrences(text, "Network test linking at "));
    EXPECT_NE(std::string::npos, text.find("Multispeed Test failed 0xc86a0003 (Not Implemented)\n"));
}

}  // namespace
