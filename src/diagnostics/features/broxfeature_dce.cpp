// The DCE arbiter test: with the adapter's traffic classes on, a packet
// tagged with priority i must arrive on the first receive queue of class
// i (queue i x class count), whatever transmit queue sent it.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_i.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint64_t kVlanTaggedFormat = 0xFF190001u;  // packet type 25, VLAN-tagged Ethernet
constexpr uint32_t kRounds = 500;
constexpr uint16_t kPriorityShift = 13;
constexpr uint16_t kPriorityLowBits = 0x6000u;  // bits 13-14, cleared before the class is written
} // namespace

uint32_t _BroxBuildDceClassPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Class,
                                  uint8_t *Buffer)
{
    return _BroxBuildDceClassPacketTo(Node, Parameters, Class, Node->MacAddress, Buffer);
}

uint32_t _BroxBuildDceClassPacketTo(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Class,
                                    const uint8_t *Destination, uint8_t *Buffer)
{
    (void)BroxClearPacketHeaders(Node);
    BROX_PACKET_HEADER *header = BroxAddPacketHeader(Node, BROX_PACKET_VLAN);
    if (header == nullptr) {
        return 0;
    }
    // The header's words are kept in host order until the packet is built.
    const uint16_t tag = BroxGet16(header->Image + BROX_VLAN_TAG);
    BroxPut16(header->Image + BROX_VLAN_TAG, static_cast<uint16_t>((tag & ~kPriorityLowBits) | Class << kPriorityShift));
    std::memcpy(header->Image, Destination, 6);
    return BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, Buffer);
}

KEP_STATUS _BroxReceiveDceClassPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue, int32_t *StopFlag)
{
    (void)KepSetCurrentRxQueue(Node->AdapterHandle, Queue);
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t received = BROX_FEATURE_BUFFER_BYTES;
    uint32_t descriptor = 0;
    const KEP_STATUS status =
        _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive, &received, StopFlag, &descriptor);
    if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet was not received on expected queue in DCE arbiter test.\n");
    }
    return status;
}

namespace {

// The rounds: each class once per round; 0, or what ended the test.
KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Classes, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Parameters->TxQueueNumber = BROX_EVERY_QUEUE;
    // Every class's queue is readied before the first packet, so that the
    // first packet of a class finds its queue taking frames.
    for (uint32_t i = 0; i < Classes; i++) {
        (void)KepSetCurrentRxQueue(handle, i * Classes);
    }
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    for (uint32_t round = 0; round < kRounds; round++) {
        for (uint32_t i = 0; i < Classes; i++) {
            const uint32_t length = _BroxBuildDceClassPacket(Node, Parameters, i, Buffers->Transmit);
            _BroxSelectTestQueue(Node, Parameters, true);
            (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length,
                                     &options);
            (void)BroxClearPacketHeaders(Node);
            const uint32_t queue = i * Classes;
            const KEP_STATUS status = _BroxReceiveDceClassPacket(Node, Parameters, Buffers, queue, StopFlag);
            if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            if (status != KEP_SUCCESS && i + 1 == Classes) {
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxRunDceArbiterTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag, BROX_DCE_ROUNDS Rounds)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    Parameters->PacketFormat = kVlanTaggedFormat;
    uint32_t classes = 0;
    KEP_STATUS result = KepEnableDceMode(handle, true, &classes);
    // The access layer refuses the switch without a class-count word, off
    // as well as on: every switch-off hands one.
    uint32_t unused = 0;
    if (result != KEP_SUCCESS) {
        (void)KepEnableDceMode(handle, false, &unused);
        return result;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running DCE Arbiter test\n");
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    {
        BROX_FEATURE_BUFFERS buffers;
        result = buffers.Allocated() ? Rounds(Node, Parameters, &buffers, classes, StopFlag)
                                     : KEP_STATUS_NOT_ENOUGH_SPACE;
        (void)KepSetTransmitUnit(handle, false);
        (void)KepSetReceiveUnit(handle, false);
        (void)KepStopAdapter(handle);
        (void)KepEnableDceMode(handle, false, &unused);
    }
    return result;
}

KEP_STATUS _BroxGenericTestDceArbiters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return _BroxRunDceArbiterTest(Node, Parameters, LinkSettings, StopFlag, RunRounds);
}
