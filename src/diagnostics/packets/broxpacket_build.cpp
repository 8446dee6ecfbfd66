// Building one frame from the node's header list: the frame size, the
// length fields, the headers, the payload, the checksums and CRCs, network
// order, and the packet context for the adapter's offloads.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_rpc_i.h"
#include "kepbytes.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kTrailerRoom = 21;
constexpr uint32_t kAhIpv4PayloadLength = 7;
constexpr uint32_t kAhIpv6PayloadLength = 8;
constexpr uint32_t kSnapLengthExtra = 8;
constexpr uint32_t kPtpLengthExtra = 30;

bool IsTrailerType(uint32_t Type)
{
    return Type == BROX_PACKET_CTSL3_TCP || Type == BROX_PACKET_AH || Type == BROX_PACKET_ESP ||
           Type == BROX_PACKET_CTSL3_UDP;
}

bool IsPaddedMacType(uint32_t Type)
{
    return Type == BROX_PACKET_ETHERNET || Type == BROX_PACKET_SNAP || Type == BROX_PACKET_VLAN ||
           Type == BROX_PACKET_VLAN_SNAP || Type == BROX_PACKET_802_3 || Type == BROX_PACKET_LLC;
}

// Sets a length field of an 802.3 header and grows the running length; a
// frame below the minimum gets the length of the minimum frame.
void SetFrameLength(uint8_t *Field, uint32_t *D, uint32_t Value, uint32_t Header, uint32_t Short)
{
    BroxPut16(Field, static_cast<uint16_t>(Value));
    *D += Header;
    if (*D < BROX_MIN_FRAME_SIZE) {
        BroxPut16(Field, static_cast<uint16_t>(Short));
        *D = BROX_MIN_FRAME_SIZE;
    }
}
} // namespace

KEP_STATUS _BroxFixPacketHeaderLengths(BROX_ADAPTER_NODE *Node, uint32_t Count, uint32_t *Length)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Length == nullptr || Count < 1 || Count > BROX_PACKET_HEADERS_PER_LIST) {
        KepDebugPrint(BROX_DEBUG_PACKET, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t payload = *Length;
    uint32_t d = payload;
    for (uint32_t i = 0; i < Count; i++) {
        BROX_PACKET_HEADER *record = &list->Headers[i];
        uint8_t *image = record->Image;
        const uint32_t length = record->Length;
        switch (record->Type) {
        case BROX_PACKET_802_3_RAW:
        case BROX_PACKET_802_3:
            SetFrameLength(image + BROX_MAC_TYPE, &d, d, length, BROX_MIN_FRAME_SIZE - length);
            break;
        case BROX_PACKET_SNAP: SetFrameLength(image + BROX_MAC_TYPE, &d, d + kSnapLengthExtra, 22, 50); break;
        case BROX_PACKET_VLAN_SNAP: SetFrameLength(image + BROX_VLAN_TYPE, &d, d + kSnapLengthExtra, 26, 46); break;
        case BROX_PACKET_ETHERNET:
            BroxPut16(image + BROX_MAC_TYPE, _BroxGetEtherTypeForInnerHeader(Node, i));
            d += length;
            break;
        case BROX_PACKET_VLAN:
            BroxPut16(image + BROX_VLAN_TYPE, _BroxGetEtherTypeForInnerHeader(Node, i));
            d += length;
            break;
        case BROX_PACKET_FCOE_128:
        case BROX_PACKET_FCOE_64:
        case BROX_PACKET_FCOE_128_SOF13:
        case BROX_PACKET_FCOE_64_SOF13:
        case BROX_PACKET_SIA:
        case BROX_PACKET_CTSL2:
        case BROX_PACKET_NVGRE:
        case BROX_PACKET_VXLAN:
        case BROX_PACKET_ESP:
        case BROX_PACKET_CTSL3: d += length; break;
        case BROX_PACKET_PTP:
            BroxPut16(image + BROX_PTP_MESSAGE_LENGTH, static_cast<uint16_t>(d + kPtpLengthExtra));
            d += length;
            break;
        case BROX_PACKET_IPV4: {
            const uint16_t first = BroxGet16(image + BROX_IPV4_VERSION_WORD);
            BroxPut16(image + BROX_IPV4_VERSION_WORD, static_cast<uint16_t>((first & 0xF0FFu) | ((length / 4) << 8)));
            BroxPut16(image + BROX_IPV4_TOTAL_LENGTH, static_cast<uint16_t>(length + d));
            d += length;
            break;
        }
        case BROX_PACKET_IPV6:
            // The payload length counts the extension headers too.
            BroxPut16(image + BROX_IPV6_PAYLOAD_LENGTH, static_cast<uint16_t>(d + length - BROX_IPV6_BASE_LENGTH));
            d += length;
            break;
        case BROX_PACKET_AH:
            if (i + 1 < BROX_PACKET_HEADERS_PER_LIST) {
                const uint32_t outer = list->Headers[i + 1].Type;
                if (outer == BROX_PACKET_IPV4) {
                    image[1] = kAhIpv4PayloadLength;
                } else if (outer == BROX_PACKET_IPV6) {
                    image[1] = kAhIpv6PayloadLength;
                }
            }
            d += length;
            if (i + 1 == BROX_PACKET_HEADERS_PER_LIST) {
                *Length = d;
                return KEP_SUCCESS;
            }
            break;
        case BROX_PACKET_TCP: {
            const uint16_t word = BroxGet16(image + BROX_TCP_OFFSET_FLAGS);
            BroxPut16(image + BROX_TCP_OFFSET_FLAGS, static_cast<uint16_t>((word & 0x0FFFu) | ((length / 4) << 12)));
            d += length;
            break;
        }
        case BROX_PACKET_UDP:
            BroxPut16(image + BROX_UDP_LENGTH, static_cast<uint16_t>(length + d));
            d += length;
            break;
        case BROX_PACKET_SCTP: d = d - payload + length; break;
        case BROX_PACKET_RPC_CALL:
        case BROX_PACKET_RPC_REPLY:
            _BroxSetRpcFollowingBytes(record, d);
            d += length;
            break;
        default: return KEP_STATUS_NOT_IMPLEMENTED;
        }
    }
    *Length = d;
    return KEP_SUCCESS;
}

namespace {
// The frame in network order for a CRC over it, and back (records below
// Start, the inner frame of a tunnel, are in network order already).
uint32_t FrameCrc(const BROX_ADAPTER_NODE *Node, uint32_t Start, uint32_t End, uint8_t *Buffer, uint32_t Length)
{
    _BroxConvertRecordsDirected(Node, Start, End, Buffer, true);
    const uint32_t crc = _BroxCrc32(Buffer, Length);
    _BroxConvertRecordsDirected(Node, Start, End, Buffer, false);
    return crc;
}

// The headers behind record Index (records Start..Index-1 of a frame whose
// outermost record is End-1) between host and network order: a layer-4
// checksum covers them as they will be transmitted.
void ConvertCovered(const BROX_ADAPTER_NODE *Node, uint32_t Start, uint32_t Index, uint32_t End, uint8_t *Buffer,
                    bool ToNetwork)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    uint32_t offset = 0;
    for (uint32_t i = Index; i < End; i++) {
        offset += list->Headers[i].Length;
    }
    _BroxConvertRecordsDirected(Node, Start, Index, Buffer + offset, ToNetwork);
}
} // namespace

KEP_STATUS _BroxComputePacketChecksums(BROX_ADAPTER_NODE *Node, uint32_t End, uint32_t Start, uint8_t *Buffer,
                                       uint32_t *Length)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Buffer == nullptr || Length == nullptr || End < 1 || End > BROX_PACKET_HEADERS_PER_LIST ||
        Start >= End) {
        return KEP_INVALID_PARAMETER;
    }
    bool fullUdp = true;
    for (uint32_t i = Start; i < End; i++) {
        BROX_PACKET_HEADER *record = &list->Headers[i];
        uint32_t position = 0;
        bool located = true;
        switch (record->Type) {
        case BROX_PACKET_802_3_RAW:
        case BROX_PACKET_ETHERNET:
        case BROX_PACKET_SNAP:
        case BROX_PACKET_VLAN:
        case BROX_PACKET_VLAN_SNAP:
        case BROX_PACKET_802_3:
            if (BroxFeatures<BROX_ETHERNET_FEATURES>(record)->AppendCrc != 0) {
                KepPutLe32(Buffer + *Length, FrameCrc(Node, Start, End, Buffer, *Length));
                *Length += BROX_CRC_SIZE;
            }
            break;
        case BROX_PACKET_IPV4:
            if (BroxFeatures<BROX_CHECKSUM_FEATURES>(record)->ComputeChecksum == 1) {
                const uint16_t sum = _BroxComputeIpv4HeaderChecksum(Node, Buffer, &position);
                BroxPut16(Buffer + position, sum);
                BroxPut16(record->Image + BROX_IPV4_CHECKSUM, sum);
            }
            break;
        case BROX_PACKET_TCP: {
            ConvertCovered(Node, Start, i, End, Buffer, true);
            const uint16_t sum = _BroxComputeTcpChecksum(Node, Buffer, &position,
                                                         BroxFeatures<BROX_TCP_FEATURES>(record)->ChecksumMode, *Length);
            ConvertCovered(Node, Start, i, End, Buffer, false);
            located = position != 0;
            if (located) {
                BroxPut16(Buffer + position, sum);
                BroxPut16(record->Image + BROX_TCP_CHECKSUM, sum);
            }
            break;
        }
        case BROX_PACKET_UDP: {
            const uint32_t compute = BroxFeatures<BROX_CHECKSUM_FEATURES>(record)->ComputeChecksum;
            ConvertCovered(Node, Start, i, End, Buffer, true);
            const uint16_t sum = _BroxComputeUdpChecksum(Node, Buffer, &position, compute == 0 ? 1 : 0);
            ConvertCovered(Node, Start, i, End, Buffer, false);
            fullUdp = compute != 0;
            located = position != 0;
            if (located) {
                BroxPut16(Buffer + position, sum);
                BroxPut16(record->Image + BROX_UDP_CHECKSUM, sum);
            }
            break;
        }
        case BROX_PACKET_SCTP: {
            const uint32_t crc = _BroxComputeSctpChecksumOver(Node, Buffer, &position, *Length, fullUdp ? 1 : 0, End);
            located = position != 0;
            if (located) {
                BroxPut32(Buffer + position, crc);
                BroxPut32(record->Image + BROX_SCTP_CHECKSUM, crc);
            }
            break;
        }
        default: break;
        }
        if (!located) {
            *Length = 0;
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
    }
    return KEP_SUCCESS;
}

namespace {
// Frame size before the headers are written (steps 2-8 of the build).
uint32_t ChooseSize(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, bool HeadersOnly, uint32_t Default)
{
    if (HeadersOnly) {
        return Parameters->GenerateRandomPacketSize == 0 && Parameters->PacketSize > Default ? Parameters->PacketSize
                                                                                           : Default;
    }
    if (Parameters->GenerateRandomPacketSize != 0) {
        uint32_t size = _BroxGetRandomPacketSize(Parameters);
        if (size < Default) {
            Parameters->MinRandomPacketSize = Default;
            size += Default;
        }
        return size;
    }
    (void)Node;
    return Parameters->PacketSize > Default ? Parameters->PacketSize : Default;
}

// The checksum pass stores each value in its record as well; cleared
// before the next build, so that the emitters' check that no checksum was
// set in advance holds for a list built again.
void ClearComputedChecksums(BROX_PACKET_HEADER_LIST *List, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        BROX_PACKET_HEADER *record = &List->Headers[i];
        switch (record->Type) {
        case BROX_PACKET_IPV4:
            if (BroxFeatures<BROX_CHECKSUM_FEATURES>(record)->ComputeChecksum == 1) {
                BroxPut16(record->Image + BROX_IPV4_CHECKSUM, 0);
            }
            break;
        case BROX_PACKET_TCP: BroxPut16(record->Image + BROX_TCP_CHECKSUM, 0); break;
        case BROX_PACKET_UDP: BroxPut16(record->Image + BROX_UDP_CHECKSUM, 0); break;
        case BROX_PACKET_SCTP: BroxPut32(record->Image + BROX_SCTP_CHECKSUM, 0); break;
        default: break;
        }
    }
}

// Checksums of a frame with a tunnel header at record Tunnel: the inner
// frame's first, then the outer headers over the whole frame, whose
// checksums cover the inner frame as it will be transmitted.
KEP_STATUS TunnelChecksums(BROX_ADAPTER_NODE *Node, uint32_t Count, uint32_t Tunnel, uint8_t *Buffer, uint32_t *Total)
{
    const uint32_t inner = _BroxFindInnerFrame(Buffer, *Total);
    if (inner == 0 || Tunnel == 0 || Tunnel >= Count) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t innerLength = *Total - inner;
    KEP_STATUS status = _BroxComputePacketChecksums(Node, Tunnel, 0, Buffer + inner, &innerLength);
    if (status != KEP_SUCCESS) {
        return status;
    }
    _BroxConvertRecordsDirected(Node, 0, Tunnel, Buffer + inner, true);
    status = _BroxComputePacketChecksums(Node, Count, Tunnel, Buffer, Total);
    _BroxConvertRecordsDirected(Node, 0, Tunnel, Buffer + inner, false);
    return status;
}
} // namespace

uint32_t BroxBuildPacketFromHeaders(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *UserData,
                                    uint32_t UserDataLength, uint8_t *Buffer)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Parameters == nullptr || Buffer == nullptr) {
        return 0;
    }
    if (BroxIsFcoeKind(list->Headers[0].Type)) {
        uint32_t crc = 0;
        return _BroxBuildFcoeFrame(Node, Parameters, &crc, Buffer);
    }
    const uint32_t packetType = BroxPacketTypeOf(Parameters->PacketFormat);
    const uint32_t defaultLength = _BroxGetDefaultPacketLength(Node, packetType);
    const uint32_t first = list->Headers[0].Type;
    const bool headersOnly = _BroxHasSctpHeader(list) || first == BROX_PACKET_IPV4_SCTP ||
                             first == BROX_PACKET_CTSL2_SCTP || first == BROX_PACKET_SIA_SCTP;
    uint32_t size = ChooseSize(Node, Parameters, headersOnly, defaultLength);
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    if (count == 0) {
        KepDebugPrint(BROX_DEBUG_PACKET, "No headers added, packet cannot be built\n");
        return 0;
    }
    if (list->RawHeaders == 0) {
        ClearComputedChecksums(list, count);
    }
    uint32_t headers = 0;
    const KEP_STATUS lengthStatus = list->RawHeaders != 0 ? _BroxSumHeaderLengths(Node, &headers)
                                                          : _BroxSetStandardHeaderLengths(Node, &headers);
    const uint32_t nominal = (UserData != nullptr && UserDataLength != 0) ? headers + UserDataLength : size;
    const BROX_PACKET_HEADER *outermost = &list->Headers[count - 1];
    if (IsPaddedMacType(outermost->Type) && BroxFeatures<BROX_ETHERNET_FEATURES>(outermost)->PadToMinimum != 0 &&
        nominal < BROX_MIN_FRAME_SIZE) {
        size = BROX_MIN_FRAME_SIZE;
    }
    if (IsTrailerType(packetType)) {
        const uint32_t limit = size < BROX_MIN_FRAME_SIZE ? BROX_MIN_FRAME_SIZE : size;
        if (Parameters->MaxRandomPacketSize < limit + kTrailerRoom && size >= kTrailerRoom) {
            size -= kTrailerRoom;
            // Never inside the headers: the frame would end before them.
            if (size < headers) {
                size = headers;
            }
        }
    }
    std::memset(Buffer, 0, size);
    uint32_t payload = headersOnly || size < headers ? 0 : size - headers;
    uint32_t result = 0;
    uint32_t fixed = payload;
    if (lengthStatus == KEP_SUCCESS && _BroxFixPacketHeaderLengths(Node, count, &fixed) == KEP_SUCCESS) {
        const uint32_t emitted = _BroxEmitPacketHeaders(Node, Buffer, &size);
        // A header that failed its check ends the walk early, in either mode.
        if (emitted != headers) {
            KepDebugPrint(BROX_DEBUG_VALIDATION,
                          "Validation Error: CurrentLengthOfPacket = %d, CurrentTotalHeaderLength = %d\n",
                          static_cast<int>(emitted), static_cast<int>(headers));
        } else {
            (void)_BroxFillPayload(Node, BroxPacketPattern(Parameters->PacketFormat), Buffer + emitted, payload,
                                   UserData, UserDataLength);
            uint32_t total = emitted + payload;
            uint32_t tunnel = 0;
            KEP_STATUS status = KEP_SUCCESS;
            if (!_BroxFindTunnelHeader(list, count, &tunnel)) {
                status = _BroxComputePacketChecksums(Node, count, 0, Buffer, &total);
            } else {
                const uint32_t back = tunnel == BROX_PACKET_NVGRE ? 3 : 4;
                status = count > back ? TunnelChecksums(Node, count, count - back, Buffer, &total)
                                      : KEP_INVALID_PARAMETER;
            }
            if (status == KEP_SUCCESS) {
                (void)_BroxConvertPacketByteOrder(Node, count, Buffer);
                result = size;
            }
        }
    }
    KEP_PACKET_CONTEXT context{};
    (void)_BroxUpdatePacketContext(Node, &context, result, count);
    list->PacketCounter++;
    return result;
}
