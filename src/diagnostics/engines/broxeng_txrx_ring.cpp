// The same-packet road the transmit engines share: one built packet loaded
// into the transmit ring, the count of each pass handed to the hardware,
// and the counting and pacing of a pass.
#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

void BroxWaitForThread(const KEP_THREAD *Thread, uint32_t CheckMilliseconds)
{
    while (KepIsThreadRunning(Thread)) {
        KepDelayMilliseconds(CheckMilliseconds);
    }
}

uint32_t BroxLoadSamePacketRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                const uint8_t *Destination, uint8_t *Packet, uint32_t Length, uint32_t *Allocation)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t amount = 0;
    (void)KepGetTxResourceAllocationAmount(handle, &amount);
    *Allocation = amount;
    const uint64_t toSend = Parameters->PacketsToSend;
    uint32_t count = BroxIsLimited(toSend) && toSend <= amount ? static_cast<uint32_t>(toSend) : 0xFFFFFFFFu;
    if (BroxPacketPattern(Parameters->PacketFormat) == BROX_FORMAT_VARIANT_SAME_PACKET) {
        // The ring is filled slot by slot with the packets the builder makes.
        count = _BroxLoadPacketRing(Node, Parameters, Destination) == KEP_SUCCESS ? amount : 0;
    } else if (KepLoadPackets(handle, KepGetCurrentTxQueue(handle), Packet, Length, Length, &count) != KEP_SUCCESS) {
        count = 0;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "KepLoadPackets added %d packets\n", count);
    return count;
}

uint32_t BroxSamePacketPassCount(const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentSinceStart, uint32_t Loaded,
                                 uint32_t Allocation)
{
    if (!BroxIsLimited(Parameters->PacketsToSend)) {
        return Loaded;
    }
    const uint64_t left = Parameters->PacketsToSend > SentSinceStart ? Parameters->PacketsToSend - SentSinceStart : 0;
    return left <= Allocation && left < Loaded ? static_cast<uint32_t>(left) : Loaded;
}

void BroxCountSamePacketPass(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint32_t Count)
{
    if (Parameters->UseBroxHardwareStats && Node->Functions.FuncCountTransmittedPacket != nullptr) {
        (void)Node->Functions.FuncCountTransmittedPacket(Node, Parameters);
        return;
    }
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] += Count;
}

void BroxPace(const BROX_TXRX_PARAMETERS *Parameters)
{
    if (!Parameters->TxPacketPacingDisabled && Parameters->PacketPacingMicrosecondValue != 0) {
        KepDelayMicroseconds(Parameters->PacketPacingMicrosecondValue);
    }
}

KEP_STATUS BroxRunSamePacketPass(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint32_t Queue,
                                 uint64_t SentAtStart, uint32_t Loaded, uint32_t Allocation, uint64_t *LastTaken,
                                 bool *Stalled)
{
    *Stalled = false;
    const uint64_t since = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] - SentAtStart;
    uint32_t count = BroxSamePacketPassCount(Parameters, since, Loaded, Allocation);
    // No packet list: the packets loaded into the ring go to the hardware again.
    const KEP_STATUS status = KepTransmitPackets(Node->AdapterHandle, Queue, nullptr, 0, 0, &count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // A pass the ring had no room for: the transmitter took nothing.
    if (BroxTransmitStalled(LastTaken, count != 0)) {
        *Stalled = true;
        return KEP_SUCCESS;
    }
    BroxCountSamePacketPass(Node, Parameters, count);
    BroxPace(Parameters);
    return KEP_SUCCESS;
}
