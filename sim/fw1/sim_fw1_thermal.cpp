// The thermal sensor and its alarms (sim_fw1_thermal.h).
#include "sim_fw1_thermal.h"

#include "fumo_mac_type.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {

// Works out the temperature afresh at each access and keeps the alarms latched in the stored
// register file. The latches are brought up to date when the alarm register is read and when the
// override or a threshold is written, so no timer is needed. On MAC types without the sensor both
// hooks return false before touching any state.
constexpr uint32_t kThresholds[] = {SIM_FW1_THERMAL_THRESHOLD_1, SIM_FW1_THERMAL_THRESHOLD_2,
                                    SIM_FW1_THERMAL_THRESHOLD_3};
// The alarm status bits of the first, second and third threshold.
constexpr uint32_t kAlarmBits[] = {0x40000000u, 0x2u, 0x1u};
constexpr uint32_t kThresholdMask = 0xFFu;
constexpr uint32_t kHysteresisShift = 16u;
constexpr uint32_t kSignBit = 0x100u;
constexpr int kValueRange = 0x200;

bool HasSensor(const SimFw1 *fw) { return fw->macType == fumo_Q73 || fw->macType == fumo_Q74; }

// Only the low nine bits count: 0x0FF gives 255, and 0x1FF gives 511 - 512 = -1.
int SignedValue(uint32_t bits)
{
    bits &= SIM_FW1_THERMAL_VALUE_MASK;
    return (bits & kSignBit) != 0 ? static_cast<int>(bits) - kValueRange : static_cast<int>(bits);
}

int DieTemperature(const SimFw1 *fw)
{
    return static_cast<int>(SimFwFaultNumber(fw->device, "thermal_overheat", SIM_FW1_DIE_CELSIUS));
}

// What the sensor reads: the override's temperature while it is on (and the
// sensor follows it), else the die's.
int SensedTemperature(SimFw1 *fw)
{
    const uint32_t override = SimDeviceStoredRegister(fw->device, SIM_FW1_THERMAL_OVERRIDE);
    if ((override & SIM_FW1_THERMAL_OVERRIDE_ON) != 0 && !SimFwFaultSet(fw->device, "thermal_sensor_stuck")) {
        return SignedValue(override);
    }
    return DieTemperature(fw);
}

// Brings the latched alarms up to the temperature sensed now.
uint32_t UpdateAlarms(SimFw1 *fw)
{
    const int temperature = SensedTemperature(fw);
    const bool early = SimFwFaultSet(fw->device, "thermal_alarm_early");
    uint32_t alarms = SimDeviceStoredRegister(fw->device, SIM_FW1_THERMAL_ALARMS);
    // kThresholds and kAlarmBits are matched by index, so their order must stay the same.
    for (size_t i = 0; i < sizeof kThresholds / sizeof kThresholds[0]; i++) {
        const uint32_t row = SimDeviceStoredRegister(fw->device, kThresholds[i]);
        const int threshold = static_cast<int>(row & kThresholdMask);
        const int hysteresis = static_cast<int>((row >> kHysteresisShift) & kThresholdMask);
        // Tested first, because the die's 45 degrees would otherwise count as above a threshold of
        // 0.
        if (threshold == 0) {
            alarms &= ~kAlarmBits[i];
        } else if (temperature > threshold || (early && temperature == threshold)) {
            alarms |= kAlarmBits[i];
        } else if (temperature < threshold - hysteresis) {
            // With threshold 50 and hysteresis 5 the alarm rises at 51, keeps its state from 50
            // down to 45 and falls at 44. The arithmetic is signed, so a hysteresis larger than
            // the threshold gives a negative limit and does not wrap.
            alarms &= ~kAlarmBits[i];
        }
    }
    (void)SimDeviceStoreRegister(fw->device, SIM_FW1_THERMAL_ALARMS, alarms);
    return alarms;
}

} // namespace

bool SimFw1ThermalRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (!HasSensor(fw)) {
        return false;
    }
    // A negative temperature is cut to nine bits, so -1 reads as 0x1FF.
    if (offset == SIM_FW1_THERMAL_TEMPERATURE) {
        *value = static_cast<uint32_t>(SensedTemperature(fw)) & SIM_FW1_THERMAL_VALUE_MASK;
        return true;
    }
    if (offset == SIM_FW1_THERMAL_ALARMS) {
        *value = UpdateAlarms(fw);
        return true;
    }
    return false;
}

bool SimFw1ThermalWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    if (!HasSensor(fw)) {
        return false;
    }
    // The value is dropped, which leaves UpdateAlarms as the one place here that changes the
    // latched alarms.
    if (offset == SIM_FW1_THERMAL_TEMPERATURE || offset == SIM_FW1_THERMAL_ALARMS) {
        return true; // read-only
    }
    // Updating at once keeps short peaks: with threshold 50 and hysteresis 10, an override of 60
    // followed by one of 45 still leaves the alarm up for the next read.
    if (offset == SIM_FW1_THERMAL_OVERRIDE || offset == kThresholds[0] || offset == kThresholds[1] ||
        offset == kThresholds[2]) {
        (void)SimDeviceStoreRegister(fw->device, offset, value);
        (void)UpdateAlarms(fw);
        return true;
    }
    return false;
}
