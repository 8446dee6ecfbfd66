// The Gorlance flow-steering table of the simulated J23 and later MACs
// (before J63): the control register reports the table ready (bit 3) as
// soon as the host writes it, and the command register runs its command at
// once and reads back with the command bits clear. Add stores the hash
// register's word, remove takes it away, query reports (bit 2) whether it is
// there; bit 8 clears the table while set. An add also keeps the filter the
// command describes: the queue in bits 22-16, the flow type in bits 7-5,
// bit 23 for a tunnelled flow, and the perfect filter registers 0xEE18,
// 0xEE1C, 0xEE20 and 0xEE24 as they stand (sim_fw10_gorlance_match.cpp
// steers frames by them). Fault switches: glnc_init_stuck (the table never
// reports ready) and glnc_cmd_stuck (every command stays pending).
#include "sim_device_state.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kControl = 0x0EE00u;
constexpr uint32_t kHash = 0x0EE28u;
constexpr uint32_t kCommand = 0x0EE2Cu;
constexpr uint32_t kInitDone = 0x8u;
constexpr uint32_t kCommandMask = 0x3u;
constexpr uint32_t kAdd = 1u;
constexpr uint32_t kRemove = 2u;
constexpr uint32_t kQuery = 3u;
constexpr uint32_t kFilterValid = 0x4u;
constexpr uint32_t kClearTable = 0x100u;
constexpr uint32_t kSource = 0x0EE18u, kDestination = 0x0EE1Cu, kPorts = 0x0EE20u, kVlanFlexible = 0x0EE24u;
constexpr uint32_t kQueueShift = 16, kQueueBits = 0x7Fu, kFlowTypeShift = 5, kFlowTypeBits = 0x7u;
constexpr uint32_t kTunnel = 0x800000u;

SimFw10GorlanceFilter FilterOf(SimFw10 *fw, uint32_t command)
{
    SimFw10GorlanceFilter filter;
    filter.queue = (command >> kQueueShift) & kQueueBits;
    filter.flowType = (command >> kFlowTypeShift) & kFlowTypeBits;
    filter.tunnel = (command & kTunnel) != 0;
    filter.source = SimDeviceStoredRegister(fw->device, kSource);
    filter.destination = SimDeviceStoredRegister(fw->device, kDestination);
    filter.ports = SimDeviceStoredRegister(fw->device, kPorts);
    filter.vlanFlexible = SimDeviceStoredRegister(fw->device, kVlanFlexible);
    return filter;
}

bool HasTable(const SimFw10 *fw)
{
    const uint32_t type = fw->facts->macType;
    return type == tesk_mac_J23 || type == tesk_mac_J46 || type == tesk_mac_J47 || type == tesk_mac_J47EM_x ||
           type == tesk_mac_J47EM_a;
}

uint32_t RunCommand(SimFw10 *fw, uint32_t value)
{
    SimFw10GorlanceTable &table = fw->gorlanceFilters;
    if ((value & kClearTable) != 0) {
        fw->gorlance.clear();
        table.filters.clear();
        table.perfectStale = true;
    }
    const uint32_t hash = SimDeviceStoredRegister(fw->device, kHash);
    uint32_t done = value & ~(kCommandMask | kFilterValid);
    switch (value & kCommandMask) {
    case kAdd:
        fw->gorlance.insert(hash);
        table.filters[hash] = FilterOf(fw, value);
        table.perfectStale = true;
        break;
    case kRemove:
        fw->gorlance.erase(hash);
        table.filters.erase(hash);
        table.perfectStale = true;
        break;
    case kQuery:
        done |= fw->gorlance.count(hash) != 0 ? kFilterValid : 0u;
        break;
    default:
        break;
    }
    return done;
}
} // namespace

bool SimFw10GorlanceWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (!HasTable(fw) || (offset != kControl && offset != kCommand)) {
        return false;
    }
    if (offset == kControl) {
        const bool ready = !SimFwFaultSet(fw->device, "glnc_init_stuck");
        return SimDeviceStoreRegister(fw->device, offset, ready ? value | kInitDone : value & ~kInitDone);
    }
    if (SimFwFaultSet(fw->device, "glnc_cmd_stuck")) {
        return SimDeviceStoreRegister(fw->device, offset, value);
    }
    return SimDeviceStoreRegister(fw->device, offset, RunCommand(fw, value));
}
