// MDIO access to the external PHY and byte access to the pluggable module's
// EEPROM and the I2C devices of the link topology, for the 100-gigabit
// module. Each operation runs under the tools queue.
#include "kepos_debug.h"
#include "kepregister.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_port.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

constexpr uint16_t kDeviceNoPortValid = 0x579F;
constexpr uint8_t kPhyNodeContext = 0x40;
constexpr uint32_t kDefaultMdioDevice = 1;
// The module EEPROM's bus address; bus addresses up to kLastModulePage name
// one of its pages.
constexpr uint8_t kModuleEepromBus = 0xA0;
constexpr uint8_t kLastModulePage = 4;
// Old firmware reaches the module with plain I2C at this node context.
constexpr uint8_t kModuleNodeContext = 0x26;
constexpr uint8_t kI2cOneByte = 1;

// Takes the tools queue unless the admin queue runs; Taken tells whether it did.
KEP_STATUS TakeToolsQueueUnlessAdminQ(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *Hw, bool *Taken)
{
    *Taken = false;
    if (Hw->adminq_running != 0) {
        return KEP_SUCCESS;
    }
    const KEP_STATUS status = _KepSivoAcquireToolsAq(Adapter);
    *Taken = status == KEP_SUCCESS;
    return status;
}

void GiveToolsQueue(KEP_ADAPTER_STRUCTURE *Adapter, bool Taken)
{
    if (Taken) {
        (void)_KepSivoReleaseToolsAq(Adapter);
    }
}

// One MDIO access of the PHY node found at bring-up, under the tools queue
// and the PHY interface.
KEP_STATUS MdioAccess(KEP_ADAPTER_HANDLE Handle, uint32_t MdioDevice, uint32_t Register, uint16_t *Value, bool Write)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q \n");
        return status;
    }
    status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(kSivoModuleLog, "Error during acquiring PHY Flash ownership.\n");
        (void)_KepSivoReleaseToolsAq(adapter);
        return status;
    }
    const bool interfaceTaken = status == KEP_SUCCESS;
    const sivo_aqc_link_topo_addr addr = {hw->phy_node_port, static_cast<uint8_t>(hw->device_id == kDeviceNoPortValid ? 0 : 1),
                                          kPhyNodeContext, hw->phy_node_index, hw->phy_node_handle};
    const uint8_t device = static_cast<uint8_t>(MdioDevice);
    const uint16_t reg = static_cast<uint16_t>(Register);
    const sivo_status shared = Write ? sivo_aq_write_mdio(hw, addr, device, true, reg, *Value)
                                     : sivo_aq_read_mdio(hw, addr, device, true, reg, Value);
    status = KEP_SUCCESS;
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error in writing MDIO register.\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else if (!Write) {
        KepDebugPrint(kSivoModuleLog, "Read PHY register 0x%04X: 0x%04X\n", Register, *Value);
    }
    if (interfaceTaken) {
        (void)KepReleasePhyInterface(Handle);
    }
    (void)_KepSivoReleaseToolsAq(adapter);
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    return status;
}

KEP_STATUS I2cAccess(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t BusAddress, uint8_t *Value, bool Write)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr || hw->port_info == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = TakeToolsQueueUnlessAdminQ(adapter, hw, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint8_t lport = hw->port_info->lport;
    if (!Write) {
        KepDebugPrint(kSivoModuleLog, "%s lport:%X\n", __func__, lport);
    }
    sivo_status shared;
    if (hw->old_fw != 0) {
        const sivo_aqc_link_topo_addr addr = {lport, 1, kModuleNodeContext, 0, 0};
        shared = Write ? sivo_aq_write_i2c(hw, addr, BusAddress, Offset, kI2cOneByte, Value, nullptr)
                       : sivo_aq_read_i2c(hw, addr, BusAddress, Offset, kI2cOneByte, Value, nullptr);
    } else {
        const bool isPage = BusAddress <= kLastModulePage;
        const uint8_t bus = isPage ? kModuleEepromBus : BusAddress;
        const uint8_t page = isPage ? BusAddress : 0;
        shared = sivo_aq_sff_eeprom(hw, 0, bus, Offset, page, isPage ? 1 : 0, Value, 1, Write, nullptr);
    }
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, Write ? "ERROR: can't write PHY register via AQ command.\n"
                                            : "ERROR: can't read PHY register via AQ command.\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    GiveToolsQueue(adapter, taken);
    return status;
}

} // namespace

KEP_STATUS _KepSivoReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t MdioDevice, uint32_t Register,
                                       uint16_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return MdioAccess(Handle, MdioDevice, Register, Value, false);
}

KEP_STATUS _KepSivoReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepSivoReadPhyRegister16Ex(Handle, kDefaultMdioDevice, Register, Value);
}

KEP_STATUS _KepSivoWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t MdioDevice, uint32_t Register,
                                        uint16_t Value)
{
    return MdioAccess(Handle, MdioDevice, Register, &Value, true);
}

KEP_STATUS _KepSivoWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepSivoWritePhyRegister16Ex(Handle, kDefaultMdioDevice, Register, Value);
}

KEP_STATUS _KepSivoReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t BusAddress, uint8_t *Value)
{
    return I2cAccess(Handle, Offset, BusAddress, Value, false);
}

KEP_STATUS _KepSivoWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t BusAddress, uint8_t Value)
{
    return I2cAccess(Handle, Offset, BusAddress, &Value, true);
}

KEP_STATUS _KepSivoReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value)
{
    KepDebugPrint(kSivoModuleLog, "Entering: %s\n", __func__);
    return _KepSivoReadI2CByte(Handle, Offset, kModuleEepromBus, Value);
}

KEP_STATUS _KepSivoWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value)
{
    KepDebugPrint(kSivoModuleLog, "Entering: %s\n", __func__);
    return _KepSivoWriteI2CByte(Handle, Offset, kModuleEepromBus, Value);
}
