// The control packet and the responder: every waiting packet received,
// control packets obeyed, the others echoed to their sender.
#include "broxeng_responder.h"

#include <cstring>

#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "devicegen_i.h"
#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
// Debug categories of the responder's messages.
constexpr uint32_t kCommandTrace = 0x20;
constexpr uint32_t kLinkTrace = 0x2000;
constexpr uint32_t kFailure = 0x800000;
constexpr char kCommandMarker[] = "BROX COMMAND";
constexpr uint32_t kMarkerOffset = 14;
constexpr uint32_t kMarkerSize = 12;
constexpr uint32_t kCommandOffset = 26;
// The responder's reply marker: four zero bytes and "ADAPTER DIAGNOSTIC".
constexpr uint8_t kReplyMarker[22] = {0, 0, 0, 0, 'A', 'D', 'A', 'P', 'T', 'E', 'R', ' ',
                                      'D', 'I', 'A', 'G', 'N', 'O', 'S', 'T', 'I', 'C'};
// The fabric tag put in front of an echo, and the descriptor bytes it is
// made of.
constexpr uint32_t kFabricTagSize = 8;
constexpr uint32_t kTagFirstOffset = 14;
constexpr uint32_t kTagSecondOffset = 16;
constexpr uint32_t kDescriptorBytes = 32;
constexpr uint32_t kDescriptorFormatOne = 1;
constexpr uint32_t kOffloadOff = 0;

uint16_t Swapped16(const uint8_t *Bytes) { return static_cast<uint16_t>(Bytes[0] << 8 | Bytes[1]); }

void PutLe32(uint8_t *Bytes, uint32_t Value)
{
    for (uint32_t i = 0; i < 4; i++) {
        Bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

// Obeys a control packet; false when the packet is to be echoed.
bool Obey(BROX_ADAPTER_NODE *Node, uint32_t Command, const uint8_t *Packet, int32_t *StopFlag)
{
    switch (Command) {
    case BROX_COMMAND_RESET_ADAPTER:
        KepDebugPrint(kCommandTrace, "Responder received reset adapter command\n");
        (void)KepResetAdapter(Node->AdapterHandle);
        return true;
    case BROX_COMMAND_STOP:
        KepDebugPrint(kCommandTrace, "Responder received stop command\n");
        *StopFlag = BROX_STOP_NOW;
        return true;
    case BROX_COMMAND_CLEAR_STATISTICS:
        KepDebugPrint(kCommandTrace, "Responder received clear stats command\n");
        (void)BroxClearStatistics(Node);
        return true;
    case BROX_COMMAND_STATISTICS: {
        KepDebugPrint(kCommandTrace, "Responder received get IEEE stats command\n");
        uint64_t summary[BROX_STATISTICS_SUMMARY_COUNTERS] = {};
        if (Node->Functions.FuncGetHwStatisticsSummary != nullptr) {
            (void)Node->Functions.FuncGetHwStatisticsSummary(Node, summary);
        }
        // The request itself is no traffic of the test.
        summary[0]--;
        (void)_BroxSendCommandPacket(Node, Packet + 6, BROX_COMMAND_STATISTICS, summary, sizeof summary);
        return true;
    }
    default:
        KepDebugPrint(kCommandTrace, "Responder received unhandled command 0x%x\n", Command);
        return false;
    }
}
} // namespace

KEP_STATUS _BroxSendCommandPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Command,
                                  const void *Data, uint32_t DataSize)
{
    BroxEngineBuffer packet(BROX_CONTROL_PACKET_SIZE);
    if (Node == nullptr || Destination == nullptr || !packet) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    uint8_t *p = packet.Bytes();
    std::memset(p, 0, BROX_CONTROL_PACKET_SIZE);
    std::memcpy(p, Destination, 6);
    std::memcpy(p + 6, Node->MacAddress, 6);
    p[12] = static_cast<uint8_t>(BROX_CONTROL_PACKET_SIZE);
    p[13] = 0;
    std::memcpy(p + kMarkerOffset, kCommandMarker, kMarkerSize);
    PutLe32(p + kCommandOffset, Command);
    if (Data != nullptr) {
        const uint32_t size = DataSize < BROX_CONTROL_DATA_SIZE ? DataSize : BROX_CONTROL_DATA_SIZE;
        KepDebugPrint(kCommandTrace, "Data not null. Copying %d bytes\n", size);
        std::memcpy(p + BROX_CONTROL_DATA_OFFSET, Data, size);
    }
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    return KepTransmitDataAndConfirmOnQueue(Node->AdapterHandle, 0, p, BROX_CONTROL_PACKET_SIZE, BROX_CONFIRM_WAIT,
                                            &options);
}

bool _BroxIsResponderReply(const uint8_t *Packet)
{
    return Packet != nullptr && std::memcmp(Packet + kMarkerOffset, kReplyMarker, sizeof kReplyMarker) == 0;
}

bool _BroxServeWaitingPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Buffer,
                              int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepHasLinkChanged(handle)) {
        KepDebugPrint(kLinkTrace, "Link changed interrupt - querying\n");
        (void)_BroxCheckForValidLinkState(Node);
    }
    uint32_t waiting = 0;
    uint32_t amount = 0;
    if (KepGetReceiveResourceCount(handle, &waiting) != KEP_SUCCESS) {
        KepDebugPrint(kFailure, "ERROR: Failed to get receive resource count\n");
        return false;
    }
    if (KepGetRxResourceAllocationAmount(handle, &amount) != KEP_SUCCESS) {
        KepDebugPrint(kFailure, "ERROR: Failed to get receive resource allocation amount\n");
        return false;
    }
    if (waiting > amount) {
        KepDebugPrint(kFailure, "ERROR: Incorrect number of recieve resources to process\n");
        return false;
    }
    const uint32_t offset = Parameters->AddFabricTag ? kFabricTagSize : 0;
    uint8_t *packet = Buffer + offset;
    for (uint32_t i = 0; i < waiting; i++) {
        uint32_t length = BROX_RESPONDER_BUFFER_SIZE - offset;
        uint8_t descriptor[kDescriptorBytes] = {};
        if (KepReceiveDataAndDescriptor(handle, packet, &length, descriptor, nullptr) != KEP_SUCCESS) {
            BroxCount(Node, BROX_STATISTIC_RX_ERRORS);
            continue;
        }
        if (BroxLinkStateField(&Node->LinkState, KEP_LINK_STATE_OFFSET_LINK_UP) == 0) {
            KepDebugPrint(kLinkTrace, "Link changed rx packet - querying\n");
            (void)_BroxCheckForValidLinkState(Node);
        }
        const uint32_t command = _BroxGetCommandCode(packet, length);
        if (command != 0 && Obey(Node, command, packet, StopFlag)) {
            continue;
        }
        if (!Parameters->SmartEchoDisabled) {
            std::memcpy(packet, packet + 6, 6);
            std::memcpy(packet + 6, Node->MacAddress, 6);
        }
        BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
        uint8_t *sent = packet;
        uint32_t sentLength = length;
        if (Parameters->AddFabricTag) {
            PutLe32(Buffer, static_cast<uint32_t>(Swapped16(descriptor + kTagFirstOffset)) << 16);
            PutLe32(Buffer + 4, Swapped16(descriptor + kTagSecondOffset));
            sent = Buffer;
            sentLength += kFabricTagSize;
        }
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        const KEP_STATUS status = _BroxSendOnePacket(Node, Parameters, queue, sent, sentLength, &options);
        if (status != KEP_SUCCESS) {
            BroxCount(Node, BROX_STATISTIC_TX_ERRORS);
            _BroxPrintTransmitFailure(queue, status);
            break;
        }
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    return true;
}

KEP_STATUS _BroxGenericResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    BroxEngineBuffer buffer(BROX_RESPONDER_BUFFER_SIZE);
    if (Node == nullptr || StopFlag == nullptr || Parameters == nullptr || !buffer) {
        KepDebugPrint(kFailure, "ERROR: Invalid parameters\n");
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)BroxClearStatistics(Node);
    _BroxDetermineAndRunTxRxCallback(Node);
    if (Parameters->DropBadPackets) {
        (void)KepSetStoreBadPackets(handle, false);
    }
    if ((Parameters->EnableOffloads & BROX_OFFLOAD_RESPONDER_RECEIVE) != 0 &&
        KepIsOffloadSupported(handle, BROX_OFFLOAD_RESPONDER_RECEIVE)) {
        (void)KepSetTxDescriptorType(handle, kDescriptorFormatOne);
        (void)KepSetRxDescriptorType(handle, kDescriptorFormatOne);
        (void)KepSetOffloadMode(handle, BROX_OFFLOAD_RESPONDER_RECEIVE);
    }
    if (BroxStopRequested(StopFlag)) {
        (void)KepSetOffloadMode(handle, kOffloadOff);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KEP_STATUS status = KEP_SUCCESS;
    while (!BroxStopRequested(StopFlag)) {
        if (!_BroxServeWaitingPackets(Node, Parameters, buffer.Bytes(), StopFlag)) {
            status = BROX_STATUS_TRANSMIT_FAILURE;
            break;
        }
    }
    if (status == KEP_SUCCESS) {
        status = _BroxDetermineSenderResults(Node);
    }
    (void)KepSetOffloadMode(handle, kOffloadOff);
    return status;
}

KEP_STATUS _BroxGenericTestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    const KEP_STATUS status = _BroxGenericResponder(Node, Parameters, StopFlag);
    (void)KepStopAdapter(Node->AdapterHandle);
    return status;
}

KEP_STATUS _BroxGenericTestResponderHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                         int32_t *StopFlag)
{
    (void)Value;
    return _BroxGenericTestResponder(Node, Parameters, nullptr, StopFlag);
}

KEP_STATUS _BroxDetermineSenderResults(BROX_ADAPTER_NODE *Node)
{
    const uint64_t received = BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED);
    const uint64_t sent = BroxCounter(Node, BROX_STATISTIC_PACKETS_SENT);
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxDetermineSenderResults:\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, " PacketsReceived = %ld\n", static_cast<long>(received));
    KepDebugPrint(BROX_DEBUG_ENGINE, " PacketsSent = %ld\n", static_cast<long>(sent));
    return sent / 4 < received ? KEP_SUCCESS : BROX_STATUS_TOO_MANY_MISSING_PACKETS;
}
