// Energy-efficient Ethernet of the simulated 2.5-gigabit generation: the
// EEE control register (0x0E30) reads its low-power-idle state in bit 31,
// set while transmit LPI (bit 16) is enabled and the transmitter has sent
// nothing for SIM_FW1_EEE_IDLE_NS of the seam's clock. The eee_no_lpi
// switch keeps the port out of low-power idle.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_EEER 0x0E30u
#define SIM_FW1_EEER_TX_LPI 0x00010000u
#define SIM_FW1_EEER_LPI_STATE 0x80000000u
#define SIM_FW1_EEE_IDLE_NS 1000000ull

// The register read hook: true when the EEE model answered the offset.
bool SimFw1EeeRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
// A frame left the transmitter: the port leaves low-power idle.
void SimFw1EeeTransmitted(SimFw1 *fw);
