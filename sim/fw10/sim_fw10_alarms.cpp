// The hardware alarms of the simulated 10-gigabit MACs, each raised by its
// fault switch only (a sound board reports none):
// - fan_failed: the fan sense line, software-definable pin 1 of ESDP
//   (0x20), reads high (bit 1) while the pin is an input (direction bit 9
//   clear); as an output it reads what the host drove;
// - overheated: the MAC's thermal sensor is on (FWSM bit 0) and reports an
//   over-temperature in the device status (bit 20);
// - phy_overtemp: the copper PHY's over-temperature status (1.0x9005
//   bit 3) reads set through every read.
#include "sim_fw10_i.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kEsdp = 0x20;
constexpr uint32_t kFanSense = 1u << 1;
constexpr uint32_t kFanSenseOutput = 1u << 9;
constexpr uint32_t kThermalSensorOn = 1u << 0;
constexpr uint32_t kStatusOverTemperature = 1u << 20;
constexpr uint32_t kPhyAlarmDevice = 1;
constexpr uint32_t kPhyAlarmRegister = 0x9005;
constexpr uint16_t kPhyOverTemperature = 0x0008;
} // namespace

bool SimFw10FanRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != kEsdp || !SimFwFaultSet(fw->device, "fan_failed")) {
        return false;
    }
    const uint32_t pins = SimDeviceStoredRegister(fw->device, offset);
    *value = (pins & kFanSenseOutput) != 0 ? pins : pins | kFanSense;
    return true;
}

uint32_t SimFw10AlarmBits(SimFw10 *fw, uint32_t offset)
{
    if (!SimFwFaultSet(fw->device, "overheated")) {
        return 0;
    }
    if (offset == SIM_FW10_STATUS) {
        return kStatusOverTemperature;
    }
    return offset == fw->facts->registers->fwsm ? kThermalSensorOn : 0u;
}

uint16_t SimFw10PhyAlarmBits(SimFw10 *fw, uint32_t device, uint32_t reg)
{
    const bool alarm =
        device == kPhyAlarmDevice && reg == kPhyAlarmRegister && SimFwFaultSet(fw->device, "phy_overtemp");
    return alarm ? kPhyOverTemperature : 0;
}
