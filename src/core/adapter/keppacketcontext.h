// KEP_PACKET_CONTEXT: the 36-byte packet-context record that the packet
// builder hands to the access layer (KepUpdatePacketContextInfo) and the
// families' transmit paths read back from the adapter record to fill their
// offload descriptors. One layout serves the writer and every reader: each
// field at its natural alignment, the gaps explicit, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepadapter.h"
#include "kepstatus.h"

// Protocol-flag bits of the record's first word.
#define KEP_PACKET_CONTEXT_IPV4 0x01u
#define KEP_PACKET_CONTEXT_IPV4_OPTIONS 0x02u
#define KEP_PACKET_CONTEXT_IPV6 0x04u
#define KEP_PACKET_CONTEXT_TCP 0x10u
#define KEP_PACKET_CONTEXT_UDP 0x20u
#define KEP_PACKET_CONTEXT_SCTP 0x30u
#define KEP_PACKET_CONTEXT_ETHERNET 0x40u
#define KEP_PACKET_CONTEXT_CTSL2 0x100u
#define KEP_PACKET_CONTEXT_CTSL3 0x200u
#define KEP_PACKET_CONTEXT_SIA 0x400u
#define KEP_PACKET_CONTEXT_NVGRE 0x800u
#define KEP_PACKET_CONTEXT_VXLAN 0x1000u

// IP version marks and layer-4 kinds.
#define KEP_PACKET_CONTEXT_IP_IPV6 0u
#define KEP_PACKET_CONTEXT_IP_IPV4 1u
#define KEP_PACKET_CONTEXT_L4_UDP 0u
#define KEP_PACKET_CONTEXT_L4_TCP 1u
#define KEP_PACKET_CONTEXT_L4_SCTP 2u

#pragma pack(push, 1)
typedef struct {
    uint16_t Flags;                 // protocol flags; 0: no offload context
    uint16_t MacHeaderLength;
    uint16_t IpHeaderLength;
    uint16_t IpVersionMark;         // 1 IPv4, 0 IPv6
    uint16_t L4HeaderLength;
    uint16_t L4Kind;                // 1 TCP, 0 UDP, 2 SCTP
    uint8_t SnapMark;               // the 1-gigabit contexts take it as their segmentation flag
    uint8_t Gap13;
    uint16_t TcpChecksumOffset;     // from the frame's start
    uint16_t L4Offset;              // from the frame's start; its low byte starts the L4 checksum
    uint8_t Gap18[2];
    uint32_t MaximumSegmentSize;
    uint16_t PayloadLength;
    uint16_t Constant;              // always 10: the IPv4 header checksum's place in its header
    uint8_t TrailerLength;          // the 1-gigabit IPsec context takes it as its command bits
    uint8_t Changed;                // set to 1 by the family when the stored record changed
    uint16_t FcoeFrameLength;       // read by the 10-gigabit FCoE CRC offload
    uint8_t OuterIpv4HeaderLength;  // of the outermost IPv4 header
    uint8_t TunnelLength;
    uint8_t Reserved[2];
} KEP_PACKET_CONTEXT;
#pragma pack(pop)
static_assert(sizeof(KEP_PACKET_CONTEXT) == KEP_PACKET_CONTEXT_SIZE);
static_assert(offsetof(KEP_PACKET_CONTEXT, TcpChecksumOffset) == 14);
static_assert(offsetof(KEP_PACKET_CONTEXT, MaximumSegmentSize) == 20);
static_assert(offsetof(KEP_PACKET_CONTEXT, PayloadLength) == 24);
static_assert(offsetof(KEP_PACKET_CONTEXT, TrailerLength) == 28);
static_assert(offsetof(KEP_PACKET_CONTEXT, Changed) == 29);
static_assert(offsetof(KEP_PACKET_CONTEXT, FcoeFrameLength) == 30);
static_assert(offsetof(KEP_PACKET_CONTEXT, OuterIpv4HeaderLength) == 32);
static_assert(offsetof(KEP_PACKET_CONTEXT, TunnelLength) == 33);

// The byte of the stored record that the families' store routines set to 1
// when a record differs from the one before, and a transmit clears.
#define KEP_PACKET_CONTEXT_CHANGED_AT offsetof(KEP_PACKET_CONTEXT, Changed)

// Reads the stored record of an adapter field by field into Context.
// KEP_INVALID_PARAMETER when either is null (Context is then untouched).
[[nodiscard]] KEP_STATUS KepReadPacketContext(const KEP_ADAPTER_STRUCTURE *Adapter, KEP_PACKET_CONTEXT *Context);
// The stored record of an adapter as KepReadPacketContext reads it; an empty
// record (no offload context) when there is no adapter.
KEP_PACKET_CONTEXT KepPacketContextOf(const KEP_ADAPTER_STRUCTURE *Adapter);

// Fields of a new record that may differ from the stored one without
// marking it changed (the changed byte itself never counts).
#define KEP_PACKET_CONTEXT_SKIP_FLAGS 0x1u       // the protocol-flags word
#define KEP_PACKET_CONTEXT_SKIP_IP_VERSION 0x2u  // the IP version mark
#define KEP_PACKET_CONTEXT_SKIP_PAYLOAD 0x4u     // the payload length

// A family's store of a new record (KEP_PACKET_CONTEXT_SIZE bytes): the
// record replaces the stored one whole, and the changed byte is set to 1
// when it differed from the stored one outside the Skipped fields.
void KepStorePacketContext(KEP_ADAPTER_STRUCTURE *Adapter, const char *Record, uint32_t Skipped);
