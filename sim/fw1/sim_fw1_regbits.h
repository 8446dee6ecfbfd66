// The register bits of a simulated 1-gigabit controller that a register
// test sees: the receive and transmit ring, flow-control and VLAN
// registers of the client generations hold only their implemented bits,
// and a device reset of the server family and later puts the reset value
// into the bits the reset defines (CTRL, CTRL_EXT, EECD, flow control, VLAN
// type and the wake-up and manageability registers).
//
// Fault switch: `reset_value_wrong = OFFSET` leaves that register with the
// complement of its reset value after a reset (the generic
// stuck_register_bit breaks a register of the pattern rows).
#pragma once

#include <cstdint>

struct SimFw1;

// A write of a register with implemented bits on a client generation:
// narrows the value to those bits and answers true. False for any other
// register or generation (the value as it was).
bool SimFw1RegbitsFilter(const SimFw1 *fw, uint32_t offset, uint32_t *value);
// Whether a device reset of this generation sets reset values.
bool SimFw1ResetsRegisters(const SimFw1 *fw);
// The reset values after a device or global reset written to CTRL.
void SimFw1ApplyResetValues(SimFw1 *fw);
