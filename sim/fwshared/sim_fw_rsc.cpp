// TCP flow matching and segment joining of receive coalescing (sim_fw_rsc.h).
#include "sim_fw_rsc.h"

#include <algorithm>

#include "sim_fw_common.h"

namespace {
constexpr size_t kEthernetHeader = 14;
constexpr uint16_t kIpv4 = 0x0800;
constexpr uint8_t kTcp = 6;
constexpr size_t kIpTotalLength = 2, kIpFragment = 6, kIpProtocol = 9, kIpChecksum = 10, kIpSource = 12;
constexpr size_t kIpDestination = 16, kTcpSequence = 4, kTcpDataOffset = 12, kTcpFlags = 13;
// The don't-fragment bit, 0x4000, is outside the mask, so segments that carry it are still
// accepted; 0x2000 or any offset is not.
constexpr uint16_t kFragmentBits = 0x3FFF; // more-fragments flag and offset
constexpr uint8_t kTcpCarriedFlags = 0x09; // PSH and FIN of the last segment
constexpr size_t kMaxFlows = 8;

uint16_t Get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Get32(const uint8_t *p) { return static_cast<uint32_t>(Get16(p)) << 16 | Get16(p + 2); }
void Put16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// The total length is taken from the frame size, so the frame must end where its datagram ends. A
// 1514-byte frame grown by 1460 bytes to 2974 gets the total length 2960.
void FixIpv4Header(std::vector<uint8_t> *frame, size_t ip)
{
    uint8_t *h = frame->data() + ip;
    const size_t headerBytes = static_cast<size_t>(h[0] & 0xF) * 4;
    Put16(h + kIpTotalLength, static_cast<uint32_t>(frame->size() - ip));
    Put16(h + kIpChecksum, 0);
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < headerBytes; i += 2) {
        sum += Get16(h + i);
    }
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    Put16(h + kIpChecksum, ~sum & 0xFFFF);
}
} // namespace

bool SimFwParseTcpSegment(const std::vector<uint8_t> &frame, SimFwTcpSegment *segment)
{
    const uint8_t *f = frame.data();
    if (frame.size() < kEthernetHeader + 20 || Get16(f + 12) != kIpv4) {
        return false;
    }
    const size_t ip = kEthernetHeader;
    const size_t ipBytes = static_cast<size_t>(f[ip] & 0xF) * 4;
    const size_t total = Get16(f + ip + kIpTotalLength);
    // Together these tests guarantee that a 20-byte TCP header lies inside both the datagram and
    // the frame before its data offset is read below.
    if ((f[ip] >> 4) != 4 || ipBytes < 20 || f[ip + kIpProtocol] != kTcp ||
        (Get16(f + ip + kIpFragment) & kFragmentBits) != 0 || ip + total > frame.size() || total < ipBytes + 20) {
        return false;
    }
    const size_t tcp = ip + ipBytes;
    const size_t tcpBytes = static_cast<size_t>(f[tcp + kTcpDataOffset] >> 4) * 4;
    // Headers that fill the whole datagram mean no payload: 20 + 20 with a total of 40 is refused.
    // An accepted segment therefore has at least one payload byte.
    if (tcpBytes < 20 || ipBytes + tcpBytes >= total) {
        return false;
    }
    segment->source = Get32(f + ip + kIpSource);
    segment->destination = Get32(f + ip + kIpDestination);
    segment->sourcePort = Get16(f + tcp);
    segment->destinationPort = Get16(f + tcp + 2);
    segment->sequence = Get32(f + tcp + kTcpSequence);
    segment->ipOffset = ip;
    segment->tcpOffset = tcp;
    segment->payloadOffset = tcp + tcpBytes;
    // Counted from the IPv4 total length, which leaves Ethernet padding out of the payload.
    segment->payloadLength = total - ipBytes - tcpBytes;
    return true;
}

bool SimFwRscOff(const SimDevice *device) { return SimFwFaultSet(device, "rsc_off"); }

// The size limit covers the joined frame with its headers, not just the payload. The pointer leads
// into the vector and lasts only until flows are added or removed, which SimFwRscOpen may do.
SimFwRscFlow *SimFwRscFindFlow(std::vector<SimFwRscFlow> *flows, const SimFwTcpSegment &segment,
                               size_t bufferBytes)
{
    for (SimFwRscFlow &flow : *flows) {
        const SimFwTcpSegment &f = flow.first;
        if (f.source == segment.source && f.destination == segment.destination &&
            f.sourcePort == segment.sourcePort && f.destinationPort == segment.destinationPort &&
            flow.nextSequence == segment.sequence && flow.frame.size() + segment.payloadLength <= bufferBytes) {
            return &flow;
        }
    }
    return nullptr;
}

void SimFwRscJoin(const SimDevice *device, SimFwRscFlow *flow, const std::vector<uint8_t> &frame,
                  const SimFwTcpSegment &segment)
{
    // Only the payload is copied; the headers of the joined segment are dropped, apart from the
    // two flags merged below.
    const auto from = frame.begin() + static_cast<std::ptrdiff_t>(segment.payloadOffset);
    flow->frame.insert(flow->frame.end(), from, from + static_cast<std::ptrdiff_t>(segment.payloadLength));
    if (SimFwFaultSet(device, "rsc_corrupt")) {
        flow->frame.back() = static_cast<uint8_t>(~flow->frame.back());
    }
    // The last segment's PSH and FIN carry over to the whole.
    flow->frame[flow->first.tcpOffset + kTcpFlags] |= frame[segment.tcpOffset + kTcpFlags] & kTcpCarriedFlags;
    // Has to follow the insertion, since the new total length is read from the grown frame.
    FixIpv4Header(&flow->frame, flow->first.ipOffset);
    // Wraps at 32 bits just as TCP sequence numbers do: 0xFFFFFF00 + 0x200 gives 0x100.
    flow->nextSequence += static_cast<uint32_t>(segment.payloadLength);
    flow->segments++;
}

SimFwRscFlow *SimFwRscOpen(std::vector<SimFwRscFlow> *flows, const std::vector<uint8_t> &frame,
                           const SimFwTcpSegment &segment)
{
    // The sequence number is left out of this comparison, unlike in SimFwRscFindFlow. A segment
    // that does not continue its flow thus restarts the existing entry, and there is never a
    // second one for the same addresses and ports.
    auto same = std::find_if(flows->begin(), flows->end(), [&](const SimFwRscFlow &flow) {
        const SimFwTcpSegment &f = flow.first;
        return f.source == segment.source && f.destination == segment.destination &&
               f.sourcePort == segment.sourcePort && f.destinationPort == segment.destinationPort;
    });
    if (same == flows->end()) {
        // With eight flows open, the entry at the front makes room. A restarted flow keeps its
        // place, so this is the one first added, not the one least recently used.
        if (flows->size() >= kMaxFlows) {
            flows->erase(flows->begin());
        }
        flows->emplace_back();
        same = flows->end() - 1;
    }
    SimFwRscFlow &flow = *same;
    // Clears the ring, index, buffer and written fields too, so the caller has to fill them in
    // again after every open.
    flow = SimFwRscFlow{};
    flow.first = segment;
    flow.nextSequence = segment.sequence + static_cast<uint32_t>(segment.payloadLength);
    flow.segments = 1;
    // Padding is cut off, because the next payload is appended right at the end: a 60-byte frame
    // with a total length of 41 is kept up to byte 55.
    const size_t end = segment.ipOffset + Get16(frame.data() + segment.ipOffset + kIpTotalLength);
    flow.frame.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(end));
    return &flow;
}
