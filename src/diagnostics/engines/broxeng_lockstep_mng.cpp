// The lock-step engine that tolerates manageability traffic: one packet
// per cycle and one receive, a packet of another address taken for the
// firmware's and counted as success, a failed compare ending the run.
#include "broxeng_lockstep.h"

#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance";

void Finish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, KEP_STATUS Status)
{
    auto count = [Node](uint32_t Counter) { return static_cast<uint32_t>(BroxCounter(Node, Counter)); };
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s Finish stats:\n", kName);
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsSent: %u\n", count(BROX_STATISTIC_PACKETS_SENT));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsReceived: %u\n", count(BROX_STATISTIC_PACKETS_RECEIVED));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsToSend: %u\n", static_cast<uint32_t>(Parameters->PacketsToSend));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Success: %u\n", count(BROX_STATISTIC_VERIFICATION_SUCCESSES));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Errors: %u\n", count(BROX_STATISTIC_VERIFICATION_ERRORS));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Returning code 0x%08x - %s\n", Status, KepGetStatusCodeText(Status));
}
} // namespace

KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance(BROX_ADAPTER_NODE *Node,
                                                                      BROX_TXRX_PARAMETERS *Parameters,
                                                                      const uint8_t *Destination, uint32_t PacketSize,
                                                                      const uint8_t *Payload, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Parameters == nullptr || Destination == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid parameters\n");
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Invalid adapter node so test cannot be run\n", kName);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    if (!_BroxStartLockStepRun(Node, Parameters, StopFlag)) {
        return KEP_STATUS_NO_LINK;
    }
    BroxEngineBuffer packet;
    BroxEngineBuffer received;
    BroxPacketLimits limits;
    _BroxStartPacketLimits(Node, Parameters, 0, &limits);
    KEP_STATUS status = KEP_SUCCESS;
    if (BroxStopRequested(StopFlag) || !packet || !received) {
        status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        Finish(Node, Parameters, status);
        return status;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t length = 0;
    uint32_t index = 0;
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    uint32_t vlanId = 0;
    for (bool first = true;; first = false) {
        _BroxDetermineAndRunTxRxCallback(Node);
        if (first || _BroxLockStepRebuilds(Parameters, true)) {
            (void)_BroXsetIpSec(Node, Parameters, index++);
            length = BroxBuildTestPacket(Node, Parameters, Destination, PacketSize, Payload, packet.Bytes());
        }
        (void)_BroxSelectNextVlanTag(Node, Parameters, &options, &vlanId);
        _BroxSelectTestQueue(Node, Parameters, true);
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        status = _BroxSendOnePacket(Node, Parameters, queue, packet.Bytes(), length, &options);
        if (status != KEP_SUCCESS) {
            _BroxPrintTransmitFailure(queue, status);
            break;
        }
        uint32_t receivedLength = BROX_LOCKSTEP_BUFFER_SIZE;
        uint32_t descriptor = 0;
        status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle), received.Bytes(),
                                              &receivedLength, StopFlag, &descriptor);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Expected packet is not received. No data corruption occurred, but packet is missing\n");
            if (!Parameters->ContinueOnMissingPacket) {
                break;
            }
        } else if (status == BROX_STATUS_PACKET_VALIDATION_FAILED) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Unexpected packet detected, possibly MNG packet. Ignoring\n");
            status = KEP_SUCCESS;
        } else if (status == KEP_SUCCESS && Parameters->VerifyReceiveData &&
                   !_BroxComparePacketData(Node, received.Bytes(), receivedLength, packet.Bytes(), length,
                                           Parameters->PacketVerifyPercentage)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Corrupted packet #%llu detected\n",
                          static_cast<unsigned long long>(BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED)));
            status = BROX_STATUS_PACKET_VALIDATION_FAILED;
            if (!Parameters->ContinueAfterVerifyError) {
                break;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Breaking due to corrupted packet\n");
        }
        if (_BroxPacketLimitsReached(Node, Parameters, &limits, kBroxRxDoneFormat) || BroxStopRequested(StopFlag)) {
            break;
        }
    }
    Finish(Node, Parameters, status);
    return status;
}
