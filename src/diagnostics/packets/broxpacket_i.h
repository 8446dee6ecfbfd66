// Helpers the packet library's own files share: host-order field access in
// images and buffers, in-place byte swaps and the node's records.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "broxpacket.h"

inline uint16_t BroxGet16(const uint8_t *At)
{
    uint16_t value;
    std::memcpy(&value, At, sizeof(value));
    return value;
}
inline uint32_t BroxGet32(const uint8_t *At)
{
    uint32_t value;
    std::memcpy(&value, At, sizeof(value));
    return value;
}
inline uint64_t BroxGet64(const uint8_t *At)
{
    uint64_t value;
    std::memcpy(&value, At, sizeof(value));
    return value;
}
inline void BroxPut16(uint8_t *At, uint16_t Value) { std::memcpy(At, &Value, sizeof(Value)); }
inline void BroxPut32(uint8_t *At, uint32_t Value) { std::memcpy(At, &Value, sizeof(Value)); }
inline void BroxPut64(uint8_t *At, uint64_t Value) { std::memcpy(At, &Value, sizeof(Value)); }

// Network-order (big-endian) reads and writes.
inline uint16_t BroxGetBe16(const uint8_t *At) { return static_cast<uint16_t>((At[0] << 8) | At[1]); }
inline uint32_t BroxGetBe32(const uint8_t *At)
{
    return (static_cast<uint32_t>(At[0]) << 24) | (static_cast<uint32_t>(At[1]) << 16) |
           (static_cast<uint32_t>(At[2]) << 8) | At[3];
}
inline void BroxPutBe16(uint8_t *At, uint16_t Value)
{
    At[0] = static_cast<uint8_t>(Value >> 8);
    At[1] = static_cast<uint8_t>(Value);
}
inline void BroxPutBe32(uint8_t *At, uint32_t Value)
{
    BroxPutBe16(At, static_cast<uint16_t>(Value >> 16));
    BroxPutBe16(At + 2, static_cast<uint16_t>(Value));
}

// In-place conversions between host and network order (each is its own
// inverse).
inline void BroxSwap16(uint8_t *At) { BroxPut16(At, __builtin_bswap16(BroxGet16(At))); }
inline void BroxSwap32(uint8_t *At) { BroxPut32(At, __builtin_bswap32(BroxGet32(At))); }
inline void BroxSwap64(uint8_t *At) { BroxPut64(At, __builtin_bswap64(BroxGet64(At))); }

inline BROX_PACKET_HEADER_LIST *BroxListOf(BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? Node->PacketHeaders : nullptr;
}
inline const BROX_PACKET_HEADER_LIST *BroxListOf(const BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? Node->PacketHeaders : nullptr;
}
// The type of record Index, 0 outside the list.
inline uint32_t BroxRecordType(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    return list != nullptr && Index < BROX_PACKET_HEADERS_PER_LIST ? list->Headers[Index].Type : 0;
}

// Offsets into the headers' images.
#define BROX_MAC_DESTINATION 0u
#define BROX_MAC_SOURCE 6u
#define BROX_MAC_TYPE 12u
#define BROX_VLAN_TAG 14u
#define BROX_VLAN_TYPE 16u
#define BROX_IPV4_VERSION_WORD 0u
#define BROX_IPV4_TOTAL_LENGTH 2u
#define BROX_IPV4_IDENTIFICATION 4u
#define BROX_IPV4_FRAGMENT 6u
#define BROX_IPV4_TTL_PROTOCOL 8u
#define BROX_IPV4_CHECKSUM 10u
#define BROX_IPV4_SOURCE 12u
#define BROX_IPV4_DESTINATION 16u
#define BROX_IPV4_BASE_LENGTH 20u
#define BROX_IPV6_VERSION_WORD 0u
#define BROX_IPV6_PAYLOAD_LENGTH 4u
#define BROX_IPV6_NEXT_HEADER 6u
#define BROX_IPV6_HOP_LIMIT 7u
#define BROX_IPV6_SOURCE 8u
#define BROX_IPV6_DESTINATION 24u
#define BROX_IPV6_BASE_LENGTH 40u
#define BROX_TCP_SOURCE_PORT 0u
#define BROX_TCP_DESTINATION_PORT 2u
#define BROX_TCP_SEQUENCE 4u
#define BROX_TCP_ACKNOWLEDGMENT 8u
#define BROX_TCP_OFFSET_FLAGS 12u
#define BROX_TCP_WINDOW 14u
#define BROX_TCP_CHECKSUM 16u
#define BROX_TCP_BASE_LENGTH 20u
#define BROX_UDP_LENGTH 4u
#define BROX_UDP_CHECKSUM 6u
#define BROX_UDP_HEADER_LENGTH 8u
#define BROX_SCTP_VERIFICATION_TAG 4u
#define BROX_SCTP_CHECKSUM 8u
#define BROX_SCTP_COMMON_LENGTH 12u
#define BROX_PTP_MESSAGE_LENGTH 2u
#define BROX_AH_SEQUENCE 8u
#define BROX_AH_ICV 12u
#define BROX_ESP_SEQUENCE 4u
#define BROX_ESP_IV 8u
#define BROX_TCP_FLAG_FIN 0x01u
#define BROX_TCP_FLAG_SYN 0x02u
#define BROX_TCP_FLAG_PSH 0x08u
#define BROX_TCP_FLAG_ACK 0x10u

// Converts the fields of one header of the given type in place; false for a
// type the conversion does not know.
bool _BroxConvertHeaderByType(const BROX_PACKET_HEADER *Record, uint8_t *At);
// Converts records First..End-1 laid out from Buffer (the outermost of them
// at Buffer).
void _BroxConvertRecords(const BROX_ADAPTER_NODE *Node, uint32_t First, uint32_t End, uint8_t *Buffer);
// The same, towards the network or back (the chunks of an SCTP header are
// stepped by their host-order lengths).
void _BroxConvertRecordsDirected(const BROX_ADAPTER_NODE *Node, uint32_t First, uint32_t End, uint8_t *Buffer,
                                 bool ToNetwork);
void _BroxConvertFcoeFrameHeader(uint8_t *At);
void _BroxConvertIpv4Header(uint8_t *At);
void _BroxConvertIpv6Header(uint8_t *At);
void _BroxConvertCommandPacketHeader(uint8_t *At);
// The MAC header length of a host-order packet as the checksum routines and
// layer-4 finders take it.
uint32_t _BroxMacHeaderLengthFor(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length);
// A trailer behind a built Ethernet II / IPv4 frame: the adapter's packet
// context grows by IpGrowth bytes of IP header and records Trailer bytes
// of trailer, and the frame's IPv4 total length grows by Trailer.
void _BroxAddTrailerToPacket(BROX_ADAPTER_NODE *Node, uint8_t *Frame, uint32_t IpGrowth, uint32_t Trailer);
// The header checksum of an IPv4 header as transmitted (its checksum field
// left out of the sum).
uint16_t _BroxComputeWireIpv4HeaderChecksum(const uint8_t *Ip);
// Size of an IPv6 extension header carrying N data bytes: N + 2 padded to
// a multiple of 8.
inline uint32_t BroxIpv6ExtensionSize(uint32_t N)
{
    uint32_t size = N + 2;
    return (size % 8) == 0 ? size : size + (8 - size % 8);
}
// The length byte of an extension header counts 8-byte units beyond the
// first (as receivers read it), and back.
inline uint8_t BroxIpv6ExtensionLengthByte(uint32_t Size) { return static_cast<uint8_t>(Size / 8 - 1); }
inline uint32_t BroxIpv6ExtensionSizeOf(uint8_t LengthByte) { return (LengthByte + 1u) * 8u; }
// The SCTP checksum of a frame whose outermost Records records lie from
// Packet (the inner frame of a tunnel, or the whole packet).
uint32_t _BroxComputeSctpChecksumOver(const BROX_ADAPTER_NODE *Node, uint8_t *Packet, uint32_t *Position,
                                      uint32_t TotalLength, uint32_t Enabled, uint32_t Records);
