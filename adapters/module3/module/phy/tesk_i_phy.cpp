// PHY registers, the PHY identifier and the module I2C bytes of the
// register-driven generations through the shared code.
#include "tesk_i_phy.h"

#include "device_priv_i.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"
#include "tesk_phy.h"

namespace {

// The MMD of the plain forms.
constexpr uint32_t kMmdPmaPmd = TESK_MDIO_MMD_PMA_PMD;

tesk_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return KepIsAdapterHandleValid(Handle) ? _KepTeskGetHw(Handle) : nullptr; }

// A failure is a hardware failure; an operation the generation lacks is
// "not implemented".
KEP_STATUS Mapped(int32_t Status) { return _KepTeskSharedStatus(Status, KEP_STATUS_HARDWARE_FAILURE); }

} // namespace

uint32_t _KepTeskGetPhyAddress(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = HwOf(Handle);
    return hw != nullptr ? hw->phy.addr : 0xFFFFFFFFu;
}

KEP_STATUS _KepTeskGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr || PhyId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->phy.id == 0) {
        (void)tesk_identify_phy(hw);
    }
    *PhyId = hw->phy.id;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return Mapped(tesk_read_phy_reg(hw, Register, Device, Value));
}

KEP_STATUS _KepTeskReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepTeskReadPhyRegister16Ex(Handle, kMmdPmaPmd, Register, Value);
}

KEP_STATUS _KepTeskWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return Mapped(tesk_write_phy_reg(hw, Register, Device, Value));
}

KEP_STATUS _KepTeskWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepTeskWritePhyRegister16Ex(Handle, kMmdPmaPmd, Register, Value);
}

KEP_STATUS _KepTeskReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return Mapped(tesk_read_i2c_eeprom(hw, Offset, Value));
}

KEP_STATUS _KepTeskWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return Mapped(tesk_write_i2c_eeprom(hw, Offset, Value));
}

KEP_STATUS _KepTeskReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t *Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return Mapped(tesk_read_i2c_byte(hw, Offset, DeviceAddress, Value));
}

KEP_STATUS _KepTeskWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return Mapped(tesk_write_i2c_byte(hw, Offset, DeviceAddress, Value));
}
