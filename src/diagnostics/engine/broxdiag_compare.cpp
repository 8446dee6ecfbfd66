// Comparing a received packet with the one sent (every step-th byte past
// the test header, the first difference kept in the node's store), the
// payload CRC, and the verdict on one received packet.
#include <cstring>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxpacket.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kFullPercentage = 100;

bool CompareFrom(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength, const uint8_t *Second,
                 uint32_t SecondLength, uint32_t Start, uint32_t Step)
{
    const uint32_t size = FirstLength < SecondLength ? FirstLength : SecondLength;
    BROX_CORRUPT_PACKET_STORE *store = _BroxCorruptPacketStoreOf(Node);
    for (uint32_t offset = Start; offset < size; offset += Step) {
        if (First[offset] == Second[offset]) {
            continue;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet fails check\n");
        BroxCount(Node, BROX_STATISTIC_VERIFICATION_ERRORS);
        store->BadOffset = offset;
        store->CompareSize = size;
        store->Stored = 1;
        std::memset(store->First, 0, sizeof store->First);
        std::memset(store->Second, 0, sizeof store->Second);
        const uint32_t kept = size < BROX_CORRUPT_PACKET_COPY_SIZE ? size : BROX_CORRUPT_PACKET_COPY_SIZE;
        std::memcpy(store->First, First, kept);
        std::memcpy(store->Second, Second, kept);
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Corrupted packet stored. Bad offset %d\n", offset);
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Compare size %d\n", size);
        return false;
    }
    BroxCount(Node, BROX_STATISTIC_VERIFICATION_SUCCESSES);
    store->Stored = 0;
    return true;
}

uint32_t StepOf(uint32_t Percentage)
{
    return Percentage >= 1 && Percentage <= kFullPercentage ? kFullPercentage / Percentage : 1;
}
} // namespace

bool _BroxComparePacketData(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength, const uint8_t *Second,
                            uint32_t SecondLength, uint32_t Percentage)
{
    return CompareFrom(Node, First, FirstLength, Second, SecondLength, BROX_PACKET_COMPARE_START, StepOf(Percentage));
}

bool _BroxComparePacket(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength, const uint8_t *Second,
                        uint32_t SecondLength)
{
    return _BroxComparePacketData(Node, First, FirstLength, Second, SecondLength, kFullPercentage);
}

bool _BroxComparePacketSegment(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength,
                               const uint8_t *Second, uint32_t SecondLength)
{
    return CompareFrom(Node, First, FirstLength, Second, SecondLength, 0, 1);
}

bool _BroxComparePacketDataFromOffset(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength,
                                      const uint8_t *Second, uint32_t SecondLength, uint32_t StartOffset)
{
    return CompareFrom(Node, First, FirstLength, Second, SecondLength, StartOffset, 1);
}

bool _BroxCheckPacketDataCrc(BROX_ADAPTER_NODE *Node, uint64_t PacketFormat, const uint8_t *Packet, uint32_t Length,
                             const uint8_t *Unused)
{
    (void)Unused;
    if (PacketFormat <= BROX_PACKET_FORMAT_LAST_WITHOUT_CRC) {
        return true;
    }
    if (Length < BROX_PAYLOAD_CRC_OFFSET + 4) {
        BroxCount(Node, BROX_STATISTIC_PAYLOAD_CRC_ERRORS);
        return false;
    }
    std::vector<uint8_t> copy(Packet, Packet + Length);
    const uint32_t stored = (uint32_t{copy[BROX_PAYLOAD_CRC_OFFSET]} << 24) |
                            (uint32_t{copy[BROX_PAYLOAD_CRC_OFFSET + 1]} << 16) |
                            (uint32_t{copy[BROX_PAYLOAD_CRC_OFFSET + 2]} << 8) | copy[BROX_PAYLOAD_CRC_OFFSET + 3];
    std::memset(copy.data() + BROX_PAYLOAD_CRC_OFFSET, 0, 4);
    const bool match = _BroxCrc32(copy.data(), Length) == stored;
    BroxCount(Node, match ? BROX_STATISTIC_PAYLOAD_CRC_MATCHES : BROX_STATISTIC_PAYLOAD_CRC_ERRORS);
    return match;
}

bool _BroxValidateReceivedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Packet,
                                 uint32_t Length, const uint8_t *Expected, uint32_t ExpectedLength)
{
    BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
    bool good = true;
    if (Parameters->VerifyReceiveData && Expected != nullptr) {
        good = _BroxComparePacket(Node, Packet, Length, Expected, ExpectedLength);
        if (good && Parameters->VerifyPacketDataCrc) {
            good = _BroxCheckPacketDataCrc(Node, Parameters->PacketFormat, Packet, Length, Packet);
        }
    } else if (Parameters->VerifyPacketDataCrc) {
        good = _BroxCheckPacketDataCrc(Node, Parameters->PacketFormat, Packet, Length, Packet);
    }
    BroxCount(Node, good ? BROX_STATISTIC_GOOD_PACKETS_RECEIVED : BROX_STATISTIC_BAD_PACKETS_RECEIVED);
    return good;
}
