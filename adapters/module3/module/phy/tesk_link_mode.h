// Link modes of the 10-gigabit ports: the codes with their texts, and the
// J21/J23 reading of the mode from the MAC's auto-negotiation control
// registers.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_type.h"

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

// A J63 link mode and its PHY types (the low 64 bits): set with all of
// Mask; read when the link's PHY type equals Mask, or, with AnyOne, when it
// is any single one of its types.
struct TeskJ63LinkModeMask {
    uint32_t Code;
    uint64_t Mask;
    bool AnyOne;
};
// The J63 modes in the order the tools list them.
const TeskJ63LinkModeMask *_KepJ63LinkModeMasks(uint32_t *Count);
// Logs the fields of a J63 link-information answer.
void _KepJ63PrintLinkInfo(const tesk_link_status &Info);
// The mode of the PHY type the link reports ("Unknown" when it is no mode's,
// or when the tools' window or the link information cannot be had).
uint32_t _KepJ63GetLinkMode(KEP_ADAPTER_HANDLE Handle);
// Writes the mode's PHY types (none for a code without a mask) into the
// active PHY configuration with automatic link update; 0xC86A0A02 when the
// firmware refuses a command.
[[nodiscard]] KEP_STATUS _KepJ63SetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
