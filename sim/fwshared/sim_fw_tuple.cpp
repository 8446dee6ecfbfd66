// Five-tuple queue filters shared by the 1g and 10g ports (sim_fw_tuple.h).
#include "sim_fw_tuple.h"

#include "sim_fw_common.h"

namespace {
// Picks a receive queue for an IPv4 frame by comparing its addresses, ports and protocol with a
// list of filters. The frame is parsed once into a tuple, each filter is tested against it, and
// the highest-ranked match gives the queue. Offsets are those of an untagged frame, so one with a
// VLAN tag is not steered here.
constexpr size_t kEthertypeAt = 12;
constexpr size_t kIpAt = 14;
constexpr uint32_t kIpv4Ethertype = 0x0800u;
constexpr size_t kProtocolAt = 9;
constexpr size_t kSourceAt = 12;
constexpr size_t kDestinationAt = 16;
constexpr uint8_t kHeaderWords = 0x0Fu;
constexpr uint8_t kTcp = 6, kUdp = 17, kSctp = 132;

uint32_t Be16(const std::vector<uint8_t> &f, size_t at) { return static_cast<uint32_t>(f[at] << 8 | f[at + 1]); }
uint32_t Be32(const std::vector<uint8_t> &f, size_t at) { return Be16(f, at) << 16 | Be16(f, at + 2); }

struct FrameTuple {
    bool ipv4 = false;
    bool ports = false;
    uint8_t protocol = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t sourcePort = 0;
    uint16_t destinationPort = 0;
};

FrameTuple TupleOf(const std::vector<uint8_t> &frame)
{
    FrameTuple t;
    // The byte readers do no bounds checks, so this size test has to come before them.
    if (frame.size() < kIpAt + 20 || Be16(frame, kEthertypeAt) != kIpv4Ethertype) {
        return t;
    }
    t.ipv4 = true;
    t.protocol = frame[kIpAt + kProtocolAt];
    t.source = Be32(frame, kIpAt + kSourceAt);
    t.destination = Be32(frame, kIpAt + kDestinationAt);
    // The low four bits count 32-bit words: 5 puts the ports at 14 + 20 = 34.
    const size_t l4 = kIpAt + 4u * (frame[kIpAt] & kHeaderWords);
    if ((t.protocol == kTcp || t.protocol == kUdp || t.protocol == kSctp) && frame.size() >= l4 + 4) {
        t.ports = true;
        t.sourcePort = static_cast<uint16_t>(Be16(frame, l4));
        t.destinationPort = static_cast<uint16_t>(Be16(frame, l4 + 2));
    }
    return t;
}

bool Matches(const SimFwTupleFilter &f, const FrameTuple &t)
{
    // A filter that is on but compares nothing passes every test and matches any IPv4 frame.
    if (!f.on || (f.compareProtocol && f.protocol != t.protocol) || (f.compareSource && f.source != t.source) ||
        (f.compareDestination && f.destination != t.destination)) {
        return false;
    }
    // Without this a frame that has no ports would match a filter for port 0, the tuple's default.
    if ((f.compareSourcePort || f.compareDestinationPort) && !t.ports) {
        return false;
    }
    return (!f.compareSourcePort || f.sourcePort == t.sourcePort) &&
           (!f.compareDestinationPort || f.destinationPort == t.destinationPort);
}

// Address and port fields first, the protocol next, the priority last.
uint32_t Rank(const SimFwTupleFilter &f)
{
    const uint32_t fields = uint32_t(f.compareSource) + uint32_t(f.compareDestination) +
                            uint32_t(f.compareSourcePort) + uint32_t(f.compareDestinationPort);
    // Each part has its own bits, so a lower one cannot outweigh a higher one: two address or port
    // fields alone give 0x20000, which beats one field with protocol and priority 7 at 0x10107.
    return fields << 16 | uint32_t(f.compareProtocol) << 8 | (f.priority & 0xFFu);
}
} // namespace

SimFwTupleSteering SimFwTupleSteer(const SimDevice *device, const std::vector<SimFwTupleFilter> &filters,
                                   const std::vector<uint8_t> &frame, uint32_t queueCount)
{
    const FrameTuple tuple = TupleOf(frame);
    // A queue count of 0 is turned away here because the count is the divisor below.
    if (!tuple.ipv4 || queueCount == 0 || SimFwFaultSet(device, "tuple_no_match")) {
        return {};
    }
    const SimFwTupleFilter *best = nullptr;
    for (const SimFwTupleFilter &f : filters) {
        // The comparison is strict, so among equal ranks the filter earliest in the list wins.
        if (Matches(f, tuple) && (best == nullptr || Rank(f) > Rank(*best))) {
            best = &f;
        }
    }
    if (best == nullptr) {
        return {};
    }
    const uint32_t queue = best->queue + (SimFwFaultSet(device, "tuple_queue_wrong") ? 1u : 0u);
    // The remainder keeps the queue in range: with 4 queues, queue 3 moved on by the fault switch
    // becomes 0.
    return {true, queue % queueCount};
}
