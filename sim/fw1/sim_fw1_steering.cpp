// Receive steering by the pool select bits of the receive address
// registers (sim_fw1_steering.h).
#include "sim_fw1_steering.h"

#include <algorithm>

#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw_common.h"
#include "sim_fw_tuple.h"

namespace {
constexpr uint32_t kPoolControl = 0x5818u;
constexpr uint32_t kPoolsOn = 0x3u;
constexpr uint32_t kAddressValid = 0x80000000u;
constexpr uint32_t kPoolShift = 18;
constexpr uint32_t kPoolBits = 0xFFu;
constexpr uint32_t kAddressEntries = 24;
constexpr uint32_t kQ73AddressEntries = 32;  // the Q73 and Q74 hold 32 receive addresses
constexpr uint64_t kNoStuckQueue = ~0ull;
constexpr uint32_t kRctlUnicastPromiscuous = 1u << 3;
constexpr uint32_t kRctlMulticastPromiscuous = 1u << 4;
constexpr uint32_t kRctlBroadcastAccept = 1u << 15;
constexpr uint8_t kGroupBit = 0x01u;
constexpr uint32_t kPoolsMask = 0x3u;
constexpr uint32_t kDceMode = 0x1u;                     // pool control: classes without pools
constexpr uint32_t kTrafficClassControl = 0x18u;
constexpr uint32_t kTrafficClassesOn = 1u << 29;
constexpr uint32_t kTrafficClasses = 2;
constexpr uint32_t kPriorityShift = 13;
constexpr uint32_t kEthertypeFilters = 0x5CB0u;
constexpr uint32_t kEthertypeFilterCount = 8;
constexpr uint32_t kEthertypeFilterOn = 1u << 26;
constexpr uint32_t kEthertypeQueueOn = 1u << 31;
constexpr uint32_t kEthertypeQueueShift = 16;
constexpr uint32_t kEthertypeQueueBits = 0xFu;
constexpr uint32_t kEthertypeMatched = 1u << 15;
constexpr uint32_t kEthertypeIndexShift = 4;
constexpr size_t kEthertypeAt = 12;
constexpr uint32_t kVlanEthertype = 0x8100u;
constexpr size_t kVlanTagBytes = 4;

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
uint32_t AddressLow(uint32_t entry) { return entry < 16 ? 0x5400u + 8u * entry : 0x5460u + 8u * entry; }

// The receive address entries the controller compares a destination with.
uint32_t AddressEntries(const SimFw1 *fw)
{
    return fw->macType == fumo_Q73 || fw->macType == fumo_Q74 ? kQ73AddressEntries : kAddressEntries;
}

// The pool of an address entry: a bit mask from the Q61 (MAC id 64) on, a
// number before.
uint32_t PoolOf(SimFw1 *fw, uint32_t high)
{
    const uint32_t field = (high >> kPoolShift) & kPoolBits;
    if (fw->macType < fumo_Q61) {
        return field;
    }
    for (uint32_t bit = 0; bit < 8; bit++) {
        if ((field >> bit & 1u) != 0) {
            return bit;
        }
    }
    return 0;
}

// The high word of the valid receive address entry that holds the frame's
// destination, or 0 when none does.
uint32_t MatchingEntryHigh(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    for (uint32_t entry = 0; entry < AddressEntries(fw); entry++) {
        const uint32_t low = Stored(fw, AddressLow(entry));
        const uint32_t high = Stored(fw, AddressLow(entry) + 4);
        if ((high & kAddressValid) == 0) {
            continue;
        }
        const uint8_t address[6] = {static_cast<uint8_t>(low),       static_cast<uint8_t>(low >> 8),
                                    static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 24),
                                    static_cast<uint8_t>(high),      static_cast<uint8_t>(high >> 8)};
        if (std::equal(address, address + 6, frame.begin())) {
            return high;
        }
    }
    return 0;
}
} // namespace

// With the traffic classes on, a tagged frame's priority picks its class
// (the last class takes the priorities above it), whose first queue is the
// class times the class count.
uint32_t ClassQueue(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    if (frame.size() < 16 || frame[12] != 0x81 || frame[13] != 0x00 || SimFwFaultSet(fw->device, "dce_class_wrong")) {
        return 0;
    }
    const uint32_t priority = static_cast<uint32_t>(frame[14] << 8 | frame[15]) >> kPriorityShift;
    return std::min(priority, kTrafficClasses - 1) * kTrafficClasses;
}

uint32_t SimFw1SteeredQueue(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t pools = Stored(fw, kPoolControl) & kPoolsMask;
    if (pools == kDceMode && (Stored(fw, kTrafficClassControl) & kTrafficClassesOn) != 0) {
        return ClassQueue(fw, frame);
    }
    if (pools != kPoolsOn || frame.size() < 6) {
        return SIM_FW1_QUEUES;
    }
    const uint32_t high = MatchingEntryHigh(fw, frame);
    if (high == 0) {
        return SIM_FW1_QUEUES;
    }
    uint32_t queue = PoolOf(fw, high);
    if (SimFwFaultSet(fw->device, "pool_steer_wrong")) {
        queue++;
    }
    return queue < SIM_FW1_QUEUES ? queue : SIM_FW1_QUEUES;
}

SimFw1EthertypeMatch SimFw1MatchEthertypeFilter(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    // The EtherType behind one VLAN tag counts.
    size_t at = kEthertypeAt;
    if (frame.size() >= at + 2 && (static_cast<uint32_t>(frame[at]) << 8 | frame[at + 1]) == kVlanEthertype) {
        at += kVlanTagBytes;
    }
    if (frame.size() < at + 2) {
        return {};
    }
    const uint32_t type = static_cast<uint32_t>(frame[at]) << 8 | frame[at + 1];
    for (uint32_t filter = 0; filter < kEthertypeFilterCount; filter++) {
        const uint32_t value = Stored(fw, kEthertypeFilters + 4 * filter);
        if ((value & kEthertypeFilterOn) == 0 || (value & 0xFFFFu) != type) {
            continue;
        }
        return {(value & kEthertypeQueueOn) != 0, (value >> kEthertypeQueueShift) & kEthertypeQueueBits,
                kEthertypeMatched | filter << kEthertypeIndexShift};
    }
    return {};
}

uint32_t SimFw1TupleQueue(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    constexpr uint32_t kTupleProtocol = 0x59E0u, kTuplePort = 0x5A80u, kTupleControl = 0x5AA0u;
    constexpr uint32_t kTupleFilterCount = 8;
    constexpr uint32_t kControlOn = 0x7FFFFu;
    constexpr uint32_t kProtocolBypass = 1u << 28, kPortBypass = 1u << 17;
    constexpr uint32_t kQueueShift = 16, kQueueBits = 0x7u, kPriorityShift = 29;
    std::vector<SimFwTupleFilter> filters(kTupleFilterCount);
    for (uint32_t i = 0; i < kTupleFilterCount; i++) {
        const uint32_t protocol = Stored(fw, kTupleProtocol + 4 * i);
        const uint32_t port = Stored(fw, kTuplePort + 4 * i);
        SimFwTupleFilter &f = filters[i];
        f.on = (Stored(fw, kTupleControl + 4 * i) & kControlOn) != 0;
        f.protocol = static_cast<uint8_t>(protocol);
        f.compareProtocol = (protocol & kProtocolBypass) == 0;
        f.destinationPort = __builtin_bswap16(static_cast<uint16_t>(port));
        f.compareDestinationPort = (port & kPortBypass) == 0;
        f.priority = port >> kPriorityShift;
        f.queue = (protocol >> kQueueShift) & kQueueBits;
    }
    const SimFwTupleSteering steering = SimFwTupleSteer(fw->device, filters, frame, SIM_FW1_QUEUES);
    return steering.steers ? steering.queue : SIM_FW1_QUEUES;
}

bool SimFw1AddressFilterPasses(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    if (frame.size() < 6 || SimFwFaultSet(fw->device, "rx_filter_open")) {
        return true;
    }
    const uint32_t rctl = SimFwFaultSet(fw->device, "rx_promisc_off")
                              ? Stored(fw, SIM_FW1_RCTL) & ~(kRctlUnicastPromiscuous | kRctlMulticastPromiscuous)
                              : Stored(fw, SIM_FW1_RCTL);
    if (std::all_of(frame.begin(), frame.begin() + 6, [](uint8_t b) { return b == 0xFFu; })) {
        return (rctl & kRctlBroadcastAccept) != 0 || MatchingEntryHigh(fw, frame) != 0;
    }
    const uint32_t promiscuous = (frame[0] & kGroupBit) != 0 ? kRctlMulticastPromiscuous : kRctlUnicastPromiscuous;
    return (rctl & promiscuous) != 0 || MatchingEntryHigh(fw, frame) != 0;
}

bool SimFw1QueueStuck(SimFw1 *fw, uint32_t queue)
{
    return SimFwFaultNumber(fw->device, "rx_queue_stuck", kNoStuckQueue) == queue;
}
