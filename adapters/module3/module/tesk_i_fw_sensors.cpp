// Sensor state of the generations before J63: the thermal-sensor block of
// the hardware record, the over-temperature checks (the MAC's own, and the
// external copper PHY's of devices 0x15AD and 0x15C8), the KWBX sideband
// registers of the J47em variants, the PHY firmware version and whether the
// manageability firmware blocks a PHY reset.
#include <cstring>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_fw.h"

namespace {


// Bit 0 of the firmware status register: the thermal sensor is enabled;
// then bit 20 of the status register reports an over-temperature.
constexpr uint32_t kThermalSensorEnabledBit = 0x1u;
constexpr uint32_t kOverTemperatureBit = 1u << 20;

// The external copper PHY's alarm register: bit 14 of 0xCC00 in MMD 30.
constexpr uint32_t kPhyAlarmDevice = 30u;
constexpr uint32_t kPhyAlarmRegister = 0xCC00u;
constexpr uint16_t kPhyOverTemperatureBit = 1u << 14;

// KWBX sideband addresses and device types the shared code takes.
constexpr uint32_t kKwbxAddressLimit = 0x10000u;
constexpr uint32_t kKwbxDeviceTypeLimit = 8u;

// Init flag bit 4: the manageability firmware may block a PHY reset,
// which bit 0 of register 0x42D0 then reports.
constexpr uint32_t kInitFlagPhyResetCheck = 0x10u;
constexpr uint32_t kRegPhyResetBlock = 0x42D0u;
constexpr uint32_t kPhyResetBlockedBit = 0x1u;

static_assert(sizeof(tesk_thermal_sensor_data) == TESK_THERMAL_DATA_SIZE, "the thermal block is 12 bytes");

tesk_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return KepIsAdapterHandleValid(Handle) ? _KepTeskGetHw(Handle) : nullptr; }

bool KwbxArgumentsFit(uint32_t Address, uint32_t DeviceType)
{
    return Address < kKwbxAddressLimit && DeviceType < kKwbxDeviceTypeLimit;
}

} // namespace

KEP_STATUS _KepTeskReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskReadThermalData");
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Record == nullptr || tesk_get_thermal_sensor_data(hw) != TESK_SUCCESS) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::memcpy(Record, &hw->mac.thermal_sensor_data, TESK_THERMAL_DATA_SIZE);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskCheckOverheating");
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Overheated == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Overheated = false;
    if (hw->phy.type == TESK_PHY_TYPE_FW_MANAGED) {
        if (hw->phy.ops.check_overtemp != nullptr) {
            *Overheated = hw->phy.ops.check_overtemp(hw) != TESK_SUCCESS;
        }
        return KEP_SUCCESS;
    }
    uint32_t firmware = 0;
    uint32_t status = 0;
    if (KepReadMacRegister32(Handle, hw->reg_values->fwsm, &firmware) == KEP_SUCCESS &&
        (firmware & kThermalSensorEnabledBit) != 0 &&
        KepReadMacRegister32(Handle, TESK_STATUS_REGISTER, &status) == KEP_SUCCESS) {
        *Overheated = (status & kOverTemperatureBit) != 0;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ47EmTCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepJ47EmTCheckOverheating");
    if (Overheated == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t alarms = 0;
    const KEP_STATUS status = KepReadPhyRegister16Ex(Handle, kPhyAlarmDevice, kPhyAlarmRegister, &alarms);
    *Overheated = status == KEP_SUCCESS && (alarms & kPhyOverTemperatureBit) != 0;
    return status;
}

KEP_STATUS _KepTeskReadKwbxRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t DeviceType, uint32_t *Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KwbxArgumentsFit(Address, DeviceType) || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (tesk_read_kwbx_sb_reg(hw, Address, DeviceType, Value) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error reading from SB KWBX");
        return KEP_STATUS_KWBX_ACCESS_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteKwbxRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t DeviceType, uint32_t Value)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KwbxArgumentsFit(Address, DeviceType)) {
        return KEP_INVALID_PARAMETER;
    }
    return tesk_write_kwbx_sb_reg(hw, Address, DeviceType, Value) == TESK_SUCCESS ? KEP_SUCCESS
                                                                                  : KEP_STATUS_KWBX_ACCESS_FAILED;
}

KEP_STATUS _KepTeskGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Version == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->phy.type != TESK_PHY_TYPE_TNX && hw->phy.type != TESK_PHY_TYPE_GENERIC_COPPER) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    uint16_t version = 0;
    const int32_t result = tesk_get_phy_firmware_version(hw, &version);
    if (result == TESK_NOT_IMPLEMENTED) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (result != TESK_SUCCESS) {
        return KEP_STATUS_INVALID_PHY_REGISTER;
    }
    std::memcpy(Version, &version, sizeof(version));
    return KEP_SUCCESS;
}

bool _KepTeskIsPhyResetBlocked(KEP_ADAPTER_HANDLE Handle)
{
    if (HwOf(Handle) == nullptr || (_KepTeskGetAdapter(Handle)->InitFlags & kInitFlagPhyResetCheck) == 0) {
        return false;
    }
    uint32_t value = 0;
    return KepReadMacRegister32(Handle, kRegPhyResetBlock, &value) == KEP_SUCCESS &&
           (value & kPhyResetBlockedBit) != 0;
}
