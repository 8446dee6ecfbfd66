// Port controls of the simulated 100-gigabit firmware: the LAN address
// written over the admin queue (it replaces the factory address in the
// answers of the MAC read until the process ends, as the running address of
// a real port does until the next reset), the port identification LED, the
// MAC configuration and MAC loopback.
#include <array>
#include <map>
#include <string>

#include "sim_device.h"
#include "sim_fw100_i.h"

namespace {

// The written address is sent as its 16-bit and 32-bit parts, each in
// network order: b1 b0 at bytes 18-19, b5 b4 b3 b2 at bytes 20-23.
constexpr uint32_t kAddressOrder[6] = {19, 18, 23, 22, 21, 20};

std::map<std::string, std::array<uint8_t, 6>> &Written()
{
    static std::map<std::string, std::array<uint8_t, 6>> written;
    return written;
}

} // namespace

void SimFw100CurrentLanAddress(const SimAdapter &adapter, uint8_t address[6])
{
    const auto found = Written().find(adapter.name);
    if (found == Written().end()) {
        SimFw100LanMacAddress(adapter, 0, address);
        return;
    }
    for (uint32_t i = 0; i < 6; i++) {
        address[i] = found->second[i];
    }
}

uint16_t SimFw100WriteMac(SimFw100Command *command)
{
    std::array<uint8_t, 6> address{};
    for (uint32_t i = 0; i < 6; i++) {
        address[i] = SimFwGet8(command->descriptor, kAddressOrder[i]);
    }
    if ((address[0] & 0x01) != 0) {
        return SIM_FW_RC_EINVAL; // a group address is no LAN address
    }
    Written()[command->device->adapter->name] = address;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetPortIdLed(SimFw100Command *) { return SIM_FW_RC_OK; }

// The PHY configuration a link reset sends (its 24-byte record: PHY types
// low at 0; the port has none of the high word at 8) names the PHY types the link may use from then on;
// the link follows at once (sim_fw100_linkspeed.h), so the autonegotiation
// restart after it is only taken.
uint16_t SimFw100SetPhyConfig(SimFw100Command *command)
{
    constexpr uint32_t kPhyConfigSize = 24;
    if (command->buffer.size() < kPhyConfigSize) {
        return SIM_FW_RC_EINVAL;
    }
    command->firmware->link.allowedLow = SimFwGet64(command->buffer.data(), 0);
    return SIM_FW_RC_OK;
}
uint16_t SimFw100RestartAutoneg(SimFw100Command *) { return SIM_FW_RC_OK; }
// The port's link event mask is taken; the emulated link posts no event it would hold back.
uint16_t SimFw100SetEventMask(SimFw100Command *) { return SIM_FW_RC_OK; }

// Bytes 16-17 of the parameters: the largest frame the MAC takes, which the
// link information reports from then on; a size of 0 is refused. The pause
// quanta and the drop request are taken.
uint16_t SimFw100SetMacConfig(SimFw100Command *command)
{
    const uint16_t size = SimFwGet16(command->descriptor, 16);
    if (size == 0) {
        return SIM_FW_RC_EINVAL;
    }
    command->firmware->maxFrameSize = size;
    return SIM_FW_RC_OK;
}

// Byte 0 of the parameters: bit 0 turns the MAC loopback on.
uint16_t SimFw100SetMacLoopback(SimFw100Command *command)
{
    command->firmware->macLoopback = (SimFwGet8(command->descriptor, 16) & 0x1u) != 0;
    return SIM_FW_RC_OK;
}
