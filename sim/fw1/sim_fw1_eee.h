// Energy-efficient Ethernet of the simulated 2.5-gigabit (Q71), Q73 and
// integrated-NVM (Q70) generations: the EEE control register (0x0E30) reads
// its low-power-idle state in bit 31, set while transmit LPI (bit 16) is
// enabled and the transmitter has sent nothing for SIM_FW1_EEE_IDLE_NS of the
// seam's clock (Q73 and Q70: SIM_FW1_EEE_Q70_IDLE_NS).
// Q73 and Q70 also need EEE negotiated by their PHY: the advertisement
// register (0x0E38) names 100 Mb/s or 1 Gb/s, or the control register forces
// the EEE autonegotiation (bit 28). The eee_no_lpi switch keeps the port out
// of low-power idle; eee_not_negotiated has the Q73's or Q70's PHY never
// agree EEE with its partner.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_EEER 0x0E30u
#define SIM_FW1_EEER_TX_LPI 0x00010000u
#define SIM_FW1_EEER_LPI_STATE 0x80000000u
#define SIM_FW1_EEER_FORCE_AUTONEG 0x10000000u
#define SIM_FW1_EEE_ADVERTISE 0x0E38u
#define SIM_FW1_EEE_ADVERTISED_SPEEDS 0x0000000Cu  // 100 Mb/s (bit 2), 1 Gb/s (bit 3)
#define SIM_FW1_EEE_IDLE_NS 1000000ull
// Q73 and Q70 enter low-power idle sooner after the last frame.
#define SIM_FW1_EEE_Q70_IDLE_NS 100000ull

// The register read hook: true when the EEE model answered the offset.
bool SimFw1EeeRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
// A frame left the transmitter: the port leaves low-power idle.
void SimFw1EeeTransmitted(SimFw1 *fw);
