// LINKS of the simulated 10-gigabit MAC: link up and speed from the host
// description ("link" and "link_speed"); and the link partner's ability
// (0x42B0), whose progress bits the partner of an up link fills. A value
// stored in the register file (by a test, or in registers.txt) is reported
// as it is. The host cannot write them.
#include "sim_fw10_i.h"
#include "sim_fw_cable.h"

namespace {
constexpr uint32_t kAnComplete = 0x80000000u;
constexpr uint32_t kLinkUp = 0x40000000u;
constexpr uint32_t kSpeedShift = 28u;
constexpr uint32_t kAlternate = 0x08000000u;

struct SpeedCode {
    const char *name;
    uint32_t bits;
};
const SpeedCode kSpeeds[] = {
    {"10g", 3u << kSpeedShift},          {"2.5g", (3u << kSpeedShift) | kAlternate},
    {"1g", 2u << kSpeedShift},           {"100m", 1u << kSpeedShift},
    {"5g", (1u << kSpeedShift) | kAlternate}, {"10m", 0u},
};

uint32_t Described(const SimAdapter &adapter)
{
    if (!SimFwCableLinkUp(adapter)) {
        return 0;
    }
    for (const SpeedCode &speed : kSpeeds) {
        if (adapter.linkSpeed == speed.name) {
            return kAnComplete | kLinkUp | speed.bits;
        }
    }
    return kAnComplete | kLinkUp;
}
} // namespace

bool SimFw10LinksRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW10_LINKS && offset != SIM_FW10_ANLP1) {
        return false;
    }
    if (SimDeviceHasStoredRegister(fw->device, offset)) {
        *value = SimDeviceStoredRegister(fw->device, offset);
    } else if (offset == SIM_FW10_LINKS) {
        *value = Described(*fw->device->adapter);
    } else {
        *value = SimFwCableLinkUp(*fw->device->adapter) ? SIM_FW10_ANLP1_PROGRESS : 0u;
    }
    return true;
}
