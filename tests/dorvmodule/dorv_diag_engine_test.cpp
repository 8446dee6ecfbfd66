// The diagnostics engine's send and receive primitives on a simulated
// 40-gigabit adapter started with its loopback: frames come back, are kept
// as the node's and compare equal; under the port's loopback fault
// switches a lost frame is reported as not received and a corrupted one
// fails the compare.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "diag_round_trip.h"
#include "diag_selftest_checks.h"
#include "dorv_txrx_fixture.h"

namespace {

class DorvDiagEngine : public DorvTxRxTest {
protected:
    BROX_ADAPTER_NODE *Node()
    {
        const uint8_t mac[6] = {0x00, 0xAA, 0x5E, 0x00, 0x00, 0x01};
        node_ = DiagNodeOf(Handle(), mac);
        return node_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(DorvDiagEngine, FramesSentThroughThePrimitivesComeBackEqual)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 40), 40);
}

class DorvDiagEngineDrop : public DorvDiagEngine {
    std::string Faults() const override { return "port0.loopback_drop = 3\n"; }
};
TEST_F(DorvDiagEngineDrop, ALostFrameIsNotReceived) { ExpectThirdFrameDropped(DiagSendAndCompare(Node(), 5)); }

class DorvDiagEngineCorrupt : public DorvDiagEngine {
    std::string Faults() const override { return "port0.loopback_corrupt = 2\n"; }
};
TEST_F(DorvDiagEngineCorrupt, ACorruptedFrameFailsTheCompare)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectSecondFrameCorrupted(node, DiagSendAndCompare(node, 3));
}

} // namespace
