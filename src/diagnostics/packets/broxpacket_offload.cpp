// The test packets of the checksum and segmentation offload tests: header
// lists by packet type whose fields follow the adapter's offload mode, and
// the CTS L3 trailer behind the frame.
#include <cstring>

#include "broxpacket_bytype_i.h"
#include "broxpacket_i.h"
#include "kepadapter.h"
#include "kepoffload.h"

namespace {
// Offload-mode bits the offload packets follow.
constexpr uint32_t kModeTcpSegmentation = 0x22004u;  // TCP with ACK, fixed ports and sequence numbers
constexpr uint32_t kModeTcpSeedOnly = 0x22000u;      // pseudo-header seed without the length
constexpr uint32_t kModeIpv4Offload = 0x22001u;      // the adapter computes the IPv4 checksum

constexpr uint16_t kOffloadSourcePort = 1025;
constexpr uint16_t kOffloadDestinationPort = 23;
constexpr uint16_t kOffloadWindow = 0x8000;
constexpr uint16_t kDontFragment = 0x4000;
constexpr uint32_t kOffloadIpv4Source = 0xC0440001u;       // 192.68.0.1
constexpr uint32_t kOffloadIpv4Destination = 0xC0440002u;  // 192.68.0.2
constexpr uint32_t kTrailerSize = 18;
constexpr uint8_t kTrailerPadByte = 0x0F;

struct OffloadBuild {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    const BROX_CUSTOM_PROTOCOL_INFO *Custom;
    uint32_t Mode;
    bool Any(uint32_t Bits) const { return (Mode & Bits) != 0; }
    BROX_PACKET_HEADER *Add(uint32_t Type, bool WithCustom) const
    {
        return _BroxAddCustomHeader(Node, Type, WithCustom ? Custom : nullptr);
    }
};

// The MAC header an offload packet ends with, addressed to the adapter
// itself (both addresses of an SIA or CTS L2 header).
void AddOwnMac(const OffloadBuild &B, uint32_t Type, bool WithCustom)
{
    BROX_PACKET_HEADER *mac = B.Add(Type, WithCustom);
    if (mac != nullptr && mac->Type == Type) {
        std::memcpy(mac->Image + BROX_MAC_DESTINATION, B.Node->MacAddress, 6);
        if (Type == BROX_PACKET_SIA || Type == BROX_PACKET_CTSL2) {
            std::memcpy(mac->Image + BROX_MAC_SOURCE, B.Node->MacAddress, 6);
        }
    }
}

// An IPv4 header whose checksum the adapter computes.
void SetOffloadIpv4(BROX_PACKET_HEADER *Ipv4, uint32_t ComputeChecksum)
{
    if (Ipv4 == nullptr || Ipv4->Type != BROX_PACKET_IPV4) {
        return;
    }
    BroxFeatures<BROX_CHECKSUM_FEATURES>(Ipv4)->ComputeChecksum = ComputeChecksum;
    BroxPut16(Ipv4->Image + BROX_IPV4_FRAGMENT, kDontFragment);
    BroxPut32(Ipv4->Image + BROX_IPV4_SOURCE, kOffloadIpv4Source);
    BroxPut32(Ipv4->Image + BROX_IPV4_DESTINATION, kOffloadIpv4Destination);
}

void SetChecksum(BROX_PACKET_HEADER *Record, uint32_t Type, uint32_t ComputeChecksum)
{
    if (Record != nullptr && Record->Type == Type) {
        BroxFeatures<BROX_CHECKSUM_FEATURES>(Record)->ComputeChecksum = ComputeChecksum;
    }
}

void SetPorts(BROX_PACKET_HEADER *Record)
{
    BroxPut16(Record->Image + BROX_TCP_SOURCE_PORT, kOffloadSourcePort);
    BroxPut16(Record->Image + BROX_TCP_DESTINATION_PORT, kOffloadDestinationPort);
}

// Inner VLAN, the tunnel header (VXLAN with its UDP header), the outer
// IPv4 header of a tunnelled offload packet; returns the outer IPv4 header.
BROX_PACKET_HEADER *AddTunnel(const OffloadBuild &B, bool Vxlan)
{
    AddOwnMac(B, BROX_PACKET_VLAN, false);
    if (Vxlan) {
        (void)B.Add(BROX_PACKET_VXLAN, false);
        SetChecksum(B.Add(BROX_PACKET_UDP, true), BROX_PACKET_UDP, 1);
    } else {
        (void)B.Add(BROX_PACKET_NVGRE, true);
    }
    return B.Add(BROX_PACKET_IPV4, true);
}

void AddOuterVlan(const OffloadBuild &B) { AddOwnMac(B, BROX_PACKET_VLAN, true); }

bool IsTcpType(uint32_t Type)
{
    switch (Type) {
    case BROX_PACKET_IPV4_TCP:
    case BROX_PACKET_SNAP_IPV4_TCP:
    case BROX_PACKET_NVGRE_TCP:
    case BROX_PACKET_VXLAN_TCP:
    case BROX_PACKET_CTSL2_TCP:
    case BROX_PACKET_CTSL3_TCP:
    case BROX_PACKET_SIA_TCP: return true;
    default: return false;
    }
}

bool IsUdpType(uint32_t Type)
{
    switch (Type) {
    case BROX_PACKET_IPV4_UDP:
    case BROX_PACKET_SNAP_IPV4_UDP:
    case BROX_PACKET_NVGRE_UDP:
    case BROX_PACKET_VXLAN_UDP:
    case BROX_PACKET_CTSL2_UDP:
    case BROX_PACKET_CTSL3_UDP:
    case BROX_PACKET_SIA_UDP: return true;
    default: return false;
    }
}

// The MAC side of a TCP- or UDP-based offload packet, behind its IPv4
// header; OffloadOuter marks a mode in which a tunnel's outer IPv4
// checksum is computed here while the adapter computes the inner one.
void AddMacSide(const OffloadBuild &B, uint32_t Type, bool OffloadOuter)
{
    switch (Type) {
    case BROX_PACKET_SNAP_IPV4_TCP:
    case BROX_PACKET_SNAP_IPV4_UDP: AddOwnMac(B, BROX_PACKET_SNAP, true); break;
    case BROX_PACKET_NVGRE_TCP:
    case BROX_PACKET_VXLAN_TCP:
    case BROX_PACKET_NVGRE_UDP:
    case BROX_PACKET_VXLAN_UDP: {
        const bool vxlan = Type == BROX_PACKET_VXLAN_TCP || Type == BROX_PACKET_VXLAN_UDP;
        BROX_PACKET_HEADER *outer = AddTunnel(B, vxlan);
        if (OffloadOuter) {
            if (IsTcpType(Type)) {
                SetOffloadIpv4(outer, 1);
            } else {
                SetChecksum(outer, BROX_PACKET_IPV4, 1);
            }
        }
        AddOuterVlan(B);
        break;
    }
    case BROX_PACKET_CTSL2_TCP:
    case BROX_PACKET_CTSL2_UDP: AddOwnMac(B, BROX_PACKET_CTSL2, false); break;
    case BROX_PACKET_SIA_TCP:
    case BROX_PACKET_SIA_UDP: AddOwnMac(B, BROX_PACKET_SIA, false); break;
    default: AddOwnMac(B, BROX_PACKET_ETHERNET, false); break;
    }
}

void AddTcpList(const OffloadBuild &B, uint32_t Type)
{
    BROX_PACKET_HEADER *tcp = B.Add(BROX_PACKET_TCP, true);
    if (tcp != nullptr && B.Any(kModeTcpSegmentation)) {
        uint8_t *image = tcp->Image;
        BroxPut16(image + BROX_TCP_OFFSET_FLAGS,
                  static_cast<uint16_t>(BroxGet16(image + BROX_TCP_OFFSET_FLAGS) | BROX_TCP_FLAG_ACK));
        SetPorts(tcp);
        BroxPut32(image + BROX_TCP_SEQUENCE, 1);
        BroxPut32(image + BROX_TCP_ACKNOWLEDGMENT, 1);
        BroxPut16(image + BROX_TCP_WINDOW, kOffloadWindow);
        BROX_TCP_FEATURES *features = BroxFeatures<BROX_TCP_FEATURES>(tcp);
        features->ChecksumMode = B.Any(kModeTcpSeedOnly) ? BROX_TCP_CHECKSUM_PSEUDO_WITHOUT_LENGTH
                                                         : BROX_TCP_CHECKSUM_PSEUDO_WITH_LENGTH;
        features->AutoSequence = 1;
    }
    if (Type == BROX_PACKET_CTSL3_TCP) {
        (void)B.Add(BROX_PACKET_CTSL3, true);
    }
    BROX_PACKET_HEADER *ipv4 = B.Add(BROX_PACKET_IPV4, true);
    if (B.Any(kModeIpv4Offload)) {
        SetOffloadIpv4(ipv4, 0);
    }
    AddMacSide(B, Type, B.Any(kModeIpv4Offload));
}

void AddUdpList(const OffloadBuild &B, uint32_t Type)
{
    BROX_PACKET_HEADER *udp = B.Add(BROX_PACKET_UDP, true);
    if (B.Any(KEP_OFFLOAD_UDP_CHECKSUM)) {
        SetChecksum(udp, BROX_PACKET_UDP, 0);
    }
    if (Type == BROX_PACKET_CTSL3_UDP) {
        (void)B.Add(BROX_PACKET_CTSL3, false);
    }
    BROX_PACKET_HEADER *ipv4 = B.Add(BROX_PACKET_IPV4, true);
    if (B.Any(KEP_OFFLOAD_IP_CHECKSUM)) {
        SetChecksum(ipv4, BROX_PACKET_IPV4, 0);
    }
    AddMacSide(B, Type, B.Any(KEP_OFFLOAD_IP_CHECKSUM));
}

void AddSctpList(const OffloadBuild &B, uint32_t Type)
{
    BROX_PACKET_HEADER *sctp = B.Add(BROX_PACKET_SCTP, true);
    if (sctp != nullptr && sctp->Type == BROX_PACKET_SCTP && B.Any(KEP_OFFLOAD_SCTP_CHECKSUM)) {
        SetPorts(sctp);
    }
    BROX_PACKET_HEADER *ipv4 = B.Add(BROX_PACKET_IPV4, true);
    if (B.Any(KEP_OFFLOAD_IP_CHECKSUM)) {
        SetOffloadIpv4(ipv4, 0);
    }
    BROX_PACKET_HEADER *outer = AddTunnel(B, Type == BROX_PACKET_VXLAN_SCTP);
    if (B.Any(kModeIpv4Offload)) {
        SetOffloadIpv4(outer, 1);
    }
    AddOuterVlan(B);
}

// The CTS L3 trailer: pad bytes to a multiple of 4 behind the CTS L3
// header, the pad count, the parser byte and 16 zero bytes; the packet
// context and the IPv4 total length grow by it.
uint32_t AddCtsL3Trailer(BROX_ADAPTER_NODE *Node, uint8_t *Frame, uint32_t Length)
{
    const uint32_t q = _BroxGetTagHeaderLength(Node, BROX_TAG_KIND_CTSL3);
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    uint8_t parserByte = 0;
    for (uint32_t i = 0; i < _BroxGetPacketHeaderCount(list); i++) {
        if (list->Headers[i].Type == BROX_PACKET_CTSL3) {
            parserByte = static_cast<uint8_t>(BroxGet64(list->Headers[i].Image + 8) >> 56);
            break;
        }
    }
    const uint32_t rest = (Length - q) % 4;
    const uint32_t pad = rest != 0 ? 4 - rest : 0;
    std::memset(Frame + Length, kTrailerPadByte, pad);
    uint8_t *trailer = Frame + Length + pad;
    std::memset(trailer, 0, kTrailerSize);
    trailer[0] = static_cast<uint8_t>(pad);
    trailer[1] = parserByte;
    _BroxAddTrailerToPacket(Node, Frame, q, pad + kTrailerSize);
    return Length + pad + kTrailerSize;
}
} // namespace

uint32_t _BroxBuildOffloadTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     const uint8_t *Destination, uint32_t UserDataLength, const uint8_t *UserData,
                                     uint8_t *Buffer)
{
    if (Node == nullptr || Parameters == nullptr || Buffer == nullptr || Node->PacketHeaders == nullptr) {
        return 0;
    }
    const OffloadBuild build{Node, Parameters, _BroxCustomInfoOf(Parameters), KepGetOffloadMode(Node->AdapterHandle)};
    (void)BroxClearPacketHeaders(Node);
    const uint64_t format = Parameters->PacketFormat;
    const uint32_t type = BroxPacketTypeOf(format);
    if (IsTcpType(type)) {
        AddTcpList(build, type);
    } else if (IsUdpType(type)) {
        AddUdpList(build, type);
    } else if (type == BROX_PACKET_NVGRE_SCTP || type == BROX_PACKET_VXLAN_SCTP) {
        AddSctpList(build, type);
    } else {
        return BroxBuildTestPacket(Node, Parameters, Destination, UserDataLength, UserData, Buffer);
    }
    uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, UserData, UserDataLength, Buffer);
    Parameters->PacketFormat = format;
    if (length != 0 && (type == BROX_PACKET_CTSL3_TCP || type == BROX_PACKET_CTSL3_UDP)) {
        length = AddCtsL3Trailer(Node, Buffer, length);
    }
    return length;
}
