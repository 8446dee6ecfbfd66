// The main lock-step engine: per cycle one packet sent on the test's
// transmit queue, and received back with up to 500 tries while what
// arrives is rejected (another address, a failed compare, a CRC error the
// parameters stop on).
#include "broxeng_lockstep.h"

#include "broxeng_lockstep_i.h"
#include "broxpacket.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxGenericTestTransmitAndReceiveLockStep";

// One run's packet and what the cycle sent with it.
struct Cycle {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    const uint8_t *Packet;
    uint32_t PacketLength;
    uint8_t *Received;
    uint32_t Options;
    uint32_t VlanId;
    int32_t *StopFlag;
};

void PrintRejected(const Cycle &C, uint32_t Queue, KEP_STATUS Status)
{
    const bool mine = _BroxCheckPacketAddresses(C.Node, C.Received, C.Parameters, Queue);
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Corrupted packet #%llu or it wasnt ours we sent, MyPacket = %s\n",
                  static_cast<unsigned long long>(BroxCounter(C.Node, BROX_STATISTIC_PACKETS_RECEIVED)),
                  mine ? "True" : "False");
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "The packet may have arrived from an external source.\n");
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "We'll attempt to receive again to see if other packets are pending.\n");
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Status = %x.\n", Status);
}

void PrintRetry(uint32_t Retries)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "RxResources = 0, timed out retry %d of %d\n", Retries,
                  BROX_LOCKSTEP_RECEIVE_TRIES);
}

// The receive of one cycle: its status.
KEP_STATUS Receive(Cycle &C)
{
    KEP_ADAPTER_HANDLE handle = C.Node->AdapterHandle;
    const BROX_TXRX_PARAMETERS *p = C.Parameters;
    for (uint32_t retries = 0;; retries++) {
        const uint32_t queue = KepGetCurrentRxQueue(handle);
        uint32_t length = BROX_LOCKSTEP_BUFFER_SIZE;
        uint32_t descriptor = 0;
        KEP_STATUS status =
            _BroxPollForAndReceivePacket(C.Node, p, queue, C.Received, &length, C.StopFlag, &descriptor);
        if (status == KEP_SUCCESS) {
            status = _BroxCheckReceivedVlanTag(C.Node, p, C.Options, descriptor, C.VlanId, status);
        }
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            PrintRetry(retries);
            if (retries == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Expected packet is not received. No data corruption "
                                                         "occurred, but packet is missing\n");
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Expected packet not received, total rx packets so far: %llu\n",
                              static_cast<unsigned long long>(BroxCounter(C.Node, BROX_STATISTIC_PACKETS_RECEIVED)));
                return status;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Incrementing packet validation error count\n");
            BroxCount(C.Node, BROX_STATISTIC_VERIFICATION_ERRORS);
            if (p->ContinueAfterVerifyError) {
                PrintRejected(C, queue, BROX_STATUS_PACKET_VALIDATION_FAILED);
            }
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        bool compareFailed = false;
        if (status == KEP_SUCCESS && (descriptor & BROX_RX_DESCRIPTOR_CRC_ERROR) != 0 && p->StopOnDescWbError) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Descriptor write-back shows a CRC error! Stopping the loop\n");
        } else if (!p->VerifyReceiveData) {
            return status;
        } else if (status == KEP_SUCCESS) {
            if (_BroxComparePacketData(C.Node, C.Received, length, C.Packet, C.PacketLength,
                                       p->PacketVerifyPercentage)) {
                return KEP_SUCCESS;
            }
            // The rejected packet is no verification error of its own.
            BroxCounter(C.Node, BROX_STATISTIC_VERIFICATION_ERRORS)--;
            compareFailed = true;
        }
        PrintRejected(C, queue, status);
        const bool again = status == KEP_SUCCESS || (compareFailed || status == BROX_STATUS_PACKET_VALIDATION_FAILED);
        if (!again) {
            return status;
        }
        if (retries + 1 >= BROX_LOCKSTEP_RECEIVE_TRIES) {
            // A cycle whose receives all brought rejected packets failed,
            // whatever the last receive call answered.
            if (status == KEP_SUCCESS) {
                BroxCount(C.Node, BROX_STATISTIC_VERIFICATION_ERRORS);
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
            return status;
        }
    }
}
} // namespace

bool _BroxIsTxOffloadTest(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    return Parameters->VerifyReceiveData &&
           (KepGetOffloadMode(Node->AdapterHandle) & BROX_OFFLOAD_TX_CHECKSUM_OR_SEGMENTATION) != 0;
}

KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                      const uint8_t *Destination, uint32_t PacketSize,
                                                      const uint8_t *Payload, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid parameters\n");
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    if (_BroxIsTxOffloadTest(Node, Parameters)) {
        return _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload(Node, Parameters, Destination, PacketSize,
                                                                       Payload, StopFlag);
    }
    if (Parameters->BytesPerTransmit != 0) {
        return _BroxGenericTestTransmitAndReceiveLockStepEx(Node, Parameters, Destination, PacketSize, Payload,
                                                            StopFlag);
    }
    _BroxPrintTxrxParameters(Parameters);
    _BroxPrintLockStepIntroduction(Parameters);
    if (!_BroxStartLockStepRun(Node, Parameters, StopFlag)) {
        return KEP_STATUS_NO_LINK;
    }
    BroxEngineBuffer packet;
    BroxEngineBuffer received;
    BroxPacketLimits limits;
    _BroxStartPacketLimits(Node, Parameters, BroxCounter(Node, BROX_STATISTIC_PACKETS_SENT), &limits);
    KEP_STATUS status = KEP_SUCCESS;
    if (BroxStopRequested(StopFlag) || !packet || !received) {
        status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        _BroxPrintLockStepFinish(Node, Parameters, kName, status);
        return status;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Cycle cycle = {Node, Parameters, packet.Bytes(), 0, received.Bytes(), BROX_TX_OPTIONS_DEFAULT, 0, StopFlag};
    uint32_t index = 0;
    for (bool first = true;; first = false) {
        _BroxDetermineAndRunTxRxCallback(Node);
        if (first || _BroxLockStepRebuilds(Parameters, true)) {
            (void)_BroXsetIpSec(Node, Parameters, index);
            status = _BroxPrepareFilterPacket(Node, Parameters, index);
            if (status != KEP_SUCCESS) {
                break;
            }
            cycle.PacketLength = BroxBuildTestPacket(Node, Parameters, Destination, PacketSize, Payload, packet.Bytes());
            index++;
        }
        (void)_BroxSelectNextVlanTag(Node, Parameters, &cycle.Options, &cycle.VlanId);
        _BroxSelectTestQueue(Node, Parameters, true);
        (void)KepFlushReceiveQueue(handle, KepGetCurrentRxQueue(handle));
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        status = _BroxSendOnePacket(Node, Parameters, queue, packet.Bytes(), cycle.PacketLength, &cycle.Options);
        if (status != KEP_SUCCESS) {
            _BroxPrintTransmitFailure(queue, status);
            break;
        }
        status = Receive(cycle);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && !Parameters->ContinueOnMissingPacket) {
            break;
        }
        if (status == BROX_STATUS_PACKET_VALIDATION_FAILED || status == BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Breaking due to corrupted packet\n");
            if (!Parameters->ContinueAfterVerifyError) {
                break;
            }
        }
        if (_BroxPacketLimitsReached(Node, Parameters, &limits, kBroxRxDoneFormat) || BroxStopRequested(StopFlag)) {
            break;
        }
    }
    _BroxPrintLockStepFinish(Node, Parameters, kName, status);
    return status;
}
