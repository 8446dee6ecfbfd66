// The dual-adapter sender/responder test: per cycle the sender's packet is
// received by the responder, echoed with the addresses swapped, received
// back by the sender and compared with what it sent.
#include "broxeng_dual.h"

#include <cstring>

#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxGenericTestDualAdapterSenderResponder";

void Stop(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder)
{
    (void)KepStopAdapter(Sender->AdapterHandle);
    (void)KepStopAdapter(Responder->AdapterHandle);
}

// One cycle after the packet was built: its status.
KEP_STATUS Cycle(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder, BROX_TXRX_PARAMETERS *Parameters,
                 uint8_t *Packet, uint32_t Length, uint8_t *ResponderBuffer, uint8_t *SenderBuffer, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE sender = Sender->AdapterHandle;
    KEP_ADAPTER_HANDLE responder = Responder->AdapterHandle;
    if (Parameters->TxQueueNumber == BROX_EVERY_QUEUE) {
        _BroxSelectTestQueue(Sender, Parameters, true);
    }
    KEP_STATUS status = _BroxSendOnePacket(Sender, Parameters, KepGetCurrentTxQueue(sender), Packet, Length, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepTransmitDataAndConfirm failed code %08x, %s\n", status,
                      KepGetStatusCodeText(status));
        return status;
    }
    if (Parameters->RestrictToExpectedSource) {
        std::memcpy(Parameters->ExpectedSourceAddress, Sender->MacAddress, 6);
    }
    uint32_t length = BROX_LOCKSTEP_BUFFER_SIZE;
    status = _BroxPollForAndReceivePacket(Responder, Parameters, KepGetCurrentRxQueue(responder), ResponderBuffer,
                                          &length, StopFlag, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet was sent but was not received by responder\n");
        return status;
    }
    if (!Parameters->SmartEchoDisabled) {
        std::memcpy(ResponderBuffer, ResponderBuffer + 6, 6);
        std::memcpy(ResponderBuffer + 6, Responder->MacAddress, 6);
    }
    const uint32_t echoQueue = KepGetCurrentTxQueue(responder);
    status = _BroxSendOnePacket(Responder, Parameters, echoQueue, ResponderBuffer, length, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Responder was unable to transmit on queue %d failed code %08x, %s\n",
                      echoQueue, status, KepGetStatusCodeText(status));
        return status;
    }
    if (Parameters->RestrictToExpectedSource && !Parameters->SmartEchoDisabled) {
        std::memcpy(Parameters->ExpectedSourceAddress, Responder->MacAddress, 6);
    }
    uint32_t back = BROX_LOCKSTEP_BUFFER_SIZE;
    status = _BroxPollForAndReceivePacket(Sender, Parameters, KepGetCurrentRxQueue(sender), SenderBuffer, &back,
                                          StopFlag, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet was not received from the responder\n");
        return status;
    }
    if (Parameters->VerifyReceiveData &&
        !_BroxComparePacketData(Sender, SenderBuffer, back, Packet, Length, Parameters->PacketVerifyPercentage)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet was received but failed verification (corrupted)\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestDualAdapterSenderResponder(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder,
                                                      BROX_TXRX_PARAMETERS *Parameters,
                                                      KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize,
                                                      const uint8_t *Payload, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Sender == nullptr || Responder == nullptr || Parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    (void)_BroxStartAdapterForTest(Sender, Parameters, LinkSettings, true);
    (void)_BroxStartAdapterForTest(Responder, Parameters, LinkSettings, true);
    if (Parameters->ClearStatsCounts) {
        std::memset(&Sender->Statistics, 0, sizeof Sender->Statistics);
        std::memset(&Responder->Statistics, 0, sizeof Responder->Statistics);
    }
    _BroxSelectTestQueue(Sender, Parameters, true);
    _BroxSelectTestQueue(Sender, Parameters, false);
    Sender->TestProgress = BROX_PROGRESS_WAITING_FOR_LINK;
    const bool ignore = Parameters->IgnoreLinkStatus != 0;
    if (!_BroxPollForValidLinkState(Sender, StopFlag, 0, ignore) ||
        !_BroxPollForValidLinkState(Responder, StopFlag, 0, ignore)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "Test did not start because one of the adapters did not have link - returning 0x%x\n",
                      KEP_STATUS_NO_LINK);
        Stop(Sender, Responder);
        return KEP_STATUS_NO_LINK;
    }
    BroxEngineBuffer packet;
    BroxEngineBuffer responderBuffer;
    BroxEngineBuffer senderBuffer;
    _BroxDetermineAndRunTxRxCallback(Sender);
    Sender->TestProgress = BROX_LOCKSTEP_PROGRESS;
    BroxPacketLimits limits;
    _BroxStartPacketLimits(Sender, Parameters, BroxCounter(Sender, BROX_STATISTIC_PACKETS_SENT), &limits);
    limits.ReceivedBase = BroxCounter(Sender, BROX_STATISTIC_PACKETS_RECEIVED);
    KEP_STATUS status = KEP_SUCCESS;
    if (!packet || !responderBuffer || !senderBuffer || BroxStopRequested(StopFlag)) {
        status = KEP_STATUS_NO_LINK;
    }
    uint32_t length = 0;
    uint32_t index = 0;
    for (bool first = true; status == KEP_SUCCESS; first = false) {
        if (first || _BroxLockStepRebuilds(Parameters, false)) {
            (void)_BroXsetIpSec(Sender, Parameters, index++);
            length = BroxBuildTestPacket(Sender, Parameters, Responder->MacAddress, PacketSize, Payload,
                                         packet.Bytes());
        }
        status = Cycle(Sender, Responder, Parameters, packet.Bytes(), length, responderBuffer.Bytes(),
                       senderBuffer.Bytes(), StopFlag);
        if (status == BROX_STATUS_PACKET_VALIDATION_FAILED && Parameters->ContinueAfterVerifyError) {
            status = KEP_SUCCESS;
        }
        if (status != KEP_SUCCESS) {
            break;
        }
        if (_BroxPacketLimitsReached(Sender, Parameters, &limits, kBroxRxDoneFormat) || BroxStopRequested(StopFlag)) {
            break;
        }
    }
    Stop(Sender, Responder);
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxGenericTestDualAdapterSenderResponder returning 0x%08x!\n", status);
    return status;
}
