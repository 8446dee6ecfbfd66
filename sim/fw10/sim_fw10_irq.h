// The interrupt causes of a simulated 10-gigabit MAC and their messages.
// EICR (0x800) holds the raised causes and clears on a read (writing ones
// clears those), EICS (0x808) raises causes, EIMS (0x880) sets and EIMC
// (0x888) clears the mask (EIMS reads it), EIAC (0x810) names the causes a
// vector's message clears again. A cause raised while unmasked sends, with
// MSI-X enabled in configuration space, vector b's table entry for cause
// bit b; else, with MSI enabled, the MSI message. A vector whose control
// masks it keeps its message pending (PBACL, 0x11068, and the table's
// pending bits in BAR3) until it is unmasked. The table is the first 1 KB
// of BAR3, 64 entries of 16 bytes.
//
// Fault switches: `irq_cause_dead = N` (a bit number): EICS never raises
// cause N; `msi_lost = yes`, `msix_lost = yes`: no MSI, no MSI-X message;
// `msix_pending_lost = yes`: a masked vector drops its message.
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw10;

#define SIM_FW10_EICR 0x800u
#define SIM_FW10_EIMS 0x880u
#define SIM_FW10_MSIX_VECTORS 64u
#define SIM_FW10_MSIX_ENTRY_DWORDS 4u

// The MSI-X table and its pending bits; every vector starts masked.
struct SimFw10Msix {
    SimFw10Msix()
    {
        for (uint32_t v = 0; v < SIM_FW10_MSIX_VECTORS; v++) {
            table[v * SIM_FW10_MSIX_ENTRY_DWORDS + 3] = 1;
        }
    }
    uint32_t table[SIM_FW10_MSIX_VECTORS * SIM_FW10_MSIX_ENTRY_DWORDS] = {};
    uint64_t pending = 0;
};

// The register hooks: true when the offset is one of the interrupt registers.
bool SimFw10IrqRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10IrqWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// The family row's memory hook: a dword of the MSI-X window in BAR3.
bool SimFw10MsixMemoryAccess(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write,
                             uint32_t *value);
