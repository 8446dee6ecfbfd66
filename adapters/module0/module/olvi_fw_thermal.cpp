// Thermal state of the 1-gigabit server family (MAC ids 67-69): the
// overheat flag, the thermal state code and the thermal sensor data.
#include <cstring>

#include "fumo_api.h"
#include "fumo_mac.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_fw.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kThermalCritical = 0x1u;
constexpr uint32_t kThermalWarning = 0x2u;
constexpr uint32_t kSensorAlarmEnabled = 1u << 24;
constexpr uint32_t kSensor1Alarm = 1u << 29;
constexpr uint32_t kSensor2Alarm = 1u << 21;
constexpr uint32_t kSensor3Alarm = 1u << 13;

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    return interface != nullptr ? &interface->Hw : nullptr;
}

uint32_t ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    return KepReadMacRegister32(Handle, Offset, &value) == KEP_SUCCESS ? value : 0;
}

} // namespace

KEP_STATUS _KepOlviCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || fumo_get_hw_semaphore_generic(hw) != FUMO_SUCCESS) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t status = ReadRegister(Handle, OLVI_REGISTER_THERMAL_STATUS);
    if (Overheated != nullptr) {
        *Overheated = (status & OLVI_THERMAL_OVERHEAT_MASK) != 0;
    }
    fumo_put_hw_semaphore_generic(hw);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetThermalStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *State)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (State == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        *State = OLVI_THERMAL_NOT_COPPER;
        return KEP_SUCCESS;
    }
    if (fumo_get_hw_semaphore_generic(hw) != FUMO_SUCCESS) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t status = ReadRegister(Handle, OLVI_REGISTER_THERMAL_STATUS);
    if ((status & kThermalCritical) != 0) {
        *State = OLVI_THERMAL_CRITICAL;
    } else if ((status & kThermalWarning) != 0) {
        *State = OLVI_THERMAL_WARNING;
    } else if (((ReadRegister(Handle, OLVI_REGISTER_THERMAL_SENSOR3) & kSensorAlarmEnabled) != 0 &&
                (status & kSensor3Alarm) != 0) ||
               ((ReadRegister(Handle, OLVI_REGISTER_THERMAL_SENSOR2) & kSensorAlarmEnabled) != 0 &&
                (status & kSensor2Alarm) != 0) ||
               ((ReadRegister(Handle, OLVI_REGISTER_THERMAL_SENSOR1) & kSensorAlarmEnabled) != 0 &&
                (status & kSensor1Alarm) != 0)) {
        *State = OLVI_THERMAL_SENSOR_ALARM;
    } else {
        *State = OLVI_THERMAL_NORMAL;
    }
    fumo_put_hw_semaphore_generic(hw);
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ73ReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Destination)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepQ73ReadThermalData");
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Destination == nullptr || fumo_get_thermal_sensor_data(hw) != FUMO_SUCCESS) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    static_assert(sizeof hw->mac.thermal_sensor_data == OLVI_THERMAL_DATA_BYTES, "three sensors of four bytes");
    std::memcpy(Destination, &hw->mac.thermal_sensor_data, OLVI_THERMAL_DATA_BYTES);
    return KEP_SUCCESS;
}
