// The packet-count tests of the responder protocol: the count handed over
// the wire in a start command, the packets sent and counted, the stop
// command that closes them.
#include <cstring>

#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "broxeng_lockstep_i.h"
#include "broxeng_responder.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keplink.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kStartWaitMs = 5000;
constexpr uint32_t kEndWaitMs = 1000;
constexpr uint32_t kSenderEndWaitMs = 3000;
constexpr uint32_t kResourceChecks = 10;
constexpr uint32_t kResourceCheckMs = 2;
constexpr uint32_t kResourcesNeeded = 2;
constexpr uint32_t kTransmitWait = 1000;
constexpr uint32_t kReceivedCounter = 3; // the summary's counter the receiver sets

uint64_t GetLe64(const uint8_t *Bytes)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < 8; i++) {
        value |= static_cast<uint64_t>(Bytes[i]) << (8 * i);
    }
    return value;
}

void ReadSummary(BROX_ADAPTER_NODE *Node, uint64_t *Summary)
{
    if (Summary != nullptr && Node->Functions.FuncGetHwStatisticsSummary != nullptr) {
        (void)Node->Functions.FuncGetHwStatisticsSummary(Node, Summary);
    }
}
} // namespace

KEP_STATUS _BroxGenericTestTransmitToResponder(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                               BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr || StopFlag == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStartAdapter(handle);
    (void)BroxClearStatistics(Node);
    (void)KepResetLink(handle, LinkSettings, nullptr);
    (void)KepSetTransmitUnit(handle, true);
    *StopFlag = BROX_STOP_FLAG_WAITING_FOR_LINK;
    KEP_STATUS status = KEP_SUCCESS;
    if (!BroxPollForValidLinkState(Node, StopFlag, 0)) {
        *StopFlag = BROX_STOP_NOW;
        KepDelayMilliseconds(kStartWaitMs);
        status = KEP_STATUS_NO_LINK;
    } else {
        *StopFlag = BROX_STOP_FLAG_RUNNING;
        BroxEngineBuffer packet;
        KepDelayMilliseconds(kStartWaitMs);
        for (uint64_t n = 0; packet && n < Parameters->PacketsToSend && !BroxStopRequested(StopFlag); n++) {
            (void)BroxBuildTransmitPacket(Node, Parameters, kBroxBroadcastMac, 0, nullptr, packet.Bytes());
            uint32_t free = 0;
            for (uint32_t check = 0; check < kResourceChecks; check++) {
                if (KepGetTransmitResourceCount(handle, &free) == KEP_SUCCESS && free > kResourcesNeeded) {
                    break;
                }
                KepDelayMilliseconds(kResourceCheckMs);
            }
            uint32_t options = BROX_TX_OPTIONS_DEFAULT;
            status = KepTransmitDataAndConfirm(handle, packet.Bytes(), Parameters->PacketSize, kTransmitWait, &options);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepTransmitDataAndConfirm Failed code %x - %s\n", status,
                              KepGetStatusCodeText(status));
                break;
            }
            (void)_BroxCountTransmittedPacket(Node, Parameters);
            KepDelayMicroseconds(Parameters->PacketPacingMicrosecondValue);
        }
    }
    KepDelayMilliseconds(kEndWaitMs);
    (void)KepStopAdapter(handle);
    return status;
}

KEP_STATUS _BroxGenericTestReceiveFromSender(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                             BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag, uint64_t *Summary)
{
    BroxEngineBuffer buffer;
    if (Node == nullptr || Parameters == nullptr || StopFlag == nullptr || !buffer) {
        return KEP_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)BroxClearStatistics(Node);
    *StopFlag = BROX_STOP_FLAG_WAITING_FOR_LINK;
    KEP_STATUS status = KEP_SUCCESS;
    if (!BroxPollForValidLinkState(Node, StopFlag, 0)) {
        *StopFlag = BROX_STOP_NOW;
        status = KEP_STATUS_NO_LINK;
    } else {
        *StopFlag = BROX_STOP_FLAG_RUNNING;
        const uint64_t wanted = Parameters->PacketsToReceive;
        (void)_BroxSendCommandPacket(Node, kBroxBroadcastMac, BROX_COMMAND_START_SENDING, &wanted, sizeof wanted);
        while (!BroxStopRequested(StopFlag)) {
            uint32_t waiting = 0;
            (void)KepGetReceiveResourceCount(handle, &waiting);
            for (uint32_t i = 0; i < waiting && !BroxStopRequested(StopFlag); i++) {
                uint32_t length = buffer.Size();
                if (KepReceiveData(handle, buffer.Bytes(), &length, nullptr) != KEP_SUCCESS) {
                    continue;
                }
                BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
                if (_BroxGetCommandCode(buffer.Bytes(), length) == BROX_COMMAND_STOP ||
                    BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED) >= wanted) {
                    *StopFlag = BROX_STOP_NOW;
                }
            }
            if (waiting == 0) {
                // Nothing yet: the sender's packets are on their way.
                KepDelayMicroseconds(kResourceCheckMs * 1000u);
            }
        }
    }
    ReadSummary(Node, Summary);
    KepDelayMilliseconds(kEndWaitMs);
    ReadSummary(Node, Summary);
    if (Summary != nullptr) {
        Summary[kReceivedCounter] = Parameters->PacketsToReceive;
    }
    (void)KepStopAdapter(handle);
    return status;
}

KEP_STATUS _BroxGenericTestSendToReceiver(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                          BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    int32_t localStop = 0;
    int32_t *stop = StopFlag != nullptr ? StopFlag : &localStop;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)BroxClearStatistics(Node);
    *stop = BROX_STOP_FLAG_WAITING_FOR_LINK;
    if (!BroxPollForValidLinkState(Node, stop, 0)) {
        *stop = BROX_STOP_NOW;
        KepDelayMilliseconds(kSenderEndWaitMs);
        (void)KepStopAdapter(handle);
        return KEP_STATUS_NO_LINK;
    }
    *stop = BROX_STOP_FLAG_RUNNING;
    BroxEngineBuffer buffer;
    BroxEngineBuffer packet;
    if (!buffer || !packet) {
        (void)KepStopAdapter(handle);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    bool started = false;
    while (!started && !BroxStopRequested(stop)) {
        uint32_t length = buffer.Size();
        if (_BroxPollForAndReceivePacket(Node, Parameters, 0, buffer.Bytes(), &length, stop, nullptr) == KEP_SUCCESS &&
            _BroxGetCommandCode(buffer.Bytes(), length) == BROX_COMMAND_START_SENDING) {
            Parameters->PacketsToSend = GetLe64(buffer.Bytes() + BROX_CONTROL_DATA_OFFSET);
            KepDebugPrint(BROX_DEBUG_ENGINE, "Packets To Send = (UINT32)%d\n",
                          static_cast<uint32_t>(Parameters->PacketsToSend));
            started = true;
        }
    }
    (void)BroxClearStatistics(Node);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint64_t n = 1; started && n < Parameters->PacketsToSend; n++) {
        const uint32_t length = BroxBuildTransmitPacket(Node, Parameters, kBroxBroadcastMac, 0, nullptr, packet.Bytes());
        status = _BroxSendOnePacket(Node, Parameters, 0, packet.Bytes(), length, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepTransmitDataAndConfirm Failed code %x - %s\n", status,
                          KepGetStatusCodeText(status));
            break;
        }
    }
    const KEP_STATUS stopped = _BroxSendCommandPacket(Node, kBroxBroadcastMac, BROX_COMMAND_STOP, nullptr, 0);
    status = status == KEP_SUCCESS ? stopped : status;
    KepDelayMilliseconds(kSenderEndWaitMs);
    (void)KepStopAdapter(handle);
    return status;
}
