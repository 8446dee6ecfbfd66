// The status and identification registers of the simulated 100-gigabit
// device that the family's register test reads, the register_reads_zero
// switch that makes one of the test's registers read 0 whatever it holds,
// and the sr_checksum_bad switch of the Shadow RAM checksum check.
#pragma once

#include <cstdint>

struct SimFw100;

// The port's status (bit 0: the port is enabled), the PCI function's status
// (bit 0: the function is set up), the vendor ID in the PCI ID register and
// the high-speed MAC's receive enable; each a read-only register. The PF's
// general state register beside them is plain read/write storage.
#define SIM_FW100_REG_PORT_STATUS 0xB8100u
#define SIM_FW100_REG_PCI_STATUS1 0x9DA00u
#define SIM_FW100_REG_PCI_VENDOR_ID 0x9DEC8u
#define SIM_FW100_REG_MAC_RX_ENABLE 0x1E30E0u
#define SIM_FW100_REG_PF_STATE 0x88000u

// The register_reads_zero switch as loaded for the device.
struct SimFw100DiagRegisters {
    bool loaded = false;
    bool zeroSet = false;
    uint32_t zeroOffset = 0;
};

// The read-only registers above (true when the offset is one of them).
bool SimFw100DiagRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
// Whether the register_reads_zero switch names this offset: its read then
// answers 0, and a write to it is lost.
bool SimFw100ReadsZero(SimFw100 *firmware, uint32_t offset);
// The stored checksum word as the firmware's check sees it: one off under
// the sr_checksum_bad switch.
uint16_t SimFw100CheckedChecksumWord(SimFw100 *firmware, uint16_t stored);
