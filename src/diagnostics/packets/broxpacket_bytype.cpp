// Test packets by packet type: the raw, 802.3 and command packets built
// directly, the FCoE frames, and every other type through a header list of
// that type.
#include <cstring>

#include "broxpacket_bytype_i.h"
#include "broxpacket_i.h"
#include "kepos_debug.h"

namespace {
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr char kCommandMarker[] = "ADAPTER DIAGNOSTIC";
constexpr uint32_t kCommandMarkerAt = 18;  // behind four zero bytes at 14
constexpr uint32_t kCommandLengthAt = 36;
constexpr uint32_t kCommandCounterAt = 40;
constexpr uint32_t kCommandCrcAt = 44;
constexpr uint32_t kCommandPayloadAt = 48;
constexpr uint32_t kMacHeader = 14;
constexpr uint32_t kFabricTagSize = 8;
constexpr uint8_t kDataChunkFlags = 7;
constexpr uint32_t kDataChunkKind = 0;

void _BroxCopyCustomTcpInfo(BROX_PACKET_HEADER *Record, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    BroxPut16(Record->Image + BROX_TCP_SOURCE_PORT, Custom->CustomSourcePort);
    BroxPut16(Record->Image + BROX_TCP_DESTINATION_PORT, Custom->CustomDestinationPort);
    BroxPut16(Record->Image + BROX_TCP_OFFSET_FLAGS, Custom->CustomTcpFlags);
}

void _BroxCopyCustomUdpInfo(BROX_PACKET_HEADER *Record, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    BroxPut16(Record->Image + BROX_TCP_SOURCE_PORT, Custom->CustomSourcePort);
    BroxPut16(Record->Image + BROX_TCP_DESTINATION_PORT, Custom->CustomDestinationPort);
}

void _BroxCopyCustomIpv4Info(BROX_PACKET_HEADER *Record, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    uint8_t *image = Record->Image;
    BroxPut32(image + BROX_IPV4_SOURCE, Custom->CustomIpv4SourceAddress);
    BroxPut32(image + BROX_IPV4_DESTINATION, Custom->CustomIpv4DestinationAddress);
    BroxPut16(image + BROX_IPV4_FRAGMENT, Custom->CustomIpv4FragmentWord);
    const uint16_t ttlProtocol = BroxGet16(image + BROX_IPV4_TTL_PROTOCOL);
    BroxPut16(image + BROX_IPV4_TTL_PROTOCOL, static_cast<uint16_t>((ttlProtocol & 0xFF00u) | Custom->CustomIpv4Protocol));
}

void _BroxCopyCustomIpv6Info(BROX_PACKET_HEADER *Record, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    uint8_t *image = Record->Image;
    for (uint32_t word = 0; word < 8; word++) {
        BroxPut16(image + BROX_IPV6_SOURCE + 2 * word, BroxGetBe16(Custom->CustomIpv6SourceAddress + 2 * word));
        BroxPut16(image + BROX_IPV6_DESTINATION + 2 * word,
                  BroxGetBe16(Custom->CustomIpv6DestinationAddress + 2 * word));
    }
    image[BROX_IPV6_HOP_LIMIT] = Custom->CustomIpv6HopLimit;
}

void _BroxCopyCustomSnapInfo(BROX_PACKET_HEADER *Record, const BROX_CUSTOM_PROTOCOL_INFO *Custom, uint32_t Llc)
{
    Record->Image[Llc] = Custom->CustomLlcDsap;
    Record->Image[Llc + 1] = Custom->CustomLlcSsap;
    std::memcpy(Record->Image + Llc + 3, Custom->CustomSnapOui, sizeof(Custom->CustomSnapOui));
}

} // namespace

const BROX_CUSTOM_PROTOCOL_INFO *_BroxCustomInfoOf(const BROX_TXRX_PARAMETERS *Parameters)
{
    return Parameters->CustomProtocolInfo.UseDefaultProtocolInfo != 0 ? nullptr : &Parameters->CustomProtocolInfo;
}

void _BroxAddSctpDataChunk(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    BroxAddSctpChunk(Node, Parameters, kDataChunkFlags, kDataChunkKind, nullptr, 0);
}

BROX_PACKET_HEADER *_BroxAddCustomHeader(BROX_ADAPTER_NODE *Node, uint32_t Type, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    BROX_PACKET_HEADER *record = BroxAddPacketHeader(Node, Type);
    if (record == nullptr || record->Type != Type || Custom == nullptr) {
        return record;
    }
    switch (Type) {
    case BROX_PACKET_TCP: _BroxCopyCustomTcpInfo(record, Custom); break;
    case BROX_PACKET_UDP: _BroxCopyCustomUdpInfo(record, Custom); break;
    case BROX_PACKET_IPV4: _BroxCopyCustomIpv4Info(record, Custom); break;
    case BROX_PACKET_IPV6: _BroxCopyCustomIpv6Info(record, Custom); break;
    case BROX_PACKET_SNAP: _BroxCopyCustomSnapInfo(record, Custom, 14); break;
    case BROX_PACKET_SCTP: BroxPut32(record->Image + BROX_SCTP_VERIFICATION_TAG, Custom->CustomSctpVerificationTag); break;
    case BROX_PACKET_NVGRE: BroxPut16(record->Image, Custom->CustomNvgreFlags); break;
    case BROX_PACKET_VLAN: BroxPut16(record->Image + BROX_VLAN_TAG, Custom->CustomVlanTag); break;
    case BROX_PACKET_CTSL3: BroxPut32(record->Image, Custom->CustomCtsL3Word); break;
    default: break;
    }
    return record;
}

namespace {
BROX_PACKET_HEADER *Add(BROX_ADAPTER_NODE *Node, uint32_t Type, const BROX_CUSTOM_PROTOCOL_INFO *Custom)
{
    return _BroxAddCustomHeader(Node, Type, Custom);
}
const BROX_CUSTOM_PROTOCOL_INFO *CustomOf(const BROX_TXRX_PARAMETERS *Parameters)
{
    return _BroxCustomInfoOf(Parameters);
}

// The layer-4 header that starts a tunnelled or plain list.
void AddLayer4(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Type, bool Chunk)
{
    (void)Add(Node, Type, CustomOf(Parameters));
    if (Type == BROX_PACKET_SCTP && Chunk) {
        _BroxAddSctpDataChunk(Node, Parameters);
    }
}

// Inner IPv4 and VLAN, the tunnel, and the outer IPv4 and VLAN.
void AddTunnel(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, bool Vxlan)
{
    const BROX_CUSTOM_PROTOCOL_INFO *custom = CustomOf(Parameters);
    (void)Add(Node, BROX_PACKET_IPV4, custom);
    (void)Add(Node, BROX_PACKET_VLAN, nullptr);
    if (Vxlan) {
        (void)Add(Node, BROX_PACKET_VXLAN, nullptr);
        (void)Add(Node, BROX_PACKET_UDP, custom);
    } else {
        (void)Add(Node, BROX_PACKET_NVGRE, custom);
    }
    (void)Add(Node, BROX_PACKET_IPV4, custom);
    (void)Add(Node, BROX_PACKET_VLAN, custom);
}

// The packet types whose MAC header is an SIA or CTS L2 header: an
// optional layer-4 header over IPv4 over that header.
struct TagList {
    uint32_t PacketType;
    uint32_t Layer4;  // 0 for none
    bool Custom;      // the layer-4 and IPv4 headers take the custom fields
    uint32_t Mac;
};
constexpr TagList kTagLists[] = {
    {BROX_PACKET_CTSL2_TCP, BROX_PACKET_TCP, false, BROX_PACKET_CTSL2},
    {BROX_PACKET_SIA_TCP, BROX_PACKET_TCP, true, BROX_PACKET_SIA},
    {BROX_PACKET_CTSL2_IPV4, 0, false, BROX_PACKET_CTSL2},
    {BROX_PACKET_SIA_IPV4, 0, true, BROX_PACKET_SIA},
    {BROX_PACKET_CTSL2_UDP, BROX_PACKET_UDP, true, BROX_PACKET_CTSL2},
    {BROX_PACKET_CTSL2_SCTP, BROX_PACKET_SCTP, false, BROX_PACKET_CTSL2},
    {BROX_PACKET_SIA_UDP, BROX_PACKET_UDP, false, BROX_PACKET_SIA},
    {BROX_PACKET_SIA_SCTP, BROX_PACKET_SCTP, false, BROX_PACKET_SIA},
};

const TagList *TagListOf(uint32_t Type)
{
    for (const TagList &list : kTagLists) {
        if (list.PacketType == Type) {
            return &list;
        }
    }
    return nullptr;
}

void AddTagList(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const TagList &List)
{
    const BROX_CUSTOM_PROTOCOL_INFO *custom = List.Custom ? CustomOf(Parameters) : nullptr;
    if (List.Layer4 != 0) {
        (void)Add(Node, List.Layer4, custom);
    }
    if (List.Layer4 == BROX_PACKET_SCTP) {
        _BroxAddSctpDataChunk(Node, Parameters);
    }
    (void)Add(Node, BROX_PACKET_IPV4, custom);
    BROX_PACKET_HEADER *mac = Add(Node, List.Mac, nullptr);
    if (List.Layer4 == BROX_PACKET_SCTP && mac != nullptr && mac->Type == List.Mac) {
        BroxFeatures<BROX_TAG_L2_FEATURES>(mac)->AppendCrc = 0;
    }
}

bool IsTagMac(uint32_t Type) { return Type == BROX_PACKET_SIA || Type == BROX_PACKET_CTSL2; }
} // namespace

void _BroxBuildHeaderList(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination)
{
    if (Node == nullptr || Parameters == nullptr || Node->PacketHeaders == nullptr) {
        return;
    }
    if (Parameters->EnableCustomProtocolInfo == 0) {
        (void)BroxClearPacketHeaders(Node);
    }
    const BROX_CUSTOM_PROTOCOL_INFO *custom = CustomOf(Parameters);
    const uint32_t type = BroxPacketTypeOf(Parameters->PacketFormat);
    switch (type) {
    case BROX_PACKET_ETHERNET:
    case BROX_PACKET_VLAN:
    case BROX_PACKET_VLAN_SNAP:
    case BROX_PACKET_802_3: (void)Add(Node, type, nullptr); break;
    case BROX_PACKET_SNAP: (void)Add(Node, BROX_PACKET_SNAP, custom); break;
    case BROX_PACKET_IPV6_TCP:
    case BROX_PACKET_IPV6_UDP:
        AddLayer4(Node, Parameters, type == BROX_PACKET_IPV6_TCP ? BROX_PACKET_TCP : BROX_PACKET_UDP, false);
        (void)Add(Node, BROX_PACKET_IPV6, custom);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    case BROX_PACKET_IPV4_TCP:
    case BROX_PACKET_SNAP_IPV4_TCP:
    case BROX_PACKET_IPV4_UDP:
    case BROX_PACKET_SNAP_IPV4_UDP:
    case BROX_PACKET_IPV4_SCTP:
    case BROX_PACKET_SCTP: {
        const bool tcp = type == BROX_PACKET_IPV4_TCP || type == BROX_PACKET_SNAP_IPV4_TCP;
        const bool sctp = type == BROX_PACKET_IPV4_SCTP || type == BROX_PACKET_SCTP;
        AddLayer4(Node, Parameters, tcp ? BROX_PACKET_TCP : (sctp ? BROX_PACKET_SCTP : BROX_PACKET_UDP), true);
        (void)Add(Node, BROX_PACKET_IPV4, custom);
        const bool snap = type == BROX_PACKET_SNAP_IPV4_TCP || type == BROX_PACKET_SNAP_IPV4_UDP;
        BROX_PACKET_HEADER *mac = Add(Node, snap ? BROX_PACKET_SNAP : BROX_PACKET_ETHERNET, snap ? custom : nullptr);
        if (sctp && mac != nullptr) {
            BroxFeatures<BROX_ETHERNET_FEATURES>(mac)->AppendCrc = 0;
        }
        break;
    }
    case BROX_PACKET_NVGRE_TCP:
    case BROX_PACKET_NVGRE_UDP:
    case BROX_PACKET_NVGRE_SCTP:
    case BROX_PACKET_VXLAN_TCP:
    case BROX_PACKET_VXLAN_UDP:
    case BROX_PACKET_VXLAN_SCTP: {
        const uint32_t kind = (type - BROX_PACKET_NVGRE_TCP) % 3;
        AddLayer4(Node, Parameters, kind == 0 ? BROX_PACKET_TCP : (kind == 1 ? BROX_PACKET_UDP : BROX_PACKET_SCTP),
                  false);
        AddTunnel(Node, Parameters, type >= BROX_PACKET_VXLAN_TCP);
        break;
    }
    case BROX_PACKET_PTP:
        (void)Add(Node, BROX_PACKET_PTP, nullptr);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    case BROX_PACKET_IPV4:
    case BROX_PACKET_IPV6:
        (void)Add(Node, type, nullptr);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    case BROX_PACKET_CTSL3_TCP:
    case BROX_PACKET_CTSL3_IPV4:
    case BROX_PACKET_CTSL3_UDP: {
        if (type == BROX_PACKET_CTSL3_TCP) {
            AddLayer4(Node, Parameters, BROX_PACKET_TCP, false);
        } else if (type == BROX_PACKET_CTSL3_UDP) {
            (void)Add(Node, BROX_PACKET_UDP, nullptr);
        }
        (void)Add(Node, BROX_PACKET_CTSL3, type == BROX_PACKET_CTSL3_TCP ? custom : nullptr);
        (void)Add(Node, BROX_PACKET_IPV4, type == BROX_PACKET_CTSL3_TCP ? custom : nullptr);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    }
    case BROX_PACKET_RPC_CALL:
    case BROX_PACKET_RPC_REPLY:
        (void)Add(Node, type, nullptr);
        (void)Add(Node, BROX_PACKET_UDP, nullptr);
        (void)Add(Node, BROX_PACKET_IPV4, nullptr);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    case BROX_PACKET_TCP:
    case BROX_PACKET_UDP:
        (void)Add(Node, type, nullptr);
        (void)Add(Node, BROX_PACKET_IPV4, nullptr);
        (void)Add(Node, BROX_PACKET_ETHERNET, nullptr);
        break;
    default: {
        const TagList *list = TagListOf(type);
        if (list == nullptr) {
            return;
        }
        AddTagList(Node, Parameters, *list);
        break;
    }
    }
    const uint32_t count = _BroxGetPacketHeaderCount(Node->PacketHeaders);
    if (Destination != nullptr && count != 0) {
        // The peer of an SIA or CTS L2 header is its second address.
        BROX_PACKET_HEADER *outermost = &Node->PacketHeaders->Headers[count - 1];
        const uint32_t at = IsTagMac(outermost->Type) ? BROX_MAC_SOURCE : BROX_MAC_DESTINATION;
        std::memcpy(outermost->Image + at, Destination, 6);
    }
}

namespace {
// Sizes of the packet types built without a header list: the random size
// raised to the default, or PacketSize raised to it.
uint32_t DirectSize(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Type)
{
    const uint32_t d = _BroxGetDefaultPacketLength(Node, Type);
    if (Parameters->GenerateRandomPacketSize != 0) {
        const uint32_t size = _BroxGetRandomPacketSize(Parameters);
        if (size < d) {
            Parameters->MinRandomPacketSize = d;
            return d;
        }
        return size;
    }
    if (Parameters->PacketSize < d) {
        Parameters->PacketSize = d;
    }
    return Parameters->PacketSize;
}

void WriteAddresses(const BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint8_t *Frame)
{
    std::memcpy(Frame, Destination != nullptr ? Destination : kBroadcast, 6);
    std::memcpy(Frame + 6, Node->MacAddress, 6);
}

uint32_t BuildDirect(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                     uint32_t UserDataLength, const uint8_t *UserData, uint8_t *Buffer, uint32_t Type)
{
    if (Parameters->EnableCustomProtocolInfo == 0) {
        (void)BroxClearPacketHeaders(Node);
    }
    const uint32_t size = DirectSize(Node, Parameters, Type);
    const uint32_t pattern = BroxPacketPattern(Parameters->PacketFormat);
    std::memset(Buffer, 0, size);
    if (Type == BROX_PACKET_802_3_RAW) {
        WriteAddresses(Node, Destination, Buffer);
        BroxPutBe16(Buffer + BROX_MAC_TYPE, static_cast<uint16_t>(size - kMacHeader));
        (void)_BroxFillPayload(Node, pattern, Buffer + kMacHeader, size - kMacHeader, UserData, UserDataLength);
    } else if (Type == BROX_PACKET_COMMAND) {
        WriteAddresses(Node, Destination, Buffer);
        BroxPutBe16(Buffer + BROX_MAC_TYPE, BROX_ETHERTYPE_COMMAND);
        std::memcpy(Buffer + kCommandMarkerAt, kCommandMarker, sizeof(kCommandMarker) - 1);
        BroxPutBe32(Buffer + kCommandLengthAt, size - kMacHeader);
        BroxPutBe32(Buffer + kCommandCounterAt, Node->PacketHeaders->PacketCounter++);
        (void)_BroxFillPayload(Node, pattern, Buffer + kCommandPayloadAt, size - kCommandPayloadAt, UserData,
                               UserDataLength);
        if (Parameters->CalculatePacketDataCrc != 0) {
            BroxPutBe32(Buffer + kCommandCrcAt, _BroxCrc32(Buffer, size));
        }
    } else {
        (void)_BroxFillPayload(Node, pattern, Buffer, size, UserData, UserDataLength);
    }
    return size;
}

uint32_t BuildFcoe(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                   uint8_t *Buffer, uint32_t Type)
{
    if (Parameters->EnableCustomProtocolInfo == 0) {
        (void)BroxClearPacketHeaders(Node);
    }
    BROX_PACKET_HEADER *record = BroxAddPacketHeader(Node, Type);
    if (record == nullptr || record->Type != Type) {
        return 0;
    }
    std::memcpy(record->Image + BROX_MAC_DESTINATION, Destination != nullptr ? Destination : kBroadcast, 6);
    if (CustomOf(Parameters) != nullptr) {
        std::memcpy(record->Image + BROX_MAC_SOURCE, Parameters->CustomProtocolInfo.CustomSourceMacAddress, 6);
    }
    uint32_t crc = 0;
    const uint32_t length = _BroxBuildFcoeFrame(Node, Parameters, &crc, Buffer);
    Node->PacketHeaders->PacketCounter++;
    return length;
}
} // namespace

uint32_t BroxBuildTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                             uint32_t UserDataLength, const uint8_t *UserData, uint8_t *Buffer)
{
    if (Node == nullptr || Parameters == nullptr || Buffer == nullptr || Node->PacketHeaders == nullptr) {
        return 0;
    }
    uint8_t *frame = Buffer;
    if (Parameters->AddFabricTag != 0) {
        KepDebugPrint(BROX_DEBUG_PACKET, "Enabling FTAG generation\n");
        BroxPutBe32(Buffer, Node->PacketHeaders->FabricTag[0]);
        BroxPutBe32(Buffer + 4, Node->PacketHeaders->FabricTag[1]);
        frame = Buffer + kFabricTagSize;
    } else {
        KepDebugPrint(BROX_DEBUG_PACKET, "DISABLING FTAG generation\n");
    }
    const uint32_t type = BroxPacketTypeOf(Parameters->PacketFormat);
    uint32_t length = 0;
    switch (type) {
    case BROX_PACKET_RAW:
    case BROX_PACKET_802_3_RAW:
    case BROX_PACKET_COMMAND:
    case BROX_PACKET_CUSTOM:
        length = BuildDirect(Node, Parameters, Destination, UserDataLength, UserData, frame, type);
        break;
    case BROX_PACKET_FCOE_128:
    case BROX_PACKET_FCOE_64:
    case BROX_PACKET_FCOE_128_SOF13:
    case BROX_PACKET_FCOE_64_SOF13: length = BuildFcoe(Node, Parameters, Destination, frame, type); break;
    case BROX_PACKET_AH:
    case BROX_PACKET_ESP:
        length = _BroxBuildIpsecTestPacket(Node, Parameters, Destination, UserDataLength, UserData, BROX_PACKET_TCP,
                                           frame);
        break;
    default:
        _BroxBuildHeaderList(Node, Parameters, Destination);
        length = BroxBuildPacketFromHeaders(Node, Parameters, UserData, UserDataLength, frame);
        break;
    }
    if (Parameters->AddFabricTag != 0) {
        length += kFabricTagSize;
        Parameters->PacketSize = length;
    }
    return length;
}

namespace {
constexpr uint16_t kPauseOpcode = 0x0001;
constexpr uint16_t kPfcOpcode = 0x0101;
constexpr uint32_t kPfcClasses = 8;
} // namespace

void _BroxBuildPauseFrame(uint16_t PauseTime, uint8_t *Buffer)
{
    BroxPutBe16(Buffer + 12, BROX_ETHERTYPE_FLOW_CONTROL);
    BroxPutBe16(Buffer + 14, kPauseOpcode);
    BroxPutBe16(Buffer + 16, PauseTime);
}

// Values: the class-enable vector, then the eight classes' pause times.
void _BroxBuildPfcFrame(const uint16_t *Values, uint8_t *Buffer)
{
    BroxPutBe16(Buffer + 12, BROX_ETHERTYPE_FLOW_CONTROL);
    BroxPutBe16(Buffer + 14, kPfcOpcode);
    BroxPutBe16(Buffer + 16, Values != nullptr ? Values[0] : 0);
    for (uint32_t i = 0; i < kPfcClasses; i++) {
        BroxPutBe16(Buffer + 18 + 2 * i, Values != nullptr ? Values[1 + i] : 0);
    }
}

void _BroxBuildBcnFrame(uint8_t *Buffer)
{
    BroxPutBe16(Buffer + 12, BROX_ETHERTYPE_VLAN);
    BroxPutBe16(Buffer + 16, BROX_ETHERTYPE_BCN);
    BroxPutBe16(Buffer + 32, BROX_ETHERTYPE_BCN);
}

uint32_t _BroxBuildFlowControlFrame(const BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Kind,
                                    const uint16_t *Values, uint8_t *Buffer)
{
    if (Node == nullptr || Buffer == nullptr) {
        return 0;
    }
    std::memset(Buffer, 0, BROX_FLOW_CONTROL_FRAME_SIZE);
    WriteAddresses(Node, Destination, Buffer);
    if (Kind == BROX_FLOW_CONTROL_PFC) {
        _BroxBuildPfcFrame(Values, Buffer);
    } else if (Kind == BROX_FLOW_CONTROL_BCN) {
        _BroxBuildBcnFrame(Buffer);
    } else {
        _BroxBuildPauseFrame((Kind == BROX_FLOW_CONTROL_PAUSE && Values != nullptr) ? Values[0] : 0, Buffer);
    }
    return BROX_FLOW_CONTROL_FRAME_SIZE;
}
