// The status and identification registers of the simulated 100-gigabit
// device that the family's register test reads, the register_reads_zero
// switch that makes one of the test's registers read 0 whatever it holds,
// the sr_checksum_bad switch of the Shadow RAM checksum check, and the PF's
// cause-0 interrupt registers with the interrupt_fault switch.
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
// The PF's cause-0 interrupt: its dynamic control register (bit 0 enables
// the interrupt; bit 2 with it triggers a software interrupt, which fires
// at once and leaves the register 0) and its cause register (bit 0 an
// interrupt fired, bit 31 the software cause), cleared by a read.
#define SIM_FW100_REG_PF_DYN_CTL0 0x160000u
#define SIM_FW100_REG_PF_ICR0 0x16CA00u

// The register_reads_zero switch as loaded for the device.
// The interrupt_fault switch: the software interrupt fires no cause
// (lost), fires a further cause beside its own (stray), leaves the
// dynamic control register as written (not_cleared), or its cause stays
// after a read (sticky).
enum SimFw100InterruptFault : uint8_t { SIM_FW100_IRQ_SOUND, SIM_FW100_IRQ_LOST, SIM_FW100_IRQ_STRAY,
                                        SIM_FW100_IRQ_NOT_CLEARED, SIM_FW100_IRQ_STICKY };

// The switches as loaded for the device and the interrupt registers (device
// RAM: per process).
struct SimFw100DiagRegisters {
    bool loaded = false;
    bool zeroSet = false;
    uint32_t zeroOffset = 0;
    SimFw100InterruptFault interruptFault = SIM_FW100_IRQ_SOUND;
    uint32_t dynamicControl0 = 0;
    uint32_t cause0 = 0;
};

// The read-only registers above (true when the offset is one of them).
bool SimFw100DiagRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
// The interrupt registers' writes (true when the offset is one of them).
bool SimFw100DiagWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);
// Whether the register_reads_zero switch names this offset: its read then
// answers 0, and a write to it is lost.
bool SimFw100ReadsZero(SimFw100 *firmware, uint32_t offset);
// The stored checksum word as the firmware's check sees it: one off under
// the sr_checksum_bad switch.
uint16_t SimFw100CheckedChecksumWord(SimFw100 *firmware, uint16_t stored);
