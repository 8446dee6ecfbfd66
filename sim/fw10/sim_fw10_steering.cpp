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
// A frame behind the J47's CTS L2 or SIA tag is hashed as the frame the tag
// names (sim_fw10_tag_parser.h).
// Pools: a frame whose destination a valid receive address entry holds
// goes to that entry's pool. J21: 0x581C bit 0 turns the pools on, the
// entry's high word bits 21-18 name the pool, pool p takes queue p; with
// the traffic classes on as well, the frame of class c takes queue 8 c + p.
// Later MACs: mode bits 3-0 at 1000 turn them on, the entry's pool-select
// pair (0xA600 + 8 i, 64 bits) names its pools (the lowest counts), pool p
// takes queue 2 p; at 1011 (pools with two RSS queues each) or 1010 (four
// each) the frame is hashed as well and takes queue p x the pool's queue
// count + the redirection table's queue within the pool. A pool mode (bit
// 3 set) is no traffic-class mode. The fault switch pool_steer_wrong sends
// the frame one queue on.
// Address filter: a unicast frame passes when a valid receive address entry
// holds its destination or unicast promiscuous (filter control 0x5080 bit 9)
// is on, a multicast one with an entry or multicast promiscuous (bit 8), a
// broadcast one with an entry or broadcast accept (bit 10). rx_filter_open
// lets every frame through, rx_promisc_off ignores the promiscuous bits.
#include <algorithm>

#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw10_tag_parser.h"
#include "sim_fw_common.h"
#include "sim_fw_rss.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kJ21ClassControl = 0x50A0, kJ21ClassesOn = 0x80000000u, kJ21QueuesPerClass = 8;
constexpr uint32_t kQueueControl = 0x5818, kClassesOn = 0x2u;
constexpr uint32_t kQueueModeBits = 0xFu, kQueueModeRss = 0x1u, kQueueModePools = 0x8u, kQueueModePoolBit = 0x8u;
constexpr uint32_t kQueueModePoolsRss4 = 0xAu, kQueueModePoolsRss2 = 0xBu;
constexpr uint32_t kJ21PoolControl = 0x581C, kJ21PoolsOn = 0x1u, kJ21PoolShift = 18, kJ21PoolMask = 0xFu;
constexpr uint32_t kAddressLowBlock = 0x5400, kAddressHighBlock = 0xA200, kAddressLowEntries = 16;
constexpr uint32_t kAddressEntries = 128, kAddressValid = 0x80000000u;
constexpr uint32_t kPoolSelect = 0xA600, kPools = 64, kQueuesPerPool = 2, kRssQueuesPerPoolWide = 4;
constexpr uint32_t kPriorityMap = 0xC800, kClassBits = 3, kClassMask = 0x7u, kQueuesPerClass = 16;
constexpr uint16_t kVlanEthertype = 0x8100;
constexpr uint32_t kFilterControl = 0x5080, kMulticastPromiscuous = 0x100u, kUnicastPromiscuous = 0x200u;
constexpr uint32_t kBroadcastAccept = 0x400u;
constexpr uint8_t kGroupBit = 0x01;
constexpr uint32_t kPriorityShift = 13;

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

// The receive address entry i's low register (entries 16 on in the second
// block, at the offset of their index).
uint32_t AddressLowOf(uint32_t entry)
{
    return entry < kAddressLowEntries ? kAddressLowBlock + 8 * entry : kAddressHighBlock + 8 * entry;
}

// The high word of the valid entry that holds the frame's destination, or 0.
uint32_t MatchingEntry(SimFw10 *fw, const std::vector<uint8_t> &frame, uint32_t *entryOut)
{
    for (uint32_t entry = 0; entry < kAddressEntries && frame.size() >= 6; entry++) {
        const uint32_t low = Stored(fw, AddressLowOf(entry));
        const uint32_t high = Stored(fw, AddressLowOf(entry) + 4);
        const uint8_t address[6] = {static_cast<uint8_t>(low),       static_cast<uint8_t>(low >> 8),
                                    static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 24),
                                    static_cast<uint8_t>(high),      static_cast<uint8_t>(high >> 8)};
        if ((high & kAddressValid) != 0 && std::equal(address, address + 6, frame.begin())) {
            *entryOut = entry;
            return high;
        }
    }
    return 0;
}

uint32_t PriorityOf(const std::vector<uint8_t> &frame)
{
    if (frame.size() < 16 || (frame[12] << 8 | frame[13]) != kVlanEthertype) {
        return 0;
    }
    return static_cast<uint32_t>(frame[14] << 8 | frame[15]) >> kPriorityShift;
}
} // namespace

bool SimFw10AddressFilterPasses(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    if (frame.size() < 6 || SimFwFaultSet(fw->device, "rx_filter_open")) {
        return true;
    }
    uint32_t entry = 0;
    if (MatchingEntry(fw, frame, &entry) != 0) {
        return true;
    }
    const uint32_t control = SimFwFaultSet(fw->device, "rx_promisc_off")
                                 ? Stored(fw, kFilterControl) & ~(kUnicastPromiscuous | kMulticastPromiscuous)
                                 : Stored(fw, kFilterControl);
    if (std::all_of(frame.begin(), frame.begin() + 6, [](uint8_t b) { return b == 0xFFu; })) {
        return (control & kBroadcastAccept) != 0;
    }
    return (control & ((frame[0] & kGroupBit) != 0 ? kMulticastPromiscuous : kUnicastPromiscuous)) != 0;
}

uint32_t SimFw10ClassQueue(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    uint32_t queue = SIM_FW10_QUEUES;
    if (fw->facts->macType == tesk_mac_J21) {
        if ((Stored(fw, kJ21ClassControl) & kJ21ClassesOn) != 0) {
            queue = PriorityOf(frame) * kJ21QueuesPerClass;
        }
    } else {
        const uint32_t map = Stored(fw, kPriorityMap);
        const uint32_t control = Stored(fw, kQueueControl);
        if ((control & kClassesOn) != 0 && (control & kQueueModePoolBit) == 0 && map != 0) {
            queue = (map >> (kClassBits * PriorityOf(frame)) & kClassMask) * kQueuesPerClass;
        }
    }
    return queue < SIM_FW10_QUEUES && SimFwFaultSet(fw->device, "dce_class_wrong") ? 0u : queue;
}

SimFwRssSteering SimFw10RssSteer(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t control = Stored(fw, kQueueControl);
    if ((control & kQueueModeBits) != kQueueModeRss) {
        return SimFwRssSteering();
    }
    return SimFwRssSteer(fw->device, control, SimFw10ParsedView(fw, frame));
}

uint32_t SimFw10PoolQueue(SimFw10 *fw, const std::vector<uint8_t> &frame, SimFwRssSteering *rss)
{
    const bool j21 = fw->facts->macType == tesk_mac_J21;
    const uint32_t control = Stored(fw, kQueueControl);
    const uint32_t mode = control & kQueueModeBits;
    const bool on = j21 ? (Stored(fw, kJ21PoolControl) & kJ21PoolsOn) != 0
                        : mode == kQueueModePools || mode == kQueueModePoolsRss2 || mode == kQueueModePoolsRss4;
    uint32_t entry = 0;
    const uint32_t high = on ? MatchingEntry(fw, frame, &entry) : 0;
    if (high == 0) {
        return SIM_FW10_QUEUES;
    }
    uint32_t queue = 0;
    if (j21) {
        queue = (high >> kJ21PoolShift) & kJ21PoolMask;
    } else {
        const uint64_t pools = Stored(fw, kPoolSelect + 8 * entry) |
                               static_cast<uint64_t>(Stored(fw, kPoolSelect + 8 * entry + 4)) << 32;
        uint32_t pool = 0;
        while (pool < kPools && ((pools >> pool) & 1u) == 0) {
            pool++;
        }
        const uint32_t perPool = mode == kQueueModePoolsRss4 ? kRssQueuesPerPoolWide : kQueuesPerPool;
        queue = pool < kPools ? pool * perPool : 0;
        if (mode != kQueueModePools) {
            *rss = SimFwRssSteer(fw->device, control, frame);
            queue += rss->on ? rss->queue % perPool : 0;
        }
    }
    if (SimFwFaultSet(fw->device, "pool_steer_wrong")) {
        queue++;
    }
    return queue < SIM_FW10_QUEUES ? queue : SIM_FW10_QUEUES;
}

uint32_t SimFw10ClassPoolQueue(SimFw10 *fw, const std::vector<uint8_t> &frame, SimFwRssSteering *rss)
{
    const uint32_t classQueue = SimFw10ClassQueue(fw, frame);
    const uint32_t poolQueue = SimFw10PoolQueue(fw, frame, rss);
    if (fw->facts->macType == tesk_mac_J21 && classQueue < SIM_FW10_QUEUES && poolQueue < SIM_FW10_QUEUES) {
        return std::min(classQueue + poolQueue, SIM_FW10_QUEUES);
    }
    if (classQueue < SIM_FW10_QUEUES) {
        *rss = SimFwRssSteering();
        return classQueue;
    }
    return poolQueue;
}
