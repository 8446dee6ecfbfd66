// The sender side of the responder protocol: a responder found by
// broadcasting test packets until one answers, and the sender tests that
// send to it and judge the link by the echoes.
#include <cstring>

#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "devicegen_i.h"
#include "broxeng_lockstep.h"
#include "broxeng_lockstep_i.h"
#include "broxeng_responder.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "keplink.h"

namespace {
constexpr uint32_t kSenderBufferSize = 16384;
constexpr uint32_t kFindWaitMs = 5;
constexpr uint32_t kAttemptWaitMs = 100;
constexpr uint32_t kPacketsPerAttempt = 8;
constexpr uint32_t kAttempts = 9;
constexpr uint32_t kRestartAfterAttempt = 4;
constexpr uint32_t kDiscoveryPacketSize = 1008;
constexpr uint32_t kLockStepMinimumSize = 100;
constexpr uint32_t kLockStepMaximumSize = 1024;
constexpr uint32_t kFullCompare = 100;
constexpr uint32_t kRandomPattern = 1;

// Every packet waiting on the current receive queue, with the resource
// checks of the sender's loops: false (the stop flag raised, *Status set)
// when they fail. Each responder reply is handed to Reply; true from it
// ends the receive early.
template <typename REPLY>
bool ReceiveWaiting(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint8_t *Buffer,
                    int32_t *StopFlag, KEP_STATUS *Status, REPLY Reply)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t waiting = 0;
    uint32_t amount = 0;
    if (KepGetReceiveResourceCount(handle, &waiting) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepGetReceiveResourceCount failed\n");
        *StopFlag = BROX_STOP_NOW;
        *Status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        return false;
    }
    if (KepGetRxResourceAllocationAmount(handle, &amount) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepGetRxResourceAllocationAmount failed\n");
        *StopFlag = BROX_STOP_NOW;
        *Status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        return false;
    }
    if (waiting > amount) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Too large number of Rx packets\n");
        *StopFlag = BROX_STOP_NOW;
        *Status = BROX_STATUS_UNEXPECTED_PACKET;
        return false;
    }
    for (uint32_t i = 0; i < waiting; i++) {
        uint32_t length = kSenderBufferSize;
        if (KepReceiveData(handle, Buffer, &length, nullptr) != KEP_SUCCESS) {
            continue;
        }
        if (_BroxCheckReceivedPacketAddress(Node, Buffer, Parameters) && _BroxIsResponderReply(Buffer) &&
            Reply(Buffer)) {
            return true;
        }
    }
    return true;
}
} // namespace

KEP_STATUS _BroxSendToFindResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    const uint8_t *Destination, uint8_t *ResponderMac, int32_t *StopFlag)
{
    const char *invalid = Node == nullptr          ? "Invalid adapter node\n"
                          : StopFlag == nullptr    ? "Invalid event pointer\n"
                          : Destination == nullptr ? "Null MAC address pointer\n"
                          : Parameters == nullptr  ? "Invalid pointer to TX/RX parameters structure\n"
                                                   : nullptr;
    if (invalid != nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s", invalid);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    BroxEngineBuffer packet(kSenderBufferSize);
    BroxEngineBuffer received(kSenderBufferSize);
    if (!packet || !received) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Not enough memory for buffers\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Node->TestProgress = BROX_PROGRESS_FINDING_RESPONDER;
    Parameters->TxPacketPacingDisabled = 1;
    if (BroxClearStatistics(Node) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter statistics can not be zeroed\n");
    }
    Parameters->PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, 0, nullptr, packet.Bytes());
    _BroxDetermineAndRunTxRxCallback(Node);
    if (BroxStopRequested(StopFlag)) {
        return BROX_STATUS_RESPONDER_NOT_FOUND;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (;;) {
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        if (KepTransmitDataAndConfirm(handle, packet.Bytes(), length, BROX_CONFIRM_WAIT, &options) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepTransmitDataAndConfirm failed\n");
            *StopFlag = BROX_STOP_NOW;
            return BROX_STATUS_TRANSMITTER_NOT_READY;
        }
        const KEP_STATUS counted = _BroxCountTransmittedPacket(Node, Parameters);
        if (counted != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter statistics can not be updated\n");
            *StopFlag = BROX_STOP_NOW;
            return counted;
        }
        KepDelayMilliseconds(kFindWaitMs);
        KEP_STATUS status = KEP_SUCCESS;
        bool found = false;
        if (!ReceiveWaiting(Node, Parameters, received.Bytes(), StopFlag, &status, [&](const uint8_t *Reply) {
                if (ResponderMac == nullptr) {
                    BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
                    return false;
                }
                std::memcpy(ResponderMac, Reply + 6, 6);
                found = true;
                return true;
            })) {
            return status;
        }
        if (found) {
            return BROX_STATUS_RESPONDER_FOUND;
        }
        const uint64_t sent = BroxCounter(Node, BROX_STATISTIC_PACKETS_SENT);
        if (sent >= Parameters->PacketsToSend && Parameters->PacketsToSend != BROX_NO_PACKET_LIMIT) {
            return BROX_STATUS_RESPONDER_NOT_FOUND;
        }
        _BroxDetermineAndRunTxRxCallback(Node);
        if (BroxStopRequested(StopFlag)) {
            return BROX_STATUS_RESPONDER_NOT_FOUND;
        }
    }
}

KEP_STATUS _BroxFindResponder(BROX_ADAPTER_NODE *Node, uint8_t *ResponderMac, KEP_LINK_SETTINGS *LinkSettings,
                              int32_t *StopFlag)
{
    if (Node == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)BroxClearStatistics(Node);
    Node->TestProgress = BROX_PROGRESS_WAITING_FOR_LINK;
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, false)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxFindResponder - Adapter didnt link. Resetting and retrying..\n");
        (void)KepResetAdapter(handle);
        (void)KepResetLink(handle, LinkSettings, nullptr);
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
        if (!_BroxPollForValidLinkState(Node, StopFlag, 0, false)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxFindResponder - *Invalid* link state!\n");
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%d attempts to find responder\n", 1);
            return KEP_STATUS_NO_LINK;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxFindResponder - Adapter has valid link state!\n");
    Node->TestProgress = BROX_PROGRESS_FINDING_RESPONDER;
    BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED) = 0;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
    parameters.PacketSize = kDiscoveryPacketSize;
    KEP_STATUS status = BROX_STATUS_RESPONDER_NOT_FOUND;
    uint32_t attempt = 1;
    for (; attempt <= kAttempts && !BroxStopRequested(StopFlag); attempt++) {
        parameters.PacketsToSend = static_cast<uint64_t>(kPacketsPerAttempt) * attempt;
        status = _BroxSendToFindResponder(Node, &parameters, kBroxBroadcastMac, ResponderMac, StopFlag);
        if (status == BROX_STATUS_RESPONDER_FOUND) {
            Node->TestProgress = BROX_PROGRESS_RESPONDER_FOUND;
            KepDebugPrint(BROX_DEBUG_ENGINE, "Responder Found!\n");
            return KEP_SUCCESS;
        }
        if (attempt == kRestartAfterAttempt) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Responder not found first try, resetting and trying again\n");
            (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
            (void)_BroxPollForValidLinkState(Node, StopFlag, 0, false);
        }
        KepDelayMilliseconds(kAttemptWaitMs);
        if (BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED) != 0) {
            attempt++;
            break;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%d attempts to find responder\n", attempt);
    return status;
}

KEP_STATUS _BroxTransmitToResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    const uint8_t *ResponderMac, uint32_t PacketSize, const uint8_t *Payload,
                                    int32_t *StopFlag)
{
    if (Node == nullptr || StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, Node == nullptr ? "Invalid adapter node\n" : "Invalid event pointer\n");
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    BroxEngineBuffer packet(kSenderBufferSize);
    BroxEngineBuffer received(kSenderBufferSize);
    if (!packet || !received) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxTransmitToResponder could not allocate Rx/Tx resources\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxTransmitToResponder: No Link!\n");
        Parameters->TxPacketPacingDisabled = 1;
        return KEP_STATUS_NO_LINK;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Parameters->TxPacketPacingDisabled = 1;
    for (uint32_t pass = 0; pass < 2; pass++) {
        const KEP_STATUS cleared = BroxClearStatistics(Node);
        if (cleared != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Adapter statistics can not be zeroed\n");
            return cleared;
        }
        Parameters->PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
        (void)_BroXsetIpSec(Node, Parameters, 0);
        const uint32_t length =
            BroxBuildTestPacket(Node, Parameters, ResponderMac, PacketSize, Payload, packet.Bytes());
        _BroxDetermineAndRunTxRxCallback(Node);
        KEP_STATUS status = KEP_SUCCESS;
        for (;;) {
            if (!ReceiveWaiting(Node, Parameters, received.Bytes(), StopFlag, &status, [&](const uint8_t *) {
                    BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
                    return false;
                })) {
                return status;
            }
            const uint32_t queue = KepGetCurrentTxQueue(handle);
            uint32_t options = BROX_TX_OPTIONS_DEFAULT;
            const KEP_STATUS sent = _BroxSendOnePacket(Node, Parameters, queue, packet.Bytes(), length, &options);
            if (sent != KEP_SUCCESS) {
                _BroxPrintTransmitFailure(queue, sent);
            }
            const uint64_t count = BroxCounter(Node, BROX_STATISTIC_PACKETS_SENT);
            if ((Parameters->PacketsToSend != BROX_NO_PACKET_LIMIT && count >= Parameters->PacketsToSend) ||
                BroxStopRequested(StopFlag)) {
                break;
            }
            _BroxDetermineAndRunTxRxCallback(Node);
        }
        if (BroxStopRequested(StopFlag)) {
            return KEP_SUCCESS;
        }
        // The echoes still on their way back are taken in before judging.
        (void)ReceiveWaiting(Node, Parameters, received.Bytes(), StopFlag, &status, [&](const uint8_t *) {
            BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
            return false;
        });
        if (_BroxDetermineSenderResults(Node) == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
        Parameters->TxPacketPacingDisabled = 0;
    }
    return BROX_STATUS_TOO_MANY_MISSING_PACKETS;
}

KEP_STATUS _BroxGenericTestSender(BROX_ADAPTER_NODE *Node, uint64_t PacketCount, KEP_LINK_SETTINGS *LinkSettings,
                                  uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
    Node->TestProgress = BROX_PROGRESS_FINDING_RESPONDER;
    uint8_t responder[6] = {};
    const KEP_STATUS found = _BroxFindResponder(Node, responder, LinkSettings, StopFlag);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = PacketCount;
    parameters.PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
    parameters.PacketSize = kDiscoveryPacketSize;
    if (found != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestSender: Responder Not Found\n");
        return found;
    }
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING;
    return _BroxTransmitToResponder(Node, &parameters, responder, PacketSize, Payload, StopFlag);
}

KEP_STATUS _BroxRunSenderLockStep(BROX_ADAPTER_NODE *Node, uint64_t PacketCount, uint32_t PacketSize,
                                  const uint8_t *Payload, uint64_t PacketFormat, const uint8_t *Destination,
                                  int32_t *StopFlag)
{
    BROX_TXRX_PARAMETERS *parameters = Node != nullptr ? BroxAllocateTxrxParameters(0) : nullptr;
    if (parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    (void)BroxClearStatistics(Node);
    parameters->PacketsToSend = PacketCount;
    parameters->PacketFormat = PacketFormat;
    parameters->VerifyReceiveData = 1;
    parameters->ClearStatsCounts = 1;
    parameters->ConfirmEveryTransmit = 1;
    parameters->GenerateRandomPacketSize = 1;
    parameters->PacketVerifyPercentage = kFullCompare;
    parameters->PacketSize = kDiscoveryPacketSize;
    parameters->MinRandomPacketSize = kLockStepMinimumSize;
    parameters->MaxRandomPacketSize = kLockStepMaximumSize;
    parameters->ContinueAfterVerifyError = BroxWithoutLimit(PacketCount) ? 1 : 0;
    if (BroxPacketPattern(PacketFormat) == kRandomPattern) {
        parameters->GenerateRandomPacketData = 1;
        parameters->GenerateRandomPayloadData = 1;
    }
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING;
    const KEP_STATUS status = _BroxGenericTestTransmitAndReceiveLockStep(Node, parameters, Destination, PacketSize,
                                                                         Payload, StopFlag);
    KepFreeMemory(parameters, __FILE__, __LINE__);
    return status;
}

KEP_STATUS _BroxGenericTestSenderLockStep(BROX_ADAPTER_NODE *Node, uint64_t PacketCount,
                                          KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize,
                                          const uint8_t *Payload, uint64_t PacketFormat, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
    Node->TestProgress = BROX_PROGRESS_FINDING_RESPONDER;
    uint8_t responder[6] = {};
    if (_BroxFindResponder(Node, responder, LinkSettings, StopFlag) == KEP_SUCCESS) {
        Node->TestProgress = BROX_PROGRESS_RESPONDER_FOUND;
    }
    return _BroxRunSenderLockStep(Node, PacketCount, PacketSize, Payload, PacketFormat, responder, StopFlag);
}
