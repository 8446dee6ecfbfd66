// One queue's lock-step cycle of a threaded test: its own MAC address,
// buffers and counters; send, receive the packet back on the same queue
// and compare, with the missing and corrupted packet rules of the
// lock-step engine.
#include <cstring>

#include "broxeng_thread.h"
#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "keplink.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kReceiveAttempts = 500;

enum class Verdict { Accepted, Missing, Rejected };

bool InLoopback(const BROX_ADAPTER_NODE *Node)
{
    const uint32_t mode = BroxLinkStateField(&Node->LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK);
    return mode >= 1 && mode <= 4;
}

// Receives this cycle's packet; the cycle's status in Status.
Verdict ReceiveCycle(BROX_THREAD_CONTEXT &Context, BROX_PER_QUEUE_THREAD_DATA &Record, const uint8_t *Sent,
                     uint32_t SentLength, KEP_STATUS *Status)
{
    BROX_ADAPTER_NODE *node = Context.Node;
    const BROX_TXRX_PARAMETERS *parameters = Context.Parameters;
    const uint64_t firstReceived = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(node->PerQueueThreadData)[0].PacketsReceived;
    for (uint32_t retries = 0;; retries++) {
        uint32_t length = BROX_ENGINE_BUFFER_SIZE;
        uint32_t descriptor = 0;
        const KEP_STATUS received = _BroxPollForAndReceivePacket(node, parameters, Context.QueueNumber,
                                                                 Record.ReceiveBuffer, &length, Context.StopFlag,
                                                                 &descriptor);
        if (received == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE,
                          "_BroxGenericTransmitReceiveThread - RxResources = 0, timed out retry %d of %d\n", retries,
                          kReceiveAttempts);
            if (retries == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "Expected packet is not received. No data corruption occurred, but "
                                                 "packet is missing\n");
                KepDebugPrint(BROX_DEBUG_ENGINE, "Expected packet not received, total rx packets so far: %llu\n",
                              static_cast<unsigned long long>(firstReceived));
                *Status = received;
                return Verdict::Missing;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, "Incrementing packet validation error count\n");
            BroxCount(node, BROX_STATISTIC_VERIFICATION_ERRORS);
            *Status = BROX_STATUS_PACKET_VALIDATION_FAILED;
            return Verdict::Rejected;
        }
        bool rejected = false;
        if (received == KEP_SUCCESS && parameters->StopOnDescWbError &&
            (descriptor & BROX_RX_DESCRIPTOR_CRC_ERROR) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Descriptor write-back shows a CRC error! Stopping the loop\n");
            rejected = true;
        } else if (received == KEP_SUCCESS && parameters->VerifyReceiveData) {
            rejected = !_BroxComparePacketData(node, Record.ReceiveBuffer, length, Sent, SentLength,
                                               parameters->PacketVerifyPercentage);
        } else if (received == KEP_SUCCESS || !parameters->VerifyReceiveData) {
            *Status = received;
            return Verdict::Accepted;
        } else {
            rejected = true;
        }
        if (!rejected) {
            *Status = KEP_SUCCESS;
            return Verdict::Accepted;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Corrupted packet #%llu or it wasnt ours we sent, MyPacket = %s\n",
                      static_cast<unsigned long long>(firstReceived),
                      _BroxCheckPacketAddresses(node, Record.ReceiveBuffer, parameters, Context.QueueNumber) ? "True"
                                                                                                            : "False");
        KepDebugPrint(BROX_DEBUG_ENGINE, "The packet may have arrived from an external source.\n");
        KepDebugPrint(BROX_DEBUG_ENGINE, "We'll attempt to receive again to see if other packets are pending.\n");
        if (retries + 1 >= kReceiveAttempts - 1) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Breaking due to corrupted packet\n");
            BroxCount(node, BROX_STATISTIC_VERIFICATION_ERRORS);
            *Status = BROX_STATUS_PACKET_VALIDATION_FAILED;
            return Verdict::Rejected;
        }
    }
}

// The lock-step limits, judged on the first queue's counters.
bool LimitsReached(const BROX_TXRX_PARAMETERS *Parameters, const BROX_PER_QUEUE_THREAD_DATA &First)
{
    const bool sent = BroxIsLimited(Parameters->PacketsToSend) && First.PacketsSent >= Parameters->PacketsToSend;
    const bool received =
        !BroxIsLimited(Parameters->PacketsToReceive) || First.PacketsReceived >= Parameters->PacketsToReceive;
    return sent && received;
}
} // namespace

void _BroxGenericTransmitReceiveThread(void *Argument)
{
    auto *context = static_cast<BROX_THREAD_CONTEXT *>(Argument);
    if (context == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Thread Context is NULL\n");
        return;
    }
    BROX_ADAPTER_NODE *node = context->Node;
    if (node == nullptr || node->PerQueueThreadData == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, node == nullptr ? "Adapter is NULL\n" : "Adapter->PerQueueThreadData is NULL\n");
        context->Result = KEP_INVALID_PARAMETER;
        return;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting Thread.  Context ptr => %p\n", Argument);
    BROX_TXRX_PARAMETERS *parameters = context->Parameters;
    auto *records = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(node->PerQueueThreadData);
    BROX_PER_QUEUE_THREAD_DATA &record = records[context->QueueNumber];
    const bool loopback = InLoopback(node);
    BroxOffsetMacAddress(loopback ? context->DestinationMacAddress : node->MacAddress, context->QueueNumber,
                         record.MacAddress);
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t length = 0;
    for (uint32_t cycle = 0;; cycle++) {
        if (context->QueueNumber == 0) {
            _BroxDetermineAndRunTxRxCallback(node);
        }
        if (cycle == 0 || parameters->GenerateRandomPacketData || parameters->GenerateRandomPayloadData ||
            parameters->GenerateRandomPacketSize) {
            (void)_BroXsetIpSec(node, parameters, cycle);
            length = BroxBuildTestPacket(node, parameters, loopback ? record.MacAddress : context->DestinationMacAddress,
                                         context->PacketSize, context->Payload, record.TransmitBuffer);
            if (!loopback) {
                std::memcpy(record.TransmitBuffer + 6, record.MacAddress, 6);
            }
        }
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        uint32_t vlanId = 0;
        (void)_BroxSelectNextVlanTag(node, parameters, &options, &vlanId);
        const KEP_STATUS sent =
            _BroxSendOnePacket(node, parameters, context->QueueNumber, record.TransmitBuffer, length, &options);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxSendOnePacket failed code %08x\n", sent);
            context->Result = cycle == 0 ? KEP_INVALID_PARAMETER : sent;
            return;
        }
        const Verdict verdict = ReceiveCycle(*context, record, record.TransmitBuffer, length, &status);
        if ((verdict == Verdict::Missing && !parameters->ContinueOnMissingPacket) ||
            (verdict == Verdict::Rejected && !parameters->ContinueAfterVerifyError)) {
            break;
        }
        if (LimitsReached(parameters, records[0]) || BroxStopRequested(context->StopFlag)) {
            break;
        }
    }
    context->Result = status;
}
