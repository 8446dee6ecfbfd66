// The port's PHY loopback: the J63's firmware loops the port back when it
// was told to (set PHY loopback); an external PHY loops the MAC's signal
// back with the J47's system-interface loopback (30.0xC47A bits 11, 1 and
// 0) or, on the other generations, its PCS loopback (3.0 bit 14). The
// J21's and J23's transceivers loop back through their analog registers.
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_phy.h"
#include "tesk_devids.h"
#include "tesk_mac_type.h"

namespace {
constexpr uint32_t kMmdPcs = 3, kPcsControl = 0x0000;
constexpr uint16_t kPcsLoopback = 0x4000;
// A clause-22 PHY's control register (kept as device 0, register 0): bit 14 loops.
constexpr uint32_t kClause22Device = 0, kClause22Control = 0;
constexpr uint32_t kMmdVendor = 30, kJ47SystemInterface = 0xC47A;
constexpr uint16_t kJ47SystemLoopback = 0x0803;
constexpr uint32_t kJ21Transceiver = 0x24;
constexpr uint8_t kJ21TransceiverLoop = 0x01;
constexpr uint32_t kJ23TransceiverPage = 4, kJ23Transceiver = 0x86;
constexpr uint8_t kJ23TransceiverLoop = 0x02;
} // namespace

bool SimFw10TransceiverLoopback(SimFw10 *fw)
{
    if (fw->facts->macType == tesk_mac_J21) {
        return (SimFw10AnalogRegister(fw->device, 0, kJ21Transceiver) & kJ21TransceiverLoop) != 0;
    }
    if (fw->facts->macType == tesk_mac_J23) {
        return (SimFw10AnalogRegister(fw->device, kJ23TransceiverPage, kJ23Transceiver) & kJ23TransceiverLoop) != 0;
    }
    return false;
}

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
    return (SimPhyStored(phy, kMmdPcs, kPcsControl) & kPcsLoopback) != 0 ||
           (SimPhyStored(phy, kClause22Device, kClause22Control) & kPcsLoopback) != 0;
}
