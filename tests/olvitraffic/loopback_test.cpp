// The 1-gigabit loopback tests through the library's single test entry:
// MAC loopback on each generation, PHY loopback on the copper ports, a lost
// frame restarting the round and a corrupted one failing it, and a loopback
// the port cannot make refused before any traffic.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxentries.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "keplink.h"
#include "kepstatus.h"
#include "olvitraffic_fixture.h"

namespace {

uint64_t Sent(const BROX_ADAPTER_NODE *Node) { return Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]; }

// Every generation loops a round of frames back in its MAC through the
// library's MAC loopback entry and the family's engine.
TEST_F(OlviTrafficTest, MacLoopbackPassesOnEachGeneration)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const OlviTrafficAdapter *adapter : {&kOlviQ36, &kOlviQ61, &kOlviLom, &kOlviQ70, &kOlviQ71}) {
        SCOPED_TRACE(adapter->Name);
        BROX_ADAPTER_NODE *node = Open(*adapter);
        ASSERT_NE(nullptr, node);
        BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
        parameters.PacketsToSend = 300;
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, BroxTestMacLoopback(node, nullptr, 0, nullptr, &stop, parameters));
        EXPECT_GE(Sent(node), 300u);
        EXPECT_EQ(Sent(node), node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS]);
    }
}

// The preconfigured MAC loopback of the library's test list: two passes
// of 50,000 frames on a server MAC id, one on a LOM part.
TEST_F(OlviTrafficTest, PreconfiguredMacLoopbackRunsItsPasses)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Row {
        const OlviTrafficAdapter *Adapter;
        size_t Passes;
    };
    for (const Row &row : {Row{&kOlviQ61, 2}, Row{&kOlviLom, 1}}) {
        SCOPED_TRACE(row.Adapter->Name);
        BROX_ADAPTER_NODE *node = Open(*row.Adapter);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_MAC_LOOPBACK));
        EXPECT_GE(Sent(node), 50000u);
        const std::string text = capture.Text();
        size_t passes = 0;
        for (size_t at = text.find("Loopback function returned 00000000\n"); at != std::string::npos;
             at = text.find("Loopback function returned 00000000\n", at + 1)) {
            passes++;
        }
        EXPECT_EQ(row.Passes, passes);
    }
}

struct FaultCase {
    const char *Faults;
    uint64_t TestId;
    const OlviTrafficAdapter *Adapter;
    KEP_STATUS Expected;
    const char *Line;  // a line the run logs
};

class OlviLoopbackFaults : public OlviTrafficTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OlviLoopbackFaults, RunEndsAsTheFaultMakesIt)
{
    const FaultCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.Faults));
    BROX_ADAPTER_NODE *node = Open(*row.Adapter);
    ASSERT_NE(nullptr, node);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected, Run(node, row.TestId));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find(row.Line)) << row.Line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlviLoopbackFaults,
    ::testing::Values(
        // Healthy PHY loopback on the copper ports: the frames turn at the PHY.
        FaultCase{"", BROX_TEST_PHY_LOOPBACK, &kOlviQ61, KEP_SUCCESS, "Running PHY loopback\n"},
        FaultCase{"", BROX_TEST_PHY_LOOPBACK, &kOlviQ36, KEP_SUCCESS, "Running PHY loopback\n"},
        // One lost frame: the round restarts from what came back and passes.
        FaultCase{"q61.loopback_drop = 7\n", BROX_TEST_MAC_LOOPBACK, &kOlviQ61, KEP_SUCCESS,
                  "_BroxOlviLoopback resetting and continuing. Packets Sent: 7\n"},
        FaultCase{"lom.loopback_drop = 7\n", BROX_TEST_MAC_LOOPBACK, &kOlviLom, KEP_SUCCESS,
                  "_BroxOlviLoopback resetting and continuing. Packets Sent: 7\n"},
        // A corrupted frame fails the first pass; the second is not run.
        FaultCase{"q61.loopback_corrupt = 9\n", BROX_TEST_MAC_LOOPBACK, &kOlviQ61,
                  BROX_STATUS_PACKET_VALIDATION_FAILED, "Not running second pass because first pass failed"},
        FaultCase{"q36.loopback_corrupt = 9\n", BROX_TEST_PHY_LOOPBACK, &kOlviQ36,
                  BROX_STATUS_PACKET_VALIDATION_FAILED, "Not running second pass because first pass failed"},
        FaultCase{"q71.loopback_corrupt = 9\n", BROX_TEST_MAC_LOOPBACK, &kOlviQ71,
                  BROX_STATUS_PACKET_VALIDATION_FAILED, "Not running second pass because first pass failed"}));

// A copper port makes no transceiver loopback: the engine sends nothing.
TEST_F(OlviTrafficTest, LoopbackTheLinkCannotMakeIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kOlviQ61);
    ASSERT_NE(nullptr, node);
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node->AdapterHandle, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_TRANSCEIVER;
    BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
    parameters.PacketsToSend = 100;
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_LOOPBACK_SETUP_ERROR, BroxTestLoopback(node, &settings, 0, nullptr, &stop, parameters));
    EXPECT_EQ(0u, Sent(node));
    EXPECT_NE(std::string::npos, capture.Text().find("Asked for loopback mode 3 got 0\n"));
}

} // namespace
