// Receive steering of the simulated 10-gigabit MACs by traffic class: with
// the multi-class DCE mode on, a frame's VLAN priority (an untagged frame
// has priority 0) picks its class and the class the receive queue.
// - J21: receive control 0x50A0 bit 31 turns the classes on; class p takes
//   queue 8 p (eight queues a class), the priority is the class.
// - Later MACs: the multiple-receive-queue control (0x5818) bit 1 turns
//   them on and the priority-to-class map (0xC800, three bits a priority,
//   priority 0 lowest) names each priority's class; a zero map (DCE mode
//   switched off again) steers nothing. Class c takes queue 16 c.
// The fault switch dce_class_wrong sends every frame to queue 0.
// With the control's mode bits 3-0 at 0001 (RSS alone) a frame of no class
// is hashed and steered by the RSS registers the 1g MACs share.
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_common.h"
#include "sim_fw_rss.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kJ21ClassControl = 0x50A0, kJ21ClassesOn = 0x80000000u, kJ21QueuesPerClass = 8;
constexpr uint32_t kQueueControl = 0x5818, kClassesOn = 0x2u;
constexpr uint32_t kQueueModeBits = 0xFu, kQueueModeRss = 0x1u;
constexpr uint32_t kPriorityMap = 0xC800, kClassBits = 3, kClassMask = 0x7u, kQueuesPerClass = 16;
constexpr uint16_t kVlanEthertype = 0x8100;
constexpr uint32_t kPriorityShift = 13;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

uint32_t PriorityOf(const std::vector<uint8_t> &frame)
{
    if (frame.size() < 16 || (frame[12] << 8 | frame[13]) != kVlanEthertype) {
        return 0;
    }
    return static_cast<uint32_t>(frame[14] << 8 | frame[15]) >> kPriorityShift;
}
} // namespace

uint32_t SimFw10ClassQueue(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    uint32_t queue = SIM_FW10_QUEUES;
    if (fw->facts->macType == tesk_mac_J21) {
        if ((Stored(fw, kJ21ClassControl) & kJ21ClassesOn) != 0) {
            queue = PriorityOf(frame) * kJ21QueuesPerClass;
        }
    } else {
        const uint32_t map = Stored(fw, kPriorityMap);
        if ((Stored(fw, kQueueControl) & kClassesOn) != 0 && map != 0) {
            queue = (map >> (kClassBits * PriorityOf(frame)) & kClassMask) * kQueuesPerClass;
        }
    }
    return queue < SIM_FW10_QUEUES && SimFwFaultSet(fw->device, "dce_class_wrong") ? 0u : queue;
}

SimFwRssSteering SimFw10RssSteer(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t control = Stored(fw, kQueueControl);
    return (control & kQueueModeBits) == kQueueModeRss ? SimFwRssSteer(fw->device, control, frame)
                                                       : SimFwRssSteering();
}
