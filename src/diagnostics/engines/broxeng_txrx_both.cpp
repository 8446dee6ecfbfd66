// Transmit and receive without waiting for each packet: the same packet
// from loaded rings with the receive drained between passes, or built
// packets sent and received one by one; either in one loop or as a
// transmit thread and a receive thread.
#include <cstring>

#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kThreadCheckMs = 100;

bool ValidationEnds(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Packet,
                    uint32_t Length, const uint8_t *Expected, uint32_t ExpectedLength)
{
    return !_BroxValidateReceivedPacket(Node, Parameters, Packet, Length, Expected, ExpectedLength) &&
           Parameters->VerifyReceiveData && !Parameters->ContinueAfterVerifyError;
}

// The destination of the next send when several are rotated.
void RotateDestination(BROX_TXRX_THREAD_CONTEXT &Context, uint32_t &Index)
{
    const uint32_t count = Context.Parameters->NumberOfDestinationAddresses;
    if (count <= 1) {
        return;
    }
    BroxOffsetMacAddress(Context.Destination, Index, Context.Packet);
    Index = Index + 1 < count ? Index + 1 : 0;
}

// Starts the transmit and the receive thread and waits for both; raises
// the stop flag after. A start refused for lack of resources is no failure.
KEP_STATUS RunTwoThreads(KEP_THREAD_ROUTINE Transmit, BROX_TXRX_THREAD_CONTEXT &Sender,
                         BROX_TXRX_THREAD_CONTEXT &Receiver, int32_t *StopFlag)
{
    KEP_STATUS result = KEP_SUCCESS;
    const KEP_STATUS first = KepCreateThread(Transmit, &Sender, &Sender.Thread);
    if (first == KEP_SUCCESS) {
        const KEP_STATUS second = KepCreateThread(_BroxReceiveThread, &Receiver, &Receiver.Thread);
        BroxWaitForThread(&Sender.Thread, kThreadCheckMs);
        KepDebugPrint(BROX_DEBUG_ENGINE, "Thread %d ended\n", 0);
        if (second == KEP_SUCCESS) {
            BroxWaitForThread(&Receiver.Thread, kThreadCheckMs);
        } else if (second != KEP_STATUS_RESOURCE_UNAVAILABLE) {
            result = BROX_STATUS_SENDER_TEST_FAILED;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Thread %d ended\n", 1);
    } else if (first != KEP_STATUS_RESOURCE_UNAVAILABLE) {
        result = BROX_STATUS_SENDER_TEST_FAILED;
    }
    if (StopFlag != nullptr) {
        *StopFlag = BROX_STOP_NOW;
    }
    return result;
}

// Receives every waiting packet of the current queue; false when a failed
// validation ends the test.
bool DrainReceived(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint8_t *Buffer,
                   const uint8_t *Expected, uint32_t ExpectedLength, bool *Seen)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t waiting = 0;
    (void)KepGetReceiveResourceCount(handle, &waiting);
    for (uint32_t i = 0; i < waiting; i++) {
        if (Parameters->VerifyReceiveData) {
            uint32_t length = BROX_ENGINE_BUFFER_SIZE;
            if (KepReceiveData(handle, Buffer, &length, nullptr) != KEP_SUCCESS) {
                continue;
            }
            *Seen = true;
            if (ValidationEnds(Node, Parameters, Buffer, length, Expected, ExpectedLength)) {
                return false;
            }
        } else {
            uint32_t length = 0;
            if (KepReceiveData(handle, nullptr, &length, nullptr) == KEP_SUCCESS) {
                *Seen = true;
                BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
            }
        }
    }
    return true;
}

// The packet, receive and expected-packet buffers of a run.
struct EngineBuffers {
    BroxBuffer Packet = BroxAllocateBuffer();
    BroxBuffer Receive = BroxAllocateBuffer();
    BroxBuffer Expected = BroxAllocateBuffer();
    bool Allocated() const { return Packet && Receive && Expected; }
};

BROX_TXRX_THREAD_CONTEXT SenderOf(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Packet,
                                  const uint8_t *Destination, int32_t *StopFlag)
{
    BROX_TXRX_THREAD_CONTEXT context = {};
    context.Node = Node;
    context.Parameters = Parameters;
    context.Packet = Packet;
    context.Destination = Destination;
    context.StopFlag = StopFlag;
    return context;
}

// The thread services run each routine to completion, the receive half
// after the transmit half: the end of sending is its stop.
void EndSending(BROX_TXRX_THREAD_CONTEXT &Context)
{
    if (Context.StopFlag != nullptr) {
        *Context.StopFlag = BROX_STOP_NOW;
    }
}

bool SentReachesLimit(const BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t Start)
{
    return BroxIsLimited(Parameters->PacketsToSend) &&
           Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] - Start >= Parameters->PacketsToSend;
}

// One pass of the same-packet road on the (rotated) queue, watched for a
// stall: BroxRunSamePacketPass.
KEP_STATUS SamePacketPass(BROX_TXRX_THREAD_CONTEXT &Context, uint32_t Allocation, uint64_t *LastTaken, bool *Stalled)
{
    BROX_ADAPTER_NODE *node = Context.Node;
    BROX_TXRX_PARAMETERS *parameters = Context.Parameters;
    if (parameters->TxQueueNumber == BROX_EVERY_QUEUE) {
        _BroxSelectTestQueue(node, parameters, true);
    }
    return BroxRunSamePacketPass(node, parameters, KepGetCurrentTxQueue(node->AdapterHandle), Context.SentAtStart,
                                 Context.PerCall, Allocation, LastTaken, Stalled);
}
} // namespace

KEP_STATUS _BroxGenericTestTransmitAndReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                              const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                              int32_t *StopFlag)
{
    (void)Unused;
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING_AND_RECEIVING;
    return BroxCallTransmitAndReceiveSlot(Node, Parameters, BroxDestinationOrBroadcast(Destination), Size, Payload,
                                          StopFlag);
}

KEP_STATUS _BroxGenericTransmitAndReceiveSamePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                    const uint8_t *Destination, uint32_t Size,
                                                    const uint8_t *Payload, int32_t *StopFlag)
{
    static const char kName[] = "_BroxGenericTransmitAndReceiveSamePacket";
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", kName);
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr || StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Error: %s received invalid parameter.\n", kName);
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetOffloadMode(handle, Parameters->EnableOffloads);
    const uint32_t variant = BroxPacketPattern(Parameters->PacketFormat);
    if (variant != BROX_FORMAT_VARIANT_SAME_PACKET &&
        (Parameters->GenerateRandomPacketSize || variant == BROX_FORMAT_VARIANT_RANDOM ||
         KepGetTxDescriptorType(handle) != 0 || Parameters->UseTxDescriptors || Parameters->EnableOffloads != 0)) {
        return _BroxTransmitAndReceiveRandom(Node, Parameters, Destination, Size, Payload, StopFlag);
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering _BroxGenericTransmitAndReceiveSamePacket\n");
    _BroxSelectTestQueue(Node, Parameters, true);
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxTransmitAndReceive: Quitting because no link.\n");
        return BroxStopRequested(StopFlag) ? KEP_SUCCESS : KEP_STATUS_NO_LINK;
    }
    EngineBuffers buffers;
    if (!buffers.Allocated()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    BroxBuffer &packet = buffers.Packet;
    BroxBuffer &receive = buffers.Receive;
    BroxBuffer &expected = buffers.Expected;
    BROX_TXRX_THREAD_CONTEXT sender = SenderOf(Node, Parameters, packet.get(), Destination, StopFlag);
    sender.PacketLength = BroxBuildTestPacket(Node, Parameters, Destination, Size, Payload, packet.get());
    std::memcpy(expected.get(), packet.get(), sender.PacketLength);
    uint32_t allocation = 0;
    const uint32_t queues = Parameters->TxQueueNumber == BROX_EVERY_QUEUE ? KepGetTxQueueCount(handle) : 1;
    for (uint32_t q = 0; q < queues; q++) {
        if (Parameters->TxQueueNumber == BROX_EVERY_QUEUE) {
            (void)KepSetCurrentTxQueue(handle, q);
        }
        sender.PerCall = BroxLoadSamePacketRing(Node, Parameters, Destination, packet.get(), sender.PacketLength,
                                                &allocation);
    }
    sender.SentAtStart = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    BROX_TXRX_THREAD_CONTEXT receiver = sender;
    receiver.ReceiveBuffer = receive.get();
    receiver.Expected = expected.get();
    receiver.ExpectedLength = sender.PacketLength;
    KEP_STATUS status = KEP_SUCCESS;
    bool seen = false;
    if (Parameters->Threads > 1) {
        status = RunTwoThreads(_BroxTransmitThread, sender, receiver, StopFlag);
        if (status == KEP_SUCCESS && sender.Result == KEP_STATUS_TRANSMIT_TIMED_OUT) {
            status = sender.Result;
        }
        seen = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED] != 0;
    } else {
        uint64_t lastTaken = BroxStartStallWatch();
        while (!BroxStopRequested(StopFlag)) {
            bool stalled = false;
            const KEP_STATUS pass = SamePacketPass(sender, allocation, &lastTaken, &stalled);
            if (pass == KEP_STATUS_RESOURCE_UNAVAILABLE) {
                break;
            }
            if (pass != KEP_SUCCESS) {
                status = BROX_STATUS_SENDER_TEST_FAILED;
                break;
            }
            if (stalled) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Quitting because the transmitter takes nothing.\n",
                              kName);
                status = KEP_STATUS_TRANSMIT_TIMED_OUT;
                break;
            }
            if (!DrainReceived(Node, Parameters, receive.get(), expected.get(), sender.PacketLength, &seen)) {
                status = BROX_STATUS_SENDER_TEST_FAILED;
                break;
            }
            if (SentReachesLimit(Node, Parameters, sender.SentAtStart)) {
                break;
            }
            // The periodic callback between passes is the caller's way in: a
            // caller that runs the test on its own thread stops it from there.
            _BroxDetermineAndRunTxRxCallback(Node);
        }
    }
    if (status == KEP_SUCCESS && Parameters->VerifyReceiveData && !seen) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "No packet was received\n");
        status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting %s with status %X\n", kName, status);
    return status;
}

KEP_STATUS _BroxTransmitAndReceiveRandom(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                         const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                         int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Parameters->PacketFormat == BROX_FORMAT_VARIANT_RANDOM) {
        Parameters->GenerateRandomPayloadData = 1;
    }
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        return KEP_STATUS_NO_LINK;
    }
    if (Parameters->ClearStatsCounts) {
        std::fill(std::begin(Node->Statistics.Counters), std::end(Node->Statistics.Counters), 0);
    }
    EngineBuffers buffers;
    if (!buffers.Allocated()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    BroxBuffer &packet = buffers.Packet;
    BroxBuffer &receive = buffers.Receive;
    BroxBuffer &expected = buffers.Expected;
    BROX_TXRX_THREAD_CONTEXT sender = SenderOf(Node, Parameters, packet.get(), Destination, StopFlag);
    sender.Size = Size;
    sender.Payload = Payload;
    BROX_TXRX_THREAD_CONTEXT receiver = sender;
    receiver.ReceiveBuffer = receive.get();
    if (Parameters->VerifyReceiveData) {
        (void)_BroXsetIpSec(Node, Parameters, 0);
        receiver.Expected = expected.get();
        receiver.ExpectedLength = BroxBuildTestPacket(Node, Parameters, Destination, Size, Payload, expected.get());
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING_AND_RECEIVING;
    if (Parameters->Threads > 1) {
        const KEP_STATUS started = RunTwoThreads(_BroxTransmitRandomThread, sender, receiver, StopFlag);
        if (started != KEP_SUCCESS) {
            return started;
        }
        return sender.Result != KEP_SUCCESS ? sender.Result : receiver.Result;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t *sent = &Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    uint32_t destinationIndex = 0;
    uint64_t lastTaken = BroxStartStallWatch();
    for (uint32_t index = 0;; index++) {
        (void)_BroXsetIpSec(Node, Parameters, index);
        sender.PacketLength = BroxBuildTestPacket(Node, Parameters, Destination, Size, Payload, packet.get());
        do {
            if ((BroxIsLimited(Parameters->PacketsToSend) && *sent >= Parameters->PacketsToSend) ||
                BroxStopRequested(StopFlag)) {
                return KEP_SUCCESS;
            }
            _BroxSelectTestQueue(Node, Parameters, true);
            RotateDestination(sender, destinationIndex);
            const KEP_STATUS status = _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle),
                                                         packet.get(), sender.PacketLength, nullptr);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxSendOnePacket failed code %08x, %s\n", status,
                              KepGetStatusCodeText(status));
            }
            if (BroxTransmitStalled(&lastTaken, status == KEP_SUCCESS)) {
                return KEP_STATUS_TRANSMIT_TIMED_OUT;
            }
            _BroxSelectTestQueue(Node, Parameters, false);
            uint32_t length = BROX_ENGINE_BUFFER_SIZE;
            if (KepReceiveData(handle, receive.get(), &length, nullptr) == KEP_SUCCESS &&
                ValidationEnds(Node, Parameters, receive.get(), length, receiver.Expected, receiver.ExpectedLength)) {
                return BROX_STATUS_PACKET_VALIDATION_FAILED;
            }
        } while (!BroxRebuildsEveryPacket(Parameters));
    }
}

void _BroxTransmitThread(void *Argument)
{
    auto &context = *static_cast<BROX_TXRX_THREAD_CONTEXT *>(Argument);
    uint32_t allocation = 0;
    (void)KepGetTxResourceAllocationAmount(context.Node->AdapterHandle, &allocation);
    KEP_STATUS last = KEP_SUCCESS;
    uint64_t lastTaken = BroxStartStallWatch();
    while (!BroxStopRequested(context.StopFlag)) {
        bool stalled = false;
        last = SamePacketPass(context, allocation, &lastTaken, &stalled);
        if (last != KEP_SUCCESS) {
            break;
        }
        if (stalled) {
            last = KEP_STATUS_TRANSMIT_TIMED_OUT;
            break;
        }
        if (SentReachesLimit(context.Node, context.Parameters, context.SentAtStart)) {
            break;
        }
    }
    if (last == KEP_SUCCESS || last == KEP_STATUS_RESOURCE_UNAVAILABLE) {
        context.Result = KEP_SUCCESS;
    } else if (last == KEP_STATUS_TRANSMIT_TIMED_OUT) {
        context.Result = last;
    }
    EndSending(context);
}

void _BroxTransmitRandomThread(void *Argument)
{
    auto &context = *static_cast<BROX_TXRX_THREAD_CONTEXT *>(Argument);
    BROX_ADAPTER_NODE *node = context.Node;
    BROX_TXRX_PARAMETERS *parameters = context.Parameters;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const uint64_t *sent = &node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    uint32_t destinationIndex = 0;
    KEP_STATUS last = KEP_SUCCESS;
    uint64_t lastTaken = BroxStartStallWatch();
    for (uint32_t index = 0; !BroxStopRequested(context.StopFlag); index++) {
        if (BroxIsLimited(parameters->PacketsToSend) && *sent >= parameters->PacketsToSend) {
            break;
        }
        _BroxSelectTestQueue(node, parameters, false);
        if (index == 0 || BroxRebuildsEveryPacket(parameters)) {
            (void)_BroXsetIpSec(node, parameters, index);
            context.PacketLength =
                BroxBuildTestPacket(node, parameters, context.Destination, context.Size, context.Payload, context.Packet);
        }
        _BroxSelectTestQueue(node, parameters, true);
        RotateDestination(context, destinationIndex);
        last = _BroxSendOnePacket(node, parameters, KepGetCurrentTxQueue(handle), context.Packet, context.PacketLength,
                                  nullptr);
        if (last != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepTransmitDataAndConfirm failed code %08x, %s\n", last,
                          KepGetStatusCodeText(last));
        }
        if (BroxTransmitStalled(&lastTaken, last == KEP_SUCCESS)) {
            last = KEP_STATUS_TRANSMIT_TIMED_OUT;
            break;
        }
    }
    context.Result = last;
    EndSending(context);
}

void _BroxReceiveThread(void *Argument)
{
    auto &context = *static_cast<BROX_TXRX_THREAD_CONTEXT *>(Argument);
    BROX_ADAPTER_NODE *node = context.Node;
    const BROX_TXRX_PARAMETERS *parameters = context.Parameters;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    context.Result = KEP_SUCCESS;
    // Runs until stopped, and then takes in what is still waiting.
    for (;;) {
        const bool stopping = BroxStopRequested(context.StopFlag);
        uint32_t waiting = 0;
        (void)KepGetReceiveResourceCount(handle, &waiting);
        if (waiting == 0) {
            if (stopping) {
                return;
            }
            KepDelayMicroseconds(1);
            continue;
        }
        if (parameters->VerifyReceiveData) {
            uint32_t length = BROX_ENGINE_BUFFER_SIZE;
            if (KepReceiveData(handle, context.ReceiveBuffer, &length, nullptr) == KEP_SUCCESS &&
                ValidationEnds(node, parameters, context.ReceiveBuffer, length, context.Expected,
                               context.ExpectedLength)) {
                context.Result = BROX_STATUS_PACKET_VALIDATION_FAILED;
                return;
            }
        } else {
            uint32_t length = BROX_ENGINE_BUFFER_SIZE;
            if (KepReceiveData(handle, context.ReceiveBuffer, &length, nullptr) == KEP_SUCCESS) {
                BroxCount(node, BROX_STATISTIC_GOOD_PACKETS_RECEIVED);
            }
        }
    }
}
