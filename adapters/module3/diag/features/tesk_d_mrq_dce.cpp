// The multiple receive queue test of J21: with the eight-class DCE mode
// and eight receive pools on, the packet of class k to the address of pool
// p must arrive on queue p + 8 k, for 100 packets of every class of every
// pool. A pool's queues are readied before its packets and their receive
// resources freed after them.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_thread.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "tesk_d_features.h"

namespace {

constexpr uint32_t kPools = 8;
constexpr uint32_t kPacketsPerClass = 100;
constexpr uint32_t kQueuesPerClass = 8;
constexpr uint64_t kVlanTaggedFormat = 0xFF190001u; // packet type 25, VLAN-tagged Ethernet

// The queues of pool p, one a class: p, p + 8, ..., p + 56.
uint32_t PoolClassQueue(uint32_t Pool, uint32_t Class) { return Pool + kQueuesPerClass * Class; }

// The packets of one pool's class; 0, or what ends the test.
KEP_STATUS SendClass(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     const uint8_t *Destination, uint32_t Queue, uint32_t Class, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS result = KEP_SUCCESS;
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    for (uint32_t packet = 0; packet < kPacketsPerClass; packet++) {
        const uint32_t length = _BroxBuildDceClassPacketTo(Node, Parameters, Class, Destination, Buffers->Transmit);
        _BroxSelectTestQueue(Node, Parameters, true);
        (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length,
                                 &options);
        (void)KepSetCurrentRxQueue(handle, Queue);
        std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        uint32_t descriptor = 0;
        const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive,
                                                               &received, StopFlag, &descriptor);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        result = status != KEP_SUCCESS ? status : result;
    }
    return result;
}

KEP_STATUS SendToPools(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                       uint32_t Classes, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t classes = Classes < kQueuesPerClass ? Classes : kQueuesPerClass;
    for (uint32_t p = 0; p < kPools; p++) {
        uint8_t destination[6];
        _BroxQorvixPoolAddress(Node->MacAddress, p, destination);
        for (uint32_t k = 0; k < classes; k++) {
            const KEP_STATUS status =
                SendClass(Node, Parameters, Buffers, destination, PoolClassQueue(p, k), k, StopFlag);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        for (uint32_t k = 0; k < kQueuesPerClass; k++) {
            (void)KepFreeReceiveResourcesPerQueue(handle, PoolClassQueue(p, k));
        }
        if (p + 1 < kPools) {
            for (uint32_t k = 0; k < kQueuesPerClass; k++) {
                (void)KepSetCurrentRxQueue(handle, PoolClassQueue(p + 1, k));
            }
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxTeskTestMultipleRxQueuesDce(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
    }
    Parameters->TxQueueNumber = BROX_EVERY_QUEUE;
    Parameters->PacketFormat = kVlanTaggedFormat;
    uint32_t classes = 0;
    KEP_STATUS result = KepEnableDceMode(handle, true, &classes);
    (void)_BroxConfigureQorvix(Node, nullptr, kPools, true);
    if (result == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running Multiple RX queue test\n");
        (void)KepStartAdapter(handle);
        (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
        (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
        (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
        {
            BROX_FEATURE_BUFFERS buffers;
            result = buffers.Allocated() ? SendToPools(Node, Parameters, &buffers, classes, StopFlag)
                                         : KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        (void)KepSetTransmitUnit(handle, false);
        (void)KepSetReceiveUnit(handle, false);
        (void)KepStopAdapter(handle);
    }
    // The switch-off needs a class-count word too (the access layer refuses it without one).
    (void)KepEnableDceMode(handle, false, &classes);
    (void)_BroxConfigureQorvix(Node, nullptr, kPools, false);
    return result;
}
