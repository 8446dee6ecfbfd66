// The numbering of test-packet and header types that the whole diagnostics
// library shares, and the type-specific tails of the header records.
#pragma once

#include <cstdint>

#include "broxpacket_list.h"
#include "kepoffload.h"

// One numbering for the packet type of a test (bits 16-23 of PacketFormat)
// and the type of a header record.
enum BROX_PACKET_TYPE : uint32_t {
    BROX_PACKET_RAW = 0,
    BROX_PACKET_802_3_RAW = 1,
    BROX_PACKET_COMMAND = 2,
    BROX_PACKET_ETHERNET = 3,
    BROX_PACKET_SNAP = 4,
    BROX_PACKET_IPV6_TCP = 5,
    BROX_PACKET_IPV4_TCP = 6,
    BROX_PACKET_SNAP_IPV4_TCP = 7,
    BROX_PACKET_IPV4_UDP = 8,
    BROX_PACKET_SNAP_IPV4_UDP = 9,
    BROX_PACKET_FCOE_128 = 10,
    BROX_PACKET_FCOE_64 = 11,
    BROX_PACKET_IPV4_SCTP = 12,
    BROX_PACKET_NVGRE_TCP = 13,
    BROX_PACKET_NVGRE_UDP = 14,
    BROX_PACKET_NVGRE_SCTP = 15,
    BROX_PACKET_VXLAN_TCP = 16,
    BROX_PACKET_VXLAN_UDP = 17,
    BROX_PACKET_VXLAN_SCTP = 18,
    BROX_PACKET_CTSL2_TCP = 19,
    BROX_PACKET_CTSL3_TCP = 20,
    BROX_PACKET_SIA_TCP = 21,
    BROX_PACKET_FCOE_128_SOF13 = 22,
    BROX_PACKET_FCOE_64_SOF13 = 23,
    BROX_PACKET_IPV6_UDP = 24,
    BROX_PACKET_VLAN = 25,
    BROX_PACKET_VLAN_SNAP = 26,
    BROX_PACKET_PTP = 27,
    BROX_PACKET_VLAN_PTP = 28,
    BROX_PACKET_802_3 = 29,
    BROX_PACKET_LLC = 30,
    BROX_PACKET_IPV4 = 31,
    BROX_PACKET_IPV6 = 32,
    BROX_PACKET_AH = 33,
    BROX_PACKET_ESP = 34,
    BROX_PACKET_ICMP = 35,
    BROX_PACKET_TCP = 36,
    BROX_PACKET_UDP = 37,
    BROX_PACKET_SCTP = 38,
    BROX_PACKET_RPC_CALL = 39,
    BROX_PACKET_RPC_REPLY = 40,
    BROX_PACKET_SIA = 41,
    BROX_PACKET_CTSL2 = 42,
    BROX_PACKET_CTSL3 = 43,
    BROX_PACKET_CTSL2_IPV4 = 45,
    BROX_PACKET_CTSL3_IPV4 = 46,
    BROX_PACKET_SIA_IPV4 = 47,
    BROX_PACKET_CTSL2_UDP = 48,
    BROX_PACKET_CTSL2_SCTP = 49,
    BROX_PACKET_CTSL3_UDP = 50,
    BROX_PACKET_SIA_UDP = 51,
    BROX_PACKET_SIA_SCTP = 52,
    BROX_PACKET_NVGRE = 53,
    BROX_PACKET_VXLAN = 54,
    BROX_PACKET_CUSTOM = 55,
};

// Wire values the builder and the parsers share.
#define BROX_ETHERTYPE_IPV4 0x0800u
#define BROX_ETHERTYPE_IPV6 0x86DDu
#define BROX_ETHERTYPE_VLAN 0x8100u
#define BROX_ETHERTYPE_PTP 0x88F7u
#define BROX_ETHERTYPE_TEST 0x8888u
#define BROX_ETHERTYPE_COMMAND 0x8887u
#define BROX_ETHERTYPE_FCOE 0x8906u
#define BROX_ETHERTYPE_FLOW_CONTROL 0x8808u
#define BROX_ETHERTYPE_BCN 0x8886u
#define BROX_ETHERTYPE_MPLS 0x8847u
#define BROX_ETHERTYPE_MPLS_MULTICAST 0x8848u
#define BROX_NVGRE_PROTOCOL 0x6558u
#define BROX_MAX_8023_LENGTH 1500u
#define BROX_MIN_FRAME_SIZE 64u
#define BROX_CRC_SIZE 4u

#define BROX_IP_PROTOCOL_HOPOPT 0u
#define BROX_IP_PROTOCOL_ICMP 1u
#define BROX_IP_PROTOCOL_IPV4 4u
#define BROX_IP_PROTOCOL_TCP 6u
#define BROX_IP_PROTOCOL_UDP 17u
#define BROX_IP_PROTOCOL_IPV6 41u
#define BROX_IP_PROTOCOL_ROUTING 43u
#define BROX_IP_PROTOCOL_FRAGMENT 44u
#define BROX_IP_PROTOCOL_GRE 47u
#define BROX_IP_PROTOCOL_ESP 50u
#define BROX_IP_PROTOCOL_AH 51u
#define BROX_IP_PROTOCOL_NONE 59u
#define BROX_IP_PROTOCOL_DSTOPTS 60u
#define BROX_IP_PROTOCOL_SCTP 132u
#define BROX_IP_PROTOCOL_EXPERIMENT 253u
#define BROX_IP_PROTOCOL_EXPERIMENT2 254u

// Offload-mode bits the builder reads (KepGetOffloadMode).
#define BROX_OFFLOAD_IPSEC KEP_OFFLOAD_IPSEC
#define BROX_OFFLOAD_FIXED_MSS 0x20000u
#define BROX_OFFLOAD_CTSL3 0x20000000u
#define BROX_OFFLOAD_SIA 0x40000000u
#define BROX_OFFLOAD_NO_OPTIONS (BROX_OFFLOAD_CTSL3 | BROX_OFFLOAD_SIA)

// Kind bits of _BroxGetTagHeaderLength.
#define BROX_TAG_KIND_CTSL2 0x10000000u
#define BROX_TAG_KIND_CTSL3 0x20000000u
#define BROX_TAG_KIND_SIA 0x40000000u

// Debug categories of the packet builder's messages.
#define BROX_DEBUG_PACKET 0x20u
#define BROX_DEBUG_PACKET_DETAIL 0x100020u
#define BROX_DEBUG_VALIDATION 0x800000u
#define BROX_DEBUG_ERROR 0x900000u

// ---- Type-specific tails of a header record ------------------------------------------

#pragma pack(push, 1)
typedef struct {
    uint8_t AppendCrc;     // append a software frame check sequence
    uint8_t PadToMinimum;  // pad the frame to 64 bytes
} BROX_ETHERNET_FEATURES;

typedef struct {
    uint8_t AppendFcCrc;  // compute the Fibre Channel CRC
    uint8_t AppendCrc;    // write an Ethernet CRC behind the frame
    uint8_t LargeFrame;   // 1 for the 128-byte frames
} BROX_FCOE_FEATURES;

typedef struct {
    uint32_t ComputeChecksum;  // IPv4: 1 computes the header checksum; UDP: 0 pseudo-header sum only
} BROX_CHECKSUM_FEATURES;

typedef struct {
    uint32_t Mss;           // maximum segment size
    uint32_t ChecksumMode;  // BROX_TCP_CHECKSUM_*
    uint8_t AutoSequence;   // advance the list's sequence number after each packet
} BROX_TCP_FEATURES;

#define BROX_IPV6_EXTENSION_AREA_SIZE 2048u
typedef struct {
    uint8_t Extensions[BROX_IPV6_EXTENSION_AREA_SIZE];
    uint16_t ExtensionLength;
    uint8_t ExtensionCount;
    uint8_t ExtensionPresent;
} BROX_IPV6_FEATURES;

// The SIA and CTS L2 headers: what their builders read from the device's
// tag parser and chose, which the emitter lays out behind the two
// addresses at the start of the image.
typedef struct {
    uint8_t AppendCrc;
    uint8_t VlanTags;         // 0, 1 or 2
    uint8_t EncapsulatedIp;   // SIA: an IP header and a GRE word follow the first EtherType
    uint8_t NoNextType;       // SIA: no trailing next EtherType
    uint8_t SkipWords;        // SIA skip length, CTS L2 CMD tag length (16-bit words)
    uint16_t FirstEtherType;  // SIA first EtherType, CTS L2 CMD EtherType
    uint16_t SecondEtherType; // SIA second EtherType word (0 without the IP header)
    uint16_t NextEtherType;
} BROX_TAG_L2_FEATURES;

#define BROX_SCTP_CHUNK_AREA_SIZE 65536u
typedef struct {
    uint8_t PadChunk;
    uint8_t Chunks[BROX_SCTP_CHUNK_AREA_SIZE];
    uint8_t ChunkCount;
    uint16_t TotalChunkLength;
} BROX_SCTP_FEATURES;
#pragma pack(pop)

static_assert(sizeof(BROX_SCTP_FEATURES) == BROX_PACKET_HEADER_TAIL_SIZE, "the SCTP area is the largest tail");
static_assert(sizeof(BROX_IPV6_FEATURES) <= BROX_PACKET_HEADER_TAIL_SIZE);

#define BROX_TCP_CHECKSUM_FULL 0u
#define BROX_TCP_CHECKSUM_PSEUDO_WITH_LENGTH 1u
#define BROX_TCP_CHECKSUM_PSEUDO_WITHOUT_LENGTH 2u

// The tail of a record seen as one kind's fields.
template <typename Features>
inline Features *BroxFeatures(BROX_PACKET_HEADER *Header)
{
    return reinterpret_cast<Features *>(Header->TypeSpecific);
}
template <typename Features>
inline const Features *BroxFeatures(const BROX_PACKET_HEADER *Header)
{
    return reinterpret_cast<const Features *>(Header->TypeSpecific);
}

// Kind tests over the numbering.
inline bool BroxIsEthernetKind(uint32_t Type)
{
    return Type == BROX_PACKET_802_3_RAW || Type == BROX_PACKET_ETHERNET || Type == BROX_PACKET_SNAP ||
           Type == BROX_PACKET_VLAN || Type == BROX_PACKET_VLAN_SNAP || Type == BROX_PACKET_802_3 ||
           Type == BROX_PACKET_LLC;
}
inline bool BroxIsFcoeKind(uint32_t Type)
{
    return Type == BROX_PACKET_FCOE_128 || Type == BROX_PACKET_FCOE_64 || Type == BROX_PACKET_FCOE_128_SOF13 ||
           Type == BROX_PACKET_FCOE_64_SOF13;
}
inline bool BroxIsLargeFcoeKind(uint32_t Type)
{
    return Type == BROX_PACKET_FCOE_128 || Type == BROX_PACKET_FCOE_128_SOF13;
}
