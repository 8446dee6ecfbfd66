// External PHYs of the simulated adapters: which model answers an MDIO or
// I2C access, the plain register file under the models, and the PHY's NVM
// kept in <host>/state/<adapter>/phy_nvm.bin.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kCortinaEepromBytes = 0x10000;
// Where every PHY answers its identifier (PMA/PMD device 1, registers 2 and 3).
constexpr uint32_t kIdDevice = 1;
constexpr uint32_t kIdHighRegister = 2;
constexpr uint32_t kIdLowRegister = 3;
constexpr uint32_t kQebEepromBytes = 0x20000;

// The size follows from the kind of PHY, and kinds not named here get the Cortina size. OpenNvm
// compares the file with it, so a changed size makes an existing file count as unusable.
uint32_t NvmSizeOf(const SimAdapter &adapter)
{
    if (adapter.externalPhy == SIM_PHY_NVR) {
        return SimPhyNvrFlashSize(adapter);
    }
    if (adapter.externalPhy == SIM_PHY_MRVL) {
        return SIM_PHY_MRVL_FLASH_SIZE;
    }
    return adapter.externalPhy == SIM_PHY_QEB ? kQebEepromBytes : kCortinaEepromBytes;
}

// Opens phy_nvm.bin, making it erased (0xFF) when missing; the file is made
// only on the first NVM access, so a PHY that is only identified costs none.
bool OpenNvm(SimPhy *phy)
{
    // A descriptor of 0 or more means the file is already open, and nvmSize was set with it.
    if (phy->nvmDescriptor >= 0) {
        return true;
    }
    std::string path = SimDeviceStateFile(*phy->adapter, "phy_nvm.bin");
    uint32_t size = NvmSizeOf(*phy->adapter);
    std::string existing;
    // A file of the wrong size is replaced as well as a missing one, and its content is lost: a
    // 0x10000-byte file left from a Cortina PHY becomes 0x20000 bytes of 0xFF once the adapter has
    // a QEB PHY.
    if (!SimReadFile(path, &existing) || existing.size() != size) {
        if (!SimWriteFile(path, std::string(size, '\xFF'))) {
            return false;
        }
    }
    // O_NOFOLLOW makes the open fail if the path is a symbolic link. After a failure the
    // descriptor stays negative, so the next access tries again.
    phy->nvmDescriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    phy->nvmSize = size;
    return phy->nvmDescriptor >= 0;
}

bool NvmRange(SimPhy *phy, uint32_t offset, uint32_t length)
{
    // OpenNvm must run first because it sets nvmSize. Comparing length with the space left avoids
    // a 32-bit sum that could wrap: with size 0x10000, offset 0xFFF0 leaves 0x10 bytes, so length
    // 0x20 is refused.
    return OpenNvm(phy) && offset <= phy->nvmSize && length <= phy->nvmSize - offset;
}

// Whether the model answers at this MDIO address: the NVR and QEB PHYs
// answer at any address (the families reach them by device); the Cortina
// PHY only at its own.
bool AnswersAt(const SimPhy *phy, uint32_t address)
{
    const std::string &kind = phy->adapter->externalPhy;
    if (kind == SIM_PHY_CORTINA || kind == SIM_PHY_MDIO) {
        return address == phy->adapter->phyAddress;
    }
    // SIM_PHY_CORTINA_I2C is not listed, so that kind stays silent on MDIO and is reached through
    // the I2C functions below.
    return kind == SIM_PHY_NVR || kind == SIM_PHY_QEB || kind == SIM_PHY_MRVL || kind == SIM_PHY_BCM;
}
} // namespace

SimPhy *SimPhyOf(const SimAdapter &adapter)
{
    if (adapter.externalPhy.empty()) {
        return nullptr;
    }
    // A reference to the pointer in the device's state, so the assignment below stores the new PHY
    // there and later calls find it.
    SimPhy *&phy = SimDeviceOf(adapter)->state->phy;
    if (phy == nullptr) {
        phy = new SimPhy();
        // The described registers are loaded once, at creation; later calls keep what has been
        // written since.
        phy->registers = adapter.phyRegisters;
    }
    // Set on each call and not just at creation, so the PHY follows the adapter object passed
    // last. That object must outlive the use of the PHY.
    phy->adapter = &adapter;
    return phy;
}

SimPhy *SimPhyFind(const std::string &adapterName)
{
    // Null can mean two things to the caller: no adapter has this name, or the adapter has no
    // external PHY.
    for (const auto &adapter : SimHostCurrent().adapters) {
        if (adapter.name == adapterName) {
            return SimPhyOf(adapter);
        }
    }
    return nullptr;
}

// Closes the NVM file and frees the PHY, but does not clear the pointer in the device's state;
// whoever calls this must not use that pointer again.
void SimPhyRelease(SimPhy *phy)
{
    if (phy == nullptr) {
        return;
    }
    if (phy->nvmDescriptor >= 0) {
        close(phy->nvmDescriptor);
    }
    delete phy;
}

uint16_t SimPhyStored(const SimPhy *phy, uint32_t device, uint32_t reg)
{
    // The key has the device above bit 16 and the register below: device 1, register 2 is 0x10002.
    // Masking the register keeps high bits from changing the device. A register never stored reads
    // as 0.
    auto found = phy->registers.find(device << 16 | (reg & 0xFFFF));
    return found == phy->registers.end() ? 0 : found->second;
}

void SimPhyStore(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    phy->registers[device << 16 | (reg & 0xFFFF)] = value;
}

bool SimPhyBusyAnswer(SimPhy *phy)
{
    std::string fault = SimHostFault(phy->adapter->name, "phy_busy");
    if (fault.empty()) {
        return false;
    }
    // A number N makes the first N calls busy: with "3" the counter passes 0, 1 and 2, and the
    // fourth call returns false. Base 0 also accepts hexadecimal with 0x, and text that is no
    // number counts as 0, so never busy.
    if (fault != "always" && phy->busyAnswers >= std::strtoull(fault.c_str(), nullptr, 0)) {
        return false;
    }
    phy->busyAnswers++;
    return true;
}

namespace {
// Picks the model by kind, with the EEPROM model as the fallback. A new kind has to be added here,
// in ModelWrite and in AnswersAt; if it were missing here, its reads would go to the EEPROM model.
uint16_t ModelRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    const std::string &kind = phy->adapter->externalPhy;
    if (kind == SIM_PHY_NVR) {
        return SimPhyNvrRead(phy, device, reg);
    }
    if (kind == SIM_PHY_QEB) {
        return SimPhyQebRead(phy, device, reg);
    }
    if (kind == SIM_PHY_MRVL) {
        return SimPhyMrvlRead(phy, device, reg);
    }
    if (kind == SIM_PHY_BCM) {
        return SimPhyBcmRead(phy, device, reg);
    }
    if (kind == SIM_PHY_MDIO) {
        return SimPhyMdioModelRead(phy, device, reg);
    }
    return SimPhyEepromRead(phy, device, reg);
}

void ModelWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    const std::string &kind = phy->adapter->externalPhy;
    if (kind == SIM_PHY_NVR) {
        SimPhyNvrWrite(phy, device, reg, value);
    } else if (kind == SIM_PHY_QEB) {
        SimPhyQebWrite(phy, device, reg, value);
    } else if (kind == SIM_PHY_MRVL) {
        SimPhyMrvlWrite(phy, device, reg, value);
    } else if (kind == SIM_PHY_BCM) {
        SimPhyBcmWrite(phy, device, reg, value);
    } else if (kind == SIM_PHY_MDIO) {
        SimPhyMdioModelWrite(phy, device, reg, value);
    } else {
        SimPhyEepromWrite(phy, device, reg, value);
    }
}
} // namespace

bool SimPhyMdioRead(SimPhy *phy, uint32_t address, uint32_t device, uint32_t reg, uint16_t *value)
{
    *value = 0xFFFF;
    // A refused read leaves 0xFFFF in *value, which is also what an MDIO bus reads when no device
    // answers.
    if (phy == nullptr || !AnswersAt(phy, address)) {
        return false;
    }
    // A described identifier takes precedence over the model: 0x01234567 gives 0x0123 in register
    // 2 and 0x4567 in register 3. With 0 the model answers these registers itself. Writes to them
    // still go to the model.
    const uint32_t id = phy->adapter->phyId;
    if (id != 0 && device == kIdDevice && (reg == kIdHighRegister || reg == kIdLowRegister)) {
        *value = static_cast<uint16_t>(reg == kIdHighRegister ? id >> 16 : id & 0xFFFF);
        return true;
    }
    *value = ModelRead(phy, device, reg);
    return true;
}

bool SimPhyMdioWrite(SimPhy *phy, uint32_t address, uint32_t device, uint32_t reg, uint16_t value)
{
    if (phy == nullptr || !AnswersAt(phy, address)) {
        return false;
    }
    ModelWrite(phy, device, reg, value);
    return true;
}

bool SimPhyI2cRead(SimPhy *phy, uint32_t i2cAddress, uint32_t reg, uint16_t *value)
{
    *value = 0xFFFF;
    // The I2C kind alone answers here, and at its own address; otherwise *value stays 0xFFFF.
    if (phy == nullptr || phy->adapter->externalPhy != SIM_PHY_CORTINA_I2C || i2cAddress != phy->adapter->phyAddress) {
        return false;
    }
    *value = SimPhyEepromRead(phy, 0, reg);
    return true;
}

bool SimPhyI2cWrite(SimPhy *phy, uint32_t i2cAddress, uint32_t reg, uint16_t value)
{
    if (phy == nullptr || phy->adapter->externalPhy != SIM_PHY_CORTINA_I2C || i2cAddress != phy->adapter->phyAddress) {
        return false;
    }
    // An I2C access carries no device number, so device 0 is used, as in SimPhyI2cRead.
    SimPhyEepromWrite(phy, 0, reg, value);
    // Keeps the accepted writes in their order; refused ones have returned above and leave no
    // entry.
    phy->i2cWrites.emplace_back(reg, value);
    return true;
}

bool SimPhyReadNvm(SimPhy *phy, uint32_t offset, uint8_t *data, uint32_t length)
{
    if (!NvmRange(phy, offset, length)) {
        return false;
    }
    // A short read counts as a failure, though data may then be partly filled.
    return pread(phy->nvmDescriptor, data, length, offset) == static_cast<ssize_t>(length);
}

bool SimPhyWriteNvm(SimPhy *phy, uint32_t offset, const uint8_t *data, uint32_t length)
{
    if (!NvmRange(phy, offset, length)) {
        return false;
    }
    // The range check ensures that a write cannot make the file longer. A file of another size
    // would be erased by OpenNvm when next opened.
    return pwrite(phy->nvmDescriptor, data, length, offset) == static_cast<ssize_t>(length);
}

// Worked out from the adapter without OpenNvm, so it can be asked before the first NVM access.
uint32_t SimPhyNvmSize(const SimPhy *phy) { return NvmSizeOf(*phy->adapter); }
