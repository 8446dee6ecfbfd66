// The PHY's line loopback (sim_fw1_line_loopback.h).
#include "sim_fw1_line_loopback.h"

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw1_phy.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"

namespace {

constexpr uint16_t kLineLoopbackBit = 0x4000;
constexpr uint32_t kIdRevisionMask = 0xFu;
constexpr uint32_t kVendorShift = 16;
constexpr uint32_t kVendorM88 = 0x0141;
// The maker's PHYs with the register on page 2: the Q67 and the two STVs.
constexpr uint32_t kPage2Ids[] = {0x04B10050, 0x04B10100, 0x04B10110};

struct LineRegister {
    uint32_t page;
    uint32_t reg;
};

// The PHY's line-loopback register; false for a PHY without one.
bool RegisterOf(const SimFw1 *fw, LineRegister *where)
{
    const uint32_t id = SimFw1PhyId(fw->device);
    if ((id >> kVendorShift) == kVendorM88 && fw->macType == fumo_Q38) {
        *where = {0, 20};
        return true;
    }
    for (uint32_t page2 : kPage2Ids) {
        if ((id & ~kIdRevisionMask) == page2) {
            *where = {2, 21};
            return true;
        }
    }
    return false;
}

// A frame the line loopback is sending back: one that comes back to a
// looping PHY within that send (two looping ends, a loopback plug) is lost.
thread_local bool t_reflecting = false;

} // namespace

bool SimFw1LineLoopsBack(SimFw1 *fw)
{
    LineRegister where = {};
    uint16_t value = 0;
    return fw->phy != nullptr && RegisterOf(fw, &where) &&
           SimFw1PhyRegister(fw->device, fw->device->adapter->phyAddress, where.page, where.reg, &value) &&
           (value & kLineLoopbackBit) != 0 && !SimFwFaultSet(fw->device, "line_loopback_ignored");
}

bool SimFw1LineLoopFrame(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    if (!SimFw1LineLoopsBack(fw)) {
        return false;
    }
    if (t_reflecting) {
        return true;
    }
    t_reflecting = true;
    (void)SimFwCableSend(fw->device, frame);
    t_reflecting = false;
    return true;
}
