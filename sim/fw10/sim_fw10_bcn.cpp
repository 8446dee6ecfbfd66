// The EtherType queue filters of the simulated 10-gigabit MACs from J23 on
// (the BCN receive test's steering): the filters (0x5128 + 4 f, eight; bit 31 on,
//   bits 15-0 the EtherType, the one behind a VLAN tag) with their queue
//   words (0xEC00 + 4 f; bit 31 steers, bits 22-16 the queue): the first
//   filter on that holds a frame's EtherType steers it to its queue and the
//   advanced write-back reports the match in w0 (bit 15, the filter's index
//   in bits 6-4). rx_queue_stuck keeps a queue from taking frames.
// And the congestion-management tag on transmit (sim_fw_bcn.h): a frame
// sent on transmit queue q below 8 while the BCN control (0x4A90) has bit
// q set leaves with the tag of its queue, of the EtherType in the high half
// of the BCN configuration (0x8B00), unless it already carries that
// EtherType where the tag goes (a congestion notification frame of its
// own). No descriptor bit is needed: the module's descriptor request comes
// only with a packet context, which a plain VLAN-tagged frame does not set.
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_bcn.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kEthertypeFilters = 0x5128, kEthertypeQueues = 0xEC00, kEthertypeFilterCount = 8;
constexpr uint32_t kFilterOn = 0x80000000u, kSteers = 0x80000000u, kQueueShift = 16, kQueueBits = 0x7Fu;
constexpr uint32_t kMatched = 0x8000u, kIndexShift = 4;
constexpr uint16_t kVlanEthertype = 0x8100;
constexpr uint32_t kBcnControl = 0x4A90, kBcnQueueBits = 8, kBcnConfig = 0x8B00, kBcnEthertypeShift = 16;
constexpr size_t kTagOffset = 16;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
} // namespace

SimFw10EthertypeSteering SimFw10EthertypeSteer(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    size_t at = 12;
    if (frame.size() >= 14 && (frame[12] << 8 | frame[13]) == kVlanEthertype) {
        at = 16;
    }
    if (frame.size() < at + 2) {
        return {};
    }
    const uint32_t type = static_cast<uint32_t>(frame[at]) << 8 | frame[at + 1];
    for (uint32_t filter = 0; filter < kEthertypeFilterCount; filter++) {
        const uint32_t value = Stored(fw, kEthertypeFilters + 4 * filter);
        if ((value & kFilterOn) == 0 || (value & 0xFFFFu) != type) {
            continue;
        }
        const uint32_t queue = Stored(fw, kEthertypeQueues + 4 * filter);
        return {(queue & kSteers) != 0, (queue >> kQueueShift) & kQueueBits, kMatched | filter << kIndexShift};
    }
    return {};
}

bool SimFw10QueueStuck(SimFw10 *fw, uint32_t queue)
{
    constexpr uint64_t kNoStuckQueue = ~0ull;
    return SimFwFaultNumber(fw->device, "rx_queue_stuck", kNoStuckQueue) == queue;
}

void SimFw10InsertCongestionTag(SimFw10 *fw, uint32_t queue, std::vector<uint8_t> *frame)
{
    if (queue >= kBcnQueueBits || ((Stored(fw, kBcnControl) >> queue) & 1u) == 0) {
        return;
    }
    const auto ethertype = static_cast<uint16_t>(Stored(fw, kBcnConfig) >> kBcnEthertypeShift);
    if (frame->size() >= kTagOffset + 2 &&
        (static_cast<uint32_t>((*frame)[kTagOffset]) << 8 | (*frame)[kTagOffset + 1]) == ethertype) {
        return;
    }
    SimFwInsertCongestionTag(fw->device, ethertype, queue, frame);
}
