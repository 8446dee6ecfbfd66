// The thermal sensors of Q73's port 0: sensor 0 is the MAC's own, read from
// the thermal registers; up to two more sit behind the I2C bus at device
// 0xF8, described by the NVM's sensor table (its pointer in word 0x3E). The
// table's first word is its configuration (sensor count, an emulation mode
// that is not supported, the low-threshold delta); each following word
// describes one sensor (threshold, index, location).
#include "fumo_q60_nvm.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kLowByte = 0xFF;
constexpr uint8_t kInternalSensorLocation = 1;

// Configuration word of the sensor table.
constexpr uint16_t kCfgSensorCount = 0x0007;       // bits 2-0
constexpr uint16_t kCfgAllSensors = 0x0004;        // bit 2: all three sensors
constexpr uint16_t kCfgCountValid = 0x0002;        // bit 1: bits 2-0 hold the count
constexpr uint16_t kCfgEmulationMode = 0x0038;     // bits 5-3: not supported
constexpr uint16_t kCfgLowThreshDeltaMask = 0x07C0; // bits 10-6
constexpr uint16_t kCfgLowThreshDeltaShift = 6;

// A sensor's word.
constexpr uint16_t kSensorThreshold = 0x00FF;
constexpr uint16_t kSensorIndexMask = 0x0300;      // bits 9-8: the register set
constexpr uint16_t kSensorIndexShift = 8;
constexpr uint16_t kSensorLocationMask = 0x3C00;   // bits 13-10; 0 = no sensor
constexpr uint16_t kSensorLocationShift = 10;

constexpr uint16_t kNoTable = 0xFFFF;
constexpr uint8_t kSensorDeviceAddress = 0xF8;
// The sensor device's registers per sensor index.
constexpr uint8_t kThresholdRegister[] = {0x20, 0x19, 0x1A, 0x30};
constexpr uint8_t kTemperatureRegister[] = {0x00, 0x01, 0x23, 0x2A};
constexpr uint16_t kAllSensorCount = FUMO_MAX_THERMAL_SENSORS;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

bool HasSensorTable(const fumo_hw *hw) { return hw->mac.type == fumo_Q73 && hw->bus.func == 0; }

// The sensor table's pointer and configuration word: *present is false when
// the NVM has no table; a configuration asking for emulation is 14.
int32_t ReadSensorTable(fumo_hw *hw, uint16_t *pointer, uint16_t *config, bool *present)
{
    *present = false;
    int32_t status = fumo_read_nvm(hw, FUMO_NVM_ETS_CFG_PTR, 1, pointer);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (*pointer == 0 || *pointer == kNoTable) {
        return FUMO_SUCCESS;
    }
    status = fumo_read_nvm(hw, *pointer, 1, config);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((*config & kCfgEmulationMode) != 0) {
        return FUMO_NOT_SUPPORTED_THERMAL;
    }
    *present = true;
    return FUMO_SUCCESS;
}

uint16_t SensorIndex(uint16_t word) { return static_cast<uint16_t>((word & kSensorIndexMask) >> kSensorIndexShift); }
uint8_t SensorLocation(uint16_t word)
{
    return static_cast<uint8_t>((word & kSensorLocationMask) >> kSensorLocationShift);
}

} // namespace

int32_t fumo_init_thermal_sensor_thresh_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (!HasSensorTable(hw)) {
        return FUMO_NOT_SUPPORTED_THERMAL;
    }
    fumo_thermal_sensor_data *data = &hw->mac.thermal_sensor_data;
    *data = fumo_thermal_sensor_data{};
    data->sensor[0].location = kInternalSensorLocation;
    data->sensor[0].caution_thresh = static_cast<uint8_t>(fumo_read_reg(hw, FUMO_THERMAL_CAUTION_THRESH) & kLowByte);
    data->sensor[0].max_op_thresh = static_cast<uint8_t>(fumo_read_reg(hw, FUMO_THERMAL_MAX_OP_THRESH) & kLowByte);

    uint16_t pointer = 0;
    uint16_t config = 0;
    bool present = false;
    int32_t status = ReadSensorTable(hw, &pointer, &config, &present);
    if (status != FUMO_SUCCESS || !present) {
        return status;
    }
    const uint16_t count = config & kCfgSensorCount;
    const uint8_t delta = static_cast<uint8_t>((config & kCfgLowThreshDeltaMask) >> kCfgLowThreshDeltaShift);
    for (uint16_t i = 1; i <= count; i++) {
        uint16_t word = 0;
        status = fumo_read_nvm(hw, static_cast<uint16_t>(pointer + i), 1, &word);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        const uint8_t threshold = static_cast<uint8_t>(word & kSensorThreshold);
        if (hw->phy.ops.write_i2c_byte != nullptr) {
            (void)hw->phy.ops.write_i2c_byte(hw, kThresholdRegister[SensorIndex(word)], kSensorDeviceAddress,
                                             threshold);
        }
        const uint8_t location = SensorLocation(word);
        if (i < FUMO_MAX_THERMAL_SENSORS && location != 0) {
            data->sensor[i].location = location;
            data->sensor[i].caution_thresh = threshold;
            data->sensor[i].max_op_thresh = static_cast<uint8_t>(threshold - delta);
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_get_thermal_sensor_data_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (!HasSensorTable(hw)) {
        return FUMO_NOT_SUPPORTED_THERMAL;
    }
    fumo_thermal_sensor_data *data = &hw->mac.thermal_sensor_data;
    data->sensor[0].temp = static_cast<uint8_t>(fumo_read_reg(hw, FUMO_THERMAL_STATUS) & kLowByte);

    uint16_t pointer = 0;
    uint16_t config = 0;
    bool present = false;
    int32_t status = ReadSensorTable(hw, &pointer, &config, &present);
    if (status != FUMO_SUCCESS || !present) {
        return status;
    }
    uint16_t count = 0;
    if ((config & kCfgAllSensors) != 0) {
        count = kAllSensorCount;
    } else if ((config & kCfgCountValid) != 0) {
        count = config & kCfgSensorCount;
    }
    for (uint16_t i = 1; i < count; i++) {
        uint16_t word = 0;
        status = fumo_read_nvm(hw, static_cast<uint16_t>(pointer + i), 1, &word);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (SensorLocation(word) == 0 || hw->phy.ops.read_i2c_byte == nullptr) {
            continue;
        }
        uint8_t temperature = 0;
        if (hw->phy.ops.read_i2c_byte(hw, kTemperatureRegister[SensorIndex(word)], kSensorDeviceAddress,
                                      &temperature) == FUMO_SUCCESS) {
            data->sensor[i].temp = temperature;
        }
    }
    return FUMO_SUCCESS;
}
