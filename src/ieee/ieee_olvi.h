// The 1-gigabit copper PHYs' test modes: the set-up with the record's PHY
// options, the routines of the PHY vendors, the 1000BASE-T test mode, the
// clause-22 MMD write and the stop.
#pragma once

#include "ieee.h"

// The PHY vendor values (upper 16 bits of the PHY identifier) the routines know.
#define IEEE_VENDOR_0141 0x0141u
#define IEEE_VENDOR_004D 0x004Du
#define IEEE_VENDOR_67C9 0x67C9u

// The PHY families the 1-gigabit routines tell apart.
enum IEEE_OLVI_PHY_FAMILY {
    IEEE_PHY_FAMILY_OTHER,
    IEEE_PHY_FAMILY_M88,   // vendor 0x0141
    IEEE_PHY_FAMILY_KYT,
    IEEE_PHY_FAMILY_LOM,
    IEEE_PHY_FAMILY_004D,  // vendor 0x004D
    IEEE_PHY_FAMILY_67C9,  // vendor 0x67C9
};
IEEE_OLVI_PHY_FAMILY _IeeeOlviPhyFamily(uint32_t PhyId);

// The KYT family's identifiers; the first-generation one (the KYT PHY
// identifier) also runs its own 1000BASE-T steps.
#define IEEE_PHY_ID_KYT 0x04B10030u
#define IEEE_PHY_ID_KYT2 0x04B10040u
#define IEEE_PHY_ID_KYT3 0x04B10060u
#define IEEE_PHY_ID_KYT3_SERVER 0x04B10610u
// The LOM PHYs' identifiers 1 to 5.
#define IEEE_PHY_ID_LOM1 0x04B10200u
#define IEEE_PHY_ID_LOM2 0x04B10300u
#define IEEE_PHY_ID_LOM3 0x04B10400u
#define IEEE_PHY_ID_LOM4 0x04B10210u
#define IEEE_PHY_ID_LOM5 0x04B10410u

// Clause-22 PHY registers of the routines.
#define IEEE_PHY_CONTROL 0u
#define IEEE_PHY_1000T_CONTROL 9u
#define IEEE_PHY_MMD_CONTROL 13u
#define IEEE_PHY_MMD_DATA 14u
#define IEEE_PHY_SPECIFIC_CONTROL 16u

KEP_STATUS _IeeeOlviSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeOlviPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeVendor0141PhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeKytPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeLomPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeVendor004DPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
// The 0x004D PHYs' entry points beside the dispatch: the test modes alone
// (100 ms after every access), the set-up with the generic link settings
// and the register-17 options, and the stop.
KEP_STATUS _IeeeVendor004DPhyTestMode(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeVendor004DSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeVendor004DStopTest(BROX_ADAPTER_NODE *Node);
KEP_STATUS _IeeeSetGigabitTestMode(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled);
KEP_STATUS _IeeeWriteMmdRegister(BROX_ADAPTER_NODE *Node, uint32_t Device, uint32_t Register, uint16_t Value);
KEP_STATUS _IeeeOlviStopTest(BROX_ADAPTER_NODE *Node);

// Small helpers of the routines: a PHY register read-modify-write that sets
// and clears bits; the PHY identifier (0 when it cannot be read).
KEP_STATUS _IeeeModifyPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Clear, uint16_t Set);
uint32_t _IeeePhyId(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status);
// A record option applied to a bit: set (1), cleared (2) or left.
uint16_t _IeeeApplyOption(uint16_t Value, uint32_t Option, uint16_t Bit);
inline bool _IeeeInRange(uint32_t Value, uint32_t First, uint32_t Last) { return Value >= First && Value <= Last; }

// The families' parts of the 1-gigabit stop: the test bits each leaves set.
void _IeeeKytClearTestBits(KEP_ADAPTER_HANDLE Handle);
void _IeeeLomClearTestBits(KEP_ADAPTER_HANDLE Handle, uint32_t PhyId);
void _IeeeVendor004DClearTestBits(KEP_ADAPTER_HANDLE Handle);

// PHY identifiers the routines single out: the m88 family's, and the
// maker's Q67 PHY.
#define IEEE_PHY_ID_M88_C00 0x01410C00u
#define IEEE_PHY_ID_M88_DC0 0x01410DC0u
#define IEEE_PHY_ID_M88_DD0 0x01410DD0u
#define IEEE_PHY_ID_M88_EA0 0x01410EA0u
#define IEEE_PHY_ID_M88_EA2 0x01410EA2u
#define IEEE_PHY_ID_Q67 0x04B10050u
// The maker's two Strevan PHYs, which the m88 routines single out.
#define IEEE_PHY_ID_STREVAN_A 0x04B10100u
#define IEEE_PHY_ID_STREVAN_B 0x04B10110u
bool _IeeeIsStrevan(uint32_t PhyId);

// The m88 identifiers with the MAC-side test bit (0xE14 bit 5): C00, DD0, EA0-EA2.
bool _IeeeIsM88WithMacTestBit(uint32_t PhyId);

// The m88 PHYs' registers the set-up and the stop share: register 16 bit
// 10 (option a), the 100BASE-TX test waveform (bits 3-2) in register 26 or
// behind the debug port (register 29 = 2, register 30), and the MAC-side
// test bit (MAC register 0xE14 bit 5).
#define IEEE_M88_OPTION_A_BIT 0x0400u
#define IEEE_M88_REG_TEST_CONTROL 26u
#define IEEE_M88_TEST_CONTROL_BITS 0x000Cu
#define IEEE_M88_REG_DEBUG_ADDRESS 29u
#define IEEE_M88_REG_DEBUG_DATA 30u
#define IEEE_M88_DEBUG_TEST_ADDRESS 2u
#define IEEE_M88_MAC_TEST_REGISTER 0xE14u
#define IEEE_M88_MAC_TEST_BIT 0x20u
