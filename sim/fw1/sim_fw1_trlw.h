// The Trallow MAC-PHY interconnect behind its control/status register
// (0x34) of the simulated chipset MACs (the server chipset LAN MAC and the
// LOM chipsets): bits 20-16 the interconnect register (0-31), bit 21 read
// enable, bits 15-0 data. A write with bit 21 latches the register's value
// into bits 15-0; a write without it stores bits 15-0 into the register.
// The 32 registers start at 0 and live for the process.
#pragma once

#include <cstdint>

#define SIM_FW1_TRLW_CTRL 0x0034u
#define SIM_FW1_TRLW_OFFSET_SHIFT 16u
#define SIM_FW1_TRLW_OFFSET_MASK 0x1Fu
#define SIM_FW1_TRLW_READ_ENABLE 0x00200000u
#define SIM_FW1_TRLW_DATA_MASK 0x0000FFFFu
#define SIM_FW1_TRLW_REGISTERS 32u

struct SimFw1Trlw {
    uint16_t registers[SIM_FW1_TRLW_REGISTERS] = {};
    uint32_t ctrl = 0;
};

// A write of the control register: a read latched or a register stored.
void SimFw1TrlwWrite(SimFw1Trlw *trlw, uint32_t value);
