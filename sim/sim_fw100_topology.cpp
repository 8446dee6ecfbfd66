// The simulated 100-gigabit firmware's link topology: the nodes its
// adapter's description lists (the external PHY of "external_phy" as the
// port's PHY node, the PHY ID EEPROM of "phy_id_eeprom", the module cages
// of "cages"), the topology
// device NVM of that PHY (the firmware programs the PHY's NVM from the
// external topology device image it carries, and reads it back 1 to 8
// bytes at a time), and the external PHY control command. The PHY's NVM is
// the PHY model's (sim_phy.h), so a programmed PHY stays programmed.
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw100_board.h"
#include "sim_fw100_i.h"
#include "sim_fw100_topology.h"
#include "sim_phy.h"

namespace {

constexpr uint8_t kPortPhyNode = 0x20; // node type 0, context 2
constexpr uint8_t kIdEepromNode = 0x08;
constexpr uint16_t kPortPhyHandle = 0x0010;
constexpr uint16_t kIdEepromHandle = 0x0041;
constexpr uint8_t kPartIdEeprom = 0x43;
constexpr uint8_t kPartQeb = 0x31;
constexpr uint8_t kPartTamsker = 0x32;
constexpr uint8_t kPartMdioDownload = 0x2F;
constexpr uint32_t kTopoReadMax = 8;
// The external topology device image the firmware carries: its version
// (ver_high, ver_low) in its first 8 bytes, then a fixed pattern.
constexpr uint32_t kImageSize = 0x1000;
constexpr uint32_t kImageVersionHigh = 0x00030002;
constexpr uint32_t kImageVersionLow = 0x00000011;
// Capability element bits of an external topology device image.
constexpr uint32_t kImageLoadEnable = 0x1;
constexpr uint32_t kImageProgramEnable = 0x2;

bool OnPort(const uint8_t *descriptor, uint32_t at)
{
    return SimFwGet8(descriptor, at) == 0 && SimFwGet8(descriptor, at + 1) == 1;
}

// The PHY node's context {port 0, valid, 0x20, index 0} at a descriptor offset.
bool IsPortPhyNode(const SimAdapter &adapter, const uint8_t *descriptor, uint32_t at)
{
    return SimFw100PhyNodePart(adapter) != 0 && OnPort(descriptor, at) &&
           SimFwGet8(descriptor, at + 2) == kPortPhyNode && SimFwGet8(descriptor, at + 3) == 0;
}

} // namespace

uint8_t SimFw100PhyNodePart(const SimAdapter &adapter)
{
    if (adapter.externalPhy == SIM_PHY_QEB) {
        return kPartQeb;
    }
    if (adapter.externalPhy == SIM_PHY_NVR) {
        return kPartTamsker;
    }
    if (adapter.externalPhy == SIM_PHY_MRVL) {
        return kPartMdioDownload;
    }
    return 0;
}

std::vector<uint8_t> SimFw100TopologyImage(void)
{
    std::vector<uint8_t> image(kImageSize);
    SimFwPut32(image.data(), 0, kImageVersionHigh);
    SimFwPut32(image.data(), 4, kImageVersionLow);
    for (uint32_t i = 8; i < kImageSize; i++) {
        image[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    return image;
}

bool SimFw100TopologyImageElement(const SimAdapter &adapter, uint32_t *number, uint32_t *logical, uint32_t *physical)
{
    const uint8_t part = SimFw100PhyNodePart(adapter);
    if (part == 0) {
        return false;
    }
    *number = kImageVersionHigh;
    *logical = kImageVersionLow;
    *physical = static_cast<uint32_t>(part) << 8 | kImageLoadEnable | kImageProgramEnable;
    return true;
}

bool SimFw100PhyFirmwareVersion(const SimAdapter &adapter, uint8_t version[8])
{
    SimPhy *phy = SimFw100PhyNodePart(adapter) != 0 ? SimPhyOf(adapter) : nullptr;
    if (phy == nullptr || !SimPhyReadNvm(phy, 0, version, 8)) {
        return false;
    }
    bool erased = true;
    for (uint32_t i = 0; i < 8; i++) {
        erased = erased && version[i] == 0xFF;
    }
    if (erased) {
        for (uint32_t i = 0; i < 8; i++) {
            version[i] = 0;
        }
    }
    return true;
}

uint16_t SimFw100GetLinkTopo(SimFw100Command *command)
{
    const SimAdapter &adapter = *command->device->adapter;
    uint8_t *d = command->descriptor;
    uint16_t handle = 0;
    uint8_t part = 0;
    if (IsPortPhyNode(adapter, d, 16)) {
        handle = kPortPhyHandle;
        part = SimFw100PhyNodePart(adapter);
    } else if (adapter.phyIdEeprom && OnPort(d, 16) && SimFwGet8(d, 18) == kIdEepromNode && SimFwGet8(d, 19) == 0) {
        handle = kIdEepromHandle;
        part = kPartIdEeprom;
    } else if (OnPort(d, 16) && SimFw100CageNode(adapter, SimFwGet8(d, 18), SimFwGet8(d, 19), &handle, &part)) {
        // a module cage of the board (sim_fw100_board.h)
    } else {
        return SIM_FW_RC_ENOENT;
    }
    SimFwPut16(d, 20, handle);
    SimFwPut8(d, 22, part);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ProgramTopologyDeviceNvm(SimFw100Command *command)
{
    const SimAdapter &adapter = *command->device->adapter;
    if (!IsPortPhyNode(adapter, command->descriptor, 16)) {
        return SIM_FW_RC_ENOENT;
    }
    SimPhy *phy = SimPhyOf(adapter);
    const std::vector<uint8_t> image = SimFw100TopologyImage();
    if (phy == nullptr || !SimPhyWriteNvm(phy, 0, image.data(), static_cast<uint32_t>(image.size()))) {
        return SIM_FW_RC_EIO;
    }
    command->completionEvent = true;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ReadTopologyDeviceNvm(SimFw100Command *command)
{
    const SimAdapter &adapter = *command->device->adapter;
    if (!IsPortPhyNode(adapter, command->descriptor, 16)) {
        return SIM_FW_RC_ENOENT;
    }
    const uint32_t length = static_cast<uint32_t>(command->buffer.size());
    if (length == 0 || length > kTopoReadMax) {
        return SIM_FW_RC_EINVAL;
    }
    SimPhy *phy = SimPhyOf(adapter);
    if (phy == nullptr || !SimPhyReadNvm(phy, SimFwGet32(command->descriptor, 20), command->buffer.data(), length)) {
        return SIM_FW_RC_EINVAL;
    }
    command->answerLength = length;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ExternalPhyControl(SimFw100Command *command)
{
    // Debug mode (flags 8, 16, 24, 0) and the reset of the external PHY
    // (flag 1) need a PHY node behind the port; there is nothing more to model.
    if (SimFw100PhyNodePart(*command->device->adapter) == 0 && SimFwGet8(command->descriptor, 19) == 1) {
        return SIM_FW_RC_ENOENT;
    }
    return SIM_FW_RC_OK;
}
