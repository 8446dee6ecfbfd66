// The burst form of the lock-step engine: per cycle the same packet sent
// until BytesPerTransmit bytes are out, then as many bytes received back
// on queue 0, each packet counted and (with VerifyReceiveData) compared.
#include "broxeng_lockstep.h"

#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxGenericTestTransmitAndReceiveLockStepEx";
// Options bit 1: more packets of the burst follow.
constexpr uint32_t kMoreFollow = 0x2u;
constexpr uint32_t kMinimumPacing = 2;
constexpr uint32_t kBurstQueue = 0;

// Sends the burst: the packet again and again until the bytes are out.
KEP_STATUS SendBurst(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Packet, uint32_t Length)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint64_t sent = 0;
    while (sent < Parameters->BytesPerTransmit) {
        sent += Length != 0 ? Length : Parameters->BytesPerTransmit;
        uint32_t options = BROX_TX_OPTIONS_DEFAULT | (sent < Parameters->BytesPerTransmit ? kMoreFollow : 0u);
        const KEP_STATUS status = Parameters->ConfirmEveryTransmit
                                      ? KepTransmitDataAndConfirm(handle, Packet, Length, BROX_CONFIRM_WAIT, &options)
                                      : KepTransmitData(handle, Packet, Length, &options);
        if (status != KEP_SUCCESS) {
            _BroxPrintTransmitFailure(KepGetCurrentTxQueue(handle), status);
            return status;
        }
        (void)_BroxCountTransmittedPacket(Node, Parameters);
        if (!Parameters->TxPacketPacingDisabled) {
            const uint32_t pacing = Parameters->PacketPacingMicrosecondValue;
            KepDelayMicroseconds(pacing != 0 ? pacing : kMinimumPacing);
        }
    }
    return KEP_SUCCESS;
}

// Receives the burst back: packets until as many bytes as were sent came,
// a rejected packet tried again (500 receives at most).
KEP_STATUS ReceiveBurst(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Packet,
                        uint32_t Length, uint8_t *Received)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint64_t back = 0;
    for (uint32_t tries = 0; back < Parameters->BytesPerTransmit; tries++) {
        if (tries >= BROX_LOCKSTEP_RECEIVE_TRIES) {
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (_BroxPollForReceivedPackets(Node, kBurstQueue, BROX_RECEIVE_POLL_TIMEOUT) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s - RxResources = 0, timed out retry %d of %d\n", kName, tries,
                          BROX_LOCKSTEP_RECEIVE_TRIES);
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
        uint32_t length = BROX_LOCKSTEP_BUFFER_SIZE;
        uint32_t descriptor = 0;
        const KEP_STATUS status = KepReceiveData(handle, Received, &length, &descriptor);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepReceiveData failed with %x - %s\n", status,
                          KepGetStatusCodeText(status));
            return status;
        }
        if (!_BroxCheckReceivedPacketAddress(Node, Received, Parameters)) {
            continue; // another address's packet: tried again
        }
        if (Parameters->VerifyReceiveData &&
            !_BroxComparePacketData(Node, Received, length, Packet, Length, Parameters->PacketVerifyPercentage)) {
            continue; // a failed compare: tried again, as a rejected packet
        }
        BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
        back += Length != 0 ? Length : Parameters->BytesPerTransmit;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepEx(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                        const uint8_t *Destination, uint32_t PacketSize,
                                                        const uint8_t *Payload, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s Error: Invalid parameters\n", kName);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    _BroxPrintTxrxParameters(Parameters);
    _BroxPrintLockStepIntroduction(Parameters);
    if (!_BroxStartLockStepRun(Node, Parameters, StopFlag)) {
        return KEP_STATUS_NO_LINK;
    }
    BroxEngineBuffer packet;
    BroxEngineBuffer received;
    BroxPacketLimits limits;
    // The sent limit counts the node's whole PacketsSent.
    _BroxStartPacketLimits(Node, Parameters, 0, &limits);
    KEP_STATUS status = KEP_SUCCESS;
    if (BroxStopRequested(StopFlag) || !packet || !received) {
        status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        _BroxPrintBurstFinish(Node, Parameters, kName, status);
        return status;
    }
    uint32_t length = 0;
    uint32_t index = 0;
    for (bool first = true;; first = false) {
        _BroxDetermineAndRunTxRxCallback(Node);
        if (first || _BroxLockStepRebuilds(Parameters, false)) {
            (void)_BroXsetIpSec(Node, Parameters, index++);
            length = BroxBuildTestPacket(Node, Parameters, Destination, PacketSize, Payload, packet.Bytes());
        }
        status = SendBurst(Node, Parameters, packet.Bytes(), length);
        if (status != KEP_SUCCESS) {
            break;
        }
        status = ReceiveBurst(Node, Parameters, packet.Bytes(), length, received.Bytes());
        if (status != KEP_SUCCESS && !Parameters->ContinueAfterVerifyError) {
            break;
        }
        if (_BroxPacketLimitsReached(Node, Parameters, &limits, kBroxRxDoneFormat) || BroxStopRequested(StopFlag)) {
            break;
        }
    }
    _BroxPrintBurstFinish(Node, Parameters, kName, status);
    return status;
}
