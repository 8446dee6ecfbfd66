// The default contents of each header kind, written when a header is added
// to a node's list. Several fields follow the header inside the new one
// (record Index - 1): the EtherType, the IP protocol and the ports.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_ctsl3_i.h"
#include "broxpacket_random_i.h"
#include "broxpacket_rpc_i.h"
#include "broxpacket_tagl2_i.h"
#include "kepoffload.h"

namespace {
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint16_t kNfsPort = 2049;
constexpr uint16_t kVxlanSourcePort = 1021;
constexpr uint16_t kVxlanDestinationPort = 1023;
constexpr uint32_t kDefaultIpv4Source = 0xC0A80001u;       // 192.168.0.1
constexpr uint32_t kDefaultIpv4Destination = 0xFFFFFFFFu;  // 255.255.255.255
constexpr uint8_t kDefaultTtl = 255;
constexpr uint8_t kDefaultHopLimit = 64;
constexpr uint16_t kDefaultIpv6SourceWord = 0x2001;
constexpr uint16_t kDefaultVlanTag = 0x0001;
constexpr uint32_t kFixedMss = 600;

void WriteMacAddresses(const BROX_ADAPTER_NODE *Node, uint8_t *Image)
{
    std::memcpy(Image + BROX_MAC_DESTINATION, kBroadcast, sizeof(kBroadcast));
    std::memcpy(Image + BROX_MAC_SOURCE, Node->MacAddress, sizeof(Node->MacAddress));
}

void SetEthernetFlags(BROX_PACKET_HEADER *Record, uint8_t PadToMinimum)
{
    BroxFeatures<BROX_ETHERNET_FEATURES>(Record)->AppendCrc = 0;
    BroxFeatures<BROX_ETHERNET_FEATURES>(Record)->PadToMinimum = PadToMinimum;
}

// The LLC header the SNAP builders share: DSAP, SSAP and control.
void _BroxWriteLlcHeader(uint8_t *At)
{
    At[0] = 0xAA;
    At[1] = 0xAA;
    At[2] = 0x03;
}

// Writes OUI 00 00 00 and type IPv4 behind an LLC header.
void WriteSnap(uint8_t *Llc)
{
    _BroxWriteLlcHeader(Llc);
    Llc[3] = Llc[4] = Llc[5] = 0;
    BroxPut16(Llc + 6, BROX_ETHERTYPE_IPV4);
}

struct PortPair {
    uint16_t Source;
    uint16_t Destination;
};

// The port rule of TCP, UDP and SCTP.
void ApplyPortRule(const BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index, PortPair Default,
                   bool Udp)
{
    const uint32_t inner = (Index >= 1 && Index <= 7) ? BroxRecordType(Node, Index - 1) : 0;
    PortPair ports{};
    if (Index == 0) {
        ports = Default;
    } else if (inner == BROX_PACKET_RPC_REPLY) {
        ports = {kNfsPort, Default.Destination};
    } else if (inner == BROX_PACKET_RPC_CALL) {
        ports = {Default.Source, kNfsPort};
    } else if (Udp && inner == BROX_PACKET_VXLAN) {
        ports = {kVxlanSourcePort, kVxlanDestinationPort};
    } else {
        return;
    }
    BroxPut16(Record->Image + BROX_TCP_SOURCE_PORT, ports.Source);
    BroxPut16(Record->Image + BROX_TCP_DESTINATION_PORT, ports.Destination);
}

void _BroxBuildDefaultEthernetHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    Record->Length = 14;
    WriteMacAddresses(Node, Record->Image);
    BroxPut16(Record->Image + BROX_MAC_TYPE, _BroxGetEtherTypeForInnerHeader(Node, Index));
    SetEthernetFlags(Record, 1);
}

void _BroxBuildDefaultSnapHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 22;
    WriteMacAddresses(Node, Record->Image);
    WriteSnap(Record->Image + 14);
    SetEthernetFlags(Record, 0);
}

void _BroxBuildDefaultFcoeFrame(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Type)
{
    uint8_t *image = Record->Image;
    const bool large = BroxIsLargeFcoeKind(Type);
    WriteMacAddresses(Node, image);
    BroxPut16(image + 12, BROX_ETHERTYPE_VLAN);
    BroxPut16(image + 14, kDefaultVlanTag);
    BroxPut16(image + 16, BROX_ETHERTYPE_FCOE);
    image[31] = (Type == BROX_PACKET_FCOE_128_SOF13 || Type == BROX_PACKET_FCOE_64_SOF13) ? 13 : 14;
    BroxPut32(image + 32, 0x06000022u);  // R_CTL, D_ID
    BroxPut32(image + 36, 0x00000011u);  // CS_CTL, S_ID
    BroxPut32(image + 40, 0x00290000u);  // TYPE, F_CTL
    image[44] = 0xFF;                    // SEQ_ID
    image[45] = large ? 3 : 0;           // DF_CTL
    BroxPut16(image + 46, static_cast<uint16_t>(Node->PacketHeaders->PacketCounter - 1));
    BroxPut16(image + 48, 0x0250);
    BroxPut16(image + 50, 0x0350);
    if (large) {
        std::memset(image + 56, 0x01, 5);
        std::memset(image + 115, 0x01, 5);
    }
    image[124] = 0x42;  // end of frame
    Record->Length = large ? 128 : 64;
    BROX_FCOE_FEATURES *fcoe = BroxFeatures<BROX_FCOE_FEATURES>(Record);
    fcoe->AppendFcCrc = 1;
    fcoe->AppendCrc = 0;
    fcoe->LargeFrame = large ? 1 : 0;
}

void _BroxBuildDefaultVlanHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    Record->Length = 18;
    WriteMacAddresses(Node, Record->Image);
    BroxPut16(Record->Image + BROX_MAC_TYPE, BROX_ETHERTYPE_VLAN);
    BroxPut16(Record->Image + BROX_VLAN_TAG, kDefaultVlanTag);
    BroxPut16(Record->Image + BROX_VLAN_TYPE, _BroxGetEtherTypeForInnerHeader(Node, Index));
    SetEthernetFlags(Record, 0);
}

void _BroxBuildDefaultVlanSnapHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 26;
    WriteMacAddresses(Node, Record->Image);
    BroxPut16(Record->Image + BROX_MAC_TYPE, BROX_ETHERTYPE_VLAN);
    BroxPut16(Record->Image + BROX_VLAN_TAG, kDefaultVlanTag);
    BroxPut16(Record->Image + BROX_VLAN_TYPE, 8);
    WriteSnap(Record->Image + 18);
    SetEthernetFlags(Record, 0);
}

void _BroxBuildDefaultPtpHeader(BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *Record, uint32_t)
{
    static constexpr uint8_t kClockIdentity[8] = {0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    Record->Length = 34;
    Record->Image[0] = 0x01;
    Record->Image[1] = 0x02;
    std::memcpy(Record->Image + 20, kClockIdentity, sizeof(kClockIdentity));
    BroxPut16(Record->Image + 28, 0x0140);
    Record->Image[30] = 0xCD;
    Record->Image[31] = 0xAB;
}

void _BroxBuildDefault8023Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 14;
    WriteMacAddresses(Node, Record->Image);
    SetEthernetFlags(Record, 0);
}

void _BroxBuildDefaultLlcHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 17;
    WriteMacAddresses(Node, Record->Image);
    BroxPut16(Record->Image + BROX_MAC_TYPE, 0);
    _BroxWriteLlcHeader(Record->Image + 14);
    SetEthernetFlags(Record, 0);
}

void _BroxBuildDefaultIpv4Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    uint8_t *image = Record->Image;
    Record->Length = BROX_IPV4_BASE_LENGTH;
    BroxPut16(image + BROX_IPV4_VERSION_WORD, 0x4500);
    BroxPut16(image + BROX_IPV4_TOTAL_LENGTH, 0);
    BroxPut16(image + BROX_IPV4_IDENTIFICATION, 0);
    BroxPut16(image + BROX_IPV4_FRAGMENT, 0);
    BroxPut16(image + BROX_IPV4_TTL_PROTOCOL,
              static_cast<uint16_t>((kDefaultTtl << 8) | _BroxGetIpProtocolForInnerHeader(Node, Index)));
    BroxPut16(image + BROX_IPV4_CHECKSUM, 0);
    BroxPut32(image + BROX_IPV4_SOURCE, kDefaultIpv4Source);
    BroxPut32(image + BROX_IPV4_DESTINATION, kDefaultIpv4Destination);
    BroxFeatures<BROX_CHECKSUM_FEATURES>(Record)->ComputeChecksum = 1;
}

void _BroxBuildDefaultIpv6Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    uint8_t *image = Record->Image;
    Record->Length = BROX_IPV6_BASE_LENGTH;
    BroxPut32(image + BROX_IPV6_VERSION_WORD, 0x60000000u);
    BroxPut16(image + BROX_IPV6_PAYLOAD_LENGTH, 6);
    image[BROX_IPV6_NEXT_HEADER] = _BroxGetIpv6NextHeaderForInnerHeader(Node, Index);
    image[BROX_IPV6_HOP_LIMIT] = kDefaultHopLimit;
    for (uint32_t word = 0; word < 8; word++) {
        BroxPut16(image + BROX_IPV6_SOURCE + 2 * word, word == 0 ? kDefaultIpv6SourceWord : 0);
        BroxPut16(image + BROX_IPV6_DESTINATION + 2 * word, 0xFFFF);
    }
    BroxFeatures<BROX_IPV6_FEATURES>(Record)->ExtensionLength = 0;
}

uint64_t TwoRandomValues(void)
{
    const uint64_t first = _BroxPacketRandom();
    return (first << 32) | _BroxPacketRandom();
}

void _BroxBuildDefaultAhHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    uint8_t *image = Record->Image;
    Record->Length = 36;
    const uint32_t inner = (Index >= 1 && Index <= 7) ? BroxRecordType(Node, Index - 1) : 0;
    if (Index == 0) {
        image[0] = BROX_IP_PROTOCOL_EXPERIMENT;
    } else if (inner == BROX_PACKET_TCP) {
        image[0] = BROX_IP_PROTOCOL_TCP;
    } else if (inner == BROX_PACKET_UDP) {
        image[0] = BROX_IP_PROTOCOL_UDP;
    }
    image[1] = 7;
    BroxPut16(image + 2, 0);
    BroxPut32(image + 4, 1);
    BroxPut32(image + BROX_AH_SEQUENCE, Node->PacketHeaders->PacketCounter);
    BroxPut64(image + BROX_AH_ICV, TwoRandomValues());
}

void _BroxBuildDefaultEspHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 16;
    BroxPut32(Record->Image, 1);
    BroxPut32(Record->Image + BROX_ESP_SEQUENCE, Node->PacketHeaders->PacketCounter);
    BroxPut64(Record->Image + BROX_ESP_IV, TwoRandomValues());
}

void _BroxBuildDefaultIcmpHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 8;
    Record->Image[0] = 8;  // echo request
    Record->Image[1] = 0;
    BroxPut16(Record->Image + 2, 0);
    BroxPut16(Record->Image + 4, 0);
    // Low byte first on the wire, through the conversion of the word.
    BroxPut16(Record->Image + 6, __builtin_bswap16(static_cast<uint16_t>(Node->PacketHeaders->TcpSequenceNumber)));
    BroxFeatures<BROX_CHECKSUM_FEATURES>(Record)->ComputeChecksum = 1;
}

void _BroxBuildDefaultTcpHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    uint8_t *image = Record->Image;
    Record->Length = BROX_TCP_BASE_LENGTH;
    ApplyPortRule(Node, Record, Index, {1021, 1022}, false);
    BroxPut32(image + BROX_TCP_SEQUENCE, Node->PacketHeaders->TcpSequenceNumber);
    BroxPut32(image + BROX_TCP_ACKNOWLEDGMENT, 0);
    BroxPut16(image + BROX_TCP_OFFSET_FLAGS, 5u << 12);
    BroxPut16(image + BROX_TCP_WINDOW, 65535);
    BroxPut16(image + BROX_TCP_CHECKSUM, 0);
    BroxPut16(image + 18, 0);
    BROX_TCP_FEATURES *tcp = BroxFeatures<BROX_TCP_FEATURES>(Record);
    if ((KepGetOffloadMode(Node->AdapterHandle) & BROX_OFFLOAD_FIXED_MSS) != 0) {
        tcp->Mss = kFixedMss;
    } else {
        uint32_t parameter = 0;
        (void)KepGetOffloadParameter(Node->AdapterHandle, &parameter);
        tcp->Mss = parameter;
    }
    tcp->ChecksumMode = BROX_TCP_CHECKSUM_FULL;
    tcp->AutoSequence = 0;
}

void _BroxBuildDefaultUdpHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    Record->Length = BROX_UDP_HEADER_LENGTH;
    ApplyPortRule(Node, Record, Index, {1021, 1022}, true);
    BroxPut16(Record->Image + BROX_UDP_LENGTH, BROX_UDP_HEADER_LENGTH);
    BroxPut16(Record->Image + BROX_UDP_CHECKSUM, 0);
    BroxFeatures<BROX_CHECKSUM_FEATURES>(Record)->ComputeChecksum = 1;
}

void _BroxBuildDefaultSctpHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    Record->Length = BROX_SCTP_COMMON_LENGTH;
    ApplyPortRule(Node, Record, Index, {1022, 1021}, false);
    BroxPut32(Record->Image + BROX_SCTP_VERIFICATION_TAG, _BroxPacketRandom());
    BroxPut32(Record->Image + BROX_SCTP_CHECKSUM, 0);
    BROX_SCTP_FEATURES *sctp = BroxFeatures<BROX_SCTP_FEATURES>(Record);
    sctp->PadChunk = 0;
    std::memset(sctp->Chunks, 0, sizeof(sctp->Chunks));
    sctp->ChunkCount = 0;
    sctp->TotalChunkLength = 0;
}

void _BroxBuildDefaultNvgreHeader(BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 8;
    BroxPut16(Record->Image, 0x2000);  // key present
    BroxPut16(Record->Image + 2, BROX_NVGRE_PROTOCOL);
    Record->Image[4] = 0;
    Record->Image[5] = 0;
    Record->Image[6] = 1;  // virtual subnet id 1
    Record->Image[7] = 0;
}

void _BroxBuildDefaultVxlanHeader(BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *Record, uint32_t)
{
    Record->Length = 8;
    std::memset(Record->Image, 0, 8);
    Record->Image[0] = 0x08;
    Record->Image[6] = 1;  // VNI 1
}
} // namespace

bool _BroxBuildDefaultHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Type, uint32_t Index)
{
    if (Node == nullptr || Record == nullptr || Node->PacketHeaders == nullptr) {
        return false;
    }
    using Builder = void (*)(BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *, uint32_t);
    Builder builder = nullptr;
    switch (Type) {
    case BROX_PACKET_ETHERNET: builder = _BroxBuildDefaultEthernetHeader; break;
    case BROX_PACKET_SNAP: builder = _BroxBuildDefaultSnapHeader; break;
    case BROX_PACKET_FCOE_128:
    case BROX_PACKET_FCOE_64:
    case BROX_PACKET_FCOE_128_SOF13:
    case BROX_PACKET_FCOE_64_SOF13: _BroxBuildDefaultFcoeFrame(Node, Record, Type); Record->Type = Type; return true;
    case BROX_PACKET_VLAN: builder = _BroxBuildDefaultVlanHeader; break;
    case BROX_PACKET_VLAN_SNAP: builder = _BroxBuildDefaultVlanSnapHeader; break;
    case BROX_PACKET_PTP: builder = _BroxBuildDefaultPtpHeader; break;
    case BROX_PACKET_802_3: builder = _BroxBuildDefault8023Header; break;
    case BROX_PACKET_LLC: builder = _BroxBuildDefaultLlcHeader; break;
    case BROX_PACKET_IPV4: builder = _BroxBuildDefaultIpv4Header; break;
    case BROX_PACKET_IPV6: builder = _BroxBuildDefaultIpv6Header; break;
    case BROX_PACKET_AH: builder = _BroxBuildDefaultAhHeader; break;
    case BROX_PACKET_ESP: builder = _BroxBuildDefaultEspHeader; break;
    case BROX_PACKET_ICMP: builder = _BroxBuildDefaultIcmpHeader; break;
    case BROX_PACKET_TCP: builder = _BroxBuildDefaultTcpHeader; break;
    case BROX_PACKET_UDP: builder = _BroxBuildDefaultUdpHeader; break;
    case BROX_PACKET_SCTP: builder = _BroxBuildDefaultSctpHeader; break;
    case BROX_PACKET_RPC_CALL: builder = [](BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *R, uint32_t) {
        _BroxBuildDefaultRpcCallHeader(R);
    }; break;
    case BROX_PACKET_RPC_REPLY: builder = [](BROX_ADAPTER_NODE *, BROX_PACKET_HEADER *R, uint32_t) {
        _BroxBuildDefaultRpcReplyHeader(R);
    }; break;
    case BROX_PACKET_SIA: builder = _BroxBuildDefaultSiaHeader; break;
    case BROX_PACKET_CTSL2: builder = _BroxBuildDefaultCtsL2Header; break;
    case BROX_PACKET_CTSL3: builder = _BroxBuildDefaultCtsL3Header; break;
    case BROX_PACKET_NVGRE: builder = _BroxBuildDefaultNvgreHeader; break;
    case BROX_PACKET_VXLAN: builder = _BroxBuildDefaultVxlanHeader; break;
    default: return false;
    }
    builder(Node, Record, Index);
    Record->Type = Type;
    return true;
}

namespace {
// The default PTP header with its message type and sequence identifier
// (low byte first) set.
void _BroxFillPtpHeader(BROX_PACKET_HEADER *Record, uint8_t MessageType, uint16_t SequenceId)
{
    Record->Image[0] = MessageType;
    Record->Image[30] = static_cast<uint8_t>(SequenceId);
    Record->Image[31] = static_cast<uint8_t>(SequenceId >> 8);
}
} // namespace

BROX_PACKET_HEADER *BroxAddPtpHeader(BROX_ADAPTER_NODE *Node, uint8_t MessageType, uint16_t SequenceId)
{
    BROX_PACKET_HEADER *record = BroxAddPacketHeader(Node, BROX_PACKET_PTP);
    if (record == nullptr || record->Type != BROX_PACKET_PTP) {
        return nullptr;
    }
    _BroxFillPtpHeader(record, MessageType, SequenceId);
    return record;
}
