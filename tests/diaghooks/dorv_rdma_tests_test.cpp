// The 40-gigabit RDMA tests on a simulated second-generation adapter whose
// protocol engine is enabled: the basic test through the dispatcher (id
// 62) and the iWARP loopback through its entry pass, remove every object
// they made (each create of the engine has its destroy, the device memory
// is what it was) and fail with their status under the engine's and the
// port loopback's fault switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "broxentries.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "dorviw_layout.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "sim_fw40_i.h"
#include "sim_fw40_rdma.h"
#include "sim_host.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint8_t kBusRdma = 0x1B;
constexpr uint32_t kPeEnabled = 0xB81A0;
constexpr uint32_t kBarControl = 0xBE484;
constexpr uint32_t kFailureMask = 0x2000200;

class DorvRdmaTest : public DiagHooksTest {
protected:
    virtual std::string Faults() const { return std::string(); }
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("rdma", "40g", kBusRdma, "0x37D2", "dorvn") + Faults();
    }
    // The adapter opened with its engine enabled and its PE doorbell on, as
    // the firmware of an iWARP port leaves them.
    BROX_ADAPTER_NODE *OpenWithEngine()
    {
        BROX_ADAPTER_NODE *node = Open(kBusRdma);
        if (node == nullptr) {
            return nullptr;
        }
        uint32_t control = 0;
        EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kPeEnabled, 1));
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kBarControl, &control));
        EXPECT_EQ(KEP_SUCCESS,
                  KepWriteMacRegister32(node->AdapterHandle, kBarControl, control | SIM_FW40_RDMA_DOORBELL_ENABLED));
        return node;
    }
    static SimFw40Rdma *Engine()
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == kBusRdma && adapter.function == 0) {
                return SimFw40RdmaOf(SimFw40Of(SimDeviceOf(adapter)));
            }
        }
        return nullptr;
    }
    static size_t Executed(const SimFw40Rdma *Engine, uint8_t Op)
    {
        return static_cast<size_t>(std::count(Engine->opcodes.begin(), Engine->opcodes.end(), Op));
    }
    // Every object the test created on the engine was destroyed again, and
    // the engine itself is stopped.
    static void ExpectTornDown(const SimFw40Rdma *E, size_t Stags, size_t Queues)
    {
        EXPECT_FALSE(E->running);
        EXPECT_EQ(Stags, Executed(E, DORVIW_OP_ALLOC_STAG));
        EXPECT_EQ(Stags, Executed(E, DORVIW_OP_DEALLOC_STAG));
        EXPECT_EQ(Queues, Executed(E, DORVIW_OP_QP_CREATE));
        EXPECT_EQ(Queues, Executed(E, DORVIW_OP_QP_DESTROY));
        EXPECT_EQ(Executed(E, DORVIW_OP_CQ_CREATE), Executed(E, DORVIW_OP_CQ_DESTROY));
        EXPECT_EQ(Executed(E, DORVIW_OP_CREATE_CEQ), Executed(E, DORVIW_OP_DESTROY_CEQ));
        EXPECT_EQ(Executed(E, DORVIW_OP_CREATE_AEQ), Executed(E, DORVIW_OP_DESTROY_AEQ));
        EXPECT_EQ(Executed(E, DORVIW_OP_ALLOCATE_LOC_MAC_IP) * 2, Executed(E, DORVIW_OP_MANAGE_LOC_MAC_IP));
    }
    // Runs the iWARP loopback through its entry, expects its status, and that
    // it left the engine and the device memory as they were; its messages.
    std::string RunLoopback(BROX_ADAPTER_NODE *Node, KEP_STATUS Expected)
    {
        const size_t before = SimMoxLiveBlockCount();
        std::string text;
        {
            DebugCapture capture(kFailureMask);
            EXPECT_EQ(Expected, BroxPreconfiguredIwarpLoopbackTest(Node, 0, 0, 0, 0, 0));
            text = capture.Text();
        }
        EXPECT_NE(std::string::npos, text.find("Entering _BroxDorvPreconfiguredIwarpLoopbackTest\n")) << text;
        ExpectTornDown(Engine(), 10, 2);
        EXPECT_EQ(before, SimMoxLiveBlockCount());
        return text;
    }
};

TEST_F(DorvRdmaTest, TheBasicTestBringsTheEngineUpAddsAndRemovesAnArpEntryAndReleasesIt)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    const size_t before = SimMoxLiveBlockCount();
    std::string text;
    {
        DebugCapture capture(kFailureMask | KEP_DEBUG_FAILURE);
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_RDMA, &stop, nullptr, nullptr));
        text = capture.Text();
    }
    EXPECT_NE(std::string::npos, text.find("Entering _BroxDorvPreconfiguredPeBasicTest\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Protocol Engine initialization completed successfully\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("Failed")) << text;
    SimFw40Rdma *engine = Engine();
    ASSERT_NE(nullptr, engine);
    // The ARP entry at index 0 was added and deleted.
    EXPECT_EQ(2u, Executed(engine, DORVIW_OP_MANAGE_ARP));
    EXPECT_TRUE(engine->arp.empty());
    ExpectTornDown(engine, 0, 0);
    EXPECT_EQ(before, SimMoxLiveBlockCount());
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DorvRdmaTest, TheBasicTestFailsWithoutAnEnabledEngine)
{
    BROX_ADAPTER_NODE *node = Open(kBusRdma);
    ASSERT_NE(nullptr, node);
    std::string text;
    {
        DebugCapture capture(kFailureMask);
        int32_t stop = 0;
        EXPECT_EQ(BROX_STATUS_KEP_INITIALIZE_FAILED,
                  BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_RDMA, &stop, nullptr, nullptr));
        text = capture.Text();
    }
    EXPECT_NE(std::string::npos, text.find("Failed to initialize PE: Protocol Engine is disabled\n")) << text;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DorvRdmaTest, TheIwarpLoopbackCarriesFiveBuffersAndRemovesEverything)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, node->Functions.FuncTestIwarpLoopback);
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredIwarpLoopbackTest(nullptr, 0, 0, 0, 0, 0));
    const std::string text = RunLoopback(node, KEP_SUCCESS);
    EXPECT_EQ(std::string::npos, text.find("Failed")) << text;
    EXPECT_EQ(std::string::npos, text.find("differs")) << text;
    // Five sends and their five receives, none in error.
    EXPECT_EQ(10u, Engine()->workDone);
    EXPECT_EQ(0u, Engine()->workErrors);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

class DorvRdmaNoStartTest : public DorvRdmaTest {
protected:
    std::string Faults() const override { return "\n[faults]\nrdma.rdma_no_start = yes\n"; }
};

TEST_F(DorvRdmaNoStartTest, BothTestsFailTheirBringUpAndLeaveNothing)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    const size_t before = SimMoxLiveBlockCount();
    std::string text;
    {
        DebugCapture capture(kFailureMask);
        int32_t stop = 0;
        EXPECT_EQ(BROX_STATUS_KEP_INITIALIZE_FAILED,
                  BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_RDMA, &stop, nullptr, nullptr));
        EXPECT_EQ(BROX_STATUS_KEP_INITIALIZE_FAILED, node->Functions.FuncTestIwarpLoopback(node));
        text = capture.Text();
    }
    EXPECT_NE(std::string::npos, text.find("Failed to initialize PE: Failed to initialize CQP\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Failed to initialize PE: Protocol Engine is disabled\n")) << text;
    EXPECT_EQ(before, SimMoxLiveBlockCount());
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

class DorvRdmaQpStallTest : public DorvRdmaTest {
protected:
    std::string Faults() const override { return "\n[faults]\nrdma.rdma_qp_stall = yes\n"; }
};

TEST_F(DorvRdmaQpStallTest, TheLoopbackMissesItsSendsAndStillRemovesEverything)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    const std::string text = RunLoopback(node, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED);
    EXPECT_NE(std::string::npos, text.find("Send work request 0 on queue #1 did not complete\n")) << text;
    EXPECT_EQ(0u, Engine()->workDone);
    // The basic test needs no queue pair and still passes.
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_RDMA, &stop, nullptr, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// The loopback's sends go through the port's loopback: a frame that comes
// back corrupted fails the byte compare, a lost one its send's completion.
class DorvRdmaCorruptTest : public DorvRdmaTest {
protected:
    std::string Faults() const override { return "\n[faults]\nrdma.loopback_corrupt = 3\n"; }
};

TEST_F(DorvRdmaCorruptTest, TheLoopbackFindsTheCorruptedBufferAndStillRemovesEverything)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    const std::string text = RunLoopback(node, BROX_STATUS_PACKET_VALIDATION_FAILED);
    EXPECT_NE(std::string::npos, text.find("Data of buffer 2 received on queue #2 differs from the data sent\n"))
        << text;
    EXPECT_EQ(10u, Engine()->workDone);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

class DorvRdmaDropTest : public DorvRdmaTest {
protected:
    std::string Faults() const override { return "\n[faults]\nrdma.loopback_drop = 2\n"; }
};

TEST_F(DorvRdmaDropTest, TheLoopbackMissesTheLostSend)
{
    BROX_ADAPTER_NODE *node = OpenWithEngine();
    ASSERT_NE(nullptr, node);
    const std::string text = RunLoopback(node, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED);
    EXPECT_NE(std::string::npos, text.find("Send work request 1 on queue #1 did not complete\n")) << text;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
} // namespace
