// The Gorlance unit's steering of received frames. The unit is on while
// the control register 0xEE00 holds a packet-buffer allocation code (bits
// 1-0 not 0); control bit 4 selects perfect-match mode, else signature
// mode. Only IPv4 frames are looked up; the flow type is 2 for TCP, 1 for
// UDP, 3 for SCTP and 0 for any other protocol, and the flexible bytes are
// the two frame bytes at the 16-bit word offset of control bits 20-16.
// - Signature mode: the frame's filter input (flow type in byte 1, the
//   destination and source addresses at bytes 4 and 20, the source and
//   destination ports at 48 and 50, the flexible bytes at 52, all in frame
//   order) is hashed with the bucket key 0xEE68 and the signature key
//   0xEE6C over its first word (the flow type alone) and the XOR of its
//   words 1-13; a filter added under that hash word holds the frame.
// - Perfect-match mode: a filter holds the frame when their compared
//   fields agree: the addresses under the inverted masks 0xEE40 (source)
//   and 0xEE3C (destination), the ports under the inverted, bit-reversed
//   port mask of the transport (0xEE44 TCP, 0xEE48 UDP, 0xEE78 SCTP on the
//   J47 family, else 0xEE44), and by the input mask 0xEE70 the VLAN
//   identifier (unless bit 0) and priority (unless bit 1), the transport
//   (unless bit 3) and the flexible bytes (unless bit 4); the IP version
//   and the tunnel bit are always compared.
// A held frame goes to the filter's queue. Fault switches: glnc_no_match
// (no filter ever holds a frame), glnc_queue_wrong (a held frame goes to
// the queue after the filter's).
#include "sim_fw10_gorlance.h"

#include <cstring>

#include "sim_device_state.h"
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_common.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kControl = 0x0EE00u, kAllocationBits = 0x3u, kPerfectMode = 0x10u;
constexpr uint32_t kFlexibleShift = 16, kFlexibleBits = 0x1Fu;
constexpr uint32_t kBucketKey = 0x0EE68u, kSignatureKey = 0x0EE6Cu;
constexpr uint32_t kDestinationMask = 0x0EE3Cu, kSourceMask = 0x0EE40u;
constexpr uint32_t kTcpMask = 0x0EE44u, kUdpMask = 0x0EE48u, kSctpMask = 0x0EE78u, kInputMask = 0x0EE70u;
constexpr uint32_t kVlanIdNotCompared = 0x1u, kPriorityNotCompared = 0x2u, kTransportNotCompared = 0x8u;
constexpr uint32_t kFlexibleNotCompared = 0x10u;
constexpr uint32_t kVlanIdBits = 0x0FFFu, kPriorityBits = 0xE000u;
constexpr uint32_t kIpVersionBit = 0x4u, kFlowTypeBits = 0x7u, kTunnelKeyBit = 0x8u;
constexpr uint32_t kInputBytes = 56, kInputWords = 14;
constexpr size_t kEthertypeAt = 12, kVlanTagBytes = 4, kIpHeaderBytes = 20;
constexpr uint16_t kIpv4 = 0x0800, kVlan = 0x8100;
constexpr uint8_t kTcp = 6, kUdp = 17, kSctp = 132;
constexpr uint32_t kTcpFlow = 2, kUdpFlow = 1, kSctpFlow = 3, kOtherFlow = 0;
constexpr uint32_t kSignatureBits = 0x7FFF0000u, kBucketBits = 0x7FFFu;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
uint32_t Be16(const std::vector<uint8_t> &f, size_t at) { return static_cast<uint32_t>(f[at] << 8 | f[at + 1]); }
uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The fields of a received IPv4 frame the unit looks at, in frame order.
struct FrameFlow {
    bool ipv4 = false;
    uint32_t flowType = kOtherFlow;
    uint32_t vlan = 0;           // the tag's word, 0 untagged
    uint8_t source[4] = {};
    uint8_t destination[4] = {};
    uint8_t ports[4] = {};       // source port, then destination port
    uint8_t flexible[2] = {};
};

FrameFlow FlowOf(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    FrameFlow flow;
    size_t ip = kEthertypeAt + 2;
    if (frame.size() < ip) {
        return flow;
    }
    uint32_t ethertype = Be16(frame, kEthertypeAt);
    if (ethertype == kVlan && frame.size() >= ip + kVlanTagBytes) {
        flow.vlan = Be16(frame, ip);
        ethertype = Be16(frame, ip + 2);
        ip += kVlanTagBytes;
    }
    if (ethertype != kIpv4 || frame.size() < ip + kIpHeaderBytes) {
        return flow;
    }
    flow.ipv4 = true;
    std::memcpy(flow.source, &frame[ip + 12], 4);
    std::memcpy(flow.destination, &frame[ip + 16], 4);
    const uint8_t protocol = frame[ip + 9];
    const size_t l4 = ip + 4u * (frame[ip] & 0x0Fu);
    if ((protocol == kTcp || protocol == kUdp || protocol == kSctp) && frame.size() >= l4 + 4) {
        flow.flowType = protocol == kTcp ? kTcpFlow : protocol == kUdp ? kUdpFlow : kSctpFlow;
        std::memcpy(flow.ports, &frame[l4], 4);
    }
    const size_t flexible = 2u * ((Stored(fw, kControl) >> kFlexibleShift) & kFlexibleBits);
    if (frame.size() >= flexible + 2) {
        flow.flexible[0] = frame[flexible];
        flow.flexible[1] = frame[flexible + 1];
    }
    return flow;
}

// One step of the signature hash over the value Value for key bit Bit.
void HashStep(uint32_t commonKey, uint32_t bucketKey, uint32_t signatureKey, uint32_t bit, uint32_t shift,
              uint32_t value, uint32_t *common, uint32_t *bucket, uint32_t *signature)
{
    if ((commonKey >> bit & 1u) != 0) {
        *common ^= value >> shift;
    } else if ((bucketKey >> bit & 1u) != 0) {
        *bucket ^= value >> shift;
    } else if ((signatureKey >> bit & 1u) != 0) {
        *signature ^= value << (16 - shift);
    }
}

// The signature hash word of a first input word and the XOR of the others:
// signature in bits 30-16, bucket in bits 14-0.
uint32_t SignatureHash(uint32_t bucketKey, uint32_t signatureKey, uint32_t first, uint32_t others)
{
    const uint32_t commonKey = bucketKey & signatureKey;
    const uint32_t v = __builtin_bswap32(first);
    uint32_t hi = __builtin_bswap32(others);
    uint32_t lo = hi >> 16 | hi << 16;
    hi ^= v ^ (v >> 16);
    uint32_t common = 0, bucket = 0, signature = 0;
    for (uint32_t n = 0; n < 16; n++) {
        if (n == 1) {
            lo ^= v ^ (v << 16);
        }
        HashStep(commonKey, bucketKey, signatureKey, n, n, lo, &common, &bucket, &signature);
        HashStep(commonKey, bucketKey, signatureKey, n + 16, n, hi, &common, &bucket, &signature);
    }
    bucket = (bucket ^ common) & kBucketBits;
    signature = (signature ^ (common << 16)) & kSignatureBits;
    return signature ^ bucket;
}

uint32_t SignatureOf(SimFw10 *fw, const FrameFlow &flow)
{
    uint8_t input[kInputBytes] = {};
    input[1] = static_cast<uint8_t>(flow.flowType);
    std::memcpy(input + 4, flow.destination, 4);
    std::memcpy(input + 20, flow.source, 4);
    std::memcpy(input + 48, flow.ports, 4);
    std::memcpy(input + 52, flow.flexible, 2);
    uint32_t others = 0;
    for (uint32_t w = 1; w < kInputWords; w++) {
        others ^= Le32(input + 4 * w);
    }
    return SignatureHash(Stored(fw, kBucketKey), Stored(fw, kSignatureKey), Le32(input), others);
}

uint16_t Reversed16(uint32_t value)
{
    uint16_t out = 0;
    for (uint32_t b = 0; b < 16; b++) {
        out = static_cast<uint16_t>(out | ((value >> b & 1u) << (15 - b)));
    }
    return out;
}

uint32_t PortMaskRegister(SimFw10 *fw, uint32_t flowType)
{
    const uint32_t type = fw->facts->macType;
    const bool third = type == tesk_mac_J47 || type == tesk_mac_J47EM_x || type == tesk_mac_J47EM_a;
    switch (flowType & ~kIpVersionBit) {
    case kUdpFlow:
        return kUdpMask;
    case kSctpFlow:
        return third ? kSctpMask : kTcpMask;
    default:
        return kTcpMask;
    }
}

// The fields a perfect filter compares, under the masks as they stand now.
SimFw10GorlanceKey KeyOf(SimFw10 *fw, const SimFw10GorlanceFilter &f)
{
    const uint32_t input = Stored(fw, kInputMask);
    const uint32_t portMask = ~Stored(fw, PortMaskRegister(fw, f.flowType));
    const uint32_t ports = Reversed16(portMask & 0xFFFFu) | static_cast<uint32_t>(Reversed16(portMask >> 16)) << 16;
    uint32_t vlanFlexible = ((input & kVlanIdNotCompared) != 0 ? 0 : kVlanIdBits) |
                            ((input & kPriorityNotCompared) != 0 ? 0 : kPriorityBits) |
                            ((input & kFlexibleNotCompared) != 0 ? 0 : 0xFFFF0000u);
    const uint32_t flow = (input & kTransportNotCompared) != 0 ? kIpVersionBit : kFlowTypeBits;
    SimFw10GorlanceKey key;
    key.words = {(f.flowType & flow) | (f.tunnel ? kTunnelKeyBit : 0u), f.source & ~Stored(fw, kSourceMask),
                 f.destination & ~Stored(fw, kDestinationMask), f.ports & ports, f.vlanFlexible & vlanFlexible};
    return key;
}

std::array<uint32_t, kSimFw10GorlanceMaskRegisters> MasksNow(SimFw10 *fw)
{
    return {Stored(fw, kInputMask), Stored(fw, kSourceMask), Stored(fw, kDestinationMask),
            Stored(fw, kTcpMask),   Stored(fw, kUdpMask),    Stored(fw, kSctpMask)};
}

// The hash word of the perfect filter holding the flow, or false.
bool PerfectMatch(SimFw10 *fw, const FrameFlow &flow, uint32_t *hash)
{
    SimFw10GorlanceTable &table = fw->gorlanceFilters;
    const std::array<uint32_t, kSimFw10GorlanceMaskRegisters> masks = MasksNow(fw);
    if (table.perfectStale || masks != table.perfectMasks) {
        table.perfect.clear();
        for (const auto &[word, filter] : table.filters) {
            (void)table.perfect.emplace(KeyOf(fw, filter), word);
        }
        table.perfectMasks = masks;
        table.perfectStale = false;
    }
    SimFw10GorlanceFilter asFilter;
    asFilter.flowType = flow.flowType;
    asFilter.source = Le32(flow.source);
    asFilter.destination = Le32(flow.destination);
    asFilter.ports = (static_cast<uint32_t>(flow.ports[0]) << 8 | flow.ports[1]) |
                     (static_cast<uint32_t>(flow.ports[2]) << 8 | flow.ports[3]) << 16;
    asFilter.vlanFlexible = flow.vlan | static_cast<uint32_t>(flow.flexible[0] | flow.flexible[1] << 8) << 16;
    const auto found = table.perfect.find(KeyOf(fw, asFilter));
    if (found == table.perfect.end()) {
        return false;
    }
    *hash = found->second;
    return true;
}
} // namespace

uint32_t SimFw10GorlanceQueue(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t control = Stored(fw, kControl);
    SimFw10GorlanceTable &table = fw->gorlanceFilters;
    if ((control & kAllocationBits) == 0 || table.filters.empty() || SimFwFaultSet(fw->device, "glnc_no_match")) {
        return SIM_FW10_QUEUES;
    }
    const FrameFlow flow = FlowOf(fw, frame);
    if (!flow.ipv4) {
        return SIM_FW10_QUEUES;
    }
    uint32_t hash = 0;
    if ((control & kPerfectMode) != 0) {
        if (!PerfectMatch(fw, flow, &hash)) {
            return SIM_FW10_QUEUES;
        }
    } else {
        hash = SignatureOf(fw, flow);
    }
    const auto filter = table.filters.find(hash);
    if (filter == table.filters.end()) {
        return SIM_FW10_QUEUES;
    }
    const uint32_t queue = filter->second.queue + (SimFwFaultSet(fw->device, "glnc_queue_wrong") ? 1u : 0u);
    return queue % SIM_FW10_QUEUES;
}
