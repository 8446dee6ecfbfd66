// Link modes of the 10-gigabit ports: the codes with their texts, and the
// J21/J23 reading of the mode from the MAC's auto-negotiation control
// registers.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define TESK_REG_AUTOC 0x42A0u
#define TESK_REG_AUTOC2 0x42A8u
#define TESK_AUTOC_LMS_MASK 0xE000u       // link-mode select, bits 15..13
#define TESK_AUTOC_KX_BX 0x0200u          // the 1G KX/BX choice, bit 9
#define TESK_AUTOC_PMA_MASK 0x0180u       // the 10G parallel PMA/PMD choice, bits 8..7
#define TESK_AUTOC2_SERIAL_MASK 0x30000u  // the 10G serial PMA/PMD choice, bits 17..16

// The link-mode text of a code ("Unknown" for a code without one).
const char *_KepTeskLinkModeText(uint32_t Code);
// The code, with its text registered in the access layer's registry.
uint32_t _KepTeskRegisteredLinkMode(uint32_t Code);

uint32_t _KepTeskGetLinkMode(KEP_ADAPTER_HANDLE Handle);
// Writes the mode's fields into the kept control words (the registers when
// none are kept yet) and restarts autonegotiation with them (J23: the
// pipeline too); 0xC86A2001 for a bad handle.
[[nodiscard]] KEP_STATUS _KepTeskSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
