// The BCN transmit test: with the congestion-management tag offload on,
// every packet sent on a transmit queue must come back carrying the tag the
// adapter inserted for that queue, four bytes longer than it was sent.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxtests.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint64_t kVlanTaggedFormat = 0xFF190001u;  // packet type 25, VLAN-tagged Ethernet
constexpr uint32_t kPacketsPerQueue = 10;
constexpr uint32_t kMostQueues = 2;
constexpr uint32_t kReceiveQueue = 0;
constexpr uint32_t kArrivalMilliseconds = 2;
constexpr uint32_t kTagOffset = 16;
constexpr uint32_t kTagBytes = 4;
constexpr uint8_t kTagFirst = 0x88;
constexpr uint8_t kTagSecond = 0x86;

void EndTest(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepSetOffloadMode(Handle, 0);
    (void)KepStopAdapter(Handle);
}

// Sends the queue's packets and judges each; 0, or the failure that ended
// the queue's packets.
KEP_STATUS TestQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Queue, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint8_t expected[kTagBytes] = {kTagFirst, kTagSecond, 0x00, static_cast<uint8_t>(~Queue)};
    for (uint32_t packet = 0; packet < kPacketsPerQueue; packet++) {
        const uint32_t length =
            BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
        // No options word: the primitive's default (a whole packet).
        (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, nullptr);
        KepDelayMilliseconds(kArrivalMilliseconds);
        std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        uint32_t descriptor = 0;
        const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, kReceiveQueue, Buffers->Receive,
                                                               &received, StopFlag, &descriptor);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "BCN Tx Test Failed: Packet %d was not received on expected queue %d.\n", Queue,
                          kReceiveQueue);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        const uint8_t *tag = Buffers->Receive + kTagOffset;
        if (std::memcmp(tag, expected, kTagBytes) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "BCN tag not inserted correctly.\n");
            KepDebugPrint(BROX_DEBUG_ENGINE, "  BCN tag Received: %X %X %X %X  Expected: %X %X %X %X \n", tag[0],
                          tag[1], tag[2], tag[3], expected[0], expected[1], expected[2], expected[3]);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (received != length + kTagBytes) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "BCN tag not inserted correctly. \n");
            KepDebugPrint(BROX_DEBUG_ENGINE, "Expected packet size %X, Received packet size %X \n", length + kTagBytes,
                          received);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestBcnTx(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Tx Test Info: Test Started.\n");
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    const KEP_STATUS looped = _BroxSetPreferredLoopbackMode(Node, LinkSettings);
    if (looped != KEP_SUCCESS) {
        const char *text = BroxGetStatusText(looped, nullptr);
        KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestBcnTx: Could not setup link 0x%08x - %s\n", looped,
                      text != nullptr ? text : "");
        EndTest(handle);
        return looped;
    }
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestBcnTx: Memory allocation error \n");
            EndTest(handle);
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        Parameters->TxQueueNumber = 0;
        Parameters->RxQueueNumber = 0;
        Parameters->PacketFormat = kVlanTaggedFormat;
        (void)KepSetCurrentRxQueue(handle, kReceiveQueue);
        (void)KepSetCurrentTxQueue(handle, 0);
        const uint32_t count = KepGetTxQueueCount(handle);
        const uint32_t queues = count > 1 ? kMostQueues : count;
        for (uint32_t queue = 0; queue < queues; queue++) {
            Parameters->TxQueueNumber = queue;
            (void)KepSetCurrentTxQueue(handle, queue);
            const KEP_STATUS status = TestQueue(Node, Parameters, &buffers, queue, StopFlag);
            result = status != KEP_SUCCESS ? status : result;
        }
        if (result == KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Tx test passed: CM tag inserted correctly.\n");
        }
        EndTest(handle);
    }
    return result;
}
