// The VEB the VFs' VSIs hang from, as the port's loopback closes it: a
// frame sent on a PF queue that a VF's VSI holds (the queue of the VSI's
// MAC/VLAN element) goes to the other VF VSI under the same VEB whose
// perfect-match element carries the frame's destination, into that
// element's queue. A frame no other VF claims goes the port's way. The
// vf_switch switch loses the switched frame (drop), sends it back to the
// sender's own queue (misroute), cuts its last byte (truncate) or inverts
// its seventh byte, the first after the destination (corrupt).
#include <cstring>
#include <string>

#include "sim_fw40_i.h"

namespace {
constexpr uint16_t kPerfectMatch = 0x1;
constexpr size_t kAddressBytes = 6;

const SimFw40VfVsi *VfVsiOf(const SimFw40 *fw, uint16_t seid)
{
    auto found = fw->sw.vfVsis.find(seid);
    return found != fw->sw.vfVsis.end() ? &found->second : nullptr;
}

// The element of the VF VSI that holds the PF queue, or null.
const SimFw40MacFilter *SenderOf(const SimFw40 *fw, uint32_t queue)
{
    for (const SimFw40MacFilter &filter : fw->sw.macFilters) {
        if (filter.queue == queue && VfVsiOf(fw, filter.seid) != nullptr) {
            return &filter;
        }
    }
    return nullptr;
}

// The element of another VF VSI under the sender's VEB whose address is
// the destination, or null.
const SimFw40MacFilter *ReceiverOf(const SimFw40 *fw, const SimFw40MacFilter &sender, const uint8_t *destination)
{
    const uint16_t veb = VfVsiOf(fw, sender.seid)->uplink;
    for (const SimFw40MacFilter &filter : fw->sw.macFilters) {
        const SimFw40VfVsi *vsi = VfVsiOf(fw, filter.seid);
        if (vsi == nullptr || filter.seid == sender.seid || vsi->uplink != veb || (filter.flags & kPerfectMatch) == 0 ||
            std::memcmp(filter.address, destination, kAddressBytes) != 0) {
            continue;
        }
        return &filter;
    }
    return nullptr;
}
} // namespace

bool SimFw40VfSwitch(SimFw40 *fw, uint32_t queue, const std::vector<uint8_t> &frame)
{
    if (frame.size() < kAddressBytes || fw->sw.vfVsis.empty()) {
        return false;
    }
    const SimFw40MacFilter *sender = SenderOf(fw, queue);
    const SimFw40MacFilter *receiver = sender != nullptr ? ReceiverOf(fw, *sender, frame.data()) : nullptr;
    if (receiver == nullptr) {
        return false;
    }
    const std::string fault = SimFwFaultValue(fw->device, "vf_switch");
    if (fault == "drop") {
        return true;
    }
    std::vector<uint8_t> switched = frame;
    uint32_t target = receiver->queue;
    if (fault == "misroute") {
        target = sender->queue;
    } else if (fault == "truncate") {
        switched.pop_back();
    } else if (fault == "corrupt" && switched.size() > kAddressBytes) {
        switched[kAddressBytes] = static_cast<uint8_t>(~switched[kAddressBytes]);
    }
    SimFw40DeliverToQueue(fw, switched, target);
    return true;
}
