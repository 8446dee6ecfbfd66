// The header list's operations: clearing, counting and extending it, the
// lookups that make a header agree with the header inside it, and the two
// length rules.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_rpc_i.h"
#include "kepoffload.h"

KEP_STATUS BroxClearPacketHeaders(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->PacketHeaders != nullptr) {
        std::memset(Node->PacketHeaders->Headers, 0, sizeof(Node->PacketHeaders->Headers));
    }
    return KEP_SUCCESS;
}

uint32_t _BroxGetPacketHeaderCount(const BROX_PACKET_HEADER_LIST *List)
{
    if (List == nullptr) {
        return 0;
    }
    uint32_t count = 0;
    while (count < BROX_PACKET_HEADERS_PER_LIST && List->Headers[count].Type != 0) {
        count++;
    }
    return count;
}

BROX_PACKET_HEADER *BroxAddPacketHeader(BROX_ADAPTER_NODE *Node, uint32_t Type)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr) {
        return nullptr;
    }
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    if (count >= BROX_PACKET_HEADERS_PER_LIST) {
        return nullptr;
    }
    BROX_PACKET_HEADER *record = &list->Headers[count];
    // Neither the LLC header nor the ICMP header is offered here.
    if (Type != BROX_PACKET_LLC && Type != BROX_PACKET_ICMP) {
        (void)_BroxBuildDefaultHeader(Node, record, Type, count);
    }
    return record;
}

bool _BroxHasSctpHeader(const BROX_PACKET_HEADER_LIST *List)
{
    const uint32_t count = _BroxGetPacketHeaderCount(List);
    for (uint32_t i = 0; i < count; i++) {
        if (List->Headers[i].Type == BROX_PACKET_SCTP) {
            return true;
        }
    }
    return false;
}

bool _BroxFindTunnelHeader(const BROX_PACKET_HEADER_LIST *List, uint32_t Count, uint32_t *Type)
{
    if (List == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < Count && i < BROX_PACKET_HEADERS_PER_LIST; i++) {
        const uint32_t type = List->Headers[i].Type;
        if (type == BROX_PACKET_NVGRE || type == BROX_PACKET_VXLAN) {
            if (Type != nullptr) {
                *Type = type;
            }
            return true;
        }
    }
    return false;
}

uint32_t _BroxHasEspHeader(const BROX_PACKET_HEADER_LIST *List, uint32_t Count)
{
    if (List == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < Count && i < BROX_PACKET_HEADERS_PER_LIST; i++) {
        if (List->Headers[i].Type == BROX_PACKET_ESP) {
            return 1;
        }
    }
    return 0;
}

uint32_t _BroxGetTagHeaderLength(const BROX_ADAPTER_NODE *Node, uint32_t Kinds)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t type = list->Headers[i].Type;
        if (((Kinds & BROX_TAG_KIND_CTSL2) != 0 && type == BROX_PACKET_CTSL2) ||
            ((Kinds & BROX_TAG_KIND_CTSL3) != 0 && type == BROX_PACKET_CTSL3) ||
            ((Kinds & BROX_TAG_KIND_SIA) != 0 && type == BROX_PACKET_SIA)) {
            return list->Headers[i].Length;
        }
    }
    return 0;
}

uint32_t _BroxGetOptionStringLength(const uint8_t *Options, uint32_t Room, uint32_t *Unpadded, uint32_t *Padding)
{
    uint32_t length = 0;
    while (length < Room && Options[length] != 0) {
        length++;
    }
    uint32_t unpadded = length == 0 ? 0 : length + 1;
    uint32_t padding = (4 - unpadded % 4) % 4;
    if (Unpadded != nullptr) {
        *Unpadded = unpadded;
    }
    if (Padding != nullptr) {
        *Padding = padding;
    }
    return unpadded + padding;
}

namespace {
// The inner header of record Index, 0 when there is none.
uint32_t InnerType(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    if (Index < 1 || Index > 7) {
        return 0;
    }
    return BroxRecordType(Node, Index - 1);
}

uint8_t IpProtocolOf(uint32_t Inner)
{
    switch (Inner) {
    case BROX_PACKET_IPV4: return BROX_IP_PROTOCOL_IPV4;
    case BROX_PACKET_IPV6: return BROX_IP_PROTOCOL_IPV6;
    case BROX_PACKET_AH: return BROX_IP_PROTOCOL_AH;
    case BROX_PACKET_ESP: return BROX_IP_PROTOCOL_ESP;
    case BROX_PACKET_ICMP: return BROX_IP_PROTOCOL_ICMP;
    case BROX_PACKET_TCP: return BROX_IP_PROTOCOL_TCP;
    case BROX_PACKET_UDP: return BROX_IP_PROTOCOL_UDP;
    case BROX_PACKET_SCTP: return BROX_IP_PROTOCOL_SCTP;
    case BROX_PACKET_CTSL3: return BROX_IP_PROTOCOL_ESP;
    case BROX_PACKET_NVGRE: return BROX_IP_PROTOCOL_GRE;
    default: return 0;
    }
}

constexpr uint32_t kOptionRoomIpv4 = BROX_PACKET_HEADER_IMAGE_SIZE - BROX_IPV4_BASE_LENGTH;
constexpr uint32_t kOptionRoomTcp = BROX_PACKET_HEADER_IMAGE_SIZE - BROX_TCP_BASE_LENGTH;
} // namespace

uint16_t _BroxGetEtherTypeForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    switch (InnerType(Node, Index)) {
    case BROX_PACKET_PTP: return BROX_ETHERTYPE_PTP;
    case BROX_PACKET_IPV4: return BROX_ETHERTYPE_IPV4;
    case BROX_PACKET_IPV6: return BROX_ETHERTYPE_IPV6;
    default: return BROX_ETHERTYPE_TEST;
    }
}

uint8_t _BroxGetIpProtocolForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    // This lookup also serves the eighth record.
    const uint32_t inner = (Index >= 1 && Index <= 8) ? BroxRecordType(Node, Index - 1) : 0;
    const uint8_t protocol = IpProtocolOf(inner);
    return protocol != 0 ? protocol : BROX_IP_PROTOCOL_EXPERIMENT;
}

uint16_t _BroxGetTagNextTypeForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    switch (InnerType(Node, Index)) {
    case BROX_PACKET_IPV4: return BROX_ETHERTYPE_IPV4;
    case BROX_PACKET_IPV6: return BROX_ETHERTYPE_IPV6;
    case BROX_PACKET_TCP: return BROX_IP_PROTOCOL_TCP;
    case BROX_PACKET_UDP: return BROX_IP_PROTOCOL_UDP;
    default: return 0;
    }
}

uint8_t _BroxGetIpv6NextHeaderForInnerHeader(const BROX_ADAPTER_NODE *Node, uint32_t Index)
{
    const uint32_t inner = InnerType(Node, Index);
    if (inner == 0) {
        return BROX_IP_PROTOCOL_NONE;
    }
    if (inner != BROX_PACKET_NVGRE) {
        const uint8_t protocol = IpProtocolOf(inner);
        if (protocol != 0) {
            return protocol;
        }
    }
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    const uint8_t held = list->Headers[Index].Image[BROX_IPV6_NEXT_HEADER];
    return _BroxIsIpv6ExtensionHeader(held) ? held : BROX_IP_PROTOCOL_EXPERIMENT2;
}

namespace {
// Fixed lengths of the standard-length rule; 0 where the rule is not fixed.
uint32_t FixedLength(uint32_t Type)
{
    switch (Type) {
    case BROX_PACKET_802_3_RAW:
    case BROX_PACKET_ETHERNET:
    case BROX_PACKET_802_3: return 14;
    case BROX_PACKET_SNAP: return 22;
    case BROX_PACKET_FCOE_128:
    case BROX_PACKET_FCOE_128_SOF13: return 128;
    case BROX_PACKET_FCOE_64:
    case BROX_PACKET_FCOE_64_SOF13: return 64;
    case BROX_PACKET_VLAN: return 18;
    case BROX_PACKET_VLAN_SNAP: return 26;
    case BROX_PACKET_PTP: return 34;
    case BROX_PACKET_ESP: return 16;
    case BROX_PACKET_UDP:
    case BROX_PACKET_NVGRE:
    case BROX_PACKET_VXLAN: return 8;
    default: return 0;
    }
}

bool RpcOverTcp(const BROX_PACKET_HEADER_LIST *List, uint32_t Index)
{
    return Index + 1 < BROX_PACKET_HEADERS_PER_LIST && List->Headers[Index + 1].Type == BROX_PACKET_TCP;
}

bool OptionsCounted(const BROX_ADAPTER_NODE *Node)
{
    return (KepGetOffloadMode(Node->AdapterHandle) & BROX_OFFLOAD_NO_OPTIONS) == 0;
}
} // namespace

KEP_STATUS _BroxSetStandardHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t *Total)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Total == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    for (uint32_t i = 0; i < count; i++) {
        BROX_PACKET_HEADER *record = &list->Headers[i];
        const uint32_t type = record->Type;
        const uint32_t fixed = FixedLength(type);
        if (fixed != 0) {
            record->Length = fixed;
        } else if (type == BROX_PACKET_IPV4) {
            record->Length = BROX_IPV4_BASE_LENGTH;
            if (OptionsCounted(Node)) {
                record->Length += _BroxGetOptionStringLength(record->Image + BROX_IPV4_BASE_LENGTH,
                                                             kOptionRoomIpv4, nullptr, nullptr);
            }
        } else if (type == BROX_PACKET_TCP) {
            record->Length = BROX_TCP_BASE_LENGTH + _BroxGetOptionStringLength(record->Image + BROX_TCP_BASE_LENGTH,
                                                                               kOptionRoomTcp, nullptr, nullptr);
        } else if (type == BROX_PACKET_IPV6) {
            const BROX_IPV6_FEATURES *ipv6 = BroxFeatures<BROX_IPV6_FEATURES>(record);
            record->Length = BROX_IPV6_BASE_LENGTH;
            if (ipv6->ExtensionPresent != 0 && OptionsCounted(Node)) {
                record->Length += ipv6->ExtensionLength;
            }
        } else if (type == BROX_PACKET_AH) {
            const bool ipv4Outside = i < 7 && list->Headers[i + 1].Type == BROX_PACKET_IPV4;
            record->Length = ipv4Outside ? 36 : 40;
        } else if (type == BROX_PACKET_SCTP) {
            record->Length = BROX_SCTP_COMMON_LENGTH + BroxFeatures<BROX_SCTP_FEATURES>(record)->TotalChunkLength;
        } else if (type == BROX_PACKET_RPC_CALL || type == BROX_PACKET_RPC_REPLY) {
            record->Length = _BroxGetRpcHeaderLength(record, type, RpcOverTcp(list, i));
        } else if (type == BROX_PACKET_SIA || type == BROX_PACKET_CTSL2 || type == BROX_PACKET_CTSL3) {
            // The length its builder stored.
        } else {
            *Total += record->Length;
            return type == BROX_PACKET_LLC ? KEP_STATUS_NOT_IMPLEMENTED : BROX_STATUS_HEADER_TYPE_INVALID;
        }
        *Total += record->Length;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSumHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t *Total)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Total == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    for (uint32_t i = 0; i < count; i++) {
        const BROX_PACKET_HEADER *record = &list->Headers[i];
        switch (record->Type) {
        case BROX_PACKET_ETHERNET:
        case BROX_PACKET_SNAP:
        case BROX_PACKET_VLAN:
        case BROX_PACKET_VLAN_SNAP:
        case BROX_PACKET_PTP:
        case BROX_PACKET_802_3:
        case BROX_PACKET_IPV4:
        case BROX_PACKET_IPV6:
        case BROX_PACKET_AH:
        case BROX_PACKET_TCP:
        case BROX_PACKET_UDP:
        case BROX_PACKET_SIA:
        case BROX_PACKET_CTSL2:
        case BROX_PACKET_CTSL3:
        case BROX_PACKET_NVGRE:
        case BROX_PACKET_VXLAN: *Total += record->Length; break;
        case BROX_PACKET_FCOE_64:
        case BROX_PACKET_FCOE_64_SOF13: *Total += 64; break;
        case BROX_PACKET_ESP: *Total += record->Length + 6; break;
        case BROX_PACKET_FCOE_128:
        case BROX_PACKET_FCOE_128_SOF13: *Total = 128; break;
        case BROX_PACKET_SCTP:
            *Total = BROX_SCTP_COMMON_LENGTH + BroxFeatures<BROX_SCTP_FEATURES>(record)->TotalChunkLength;
            break;
        case BROX_PACKET_RPC_CALL:
        case BROX_PACKET_RPC_REPLY: *Total += _BroxGetRpcHeaderLength(record, record->Type, RpcOverTcp(list, i)); break;
        default: status = BROX_STATUS_HEADER_TYPE_INVALID; break;
        }
    }
    return status;
}

uint32_t _BroxGetDefaultPacketLength(const BROX_ADAPTER_NODE *Node, uint32_t PacketType)
{
    BROX_PACKET_HEADER_LIST *list = Node != nullptr ? Node->PacketHeaders : nullptr;
    if (_BroxGetPacketHeaderCount(list) != 0) {
        uint32_t total = 0;
        (void)_BroxSumHeaderLengths(const_cast<BROX_ADAPTER_NODE *>(Node), &total);
        return total;
    }
    const uint32_t first = list != nullptr ? list->Headers[0].Length : 0;
    switch (PacketType) {
    case BROX_PACKET_802_3_RAW:
    case BROX_PACKET_ETHERNET:
    case BROX_PACKET_802_3: return 14;
    case BROX_PACKET_COMMAND: return 48;
    case BROX_PACKET_SNAP: return 22;
    case BROX_PACKET_IPV6_TCP: return 74;
    case BROX_PACKET_IPV4_TCP:
    case BROX_PACKET_IPV6:
    case BROX_PACKET_TCP: return 54;
    case BROX_PACKET_SNAP_IPV4_TCP:
    case BROX_PACKET_IPV4_SCTP:
    case BROX_PACKET_IPV6_UDP:
    case BROX_PACKET_SCTP: return 62;
    case BROX_PACKET_IPV4_UDP:
    case BROX_PACKET_UDP: return 42;
    case BROX_PACKET_SNAP_IPV4_UDP: return 50;
    case BROX_PACKET_FCOE_128:
    case BROX_PACKET_FCOE_128_SOF13: return 128;
    case BROX_PACKET_FCOE_64:
    case BROX_PACKET_FCOE_64_SOF13: return 64;
    case BROX_PACKET_NVGRE_TCP:
    case BROX_PACKET_VXLAN_SCTP: return 104;
    case BROX_PACKET_NVGRE_UDP: return 92;
    case BROX_PACKET_NVGRE_SCTP: return 96;
    case BROX_PACKET_VXLAN_TCP: return 112;
    case BROX_PACKET_VXLAN_UDP: return 100;
    case BROX_PACKET_CTSL2_TCP:
    case BROX_PACKET_SIA_TCP: return first + 40;
    case BROX_PACKET_CTSL3_TCP: return first + 54;
    case BROX_PACKET_VLAN: return 18;
    case BROX_PACKET_VLAN_SNAP: return 26;
    case BROX_PACKET_CTSL2_UDP:
    case BROX_PACKET_SIA_UDP: return first + 28;
    case BROX_PACKET_CTSL3_UDP: return first + 42;
    default: return 0;
    }
}
