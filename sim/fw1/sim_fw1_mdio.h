// The MDIO lines of the simulated Q19 (MAC type 2), which has no MDIC: the
// device control register's software pins carry them (bit 20 data, 21
// clock, 24 data direction with 1 = driven by the MAC, 25 clock direction).
// The PHY samples the data line on each rising clock edge while the MAC
// drives it, and takes clause-22 frames after a preamble of at least 32
// ones: start 01, opcode 10 (read) or 01 (write), PHY address, register.
// A read: the MAC releases the data line, one clock is the turnaround, and
// the PHY puts the sixteen data bits on the line (most significant first)
// at the next sixteen rising edges, where a read of the control register
// sees them in bit 20. A write: turnaround 10 and sixteen data bits, all
// driven by the MAC; the register takes them after the last bit. A frame
// for an address nobody answers leaves the line high (reads 0xFFFF).
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw1;
struct SimFw1Mdio;

#define SIM_FW1_CTRL 0x0000u
#define SIM_FW1_CTRL_MDIO_DATA 0x00100000u
#define SIM_FW1_CTRL_MDIO_CLOCK 0x00200000u
#define SIM_FW1_CTRL_MDIO_DATA_OUTPUT 0x01000000u
#define SIM_FW1_CTRL_MDIO_CLOCK_OUTPUT 0x02000000u

// Made for MAC type 2 only (null for every other MAC type).
SimFw1Mdio *SimFw1MdioCreate(uint32_t macType);
void SimFw1MdioRelease(SimFw1Mdio *mdio);
// The register hooks: true when the offset is the device control register.
bool SimFw1MdioRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1MdioWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// What tests look at: frames taken (reads, writes) since the record was made.
void SimFw1MdioFrames(SimDevice *device, uint32_t *reads, uint32_t *writes);
