// The emitters: each writes one header of the list into the frame at its
// position after checking that it makes sense where it stands (checks that
// a list with RawHeaders set skips), and the walk that calls them from the
// outermost header inwards.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_rpc_i.h"
#include "broxpacket_tagl2_i.h"
#include "kepos_debug.h"

namespace {
constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;
constexpr uint16_t kMinimumVlanId = 1;
constexpr uint16_t kMaximumVlanId = 4094;
constexpr uint16_t kVlanIdMask = 0x0FFF;
constexpr uint16_t kTcpReservedFlags = 0x0FC0;
constexpr uint8_t kAhIpv6Tail[4] = {0x00, 0x01, 0x02, 0x03};

struct EmitContext {
    BROX_ADAPTER_NODE *Node;
    BROX_PACKET_HEADER_LIST *List;
    uint32_t Index;     // the record being emitted
    uint32_t Count;     // headers in the list
    bool Raw;           // RawHeaders
    uint8_t *At;        // where the header goes
    uint32_t Position;  // its offset in the frame
    uint32_t *PacketSize;
    uint32_t LastIpVersion;
};

const BROX_PACKET_HEADER &Record(const EmitContext &C) { return C.List->Headers[C.Index]; }
uint32_t InnerType(const EmitContext &C) { return C.Index > 0 ? C.List->Headers[C.Index - 1].Type : 0; }
uint32_t OuterType(const EmitContext &C)
{
    return C.Index + 1 < C.Count ? C.List->Headers[C.Index + 1].Type : 0;
}
bool IsIp(uint32_t Type) { return Type == BROX_PACKET_IPV4 || Type == BROX_PACKET_IPV6; }
bool VlanIdValid(uint16_t Tag)
{
    const uint16_t id = Tag & kVlanIdMask;
    return id >= kMinimumVlanId && id <= kMaximumVlanId;
}
void Copy(const EmitContext &C, uint32_t Bytes) { std::memcpy(C.At, Record(C).Image, Bytes); }

KEP_STATUS _BroxEmitEthernetHeader(EmitContext &C)
{
    const uint16_t type = BroxGet16(Record(C).Image + BROX_MAC_TYPE);
    if (!C.Raw && type != BROX_ETHERTYPE_IPV4 && type != BROX_ETHERTYPE_IPV6 && type != BROX_ETHERTYPE_PTP &&
        !(type == BROX_ETHERTYPE_TEST && C.Count == 1)) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitSnapHeader(EmitContext &C)
{
    if (!C.Raw && C.Count > 1 && !IsIp(InnerType(C))) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitVlanHeader(EmitContext &C)
{
    const uint8_t *image = Record(C).Image;
    const uint16_t type = BroxGet16(image + BROX_VLAN_TYPE);
    if (!C.Raw && ((type != BROX_ETHERTYPE_IPV4 && type != BROX_ETHERTYPE_IPV6 &&
                    !(type == BROX_ETHERTYPE_TEST && C.Count == 1)) ||
                   !VlanIdValid(BroxGet16(image + BROX_VLAN_TAG)))) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitVlanSnapHeader(EmitContext &C)
{
    const uint8_t *image = Record(C).Image;
    if (!C.Raw) {
        const bool tooLong = BroxGet16(image + BROX_VLAN_TYPE) > BROX_MAX_8023_LENGTH;
        if (!VlanIdValid(BroxGet16(image + BROX_VLAN_TAG))) {
            return tooLong ? kRefused : kFailed;
        }
        if (tooLong) {
            return kRefused;
        }
        if (C.Count > 1 && !IsIp(InnerType(C))) {
            return kFailed;
        }
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitPtpHeader(EmitContext &C)
{
    if (!C.Raw && C.Count <= 1) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmit8023Header(EmitContext &C)
{
    if (!C.Raw && BroxGet16(Record(C).Image + BROX_MAC_TYPE) > BROX_MAX_8023_LENGTH) {
        return kRefused;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

constexpr uint16_t kMaximumLlcLength = 1497;

bool Ipv4ProtocolAllowed(uint8_t Protocol)
{
    switch (Protocol) {
    case BROX_IP_PROTOCOL_ICMP:
    case BROX_IP_PROTOCOL_IPV4:
    case BROX_IP_PROTOCOL_TCP:
    case BROX_IP_PROTOCOL_UDP:
    case BROX_IP_PROTOCOL_IPV6:
    case BROX_IP_PROTOCOL_GRE:
    case BROX_IP_PROTOCOL_ESP:
    case BROX_IP_PROTOCOL_AH:
    case BROX_IP_PROTOCOL_SCTP:
    case BROX_IP_PROTOCOL_EXPERIMENT: return true;
    default: return false;
    }
}

// Writes a header whose option string follows a base of Base bytes: the
// padding of the options as zeros.
void CopyWithOptions(const EmitContext &C, uint32_t Base)
{
    uint32_t padding = 0;
    const uint32_t options = _BroxGetOptionStringLength(Record(C).Image + Base, BROX_PACKET_HEADER_IMAGE_SIZE - Base,
                                                        nullptr, &padding);
    const uint32_t length = Record(C).Length;
    if (options != 0 && padding != 0 && length >= padding) {
        Copy(C, length - padding);
        std::memset(C.At + length - padding, 0, padding);
    } else {
        Copy(C, length);
    }
}

KEP_STATUS _BroxEmitIpv4Header(EmitContext &C)
{
    const BROX_PACKET_HEADER &record = Record(C);
    const uint8_t *image = record.Image;
    if (!C.Raw) {
        const uint16_t first = BroxGet16(image + BROX_IPV4_VERSION_WORD);
        const uint32_t headerLength = ((first >> 8) & 0x0Fu) * 4;
        const uint16_t total = BroxGet16(image + BROX_IPV4_TOTAL_LENGTH);
        const uint8_t protocol = static_cast<uint8_t>(BroxGet16(image + BROX_IPV4_TTL_PROTOCOL));
        const uint32_t options = _BroxGetOptionStringLength(image + BROX_IPV4_BASE_LENGTH,
                                                            BROX_PACKET_HEADER_IMAGE_SIZE - BROX_IPV4_BASE_LENGTH,
                                                            nullptr, nullptr);
        bool ok = total >= BROX_IPV4_BASE_LENGTH && Ipv4ProtocolAllowed(protocol) &&
                  protocol == _BroxGetIpProtocolForInnerHeader(C.Node, C.Index) &&
                  BroxGet16(image + BROX_IPV4_CHECKSUM) == 0;
        if (headerLength == BROX_IPV4_BASE_LENGTH && first != 0x4500) {
            ok = false;
        }
        if (options != 0 && (headerLength <= BROX_IPV4_BASE_LENGTH || total <= BROX_IPV4_BASE_LENGTH ||
                             headerLength != BROX_IPV4_BASE_LENGTH + options)) {
            ok = false;
        }
        if (!ok) {
            return kFailed;
        }
    }
    CopyWithOptions(C, BROX_IPV4_BASE_LENGTH);
    C.LastIpVersion = 4;
    return KEP_SUCCESS;
}

bool Ipv6NextAllowed(uint8_t Next)
{
    switch (Next) {
    case BROX_IP_PROTOCOL_ICMP:
    case BROX_IP_PROTOCOL_IPV4:
    case BROX_IP_PROTOCOL_TCP:
    case BROX_IP_PROTOCOL_UDP:
    case BROX_IP_PROTOCOL_IPV6:
    case BROX_IP_PROTOCOL_NONE:
    case BROX_IP_PROTOCOL_SCTP:
    case BROX_IP_PROTOCOL_EXPERIMENT2: return true;
    default: return _BroxIsIpv6ExtensionHeader(Next);
    }
}

KEP_STATUS _BroxEmitIpv6Header(EmitContext &C)
{
    const BROX_PACKET_HEADER &record = Record(C);
    if (!C.Raw && ((BroxGet32(record.Image + BROX_IPV6_VERSION_WORD) >> 28) != 6 ||
                   !Ipv6NextAllowed(record.Image[BROX_IPV6_NEXT_HEADER]))) {
        return kFailed;
    }
    Copy(C, BROX_IPV6_BASE_LENGTH);
    const BROX_IPV6_FEATURES *ipv6 = BroxFeatures<BROX_IPV6_FEATURES>(&record);
    if (ipv6->ExtensionPresent != 0) {
        std::memcpy(C.At + BROX_IPV6_BASE_LENGTH, ipv6->Extensions, ipv6->ExtensionLength);
    }
    C.LastIpVersion = 6;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitAhHeader(EmitContext &C)
{
    if (C.LastIpVersion != 4 && C.LastIpVersion != 6) {
        return kRefused;
    }
    const uint32_t length = Record(C).Length;
    Copy(C, length);
    if (C.LastIpVersion == 6 && length >= 40) {
        std::memcpy(C.At + 36, kAhIpv6Tail, sizeof(kAhIpv6Tail));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitEspHeader(EmitContext &C)
{
    if (C.LastIpVersion != 4 && C.LastIpVersion != 6) {
        return kRefused;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

// The header outside the list's first header of Type, 0 when there is none.
uint32_t OutsideFirstOf(const BROX_PACKET_HEADER_LIST *List, uint32_t Count, uint32_t Type)
{
    for (uint32_t i = 0; List != nullptr && i < Count; i++) {
        if (List->Headers[i].Type == Type) {
            return i + 1 < Count ? List->Headers[i + 1].Type : 0;
        }
    }
    return 0;
}
uint32_t OutsideFirst(const EmitContext &C, uint32_t Type) { return OutsideFirstOf(C.List, C.Count, Type); }

bool CarriesLayer4(uint32_t Outside)
{
    return Outside == BROX_PACKET_IPV4 || Outside == BROX_PACKET_IPV6 || Outside == BROX_PACKET_AH ||
           Outside == BROX_PACKET_ESP || Outside == BROX_PACKET_CTSL3;
}

constexpr uint8_t kIcmpEchoRequest = 8;
constexpr uint32_t kIcmpChecksum = 2;

KEP_STATUS _BroxEmitTcpHeader(EmitContext &C)
{
    const BROX_PACKET_HEADER &record = Record(C);
    const uint8_t *image = record.Image;
    if (BroxFeatures<BROX_TCP_FEATURES>(&record)->AutoSequence != 0) {
        const uint32_t following = *C.PacketSize - C.Position - record.Length;
        C.List->TcpSequenceNumber = BroxGet32(image + BROX_TCP_SEQUENCE) + following;
    }
    if (!C.Raw) {
        const uint16_t word = BroxGet16(image + BROX_TCP_OFFSET_FLAGS);
        const uint32_t dataOffset = word >> 12;
        const uint32_t options = _BroxGetOptionStringLength(image + BROX_TCP_BASE_LENGTH,
                                                            BROX_PACKET_HEADER_IMAGE_SIZE - BROX_TCP_BASE_LENGTH,
                                                            nullptr, nullptr);
        bool ok = (word & kTcpReservedFlags) == 0 &&
                  (word & (BROX_TCP_FLAG_SYN | BROX_TCP_FLAG_FIN)) != (BROX_TCP_FLAG_SYN | BROX_TCP_FLAG_FIN) &&
                  BroxGet16(image + BROX_TCP_CHECKSUM) == 0;
        if (C.Count > 1 && !CarriesLayer4(OutsideFirst(C, BROX_PACKET_TCP))) {
            ok = false;
        }
        if (options == 0 ? dataOffset > 5 : dataOffset * 4 != BROX_TCP_BASE_LENGTH + options) {
            ok = false;
        }
        if (!ok) {
            return kFailed;
        }
    }
    CopyWithOptions(C, BROX_TCP_BASE_LENGTH);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitUdpHeader(EmitContext &C)
{
    if (!C.Raw && ((C.Count > 1 && !CarriesLayer4(OutsideFirst(C, BROX_PACKET_UDP))) ||
                   BroxGet16(Record(C).Image + BROX_UDP_CHECKSUM) != 0)) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitSctpHeader(EmitContext &C)
{
    BROX_PACKET_HEADER &record = C.List->Headers[C.Index];
    BROX_SCTP_FEATURES *sctp = BroxFeatures<BROX_SCTP_FEATURES>(&record);
    KEP_STATUS status = KEP_SUCCESS;
    if (!C.Raw && C.Count > 1) {
        const uint32_t outside = OuterType(C);
        if (C.Index > 6 || outside < BROX_PACKET_IPV4 || outside > BROX_PACKET_ESP) {
            status = kFailed;
        }
    }
    if (status == KEP_SUCCESS) {
        std::memcpy(C.At, record.Image, BROX_SCTP_COMMON_LENGTH);
        std::memcpy(C.At + BROX_SCTP_COMMON_LENGTH, sctp->Chunks, sctp->TotalChunkLength);
    }
    *C.PacketSize = C.Position + BROX_SCTP_COMMON_LENGTH + sctp->TotalChunkLength;
    // The chunks go out once: the next packet needs new ones.
    std::memset(sctp->Chunks, 0, sctp->TotalChunkLength);
    sctp->TotalChunkLength = 0;
    return status;
}

KEP_STATUS _BroxEmitNvgreHeader(EmitContext &C)
{
    const uint8_t *image = Record(C).Image;
    if (!C.Raw && BroxGet16(image) != 0x2000 && BroxGet16(image + 2) != BROX_NVGRE_PROTOCOL) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitVxlanHeader(EmitContext &C)
{
    if (!C.Raw && Record(C).Image[0] != 0x08) {
        return kFailed;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS EmitRpc(EmitContext &C)
{
    return _BroxEmitRpcHeader(&Record(C), C.At, OuterType(C) == BROX_PACKET_TCP, C.Raw);
}

KEP_STATUS _BroxEmitCtsL3Header(EmitContext &C)
{
    if (C.LastIpVersion != 4 && C.LastIpVersion != 6) {
        return BROX_STATUS_HEADER_TYPE_INVALID;
    }
    Copy(C, Record(C).Length);
    return KEP_SUCCESS;
}

KEP_STATUS EmitSia(EmitContext &C) { return _BroxEmitSiaHeader(C.Node, &Record(C), C.At); }
KEP_STATUS EmitCtsL2(EmitContext &C) { return _BroxEmitCtsL2Header(&Record(C), C.At); }

using Emitter = KEP_STATUS (*)(EmitContext &C);

Emitter EmitterOf(uint32_t Type)
{
    switch (Type) {
    case BROX_PACKET_ETHERNET: return _BroxEmitEthernetHeader;
    case BROX_PACKET_SNAP: return _BroxEmitSnapHeader;
    case BROX_PACKET_VLAN: return _BroxEmitVlanHeader;
    case BROX_PACKET_VLAN_SNAP: return _BroxEmitVlanSnapHeader;
    case BROX_PACKET_PTP: return _BroxEmitPtpHeader;
    case BROX_PACKET_802_3: return _BroxEmit8023Header;
    case BROX_PACKET_IPV4: return _BroxEmitIpv4Header;
    case BROX_PACKET_IPV6: return _BroxEmitIpv6Header;
    case BROX_PACKET_AH: return _BroxEmitAhHeader;
    case BROX_PACKET_ESP: return _BroxEmitEspHeader;
    case BROX_PACKET_TCP: return _BroxEmitTcpHeader;
    case BROX_PACKET_UDP: return _BroxEmitUdpHeader;
    case BROX_PACKET_SCTP: return _BroxEmitSctpHeader;
    case BROX_PACKET_RPC_CALL:
    case BROX_PACKET_RPC_REPLY: return EmitRpc;
    case BROX_PACKET_SIA: return EmitSia;
    case BROX_PACKET_CTSL2: return EmitCtsL2;
    case BROX_PACKET_CTSL3: return _BroxEmitCtsL3Header;
    case BROX_PACKET_NVGRE: return _BroxEmitNvgreHeader;
    case BROX_PACKET_VXLAN: return _BroxEmitVxlanHeader;
    default: return nullptr;
    }
}
} // namespace

KEP_STATUS _BroxEmitLlcHeader(const BROX_PACKET_HEADER *Record, uint8_t *Buffer, uint32_t Position, bool Raw)
{
    if (Record == nullptr || Buffer == nullptr) {
        return kRefused;
    }
    if (!Raw && BroxGet16(Record->Image + BROX_MAC_TYPE) > kMaximumLlcLength) {
        return kRefused;
    }
    std::memcpy(Buffer + Position, Record->Image, Record->Length);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitIcmpHeader(BROX_ADAPTER_NODE *Node, const BROX_PACKET_HEADER *Record, uint8_t *Buffer,
                               uint32_t Position, bool Raw)
{
    if (Record == nullptr || Buffer == nullptr) {
        return kRefused;
    }
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    const uint8_t *image = Record->Image;
    if (!Raw && (OutsideFirstOf(list, _BroxGetPacketHeaderCount(list), BROX_PACKET_ICMP) != BROX_PACKET_IPV4 ||
                 image[0] != kIcmpEchoRequest || image[1] != 0 || BroxGet16(image + kIcmpChecksum) != 0)) {
        return kFailed;
    }
    std::memcpy(Buffer + Position, image, Record->Length);
    return KEP_SUCCESS;
}

uint32_t _BroxEmitPacketHeaders(BROX_ADAPTER_NODE *Node, uint8_t *Buffer, uint32_t *PacketSize)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Buffer == nullptr || PacketSize == nullptr) {
        return 0;
    }
    EmitContext context{Node, list, 0, _BroxGetPacketHeaderCount(list), list->RawHeaders != 0, Buffer, 0,
                        PacketSize, 0};
    for (uint32_t i = context.Count; i > 0; i--) {
        context.Index = i - 1;
        context.At = Buffer + context.Position;
        const Emitter emitter = EmitterOf(list->Headers[context.Index].Type);
        if (emitter == nullptr) {
            break;
        }
        const KEP_STATUS status = emitter(context);
        if (status != KEP_SUCCESS) {
            if (list->Headers[context.Index].Type == BROX_PACKET_SCTP) {
                KepDebugPrint(BROX_DEBUG_PACKET, "Sctp packet header build error\n");
            }
            break;
        }
        context.Position += list->Headers[context.Index].Length;
    }
    return context.Position;
}
