// The link test and the transmit-only engines: packet by packet when each
// packet must change or needs its own descriptors, else the family's
// same-packet road, which loads one packet into the ring and hands only
// counts to the hardware.
#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kSettleAfterTestMs = 2;

// Whether the transmit test must send packet by packet.
bool NeedsPerPacketLoop(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    return Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPacketSize ||
           KepGetTxDescriptorType(Node->AdapterHandle) != 0 || Parameters->UseTxDescriptors ||
           (Parameters->EnableOffloads != 0 && (Parameters->EnableOffloads & BROX_OFFLOADS_SAME_PACKET_ALLOWED) == 0);
}

KEP_STATUS RunSamePacketHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                             uint32_t Size, const uint8_t *Payload, int32_t *StopFlag)
{
    if (Node->Functions.FuncTransmitSamePacket == nullptr) {
        return BROX_EMPTY_FuncTransmitSamePacket;
    }
    return Node->Functions.FuncTransmitSamePacket(Node, Parameters, Destination, Size, Payload, StopFlag);
}
} // namespace

KEP_STATUS _BroxGenericTestLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepStartAdapter(Node->AdapterHandle);
    Node->TestProgress = BROX_PROGRESS_WAITING_FOR_LINK;
    return _BroxPollForValidLinkState(Node, StopFlag, 0, false) ? KEP_SUCCESS : BROX_STATUS_LINK_TEST_FAILED;
}

KEP_STATUS _BroxGenericTestTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                    const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                    int32_t *StopFlag)
{
    (void)Unused;
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // The adapter record keeps no started mark; starting a running adapter
    // changes nothing, so it is left as the test found it.
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "_BroxGenericTestTransmit: enabling the transmitter\n");
    (void)KepSetTransmitUnit(handle, true);
    Destination = BroxDestinationOrBroadcast(Destination);
    (void)KepSetOffloadMode(handle, Parameters->EnableOffloads);
    if (Parameters->PacketFormat == BROX_FORMAT_RANDOM_DATA_A || Parameters->PacketFormat == BROX_FORMAT_RANDOM_DATA_B) {
        Parameters->GenerateRandomPacketData = 1;
    }
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING;
    KEP_STATUS status = KEP_SUCCESS;
    if (BroxPacketPattern(Parameters->PacketFormat) == BROX_FORMAT_VARIANT_SAME_PACKET) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "Using _BroxTransmitSamePacket for speed. Fast Random.\n");
        status = RunSamePacketHook(Node, Parameters, Destination, Size, Payload, StopFlag);
    } else if (NeedsPerPacketLoop(Node, Parameters)) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "Random packet or Random size. Using _BroxTransmit\n");
        status = _BroxTransmit(Node, Parameters, Destination, Size, Payload, StopFlag);
    } else {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "Using _BroxTransmitSamePacket for speed.\n");
        status = RunSamePacketHook(Node, Parameters, Destination, Size, Payload, StopFlag);
    }
    KepDelayMilliseconds(kSettleAfterTestMs);
    return status;
}

KEP_STATUS _BroxTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                         uint32_t Size, const uint8_t *Payload, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering _BroxTransmit. Polling for link\n");
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxTransmit: Quitting because no link.\n");
        return KEP_STATUS_NO_LINK;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Adapter has link\n");
    if (Parameters->ClearStatsCounts) {
        std::fill(std::begin(Node->Statistics.Counters), std::end(Node->Statistics.Counters), 0);
    }
    BroxBuffer packet = BroxAllocateBuffer();
    if (!packet) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Starting tx loop\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t *sent = &Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    uint64_t lastTaken = BroxStartStallWatch();
    for (uint32_t index = 0;; index++) {
        (void)_BroXsetIpSec(Node, Parameters, index);
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, Size, Payload, packet.get());
        do {
            if (BroxIsLimited(Parameters->PacketsToSend) && *sent >= Parameters->PacketsToSend) {
                return KEP_SUCCESS;
            }
            if (BroxStopRequested(StopFlag)) {
                return KEP_SUCCESS;
            }
            _BroxSelectTestQueue(Node, Parameters, true);
            const uint32_t queue = KepGetCurrentTxQueue(handle);
            const KEP_STATUS status = _BroxSendOnePacket(Node, Parameters, queue, packet.get(), length, nullptr);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "KepTransmitDataAndConfirm on queue %d failed code %08x, %s\n", queue,
                              status, KepGetStatusCodeText(status));
            }
            // A transmitter that takes no packet would keep the loop running.
            if (BroxTransmitStalled(&lastTaken, status == KEP_SUCCESS)) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxTransmit: Quitting because the transmitter takes nothing.\n");
                return KEP_STATUS_TRANSMIT_TIMED_OUT;
            }
            _BroxDetermineAndRunTxRxCallback(Node);
        } while (!BroxRebuildsEveryPacket(Parameters));
    }
}

KEP_STATUS _BroxGenericTransmitSamePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                          int32_t *StopFlag)
{
    static const char kName[] = "_BroxGenericTransmitSamePacket";
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Error: %s received invalid parameter.\n", kName);
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering _BroxGenericTransmitSamePacket\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "This routine is used when one packet can be generated and\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "transmitted over again - data pattern and size are fixed\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "not random. The packet is built and the adapter's resources\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "are filled with this packet. Then the adapter is told to\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "keep transmitting as fast as possible (move tail to head - 1).\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS status = KEP_SUCCESS;
    (void)KepSetCurrentTxQueue(handle, Parameters->TxQueueNumber);
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxTransmitSamePacket: Quitting because no link.\n");
        status = KEP_STATUS_NO_LINK;
    } else if (BroxBuffer packet = BroxAllocateBuffer(); !packet) {
        status = KEP_STATUS_NOT_ENOUGH_SPACE;
    } else {
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, Size, Payload, packet.get());
        uint32_t allocation = 0;
        const uint32_t loaded = BroxLoadSamePacketRing(Node, Parameters, Destination, packet.get(), length, &allocation);
        _BroxDetermineAndRunTxRxCallback(Node);
        const uint64_t start = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        uint64_t lastTaken = BroxStartStallWatch();
        while (!BroxStopRequested(StopFlag)) {
            bool stalled = false;
            if (BroxRunSamePacketPass(Node, Parameters, queue, start, loaded, allocation, &lastTaken, &stalled) !=
                KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "_BroxTransmitSamePacket: Quitting because of transmit failure.\n");
                status = BROX_STATUS_TRANSMIT_FAILURE;
                break;
            }
            if (stalled) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "_BroxTransmitSamePacket: Quitting because the transmitter takes nothing.\n");
                status = KEP_STATUS_TRANSMIT_TIMED_OUT;
                break;
            }
            _BroxDetermineAndRunTxRxCallback(Node);
            if (BroxIsLimited(Parameters->PacketsToSend) &&
                Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] - start >= Parameters->PacketsToSend) {
                break;
            }
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting %s with status %X\n", kName, status);
    return status;
}
