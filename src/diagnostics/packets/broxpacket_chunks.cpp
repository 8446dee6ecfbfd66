// The variable parts a caller appends to a header after adding it: the
// extension headers of an IPv6 header and the chunks of an SCTP header,
// with the PAD chunk and the byte order of chunks.
#include <cstring>
#include <vector>

#include "broxpacket_i.h"
#include "kepos_debug.h"

namespace {
constexpr uint8_t kExtensionTypes[BROX_IPV6_EXTENSION_KINDS] = {
    BROX_IP_PROTOCOL_HOPOPT, BROX_IP_PROTOCOL_DSTOPTS, BROX_IP_PROTOCOL_ROUTING,
    BROX_IP_PROTOCOL_AH,     BROX_IP_PROTOCOL_ESP,     BROX_IP_PROTOCOL_FRAGMENT};
constexpr uint32_t kLastExtensionOffset = BROX_IPV6_EXTENSION_AREA_SIZE - 1;
constexpr uint8_t kPadN = 0x01;
constexpr uint8_t kChunkData = 0;
constexpr uint8_t kChunkShutdownAck = 8;
constexpr uint8_t kChunkCookieAck = 11;
constexpr uint8_t kChunkShutdownComplete = 14;
constexpr uint32_t kDataChunkHeader = 16;
constexpr uint32_t kChunkHeader = 4;
// Ethernet, IPv4, SCTP and DATA chunk headers of a test packet.
constexpr uint32_t kSctpPacketHeaders = 62;
constexpr uint32_t kMinimumChunkData = 2;

uint32_t PaddingTo4(uint32_t Length) { return (4 - Length % 4) % 4; }
} // namespace

uint8_t _BroxGetIpv6ExtensionType(uint32_t KindIndex)
{
    return KindIndex < BROX_IPV6_EXTENSION_KINDS ? kExtensionTypes[KindIndex] : BROX_IP_PROTOCOL_EXPERIMENT2;
}

uint8_t _BroxGetSctpChunkType(uint32_t KindIndex)
{
    if (KindIndex <= 14) {
        return static_cast<uint8_t>(KindIndex);
    }
    if (KindIndex == 15) {
        return BROX_SCTP_CHUNK_PAD;
    }
    return KindIndex == 16 ? 254 : 255;
}

void BroxAddIpv6ExtensionHeader(BROX_PACKET_HEADER *Ipv6Record, uint8_t Length, const uint8_t *Data, uint32_t KindIndex)
{
    if (Ipv6Record == nullptr) {
        return;
    }
    BROX_IPV6_FEATURES *ipv6 = BroxFeatures<BROX_IPV6_FEATURES>(Ipv6Record);
    ipv6->ExtensionPresent = 1;
    uint8_t work[256 + 2] = {};
    work[1] = BroxIpv6ExtensionLengthByte(BroxIpv6ExtensionSize(Length));
    if (Data != nullptr) {
        std::memcpy(work + 2, Data, Length);
    }
    const uint8_t kind = _BroxGetIpv6ExtensionType(KindIndex);
    if (ipv6->ExtensionCount == 0) {
        work[0] = Ipv6Record->Image[BROX_IPV6_NEXT_HEADER];
        Ipv6Record->Image[BROX_IPV6_NEXT_HEADER] = kind;
    } else {
        uint32_t offset = 0;
        for (uint32_t i = 0; i + 1 < ipv6->ExtensionCount; i++) {
            const uint32_t next = offset + BroxIpv6ExtensionSizeOf(ipv6->Extensions[offset + 1]);
            if (next >= kLastExtensionOffset) {
                break;
            }
            offset = next;
        }
        work[0] = ipv6->Extensions[offset];
        ipv6->Extensions[offset] = kind;
    }
    const uint32_t size = Length + 2u;
    const uint32_t padding = BroxIpv6ExtensionSize(Length) - size;
    const uint32_t at = ipv6->ExtensionLength;
    if (at + size + padding > kLastExtensionOffset) {
        return;  // the area is full: nothing is appended
    }
    std::memcpy(ipv6->Extensions + at, work, size);
    uint8_t *pad = ipv6->Extensions + at + size;
    std::memset(pad, 0, padding);
    if (padding >= 2) {
        pad[0] = kPadN;
        pad[1] = static_cast<uint8_t>(padding - 2);
    }
    ipv6->ExtensionLength = static_cast<uint16_t>(ipv6->ExtensionLength + size + padding);
    ipv6->ExtensionCount++;
    Ipv6Record->Length += size + padding;
}

void BroxAddSctpChunk(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint8_t Flags,
                      uint32_t KindIndex, const uint8_t *Data, uint32_t DataLength)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Parameters == nullptr) {
        return;
    }
    BROX_PACKET_HEADER *record = nullptr;
    for (auto &header : list->Headers) {
        if (header.Type == BROX_PACKET_SCTP) {
            record = &header;
            break;
        }
    }
    if (record == nullptr) {
        return;
    }
    BROX_SCTP_FEATURES *sctp = BroxFeatures<BROX_SCTP_FEATURES>(record);
    uint32_t n = 0;
    if (Parameters->GenerateRandomPacketSize == 0) {
        n = Parameters->PacketSize > kSctpPacketHeaders ? Parameters->PacketSize - kSctpPacketHeaders : 0;
    } else if (Data != nullptr) {
        n = DataLength;
    } else {
        n = _BroxGetRandomPacketSize(Parameters);
    }
    if (n < kMinimumChunkData) {
        n = kMinimumChunkData;
    }
    std::vector<uint8_t> data(n, 0);
    if (Data == nullptr) {
        (void)_BroxFillPayload(Node, BroxPacketPattern(Parameters->PacketFormat), data.data(), n, nullptr, 0);
    } else {
        std::memcpy(data.data(), Data, n < DataLength ? n : DataLength);
    }
    const uint8_t type = _BroxGetSctpChunkType(KindIndex);
    uint32_t size = 0;
    uint32_t lengthField = 0;
    uint32_t dataOffset = 0;
    if (type == kChunkData) {
        KepDebugPrint(BROX_DEBUG_PACKET, "ChunkOffset = %d, SctpFeatures->TotalChunkLength = %d\n",
                      static_cast<int>(sctp->TotalChunkLength), static_cast<int>(sctp->TotalChunkLength));
        const uint32_t padding = PaddingTo4(n);
        KepDebugPrint(BROX_DEBUG_PACKET_DETAIL, "Padding bytes = %d\n", static_cast<int>(padding));
        dataOffset = kDataChunkHeader;
        size = kDataChunkHeader + n + padding;
        lengthField = size;
    } else if (type == kChunkShutdownAck || type == kChunkCookieAck || type == kChunkShutdownComplete) {
        size = kChunkHeader;
        lengthField = kChunkHeader;
        n = 0;
    } else {
        dataOffset = kChunkHeader;
        size = kChunkHeader + n + PaddingTo4(n);
        lengthField = kChunkHeader + n;
    }
    if (sctp->TotalChunkLength + size > BROX_SCTP_CHUNK_AREA_SIZE || record->Length + size > UINT16_MAX) {
        return;  // beyond the chunk area
    }
    uint8_t *chunk = sctp->Chunks + sctp->TotalChunkLength;
    std::memset(chunk, 0, size);
    chunk[0] = type;
    chunk[1] = Flags;
    BroxPut16(chunk + 2, static_cast<uint16_t>(lengthField));
    if (n != 0) {
        std::memcpy(chunk + dataOffset, data.data(), n);
    }
    record->Length += size;
    sctp->TotalChunkLength = static_cast<uint16_t>(sctp->TotalChunkLength + size);
    sctp->ChunkCount++;
}

void _BroxAddSctpPadChunk(BROX_PACKET_HEADER *SctpRecord, uint32_t Position, uint8_t *Buffer, uint32_t *PacketSize)
{
    if (SctpRecord == nullptr || Buffer == nullptr || PacketSize == nullptr) {
        return;
    }
    BROX_SCTP_FEATURES *sctp = BroxFeatures<BROX_SCTP_FEATURES>(SctpRecord);
    if (sctp->PadChunk == 0) {
        return;
    }
    uint32_t target = 0;
    if (*PacketSize < BROX_MIN_FRAME_SIZE) {
        *PacketSize = BROX_MIN_FRAME_SIZE;
        target = BROX_MIN_FRAME_SIZE - BROX_CRC_SIZE;
    } else {
        target = *PacketSize - BROX_CRC_SIZE;
    }
    const uint32_t used = Position + SctpRecord->Length;
    if (target <= used) {
        return;
    }
    const uint32_t room = target - used;
    const uint32_t padding = PaddingTo4(room);
    const uint32_t size = kChunkHeader + room + padding;
    uint8_t *chunk = Buffer + used;
    chunk[0] = BROX_SCTP_CHUNK_PAD;
    chunk[1] = 0;
    BroxPutBe16(chunk + 2, static_cast<uint16_t>(room + padding + kChunkHeader));
    std::memset(chunk + kChunkHeader, 0, room + padding);
    SctpRecord->Length += size;
    sctp->TotalChunkLength = static_cast<uint16_t>(sctp->TotalChunkLength + size);
    sctp->ChunkCount++;
    *PacketSize += padding;
}

void _BroxSwapSctpChunk(uint8_t *Chunk, uint8_t Type)
{
    auto swap16 = [Chunk](uint32_t at) { BroxSwap16(Chunk + at); };
    auto swap32 = [Chunk](uint32_t at) { BroxSwap32(Chunk + at); };
    switch (Type) {
    case 0: swap16(2); swap32(4); swap16(8); swap32(12); break;
    case 1:
    case 2: swap16(2); swap32(4); swap32(8); swap16(12); swap16(14); swap32(16); break;
    case 3:
        swap16(2); swap32(4); swap32(8);
        for (uint32_t at = 12; at <= 22; at += 2) {
            swap16(at);
        }
        swap32(24); swap32(28);
        break;
    case 4:
    case 5:
        swap16(2); swap16(4); swap16(6);
        for (uint32_t at = 8; at < 40; at += 4) {
            swap32(at);
        }
        break;
    case 6:
    case 9:
        swap16(2);
        for (uint32_t block = 4; block < 4 + 2 * 36; block += 36) {
            swap16(block);
            swap16(block + 2);
            for (uint32_t at = block + 4; at < block + 36; at += 4) {
                swap32(at);
            }
        }
        break;
    case 7: swap16(2); swap32(4); break;
    case 8:
    case 11:
    case 14:
    case 16:
    case 17: swap16(2); break;
    case 10:
        swap16(2);
        for (uint32_t at = 4; at < 36; at += 4) {
            swap32(at);
        }
        break;
    default: break;
    }
}

uint32_t _BroxBuildSctpInitChunk(uint8_t *Chunk)
{
    std::memset(Chunk, 0, 20);
    Chunk[0] = 1;
    BroxPut16(Chunk + 2, 16);
    BroxPut32(Chunk + 4, 0x09080705u);
    BroxPut32(Chunk + 8, 512);
    BroxPut16(Chunk + 12, 1);
    BroxPut16(Chunk + 14, 1);
    BroxPut32(Chunk + 16, 0);
    return 20;
}

uint32_t _BroxBuildSctpShutdownCompleteChunk(uint8_t *Chunk)
{
    Chunk[0] = kChunkShutdownComplete;
    Chunk[1] = 0x01;
    BroxPut16(Chunk + 2, 0);
    return 4;
}

uint32_t _BroxBuildSctpDataChunk(uint8_t *Chunk, uint32_t Length)
{
    std::memset(Chunk, 0, kDataChunkHeader);
    Chunk[0] = kChunkData;
    Chunk[1] = 7;
    BroxPut16(Chunk + 2, static_cast<uint16_t>(Length + 12));
    (void)_BroxFillPayload(nullptr, BROX_PATTERN_RANDOM, Chunk + kDataChunkHeader, Length, nullptr, 0);
    return Length + kDataChunkHeader;
}
