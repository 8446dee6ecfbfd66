// The interrupt causes of a simulated 1-gigabit controller: ICR (0xC0)
// holds the raised causes and clears on a read, ICS (0xC8) raises causes,
// IMS (0xD0) sets and IMC (0xD8) clears the mask (IMS reads it). A cause
// raised while unmasked and with MSI enabled in configuration space
// delivers the MSI message: its data word written to its address in the
// memory the kernel driver gave out.
//
// With MSI-X on, the server family and later raise extended causes in EICR
// (0x1580, cleared by a read) through EICS (0x1520) or, for the other
// causes, through an unmasked ICR cause (EICR bit 31); EIMS (0x1524) and
// EIMC (0x1528) mask them and EIAC (0x152C) clears those a vector took. The
// Q60 sends EICR bit b to the vectors whose map (0x1600 + 4 v) holds b, the
// later parts bit v to vector v; the Q39 sends ICR causes 20-24 to the
// vectors of the five IVAR (0xE4) fields. A vector delivers its table
// entry's data to the entry's address, or, while its vector control masks
// it, marks itself pending until unmasked.
//
// A cabled port raises the link-status-change cause (ICR bit 2) when the
// cable's link went up or down since the last ICR read: that read shows it.
//
// Fault switches: `irq_cause_dead = N` (a bit number): ICS never raises
// cause N; `msi_lost = yes`: no MSI message is delivered; `msix_lost = yes`:
// no MSI-X message is delivered; `msix_pending_lost = yes`: a masked vector
// drops its message instead of keeping it pending; `eiac_ignored = yes`:
// EIAC clears nothing.
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_ICR 0x00C0u
#define SIM_FW1_ICS 0x00C8u
#define SIM_FW1_IMS 0x00D0u
#define SIM_FW1_IMC 0x00D8u
#define SIM_FW1_ICR_LINK_STATUS_CHANGE 0x00000004u

// The register hooks: true when the offset is one of the interrupt registers.
bool SimFw1IrqRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1IrqWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// A vector's control written: an unmasked vector delivers what was pending.
void SimFw1MsixVectorControlWritten(SimFw1 *fw, uint32_t vector);
