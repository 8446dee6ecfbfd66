// The 100-gigabit loopback and MAC loopback tests through the library's
// test entry on a simulated adapter prepared for transmit and receive:
// each resets the adapter, loops the port, runs the family's lock-step
// engine of 5,000 packets and takes the loop away again. A clean loop
// passes with every packet verified; a loop that loses its first frame
// fails as a missed packet, one that loses a later frame is started again
// and passes, and a corrupted frame fails the verification.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxpacket_list.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diag_selftest_checks.h"
#include "kepstatus.h"
#include "sivo_d.h"
#include "sivo_d_loopback.h"
#include "sivo_diag_node.h"
#include "sivo_txrx_fixture.h"

namespace {

struct LoopbackCase {
    const char *Name;
    const char *Faults;  // the adapter's fault lines
    KEP_STATUS Status;
    const char *Line;  // a line the engine prints on that road
};

const LoopbackCase kCases[] = {
    {"clean", "", KEP_SUCCESS, "Entering _BroxSivoLoopback\n"},
    // The first frame lost: nothing came back since the start, no retry.
    {"first frame lost", "port0.loopback_drop = 1\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
     "   PacketsReceived: 0\n"},
    // A frame lost after others came back: the run starts again and passes.
    {"later frame lost", "port0.loopback_drop = 100\n", KEP_SUCCESS, "  Resetting and continuing. Packets Sent: "},
    {"frame corrupted", "port0.loopback_corrupt = 10\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "   Verification Errors: 1\n"},
};

class SivoLoopbackTests : public SivoTxRx, public ::testing::WithParamInterface<LoopbackCase> {
protected:
    std::string ExtraAdapterKeys() const override { return FaultLines(GetParam().Faults); }
    BROX_ADAPTER_NODE *Node() { return DiagNode(); }
};

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

// Runs one test entry on the node and checks its status, that it reached
// the family's test (Hook, a line it logs), the line of the case's road,
// the verified packets of a pass and the port out of the loop afterwards.
template <typename Entry>
void ExpectLoopbackTest(const LoopbackCase &Row, BROX_ADAPTER_NODE *Node, const char *Hook, Entry Run)
{
    ASSERT_NE(nullptr, Node);
    DebugCapture capture(0xFFFFFFFFu);
    int32_t stop = 0;
    EXPECT_EQ(Row.Status, Run(&stop));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find(Hook)) << Hook;
    EXPECT_NE(std::string::npos, text.find(Row.Line)) << Row.Line;
    if (Row.Status == KEP_SUCCESS) {
        EXPECT_GE(Count(Node, BROX_STATISTIC_VERIFICATION_SUCCESSES), SIVO_DIAG_LOOPBACK_PACKETS - 1);
        EXPECT_EQ(0u, Count(Node, BROX_STATISTIC_VERIFICATION_ERRORS));
    }
    EXPECT_FALSE(SimFw100Of(SivoSimDevice())->macLoopback);
}

TEST_P(SivoLoopbackTests, TheMacLoopbackTestEndsWithTheStatusOfWhatTheLoopDidToItsFrames)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectLoopbackTest(GetParam(), node, "Performing MAC Loopback test\n", [node](int32_t *Stop) {
        return BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_MAC_LOOPBACK, Stop, nullptr, nullptr);
    });
}

// The loopback test in the family's preferred mode (MAC) through its own
// entry: the same loop, the same statuses.
TEST_P(SivoLoopbackTests, TheLoopbackTestInThePreferredModeEndsTheSameWay)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectLoopbackTest(GetParam(), node, "Entering _BroxSivoTestLoopback\n", [node](int32_t *Stop) {
        return BroxTestLoopback(node, nullptr, 0, nullptr, Stop, BroxGenericLoopbackPreset());
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, SivoLoopbackTests, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoopbackCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c != '\0'; c++) {
                                 name += *c == ' ' ? '_' : *c;
                             }
                             return name;
                         });

TEST(SivoLoopbackEngine, TheRetryLimitGrowsWithThePacketsAskedForFrom20000)
{
    EXPECT_EQ(20u, _BroxSivoLoopbackRetryLimit(100000));
    EXPECT_EQ(4u, _BroxSivoLoopbackRetryLimit(20000));
    EXPECT_EQ(3u, _BroxSivoLoopbackRetryLimit(19999));
}

} // namespace
