// The 40-gigabit batched lock-step transmit and receive: per cycle up to
// eight packets sent with confirmation on the current transmit queue, then
// received back one by one on that queue and (when asked) compared with
// the one sent in the same place, cycle after cycle until the packet
// counts are reached or the caller stops the test. A packet that does not
// come is missing when nothing arrived in its place, and corrupted when
// only rejected packets (another address, other data) did; up to 500
// receives are tried per packet. A test with transmit offloads runs the
// library's offload engine instead.
#include "dorv_d_lockstep.h"

#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "broxpacket.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
// Drives a transmit and receive test in which a batch must be back before the next is sent. The
// entry point checks its arguments, hands offload tests to another engine, waits for link and then
// runs the batch loop, which alternates sending and receiving on one queue. Progress is kept in
// the node's statistics counters, not in local totals, so the loop notes their values at the start
// and measures against those. A missing or corrupted packet ends the run unless the parameters
// allow going on, a rule applied both within a batch and between batches.
const char kName[] = "_BroxDorvTestTransmitAndReceiveLockStep";
const char kStatsName[] = "_BroxDorvTransmitAndReceiveLockStep";
constexpr uint32_t kBufferSize = 16384;
constexpr uint32_t kReceiveTries = 500;

// The sixteen buffers of a run: the batch as sent and as received.
class Buffers {
public:
    // An allocation that fails leaves a null pointer and raises nothing, so Complete must be asked
    // before a buffer is used. The loops take references to the pointers; with plain copies the
    // members would stay null.
    Buffers()
    {
        for (uint8_t *&buffer : m_sent) {
            buffer = static_cast<uint8_t *>(KepAllocateMemory(kBufferSize, __FILE__, __LINE__));
        }
        for (uint8_t *&buffer : m_received) {
            buffer = static_cast<uint8_t *>(KepAllocateMemory(kBufferSize, __FILE__, __LINE__));
        }
    }
    // Also runs for an incomplete set, so null pointers are passed to KepFreeMemory as well.
    ~Buffers()
    {
        for (uint8_t *buffer : m_sent) {
            KepFreeMemory(buffer, __FILE__, __LINE__);
        }
        for (uint8_t *buffer : m_received) {
            KepFreeMemory(buffer, __FILE__, __LINE__);
        }
    }
    // A copy would hold the same pointers, and both destructors would free them.
    Buffers(const Buffers &) = delete;
    Buffers &operator=(const Buffers &) = delete;
    bool Complete() const
    {
        for (uint32_t i = 0; i < DORV_DIAG_LOCKSTEP_BATCH; i++) {
            if (m_sent[i] == nullptr || m_received[i] == nullptr) {
                return false;
            }
        }
        return true;
    }
    uint8_t *Sent(uint32_t Index) const { return m_sent[Index]; }
    uint8_t *Received(uint32_t Index) const { return m_received[Index]; }

private:
    uint8_t *m_sent[DORV_DIAG_LOCKSTEP_BATCH] = {};
    uint8_t *m_received[DORV_DIAG_LOCKSTEP_BATCH] = {};
};

// State carried from one batch to the next. Lengths[i] is the size of the packet in Sent(i), and
// the two stay paired when a packet is sent again without being rebuilt. The pointers are
// borrowed, so the run must not outlive the buffers.
struct Run {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    Buffers *Packets;
    uint32_t Lengths[DORV_DIAG_LOCKSTEP_BATCH];
};

// Gives a reference, so callers can change the counter as well as read it. The values belong to
// the node and may already be above zero when a run begins.
uint64_t &Counter(BROX_ADAPTER_NODE *Node, uint32_t Index) { return Node->Statistics.Counters[Index]; }
// Zero and BROX_NO_PACKET_LIMIT both mean unlimited, so a count of 0 never means "send nothing".
bool WithoutLimit(uint64_t Count) { return Count == 0 || Count == BROX_NO_PACKET_LIMIT; }

bool Rebuilds(const BROX_TXRX_PARAMETERS *Parameters)
{
    return Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData ||
           Parameters->GenerateRandomPacketSize;
}

// The packets of the next batch: eight, or what is left to send.
uint32_t BatchSize(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentBase)
{
    // An unlimited run always gets full batches; working out what is left would turn a limit of 0
    // into an empty batch and end the run at once.
    if (WithoutLimit(Parameters->PacketsToSend)) {
        return DORV_DIAG_LOCKSTEP_BATCH;
    }
    const uint64_t sent = Counter(Node, BROX_STATISTIC_PACKETS_SENT) - SentBase;
    // The comparison keeps the unsigned subtraction from wrapping when more was counted than asked
    // for. With 20 to send, 16 sent leaves 4 and the batch is 4; with 20 or more sent it is 0.
    const uint64_t left = sent < Parameters->PacketsToSend ? Parameters->PacketsToSend - sent : 0;
    return left < DORV_DIAG_LOCKSTEP_BATCH ? static_cast<uint32_t>(left) : DORV_DIAG_LOCKSTEP_BATCH;
}

KEP_STATUS Transmit(Run &R, uint32_t Queue, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        // Set afresh for each packet, because the call gets its address and could change it.
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        const KEP_STATUS status = KepTransmitDataAndConfirmOnQueue(R.Node->AdapterHandle, Queue, R.Packets->Sent(i),
                                                                   R.Lengths[i], BROX_CONFIRM_WAIT, &options);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepTransmitDataAndConfirm on queue %d failed code %08x, %s\n",
                          Queue, status, KepGetStatusCodeText(status));
            // Packets of this batch that already went out are not collected: the caller ends the
            // run without receiving.
            return status;
        }
        (void)_BroxCountTransmittedPacket(R.Node, R.Parameters);
    }
    return KEP_SUCCESS;
}

// Packet Index of the batch back: 0, missing (0xC86B7014), corrupted
// (0x486B701A), a CRC error the parameters stop on (0x486B701A) or the
// receive's failure.
KEP_STATUS ReceiveOne(Run &R, uint32_t Queue, uint32_t Index)
{
    BROX_ADAPTER_NODE *node = R.Node;
    const BROX_TXRX_PARAMETERS *p = R.Parameters;
    uint8_t *received = R.Packets->Received(Index);
    // Each pass takes at most one packet from the queue, and a rejected one uses up a try. The
    // same buffer is reused, so only the latest packet is kept for this index.
    for (uint32_t retries = 0; retries < kReceiveTries; retries++) {
        if (_BroxPollForReceivedPackets(node, Queue, BROX_RECEIVE_POLL_TIMEOUT) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet %d not received\n", Index);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "RxResources = 0, timed out retry %d of %d\n", retries,
                          kReceiveTries);
            // The retry number tells the two failures apart. On the first pass nothing has come at
            // all, so the packet is missing. On a later pass at least one packet was received and
            // rejected, so the silence after it counts as corruption and as a verification error.
            if (retries == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "Expected packet is not received. No data corruption occurred, but packet is missing\n");
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Expected packet not received, total rx packets so far: %llu\n",
                              static_cast<unsigned long long>(Counter(node, BROX_STATISTIC_PACKETS_RECEIVED)));
                return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Incrementing packet validation error count\n");
            BroxCount(node, BROX_STATISTIC_VERIFICATION_ERRORS);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        // Reset on every pass, because it goes in as the buffer's capacity and is afterwards read
        // as the length of the packet received.
        uint32_t length = kBufferSize;
        uint32_t descriptor = 0;
        // The descriptor status comes back through an address passed as a 64-bit integer; the cast
        // through uintptr_t keeps the pointer's value on 32-bit builds too.
        const KEP_STATUS status = KepReceiveDataOnQueue(node->AdapterHandle, Queue, received, &length,
                                                        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&descriptor)));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepReceiveDataOnQueue() returned status 0x%x\n", status);
            return status;
        }
        // Tested before the address and data checks, so with StopOnDescWbError a CRC error ends
        // the search even on a packet meant for another address.
        if (p->StopOnDescWbError && (descriptor & BROX_RX_DESCRIPTOR_CRC_ERROR) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Descriptor write-back shows a CRC error! Stopping the loop\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (!_BroxCheckReceivedPacketAddress(node, received, p)) {
            continue; // not ours: another receive
        }
        if (p->VerifyReceiveData && !_BroxComparePacketData(node, received, length, R.Packets->Sent(Index),
                                                            R.Lengths[Index], p->PacketVerifyPercentage)) {
            // A mismatch counts against the successes; the packet is
            // rejected and another receive tried.
            if (Counter(node, BROX_STATISTIC_VERIFICATION_SUCCESSES) != 0) {
                Counter(node, BROX_STATISTIC_VERIFICATION_SUCCESSES)--;
            }
            Counter(node, BROX_STATISTIC_VERIFICATION_ERRORS)--;
            continue;
        }
        // Only an accepted packet is counted, so the receive limit measures good packets and not
        // receive calls.
        BroxCount(node, BROX_STATISTIC_PACKETS_RECEIVED);
        return KEP_SUCCESS;
    }
    // Every receive brought a rejected packet.
    BroxCount(node, BROX_STATISTIC_VERIFICATION_ERRORS);
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

// The batch back; a missing or corrupted packet ends the batch unless the
// parameters go on past it.
KEP_STATUS Receive(Run &R, uint32_t Queue, uint32_t Count)
{
    // Keeps the last tolerated failure even when later packets arrive. If packet 2 is missing and
    // tolerated and packets 3 to 7 are fine, the batch still returns the missing status.
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t i = 0; i < Count; i++) {
        const KEP_STATUS status = ReceiveOne(R, Queue, i);
        if (status == KEP_SUCCESS) {
            continue;
        }
        result = status;
        const bool missing = status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        const bool corrupted = status == BROX_STATUS_PACKET_VALIDATION_FAILED;
        if (corrupted) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Breaking due to corrupted packet\n");
        }
        // Each flag excuses only its own kind of failure. Any other status, such as a failed
        // receive call, ends the batch whatever the flags say.
        if (!(missing && R.Parameters->ContinueOnMissingPacket) &&
            !(corrupted && R.Parameters->ContinueAfterVerifyError)) {
            return status;
        }
    }
    return result;
}

// Repeats for a whole batch the rule Receive applies to one packet. The two must stay in step, or
// a failure tolerated inside a batch would still end the run after it.
bool Continues(const BROX_TXRX_PARAMETERS *Parameters, KEP_STATUS Status)
{
    return Status == KEP_SUCCESS ||
           (Status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && Parameters->ContinueOnMissingPacket) ||
           (Status == BROX_STATUS_PACKET_VALIDATION_FAILED && Parameters->ContinueAfterVerifyError);
}

bool LimitsReached(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentBase,
                   uint64_t ReceivedBase)
{
    const uint64_t sent = Counter(Node, BROX_STATISTIC_PACKETS_SENT) - SentBase;
    const uint64_t received = Counter(Node, BROX_STATISTIC_PACKETS_RECEIVED) - ReceivedBase;
    // The two unlimited cases are treated in opposite ways. An unlimited send count is never done,
    // so such a run ends only on a stop request or a failure, while an unlimited receive count is
    // done at once and leaves the decision to the send side. With 20 to send and no receive limit,
    // a clean run ends after batches of 8, 8 and 4.
    const bool sentDone = !WithoutLimit(Parameters->PacketsToSend) && sent >= Parameters->PacketsToSend;
    const bool receivedDone = WithoutLimit(Parameters->PacketsToReceive) || received >= Parameters->PacketsToReceive;
    return sentDone && receivedDone;
}

void PrintFinish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    // Shows the node's running totals without subtracting the starting values, so counts from
    // before this run are included. The cast matches %lld whatever type uint64_t is on the
    // platform.
    auto count = [Node](uint32_t Index) { return static_cast<long long>(Counter(Node, Index)); };
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s Finish stats:\n", kStatsName);
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsSent: %lld\n", count(BROX_STATISTIC_PACKETS_SENT));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsReceived: %lld\n", count(BROX_STATISTIC_PACKETS_RECEIVED));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsToSend: %lld\n", static_cast<long long>(Parameters->PacketsToSend));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Success: %lld\n", count(BROX_STATISTIC_VERIFICATION_SUCCESSES));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Errors: %lld\n", count(BROX_STATISTIC_VERIFICATION_ERRORS));
}

// The cycles of a run, with its buffers (freed before the run's last line).
KEP_STATUS RunBatches(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Template,
                      uint32_t PacketSize, const uint8_t *Data, int32_t *StopFlag)
{
    Buffers buffers;
    Run run = {Node, Parameters, &buffers, {}};
    // Taken before the first packet, so earlier traffic on the node does not count towards this
    // run's limits.
    const uint64_t sentBase = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    const uint64_t receivedBase = Counter(Node, BROX_STATISTIC_PACKETS_RECEIVED);
    // A failed allocation is a status that Continues does not excuse, so the loop is never entered
    // and no null buffer is used.
    KEP_STATUS status = buffers.Complete() ? KEP_SUCCESS : KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    uint32_t built = 0;
    while (status == KEP_SUCCESS || Continues(Parameters, status)) {
        // Asked once per batch, so a stop request takes effect after the batch in progress. The
        // run then returns the status of its last batch, which may be a tolerated failure.
        if (BroxStopRequested(StopFlag)) {
            break;
        }
        _BroxDetermineAndRunTxRxCallback(Node);
        const uint32_t count = BatchSize(Node, Parameters, sentBase);
        if (count == 0) {
            break; // everything sent: the received count was not reached
        }
        // A packet is built once, unless sizes or payloads vary.
        for (uint32_t i = Rebuilds(Parameters) ? 0 : built; i < count; i++) {
            // With fixed packets only slots not yet filled are built. For 20 packets the first
            // batch fills slots 0 to 7, and the later ones send the same buffers again with their
            // stored lengths. When sizes or payloads vary, every slot in use is rebuilt each time.
            run.Lengths[i] = BroxBuildTestPacket(Node, Parameters, Template, PacketSize, Data, buffers.Sent(i));
        }
        // Holds the highest count so far; a shorter last batch must not lower it, since the slots
        // beyond it are still filled.
        built = count > built ? count : built;
        // Read again for each batch and used for both directions, so a queue changed between
        // batches moves sending and receiving together.
        const uint32_t queue = KepGetCurrentTxQueue(Node->AdapterHandle);
        status = Transmit(run, queue, count);
        // Leaves the loop directly, so the continue flags have no influence on a failed transmit.
        if (status != KEP_SUCCESS) {
            break;
        }
        status = Receive(run, queue, count);
        // Checked after a failed batch too. If one of 20 packets was lost and tolerated, 20 sent
        // but 19 received does not meet a receive limit of 20; the next batch size is then 0,
        // which ends the loop.
        if (LimitsReached(Node, Parameters, sentBase, receivedBase)) {
            break;
        }
    }
    return status;
}
} // namespace

KEP_STATUS _BroxDorvTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                   const uint8_t *Template, uint32_t PacketSize, const uint8_t *Data,
                                                   int32_t *StopFlag)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error in %s: Invalid adapter node so test cannot be run\n", kName);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    // Data is not checked here and reaches the packet builder as the caller gave it, null
    // included.
    if (Parameters == nullptr || Template == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error in %s: Invalid parameter\n", kName);
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    // Decided before the link wait and the progress update, so an offload test gets neither from
    // this function, nor the finish statistics below.
    if (_BroxIsTxOffloadTest(Node, Parameters)) {
        return _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload(Node, Parameters, Template, PacketSize, Data,
                                                                       StopFlag);
    }
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Quitting because no valid link or loopback state.\n");
        return KEP_STATUS_NO_LINK;
    }
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING_AND_RECEIVING;
    const KEP_STATUS status = RunBatches(Node, Parameters, Template, PacketSize, Data, StopFlag);
    // Printed after failed runs as well, and by then the run's buffers have already been freed.
    PrintFinish(Node, Parameters);
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Returning code 0x%08x - %s\n", status, KepGetStatusCodeText(status));
    return status;
}
