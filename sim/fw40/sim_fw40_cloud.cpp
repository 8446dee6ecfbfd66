// The cloud filters of the main VSI (add 0x025C, remove 0x025D; the entry
// count at descriptor byte 16, the VSI's SEID at byte 18, 64-byte entries
// in the buffer): an entry names the inner destination MAC address it
// matches (entry bytes 8-13), its flags (byte 30), tenant id (byte 32) and
// queue (byte 36). A tunnelled frame, NVGRE or VXLAN to one of the UDP
// tunnel ports, whose inner destination an entry names lands on that
// entry's queue. Removing an entry the VSI does not hold answers ENOENT.
// Fault switch cloud_filter_off: the entries steer nothing.
#include <algorithm>
#include <cstring>

#include "sim_fw40_i.h"
#include "sim_fw_tunnel.h"

namespace {
constexpr uint32_t kEntryBytes = 64;
constexpr uint32_t kInnerMac = 8;
constexpr uint32_t kFlags = 30;
constexpr uint32_t kTenant = 32;
constexpr uint32_t kQueue = 36;
constexpr uint32_t kMacLength = 6;

SimFw40CloudFilter EntryAt(const uint8_t *entry, uint16_t seid)
{
    SimFw40CloudFilter filter;
    filter.seid = seid;
    std::memcpy(filter.innerMac, entry + kInnerMac, kMacLength);
    filter.flags = SimFwGet16(entry, kFlags);
    filter.tenant = SimFwGet32(entry, kTenant);
    filter.queue = SimFwGet16(entry, kQueue);
    return filter;
}

bool SameEntry(const SimFw40CloudFilter &a, const SimFw40CloudFilter &b)
{
    return a.seid == b.seid && std::memcmp(a.innerMac, b.innerMac, kMacLength) == 0 && a.flags == b.flags &&
           a.tenant == b.tenant && a.queue == b.queue;
}

// The inner frame's offset, for NVGRE or any of the UDP tunnel ports; 0
// when the frame is not tunnelled.
size_t InnerOffset(SimFw40 *fw, const std::vector<uint8_t> &frame)
{
    size_t inner = SimFwTunnelInnerOffset(frame, 0);
    for (uint16_t port : fw->sw.udpPorts) {
        if (inner == 0 && port != 0) {
            inner = SimFwTunnelInnerOffset(frame, port);
        }
    }
    return inner;
}
} // namespace

uint16_t SimFw40CloudFilters(SimFw40 *fw, SimFw40Call *call)
{
    const uint8_t *d = call->descriptor;
    const uint32_t count = d[16];
    const uint16_t seid = SimFwGet16(d, 18);
    if (count == 0 || call->buffer == nullptr || call->bufferSize < count * kEntryBytes ||
        seid != SimFw40MainVsiSeid(fw)) {
        return SIM_FW_RC_EINVAL;
    }
    auto &list = fw->sw.cloudFilters;
    const bool add = SimFwDescOpcode(d) == SIM_FW40_OPC_ADD_CLOUD_FILTERS;
    for (uint32_t i = 0; i < count; i++) {
        const SimFw40CloudFilter filter = EntryAt(call->buffer + i * kEntryBytes, seid);
        auto found = std::find_if(list.begin(), list.end(),
                                  [&filter](const SimFw40CloudFilter &f) { return SameEntry(f, filter); });
        if (add) {
            list.push_back(filter);
        } else if (found == list.end()) {
            return SIM_FW_RC_ENOENT;
        } else {
            list.erase(found);
        }
    }
    return SIM_FW_RC_OK;
}

bool SimFw40CloudSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue)
{
    if (fw->sw.cloudFilters.empty() || SimFwFaultSet(fw->device, "cloud_filter_off")) {
        return false;
    }
    const size_t inner = InnerOffset(fw, frame);
    if (inner == 0 || frame.size() < inner + kMacLength) {
        return false;
    }
    for (const SimFw40CloudFilter &filter : fw->sw.cloudFilters) {
        if (std::memcmp(filter.innerMac, frame.data() + inner, kMacLength) == 0) {
            *queue = filter.queue;
            return true;
        }
    }
    return false;
}
