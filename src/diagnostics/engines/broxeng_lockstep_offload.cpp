// The lock-step engine of a transmit offload test: the packet built for
// the offloads the adapter runs, sent after the receive queue was emptied,
// and received back as one packet, or with segmentation as one packet per
// segment, each compared with its segment of the packet cut in software.
#include "broxeng_lockstep.h"

#include <cstring>

#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxGenericTestTransmitAndReceiveLockStepWithTxOffload";
constexpr uint32_t kSegmentBufferSize = 18252;
constexpr uint32_t kMaxSegments = 32;
// Missing cycles tolerated with ContinueOnMissingPacket.
constexpr uint32_t kTolerableMissing = 10;

struct Run {
    BROX_ADAPTER_NODE *Node;
    const BROX_TXRX_PARAMETERS *Parameters;
    uint8_t *Received;
    int32_t *StopFlag;
};

// Receives one packet that must match Expected (500 receives at most while
// what comes is another address's or fails the compare).
KEP_STATUS ReceiveMatching(const Run &R, const uint8_t *Expected, uint32_t ExpectedLength, bool Segment)
{
    KEP_ADAPTER_HANDLE handle = R.Node->AdapterHandle;
    const uint32_t queue = KepGetCurrentRxQueue(handle);
    for (uint32_t tries = 0; tries < BROX_LOCKSTEP_RECEIVE_TRIES; tries++) {
        if (_BroxPollForReceivedPackets(R.Node, queue, BROX_RECEIVE_POLL_TIMEOUT) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s - RxResources = 0, timed out retry %d or %d\n", kName, tries,
                          BROX_LOCKSTEP_RECEIVE_TRIES);
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
        uint32_t length = BROX_LOCKSTEP_BUFFER_SIZE;
        const KEP_STATUS status = KepReceiveDataOnQueue(handle, queue, R.Received, &length, 0);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepReceiveData failed with %x - %s\n", status,
                          KepGetStatusCodeText(status));
            return status;
        }
        if (!_BroxCheckPacketAddresses(R.Node, R.Received, R.Parameters, queue)) {
            continue;
        }
        BroxCount(R.Node, BROX_STATISTIC_PACKETS_RECEIVED);
        const bool equal = Segment ? _BroxComparePacketSegment(R.Node, R.Received, length, Expected, ExpectedLength)
                                   : _BroxComparePacketData(R.Node, R.Received, length, Expected, ExpectedLength,
                                                            R.Parameters->PacketVerifyPercentage);
        if (equal) {
            return KEP_SUCCESS;
        }
    }
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

// The packet back as the offloads leave it: one packet, or with
// segmentation one per segment of the software-cut packet.
KEP_STATUS ReceiveOffloaded(const Run &R, const uint8_t *Packet, uint32_t Length, uint8_t *Segments)
{
    if ((KepGetOffloadMode(R.Node->AdapterHandle) & BROX_OFFLOAD_SEGMENTATION) == 0) {
        return ReceiveMatching(R, Packet, Length, false);
    }
    uint32_t lengths[kMaxSegments] = {};
    uint32_t count = kMaxSegments;
    KEP_STATUS status = _BroxBuildPacketSegments(R.Node, Packet, Length, Segments, lengths, &count);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxBuildPacketSegments failed code %08x, %s\n", status,
                      KepGetStatusCodeText(status));
        return status;
    }
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count && i < kMaxSegments; i++) {
        status = ReceiveMatching(R, Segments + offset, lengths[i], true);
        if (status != KEP_SUCCESS) {
            return status;
        }
        offset += lengths[i];
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload(BROX_ADAPTER_NODE *Node,
                                                                   BROX_TXRX_PARAMETERS *Parameters,
                                                                   const uint8_t *Destination, uint32_t PacketSize,
                                                                   const uint8_t *Payload, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload\n");
    _BroxPrintLockStepIntroduction(Parameters);
    _BroxPrintTxrxParameters(Parameters);
    if (!_BroxStartLockStepRun(Node, Parameters, StopFlag)) {
        return KEP_STATUS_NO_LINK;
    }
    BroxEngineBuffer packet;
    BroxEngineBuffer received;
    BroxEngineBuffer reference;
    BroxEngineBuffer segments(kSegmentBufferSize);
    if (!packet || !received || !reference || !segments) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    BroxPacketLimits limits;
    _BroxStartPacketLimits(Node, Parameters, 0, &limits);
    KEP_STATUS status = KEP_SUCCESS;
    if (BroxStopRequested(StopFlag)) {
        status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        _BroxPrintBurstFinish(Node, Parameters, kName, status);
        return status;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const Run run = {Node, Parameters, received.Bytes(), StopFlag};
    uint32_t length = 0;
    uint32_t index = 0;
    uint32_t missing = 0;
    for (bool first = true;; first = false) {
        _BroxDetermineAndRunTxRxCallback(Node);
        if (first || _BroxLockStepRebuilds(Parameters, false)) {
            (void)_BroXsetIpSec(Node, Parameters, index++);
            length = _BroxBuildOffloadTestPacket(Node, Parameters, Destination, PacketSize, Payload, packet.Bytes());
            // The reference keeps the packet as built: the device's
            // offloads work on the copy the transmit hands over.
            std::memcpy(reference.Bytes(), packet.Bytes(), length < reference.Size() ? length : reference.Size());
        }
        (void)KepFlushReceiveQueue(handle, KepGetCurrentRxQueue(handle));
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        status = _BroxSendOnePacket(Node, Parameters, queue, packet.Bytes(), length, nullptr);
        if (status != KEP_SUCCESS) {
            _BroxPrintTransmitFailure(queue, status);
            break;
        }
        status = ReceiveOffloaded(run, reference.Bytes(), length, segments.Bytes());
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            if (!Parameters->ContinueOnMissingPacket || ++missing > kTolerableMissing) {
                break;
            }
        } else if (status != KEP_SUCCESS && !Parameters->ContinueAfterVerifyError) {
            break;
        }
        if (_BroxPacketLimitsReached(Node, Parameters, &limits, "RxDone - PacketsSent = %llu/%llu\n") ||
            BroxStopRequested(StopFlag)) {
            break;
        }
    }
    _BroxPrintBurstFinish(Node, Parameters, kName, status);
    return status;
}
