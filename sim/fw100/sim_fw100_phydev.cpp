// The simulated 100-gigabit firmware's board-device commands: MDIO access
// to the adapter's external PHY (the PHY model of sim_phy.h, when the
// adapter's description names one) and byte access to the pluggable module
// plugged into the port (an SFP module EEPROM of 256-byte pages at bus
// address 0xA0 and a diagnostics page at 0xA2). Module bytes written stay
// for the life of the device record, as the rest of its firmware RAM.
#include <cstring>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw_common.h"
#include "sim_phy.h"

namespace {

constexpr uint8_t kMdioDeviceMask = 0x1F;
constexpr uint16_t kSffWrite = 0x8000;
constexpr uint16_t kSffAddrMask = 0x7F;
constexpr uint32_t kSffPageBytes = 256;
constexpr uint8_t kModuleBus = 0xA0 >> 1;
constexpr uint8_t kDiagnosticsBus = 0xA2 >> 1;
constexpr uint32_t kModulePages = 5;
constexpr uint8_t kSfpIdentifier = 0x03;
constexpr uint8_t kLcConnector = 0x07;
constexpr char kVendorName[] = "SIMOPTICS       ";
constexpr uint32_t kVendorNameOffset = 20;

// The module's pages (kModulePages pages at 0xA0, then the 0xA2 page), made
// on first use from the adapter's description.
std::vector<uint8_t> &ModuleOf(SimDevice *device)
{
    std::vector<uint8_t> &pages = SimFw100Of(device)->modulePages;
    if (pages.empty()) {
        const SimAdapter &adapter = *device->adapter;
        pages.assign((kModulePages + 1) * kSffPageBytes, 0);
        // The identifier byte of the description's module_identifier, else an SFP's.
        pages[0] = adapter.moduleIdentifier != 0 ? static_cast<uint8_t>(adapter.moduleIdentifier) : kSfpIdentifier;
        pages[2] = kLcConnector;
        std::memcpy(&pages[kVendorNameOffset], kVendorName, sizeof(kVendorName) - 1);
    }
    return pages;
}

// The byte offset in the module record of a bus address, page and offset;
// false for a bus the module does not answer on.
bool ModuleOffset(uint8_t bus, uint8_t page, uint32_t offset, uint32_t *at)
{
    if (bus == kModuleBus && page < kModulePages) {
        *at = page * kSffPageBytes + offset;
        return true;
    }
    if (bus == kDiagnosticsBus && page == 0) {
        *at = kModulePages * kSffPageBytes + offset;
        return true;
    }
    return false;
}

} // namespace

uint16_t SimFw100ReadMdio(SimFw100Command *command)
{
    SimPhy *phy = SimPhyOf(*command->device->adapter);
    if (phy == nullptr) {
        return SIM_FW_RC_ENOENT;
    }
    uint16_t value = 0;
    const uint32_t device = SimFwGet8(command->descriptor, 22) & kMdioDeviceMask;
    if (!SimPhyMdioRead(phy, command->device->adapter->phyAddress, device, SimFwGet16(command->descriptor, 24),
                        &value)) {
        return SIM_FW_RC_EIO;
    }
    SimFwPut16(command->descriptor, 26, value);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100WriteMdio(SimFw100Command *command)
{
    SimPhy *phy = SimPhyOf(*command->device->adapter);
    if (phy == nullptr) {
        return SIM_FW_RC_ENOENT;
    }
    const uint32_t device = SimFwGet8(command->descriptor, 22) & kMdioDeviceMask;
    if (!SimPhyMdioWrite(phy, command->device->adapter->phyAddress, device, SimFwGet16(command->descriptor, 24),
                         SimFwGet16(command->descriptor, 26))) {
        return SIM_FW_RC_EIO;
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SffEeprom(SimFw100Command *command)
{
    const uint16_t addr = SimFwGet16(command->descriptor, 18);
    const uint8_t bus = static_cast<uint8_t>(addr & kSffAddrMask);
    const bool write = (addr & kSffWrite) != 0;
    const uint32_t offset = SimFwGet16(command->descriptor, 20);
    const uint8_t page = static_cast<uint8_t>(SimFwGet16(command->descriptor, 22) >> 8);
    const uint32_t length = static_cast<uint32_t>(command->buffer.size());
    uint32_t at = 0;
    if (length == 0 || offset + length > kSffPageBytes || !ModuleOffset(bus, page, offset, &at)) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> &module = ModuleOf(command->device);
    if (write) {
        std::memcpy(&module[at], command->buffer.data(), length);
        return SIM_FW_RC_OK;
    }
    std::memcpy(command->buffer.data(), &module[at], length);
    command->answerLength = length;
    return SIM_FW_RC_OK;
}
