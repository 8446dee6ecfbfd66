// The diagnostics engine's send and receive primitives on a simulated
// 100-gigabit adapter in MAC loopback: frames come back, are kept as the
// node's and compare equal; under the port's loopback fault switches a
// lost frame is reported as not received and a corrupted one fails the
// compare.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "diag_round_trip.h"
#include "diag_selftest_checks.h"
#include "sivo_txrx_fixture.h"

namespace {

class SivoDiagEngine : public SivoTxRx {
protected:
    std::string ExtraAdapterKeys() const override { return Faults().empty() ? "" : "\n[faults]\n" + Faults(); }
    virtual std::string Faults() const { return std::string(); }
    BROX_ADAPTER_NODE *Node()
    {
        const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x01};
        node_ = DiagNodeOf(handle_, mac);
        StartLoopback(0, 0);
        return node_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(SivoDiagEngine, FramesSentThroughThePrimitivesComeBackEqual)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 40), 40);
    EXPECT_EQ(40u, SimFw100Of(SivoSimDevice())->framesSent);
}

class SivoDiagEngineDrop : public SivoDiagEngine {
    std::string Faults() const override { return "port0.loopback_drop = 3\n"; }
};
TEST_F(SivoDiagEngineDrop, ALostFrameIsNotReceived) { ExpectThirdFrameDropped(DiagSendAndCompare(Node(), 5)); }

class SivoDiagEngineCorrupt : public SivoDiagEngine {
    std::string Faults() const override { return "port0.loopback_corrupt = 2\n"; }
};
TEST_F(SivoDiagEngineCorrupt, ACorruptedFrameFailsTheCompare)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectSecondFrameCorrupted(node, DiagSendAndCompare(node, 3));
}

} // namespace
