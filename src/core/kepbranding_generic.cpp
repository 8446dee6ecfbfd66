// The generic branding table: the maker's devices that no family module
// supports, one row a line.
#include "kepbranding.h"

const KEP_BRANDING_ROW _KepGenericBrandingTable[] = {
    {0x8086, 0x1014, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Gigabit Ethernet Controller 82547-Class (Unsupported)", "Legacy"},
    {0x8086, 0x1078, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Gigabit Ethernet Controller 82541-Class (Unsupported)", "Legacy"},
    {0x8086, 0x1209, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Fast Ethernet Controller 8255x-Class (Unsupported)", "Legacy"},
    {0x8086, 0x2459, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Chipset Fast Ethernet Controller (Unsupported)", "Legacy"},
    {0x8086, 0x245D, 0xFFFF, 0xFFFF, 0xFF, KEP_BRANDING_FILLER, "Chipset Fast Ethernet Controller Mobile (Unsupported)", "Legacy"},
};

const uint32_t _KepGenericBrandingTableRowCount = sizeof(_KepGenericBrandingTable) / sizeof(_KepGenericBrandingTable[0]);

const char _KepOemBrandingName[KEP_BRANDING_OEM_NAME_LENGTH + 1] = "OEM Dual Port 10 Gigabit Ethernet Mezzanine A";

static_assert(sizeof(_KepOemBrandingName) - 1 == 45, "the OEM name has 45 characters");
