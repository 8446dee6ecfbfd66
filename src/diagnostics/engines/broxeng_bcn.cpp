// The BCN receive test: on each receive queue an EtherType filter steers
// the congestion-management frames (EtherType 0x8886) there under the
// expected filter tag; a BCN frame sent to the adapter's own address on
// queue 0 must arrive on that queue, report that tag and be unchanged.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_feature.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint16_t kBcnEthertype = 0x8886;
constexpr uint32_t kArrivalMilliseconds = 2;
constexpr uint32_t kTagShift = 20;
constexpr uint32_t kComparePercentage = 100;
constexpr uint8_t kFilterOn = 1;
constexpr uint8_t kFilterOff = 0;

// Sends one BCN frame and judges its arrival on the queue; the filter is
// cleared on every failure.
KEP_STATUS TestQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Queue, uint32_t Tag, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t length =
        _BroxBuildFlowControlFrame(Node, Node->MacAddress, BROX_FLOW_CONTROL_BCN, nullptr, Buffers->Transmit);
    (void)_BroxSendOnePacket(Node, Parameters, 0, Buffers->Transmit, length, nullptr);
    KepDelayMilliseconds(kArrivalMilliseconds);
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t received = BROX_FEATURE_BUFFER_BYTES;
    uint32_t descriptor = 0;
    const KEP_STATUS status =
        _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive, &received, StopFlag, &descriptor);
    const uint8_t filter = static_cast<uint8_t>(Tag);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Rx Test Failed: Packet %d was not received on expected queue %d.\n",
                      Queue, Queue);
        (void)KepSetupEthertypeFilter(handle, static_cast<uint8_t>(Queue), filter, kBcnEthertype, kFilterOff);
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (descriptor >> kTagShift != Tag) {
        KepDebugPrint(BROX_DEBUG_ENGINE,
                      "BCN Rx Test Failed: Packet %d was filtered through incorrect ethertype filter.\n", Queue);
        (void)KepSetupEthertypeFilter(handle, static_cast<uint8_t>(Queue), filter, kBcnEthertype, kFilterOff);
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (!_BroxComparePacketData(Node, Buffers->Transmit, length, Buffers->Receive, received, kComparePercentage)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Packet doesn't match\n");
        (void)KepSetupEthertypeFilter(handle, static_cast<uint8_t>(Queue), filter, kBcnEthertype, kFilterOff);
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Test Rx Passed: Packet %d was received on expected queue. %d\n", Queue,
                  Queue);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestBcnRx(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Tag,
                                 int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t queues = KepGetRxQueueCount(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Rx Test Info: Test Started.\n");
    if (!BroxPollForValidLinkState(Node, StopFlag, 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "BCN Rx test failed: No valid link could be established.\n");
        return KEP_STATUS_NO_LINK;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Rx Test Info: Number of Rx Queues: %d\n", queues);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    BROX_FEATURE_BUFFERS buffers;
    if (!buffers.Allocated()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_STATUS result = KEP_SUCCESS;
    const uint8_t filter = static_cast<uint8_t>(Tag);
    uint32_t queue = 0;
    for (; queue < queues && result == KEP_SUCCESS; queue++) {
        Parameters->TxQueueNumber = 0;
        Parameters->RxQueueNumber = queue;
        (void)KepSetCurrentTxQueue(handle, 0);
        (void)KepSetCurrentRxQueue(handle, queue);
        result = KepSetupEthertypeFilter(handle, static_cast<uint8_t>(queue), filter, kBcnEthertype, kFilterOn);
        if (result == KEP_SUCCESS) {
            result = TestQueue(Node, Parameters, &buffers, queue, Tag, StopFlag);
        }
    }
    if (result == KEP_SUCCESS) {
        if (queues != 0) {
            (void)KepSetupEthertypeFilter(handle, static_cast<uint8_t>(queues - 1), filter, kBcnEthertype, kFilterOff);
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "BCN Rx test passed: Packets filtered correctly.\n");
    }
    (void)KepFreeReceiveResources(handle);
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    return result;
}
