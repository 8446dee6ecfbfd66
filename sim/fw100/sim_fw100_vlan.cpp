// The port's VLAN mode in the simulated 100-gigabit firmware: set port
// parameters (the flags and bad-frame VSI recorded), set VLAN mode (a
// 100-byte configuration; single VLAN mode from then on) and get VLAN mode
// (bit 0 of byte 0: double VLAN mode on).
#include <algorithm>

#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kVlanModeBufSize = 100;
constexpr uint32_t kPortParamFlags = 16;
constexpr uint32_t kPortParamBadVsi = 18;
constexpr uint8_t kDoubleVlanOn = 0x01;
} // namespace

uint16_t SimFw100SetPortParams(SimFw100Command *command)
{
    SimFw100Vlan &vlan = command->firmware->vlan;
    vlan.portParams++;
    vlan.portParamFlags = SimFwGet16(command->descriptor, kPortParamFlags);
    vlan.portParamBadVsi = SimFwGet16(command->descriptor, kPortParamBadVsi);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetVlanMode(SimFw100Command *command)
{
    if (command->buffer.size() != kVlanModeBufSize) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Vlan &vlan = command->firmware->vlan;
    vlan.sets++;
    vlan.lastSet = command->buffer;
    vlan.doubleVlan = false;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetVlanMode(SimFw100Command *command)
{
    if (command->buffer.size() < kVlanModeBufSize) {
        return SIM_FW_RC_EINVAL;
    }
    std::fill(command->buffer.begin(), command->buffer.end(), 0);
    command->buffer[0] = command->firmware->vlan.doubleVlan ? kDoubleVlanOn : 0;
    command->answerLength = kVlanModeBufSize;
    return SIM_FW_RC_OK;
}
