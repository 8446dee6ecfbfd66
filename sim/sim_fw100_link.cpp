// Link commands of the simulated 100-gigabit firmware: the link status, the
// PHY capabilities and configuration and the auto-negotiation restart of its
// one port. The port is a 100 Gb/s direct-attach link (100GBASE-CR4) that is
// up, with pause in both directions and RS FEC. The configuration last
// accepted is kept in the adapter's state ("phy_config": caps and FEC
// options).
#include "sim_fw100_i.h"

namespace {
// Link-status buffer offsets.
const uint32_t kLinkInfo = 2;
const uint32_t kAnInfo = 3;
const uint32_t kMaxFrame = 6;
const uint32_t kLinkConfig = 8;
const uint32_t kLinkSpeed = 10;
const uint32_t kLinkPhyLow = 16;
const uint32_t kLinkPhyHigh = 24;
const uint32_t kLinkStatusSize = 32;
// PHY-capabilities buffer offsets.
const uint32_t kCapsPhyLow = 0;
const uint32_t kCapsPhyHigh = 8;
const uint32_t kCapsByte = 16;
const uint32_t kCapsFecOptions = 34;
const uint32_t kCapsModuleType = 37;
const uint32_t kCapsSize = 560;

const uint64_t kPhy100GBaseCr4 = 1ull << 51;
const uint8_t kLinkUpMediaAvailable = 0x41;
const uint8_t kPauseBoth = 0x60;
const uint16_t kMaxFrameSize = 9728;
const uint8_t kFecRs = 0x2;
const uint16_t kSpeed100G = 0x0400;
const uint8_t kCapsLinkEnabledAutoFec = 0x88;
const uint8_t kFecOptionsAll = 0xC1;
const uint8_t kModuleTypeDirectAttach = 0x11;
// Descriptor byte 18 of the link status: bit 0 asks for link-status events.
const uint32_t kEventsByte = 18;
// Set-PHY-configuration record.
const uint32_t kCfgSize = 24;
const uint32_t kCfgCaps = 16;
const uint32_t kCfgFecOptions = 22;
const uint8_t kCfgCapsReservedBit = 0x10;
const char kPhyConfigState[] = "phy_config";
} // namespace

uint16_t SimFw100GetLinkStatus(SimFw100Command *command)
{
    if (command->buffer.size() < kLinkStatusSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *b = command->buffer.data();
    SimFwPut8(b, kLinkInfo, kLinkUpMediaAvailable);
    SimFwPut8(b, kAnInfo, kPauseBoth);
    SimFwPut16(b, kMaxFrame, kMaxFrameSize);
    SimFwPut8(b, kLinkConfig, kFecRs);
    SimFwPut16(b, kLinkSpeed, kSpeed100G);
    SimFwPut64(b, kLinkPhyLow, kPhy100GBaseCr4);
    SimFwPut64(b, kLinkPhyHigh, 0);
    // The answer echoes whether link-status events are now enabled.
    SimFwPut8(command->descriptor, kEventsByte, SimFwGet8(command->descriptor, kEventsByte) & 0x1);
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetPhyCapabilities(SimFw100Command *command)
{
    if (command->buffer.size() < kCapsSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *b = command->buffer.data();
    SimFwPut64(b, kCapsPhyLow, kPhy100GBaseCr4);
    SimFwPut64(b, kCapsPhyHigh, 0);
    SimFwPut8(b, kCapsByte, kCapsLinkEnabledAutoFec);
    SimFwPut8(b, kCapsFecOptions, kFecOptionsAll);
    SimFwPut8(b, kCapsModuleType, kModuleTypeDirectAttach);
    command->answerLength = kCapsSize;
    return SIM_FW_RC_OK;
}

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
