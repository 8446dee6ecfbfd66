// Waiting for received packets, receiving one and keeping it only when it
// is ours: the destination and source checks of a received packet.
#include <cstring>

#include "broxdiag_txrx.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kPollStepMicroseconds = 5;
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

BROX_PER_QUEUE_THREAD_DATA *QueueRecord(BROX_ADAPTER_NODE *Node, uint32_t Queue)
{
    auto *records = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(Node->PerQueueThreadData);
    return records != nullptr ? &records[Queue] : nullptr;
}

bool AllZero(const uint8_t *Address)
{
    static constexpr uint8_t zero[6] = {};
    return std::memcmp(Address, zero, 6) == 0;
}

// The rejected destination beside the node's own address.
void PrintUnknownDestination(const uint8_t *Packet, const uint8_t *Own)
{
    const uint8_t *d = Packet;
    const uint8_t *s = Packet + 6;
    KepDebugPrint(BROX_DEBUG_ENGINE,
                  "Dest Address: 0x%02x-0x%02x-0x%02x-0x%02x-0x%02x-0x%02x Source Address: "
                  "0x%02x-0x%02x-0x%02x-0x%02x-0x%02x-0x%02x\n",
                  d[0], d[1], d[2], d[3], d[4], d[5], s[0], s[1], s[2], s[3], s[4], s[5]);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Expected    Packet header: 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x\n", Own[0],
                  Own[1], Own[2], Own[3], Own[4], Own[5]);
}
} // namespace

bool _BroxCheckPacketAddresses(BROX_ADAPTER_NODE *Node, const uint8_t *Packet, const BROX_TXRX_PARAMETERS *Parameters,
                               uint32_t Queue)
{
    const BROX_PER_QUEUE_THREAD_DATA *record = QueueRecord(Node, Queue);
    bool destinationOk = std::memcmp(Packet, Node->MacAddress, 6) == 0 ||
                         (record != nullptr && std::memcmp(Packet, record->MacAddress, 6) == 0);
    if (!destinationOk && Parameters->AcceptBroadcastPackets) {
        destinationOk = std::memcmp(Packet, kBroadcast, 6) == 0;
        if (!destinationOk) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Allow broadcast is true, packet is not broadcast.\n");
        }
    }
    if (!destinationOk &&
        !KepIsReceiveAddressPresent(Node->AdapterHandle, const_cast<uint8_t *>(Packet), Queue)) {
        PrintUnknownDestination(Packet, Node->MacAddress);
        return false;
    }
    const uint8_t *source = Packet + 6;
    const uint8_t *expected = Parameters->ExpectedSourceAddress;
    if (!Parameters->RestrictToExpectedSource || AllZero(expected) || std::memcmp(source, expected, 6) == 0) {
        return true;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Packet rejected because from an unknown source\n");
    KepDebugPrint(BROX_DEBUG_ENGINE,
                  "Source Address: 0x%02x-0x%02x-0x%02x-0x%02x-0x%02x-0x%02x Expected Address: "
                  "0x%02x-0x%02x-0x%02x-0x%02x-0x%02x-0x%02x\n",
                  source[0], source[1], source[2], source[3], source[4], source[5], expected[0], expected[1],
                  expected[2], expected[3], expected[4], expected[5]);
    return false;
}

bool _BroxCheckReceivedPacketAddress(BROX_ADAPTER_NODE *Node, const uint8_t *Packet,
                                     const BROX_TXRX_PARAMETERS *Parameters)
{
    return _BroxCheckPacketAddresses(Node, Packet, Parameters, 0);
}

uint32_t _BroxPollForReceivedPackets(BROX_ADAPTER_NODE *Node, uint32_t Queue, uint32_t Timeout)
{
    const uint32_t polls = Timeout * 1000u / kPollStepMicroseconds;
    for (uint32_t poll = 0; poll < polls; poll++) {
        uint32_t count = 0;
        (void)KepGetReceiveResourceCountOnQueue(Node->AdapterHandle, Queue, &count);
        if (count != 0) {
            return count;
        }
        if (Queue == 0) {
            _BroxDetermineAndRunTxRxCallback(Node);
        }
        KepDelayMicroseconds(kPollStepMicroseconds);
    }
    return 0;
}

KEP_STATUS _BroxPollForAndReceivePacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                        uint32_t Queue, uint8_t *Buffer, uint32_t *Length, int32_t *StopFlag,
                                        uint32_t *DescriptorWord)
{
    (void)StopFlag;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (_BroxPollForReceivedPackets(Node, Queue, BROX_RECEIVE_POLL_TIMEOUT) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "_BroxPollForAndReceivePacket on Queue %X: RxResources = 0, receive timed out\n", Queue);
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    KEP_STATUS last = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    bool rejected = false;
    bool retried = false;
    for (;;) {
        uint32_t count = 0;
        (void)KepGetReceiveResourceCountOnQueue(handle, Queue, &count);
        if (count == 0) {
            return rejected ? BROX_STATUS_PACKET_VALIDATION_FAILED : last;
        }
        std::memset(Buffer, 0, *Length);
        uint32_t received = *Length;
        uint32_t descriptor = 0;
        last = KepReceiveDataOnQueue(handle, Queue, Buffer, &received, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&descriptor)));
        if (DescriptorWord != nullptr) {
            *DescriptorWord = descriptor;
        }
        if (last != KEP_SUCCESS) {
            if (last == KEP_STATUS_RESOURCE_UNAVAILABLE && !retried) {
                retried = true;
                KepDelayMicroseconds(1);
                continue;
            }
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
        if (!_BroxCheckPacketAddresses(Node, Buffer, Parameters, Queue)) {
            const uint8_t *d = Buffer;
            KepDebugPrint(BROX_DEBUG_ENGINE, "Packet is not destined for me or header is corrupted.  Queue = %X\n",
                          Queue);
            KepDebugPrint(BROX_DEBUG_ENGINE, "Dest: %2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x\n", d[0], d[1], d[2], d[3],
                          d[4], d[5]);
            if (const BROX_PER_QUEUE_THREAD_DATA *record = QueueRecord(Node, Queue)) {
                const uint8_t *e = record->MacAddress;
                KepDebugPrint(BROX_DEBUG_ENGINE, "Expected: %2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x\n", e[0], e[1], e[2],
                              e[3], e[4], e[5]);
            }
            rejected = true;
            last = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
            continue;
        }
        if (BROX_PER_QUEUE_THREAD_DATA *record = QueueRecord(Node, Queue)) {
            record->PacketsReceived++;
        } else {
            BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
        }
        if (received < *Length) {
            *Length = received;
        }
        return KEP_SUCCESS;
    }
}
