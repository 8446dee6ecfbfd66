// Recognisers of layer-2, layer-3 and layer-4 headers, for packets the
// builder holds in host order and for frames as received (network order).
// Every read is bounded by the frame's length: a short or inconsistent
// frame gives 0 or false, never a read past its end.
#include "broxpacket_i.h"

namespace {
constexpr uint32_t kSnapMarker = 0xAA;
constexpr uint32_t kLlcControl = 0x03;
constexpr uint16_t kNfsPort = 2049;
constexpr uint32_t kAhLength = 36;
constexpr uint32_t kEspLength = 16;
constexpr uint32_t kMaxWalk = 16;

bool Has(uint32_t Length, uint32_t Offset, uint32_t Size) { return Offset <= Length && Size <= Length - Offset; }

uint16_t Word(const uint8_t *Frame, uint32_t At, bool HostOrder)
{
    return HostOrder ? BroxGet16(Frame + At) : BroxGetBe16(Frame + At);
}

// One IP header: its length and the protocol behind it.
struct IpHeader {
    uint32_t Length;
    uint8_t Protocol;
};

bool ReadIpv4(const uint8_t *Frame, uint32_t Length, uint32_t At, bool HostOrder, IpHeader *Header)
{
    if (!Has(Length, At, BROX_IPV4_BASE_LENGTH)) {
        return false;
    }
    const uint16_t first = Word(Frame, At, HostOrder);
    const uint16_t ttlProtocol = Word(Frame, At + BROX_IPV4_TTL_PROTOCOL, HostOrder);
    Header->Length = ((first >> 8) & 0x0Fu) * 4;
    Header->Protocol = static_cast<uint8_t>(ttlProtocol);
    return Header->Length >= BROX_IPV4_BASE_LENGTH && Has(Length, At, Header->Length);
}

bool ReadIpv6(const uint8_t *Frame, uint32_t Length, uint32_t At, bool WithExtensions, IpHeader *Header)
{
    if (!Has(Length, At, BROX_IPV6_BASE_LENGTH)) {
        return false;
    }
    if (!WithExtensions) {
        Header->Length = BROX_IPV6_BASE_LENGTH;
        Header->Protocol = Frame[At + BROX_IPV6_NEXT_HEADER];
        return true;
    }
    uint8_t next = 0;
    Header->Length = _BroxSkipIpv6ExtensionHeaders(Frame, Length, At, &next);
    Header->Protocol = next;
    return Header->Length != 0;
}

// The walk behind an IP header at At by the protocol values; Ipv6Walk
// selects the IPv6 rules (extension headers, 254 as the end). Chain, when
// given, receives the layer-4 kind. Returns the layer-4 offset, or the
// offset reached when the walk cannot go on; WalkProtocols keeps that
// offset within the frame, where lengths read from it point beyond.
uint32_t WalkProtocolsUnbounded(const BROX_ADAPTER_NODE *Node, const uint8_t *Frame, uint32_t Length, uint32_t At,
                                IpHeader Header, bool HostOrder, bool Ipv6Walk, uint32_t *Kind, uint64_t *Chain)
{
    auto append = [Chain](uint32_t Code) {
        if (Chain != nullptr) {
            *Chain = (*Chain << 8) | Code;
        }
    };
    for (uint32_t step = 0; step < kMaxWalk; step++) {
        const uint32_t behind = At + Header.Length;
        switch (Header.Protocol) {
        case BROX_IP_PROTOCOL_IPV4:
            At = behind;
            if (!ReadIpv4(Frame, Length, At, HostOrder, &Header)) {
                return At;
            }
            continue;
        case BROX_IP_PROTOCOL_IPV6:
            At = behind;
            if (!ReadIpv6(Frame, Length, At, Ipv6Walk || Chain != nullptr, &Header)) {
                return At;
            }
            continue;
        case BROX_IP_PROTOCOL_HOPOPT:
        case BROX_IP_PROTOCOL_ROUTING:
        case BROX_IP_PROTOCOL_FRAGMENT:
        case BROX_IP_PROTOCOL_DSTOPTS:
            if (!Ipv6Walk) {
                return behind;
            }
            // Extension headers were stepped over with the IPv6 header.
            return behind;
        case BROX_IP_PROTOCOL_TCP: *Kind = BROX_PACKET_TCP; append(BROX_PACKET_TCP); return behind;
        case BROX_IP_PROTOCOL_UDP: *Kind = BROX_PACKET_UDP; append(BROX_PACKET_UDP); return behind;
        case BROX_IP_PROTOCOL_SCTP: *Kind = BROX_PACKET_SCTP; append(BROX_PACKET_SCTP); return behind;
        case BROX_IP_PROTOCOL_AH: *Kind = BROX_PACKET_TCP; return behind + kAhLength;
        case BROX_IP_PROTOCOL_ESP: {
            const uint32_t cts = _BroxGetTagHeaderLength(Node, BROX_TAG_KIND_CTSL3);
            if (cts != 0 && Chain == nullptr) {
                return behind + cts;
            }
            *Kind = BROX_PACKET_TCP;
            return behind + kEspLength;
        }
        case BROX_IP_PROTOCOL_NONE:
            if (Chain != nullptr) {
                *Kind = 0;
            }
            return behind;
        case BROX_IP_PROTOCOL_EXPERIMENT:
            if (!Ipv6Walk || Chain != nullptr) {
                *Kind = 0;
            }
            return behind;
        case BROX_IP_PROTOCOL_EXPERIMENT2:
            if (Ipv6Walk || Chain != nullptr) {
                *Kind = 0;
            }
            return behind;
        default: return behind;
        }
    }
    return At;
}

uint32_t WalkProtocols(const BROX_ADAPTER_NODE *Node, const uint8_t *Frame, uint32_t Length, uint32_t At,
                       IpHeader Header, bool HostOrder, bool Ipv6Walk, uint32_t *Kind, uint64_t *Chain)
{
    const uint32_t reached = WalkProtocolsUnbounded(Node, Frame, Length, At, Header, HostOrder, Ipv6Walk, Kind, Chain);
    return reached < Length ? reached : Length;
}

uint32_t FindL4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, uint32_t *Kind, bool Ipv6)
{
    uint32_t unused = 0;
    uint32_t *kind = Kind != nullptr ? Kind : &unused;
    const uint32_t l2 = _BroxMacHeaderLengthFor(Node, Packet, Length);
    if (l2 == 0) {
        return 0;
    }
    IpHeader header{};
    const bool ok = Ipv6 ? ReadIpv6(Packet, Length, l2, true, &header) : ReadIpv4(Packet, Length, l2, true, &header);
    if (!ok) {
        return 0;
    }
    return WalkProtocols(Node, Packet, Length, l2, header, true, Ipv6, kind, nullptr);
}
} // namespace

namespace {
uint32_t L2HeaderLength(const uint8_t *Packet, uint32_t Length)
{
    if (Packet == nullptr || !Has(Length, 0, 16)) {
        return 0;
    }
    const uint16_t type = BroxGet16(Packet + BROX_MAC_TYPE);
    if (type <= BROX_MAX_8023_LENGTH) {
        return Packet[14] == kSnapMarker ? 22 : 14;
    }
    if (type == BROX_ETHERTYPE_IPV4 || type == BROX_ETHERTYPE_IPV6) {
        return 14;
    }
    if (type == BROX_ETHERTYPE_PTP) {
        return 48;
    }
    if (!Has(Length, 0, 20)) {
        return 0;
    }
    const uint16_t inner = BroxGet16(Packet + BROX_VLAN_TYPE);
    if (inner <= BROX_MAX_8023_LENGTH) {
        return Packet[18] == kSnapMarker ? 26 : 18;
    }
    if (inner == BROX_ETHERTYPE_PTP) {
        return 52;
    }
    return inner == BROX_ETHERTYPE_FCOE ? 64 : 18;
}

uint32_t ParseL2(const uint8_t *Frame, uint32_t Length, uint32_t *Kind);
} // namespace

// A header that does not fit in the frame is not recognised.
uint32_t _BroxGetL2HeaderLength(const uint8_t *Packet, uint32_t Length)
{
    const uint32_t length = L2HeaderLength(Packet, Length);
    return length <= Length ? length : 0;
}

// The list's SIA or CTS L2 header gives the MAC header length whenever it
// is there: its shortest form (16 bytes, no tag and no skip words) would
// otherwise be read from the frame as a 14- or 18-byte header.
uint32_t _BroxMacHeaderLengthFor(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length)
{
    const uint32_t tag = _BroxGetTagHeaderLength(Node, BROX_TAG_KIND_SIA | BROX_TAG_KIND_CTSL2);
    return tag != 0 ? tag : _BroxGetL2HeaderLength(Packet, Length);
}

uint32_t _BroxParseL2Header(const uint8_t *Frame, uint32_t Length, uint32_t *Kind)
{
    uint32_t unused = 0;
    uint32_t *kind = Kind != nullptr ? Kind : &unused;
    const uint32_t length = ParseL2(Frame, Length, kind);
    if (length > Length) {
        *kind = 0;
        return 0;
    }
    return length;
}

namespace {
uint32_t ParseL2(const uint8_t *Frame, uint32_t Length, uint32_t *Kind)
{
    uint32_t *kind = Kind;
    *kind = 0;
    if (Frame == nullptr || !Has(Length, 0, 17)) {
        return 0;
    }
    const uint16_t type = BroxGetBe16(Frame + BROX_MAC_TYPE);
    if (type <= BROX_MAX_8023_LENGTH) {
        const bool snap = Frame[14] == kSnapMarker && Frame[15] == kSnapMarker && Frame[16] == kLlcControl;
        *kind = snap ? BROX_PACKET_SNAP : BROX_PACKET_802_3_RAW;
        return snap ? 22 : 14;
    }
    switch (type) {
    case BROX_ETHERTYPE_IPV4:
    case BROX_ETHERTYPE_IPV6: *kind = BROX_PACKET_ETHERNET; return 14;
    case BROX_ETHERTYPE_COMMAND: *kind = BROX_PACKET_COMMAND; return 48;
    case BROX_ETHERTYPE_PTP: *kind = BROX_PACKET_PTP; return 48;
    default: break;
    }
    if (!Has(Length, 0, 19)) {
        return 0;
    }
    const uint16_t inner = BroxGetBe16(Frame + BROX_VLAN_TYPE);
    if (inner > BROX_MAX_8023_LENGTH) {
        if (inner == BROX_ETHERTYPE_PTP) {
            *kind = BROX_PACKET_VLAN_PTP;
            return 52;
        }
        if (inner == BROX_ETHERTYPE_FCOE) {
            *kind = BROX_PACKET_FCOE_128;
            return 64;
        }
        *kind = BROX_PACKET_VLAN;
        return 18;
    }
    if (Frame[18] == kSnapMarker) {
        *kind = BROX_PACKET_VLAN_SNAP;
        return 26;
    }
    *kind = BROX_PACKET_VLAN;
    return 18;
}
} // namespace

uint32_t _BroxGetPtpMessageOffset(const uint8_t *Frame, uint32_t Length, uint32_t *Kind)
{
    uint32_t unused = 0;
    uint32_t *kind = Kind != nullptr ? Kind : &unused;
    *kind = 0;
    if (Frame == nullptr || !Has(Length, 0, 15)) {
        return 0;
    }
    const uint16_t type = BroxGetBe16(Frame + BROX_MAC_TYPE);
    if (type <= BROX_MAX_8023_LENGTH) {
        const bool snap = Has(Length, 0, 17) && Frame[14] == kSnapMarker && Frame[15] == kSnapMarker &&
                          Frame[16] == kLlcControl;
        *kind = snap ? BROX_PACKET_SNAP : BROX_PACKET_802_3_RAW;
        return 0;
    }
    switch (type) {
    case BROX_ETHERTYPE_PTP: *kind = BROX_PACKET_PTP; return 14;
    case BROX_ETHERTYPE_IPV4:
    case BROX_ETHERTYPE_IPV6: *kind = BROX_PACKET_ETHERNET; return 0;
    case BROX_ETHERTYPE_COMMAND: *kind = BROX_PACKET_COMMAND; return 0;
    default: break;
    }
    if (!Has(Length, 0, 19)) {
        return 0;
    }
    const uint16_t inner = BroxGetBe16(Frame + BROX_VLAN_TYPE);
    if (inner == BROX_ETHERTYPE_PTP) {
        *kind = BROX_PACKET_VLAN_PTP;
        return 18;
    }
    if (inner == BROX_ETHERTYPE_FCOE) {
        *kind = BROX_PACKET_FCOE_128;
        return 0;
    }
    if (inner <= BROX_MAX_8023_LENGTH) {
        *kind = Frame[18] == kSnapMarker ? BROX_PACKET_VLAN_SNAP : BROX_PACKET_VLAN;
        return *kind == BROX_PACKET_VLAN_SNAP ? 4 : 0;
    }
    *kind = BROX_PACKET_VLAN;
    return 4;
}

uint32_t _BroxGetIpVersion(const uint8_t *Packet, uint32_t Length, bool HostOrder)
{
    uint32_t kind = 0;
    const uint32_t l2 = HostOrder ? _BroxGetL2HeaderLength(Packet, Length) : _BroxParseL2Header(Packet, Length, &kind);
    if (l2 == 0 || !Has(Length, l2, 4)) {
        return 0;
    }
    if ((BroxGet16(Packet + l2) >> 12) == 4) {
        return 4;
    }
    return (BroxGet32(Packet + l2) >> 28) == 6 ? 6 : 0;
}

uint32_t _BroxFindInnerFrame(const uint8_t *Packet, uint32_t Length)
{
    const uint32_t l2 = _BroxGetL2HeaderLength(Packet, Length);
    IpHeader header{};
    if (l2 == 0 || !ReadIpv4(Packet, Length, l2, true, &header)) {
        return 0;
    }
    if (header.Protocol == BROX_IP_PROTOCOL_GRE && Has(Length, l2 + header.Length, 8)) {
        return l2 + header.Length + 8;
    }
    if (header.Protocol == BROX_IP_PROTOCOL_UDP && Has(Length, l2 + header.Length, 16) &&
        Packet[l2 + header.Length + 8] == 0x08) {
        return l2 + header.Length + 16;
    }
    return 0;
}

bool _BroxIsIpv6ExtensionHeader(uint8_t Value)
{
    return Value == BROX_IP_PROTOCOL_HOPOPT || Value == BROX_IP_PROTOCOL_ROUTING ||
           Value == BROX_IP_PROTOCOL_FRAGMENT || Value == BROX_IP_PROTOCOL_ESP || Value == BROX_IP_PROTOCOL_AH ||
           Value == BROX_IP_PROTOCOL_DSTOPTS;
}

bool _BroxIsUpperLayerHeader(uint8_t Value)
{
    return Value == BROX_IP_PROTOCOL_TCP || Value == BROX_IP_PROTOCOL_UDP || Value == BROX_IP_PROTOCOL_NONE ||
           Value == BROX_IP_PROTOCOL_SCTP || Value == BROX_IP_PROTOCOL_EXPERIMENT2;
}

uint32_t _BroxSkipIpv6ExtensionHeaders(const uint8_t *Frame, uint32_t Length, uint32_t Ipv6Offset, uint8_t *Next)
{
    if (Frame == nullptr || !Has(Length, Ipv6Offset, BROX_IPV6_BASE_LENGTH)) {
        return 0;
    }
    uint8_t next = Frame[Ipv6Offset + BROX_IPV6_NEXT_HEADER];
    uint32_t size = BROX_IPV6_BASE_LENGTH;
    // AH and ESP end the chain of skipped headers: the walks treat them.
    while (_BroxIsIpv6ExtensionHeader(next) && next != BROX_IP_PROTOCOL_AH && next != BROX_IP_PROTOCOL_ESP) {
        const uint32_t at = Ipv6Offset + size;
        if (!Has(Length, at, 2)) {
            break;
        }
        const uint32_t extension = BroxIpv6ExtensionSizeOf(Frame[at + 1]);
        if (!Has(Length, at, extension)) {
            break;
        }
        next = Frame[at];
        size += extension;
    }
    if (Next != nullptr) {
        *Next = next;
    }
    return size;
}

uint32_t _BroxFindL4HeaderIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, uint32_t *Kind)
{
    return Packet != nullptr ? FindL4(Node, Packet, Length, Kind, false) : 0;
}

uint32_t _BroxFindL4HeaderIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, uint32_t *Kind)
{
    return Packet != nullptr ? FindL4(Node, Packet, Length, Kind, true) : 0;
}

bool _BroxParseL3Header(const uint8_t *Frame, uint32_t Length, uint32_t *L3Offset, uint8_t *Protocol,
                        uint32_t *L4Offset, uint32_t *L3Length, uint32_t *L2Kind, uint32_t *L3Kind)
{
    uint32_t l2Kind = 0;
    const uint32_t l2 = _BroxParseL2Header(Frame, Length, &l2Kind);
    *L2Kind = l2Kind;
    *L3Offset = l2;
    *L4Offset = l2;
    *L3Length = 0;
    *Protocol = 0;
    *L3Kind = 0;
    if (l2 == 0 || l2Kind == BROX_PACKET_COMMAND || l2Kind == BROX_PACKET_FCOE_128) {
        return false;
    }
    const uint16_t type = BroxGetBe16(Frame + BROX_MAC_TYPE);
    if (type == BROX_ETHERTYPE_TEST) {
        return false;
    }
    if (!Has(Length, l2, 1)) {
        return false;
    }
    const uint32_t version = Frame[l2] >> 4;
    if ((l2Kind == BROX_PACKET_SNAP || l2Kind == BROX_PACKET_VLAN_SNAP) &&
        (version != 6 || BroxGetBe16(Frame + l2 - 2) != BROX_ETHERTYPE_IPV6)) {
        return false;
    }
    IpHeader header{};
    if (version == 6 && ReadIpv6(Frame, Length, l2, true, &header)) {
        *L3Kind = BROX_PACKET_IPV6;
        *L3Length = header.Length;
        *Protocol = header.Protocol;
        *L4Offset = l2;
        return true;
    }
    if (version == 4 && ReadIpv4(Frame, Length, l2, false, &header)) {
        *L3Kind = BROX_PACKET_IPV4;
        *L3Length = header.Length;
        *Protocol = header.Protocol;
        *L4Offset = l2 + header.Length;
        return true;
    }
    return false;
}

namespace {
// The layer-4 offset of a received frame behind its MAC header and an IP
// header of the given version, the kinds reached appended to Chain.
uint32_t FindPayloadOffset(const uint8_t *Frame, uint32_t Length, uint32_t *Kind, uint64_t *Chain, bool Ipv6)
{
    uint32_t unusedKind = 0;
    uint64_t unusedChain = 0;
    uint32_t *kind = Kind != nullptr ? Kind : &unusedKind;
    uint64_t *chain = Chain != nullptr ? Chain : &unusedChain;
    uint32_t l2Kind = 0;
    const uint32_t l2 = _BroxParseL2Header(Frame, Length, &l2Kind);
    if (l2 == 0) {
        return 0;
    }
    IpHeader header{};
    const bool ok = Ipv6 ? ReadIpv6(Frame, Length, l2, true, &header) : ReadIpv4(Frame, Length, l2, false, &header);
    if (!ok) {
        return 0;
    }
    return WalkProtocols(nullptr, Frame, Length, l2, header, false, Ipv6, kind, chain);
}
} // namespace

uint32_t _BroxFindPayloadOffset(const uint8_t *Frame, uint32_t Length, uint32_t *Kind, uint64_t *Chain)
{
    return FindPayloadOffset(Frame, Length, Kind, Chain, false);
}

uint32_t _BroxFindPayloadOffsetIpv6(const uint8_t *Frame, uint32_t Length, uint32_t *Kind, uint64_t *Chain)
{
    return FindPayloadOffset(Frame, Length, Kind, Chain, true);
}

namespace {
// Bytes of the SCTP common header and its chunks at At (network order).
uint32_t _BroxGetSctpChunksLength(const uint8_t *Frame, uint32_t Length, uint32_t At)
{
    uint32_t size = BROX_SCTP_COMMON_LENGTH;
    while (Has(Length, At + size, 5)) {
        const uint8_t type = Frame[At + size];
        if (type >= 16 && type < 254) {
            break;
        }
        const uint32_t chunk = (BroxGetBe16(Frame + At + size + 2) + 3u) & ~3u;
        if (chunk < 4 || !Has(Length, At + size, chunk)) {
            break;
        }
        size += chunk;
    }
    return size;
}

// The RPC message behind At: its kind (0 when none) and the offset behind it.
uint32_t _BroxCheckRpcHeader(const uint8_t *Frame, uint32_t Length, uint32_t At, bool OverTcp, uint32_t *Kind)
{
    *Kind = 0;
    const uint32_t start = OverTcp ? At + 4 : At;
    if (!Has(Length, start, 8)) {
        return At;
    }
    const uint32_t message = BroxGetBe32(Frame + start + 4);
    auto padded = [](uint32_t N) { return N + (N & 3u); };
    if (message == 1 && Has(Length, start, 16)) {
        const uint32_t verifier = BroxGetBe32(Frame + start + 12);
        if (verifier <= 400 && Has(Length, start, 32 + padded(verifier))) {
            *Kind = BROX_PACKET_RPC_REPLY;
            return start + 32 + padded(verifier);
        }
    } else if (message == 2 && Has(Length, start, 24)) {
        const uint32_t credential = BroxGetBe32(Frame + start + 20);
        if (credential <= 400 && Has(Length, start + 24 + padded(credential), 4)) {
            const uint32_t verifier = BroxGetBe32(Frame + start + 24 + padded(credential));
            if (verifier <= 400 && Has(Length, start, 52 + padded(credential) + padded(verifier))) {
                *Kind = BROX_PACKET_RPC_CALL;
                return start + 52 + padded(credential) + padded(verifier);
            }
        }
    }
    return At;
}
} // namespace

uint32_t _BroxClassifyPacket(const uint8_t *Frame, uint32_t Length, uint64_t *Chain)
{
    uint64_t unused = 0;
    uint64_t *chain = Chain != nullptr ? Chain : &unused;
    *chain = 0;
    if (Frame == nullptr) {
        return 0;
    }
    uint32_t l3Offset = 0;
    uint32_t l4Offset = 0;
    uint32_t l3Length = 0;
    uint32_t l2Kind = 0;
    uint32_t l3Kind = 0;
    uint8_t protocol = 0;
    if (!_BroxParseL3Header(Frame, Length, &l3Offset, &protocol, &l4Offset, &l3Length, &l2Kind, &l3Kind)) {
        *chain = l2Kind;
        return l4Offset;
    }
    *chain = (static_cast<uint64_t>(l2Kind) << 8) | l3Kind;
    if (protocol == BROX_IP_PROTOCOL_EXPERIMENT || protocol == BROX_IP_PROTOCOL_EXPERIMENT2) {
        return l3Offset + l3Length;
    }
    uint32_t kind = 0;
    const uint32_t offset = l3Kind == BROX_PACKET_IPV6 ? _BroxFindPayloadOffsetIpv6(Frame, Length, &kind, chain)
                                                       : _BroxFindPayloadOffset(Frame, Length, &kind, chain);
    uint32_t next = offset;
    bool overTcp = false;
    switch (*chain & 0xFFu) {
    case BROX_PACKET_UDP:
        if (!Has(Length, offset, BROX_UDP_HEADER_LENGTH)) {
            return offset;
        }
        if (BroxGetBe16(Frame + offset) != kNfsPort && BroxGetBe16(Frame + offset + 2) != kNfsPort) {
            return offset + BROX_UDP_HEADER_LENGTH;
        }
        next = offset + BROX_UDP_HEADER_LENGTH;
        break;
    case BROX_PACKET_SCTP:
        if (!Has(Length, offset, BROX_SCTP_COMMON_LENGTH)) {
            return offset;
        }
        return offset + _BroxGetSctpChunksLength(Frame, Length, offset);
    case BROX_PACKET_TCP: {
        if (!Has(Length, offset, BROX_TCP_BASE_LENGTH)) {
            return offset;
        }
        const uint32_t headerLength = (Frame[offset + BROX_TCP_OFFSET_FLAGS] >> 4) * 4u;
        if (!Has(Length, offset, headerLength)) {
            return offset;
        }
        if (BroxGetBe16(Frame + offset) != kNfsPort && BroxGetBe16(Frame + offset + 2) != kNfsPort) {
            return offset + headerLength;
        }
        next = offset + headerLength;
        overTcp = true;
        break;
    }
    default: return offset;
    }
    uint32_t rpcKind = 0;
    const uint32_t behind = _BroxCheckRpcHeader(Frame, Length, next, overTcp, &rpcKind);
    *chain = (*chain << 8) | rpcKind;
    return behind;
}
