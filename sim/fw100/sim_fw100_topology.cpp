// The simulated 100-gigabit firmware's link topology: the nodes its
// adapter's description lists (the external PHY of "external_phy" as the
// port's PHY node, the PHY ID EEPROM of "phy_id_eeprom", the module cages
// of "cages"), the topology
// device NVM of that PHY (the firmware programs the PHY's NVM from the
// external topology device image it carries, and reads it back 1 to 8
// bytes at a time), and the external PHY control command (whose debug mode
// hands an NVR PHY's flash interface to the host). The PHY's NVM is the PHY
// model's (sim_phy.h), so a programmed PHY stays programmed.
#include <algorithm>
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
// Flags of the external PHY control command.
constexpr uint8_t kPhyDebugModeOff = 0;
constexpr uint8_t kPhyControlReset = 1;
constexpr uint32_t kPhyModulePartByte = 13;
constexpr uint32_t kPhyPointers = 4; // words 0x68 to 0x6B
constexpr uint16_t kPointerValueMask = 0x7FFF;
// The version words of the MDIO-download PHY's running firmware.
constexpr uint32_t kMrvlVersionDevice = 1;
constexpr uint32_t kMrvlVersionHigh = 0xC011;
constexpr uint32_t kMrvlVersionLow = 0xC012;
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

const SimFw100PhyVersion kSimFw100FactoryPhyVersion = {{0x0003, 0x0002, 0x0011, 0x0000}};

std::vector<uint8_t> SimFw100BuildPhyModule(uint8_t part, const SimFw100PhyVersion &version)
{
    std::vector<uint8_t> module(SIM_FW100_PHY_MODULE_BYTES);
    for (uint32_t i = 0; i < SIM_FW100_PHY_MODULE_BYTES; i++) {
        module[i] = static_cast<uint8_t>(i * 13 + 5 + part);
    }
    SimFwPut32(module.data(), 0, SIM_FW100_PHY_MODULE_BYTES / 2);
    SimFwPut16(module.data(), 6, version.field[0]);
    SimFwPut16(module.data(), 4, version.field[1]);
    SimFwPut16(module.data(), 10, version.field[2]);
    SimFwPut16(module.data(), 8, version.field[3]);
    SimFwPut8(module.data(), 12, 0);
    SimFwPut8(module.data(), kPhyModulePartByte, part);
    return module;
}

void SimFw100PutPhyModule(std::vector<uint16_t> *shadowRam, const SimAdapter &adapter,
                          const SimFw100PhyVersion &version)
{
    const uint8_t part = SimFw100PhyNodePart(adapter);
    if (part == 0 || shadowRam->size() < SIM_FW100_PHY_MODULE_AREA + SIM_FW100_PHY_MODULE_BYTES / 2) {
        return;
    }
    const std::vector<uint8_t> module = SimFw100BuildPhyModule(part, version);
    for (uint32_t i = 0; i < SIM_FW100_PHY_MODULE_BYTES / 2; i++) {
        (*shadowRam)[SIM_FW100_PHY_MODULE_AREA + i] = SimFwGet16(module.data(), 2 * i);
    }
    (*shadowRam)[SIM_FW100_SR_PHY_MODULE] = SIM_FW100_PHY_MODULE_AREA;
}

std::vector<uint8_t> SimFw100PhyModuleOf(const std::vector<uint16_t> &shadowRam, uint8_t part)
{
    for (uint32_t pointer = 0; pointer < kPhyPointers && SIM_FW100_SR_PHY_MODULE + pointer < shadowRam.size();
         pointer++) {
        const uint32_t start = shadowRam[SIM_FW100_SR_PHY_MODULE + pointer] & kPointerValueMask;
        if (start == 0 || start == kPointerValueMask) {
            break;
        }
        if (start + 7 > shadowRam.size() || (shadowRam[start + 6] >> 8) != part) {
            continue;
        }
        const uint32_t words = shadowRam[start] | static_cast<uint32_t>(shadowRam[start + 1]) << 16;
        if (start + words > shadowRam.size()) {
            continue;
        }
        std::vector<uint8_t> module(2u * words);
        for (uint32_t i = 0; i < words; i++) {
            SimFwPut16(module.data(), 2 * i, shadowRam[start + i]);
        }
        return module;
    }
    return {};
}

bool SimFw100TopologyImageElement(SimFw100 *firmware, uint32_t *number, uint32_t *logical, uint32_t *physical)
{
    const uint8_t part = SimFw100PhyNodePart(*firmware->device->adapter);
    if (part == 0 || !SimFw100LoadFlash(firmware)) {
        return false;
    }
    const std::vector<uint8_t> image = SimFw100PhyModuleOf(firmware->shadowRam, part);
    if (image.size() < SIM_FW100_PHY_VERSION_OFFSET + 8) {
        return false;
    }
    *number = SimFwGet32(image.data(), SIM_FW100_PHY_VERSION_OFFSET);
    *logical = SimFwGet32(image.data(), SIM_FW100_PHY_VERSION_OFFSET + 4);
    *physical = static_cast<uint32_t>(part) << 8 | kImageLoadEnable | kImageProgramEnable;
    return true;
}

bool SimFw100PhyFirmwareVersion(const SimAdapter &adapter, uint8_t version[8])
{
    SimPhy *phy = SimFw100PhyNodePart(adapter) != 0 ? SimPhyOf(adapter) : nullptr;
    if (phy != nullptr && adapter.externalPhy == SIM_PHY_MRVL) {
        // The firmware asks the running PHY firmware for its version words:
        // patch, build, minor, major in the record's first four bytes.
        const uint16_t high = SimPhyMrvlRead(phy, kMrvlVersionDevice, kMrvlVersionHigh);
        const uint16_t low = SimPhyMrvlRead(phy, kMrvlVersionDevice, kMrvlVersionLow);
        const uint8_t record[8] = {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8),
                                   static_cast<uint8_t>(high), static_cast<uint8_t>(high >> 8)};
        std::copy(record, record + 8, version);
        return true;
    }
    if (phy == nullptr || !SimPhyReadNvm(phy, SIM_FW100_PHY_VERSION_OFFSET, version, 8)) {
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
    uint16_t rc = SIM_FW_RC_OK;
    if (SimFw100TimingTopology(command, &rc)) {
        return rc; // a time-sync board part (sim_fw100_timing.cpp)
    }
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
    // The firmware programs the image its running NVM carries.
    const std::vector<uint8_t> image = SimFw100LoadFlash(command->firmware)
                                           ? SimFw100PhyModuleOf(command->firmware->shadowRam,
                                                                 SimFw100PhyNodePart(adapter))
                                           : std::vector<uint8_t>();
    if (image.empty()) {
        return SIM_FW_RC_ENOENT;
    }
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
    // (flag 1) need a PHY node behind the port for the reset. The debug
    // mode stands the firmware's link management aside: an NVR PHY's
    // processor stops and the host holds its NVR interface until the mode
    // is switched off again.
    const SimAdapter &adapter = *command->device->adapter;
    const uint8_t flag = SimFwGet8(command->descriptor, 19);
    if (SimFw100PhyNodePart(adapter) == 0 && flag == kPhyControlReset) {
        return SIM_FW_RC_ENOENT;
    }
    if (adapter.externalPhy == SIM_PHY_NVR && flag != kPhyControlReset) {
        SimPhyNvrHandOver(SimPhyOf(adapter), flag != kPhyDebugModeOff);
    }
    return SIM_FW_RC_OK;
}
