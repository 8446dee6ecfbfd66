// The 1-gigabit copper PHYs' test modes: the set-up with the record's PHY
// options, the routines of the PHY vendors, the 1000BASE-T test mode, the
// clause-22 MMD write and the stop.
#pragma once

#include "ieee.h"

// The PHY vendor values (upper 16 bits of the PHY identifier) the routines know.
#define IEEE_VENDOR_0141 0x0141u
#define IEEE_VENDOR_004D 0x004Du
#define IEEE_VENDOR_67C9 0x67C9u

// The 1-gigabit MAC types (module MAC ids) the routines single out.
#define IEEE_OLVI_MAC_TYPE_3 3u
#define IEEE_OLVI_MAC_TYPE_40 40u

// Clause-22 PHY registers of the routines.
#define IEEE_PHY_CONTROL 0u
#define IEEE_PHY_1000T_CONTROL 9u
#define IEEE_PHY_MMD_CONTROL 13u
#define IEEE_PHY_MMD_DATA 14u
#define IEEE_PHY_SPECIFIC_CONTROL 16u

KEP_STATUS _IeeeOlviSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeOlviPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeVendor0141PhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeSetGigabitTestMode(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeWriteMmdRegister(BROX_ADAPTER_NODE *Node, uint32_t Device, uint32_t Register, uint16_t Value);
KEP_STATUS _IeeeOlviStopTest(BROX_ADAPTER_NODE *Node);

// Small helpers of the routines: a PHY register read-modify-write that sets
// and clears bits; the PHY identifier (0 when it cannot be read).
KEP_STATUS _IeeeModifyPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Clear, uint16_t Set);
uint32_t _IeeePhyId(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status);

// PHY identifiers the routines single out: the m88 family's, and the
// maker's Q67 PHY.
#define IEEE_PHY_ID_M88_C00 0x01410C00u
#define IEEE_PHY_ID_M88_DC0 0x01410DC0u
#define IEEE_PHY_ID_M88_DD0 0x01410DD0u
#define IEEE_PHY_ID_M88_EA0 0x01410EA0u
#define IEEE_PHY_ID_M88_EA2 0x01410EA2u
#define IEEE_PHY_ID_Q67 0x04B10050u

// The m88 identifiers with the MAC-side test bit (0xE14 bit 5): C00, DD0, EA0-EA2.
bool _IeeeIsM88WithMacTestBit(uint32_t PhyId);
