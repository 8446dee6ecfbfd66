// The 1-gigabit family's non-traffic hardware tests of the diagnostics
// library: the overheating-alarm test of the thermal sensor.
#pragma once

#include "broxapi.h"

// Slot 97 on MAC ids 67 and 69: the sensor override walks the temperature
// through the three alarm thresholds and back, and the alarms must rise
// and fall at exactly the temperatures the thresholds set.
KEP_STATUS _BroxOlviTestOverheatingAlarms(BROX_ADAPTER_NODE *Node);

// Installs the hardware tests' slots of an opened node.
void _BroxOlviInstallHardwareTests(BROX_ADAPTER_NODE *Node);
