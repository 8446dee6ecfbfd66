// The 40-gigabit firmware's view of the port's pluggable module and of the
// on-chip sideband bus: the module EEPROM (device 0xA0) behind the I2C
// command registers and behind the PHY-register commands for PHY select 2,
// an OCP board's PHY ID NVM (device 0xA8 on the port "phy_id_nvm_port" names)
// behind the I2C command register of its port,
// and the sideband command/status and data registers.
#include "sim_fw40_i.h"

namespace {
constexpr uint32_t kI2cCommand = 0x881E0u;
constexpr uint32_t kPorts = 4;
constexpr uint32_t kEepromSize = 256;
constexpr uint32_t kModuleDevice = 0xA0;
constexpr uint32_t kPhyIdNvmDevice = 0xA8;
constexpr uint32_t kRead = 1u << 27;
constexpr uint32_t kReady = 1u << 29;
constexpr uint32_t kError = 1u << 31;
constexpr uint32_t kSidebandCommand = 0xBE708u;
constexpr uint32_t kSidebandData = 0xBE70Cu;
constexpr uint32_t kSidebandError = 0x3u << 18;

bool HasModule(SimFw40 *fw) { return fw->device->adapter->moduleIdentifier != 0; }

std::vector<uint8_t> &Eeprom(SimFw40 *fw)
{
    if (fw->moduleEeprom.empty()) {
        fw->moduleEeprom.assign(kEepromSize, 0);
        fw->moduleEeprom[0] = static_cast<uint8_t>(fw->device->adapter->moduleIdentifier);
        for (uint32_t i = 1; i < kEepromSize; i++) {
            fw->moduleEeprom[i] = static_cast<uint8_t>(i ^ 0x5A);
        }
    }
    return fw->moduleEeprom;
}

// The EEPROM answers device 0xA0, and device 0 for a QSFP's upper pages.
bool ModuleDevice(uint32_t device) { return device == kModuleDevice || device == 0; }

// The I2C part that answers a device address on a port, or null.
std::vector<uint8_t> *PartAt(SimFw40 *fw, uint32_t port, uint32_t device)
{
    if (device == kModuleDevice && HasModule(fw)) {
        return &Eeprom(fw);
    }
    if (device == kPhyIdNvmDevice && static_cast<int32_t>(port) == fw->device->adapter->phyIdNvmPort) {
        if (fw->phyIdNvm.empty()) {
            fw->phyIdNvm.assign(kEepromSize, 0xFF);
        }
        return &fw->phyIdNvm;
    }
    return nullptr;
}

void RunI2cCommand(SimFw40 *fw, uint32_t port, uint32_t value)
{
    uint32_t device = ((value >> 24) & 0x7u) << 1 | 0xA0u;
    uint32_t offset = (value >> 16) & 0xFFu;
    std::vector<uint8_t> *part = PartAt(fw, port, device);
    bool ok = part != nullptr;
    uint32_t answer = value & ~(kReady | kError);
    if (ok && (value & kRead) != 0) {
        std::vector<uint8_t> &eeprom = *part;
        answer = (answer & ~0xFFFFu) | eeprom[offset] | static_cast<uint32_t>(eeprom[(offset + 1) % kEepromSize]) << 8;
    } else if (ok) {
        std::vector<uint8_t> &eeprom = *part;
        eeprom[offset] = static_cast<uint8_t>(value);
        eeprom[(offset + 1) % kEepromSize] = static_cast<uint8_t>(value >> 8);
    }
    fw->i2cCommand[port] = answer | kReady | (ok ? 0u : kError);
}
} // namespace

uint16_t SimFw40ModuleRegister(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    if (!HasModule(fw) || !ModuleDevice(d[17])) {
        return SIM_FW_RC_EIO;
    }
    uint32_t offset = SimFwGet32(d, 20);
    if (offset >= kEepromSize) {
        return SIM_FW_RC_EIO;
    }
    if (SimFwDescOpcode(d) == SIM_FW40_OPC_SET_PHY_REGISTER) {
        Eeprom(fw)[offset] = static_cast<uint8_t>(SimFwGet32(d, 24));
    } else {
        SimFwPut32(d, 24, Eeprom(fw)[offset]);
    }
    return SIM_FW_RC_OK;
}

bool SimFw40I2cReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (offset >= kI2cCommand && offset < kI2cCommand + 4 * kPorts && offset % 4 == 0) {
        *value = fw->i2cCommand[(offset - kI2cCommand) / 4];
        return true;
    }
    if (offset == kSidebandCommand) {
        *value = fw->sidebandCommand;
        return true;
    }
    if (offset == kSidebandData) {
        *value = fw->sidebandData;
        return true;
    }
    return false;
}

bool SimFw40I2cWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (offset >= kI2cCommand && offset < kI2cCommand + 4 * kPorts && offset % 4 == 0) {
        RunI2cCommand(fw, (offset - kI2cCommand) / 4, value);
        return true;
    }
    if (offset == kSidebandCommand) {
        // A command is taken at once; destination 7 has no target and reports an error.
        uint32_t key = value & 0x7001FFFFu;
        bool error = ((value >> 28) & 7u) == 7u;
        fw->sidebandCommand = (value & 0x7FF3FFFFu) | (error ? kSidebandError : 0u);
        if (!error) {
            fw->sidebandData = fw->sidebandRegisters[key];
        }
        return true;
    }
    if (offset == kSidebandData) {
        fw->sidebandData = value;
        fw->sidebandRegisters[fw->sidebandCommand & 0x7001FFFFu] = value;
        return true;
    }
    return false;
}
