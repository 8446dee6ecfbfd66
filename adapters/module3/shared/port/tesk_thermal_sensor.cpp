// The board thermal sensor of J23 adapters: an I2C sensor whose set-up the
// NVM's ETS configuration block describes, read and armed on port 0 only.
#include <cstring>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint16_t kNoPointer = 0xFFFFu;
constexpr uint16_t kEtsTypeMask = 0x0038u;   // bits 5-3 must be clear
constexpr uint16_t kEtsCountMask = 0x0007u;  // bits 2-0
constexpr uint32_t kEtsDeltaShift = 6u;      // bits 10-6
constexpr uint16_t kEtsDeltaMask = 0x1Fu;
constexpr uint32_t kEtsLocationShift = 10u;  // bits 13-10
constexpr uint16_t kEtsLocationMask = 0xFu;
constexpr uint32_t kEtsIndexShift = 8u;      // bits 9-8
constexpr uint16_t kEtsIndexMask = 0x3u;
constexpr uint8_t kTemperatureRegister[] = {0x00, 0x01, 0x23, 0x2A};
constexpr uint8_t kLimitRegister[] = {0x20, 0x19, 0x1A, 0x30};

// The sensor configuration of this port: false (not provided) unless this
// is a J23 port 0 whose NVM describes a sensor.
bool EtsConfiguration(tesk_hw *hw, uint16_t *pointer, uint16_t *config, const char *func)
{
    if (hw->mac.type != tesk_mac_J23 || (tesk_read_reg(hw, TESK_STATUS_REGISTER) & TESK_STATUS_LAN_ID_1) != 0) {
        return false;
    }
    if (tesk_read_eeprom(hw, TESK_ETS_CFG, pointer) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", func, TESK_ETS_CFG);
        return false;
    }
    if (*pointer == 0 || *pointer == kNoPointer) {
        return false;
    }
    if (tesk_read_eeprom(hw, *pointer, config) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", func, *pointer);
        return false;
    }
    return (*config & kEtsTypeMask) == 0;
}
} // namespace

int32_t tesk_get_thermal_sensor_data_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint16_t pointer = 0;
    uint16_t config = 0;
    if (!EtsConfiguration(hw, &pointer, &config, __func__)) {
        return TESK_NOT_IMPLEMENTED;
    }
    uint32_t count = config & kEtsCountMask;
    if (count > TESK_MAX_SENSORS) {
        count = TESK_MAX_SENSORS;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint16_t sensor = 0;
        int32_t status = tesk_read_eeprom(hw, static_cast<uint16_t>(pointer + 1 + i), &sensor);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (((sensor >> kEtsLocationShift) & kEtsLocationMask) == 0) {
            continue;
        }
        const uint8_t reg = kTemperatureRegister[(sensor >> kEtsIndexShift) & kEtsIndexMask];
        status = tesk_read_i2c_byte(hw, reg, TESK_ETS_I2C_ADDR, &hw->mac.thermal_sensor_data.sensor[i].temp);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_init_thermal_sensor_thresh_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    std::memset(&hw->mac.thermal_sensor_data, 0, sizeof hw->mac.thermal_sensor_data);
    uint16_t pointer = 0;
    uint16_t config = 0;
    if (!EtsConfiguration(hw, &pointer, &config, __func__)) {
        return TESK_NOT_IMPLEMENTED;
    }
    const uint32_t count = config & kEtsCountMask;
    const uint8_t delta = static_cast<uint8_t>((config >> kEtsDeltaShift) & kEtsDeltaMask);
    for (uint32_t i = 0; i < count; i++) {
        const uint16_t offset = static_cast<uint16_t>(pointer + 1 + i);
        uint16_t sensor = 0;
        if (tesk_read_eeprom(hw, offset, &sensor) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, offset);
            continue;
        }
        const uint8_t limit = static_cast<uint8_t>(sensor & 0xFFu);
        (void)tesk_write_i2c_byte(hw, kLimitRegister[(sensor >> kEtsIndexShift) & kEtsIndexMask], TESK_ETS_I2C_ADDR,
                                  limit);
        const uint8_t location = static_cast<uint8_t>((sensor >> kEtsLocationShift) & kEtsLocationMask);
        if (i < TESK_MAX_SENSORS && location != 0) {
            tesk_thermal_diode_data &data = hw->mac.thermal_sensor_data.sensor[i];
            data.location = location;
            data.max_op_thresh = limit;
            data.caution_thresh = static_cast<uint8_t>(limit - delta);
        }
    }
    return TESK_SUCCESS;
}
