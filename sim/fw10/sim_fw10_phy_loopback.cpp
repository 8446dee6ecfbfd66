// The port's PHY loopback: the J63's firmware loops the port back when it
// was told to (set PHY loopback); an external PHY loops the MAC's signal
// back with the J47's system-interface loopback (30.0xC47A bits 11, 1 and
// 0) or, on the other generations, its PCS loopback (3.0 bit 14).
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_phy.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kMmdPcs = 3, kPcsControl = 0x0000;
constexpr uint16_t kPcsLoopback = 0x4000;
constexpr uint32_t kMmdVendor = 30, kJ47SystemInterface = 0xC47A;
constexpr uint16_t kJ47SystemLoopback = 0x0803;
} // namespace

bool SimFw10PhyLoopback(SimFw10 *fw)
{
    if (fw->facts->macType == tesk_mac_J63) {
        return SimFw10J63PhyLoopbackOn(fw->device);
    }
    const SimPhy *phy = fw->device->adapter != nullptr ? SimPhyOf(*fw->device->adapter) : nullptr;
    if (phy == nullptr) {
        return false;
    }
    if (fw->facts->macType == tesk_mac_J47) {
        return (SimPhyStored(phy, kMmdVendor, kJ47SystemInterface) & kJ47SystemLoopback) == kJ47SystemLoopback;
    }
    return (SimPhyStored(phy, kMmdPcs, kPcsControl) & kPcsLoopback) != 0;
}
