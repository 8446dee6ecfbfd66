// Queue steering by the main VSI's MAC/VLAN elements: an element with the
// to-queue flag (0x8) sends a frame whose destination is its address to
// its queue number, counted from the VSI's first queue (queue-mapping word
// 0, offset bits 8-0). The element's VLAN field plays no part here (VLAN
// pruning is checked before). pool_steer_wrong sends the frame one queue on.
#include <cstring>

#include "sim_fw40_i.h"

namespace {
constexpr uint16_t kToQueue = 0x8;
constexpr uint32_t kQueueMapWord = 32; // VSI context byte of queue-mapping word 0
constexpr uint32_t kQueueOffsetBits = 0x1FF;
} // namespace

bool SimFw40PoolSteer(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t *queue)
{
    if (frame.size() < 6) {
        return false;
    }
    const uint16_t vsi = SimFw40MainVsiSeid(fw);
    for (const SimFw40MacFilter &filter : fw->sw.macFilters) {
        if (filter.seid != vsi || (filter.flags & kToQueue) == 0 || std::memcmp(filter.address, frame.data(), 6) != 0) {
            continue;
        }
        const uint32_t first = (fw->sw.vsiContext[kQueueMapWord] | fw->sw.vsiContext[kQueueMapWord + 1] << 8) &
                               kQueueOffsetBits;
        *queue = first + filter.queue + (SimFwFaultSet(fw->device, "pool_steer_wrong") ? 1u : 0u);
        return true;
    }
    return false;
}
