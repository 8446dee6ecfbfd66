// Port commands of the simulated 100-gigabit firmware that bring-up sends:
// PHY capabilities (the port's PHY types), link information (the link up at
// the speed sim_fw100_linkspeed.h gives) and the MAC address read (one LAN
// address per function), with the external PHY's firmware version in the
// capabilities.
#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw100_topology.h"
#include "sim_fw_cable.h"

namespace {
const uint32_t kPhyCapsSize = 560;
const uint8_t kPhyCapsByte = 0x08;
const uint32_t kPhyFirmwareVersion = 26; // 8 bytes: the external PHY's firmware
const uint32_t kLinkInfoSize = 32;
const uint8_t kLinkUp = 0x01;
const uint8_t kMediaAvailable = 0x40;
const uint8_t kAutoNegotiationDone = 0x01;
const uint8_t kEnableLinkEvents = 3;
const uint32_t kMacEntrySize = 8;
const uint8_t kMacTypeLan = 0;
const uint8_t kLanAddressValid = 0x10;
} // namespace

uint16_t SimFw100GetPhyCaps(SimFw100Command *command)
{
    if (command->buffer.size() < kPhyCapsSize) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwPut64(command->buffer.data(), 0, SimFw100PortPhyTypes(*command->device->adapter));
    SimFwPut8(command->buffer.data(), 16, kPhyCapsByte);
    uint8_t phyVersion[8];
    if (SimFw100PhyFirmwareVersion(*command->device->adapter, phyVersion)) {
        for (uint32_t i = 0; i < 8; i++) {
            SimFwPut8(command->buffer.data(), kPhyFirmwareVersion + i, phyVersion[i]);
        }
    }
    command->answerLength = kPhyCapsSize;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetLinkInfo(SimFw100Command *command)
{
    if (command->buffer.size() < kLinkInfoSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *info = command->buffer.data();
    // Media there, but for a cable pulled or coming back from a reset of
    // either end, or a port whose partner is gone (the link_down switch);
    // the link up while it runs at a speed its configuration allows.
    const SimAdapter &adapter = *command->device->adapter;
    const bool media = (adapter.cablePeer.empty() || SimFwCableLinkUp(adapter)) &&
                       !SimFwFaultSet(command->device, "link_down");
    const SimFw100LinkNow link = SimFw100CurrentLink(command->device);
    const bool up = media && link.up;
    SimFwPut8(info, 2, static_cast<uint8_t>((media ? kMediaAvailable : 0) | (up ? kLinkUp : 0)));
    SimFwPut8(info, 3, kAutoNegotiationDone);
    SimFwPut16(info, 6, command->firmware->maxFrameSize);
    SimFwPut16(info, 10, up ? link.speed : 0);
    SimFwPut64(info, 16, up ? link.phyLow : 0);
    SimFwPut64(info, 24, up ? link.phyHigh : 0);
    SimFwPut8(command->descriptor, 18, SimFwGet8(command->descriptor, 18) == kEnableLinkEvents ? 1 : 0);
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ReadMac(SimFw100Command *command)
{
    if (command->buffer.size() < 2 * kMacEntrySize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t address[6];
    SimFw100CurrentLanAddress(*command->device->adapter, address);
    uint8_t *entry = command->buffer.data();
    SimFwPut8(entry, 0, 0);
    SimFwPut8(entry, 1, kMacTypeLan);
    for (uint32_t i = 0; i < 6; i++) {
        SimFwPut8(entry, 2 + i, address[i]);
    }
    SimFwPut8(command->descriptor, 16, kLanAddressValid);
    SimFwPut8(command->descriptor, 20, 1);
    command->answerLength = kMacEntrySize;
    return SIM_FW_RC_OK;
}
