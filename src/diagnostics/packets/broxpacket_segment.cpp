// TCP segmentation in software: the segments an adapter's segmentation
// offload should produce from one large TCP packet built from the list.
#include <cstring>

#include "broxpacket_i.h"
#include "kepoffload.h"

KEP_STATUS _BroxBuildPacketSegments(BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t TotalLength,
                                    uint8_t *Output, uint32_t *SegmentLengths, uint32_t *SegmentCount)
{
    BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    if (list == nullptr || Packet == nullptr || Output == nullptr || SegmentLengths == nullptr ||
        SegmentCount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const BROX_PACKET_HEADER *tcp = &list->Headers[0];
    if (tcp->Type != BROX_PACKET_TCP) {
        return KEP_INVALID_PARAMETER;
    }
    const bool ipsec = (KepGetOffloadMode(Node->AdapterHandle) & BROX_OFFLOAD_IPSEC) != 0;
    const BROX_PACKET_HEADER *security = nullptr;
    uint32_t ipIndex = 1;
    if (ipsec && (list->Headers[1].Type == BROX_PACKET_AH || list->Headers[1].Type == BROX_PACKET_ESP)) {
        security = &list->Headers[1];
        ipIndex = 2;
    }
    const BROX_PACKET_HEADER *ipv4 = &list->Headers[ipIndex];
    if (ipv4->Type != BROX_PACKET_IPV4) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    uint32_t h = 0;
    for (uint32_t i = 0; i < count; i++) {
        h += list->Headers[i].Length;
    }
    const uint32_t mss = BroxFeatures<BROX_TCP_FEATURES>(tcp)->Mss;
    if (h > TotalLength || mss == 0) {
        *SegmentCount = 0;
        return h > TotalLength ? KEP_INVALID_PARAMETER : KEP_SUCCESS;
    }
    const uint32_t tcpOffset = h - tcp->Length;
    const uint32_t securityLength = security != nullptr ? security->Length : 0;
    const uint32_t ipOffset = tcpOffset - securityLength - ipv4->Length;
    const uint32_t payload = TotalLength - h;
    const uint32_t segments = payload / mss + (payload % mss != 0 ? 1 : 0);
    *SegmentCount = segments;
    uint32_t firstSequence = 0;
    uint16_t firstIdentification = 0;
    uint32_t firstSecuritySequence = 0;
    uint64_t firstSecurityValue = 0;
    const uint32_t securitySequenceAt = security != nullptr && security->Type == BROX_PACKET_AH ? BROX_AH_SEQUENCE
                                                                                                 : BROX_ESP_SEQUENCE;
    const uint32_t securityValueAt = security != nullptr && security->Type == BROX_PACKET_AH ? BROX_AH_ICV : BROX_ESP_IV;
    const uint32_t outermost = list->Headers[count - 1].Type;
    for (uint32_t j = 0; j < segments; j++) {
        const uint32_t piece = (j + 1 < segments || payload % mss == 0) ? mss : payload % mss;
        uint8_t *segment = Output + static_cast<size_t>(j) * (mss + h);
        std::memcpy(segment, Packet, h);
        std::memcpy(segment + h, Packet + h + static_cast<size_t>(j) * mss, piece);
        const uint32_t length = h + piece;
        SegmentLengths[j] = length;
        (void)_BroxConvertPacketByteOrderBack(Node, count, segment);
        uint8_t *t = segment + tcpOffset;
        uint8_t *ip = segment + ipOffset;
        if (j == 0) {
            firstSequence = BroxGet32(t + BROX_TCP_SEQUENCE);
            firstIdentification = BroxGet16(ip + BROX_IPV4_IDENTIFICATION);
            if (security != nullptr) {
                firstSecuritySequence = BroxGet32(segment + ipOffset + ipv4->Length + securitySequenceAt);
                firstSecurityValue = BroxGet64(segment + ipOffset + ipv4->Length + securityValueAt);
            }
        }
        BroxPut32(t + BROX_TCP_SEQUENCE, firstSequence + j * mss);
        uint16_t word = BroxGet16(t + BROX_TCP_OFFSET_FLAGS);
        const uint16_t carried = word & (BROX_TCP_FLAG_SYN | BROX_TCP_FLAG_PSH);
        if (carried != 0) {
            word = static_cast<uint16_t>(j + 1 < segments ? word & ~carried : word | carried);
            BroxPut16(t + BROX_TCP_OFFSET_FLAGS, word);
        }
        BroxPut16(ip + BROX_IPV4_TOTAL_LENGTH, static_cast<uint16_t>(tcp->Length + ipv4->Length + securityLength + piece));
        BroxPut16(ip + BROX_IPV4_IDENTIFICATION, static_cast<uint16_t>(firstIdentification + j));
        if (security != nullptr) {
            uint8_t *s = segment + ipOffset + ipv4->Length;
            BroxPut32(s + securitySequenceAt, firstSecuritySequence + j);
            BroxPut64(s + securityValueAt, firstSecurityValue + j);
        }
        if (outermost == BROX_PACKET_802_3 || outermost == BROX_PACKET_SNAP) {
            BroxPut16(segment + BROX_MAC_TYPE, static_cast<uint16_t>(length - 14));
        }
        BroxPut16(t + BROX_TCP_CHECKSUM, 0);
        uint32_t position = 0;
        const uint16_t sum = _BroxComputeTcpChecksum(Node, segment, &position, BROX_TCP_CHECKSUM_FULL, length);
        BroxPut16(segment + position, sum);
        BroxPut16(ip + BROX_IPV4_CHECKSUM, 0);
        const uint16_t ipSum = _BroxComputeIpv4HeaderChecksum(Node, segment, &position);
        BroxPut16(segment + position, ipSum);
        (void)_BroxConvertPacketByteOrder(Node, count, segment);
    }
    return KEP_SUCCESS;
}
