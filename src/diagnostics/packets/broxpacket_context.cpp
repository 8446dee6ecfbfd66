// The packet context handed to the access layer after a build: where the
// MAC, IP and layer-4 headers lie, so that the adapter can offload
// checksums and segmentation.
#include "broxpacket_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"

namespace {
constexpr uint16_t kContextConstant = 10;
constexpr uint16_t kTcpChecksumField = 16;
constexpr KEP_STATUS kWalkEnded = KEP_INVALID_PARAMETER;
} // namespace

KEP_STATUS _BroxUpdatePacketContext(BROX_ADAPTER_NODE *Node, KEP_PACKET_CONTEXT *Context, uint32_t PacketSize,
                                    uint32_t Count)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Context == nullptr || Count > BROX_PACKET_HEADERS_PER_LIST) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t running = 0;
    uint32_t sum = 0;
    auto grow = [&](uint32_t Length, bool Offset) {
        sum += Length;
        if (Offset) {
            running += Length;
        }
    };
    for (uint32_t i = Count; i > 0; i--) {
        const BROX_PACKET_HEADER *record = &list->Headers[i - 1];
        const uint16_t length = static_cast<uint16_t>(record->Length);
        const bool inTunnel = (Context->Flags & (KEP_PACKET_CONTEXT_NVGRE | KEP_PACKET_CONTEXT_VXLAN)) != 0;
        switch (record->Type) {
        case BROX_PACKET_ETHERNET:
            Context->Flags |= KEP_PACKET_CONTEXT_ETHERNET;
            Context->MacHeaderLength = length;
            grow(length, true);
            break;
        case BROX_PACKET_SNAP:
        case BROX_PACKET_VLAN_SNAP:
            Context->SnapMark = 1;
            Context->MacHeaderLength = length;
            grow(length, true);
            break;
        case BROX_PACKET_VLAN:
        case BROX_PACKET_802_3:
        case BROX_PACKET_LLC:
            Context->MacHeaderLength = length;
            grow(length, true);
            if (inTunnel) {
                Context->TunnelLength = static_cast<uint8_t>(Context->TunnelLength + length);
            }
            break;
        case BROX_PACKET_IPV4:
            if (Context->IpHeaderLength == 0) {
                Context->OuterIpv4HeaderLength = static_cast<uint8_t>(length);
            }
            Context->IpHeaderLength = length;
            Context->IpVersionMark = 1;
            Context->Flags |= length > BROX_IPV4_BASE_LENGTH ? KEP_PACKET_CONTEXT_IPV4_OPTIONS : KEP_PACKET_CONTEXT_IPV4;
            grow(length, true);
            break;
        case BROX_PACKET_IPV6:
            Context->Flags |= KEP_PACKET_CONTEXT_IPV6;
            Context->IpHeaderLength = length;
            Context->IpVersionMark = 0;
            grow(length, true);
            break;
        case BROX_PACKET_AH:
        case BROX_PACKET_ESP:
        case BROX_PACKET_PTP:
            Context->IpHeaderLength = static_cast<uint16_t>(Context->IpHeaderLength + length);
            grow(length, true);
            break;
        case BROX_PACKET_TCP:
            Context->Flags |= KEP_PACKET_CONTEXT_TCP;
            Context->L4Kind = KEP_PACKET_CONTEXT_L4_TCP;
            Context->L4HeaderLength = length;
            Context->L4Offset = static_cast<uint16_t>(running);
            Context->TcpChecksumOffset = static_cast<uint16_t>(running + kTcpChecksumField);
            Context->MaximumSegmentSize = BroxFeatures<BROX_TCP_FEATURES>(record)->Mss;
            grow(length, false);
            break;
        case BROX_PACKET_UDP:
            Context->Flags |= KEP_PACKET_CONTEXT_UDP;
            Context->L4Kind = KEP_PACKET_CONTEXT_L4_UDP;
            Context->L4HeaderLength = length;
            break;
        case BROX_PACKET_SCTP:
        case BROX_PACKET_IPV4_SCTP:
        case BROX_PACKET_CTSL2_SCTP:
        case BROX_PACKET_SIA_SCTP:
            Context->Flags |= KEP_PACKET_CONTEXT_SCTP;
            Context->L4Kind = KEP_PACKET_CONTEXT_L4_SCTP;
            Context->L4HeaderLength = length;
            break;
        case BROX_PACKET_SIA:
        case BROX_PACKET_CTSL2:
            Context->Flags |= record->Type == BROX_PACKET_SIA ? KEP_PACKET_CONTEXT_SIA : KEP_PACKET_CONTEXT_CTSL2;
            Context->MacHeaderLength = length;
            grow(length, true);
            break;
        case BROX_PACKET_CTSL3:
            Context->Flags |= KEP_PACKET_CONTEXT_CTSL3;
            grow(length, true);
            break;
        case BROX_PACKET_NVGRE:
            Context->Flags |= KEP_PACKET_CONTEXT_NVGRE;
            Context->TunnelLength = static_cast<uint8_t>(Context->TunnelLength + length);
            break;
        case BROX_PACKET_VXLAN:
            if (i == Count) {
                return kWalkEnded;
            }
            Context->Flags |= KEP_PACKET_CONTEXT_VXLAN;
            Context->TunnelLength =
                static_cast<uint8_t>(Context->TunnelLength + length + list->Headers[i].Length);
            break;
        default: return BROX_STATUS_HEADER_TYPE_INVALID;
        }
    }
    if (PacketSize < sum) {
        return BROX_STATUS_HEADER_TYPE_INVALID;
    }
    Context->PayloadLength = static_cast<uint16_t>(PacketSize - sum);
    Context->Constant = kContextConstant;
    return KepUpdatePacketContextInfo(Node->AdapterHandle, reinterpret_cast<char *>(Context));
}

void _BroxAddTrailerToPacket(BROX_ADAPTER_NODE *Node, uint8_t *Frame, uint32_t IpGrowth, uint32_t Trailer)
{
    constexpr uint32_t kIpv4TotalLengthAt = 14 + BROX_IPV4_TOTAL_LENGTH;  // behind an Ethernet II header
    KEP_PACKET_CONTEXT context{};
    if (KepGetPacketContextInfo(Node->AdapterHandle, reinterpret_cast<uint8_t *>(&context)) == KEP_SUCCESS) {
        context.IpHeaderLength = static_cast<uint16_t>(context.IpHeaderLength + IpGrowth);
        context.TrailerLength = static_cast<uint8_t>(Trailer);
        (void)KepUpdatePacketContextInfo(Node->AdapterHandle, reinterpret_cast<char *>(&context));
    }
    BroxPutBe16(Frame + kIpv4TotalLengthAt, static_cast<uint16_t>(BroxGetBe16(Frame + kIpv4TotalLengthAt) + Trailer));
}
