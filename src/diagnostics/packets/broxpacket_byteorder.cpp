// Conversion of built headers between host and network order, one header
// kind at a time, and of a whole packet from its header list.
#include "broxpacket_ctsl3_i.h"
#include "broxpacket_i.h"
#include "broxpacket_rpc_i.h"

namespace {
void Swap16s(uint8_t *At, std::initializer_list<uint32_t> Offsets)
{
    for (uint32_t offset : Offsets) {
        BroxSwap16(At + offset);
    }
}
void Swap32s(uint8_t *At, std::initializer_list<uint32_t> Offsets)
{
    for (uint32_t offset : Offsets) {
        BroxSwap32(At + offset);
    }
}

constexpr uint32_t kChunkHeader = 4;

// The chunks behind an SCTP common header; each chunk's length is read in
// host order, before the swap towards the network and after it on the way
// back.
void ConvertChunks(const BROX_PACKET_HEADER *Record, uint8_t *Chunks, bool ToNetwork)
{
    const uint32_t area = Record->Length > BROX_SCTP_COMMON_LENGTH ? Record->Length - BROX_SCTP_COMMON_LENGTH : 0;
    const uint32_t count = BroxFeatures<BROX_SCTP_FEATURES>(Record)->ChunkCount;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count && offset + kChunkHeader <= area; i++) {
        uint8_t *chunk = Chunks + offset;
        uint32_t length = BroxGet16(chunk + 2);
        _BroxSwapSctpChunk(chunk, chunk[0]);
        if (!ToNetwork) {
            length = BroxGet16(chunk + 2);
        }
        const uint32_t step = (length + 3) & ~3u;
        if (step < kChunkHeader) {
            break;
        }
        offset += step;
    }
}
} // namespace

void _BroxConvertEthernetHeader(uint8_t *At) { Swap16s(At, {12}); }
void _BroxConvertSnapHeader(uint8_t *At) { Swap16s(At, {12, 20}); }
void _BroxConvertVlanHeader(uint8_t *At) { Swap16s(At, {12, 14, 16}); }
void _BroxConvertVlanSnapHeader(uint8_t *At) { Swap16s(At, {12, 14, 16, 24}); }
void _BroxConvertPtpHeader(uint8_t *At) { Swap16s(At, {2, 6, 28}); }
void _BroxConvertIpv4Header(uint8_t *At)
{
    Swap16s(At, {0, 2, 4, 6, 8, 10});
    Swap32s(At, {12, 16});
}
void _BroxConvertIpv6Header(uint8_t *At)
{
    Swap32s(At, {0});
    Swap16s(At, {4});
    for (uint32_t offset = 8; offset < 40; offset += 2) {
        BroxSwap16(At + offset);
    }
}
void _BroxConvertAhHeader(uint8_t *At)
{
    Swap16s(At, {2});
    Swap32s(At, {4, 8});
    BroxSwap64(At + 12);
    Swap32s(At, {20, 24, 28, 32});
}
void _BroxConvertEspHeader(uint8_t *At)
{
    Swap32s(At, {0, 4});
    BroxSwap64(At + 8);
}
void _BroxConvertIcmpHeader(uint8_t *At) { Swap16s(At, {2, 4, 6}); }
void _BroxConvertTcpHeader(uint8_t *At)
{
    Swap16s(At, {0, 2});
    Swap32s(At, {4, 8});
    Swap16s(At, {12, 14, 16, 18});
}
void _BroxConvertUdpHeader(uint8_t *At) { Swap16s(At, {0, 2, 4, 6}); }
void _BroxConvertSctpHeader(uint8_t *At)
{
    Swap16s(At, {0, 2});
    Swap32s(At, {4, 8});
}
void _BroxConvertCommandPacketHeader(uint8_t *At)
{
    Swap16s(At, {12});
    Swap32s(At, {36, 40});
}
// The FCoE frame's header fields. The CRC area at 120 is left alone: with
// payload it is no longer there, and the builder writes the CRC itself.
void _BroxConvertFcoeFrameHeader(uint8_t *At)
{
    Swap16s(At, {12, 14, 16, 18, 20, 28, 46, 48, 50});
    Swap32s(At, {24, 32, 36, 40, 52});
}
void _BroxConvertNvgreHeader(uint8_t *At) { Swap16s(At, {0, 2}); }

namespace {
bool ConvertHeader(const BROX_PACKET_HEADER *Record, uint8_t *At, bool ToNetwork, bool OverTcp)
{
    switch (Record->Type) {
    case BROX_PACKET_RPC_CALL:
    case BROX_PACKET_RPC_REPLY: _BroxConvertRpcHeader(Record->Type, At, OverTcp, ToNetwork); return true;
    case BROX_PACKET_802_3_RAW:
    case BROX_PACKET_ETHERNET:
    case BROX_PACKET_802_3:
    case BROX_PACKET_LLC: _BroxConvertEthernetHeader(At); return true;
    case BROX_PACKET_SNAP: _BroxConvertSnapHeader(At); return true;
    case BROX_PACKET_VLAN: _BroxConvertVlanHeader(At); return true;
    case BROX_PACKET_VLAN_SNAP: _BroxConvertVlanSnapHeader(At); return true;
    case BROX_PACKET_PTP: _BroxConvertPtpHeader(At); return true;
    case BROX_PACKET_IPV4: _BroxConvertIpv4Header(At); return true;
    case BROX_PACKET_IPV6: _BroxConvertIpv6Header(At); return true;
    case BROX_PACKET_AH: _BroxConvertAhHeader(At); return true;
    case BROX_PACKET_ESP: _BroxConvertEspHeader(At); return true;
    case BROX_PACKET_ICMP: _BroxConvertIcmpHeader(At); return true;
    case BROX_PACKET_TCP: _BroxConvertTcpHeader(At); return true;
    case BROX_PACKET_UDP: _BroxConvertUdpHeader(At); return true;
    case BROX_PACKET_SCTP:
        _BroxConvertSctpHeader(At);
        ConvertChunks(Record, At + BROX_SCTP_COMMON_LENGTH, ToNetwork);
        return true;
    case BROX_PACKET_FCOE_128:
    case BROX_PACKET_FCOE_64:
    case BROX_PACKET_FCOE_128_SOF13:
    case BROX_PACKET_FCOE_64_SOF13: _BroxConvertFcoeFrameHeader(At); return true;
    case BROX_PACKET_CTSL3: _BroxConvertCtsL3Header(Record, At); return true;
    case BROX_PACKET_NVGRE: _BroxConvertNvgreHeader(At); return true;
    case BROX_PACKET_VXLAN: return true;
    default: return false;
    }
}
} // namespace

bool _BroxConvertHeaderByType(const BROX_PACKET_HEADER *Record, uint8_t *At)
{
    return ConvertHeader(Record, At, true, false);
}

void _BroxConvertRecordsDirected(const BROX_ADAPTER_NODE *Node, uint32_t First, uint32_t End, uint8_t *Buffer,
                                 bool ToNetwork)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || End > BROX_PACKET_HEADERS_PER_LIST) {
        return;
    }
    uint32_t position = 0;
    for (uint32_t i = End; i > First; i--) {
        const BROX_PACKET_HEADER *record = &list->Headers[i - 1];
        const bool overTcp = i < BROX_PACKET_HEADERS_PER_LIST && list->Headers[i].Type == BROX_PACKET_TCP;
        (void)ConvertHeader(record, Buffer + position, ToNetwork, overTcp);
        position += record->Length;
    }
}

void _BroxConvertRecords(const BROX_ADAPTER_NODE *Node, uint32_t First, uint32_t End, uint8_t *Buffer)
{
    _BroxConvertRecordsDirected(Node, First, End, Buffer, true);
}

KEP_STATUS _BroxConvertPacketByteOrder(const BROX_ADAPTER_NODE *Node, uint32_t Count, uint8_t *Buffer)
{
    if (Node == nullptr || Buffer == nullptr || Count < 1 || Count > BROX_PACKET_HEADERS_PER_LIST) {
        return KEP_INVALID_PARAMETER;
    }
    _BroxConvertRecordsDirected(Node, 0, Count, Buffer, true);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxConvertPacketByteOrderBack(const BROX_ADAPTER_NODE *Node, uint32_t Count, uint8_t *Buffer)
{
    if (Node == nullptr || Buffer == nullptr || Count < 1 || Count > BROX_PACKET_HEADERS_PER_LIST) {
        return KEP_INVALID_PARAMETER;
    }
    _BroxConvertRecordsDirected(Node, 0, Count, Buffer, false);
    return KEP_SUCCESS;
}
