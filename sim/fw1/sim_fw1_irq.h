// The interrupt causes of a simulated 1-gigabit controller: ICR (0xC0)
// holds the raised causes and clears on a read, ICS (0xC8) raises causes,
// IMS (0xD0) sets and IMC (0xD8) clears the mask (IMS reads it). A cause
// raised while unmasked and with MSI enabled in configuration space
// delivers the MSI message: its data word written to its address in the
// memory the kernel driver gave out.
//
// Fault switches: `irq_cause_dead = N` (a bit number): ICS never raises
// cause N; `msi_lost = yes`: no MSI message is delivered.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_ICR 0x00C0u
#define SIM_FW1_ICS 0x00C8u
#define SIM_FW1_IMS 0x00D0u
#define SIM_FW1_IMC 0x00D8u

// The register hooks: true when the offset is one of the interrupt registers.
bool SimFw1IrqRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1IrqWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
