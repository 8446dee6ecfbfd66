// The thermal sensor of the simulated server-family parts Q73 and Q74 (MAC
// types 34 and 35): 0x8100 reads the temperature in bits 8-0 (two's
// complement, bit 8 the sign), the die's own or, while the sensor override
// 0x811C has bit 31 set, the simulated one of its bits 8-0. The three alarm
// threshold registers 0x8104, 0x8108 and 0x810C hold a threshold in degrees
// in their low byte and a hysteresis in bits 23-16; 0x8110 reads the three
// alarms in bits 30, 1 and 0. An alarm rises once the temperature is above
// its threshold and falls once it is below the threshold minus the
// hysteresis; in between it keeps its state. A threshold of 0 arms nothing.
// The die is at SIM_FW1_DIE_CELSIUS unless thermal_overheat names another
// temperature; thermal_sensor_stuck makes the sensor ignore the override,
// thermal_alarm_early raises each alarm at its threshold already.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_THERMAL_TEMPERATURE 0x8100u
#define SIM_FW1_THERMAL_THRESHOLD_1 0x8104u
#define SIM_FW1_THERMAL_THRESHOLD_2 0x8108u
#define SIM_FW1_THERMAL_THRESHOLD_3 0x810Cu
#define SIM_FW1_THERMAL_ALARMS 0x8110u
#define SIM_FW1_THERMAL_OVERRIDE 0x811Cu
#define SIM_FW1_THERMAL_OVERRIDE_ON 0x80000000u
#define SIM_FW1_THERMAL_VALUE_MASK 0x1FFu
#define SIM_FW1_DIE_CELSIUS 45

// The register read and write hooks: true when the thermal model answered
// the offset.
bool SimFw1ThermalRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1ThermalWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
