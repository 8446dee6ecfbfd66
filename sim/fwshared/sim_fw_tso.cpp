// Transmit segmentation (sim_fw_tso.h).
#include "sim_fw_tso.h"

#include <algorithm>

#include "sim_fw_common.h"
#include "sim_fw_ipsec.h"
#include "sim_fw_offload.h"

namespace {
// Cuts one large TCP frame into segments by copying its headers, a slice of payload and the
// trailer, then correcting the copied headers. The descriptor helpers tell whether segmentation is
// asked for and decode the lengths into a request. The request is checked against the frame before
// any cutting, and one that does not fit gives the frame back unchanged. Every segment starts from
// the original headers, so its numbers come from its index and not from the segment before it.
constexpr uint8_t kProtocolTcp = 6, kProtocolEsp = 50, kProtocolAh = 51;
constexpr size_t kIpv4Minimum = 20, kTotalLengthAt = 2, kIdentificationAt = 4, kProtocolAt = 9, kIpChecksumAt = 10;
constexpr size_t kSourceAt = 12, kAddressBytes = 8;
// The sequence number and the 8-byte IV of an AH or ESP header.
constexpr size_t kAhSequenceAt = 8, kAhIvAt = 12, kEspSequenceAt = 4, kEspIvAt = 8;
// Enough for the fields changed in either header: the AH IV ends at 12 + 8 = 20, the ESP one at 8
// + 8 = 16.
constexpr size_t kSecurityMinimum = 20;
constexpr size_t kTcpMinimum = 20, kTcpSequenceAt = 4, kTcpFlagsAt = 13, kTcpChecksumAt = 16;
constexpr uint8_t kFin = 0x01, kPsh = 0x08;
// The advanced descriptors' fields (sim_fw_tso.h).
constexpr uint32_t kSegmentationEnable = 1u << 31;  // data w2 TSE
constexpr uint32_t kIpLengthMask = 0x1FFu, kMacLengthShift = 9, kMacLengthMask = 0x7Fu;
constexpr uint32_t kL4LengthShift = 8, kL4LengthMask = 0xFFu, kMssShift = 16;
constexpr uint32_t kContextEsp = 1u << 13;

uint32_t Get32(const uint8_t *at)
{
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}
uint16_t Get16(const uint8_t *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
void Put32(uint8_t *at, uint32_t v)
{
    for (size_t i = 0; i < 4; i++) {
        at[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}
void Put16(uint8_t *at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
}

// The ones' complement sum of a byte run, folded later.
uint32_t Sum(const uint8_t *data, size_t length, uint32_t sum)
{
    // Carries gather in the upper half of the 32-bit sum. A run may be continued by another call
    // only if its length is even, since an odd last byte is padded as the high half of a word.
    for (size_t i = 0; i + 1 < length; i += 2) {
        sum += Get16(data + i);
    }
    if ((length & 1) != 0) {
        sum += uint32_t{data[length - 1]} << 8;
    }
    return sum;
}
uint16_t Fold(uint32_t sum)
{
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1, and the result is
    // 0xFFFE.
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

bool Fits(const std::vector<uint8_t> &f, const SimFwTsoRequest &r)
{
    const size_t headers = r.macLength + r.ipLength + r.l4Length;
    // The length test comes before any header byte is read, and it also keeps the payload
    // subtraction in the caller from going below zero.
    if (r.mss == 0 || r.ipLength < kIpv4Minimum || r.l4Length < kTcpMinimum || headers + r.trailer > f.size()) {
        return false;
    }
    const uint8_t *ip = f.data() + r.macLength;
    const size_t ihl = static_cast<size_t>(ip[0] & 0xF) * 4;
    // The IPv4 header's own length may be less than ipLength, because an AH or ESP header can
    // stand between it and TCP.
    if ((ip[0] >> 4) != 4 || ihl < kIpv4Minimum || ihl > r.ipLength) {
        return false;
    }
    const uint8_t protocol = ip[kProtocolAt];
    if (protocol == kProtocolAh || protocol == kProtocolEsp) {
        return ihl + kSecurityMinimum <= r.ipLength;
    }
    return protocol == kProtocolTcp;
}

// Fixes one segment's headers; Piece payload bytes follow the headers.
void FixSegment(SimDevice *device, std::vector<uint8_t> *segment, const SimFwTsoRequest &r, size_t j, size_t count,
                size_t piece)
{
    uint8_t *ip = segment->data() + r.macLength;
    uint8_t *tcp = ip + r.ipLength;
    const size_t ihl = static_cast<size_t>(ip[0] & 0xF) * 4;
    const uint32_t step = static_cast<uint32_t>(j);
    // The length is counted from the IPv4 header on, so the MAC header is left out and the trailer
    // is included.
    Put16(ip + kTotalLengthAt, static_cast<uint16_t>(r.ipLength + r.l4Length + piece + r.trailer));
    Put16(ip + kIdentificationAt, static_cast<uint16_t>(Get16(ip + kIdentificationAt) + step));
    if (ip[kProtocolAt] == kProtocolAh || ip[kProtocolAt] == kProtocolEsp) {
        const bool ah = ip[kProtocolAt] == kProtocolAh;
        uint8_t *sequence = ip + ihl + (ah ? kAhSequenceAt : kEspSequenceAt);
        Put32(sequence, Get32(sequence) + step);
        uint8_t *iv = ip + ihl + (ah ? kAhIvAt : kEspIvAt);
        // The IV is counted as one 64-bit number so that a carry out of the low half reaches the
        // high half.
        const uint64_t value = (uint64_t{Get32(iv)} << 32 | Get32(iv + 4)) + step;
        Put32(iv, static_cast<uint32_t>(value >> 32));
        Put32(iv + 4, static_cast<uint32_t>(value));
    }
    const bool last = j + 1 == count;
    // The offset is the index times the full MSS, which holds for a short last segment too, as all
    // segments before it are full.
    uint32_t sequence = Get32(tcp + kTcpSequenceAt) + static_cast<uint32_t>(j * r.mss);
    if (last && SimFwFaultSet(device, "tso_bad_seq")) {
        sequence++;
    }
    Put32(tcp + kTcpSequenceAt, sequence);
    if (!last) {
        tcp[kTcpFlagsAt] = static_cast<uint8_t>(tcp[kTcpFlagsAt] & ~(kFin | kPsh));
    }
    // Checksums come after all other changes because they cover the fields set above, and the TCP
    // one goes before the IPv4 one only by habit of layout: neither covers the other.
    if (r.l4Checksum) {
        const size_t tcpLength = r.l4Length + piece;
        Put16(tcp + kTcpChecksumAt, 0);
        // The pseudo-header takes TCP as its protocol even when the IPv4 header names AH or ESP,
        // and its length leaves out the trailer.
        uint32_t sum = Sum(ip + kSourceAt, kAddressBytes, 0) + kProtocolTcp + static_cast<uint32_t>(tcpLength);
        Put16(tcp + kTcpChecksumAt, Fold(Sum(tcp, tcpLength, sum)));
    }
    if (r.ipChecksum) {
        Put16(ip + kIpChecksumAt, 0);
        // Only the IPv4 header is summed, not a security header behind it.
        Put16(ip + kIpChecksumAt, Fold(Sum(ip, ihl, 0)));
    }
}
} // namespace

std::vector<std::vector<uint8_t>> SimFwSegmentFrame(SimDevice *device, const std::vector<uint8_t> &frame,
                                                    const SimFwTsoRequest &request)
{
    if (!Fits(frame, request)) {
        return {frame};
    }
    const size_t headers = request.macLength + request.ipLength + request.l4Length;
    const size_t payload = frame.size() - headers - request.trailer;
    // Rounded up: 3000 payload bytes at an MSS of 1448 make 3 segments of 1448, 1448 and 104. A
    // frame without payload still gives one segment, with its headers fixed.
    const size_t count = std::max<size_t>(1, (payload + request.mss - 1) / request.mss);
    const auto trailer = frame.end() - static_cast<std::ptrdiff_t>(request.trailer);
    std::vector<std::vector<uint8_t>> segments;
    for (size_t j = 0; j < count; j++) {
        const size_t from = j * request.mss;
        const size_t piece = std::min(request.mss, payload - from);
        std::vector<uint8_t> segment(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(headers));
        const auto start = frame.begin() + static_cast<std::ptrdiff_t>(headers + from);
        segment.insert(segment.end(), start, start + static_cast<std::ptrdiff_t>(piece));
        segment.insert(segment.end(), trailer, frame.end());
        FixSegment(device, &segment, request, j, count, piece);
        segments.push_back(std::move(segment));
    }
    return segments;
}

bool SimFwAdvancedSegmenting(const uint32_t *data, const uint32_t *context)
{
    // The decoder below reads both descriptors without a null test, so this check has to come
    // first.
    return data != nullptr && context != nullptr && (data[2] & kSegmentationEnable) != 0;
}

SimFwTsoRequest SimFwAdvancedTsoRequest(const uint32_t *data, const uint32_t *context, uint32_t trailerMask)
{
    const SimFwTxOffload offload = SimFwDataDescriptorOffload(data);
    SimFwTsoRequest request;
    // For example, w0 = 0x1C14 gives an IP length of 20 and a MAC length of 14, and w3 =
    // 0x05A81400 gives a TCP length of 20 and an MSS of 1448.
    request.ipLength = context[0] & kIpLengthMask;
    request.macLength = context[0] >> kMacLengthShift & kMacLengthMask;
    request.l4Length = context[3] >> kL4LengthShift & kL4LengthMask;
    request.mss = context[3] >> kMssShift;
    const bool esp = (data[3] & SIM_FW_IPSEC_TX_REQUEST) != 0 && (context[2] & kContextEsp) != 0;
    // The masked bits are used as a byte count without a shift, so the family's mask must begin at
    // bit 0. Without an ESP request those bits are ignored.
    request.trailer = esp ? context[2] & trailerMask : 0;
    request.ipChecksum = offload.ipChecksum;
    request.l4Checksum = offload.l4Checksum;
    return request;
}
