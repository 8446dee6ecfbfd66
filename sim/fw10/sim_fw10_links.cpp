// LINKS of the simulated 10-gigabit MAC: link up and speed from the host
// description ("link" and "link_speed"); and the link partner's ability
// (0x42B0), whose progress bits the partner of an up link fills. A value
// stored in the register file (by a test, or in registers.txt) is reported
// as it is. The host cannot write them.
// A J23 whose serial path goes to the module (AUTOC2 bits 17-16 binary 10,
// SFI) runs the speed its link-mode select (AUTOC bits 15-13) sets: 1 Gb/s
// in the 1-gigabit and SGMII modes, 10 Gb/s in the 10-gigabit ones, and in
// the autonegotiated ones the fastest it advertises. With the
// link_speed_stuck switch its PHY keeps the description's speed: the link
// is up only while the link mode sets that one.
#include "sim_fw10_i.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "tesk_mac_type.h"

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

constexpr uint32_t kAutoc = 0x042A0u;
constexpr uint32_t kAutoc2 = 0x042A8u;
constexpr uint32_t kSerialPathMask = 0x00030000u;
constexpr uint32_t kSerialPathModule = 0x00020000u;
constexpr uint32_t kModeShift = 13u;
constexpr uint32_t kModeMask = 0x7u;
constexpr uint32_t kAdvertises10G = 0x80000000u | 0x00010000u; // KX4, KR
constexpr uint32_t kAdvertises1G = 0x40000000u;

// The speed the J23's link mode sets on the module path, or null when the
// description's speed holds (another MAC, or another serial path).
const char *LinkModeSpeed(SimFw10 *fw)
{
    if (fw->facts->macType != tesk_mac_J23 ||
        (SimDeviceStoredRegister(fw->device, kAutoc2) & kSerialPathMask) != kSerialPathModule) {
        return nullptr;
    }
    const uint32_t autoc = SimDeviceStoredRegister(fw->device, kAutoc);
    switch ((autoc >> kModeShift) & kModeMask) {
    case 0: // 1 Gb/s without autonegotiation
    case 2: // 1 Gb/s autonegotiated
    case 5: // SGMII
        return "1g";
    case 1: // 10 Gb/s parallel
    case 3: // 10 Gb/s serial
        return "10g";
    default: // autonegotiated KX4/KX/KR
        return (autoc & kAdvertises10G) != 0 ? "10g" : (autoc & kAdvertises1G) != 0 ? "1g" : nullptr;
    }
}

// The speed the link runs, empty while it is down.
std::string Running(SimFw10 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    if (!SimFwCableLinkUp(adapter)) {
        return std::string();
    }
    const char *mode = LinkModeSpeed(fw);
    if (mode == nullptr) {
        return adapter.linkSpeed;
    }
    if (SimFwFaultSet(fw->device, "link_speed_stuck")) {
        return adapter.linkSpeed == mode ? adapter.linkSpeed : std::string();
    }
    return mode;
}

uint32_t Described(SimFw10 *fw)
{
    const std::string running = Running(fw);
    if (running.empty()) {
        return 0;
    }
    for (const SpeedCode &speed : kSpeeds) {
        if (running == speed.name) {
            return kAnComplete | kLinkUp | speed.bits;
        }
    }
    return kAnComplete | kLinkUp;
}
} // namespace

std::string SimFw10LinkSpeed(SimFw10 *fw) { return Running(fw); }

bool SimFw10LinksRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW10_LINKS && offset != SIM_FW10_ANLP1) {
        return false;
    }
    if (SimDeviceHasStoredRegister(fw->device, offset)) {
        *value = SimDeviceStoredRegister(fw->device, offset);
    } else if (offset == SIM_FW10_LINKS) {
        *value = Described(fw);
    } else {
        *value = SimFwCableLinkUp(*fw->device->adapter) ? SIM_FW10_ANLP1_PROGRESS : 0u;
    }
    return true;
}
