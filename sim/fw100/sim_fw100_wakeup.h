// The wake-up registers of the simulated 100-gigabit port: the filter
// selection (0x9DC00; bit 1 selects the magic packet) and the wake-up
// status (0x9DB80: bit 2 valid, bit 1 a magic-packet wake, bit 0 a wake of
// another cause, which no frame raises here; a write of ones clears).
#pragma once

#include <cstdint>
#include <vector>

struct SimFw100;

// A write of the status register; false for any other register.
bool SimFw100WakeUpWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);

// A frame the port received: a magic packet for the port's address, with
// the magic packet selected, records a valid magic-packet wake.
void SimFw100WakeUpFrame(SimFw100 *firmware, const std::vector<uint8_t> &frame);
