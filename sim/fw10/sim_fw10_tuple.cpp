// The 10-gigabit five-tuple queue filters (sim_fw_tuple.h), 128 of them:
// source address 0xE000, destination address 0xE200, ports 0xE400
// (destination port in bits 31-16, source port in bits 15-0), control
// 0xE600 and queue 0xE800, + 4 x n each; addresses and ports are held in
// network order. Control: bit 30 turns the filter on, bits 1-0 name the
// protocol (0 TCP, 1 UDP, 2 SCTP, 3 any other), bits 4-2 the priority, and
// bits 29-25 leave out of the comparison, in order, the source address,
// the destination address, the source port, the destination port and the
// protocol. Queue register bits 27-21 name the filter's queue.
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_common.h"
#include "sim_fw_tuple.h"

namespace {
constexpr uint32_t kSource = 0xE000u, kDestination = 0xE200u, kPorts = 0xE400u, kControl = 0xE600u;
constexpr uint32_t kQueue = 0xE800u;
constexpr uint32_t kFilterCount = 128;
constexpr uint32_t kOn = 1u << 30;
constexpr uint32_t kProtocolBits = 0x3u, kPriorityShift = 2, kPriorityBits = 0x7u, kMaskShift = 25;
constexpr uint32_t kQueueShift = 21, kQueueBits = 0x7Fu;
constexpr uint32_t kMaskSource = 0x1u, kMaskDestination = 0x2u, kMaskSourcePort = 0x4u;
constexpr uint32_t kMaskDestinationPort = 0x8u, kMaskProtocol = 0x10u;
constexpr uint8_t kProtocolOfKind[] = {6, 17, 132, 0};

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
} // namespace

uint32_t SimFw10TupleQueue(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    std::vector<SimFwTupleFilter> filters;
    for (uint32_t i = 0; i < kFilterCount; i++) {
        const uint32_t control = Stored(fw, kControl + 4 * i);
        if ((control & kOn) == 0) {
            continue;
        }
        const uint32_t ports = Stored(fw, kPorts + 4 * i);
        const uint32_t mask = control >> kMaskShift;
        SimFwTupleFilter f;
        f.on = true;
        f.protocol = kProtocolOfKind[control & kProtocolBits];
        f.source = __builtin_bswap32(Stored(fw, kSource + 4 * i));
        f.destination = __builtin_bswap32(Stored(fw, kDestination + 4 * i));
        f.sourcePort = __builtin_bswap16(static_cast<uint16_t>(ports));
        f.destinationPort = __builtin_bswap16(static_cast<uint16_t>(ports >> 16));
        f.compareSource = (mask & kMaskSource) == 0;
        f.compareDestination = (mask & kMaskDestination) == 0;
        f.compareSourcePort = (mask & kMaskSourcePort) == 0;
        f.compareDestinationPort = (mask & kMaskDestinationPort) == 0;
        f.compareProtocol = (mask & kMaskProtocol) == 0;
        f.priority = (control >> kPriorityShift) & kPriorityBits;
        f.queue = (Stored(fw, kQueue + 4 * i) >> kQueueShift) & kQueueBits;
        filters.push_back(f);
    }
    const SimFwTupleSteering steering = SimFwTupleSteer(fw->device, filters, frame, SIM_FW10_QUEUES);
    return steering.steers ? steering.queue : SIM_FW10_QUEUES;
}
