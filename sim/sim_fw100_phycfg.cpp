// PHY configuration commands of the simulated 100-gigabit firmware: setting
// the PHY configuration of its one port and restarting auto-negotiation.
// The configuration last accepted is kept in the adapter's state
// ("phy_config": its caps and FEC options bytes).
#include "sim_fw100_i.h"

namespace {
// Set-PHY-configuration record.
const uint32_t kCfgSize = 24;
const uint32_t kCfgCaps = 16;
const uint32_t kCfgFecOptions = 22;
const uint8_t kCfgCapsReservedBit = 0x10;
const char kPhyConfigState[] = "phy_config";
} // namespace

uint16_t SimFw100SetPhyConfig(SimFw100Command *command)
{
    if (command->buffer.size() < kCfgSize || (command->buffer[kCfgCaps] & kCfgCapsReservedBit) != 0) {
        return SIM_FW_RC_EINVAL;
    }
    std::map<std::string, std::string> state;
    SimFwSetStateNumber(&state, "caps", command->buffer[kCfgCaps]);
    SimFwSetStateNumber(&state, "fec_options", command->buffer[kCfgFecOptions]);
    return SimFwSaveState(command->device, kPhyConfigState, state) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100RestartAutoNegotiation(SimFw100Command *) { return SIM_FW_RC_OK; }
