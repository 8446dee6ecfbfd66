// The test entries with a second party on simulated adapters: the
// virtual-function lock-step's
// preparation (a refused step answers "adapter not ready"), the peer test
// whose peer cannot be opened, and the argument checks of the command
// protocol's sides and the multi-adapter entries.
#include <gtest/gtest.h>

#include <string>

#include "broxentries.h"
#include "debug_capture.h"
#include "device_entry_i.h"
#include "diag_sim_fixture.h"
#include "kepdebugcategories.h"

namespace {

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

KEP_STATUS RefuseDescriptorType(KEP_ADAPTER_HANDLE, uint32_t) { return KEP_INVALID_PARAMETER; }

// An adapter that refuses receive descriptor type 1: the entry answers
// "adapter not ready" without sending. (The line it prints is not checked
// here: the 1-gigabit family's reset leaves the debug mask at its own
// category.)
TEST_F(DiagSimAdapters, TheIovLockStepNeedsTheAdvancedReceiveDescriptors)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(node->AdapterHandle);
    ASSERT_NE(nullptr, record);
    const auto saved = record->FunctionTable.SetRxDescriptorType;
    record->FunctionTable.SetRxDescriptorType = RefuseDescriptorType;
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_ADAPTER_NOT_READY, BroxTestIovTransmitAndReceive(node, &stop));
    record->FunctionTable.SetRxDescriptorType = saved;
    EXPECT_EQ(0u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    // With the descriptors it accepts, the lock-step runs (and, its queues
    // gone with the reset, times out).
    EXPECT_EQ(KEP_STATUS_TRANSMIT_TIMED_OUT, BroxTestIovTransmitAndReceive(node, &stop));
}

// A node whose adapter cannot be reset fails at the first step.
TEST(DiagPeerEntries, TheIovLockStepNeedsAnAdapterThatResets)
{
    int32_t stop = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestIovTransmitAndReceive(nullptr, &stop));
    BROX_ADAPTER_NODE node = {};
    DebugCapture capture(KEP_DEBUG_RESET | BROX_DEBUG_PARAMETERS);
    EXPECT_EQ(BROX_STATUS_ADAPTER_NOT_READY, BroxTestIovTransmitAndReceive(&node, &stop));
    EXPECT_NE(std::string::npos, capture.Text().find("BroxTestIovTransmitAndReceive: Adapter reset failed\n"));
}

TEST(DiagPeerEntries, ThePeerAndMultiAdapterEntriesCheckTheirArguments)
{
    int32_t stop = 0;
    KEP_DEVICE_LOCATION location = {};
    BROX_ADAPTER_NODE node = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestPeerSenderResponder(nullptr, &location, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestPeerSenderResponder(&node, &location, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestReceiveFromSender(nullptr, 0x20, 1, &stop, nullptr));
    uint64_t summary[6] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestReceiveFromSender(&node, 0x20, 1, &stop, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestReceiveFromSender(nullptr, 0x20, 1, &stop, summary));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestSendToReceiver(nullptr, 0x20, &stop));
    BROX_TXRX_PARAMETERS parameters = {};
    ASSERT_EQ(0u, BroxGetMultipleAdapterCount());
    EXPECT_EQ(BROX_STATUS_MULTI_ADAPTER_LIST_EMPTY, BroxTestMultipleAdapterTxRx(&parameters, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(BROX_STATUS_MULTI_ADAPTER_LIST_EMPTY, BroxTestMultipleAdapterTxRx(nullptr, nullptr, 0, nullptr, &stop));
}

// The peer's location names no adapter of the host: its open fails and
// the test ends with that status.
TEST_F(DiagCable, ThePeerTestEndsWhenThePeerCannotBeOpened)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    KEP_DEVICE_LOCATION nowhere = olvi_->DeviceLocation;
    nowhere.Bus = 0x7E;
    int32_t stop = 0;
    DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENTRY_TRACE);
    const KEP_STATUS status = BroxTestPeerSenderResponder(olvi_, &nowhere, &stop);
    EXPECT_NE(KEP_SUCCESS, status);
    EXPECT_NE(KEP_INVALID_PARAMETER, status);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering BroxTestPeerSenderResponder\n"));
    EXPECT_NE(std::string::npos, text.find("Test peer sender responder\n"));
    EXPECT_NE(std::string::npos, text.find("Error: adapter initialization failed\n"));
}

// A sending row and a receiving row across the cable: the entry needs its
// parameters once the table has rows, and runs the table's test.
TEST_F(DiagCable, TheMultiAdapterEntryRunsTheTablesRows)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    constexpr uint32_t kSendOnly = 2;
    constexpr uint32_t kReceiveOnly = 3;
    ASSERT_EQ(KEP_SUCCESS, BroxClearMultipleAdapterTable());
    ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(olvi_, kPeerMac, kSendOnly));
    ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(tesk_, kNodeMac, kReceiveOnly));
    int32_t stop = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestMultipleAdapterTxRx(nullptr, nullptr, 0, nullptr, &stop));
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = 25;
    p.PacketFormat = 0xFF020000ull;
    p.TxPacketPacingDisabled = 1;
    const KEP_STATUS status = BroxTestMultipleAdapterTxRx(&p, nullptr, 0, nullptr, &stop);
    (void)BroxClearMultipleAdapterTable();
    EXPECT_EQ(KEP_SUCCESS, status);
    EXPECT_EQ(25u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(24u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
}

}  // namespace
