// The diagnostics library's test packets: the node's header list, the
// default headers, IPv6 extension headers and SCTP chunks, building a frame
// from the list, payload patterns, checksums and CRCs, packets by type,
// parsing and TCP segmentation.
#pragma once

#include <cstdint>
#include <cstdio>

#include "broxapi.h"
#include "broxpacket_types.h"
#include "broxtxrx_parameters.h"
#include "keppacketcontext.h"

// ---- Header list ---------------------------------------------------------------------

KEP_STATUS BroxClearPacketHeaders(BROX_ADAPTER_NODE *Node);
uint32_t _BroxGetPacketHeaderCount(const BROX_PACKET_HEADER_LIST *List);
BROX_PACKET_HEADER *BroxAddPacketHeader(BROX_ADAPTER_NODE *Node, uint32_t Type);
BROX_PACKET_HEADER *BroxAddPtpHeader(BROX_ADAPTER_NODE *Node, uint8_t MessageType, uint16_t SequenceId);
bool _BroxHasSctpHeader(const BROX_PACKET_HEADER_LIST *List);
bool _BroxFindTunnelHeader(const BROX_PACKET_HEADER_LIST *List, uint32_t Count, uint32_t *Type);
uint32_t _BroxHasEspHeader(const BROX_PACKET_HEADER_LIST *List, uint32_t Count);
uint32_t _BroxGetTagHeaderLength(const BROX_ADAPTER_NODE *Node, uint32_t Kinds);
KEP_STATUS _BroxSetStandardHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t *Total);
KEP_STATUS _BroxSumHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t *Total);
uint32_t _BroxGetDefaultPacketLength(const BROX_ADAPTER_NODE *Node, uint32_t PacketType);
// Length of a zero-terminated option string with its zero, padded to a
// multiple of 4; Unpadded and Padding (either may be null) receive the parts.
uint32_t _BroxGetOptionStringLength(const uint8_t *Options, uint32_t Room, uint32_t *Unpadded, uint32_t *Padding);

uint16_t _BroxGetEtherTypeForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index);
uint8_t _BroxGetIpProtocolForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index);
uint16_t _BroxGetTagNextTypeForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index);
uint8_t _BroxGetIpv6NextHeaderForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index);

// ---- Default contents ------------------------------------------------------------------

// Fills Record (index Index of the node's list) with the defaults of Type;
// false for a type without defaults (the record is left untouched).
bool _BroxBuildDefaultHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Type, uint32_t Index);

// ---- IPv6 extension headers and SCTP chunks --------------------------------------------

#define BROX_IPV6_EXTENSION_KINDS 6u
#define BROX_SCTP_CHUNK_PAD 132u
uint8_t _BroxGetIpv6ExtensionType(uint32_t KindIndex);
uint8_t _BroxGetSctpChunkType(uint32_t KindIndex);
void BroxAddIpv6ExtensionHeader(BROX_PACKET_HEADER *Ipv6Record, uint8_t Length, const uint8_t *Data, uint32_t KindIndex);
void BroxAddSctpChunk(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint8_t Flags,
                      uint32_t KindIndex, const uint8_t *Data, uint32_t DataLength);
void _BroxAddSctpPadChunk(BROX_PACKET_HEADER *SctpRecord, uint32_t Position, uint8_t *Buffer, uint32_t *PacketSize);
void _BroxSwapSctpChunk(uint8_t *Chunk, uint8_t Type);
uint32_t _BroxBuildSctpInitChunk(uint8_t *Chunk);
uint32_t _BroxBuildSctpShutdownCompleteChunk(uint8_t *Chunk);
uint32_t _BroxBuildSctpDataChunk(uint8_t *Chunk, uint32_t Length);

// ---- Building ------------------------------------------------------------------------

uint32_t BroxBuildPacketFromHeaders(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *UserData,
                                    uint32_t UserDataLength, uint8_t *Buffer);
KEP_STATUS _BroxFixPacketHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t Count, uint32_t *Length);
uint32_t _BroxEmitPacketHeaders(BROX_ADAPTER_NODE *Node, uint8_t *Buffer, uint32_t *PacketSize);
// The emitters of the two kinds the walk does not write: the 802.3 header
// with LLC (status 1 for a length field above 1497) and the ICMP header of
// the node's list (failed unless an IPv4 header stands outside it and it
// is an echo request without a checksum); the checks are skipped with Raw.
KEP_STATUS _BroxEmitLlcHeader(const BROX_PACKET_HEADER *Record, uint8_t *Buffer, uint32_t Position, bool Raw);
KEP_STATUS _BroxEmitIcmpHeader(BROX_ADAPTER_NODE *Node, const BROX_PACKET_HEADER *Record, uint8_t *Buffer,
                               uint32_t Position, bool Raw);
KEP_STATUS _BroxConvertPacketByteOrder(const BROX_ADAPTER_NODE *Node, uint32_t Count, uint8_t *Buffer);
KEP_STATUS _BroxConvertPacketByteOrderBack(const BROX_ADAPTER_NODE *Node, uint32_t Count, uint8_t *Buffer);
KEP_STATUS _BroxComputePacketChecksums(BROX_ADAPTER_NODE *Node, uint32_t End, uint32_t Start, uint8_t *Buffer,
                                       uint32_t *Length);
KEP_STATUS _BroxUpdatePacketContext(BROX_ADAPTER_NODE *Node, KEP_PACKET_CONTEXT *Context, uint32_t PacketSize,
                                    uint32_t Count);
uint32_t _BroxBuildFcoeFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t *Crc,
                             uint8_t *Buffer);

// ---- Payload patterns and random sizes -------------------------------------------------

#define BROX_PATTERN_INCREMENTING 0u
#define BROX_PATTERN_RANDOM 1u
#define BROX_PATTERN_RANDOM_2 2u
#define BROX_PATTERN_USER_DATA 3u
#define BROX_PATTERN_ONES 5u
#define BROX_PATTERN_AA 6u
#define BROX_PATTERN_5A 7u
#define BROX_PATTERN_CYCLE_5 8u
#define BROX_PATTERN_LENGTH 9u
#define BROX_PATTERN_CYCLE_3 10u
#define BROX_PATTERN_55 11u
#define BROX_PATTERN_MAGIC 14u
uint32_t _BroxFillPayload(const BROX_ADAPTER_NODE *Node, uint32_t Pattern, uint8_t *Buffer, uint32_t Length,
                          const uint8_t *UserData, uint32_t UserDataLength);
uint32_t _BroxGetRandomPacketSize(const BROX_TXRX_PARAMETERS *Parameters);

// ---- Checksums and CRCs ----------------------------------------------------------------

uint32_t _BroxCrc32Update(const uint32_t *Table, uint32_t Crc, const uint8_t *Data, uint32_t Length);
uint32_t _BroxCrc32(const uint8_t *Data, uint32_t Length);
uint32_t _BroxCrc32c(const uint8_t *Data, uint32_t Length);
const uint32_t *_BroxCrc32Table(void);
const uint32_t *_BroxCrc32cTable(void);
uint16_t _BroxComputeIpv4HeaderChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position);
uint16_t _BroxComputeTcpChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                 uint32_t Mode, uint32_t TotalLength);
uint16_t _BroxComputeUdpChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                 uint32_t Partial);
// The same over an IPv4 or an IPv6 pseudo-header, the caller knowing the version.
uint16_t _BroxComputeTcpChecksumIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Mode, uint32_t TotalLength);
uint16_t _BroxComputeTcpChecksumIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Mode, uint32_t TotalLength);
uint16_t _BroxComputeUdpChecksumIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Partial);
uint16_t _BroxComputeUdpChecksumIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Partial);
uint32_t _BroxComputeSctpChecksum(const BROX_ADAPTER_NODE *Node, uint8_t *Packet, uint32_t *Position,
                                  uint32_t TotalLength, uint32_t Enabled);
// The checksum of a host-order IPv4 frame's layer-4 segment (up to the IP
// total length) without a pseudo-header; Position = layer-4 offset + 3. 0
// for a frame that is not IPv4 or does not hold the segment.
uint16_t _BroxComputeL4ChecksumWithoutPseudoHeader(const uint8_t *Packet, uint32_t Length, uint32_t *Position);
uint16_t _BroxComputeIpv4L4ChecksumWithoutPseudoHeader(const uint8_t *Packet, uint32_t Length, uint32_t *Position);

// ---- Packets by type -----------------------------------------------------------------

uint32_t BroxBuildTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                             uint32_t UserDataLength, const uint8_t *UserData, uint8_t *Buffer);
void _BroxBuildHeaderList(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination);
uint32_t _BroxBuildOffloadTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     const uint8_t *Destination, uint32_t UserDataLength, const uint8_t *UserData,
                                     uint8_t *Buffer);
// TCP (or UDP) over ESP or AH over IPv4 from the adapter's current SA.
uint32_t _BroxBuildIpsecTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                   const uint8_t *Destination, uint32_t UserDataLength, const uint8_t *UserData,
                                   uint32_t Layer4Type, uint8_t *Buffer);
// One entry of the RSS test's tuple table.
#define BROX_RSS_TUPLE_SIZE 44u
uint32_t _BroxBuildRssTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Tuples,
                                 uint32_t Index, const uint8_t *Destination, uint8_t *Buffer);
// The header list of a packet for five-tuple or flow-steering filter Index
// (or packet description Index mod 10, by the configuration's packet-source
// word); 0. The caller builds the frame from the list.
KEP_STATUS _BroxBuildFiveTupleFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index);
KEP_STATUS _BroxBuildGorlanceFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index);
KEP_STATUS _BroxLoadPacketRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination);
#define BROX_FLOW_CONTROL_PAUSE 0u
#define BROX_FLOW_CONTROL_PFC 1u
#define BROX_FLOW_CONTROL_BCN 2u
#define BROX_FLOW_CONTROL_FRAME_SIZE 60u
uint32_t _BroxBuildFlowControlFrame(const BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Kind,
                                    const uint16_t *Values, uint8_t *Buffer);
// The frame bodies behind the addresses, on a zeroed 60-byte buffer.
void _BroxBuildPauseFrame(uint16_t PauseTime, uint8_t *Buffer);
void _BroxBuildPfcFrame(const uint16_t *Values, uint8_t *Buffer);
void _BroxBuildBcnFrame(uint8_t *Buffer);

// ---- Parsing (Length bounds every read; 0 or false when the frame is short) ------------

uint32_t _BroxGetL2HeaderLength(const uint8_t *Packet, uint32_t Length);
uint32_t _BroxParseL2Header(const uint8_t *Frame, uint32_t Length, uint32_t *Kind);
uint32_t _BroxGetPtpMessageOffset(const uint8_t *Frame, uint32_t Length, uint32_t *Kind);
uint32_t _BroxGetIpVersion(const uint8_t *Packet, uint32_t Length, bool HostOrder);
uint32_t _BroxFindInnerFrame(const uint8_t *Packet, uint32_t Length);
bool _BroxIsIpv6ExtensionHeader(uint8_t Value);
bool _BroxIsUpperLayerHeader(uint8_t Value);
uint32_t _BroxSkipIpv6ExtensionHeaders(const uint8_t *Frame, uint32_t Length, uint32_t Ipv6Offset, uint8_t *Next);
uint32_t _BroxFindL4HeaderIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, uint32_t *Kind);
uint32_t _BroxFindL4HeaderIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, uint32_t *Kind);
bool _BroxParseL3Header(const uint8_t *Frame, uint32_t Length, uint32_t *L3Offset, uint8_t *Protocol,
                        uint32_t *L4Offset, uint32_t *L3Length, uint32_t *L2Kind, uint32_t *L3Kind);
// The layer-4 offset of a received IPv4 (IPv6) frame; the TCP, UDP or SCTP
// kind reached is appended to Chain (Chain * 256 + kind).
uint32_t _BroxFindPayloadOffset(const uint8_t *Frame, uint32_t Length, uint32_t *Kind, uint64_t *Chain);
uint32_t _BroxFindPayloadOffsetIpv6(const uint8_t *Frame, uint32_t Length, uint32_t *Kind, uint64_t *Chain);
uint32_t _BroxClassifyPacket(const uint8_t *Frame, uint32_t Length, uint64_t *Chain);

// ---- Utilities -------------------------------------------------------------------------

uint32_t _BroxGetCommandCode(const uint8_t *Packet, uint32_t Length);
uint32_t _BroxCopyMacAddress(const uint8_t *Source, uint8_t *Destination);
uint32_t _BroxReadHexPayload(FILE *File, uint8_t *Buffer, uint32_t Size);
void _BroxDumpPacket(const uint8_t *Packet, uint32_t Length);
uint32_t _BroxParseDottedIpv4(char *Text);

// ---- TCP segmentation ------------------------------------------------------------------

KEP_STATUS _BroxBuildPacketSegments(BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t TotalLength,
                                    uint8_t *Output, uint32_t *SegmentLengths, uint32_t *SegmentCount);

// ---- Test support ----------------------------------------------------------------------

// Puts a source of 31-bit values in front of the access layer's generator
// for _BroxRandom (null restores the access layer's own).
typedef uint32_t (*BROX_RANDOM_SOURCE)(void);
void _BroxSetRandomSourceForTest(BROX_RANDOM_SOURCE Source);
